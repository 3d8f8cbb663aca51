/*
 * Collects the DSP atoms of a design into one model per block and answers look-ups by block or by
 * output row. Each multiplier or output atom is located, its block index is worked out, and the
 * model of that block is created on first use before the atom is handed to it. At the end of the
 * phase the created models are finished, except for structured ASICs. The conversion from output
 * location to block location serves both the atom pass and the row look-up, so the two agree on
 * the block a row belongs to.
 */
#include "comp/asmmac/families/asmmac_clx_borell.h"
#include "comp/asmmac/families/asmmac_dkn.h"
#include "comp/asmmac/families/asmmac_lwb.h"
#include "comp/asmmac/families/asmmac_merrow.h"
#include "comp/asmmac/families/asmmac_rwk.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/tracked_alloc.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

using enum MAC_ARCHITECTURE;

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

constexpr const char* k_unexpected_family = "Unexpected Family";

// A BORELL block has two halves of two rows. The outputs of a half lie in its lower row, from z = 2 up.
constexpr int k_borell_rows_per_half = 2;
constexpr int k_borell_outputs_per_half = 4;
constexpr int k_borell_first_output_z = 2;
constexpr int k_lwb_rows = 4;

ASM_MAC_MODEL::SECONDARY_INPUTS list_secondary_inputs(MAC_ARCHITECTURE architecture)
{
    struct ENTRY_ROWS {
        uint32_t clear, clock_and_enable;
    };
    std::vector<ENTRY_ROWS> lines;
    if (architecture == DKN)
        lines = {{6, 5}, {4, 4}, {3, 3}, {1, 2}};
    else if (architecture == LWB || architecture == BORELL)
        lines = {{3, 3}, {2, 2}, {1, 1}, {0, 0}};
    else if (architecture == RWK)
        lines = {{0, 0}};

    ASM_MAC_MODEL::SECONDARY_INPUTS inputs;
    for (uint32_t line = 0; line < lines.size(); ++line) {
        inputs.push_back({DB_CLEAR, line, lines[line].clear});
        inputs.push_back({DB_CLOCK, line, lines[line].clock_and_enable});
        inputs.push_back({DB_CLOCK_ENABLE, line, lines[line].clock_and_enable});
    }
    return inputs;
}

std::unique_ptr<ASM_SINGLE_MAC_MODEL> make_model(MAC_ARCHITECTURE architecture, CUT_MAC_MODE_ENUM mode,
                                                 const ASM_MAC_MODEL::SECONDARY_INPUTS& inputs, bool skip_clock_check)
{
    switch (architecture) {
    case DKN: return std::make_unique<ASM_SINGLE_MAC_MODEL_DKN>(inputs, skip_clock_check);
    case LWB: return std::make_unique<ASM_SINGLE_MAC_MODEL_LWB>(inputs, skip_clock_check);
    case RWK: return std::make_unique<ASM_SINGLE_MAC_MODEL_RWK>(inputs, skip_clock_check);
    case MERROW: return std::make_unique<ASM_SINGLE_MAC_MODEL_MERROW>(inputs, skip_clock_check, mode);
    case CLX: return std::make_unique<ASM_SINGLE_MAC_MODEL_CLX>(inputs, skip_clock_check);
    case BORELL: return std::make_unique<ASM_SINGLE_MAC_MODEL_BORELL>(inputs, skip_clock_check);
    }
    INTERNAL_ERROR(k_unexpected_family);
}

