/*
 * Turns one parameter of an atom into one mux setting, led by a table of rows rather than by code
 * for each type. The constructor narrows the table to the rows of the group's own type, one
 * pointer per side. process_atom then takes an atom through a chain of lookups, from block to side
 * to row to value, and a subclass steps in through accepts, apply_rule or copy. An atom that drops
 * out before its row is looked up is skipped quietly, whereas a missing row or a malformed pattern
 * raises an internal error.
 */
#include "comp/asmjw/asmjw_cga_writer.h"

#include "comp/asmjw/asmjw_atom_reads.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr size_t k_pattern_bits = 32;

size_t position_of(ASMJW_SIDE side)
{
    return static_cast<size_t>(side);
}

} // namespace

ASMJW_CGA_WRITER::ASMJW_CGA_WRITER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMJW_CGA_TABLE& table)
    : ASMJW_ARCH_GROUP(arch_group), m_table(table)
{
    // The group's type never changes, so its rows are looked up once rather than for every atom.
    const uint32_t own_type = static_cast<uint32_t>(type());
    for (size_t position = 0; position < k_asmjw_side_count; ++position) {
        const auto side = static_cast<ASMJW_SIDE>(position);
        // The first fitting row wins, whether it names the side or ANY, so a row for ANY placed
        // ahead of a row for one side of the same type hides it.
        for (const ASMJW_CGA_ROW& row : table.rows)
            if (row.type == own_type && (row.side == side || row.side == ASMJW_SIDE::ANY)) {
                m_rows[position] = &row;
                break;
            }
    }
}

void ASMJW_CGA_WRITER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!accepts(atom))
        return;
    ATOM_AT at{atom, -1, BLOCK_NO_TYPE};
    resolve_index(atom, &at.index, &at.block_type);
    if (at.index == -1)
        return;
    const std::optional<ASMJW_SIDE> side = side_of(at.block_type);
    if (!side)
        return;
    const ASMJW_CGA_ROW* row = row_of(*side);
    INTERNAL_ASSERT_TEXT(row != nullptr, m_table.unknown_type_text);
    const std::optional<uint32_t> value = row->rule == ASMJW_CGA_ROW::k_copy ? copy(*row, atom) : apply_rule(*row, at);
    if (value)
        mux_select(static_cast<uint32_t>(at.index), *value, streams);
}

std::optional<ASMJW_SIDE> ASMJW_CGA_WRITER::side_of(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    // Without a block list each resolved atom lands on the ANY position, which the constructor
    // fills from rows marked ANY only.
    if (m_table.blocks.empty())
        return ASMJW_SIDE::ANY;
    for (const ASMJW_CGA_BLOCK_SIDE& block : m_table.blocks)
        if (block.block_type == block_type)
            return block.side;
    return std::nullopt;
}

const ASMJW_CGA_ROW* ASMJW_CGA_WRITER::row_of(ASMJW_SIDE side) const
{
    return m_rows[position_of(side)];
}

std::optional<uint32_t> ASMJW_CGA_WRITER::apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT&) const
{
    // Reached when a row carries a rule and the class did not override this method.
    INTERNAL_ERROR_FMT("no rule {} for arch-group type {}", row.rule, row.type);
}

uint32_t ASMJW_CGA_WRITER::copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const
{
    // A negative INT or ENUM keeps its two's-complement bits, so -1 becomes 0xFFFFFFFF.
    switch (row.kind) {
    case ASMJW_CGA_KIND::BOOL: return read_bool(atom, row.parameter) ? 1 : 0;
    case ASMJW_CGA_KIND::INT: return static_cast<uint32_t>(read_int(atom, row.parameter));
    case ASMJW_CGA_KIND::UINT: return read_uint(atom, row.parameter);
    case ASMJW_CGA_KIND::ENUM: return static_cast<uint32_t>(read_enum(atom, row.parameter));
    case ASMJW_CGA_KIND::STRING: return pattern_value(read_string(atom, row.parameter));
    }
    INTERNAL_ERROR("unknown parameter kind");
}

uint32_t ASMJW_CGA_WRITER::pattern_value(const std::string& pattern)
{
    // A longer pattern would be shifted past the value, and its leading bits lost without a word.
    INTERNAL_ASSERT_TEXT(pattern.size() <= k_pattern_bits, "a pattern of more than 32 bits does not fit its setting");
    // The first character ends up as the highest bit: "101" goes 1, 2, 5. An empty pattern gives
    // 0.
    uint32_t value = 0;
    for (const char temp_char : pattern) {
        INTERNAL_ASSERT_TEXT((temp_char == '0') || (temp_char == '1'), "(temp_char == '0') || (temp_char == '1')");
        value = value << 1 | (temp_char == '1' ? 1u : 0u);
    }
    return value;
}

bool ASMJW_CGA_WRITER::read_bool(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    return asmjw_read_bool(atom, parameter, m_table.refused_read_text);
}

int ASMJW_CGA_WRITER::read_int(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    return asmjw_read_int(atom, parameter, m_table.refused_read_text);
}

uint32_t ASMJW_CGA_WRITER::read_uint(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    return asmjw_read_uint(atom, parameter, m_table.refused_read_text);
}

int ASMJW_CGA_WRITER::read_enum(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    return asmjw_read_enum(atom, parameter, m_table.refused_read_text);
}

std::string ASMJW_CGA_WRITER::read_string(const CDB_ATOM_NODE* atom, int32_t parameter) const
{
    return asmjw_read_string(atom, parameter, m_table.refused_read_text);
}
