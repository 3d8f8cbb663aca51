/*
 * Holds the family table and the small queries by which the models read the device: constants,
 * locations, block origins and the connections between DSP atoms. Family look-ups search one
 * constant table, while the others go through static members of ASM_MODEL or through the atom
 * passed in. No function here keeps state, so calls can come in any order once those static
 * members are set.
 */
#include "comp/asmmac/asmmac_device.h"

#include "comp/h/asmcc_const_cache_export.h"
#include "comp/h/asmcc_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using enum MAC_ARCHITECTURE;

// RWK occurs with atoms told apart by sub-location in one family and by z in two others, so the
// position has to be read from here and cannot be derived from the architecture.
constexpr MAC_FAMILY k_families[] = {
    {DEV_FAMILY_DASKIN, DKN, DEV_LOCATION_SUB_LOC, 1},
    {DEV_FAMILY_LOWBECK, LWB, DEV_LOCATION_SUB_LOC, 2},
    {DEV_FAMILY_PENDROWII, RWK, DEV_LOCATION_SUB_LOC, 2},
    {DEV_FAMILY_SORREL, RWK, DEV_LOCATION_Z, 2},
    {DEV_FAMILY_QUILLON, RWK, DEV_LOCATION_Z, 2},
    {DEV_FAMILY_MERROW, MERROW, DEV_LOCATION_SUB_LOC, 2},
    {DEV_FAMILY_CLX, CLX, DEV_LOCATION_Z, 4},
    {DEV_FAMILY_CLXIV, CLX, DEV_LOCATION_Z, 4},
    {DEV_FAMILY_GALTOR, BORELL, DEV_LOCATION_Z, 4},
    {DEV_FAMILY_WJW, BORELL, DEV_LOCATION_Z, 4},
    {DEV_FAMILY_BORELL, BORELL, DEV_LOCATION_Z, 4},
};

const DEV_DIE_INFO& get_die()
{
    return *ASM_MODEL::s_ddb_proxy->get_die_info();
}

} // namespace

const MAC_FAMILY* asmmac_find_family(DEV_FAMILY_ENUM family)
{
    // The projection compares only the family field. The result points into the constant table, so
    // it stays valid for the whole run.
    const auto found = std::ranges::find(k_families, family, &MAC_FAMILY::family);
    return found == std::end(k_families) ? nullptr : found;
}

const MAC_FAMILY& asmmac_get_family(const char* error_text)
{
    const MAC_FAMILY* family = asmmac_find_family(ASM_MODEL::s_base_family);
    INTERNAL_ASSERT_TEXT(family != nullptr, error_text);
    return *family;
}

uint32_t asmmac_get_constant(ASMDB_DIRT_TYPE type)
{
    return ASM_MODEL::s_asm_const_cache->get_constant(type, BLOCK_MAC);
}

uint32_t asmmac_get_lines_per_row()
{
    // The floor is the full operand width of 18, because the models size their rows by this number
    // and then index them by data line.
    return ASM_MODEL::s_asm_const_cache->get_constant_of_at_least(ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW, BLOCK_MAC,
                                                                  k_mac_full_width);
}

uint32_t asmmac_get_row_span(CUT_MAC_MODE_ENUM mode)
{
    // The last group of four modes takes the full height of a block. A mode not listed, the
    // unknown one included, is an internal error.
    switch (mode) {
    case CUT_MAC_MODE_OUTPUT_ONLY: return asmmac_get_constant(ASMDB_DIRT_CONST_MAC_OUTPUT_ONLY_ROW_SPAN);
    case CUT_MAC_MODE_ACCUM: return asmmac_get_constant(ASMDB_DIRT_CONST_MAC_ACCUMULATOR_ROW_SPAN);
    case CUT_MAC_MODE_1ADDER:
    case CUT_MAC_MODE_LOOPBACK: return asmmac_get_constant(ASMDB_DIRT_CONST_MAC_ONE_ADDER_ROW_SPAN);
    case CUT_MAC_MODE_2ADDER: return asmmac_get_constant(ASMDB_DIRT_CONST_MAC_TWO_ADDER_ROW_SPAN);
    case CUT_MAC_MODE_36X36: return asmmac_get_constant(ASMDB_DIRT_CONST_MAC_36X36_ROW_SPAN);
    case CUT_MAC_MODE_ACCUM_CHAINOUT:
    case CUT_MAC_MODE_2ADDER_CHAINOUT:
    case CUT_MAC_MODE_SHIFT:
    case CUT_MAC_MODE_DOUBLE: return asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_ROWS);
    default: INTERNAL_ERROR("Unexpected Mode");
    }
}