// The number of an output atom among those of its block, from the top.
uint32_t get_local_output_index(const MAC_FAMILY& family, const DEV_LOCATION& out_loc, const DEV_LOCATION& mac_loc)
{
    const int position = out_loc[family.position];
    if (family.architecture == DKN)
        return position;
    if (family.architecture == RWK)
        return position % 2;
    if (family.architecture == LWB) {
        const uint32_t rows = asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_ROWS);
        // Two outputs to a row: in a block of 4 rows, an atom 2 rows above the origin with
        // position 1 lies in row 4 - 2 - 1 = 1 and gets index 2 * 1 + 1 = 3.
        return 2 * ASM_MAC_MODEL::get_row_from_top(out_loc, mac_loc, rows) + position % 2;
    }
    // The upper half counts first. For a block at y = 10, an atom at y = 12 and z = 2 gets half 0
    // and index 0, while one at y = 10 and z = 5 gets half 1 and index 4 + 5 - 2 = 7.
    const int half = 1 - (out_loc[DEV_LOCATION_Y] - mac_loc[DEV_LOCATION_Y]) / k_borell_rows_per_half;
    return k_borell_outputs_per_half * half + position - k_borell_first_output_z;
}

uint32_t get_local_output_row(const MAC_FAMILY& family, const DEV_LOCATION& out_loc, const DEV_LOCATION& mac_loc)
{
    if (family.architecture == DKN)
        return out_loc[DEV_LOCATION_SUB_LOC];
    if (family.architecture == LWB || family.architecture == RWK)
        return ASM_MAC_MODEL::get_row_from_top(out_loc, mac_loc, asmmac_get_constant(ASMDB_DIRT_CONST_NUM_MAC_ROWS));
    // The halves are those of the output index, but two outputs share a row: with the block at y =
    // 10, an atom at y = 10 and z = 5 gets half 1 and row 2 + 2 - 1 = 3.
    const int half = (mac_loc[DEV_LOCATION_Y] - out_loc[DEV_LOCATION_Y]) / k_borell_rows_per_half + 1;
    return k_borell_rows_per_half * half + out_loc[DEV_LOCATION_Z] / 2 - k_borell_first_output_z / 2;
}

// The nearest block at the cell or up to `depth` rows below it.
DEV_LOCATION find_block_below(int x, int y, int depth, int step)
{
    for (int block_y = y; block_y >= y - depth; block_y -= step)
        if (asmmac_find_block(x, block_y) != k_mac_none)
            return {x, block_y};
    INTERNAL_ERROR("found");
}

uint32_t find_block(const DEV_LOCATION& mac_loc)
{
    return asmmac_find_block(mac_loc[DEV_LOCATION_X], mac_loc[DEV_LOCATION_Y]);
}

} // namespace

ASM_MAC_MODEL_SPACE::ASM_MAC_MODEL_SPACE() : m_die_info(s_ddb_proxy->get_die_info()) {}

ASM_MAC_MODEL::ASM_MAC_MODEL() : m_skip_scan_chain_clock_check(cfg_is_on("mac_skip_scan_chain_clock_check"))
{
    const MAC_FAMILY& family = asmmac_get_family(k_unexpected_family);
    m_secondary_inputs = list_secondary_inputs(family.architecture);
    m_mult_pos_in_z = family.position == DEV_LOCATION_Z;
    // Every block of the die answers as one whose model has seen no atom, until one of its own does.
    if (!family.is_structured_asic()) {
        // The count also bounds the block indices that allocate_single_mac_model and
        // get_single_mac_model accept.
        m_num_blocks = s_ddb_proxy->get_num_elem(DEV_ELEMENT_MAC);
        m_unused_model =
            make_model(family.architecture, CUT_MAC_MODE_UNKNOWN, m_secondary_inputs, m_skip_scan_chain_clock_check);
    }
}

ASM_MAC_MODEL::~ASM_MAC_MODEL() = default;

bool ASM_MAC_MODEL::supports(DEV_FAMILY_ENUM family)
{
    return asmmac_find_family(family) != nullptr;
}

bool ASM_MAC_MODEL::acts_on(const CDB_ATOM_NODE* atom)
{
    return atom->is_mac_mult() || atom->is_mac_out();
}

void ASM_MAC_MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    if (atom->is_mac_mult())
        process_atom_mac_mult(atom);
    else if (atom->is_mac_out())
        process_atom_mac_out(atom);
}

