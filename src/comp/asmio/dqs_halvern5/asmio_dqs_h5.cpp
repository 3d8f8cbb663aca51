/*
 * Derives settings for DQS groups from where atoms are placed and how they are routed. Place names
 * give the type of a clock phase select and the index of an IO configuration block, while walks
 * against the signal flow show which named element feeds a clock divider. A phase select's number
 * combines its own phase with the clock source of the leveling delay chain that drives it. The
 * group index comes from the current indices in ASM_MODEL, so it is right only while those point
 * at the group being handled.
 */
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <cstring>

namespace {

// Matched against the whole place name, so dq_select and dqs_select cannot be confused and the
// order of the rows does not matter.
constexpr std::pair<const char*, ASM_DQS_CLK_PHASE_TYPE> k_clk_phase_places[] = {
    {"addr_select", ASM_DQS_CLK_PHASE_ADDR_SELECT},
    {"ck_2x_select", ASM_DQS_CLK_PHASE_CK_2X_SELECT},
    {"dqs_0phase_select", ASM_DQS_CLK_PHASE_DQS_0PHASE_SELECT},
    {"dqs_2x_select", ASM_DQS_CLK_PHASE_DQS_2X_SELECT},
    {"dqs_select", ASM_DQS_CLK_PHASE_DQS_SELECT},
    {"dq_0phase_select", ASM_DQS_CLK_PHASE_DQ_0PHASE_SELECT},
    {"dq_2x_select", ASM_DQS_CLK_PHASE_DQ_2X_SELECT},
    {"dq_select", ASM_DQS_CLK_PHASE_DQ_SELECT},
    {"io_clkdiv0", ASM_DQS_CLK_PHASE_IO_CLKDIV0},
    {"pst_0phase_select", ASM_DQS_CLK_PHASE_PST_0PHASE_SELECT},
    {"pst_select", ASM_DQS_CLK_PHASE_PST_SELECT},
    {"rsc_0phase_select", ASM_DQS_CLK_PHASE_RSC_0PHASE_SELECT},
    {"rsc_select", ASM_DQS_CLK_PHASE_RSC_SELECT},
};

// Where the phases of each leveling clock begin in a phase select's setting.
constexpr uint32_t k_phases_per_clock = 4;
// Each clock owns a run of four settings: primary 0 to 3, secondary 4 to 7, resync 8 to 11. The
// runs must not overlap, or two clocks would share a setting.
constexpr std::pair<int, uint32_t> k_first_phase_of_clock[] = {
    {ASMIO_LEVELING_PRIMARY, 0}, {ASMIO_LEVELING_RESYNC, 8}, {ASMIO_LEVELING_SECONDARY, 4}};
constexpr uint16_t k_leveling_clock_inputs = 4;

// Returns the leveling delay chain on the lowest input index, passing over inputs with no source
// or another kind of source. Null means that no input has one, which the caller has to handle.
const CDB_ATOM_NODE* find_leveling_delay_chain(const CDB_ATOM_NODE* cps_atom)
{
    for (uint16_t index = 0; index < k_leveling_clock_inputs; ++index) {
        const CDB_ATOM_NODE* source = cps_atom->get_source_node(DB_LEVELING_CLOCK_IN, index);
        if (source && source->is_leveling_delay_chain())
            return source;
    }
    return nullptr;
}

} // namespace

// Groups outside a DQS block go to the general lookup. Inside one, a current DQS index wins;
// failing that, the index is converted from the current HSIO index, and with neither set the
// result is -1.
int32_t resolve_h5_dqs_index(const ASMDB_ARCH_GROUP_BASE* group)
{
    if (!asmio_is_dqs_block(group->get_block_type()))
        return resolve_dqs_index(group);
    if (asmio_is_index(ASM_MODEL::s_dqs_index))
        return ASM_MODEL::s_dqs_index;
    if (!asmio_is_index(ASM_MODEL::s_hsio_index))
        return -1;
    return ASM_MODEL::s_modular_io_pin_model->convert_index(ASM_MODEL::s_hsio_index, BLOCK_GPIO, BLOCK_DQS);
}

// Walks upstream from the input pin and looks for a block-level element with both the wanted name
// and the wanted index. An undriven pin gives false. The pin's immediate source is only the
// starting point: its own name is not compared.
bool find_named_re_on_input_path(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t port_index,
                                 std::string_view name, uint32_t wanted_index, DEV_ELEMENT_ENUM* block)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, port_index);
    if (!cdb_is_driven(iterm))
        return false;
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* fanin_re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(fanin_re_oterm != NULL);
    const CDB_RE_NODE* re_source = fanin_re_oterm->get_my_node();
    INTERNAL_ASSERT(re_source != NULL);

    // The walk ends at the first atom, whose node is no block-level element.
    for (const CDB_RE_NODE* node = re_source; !node->is_src_or_dest();) {
        // The walk goes on only through nodes with a single input, so there is no choice of
        // branch. Running out of inputs or reaching an atom ends it without a match.
        const CDB_RE_OBJECT* input = node->get_single_iterm();
        node = input ? input->get_source_node() : nullptr;
        if (!node || node->is_src_or_dest())
            return false;
        DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
        std::string direction, port_name;
        uint32_t index = 0;
        asmcc_get_blc_re_string_name(node, element, direction, port_name, index);
        if (port_name == name && index == wanted_index) {
            // Callers that do not need the element pass null. It is written on a match alone, so
            // after a false result the caller's variable is unchanged.
            if (block)
                *block = element;
            return true;
        }
    }
    // Reached only when the immediate source is itself an atom; the loop's other exits return from
    // inside it.
    return false;
}

