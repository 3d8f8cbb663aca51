// The bases of the writers that set something in an I/O.
#pragma once

#include "comp/asmio/asmio_pin_model.h"
#include "comp/asmio/asmio_util.h"
#include "comp/h/asmcc_arch_group_export.h"

#include <concepts>
#include <cstdint>
#include <optional>

// A setting to write, or nothing, which leaves the arch group's default in place. It answers as a
// std::optional<uint32_t> would, but an empty one holds ASMDB_NO_SETTING, the value that writes nothing, so that no
// byte of it is left unset: the optimiser may compare the value before it looks whether there is one, and a memory
// checker takes the compare of an empty optional's unset bytes for a decision on memory never written.
class ASMIO_SETTING {
public:
    constexpr ASMIO_SETTING() = default;
    constexpr ASMIO_SETTING(std::nullopt_t) {}
    constexpr ASMIO_SETTING(uint32_t value) : m_value(value), m_has_value(true) {}
    template <std::integral VALUE>
    constexpr ASMIO_SETTING(const std::optional<VALUE>& value) : ASMIO_SETTING()
    {
        if (value)
            *this = ASMIO_SETTING(static_cast<uint32_t>(*value));
    }

    constexpr bool has_value() const { return m_has_value; }
    constexpr explicit operator bool() const { return m_has_value; }
    constexpr uint32_t operator*() const { return m_value; }
    constexpr uint32_t value_or(uint32_t otherwise) const { return m_has_value ? m_value : otherwise; }

    friend constexpr bool operator==(const ASMIO_SETTING&, const ASMIO_SETTING&) = default;

private:
    uint32_t m_value = ASMDB_NO_SETTING;
    bool m_has_value = false;
};
using ASMIO_USAGES = std::initializer_list<ASMIO_IO_USAGE_ENUM>;

// The atom that a writer is shown, in the I/O that it lies in.
struct ASMIO_SITE {
    const CDB_ATOM_NODE* atom;
    const ASMDB_ARCH_GROUP_BASE* group;
    int32_t index; // of the I/O

    ASMDB_ARCH_GROUP_TYPE type() const { return group->get_type(); }
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type() const { return group->get_block_type(); }
    int32_t group_index() const { return group->get_index(); }
    // The arch group is the first or the only one of its type.
    bool is_first_group() const { return group_index() == 0 || group_index() == -1; }

    const CDB_ATOM_NODE* pad() const;
    const ASMIO_USAGE_MASK& mask() const;
    ASMIO_IO_USAGE_ENUM usage() const; // the atom's own

    // Questions about the whole I/O. The `require` forms are internal errors that quote the failed test.
    bool has(ASMIO_IO_USAGE_ENUM part) const { return mask().test(part); }
    bool has_any(ASMIO_USAGES parts) const;
    void require_none(ASMIO_USAGES parts) const;
    void require_any(ASMIO_USAGES parts) const;
    // As `has`; a plain register and a DDIO register cannot share their place.
    bool has_alone(ASMIO_IO_USAGE_ENUM part) const;

    // The I/O has the part, and the atom is it. Registers, DDIO registers and input phase alignments are recognised by
    // their kind and place, and all others by their usage.
    bool is(ASMIO_IO_USAGE_ENUM part) const;
    // The first of the parts that the I/O `has_alone` and the atom `is`.
    std::optional<ASMIO_IO_USAGE_ENUM> find(ASMIO_USAGES parts) const;
};

// Asks for a setting at each atom of an I/O of the arch group's block type.
class ASMIO_WRITER : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    virtual ASMIO_SETTING get_setting(const ASMIO_SITE& site) = 0;
    // Writes the setting at the I/O's own index.
    virtual void process_io(const ASMIO_SITE& site, ASMDB_SETTING_STREAMS& streams);

    void write(int32_t index, ASMIO_SETTING setting, ASMDB_SETTING_STREAMS& streams) const;
};

// A writer that keeps ASMIO_WRITER's process_atom, and so acts only at the atoms of an I/O of its block type: the
// driver need not show it any other atom.
template <class WRITER>
class ASMIO_GATED : public WRITER {
public:
    using WRITER::WRITER;

    const int32_t* query_atom_gate() final { return asmcc_find_io_index(this->m_asmdb_arch_group->get_block_type()); }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) final
    {
        ASMIO_WRITER::process_atom(atom, streams);
    }
};

// Also walks the pins at the end of the phase, for those that no atom configures. By default it does so only when the
// periphery is prewired.
class ASMIO_PIN_WRITER : public ASMIO_WRITER {
public:
    // The structured-ASIC families split an I/O over several block types, of which the writer serves the given ones.
    ASMIO_PIN_WRITER(const ASMDB_ARCH_GROUP_BASE* group,
                     std::initializer_list<ASMDB_ARCH_GROUP_BLOCK_TYPE> castline_block_types);

    int query_end_of_phase() override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

protected:
    virtual ASMIO_SETTING get_pin_setting(int32_t index, IO_PIN_TYPE type) = 0;

    const DEV_PAD& get_dev_pad(int32_t index) const;
    CDB_CHIP_DB_ENTRY::UNUSED_PAD_CONFIG get_unused_pad_config(int32_t index) const;
    bool unused_pins_drive() const;
    // Dedicated clock inputs have neither keepers nor an output.
    bool serves_clock_pins() const;

private:
    ASMDB_ARCH_GROUP_BLOCK_TYPE m_pin_block_type;
};

// A Boolean, integer or enumerated parameter, or a field of one, that is a setting as it stands.
class ASMIO_PROPERTY {
public:
    // `failure` is the internal error for an atom without the parameter.
    template <class ID>
    constexpr ASMIO_PROPERTY(ID id, const char* failure) : m_key(cga_key(id)), m_failure(failure)
    {}

    constexpr ASMIO_PROPERTY bits(int first, int count) const
    {
        ASMIO_PROPERTY field = *this;
        field.m_shift = first;
        field.m_mask = (1U << count) - 1;
        return field;
    }

    bool exists_on(const CDB_ATOM_NODE* atom) const;
    uint32_t read(const CDB_ATOM_NODE* atom) const;

private:
    CGA_KEY m_key;
    const char* m_failure;
    int m_shift = 0;
    uint32_t m_mask = ~0U;
};