void ASM_MAC_MODEL::process_atom_mac_mult(const CDB_ATOM_NODE* atom)
{
    const DEV_LOCATION location = asmmac_get_location(atom);
    // A multiplier's mode is read from the output atom it feeds, so that connection must exist
    // before the atom is processed.
    const CUT_MAC_MODE_ENUM mode = CUT_MAC_UTIL::get_mode(asmmac_get_mac_out(atom));
    MAC_MULT_PLACE place = ASM_SINGLE_MAC_MODEL::calculate_mac_stats_for_mult(atom, location, m_die_info, mode);
    // The place comes back without a position, which has to be filled in before the model sees it.
    place.position = location[m_mult_pos_in_z ? DEV_LOCATION_Z : DEV_LOCATION_SUB_LOC];
    allocate_single_mac_model(place.mac_index, mode).process_atom_mac_mult(atom, place);
}

void ASM_MAC_MODEL::process_atom_mac_out(const CDB_ATOM_NODE* atom)
{
    const MAC_FAMILY& family = asmmac_get_family(k_unexpected_family);
    // A structured ASIC keeps this index, with row and output number 0. It must equal the one
    // calculate_mac_stats_for_mult derives for the multipliers of the same cell, or the atoms of
    // one block would end up in two models.
    uint32_t mac_index = s_cl_index;
    int block_y = 0;
    uint32_t out_index = 0;
    if (!family.is_structured_asic()) {
        const DEV_LOCATION out_loc = asmmac_get_location(atom);
        const DEV_LOCATION mac_loc = convert_mac_out_loc_to_mac_loc(out_loc);
        mac_index = find_block(mac_loc);
        INTERNAL_ASSERT_TEXT(mac_index != k_mac_none, "Illegal location");
        block_y = mac_loc[DEV_LOCATION_Y];
        out_index = get_local_output_index(family, out_loc, mac_loc);
    }
    DEBUG_PRINTF("ACIDMAC: mac_index %d atom_id %d ", static_cast<int>(mac_index), atom->get_id());
    allocate_single_mac_model(mac_index, CUT_MAC_UTIL::get_mode(atom)).process_atom_mac_out(atom, block_y, out_index);
}

ASM_SINGLE_MAC_MODEL& ASM_MAC_MODEL::allocate_single_mac_model(uint32_t mac_index, CUT_MAC_MODE_ENUM mode)
{
    // Indexing creates an empty entry on first use. It has to be filled before returning, since
    // the end of the phase and the look-ups dereference the entries without a test.
    std::unique_ptr<ASM_SINGLE_MAC_MODEL>& model = m_mac_models[mac_index];
    if (!model) {
        const MAC_FAMILY* family = asmmac_find_family(s_base_family);
        // A block of the die lies among its blocks, and its model does not depend on the mode of its first atom.
        const bool is_structured_asic = family && family->is_structured_asic();
        INTERNAL_ASSERT_TEXT(family && (is_structured_asic || mac_index < m_num_blocks), "Unexpect MAC Family");
        model = make_model(family->architecture, is_structured_asic ? mode : CUT_MAC_MODE_UNKNOWN, m_secondary_inputs,
                           m_skip_scan_chain_clock_check);
    }
    return *model;
}

void ASM_MAC_MODEL::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    if (asmmac_get_family("Unsupported family").is_structured_asic())
        return;
    // The key is the block's internal index, which is turned back into a global id and then into a
    // location. The shared unused model is not in the map and so is not finished.
    for (const auto& [mac_index, model] : m_mac_models)
        model->process_end_of_phase(m_die_info->get_location(m_die_info->get_global_id(DEV_ELEMENT_MAC, mac_index)));
}

