// Where the content of a RAM lies in the content setting of its block.
#pragma once

#include "comp/asmram/writers/asm_ram.h"

#include <span>
#include <vector>

// The memory of an atom, in the geometry of the port whose view of it is stored.
struct RAM_CONTENT {
    const CDB_ATOM_NODE* atom;
    ZTL_BOOL_VECTOR bits;
    uint32_t word_count;
    uint32_t address_width;
    uint32_t data_width;
    uint32_t mode_width; // the width in which the block is used
    DB_INPUT_PORT_TYPE address_port;
    // The port of an atom that shares its block. That on port A has the upper half of the rows.
    std::optional<PORT_NAME> packed_port;
    bool has_ecc;

    // A bit beyond the content is an internal error.
    uint32_t get_index(uint32_t word, uint32_t bit) const;
    // Whether get_index finds every bit of the word within the content.
    bool holds_word(uint32_t word) const;
    bool get(uint32_t word, uint32_t bit) const { return bits[get_index(word, bit)]; }
};

// A bit of the content setting of a block.
using RAM_SETTING_BIT = ASMDB_GROUP_BIT;

// The arrangement of the words in one kind of block, for one atom.
class RAM_LAYOUT {
public:
    struct CELL {
        uint32_t column; // the physical one
        uint32_t bit_index;
    };

    virtual ~RAM_LAYOUT() = default;

    // Through the pins of the atom's address inputs.
    uint32_t get_physical_address(uint32_t word) const;
    // The cells of a word's data lines, in their order. A block holds thousands of bits and a word a few, so what the
    // word's address tells of its place is worked out once for all of its lines.
    virtual void locate(uint32_t address, std::span<const uint32_t> data_lines, std::vector<CELL>& cells) const = 0;
    // Whether a word may have further bits (get_check_bits), which the word's data lines of ones tell.
    virtual bool has_check_bits() const { return false; }
    // The further bits of a word that has ones on these data lines.
    virtual std::vector<RAM_SETTING_BIT> get_check_bits(uint32_t /*address*/,
                                                        const std::vector<uint32_t>& /*lines_of_ones*/) const
    {
        return {};
    }

protected:
    // A wide mode leaves out the pins that would choose a column. They follow those of the rows.
    struct ADDRESS_PINS {
        uint32_t first_column_pin;
        uint32_t left_out;
    };

    // The atom has inputs for `full_address_width` bits; those above its own address are tied.
    RAM_LAYOUT(const RAM_CONTENT& content, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ADDRESS_PINS pins,
               uint32_t full_address_width, uint32_t packed_offset);

    const uint32_t m_row_count;

private:
    std::vector<uint32_t> m_address_bit_weights;
    uint32_t m_base_address = 0;
};

std::unique_ptr<RAM_LAYOUT> asm_ram_make_layout(const RAM_CONTENT& content, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
// The mode widths in which a block of the type, of the run's family, can lay out its words.
std::span<const uint32_t> asm_ram_get_layout_widths(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);

// In Halvern V each half of each row of a medium block is an arch group. Answers the bits of the one with that index.
std::vector<RAM_SETTING_BIT> asm_ram_get_row_bits(const RAM_CONTENT& content, uint32_t group_index);
// The mode widths in which those rows can lay out their words.
std::span<const uint32_t> asm_ram_get_row_widths();
