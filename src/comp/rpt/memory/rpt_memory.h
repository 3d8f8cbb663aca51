#pragma once

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_types.h"
#include "platform/report/rdb_object.h"

// The initial content of one memory as the designer wrote it.
class RPT_LOGICAL_MEMORY {
public:
    explicit RPT_LOGICAL_MEMORY(const HDB_INSTANCE_NAME* logical_iname) : m_logical_iname(logical_iname) {}

    const HDB_INSTANCE_NAME* get_logical_iname() const { return m_logical_iname; }
    // The full path; "NO_NAME" without a name.
    std::string get_logical_name() const;

    // Every cell starts at 0. Each slice of the memory may call this, with the same sizes.
    void allocate_memory_content(unsigned width, unsigned depth);
    CDB_CAM_DATA_ENUM get_value_at(unsigned address, unsigned bit_number) const;
    void set_value_at(unsigned address, unsigned bit_number, CDB_CAM_DATA_ENUM value);
    // Sets bit `bit_number` of `count` words from `first_address` on, each to the value that `visit_values` gives it
    // in turn: it calls its argument with each value. The words must all be there.
    template <class VISIT_VALUES>
    void set_values_down(unsigned first_address, unsigned bit_number, std::size_t count, VISIT_VALUES visit_values)
    {
        if (count == 0)
            return;
        std::size_t index = index_of(first_address, bit_number);
        INTERNAL_ASSERT(count <= m_depth - first_address);
        // Every bit of a memory's content passes here, so each is written straight into its word.
        visit_values([&](bool one) {
            std::uint32_t& word = m_words[index / ZTL_BOOL_VECTOR::BITS_PER_WORD];
            const std::uint32_t mask = std::uint32_t{1} << index % ZTL_BOOL_VECTOR::BITS_PER_WORD;
            word = one ? word | mask : word & ~mask;
            index += m_data_width;
        });
    }
    // Word after word, as a report's memory keeps them.
    ZTL_BOOL_VECTOR get_bits() const;

    unsigned get_depth() const { return m_depth; }
    unsigned get_width() const { return m_data_width; }
    unsigned get_address_width() const { return m_address_width; }
    void set_address_width(unsigned address_width) { m_address_width = address_width; }

private:
    std::size_t index_of(unsigned address, unsigned bit_number) const;

    const HDB_INSTANCE_NAME* m_logical_iname;
    bool m_is_allocated = false;
    std::vector<std::uint32_t> m_words; // the bits word after word, as a ZTL_BOOL_VECTOR keeps them
    unsigned m_address_width = 0;
    unsigned m_data_width = 0;
    unsigned m_depth = 0;
};