const ASM_SINGLE_MAC_MODEL& ASM_MAC_MODEL::get_single_mac_model(uint32_t mac_index) const
{
    const auto iter = m_mac_models.find(mac_index);
    if (iter != m_mac_models.end())
        return *iter->second;
    // A block without atoms is answered by the unused model, which is built only for families that
    // are not structured ASICs; for those a missing index fails here.
    INTERNAL_ASSERT_TEXT(m_unused_model && mac_index < m_num_blocks, "iter != m_mac_models.end()");
    return *m_unused_model;
}

const ASM_SINGLE_MAC_MODEL& ASM_MAC_MODEL::map_row_index_to_single_mac_model(uint32_t row_index,
                                                                             uint32_t& local_row) const
{
    // The first call sizes the cache. An index past the last output element resizes it to the same
    // size again and then fails the check below.
    if (row_index >= m_row_places.size())
        m_row_places.resize(s_ddb_proxy->get_num_elem(DEV_ELEMENT_MAC_OUT));
    INTERNAL_ASSERT(row_index < m_row_places.size());
    ROW_PLACE& place = m_row_places[row_index];
    // k_mac_none marks a place not worked out yet; later calls for the row skip the location and
    // block search.
    if (place.mac_index == k_mac_none) {
        const DEV_LOCATION out_loc =
            m_die_info->get_location(m_die_info->get_global_id(DEV_ELEMENT_MAC_OUT, row_index));
        const DEV_LOCATION mac_loc = convert_mac_out_loc_to_mac_loc(out_loc);
        place.local_row = get_local_output_row(asmmac_get_family("Illegal family."), out_loc, mac_loc);
        place.mac_index = find_block(mac_loc);
        INTERNAL_ASSERT_TEXT(place.mac_index != k_mac_none, "mac_gid != DEV_ILLEGAL_GLOBAL_ID");
    }
    INTERNAL_ASSERT_TEXT(place.mac_index < m_num_blocks, "place.mac_index < m_mac_models.size()");
    local_row = place.local_row;
    return get_single_mac_model(place.mac_index);
}

uint32_t ASM_MAC_MODEL::get_row_from_top(const DEV_LOCATION& atom_loc, const DEV_LOCATION& block_loc, uint32_t rows)
{
    // A DKN multiplier is two rows high. A cell's own location lies one row below its multipliers.
    const MAC_FAMILY& family = asmmac_get_family(k_unexpected_family);
    const uint32_t atom_height = family.is_structured_asic() ? 0 : family.architecture == DKN ? 2 : 1;
    // For 8 rows and a DKN multiplier 4 rows above the origin this gives 8 - 4 - 2 = 2. The result
    // is unsigned, so the atom must lie within the block's rows.
    return rows - (atom_loc[DEV_LOCATION_Y] - block_loc[DEV_LOCATION_Y]) - atom_height;
}

DEV_LOCATION ASM_MAC_MODEL::convert_mac_out_loc_to_mac_loc(const DEV_LOCATION& out_loc)
{
    const MAC_FAMILY& family = asmmac_get_family(k_unexpected_family);
    INTERNAL_ASSERT_TEXT(family.architecture != MERROW, k_unexpected_family);
    const int x = out_loc[DEV_LOCATION_X];
    const int y = out_loc[DEV_LOCATION_Y];

    // DKN outputs stand one column to the right of their block, hence x - 1.
    DEV_LOCATION mac_loc(family.architecture == DKN ? x - 1 : x, y);
    // The origin is searched downward: an LWB atom at y = 10 tries 10, 9, 8 and 7, a BORELL atom
    // only 10 and 8, as its outputs lie in the lower row of a half.
    if (family.architecture == LWB)
        mac_loc = find_block_below(x, y, k_lwb_rows - 1, 1);
    else if (family.architecture == BORELL)
        mac_loc = find_block_below(x, y, k_borell_rows_per_half, k_borell_rows_per_half);
    if (family.position == DEV_LOCATION_Z)
        mac_loc[DEV_LOCATION_Z] = 0;
    return mac_loc;
}