ASM_DQS_CLK_PHASE_TYPE get_h5_clk_phase_type(const CDB_ATOM_NODE* atom)
{
    // Another kind of atom is a normal case and gets the MAX value. A phase select in an unlisted
    // place is an internal error instead, so MAX never stands for an unknown place.
    if (!atom->is_clk_phase_select())
        return ASM_DQS_CLK_PHASE_TYPE_MAX;
    const DEV_DIE_INFO* die_info = ASM_MODEL::s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    const std::string& place = asmio_get_place_name(atom->get_location_index());
    const auto* row =
        std::ranges::find(k_clk_phase_places, place, [](const auto& r) { return std::string_view(r.first); });
    INTERNAL_ASSERT_TEXT(row != std::end(k_clk_phase_places), "result_sel_type != ASM_DQS_CLK_PHASE_TYPE_MAX");
    return row->second;
}

uint32_t get_h5_clock_phase_setting(const CDB_ATOM_NODE* cps_atom)
{
    INTERNAL_ASSERT(cps_atom && cps_atom->is_clk_phase_select());
    const CDB_ATOM_NODE* leveling_delay_chain_atom = find_leveling_delay_chain(cps_atom);
    // A missing chain is reported as a failed read of the clock source, because that property
    // would have been read from it.
    if (!leveling_delay_chain_atom)
        asmio_report_failed_read(CGA_KIND::ENUM, id_text(CGA_ENUM_PHYSICAL_CLOCK_SOURCE), "clk_source",
                                 "leveling_delay_chain_atom");
    const int clk_source = asmio_read_as(leveling_delay_chain_atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, "clk_source",
                                         "leveling_delay_chain_atom");
    const int32_t phase = asmio_read(cps_atom, CGA_INT_CLOCK_PHASE, "Illegal DQS atom state");
    const auto* clock = std::ranges::find(k_first_phase_of_clock, clk_source, &std::pair<int, uint32_t>::first);
    // The sign is tested before the cast, which would turn a negative phase into a large number. A
    // phase of 4 has to be refused as well: on the primary clock it would land on the first
    // setting of the secondary.
    INTERNAL_ASSERT_TEXT(phase >= 0 && static_cast<uint32_t>(phase) < k_phases_per_clock, "Unexpected phase setting");
    INTERNAL_ASSERT_TEXT(clock != std::end(k_first_phase_of_clock), "Unknown clock phase select input clock type");
    // For example, phase 2 on the resync clock gives 8 + 2 = 10, and phase 3 on the secondary
    // gives 4 + 3 = 7.
    return clock->second + static_cast<uint32_t>(phase);
}

ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT get_h5_io_clock_divider_input_select(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT((atom != NULL) && atom->is_io_clock_divider());
    const auto comes_through = [&](std::string_view name) {
        return find_named_re_on_input_path(atom, DB_CLOCK, 0, name, 0);
    };
    const bool found_dqs_bus = comes_through("DQS_BUS");
    const bool found_resync = comes_through("RSC_CLK");
    const bool found_resync_0phase = comes_through("RSC_0PHASE_CLK");
    // Both assertions are needed to prove that exactly one source was found. The exclusive or
    // below is true for one source but also for all three (1 ^ 1 ^ 1 = 1), which this line rules
    // out; for none or two it is 0.
    INTERNAL_ASSERT(!(found_dqs_bus & found_resync & found_resync_0phase));
    INTERNAL_ASSERT(found_dqs_bus ^ found_resync ^ found_resync_0phase);
    // Exactly one flag is set by now, so the last case needs no test of its own.
    return found_dqs_bus  ? ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_DQS_BUS
           : found_resync ? ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_PHASE_SHIFTED
                          : ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_ZERO_PHASE;
}

int32_t get_io_config_index(const CDB_ATOM_NODE* atom)
{
    const std::string& subblock_name = asmio_get_place_name(atom->get_location_index());
    // Guards the index taken from the end of the name, as a place of another kind could yield a
    // number that has nothing to do with an IO configuration block.
    INTERNAL_ASSERT(strstr(subblock_name.c_str(), "io_config"));
    return asm_get_index_from_string_at_end(subblock_name);
}
