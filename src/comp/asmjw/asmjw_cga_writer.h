// The engine of the writers whose setting is one parameter of a transceiver atom, copied or computed: a class is a
// table of rows, one per arch-group type and side, and a rule for the rows that are more than a copy.
#pragma once

#include "comp/h/asmjw_export.h"
#include "platform/ids/cga_bool_data.h"
#include "platform/ids/cga_enum_data.h"
#include "platform/ids/cga_int_data.h"
#include "platform/ids/cga_string_data.h"
#include "platform/ids/cga_uint_data.h"

#include <optional>
#include <span>
#include <string>

enum class ASMJW_CGA_KIND : uint8_t { BOOL, INT, UINT, ENUM, STRING };

// The part of a quad that a row is for: the receiver and transmitter blocks of a channel, or one of the quad's central
// blocks; ANY for a block that has no sides, or a row of all of them. A class groups its block types into these parts.
enum class ASMJW_SIDE : uint8_t {
    RECEIVER,
    TRANSMITTER,
    ANY,
    CMU,
    CMU_PLL,
    CLOCK_DIVIDER,
    CALIBRATION,
    REFCLK_DIVIDER,
    CENTRAL, // a central block of the later families without a part of its own above
};
constexpr size_t k_asmjw_side_count = static_cast<size_t>(ASMJW_SIDE::CENTRAL) + 1;

struct ASMJW_CGA_ROW {
    uint32_t type;
    ASMJW_SIDE side;
    ASMJW_CGA_KIND kind;
    int32_t parameter;
    int32_t rule = k_copy; // what the class makes of the row; k_copy writes the parameter as it is

    static constexpr int32_t k_copy = 0;
};

struct ASMJW_CGA_BLOCK_SIDE {
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
    ASMJW_SIDE side;
};

struct ASMJW_CGA_TABLE {
    std::span<const ASMJW_CGA_ROW> rows;
    std::span<const ASMJW_CGA_BLOCK_SIDE> blocks; // an atom of any other block is left alone; none: any block
    const char* unknown_type_text;                // an atom of one of the blocks, and no row for its side
    const char* refused_read_text;                // the atom lacks a parameter that a row reads
};

class ASMJW_CGA_WRITER : public ASMJW_ARCH_GROUP {
public:
    // The table outlives the writer.
    ASMJW_CGA_WRITER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMJW_CGA_TABLE& table);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    // The value of a pattern of '0' and '1', its last character bit 0.
    static uint32_t pattern_value(const std::string& pattern);

protected:
    // The atom as the writer sees it: its block index and block type.
    struct ATOM_AT {
        CDB_ATOM_NODE* atom;
        int32_t index;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
    };

    // Whether an atom is of the writer's kind at all, before its block is resolved.
    virtual bool accepts(const CDB_ATOM_NODE*) const { return true; }
    // The value of a row with a rule, or nothing to write. Only a class whose table has such rows overrides it.
    virtual std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const;
    // The value as the setting holds it: 0 or 1, the bits of a number, an enumeration's value, a pattern's value.
    virtual uint32_t copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const;

    // Each read stops the run with the table's text when the atom lacks the parameter.
    bool read_bool(const CDB_ATOM_NODE* atom, int32_t parameter) const;
    int read_int(const CDB_ATOM_NODE* atom, int32_t parameter) const;
    uint32_t read_uint(const CDB_ATOM_NODE* atom, int32_t parameter) const;
    int read_enum(const CDB_ATOM_NODE* atom, int32_t parameter) const;
    std::string read_string(const CDB_ATOM_NODE* atom, int32_t parameter) const;

    ASMDB_ARCH_GROUP_TYPE type() const { return m_asmdb_arch_group->get_type(); }

private:
    std::optional<ASMJW_SIDE> side_of(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    const ASMJW_CGA_ROW* row_of(ASMJW_SIDE side) const;

    const ASMJW_CGA_TABLE& m_table;
    // The rows of the group's type, found once, by part of the quad.
    const ASMJW_CGA_ROW* m_rows[k_asmjw_side_count] = {};
};