DEV_LOCATION asmmac_get_location(const CDB_ATOM_NODE* atom)
{
    return get_die().get_location(atom->get_location_index());
}

DEV_LOCATION asmmac_get_location(const CDB_RE_NODE* element)
{
    return get_die().get_location(element->get_global_id());
}

// The first block whose origin is the cell. It is found among the blocks that cover the cell where the die has a
// placement graph, rather than among all the elements of the cell, which the die would index for this question alone.
uint32_t asmmac_find_block(int x, int y)
{
    const DEV_DIE_INFO& die = get_die();
    const DDKN_DIE_INFO* graphs = die.get_ddkn_die_info();
    if (!graphs)
        return die.get_internal_index(die.get_global_id(DEV_ELEMENT_MAC, DEV_LOCATION(x, y)));
    const DDKN_PLACE_INFO& grid = *graphs->get_place_info();
    // A covering block may start lower down. With a block whose origin is (5, 8), a question for
    // (5, 9) must pass it over, or the searches that step down row by row would stop too early and
    // take (5, 9) for the origin.
    for (const DEV_GLOBAL_ID gid : grid.get_blocks_at_coordinate(DEV_ELEMENT_MAC, x, y))
        if (const DDKN_PLACE_BLOCK* block = grid.get_place_block(gid); block->get_x() == x && block->get_y() == y)
            return die.get_internal_index(gid);
    // The illegal id takes the same conversion as a found one, so callers have one value to test.
    return die.get_internal_index(DEV_ILLEGAL_GLOBAL_ID);
}

const CDB_ATOM_NODE* asmmac_get_mac_out(const CDB_ATOM_NODE* mult)
{
    const CDB_ATOM_OTERM* atom_oterm = mult->get_output_term_by_type(DB_DATA_OUT);
    INTERNAL_ASSERT(asm_is_connected(atom_oterm));
    // With more than one fanout the first would be an arbitrary pick, and the mode read from it
    // could be that of another output atom.
    INTERNAL_ASSERT(atom_oterm->get_number_of_fanout() == 1);
    return atom_oterm->get_first_fanout()->get_my_node();
}

const CDB_ATOM_NODE* asmmac_get_first_mult(const CDB_ATOM_NODE* mac_out)
{
    // A constant is connected too, but is no multiplier.
    const CDB_ATOM_NODE* mult = mac_out->get_source_node(DB_DATA_A);
    INTERNAL_ASSERT_TEXT(mult != nullptr, "cdb_is_connected(atom_iterm)");
    return mult;
}

std::span<CDB_RE_OBJECT* const> asmmac_get_routed_fanouts(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                          uint32_t bit)
{
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(port, bit);
    if (!asm_is_connected(output) || !output->get_equivalent_re_oterm())
        return {};
    return output->get_equivalent_re_oterm()->fanouts();
}

const CDB_ATOM_NODE* asmmac_get_direct_source(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t bit)
{
    // Each step may find nothing, and null is then carried through to the end.
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port, bit);
    const CDB_RE_OBJECT* re_iterm = input ? input->get_equivalent_re_iterm() : nullptr;
    const CDB_RE_NODE* source = re_iterm ? re_iterm->get_source_node() : nullptr;
    return source ? source->get_atom() : nullptr;
}
