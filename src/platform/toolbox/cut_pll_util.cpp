/*
 * Answers what a PLL's family supports, how its ports and clocks are laid out, and which periods
 * follow from its settings. The feature questions go through has_feature, which compares the base
 * family of the atom's chip with a set. The period questions go through get_scaled_period, fed
 * with M and N for the VCO or with the requested ratio for an output clock. Nothing here changes
 * the atom.
 */
#include "platform/toolbox/cut_pll_util.h"

#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_set.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_atom_type.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// The VCO period is divided into this many phase steps.
constexpr int k_vco_taps = 8;

// The values are those that a membership test must give, so has_feature can compare the two
// directly.
enum RULE : bool { EXCEPT = false, ONLY = true };

// The two generations of PLLs that have most features in common.
constexpr DEV_FAMILY_SET SECOND_GENERATION = {DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII, DEV_FAMILY_MERROW};
// Sets can be nested in the lists below, so a family added to a generation changes each rule that
// names that generation.
constexpr DEV_FAMILY_SET THIRD_GENERATION = {DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_SORREL, DEV_FAMILY_CLX,
                                             DEV_FAMILY_CLXIV,     DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON,
                                             DEV_FAMILY_WJW,       DEV_FAMILY_BORELL};

// An atom without a chip has no feature, whichever the rule. A family that no list names has the
// EXCEPT features and lacks the ONLY ones, so a new family needs a look at each rule below.
bool has_feature(const CDB_ATOM_NODE* atom, RULE rule, DEV_FAMILY_SET families)
{
    const CDB_CHIP_DB_ENTRY* chip = atom->get_chip_entry();
    return chip && families.contains(chip->get_base_family_enum()) == rule;
}

// The period of the primary input, with its frequency scaled.
BIG_TIME get_scaled_period(const CDB_ATOM_NODE* atom, int multiply_by, int divide_by)
{
    const int input = CUT_PLL_UTIL::get_inclk_input_period(atom, CUT_PLL_UTIL::get_primary_clock(atom));
    // A period scales the opposite way to a frequency. An input period of 10000 with M 12 and N 2
    // gives 10000 * 2 / 12, about 1667. multiply_by is the divisor, and get_m answers 0 for an
    // atom without M, so the VCO period has a meaning just for a PLL whose M is set.
    return BIG_TIME(input) * divide_by / multiply_by;
}

BIG_TIME get_vco_period(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_PLL_INTERNAL_PARAMETERS counters(atom);
    return get_scaled_period(atom, counters.get_m(), counters.get_n());
}

// The width of the port in the map of the atom's type; a type that takes ports beyond its map has as many terms of such
// a port as the atom was given.
template <class PORT>
int get_port_size(const CDB_ATOM_NODE* atom, PORT port)
{
    const CDB_ATOM_TYPE_INFO& type = cdb_get_atom_type_info(atom->get_atom_type());
    // The map gives the full width of the port, whether or not the atom has terms for all of it.
    if (const WYS_PORT* entry = type.find_port(port))
        return entry->width;
    int size = 0;
    if (type.accepts_any_port) {
        const auto count = [&](const auto& terms) {
            // The highest index decides, not the number of terms: terms 0 and 3 make a size of 4.
            // A scalar term has no index to count from and makes a size of 1.
            for (const auto* term : terms)
                if (term->is_used_as(port))
                    size = std::max(size,
                                    term->get_literal_index() == CDB_SCALAR_INDEX ? 1 : term->get_literal_index() + 1);
        };
        // Chosen at compile time, so that the generic lambda is instantiated just for the terms of
        // the port's own direction.
        if constexpr (std::is_same_v<PORT, DB_INPUT_PORT_TYPE>)
            count(atom->iterms());
        else
            count(atom->oterms());
    }
    return size;
}

// The chain runs from C0 to C9 and does not wrap. The counter itself is tested as well as its
// neighbour: CDB_PLL_NO_COUNTER is -1, and a step of 1 from it would otherwise arrive at C0.
CDB_PLL_COUNTER_TYPE_ENUM get_neighbour(CDB_PLL_COUNTER_TYPE_ENUM counter, int step)
{
    const auto is_in_chain = [](int number) { return number >= CDB_PLL_COUNTER_C0 && number <= CDB_PLL_COUNTER_C9; };
    return is_in_chain(counter) && is_in_chain(counter + step) ? static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(counter + step)
                                                               : CDB_PLL_NO_COUNTER;
}

} // namespace

std::string CUT_PLL_UTIL::get_pll_type_user_name(const CDB_ATOM_NODE* atom)
{
    return astr_get_user_string("CDB_PLL_TYPE_ENUM", get_pll_type(atom));
}

// Which base families have each feature, as a rule: ONLY those families, or all EXCEPT them. The report shows a PLL
// setting where the family has it, so these agree with the report's PLL columns.

bool CUT_PLL_UTIL::is_multiple_pll_types_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, EXCEPT, {DEV_FAMILY_SORREL, DEV_FAMILY_PENDROWII, DEV_FAMILY_GALTOR});
}

bool CUT_PLL_UTIL::is_external_feedback_mode_supported(const CDB_ATOM_NODE* atom)
{
    // Of the two generations, this leaves Lowbeck and Merrow. The feedback source, automatic
    // switch-over and spread spectrum follow the same rule.
    return has_feature(atom, EXCEPT, {DEV_FAMILY_PENDROWII, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_feedback_source_specification_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, EXCEPT, {DEV_FAMILY_PENDROWII, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_multiple_switch_over_types_supported(const CDB_ATOM_NODE* atom)
{
    // Both generations without Pendrowii, as for counter cascading.
    return has_feature(atom, ONLY, {DEV_FAMILY_LOWBECK, DEV_FAMILY_MERROW, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_auto_switch_over_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, EXCEPT, {DEV_FAMILY_PENDROWII, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_self_reset_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, ONLY, {SECOND_GENERATION});
}

bool CUT_PLL_UTIL::is_gated_lock_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, ONLY, {SECOND_GENERATION});
}

bool CUT_PLL_UTIL::is_primary_clock_specification_supported(const CDB_ATOM_NODE* atom)
{
    // The opposite of is_vco_post_scale_supported for any atom that has a chip; time delays follow
    // this same rule.
    return has_feature(atom, EXCEPT, {SECOND_GENERATION, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_vco_post_scale_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, ONLY, {SECOND_GENERATION, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_dpa_programmability_supported(const CDB_ATOM_NODE* atom)
{
    // The third generation without Sorrel, written out because a set is given by what it includes.
    return has_feature(atom, ONLY,
                       {DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON,
                        DEV_FAMILY_WJW, DEV_FAMILY_BORELL});
}

bool CUT_PLL_UTIL::is_time_delay_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, EXCEPT, {SECOND_GENERATION, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_spread_spectrum_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, EXCEPT, {DEV_FAMILY_PENDROWII, THIRD_GENERATION});
}

bool CUT_PLL_UTIL::is_scan_reconfig_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, EXCEPT, {DEV_FAMILY_PENDROWII});
}

bool CUT_PLL_UTIL::is_counter_cascading_supported(const CDB_ATOM_NODE* atom)
{
    return has_feature(atom, ONLY, {DEV_FAMILY_LOWBECK, DEV_FAMILY_MERROW, THIRD_GENERATION});
}

CDB_PLL_SCAN_CHAIN_ENUM CUT_PLL_UTIL::get_scan_chain(const CDB_ATOM_NODE* atom)
{
    return static_cast<CDB_PLL_SCAN_CHAIN_ENUM>(atom->get_or(CGA_ENUM_PLL_SCAN_CHAIN, CDB_PLL_SCAN_CHAIN_NONE));
}

bool CUT_PLL_UTIL::is_using_reconfig(const CDB_ATOM_NODE* atom)
{
    return atom->get_source_node(DB_SCAN_CLOCK) != nullptr;
}

bool CUT_PLL_UTIL::is_using_switch_over(const CDB_ATOM_NODE* atom)
{
    // Both inputs need a source; a second clock alone is not a switch-over.
    return atom->get_source_node(DB_CLOCK, 0) && atom->get_source_node(DB_CLOCK, 1);
}

std::vector<CUT_PLL_OUTPUT_CLOCK> CUT_PLL_UTIL::get_used_output_clocks_list(const CDB_ATOM_NODE* atom)
{
    std::vector<CUT_PLL_OUTPUT_CLOCK> clocks;
    // The ports are the outer loop so that the plain clocks come before the external ones, each
    // group in the atom's own order. A term counts as used by being there, even without fanout.
    // Enables and VCO clocks are left out.
    for (const DB_OUTPUT_PORT_TYPE port : {DB_OPORT_CLOCK_OUT, DB_EXT_CLOCK_OUT})
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            if (output->is_used_as(port))
                clocks.push_back({port, output->get_literal_index()});
    return clocks;
}

std::string CUT_PLL_UTIL::get_clock_port_name(CUT_PLL_OUTPUT_CLOCK clock)
{
    // The port tells which enable it is, so the index is not part of the name.
    if (clock.is_enable())
        return clock.port == DB_ENABLE_OUT0 ? "enable0" : "enable1";
    if (clock.runs_at_vco_rate())
        return fmt::format("sclkout{}", clock.index);
    return fmt::format("{}{}", clock.port == DB_EXT_CLOCK_OUT ? "extclock" : "clock", clock.index);
}

bool CUT_PLL_UTIL::is_separate_extclk_supported(const CDB_ATOM_NODE* atom)
{
    return atom->get_atom_type() == CDB_ATOM_DKN_PLL_ENUM;
}

bool CUT_PLL_UTIL::is_separate_sclkout_supported(const CDB_ATOM_NODE* atom)
{
    // An automatic type answers false, so the answer can change once calculate_real_parameters has
    // settled the type.
    return get_pll_type(atom) == CDB_PLL_TYPE_FAST;
}

int CUT_PLL_UTIL::get_num_of_clk(const CDB_ATOM_NODE* atom)
{
    return get_port_size(atom, DB_OPORT_CLOCK_OUT);
}

int CUT_PLL_UTIL::get_num_of_extclk(const CDB_ATOM_NODE* atom)
{
    return get_port_size(atom, DB_EXT_CLOCK_OUT);
}

int CUT_PLL_UTIL::get_input_port_size(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    return get_port_size(atom, port);
}

int CUT_PLL_UTIL::get_feedback_source(const CDB_ATOM_NODE* atom)
{
    const int outputs = is_separate_extclk_supported(atom) ? get_num_of_extclk(atom) : get_num_of_clk(atom);
    // The default is one past the last output, a number that no output has: with six clocks, 0 to
    // 5, it is 6. The external clocks are the ones counted where the PLL has them as separate
    // outputs.
    return atom->get_or(CGA_INT_PLL_FEEDBACK_SOURCE, outputs);
}

bool CUT_PLL_UTIL::is_pll_cascaded(const CDB_ATOM_NODE* atom, std::vector<const CDB_ATOM_NODE*>& sources)
{
    // Whatever the caller had in the list is dropped, even when the answer is false.
    sources.clear();
    for (const CDB_ATOM_ITERM* input : atom->iterms()) {
        const CDB_ATOM_NODE* source = input->get_source_node();
        // A PLL that feeds its own input, as feedback does, is no cascade. A source that drives
        // several inputs is listed once, in the order of the first.
        if (source && source != atom && (source->is_pll() || source->is_hssi_pll()) &&
            std::ranges::find(sources, source) == sources.end())
            sources.push_back(source);
    }
    return !sources.empty();
}

CDB_PLL_COUNTER_TYPE_ENUM CUT_PLL_UTIL::get_previous_casc_counter(CDB_PLL_COUNTER_TYPE_ENUM counter)
{
    return get_neighbour(counter, -1);
}

CDB_PLL_COUNTER_TYPE_ENUM CUT_PLL_UTIL::get_next_casc_counter(CDB_PLL_COUNTER_TYPE_ENUM counter)
{
    return get_neighbour(counter, 1);
}

int CUT_PLL_UTIL::get_primary_clock(const CDB_ATOM_NODE* atom)
{
    return atom->get_or(CGA_INT_PLL_PRIMARY_CLOCK, 0);
}

int CUT_PLL_UTIL::get_inclk_input_period(const CDB_ATOM_NODE* atom, int input)
{
    // Any input other than 0 reads the second period.
    return atom->get_or(input == 0 ? CGA_TIME_INCLK0_PERIOD : CGA_TIME_INCLK1_PERIOD, {}).convert_to_tsm_delay();
}

int CUT_PLL_UTIL::get_nominal_pfd_period(const CDB_ATOM_NODE* atom)
{
    // The phase detector sees the input divided by N, so its period is N times as long: 10000 with
    // N 2 gives 20000.
    return get_scaled_period(atom, 1, CDB_ATOM_PLL_INTERNAL_PARAMETERS(atom).get_n()).convert_to_tsm_delay();
}

int CUT_PLL_UTIL::get_nominal_vco_period(const CDB_ATOM_NODE* atom)
{
    return get_vco_period(atom).convert_to_tsm_delay();
}

int CUT_PLL_UTIL::get_real_output_clock_period(const CDB_ATOM_NODE* atom, CUT_PLL_OUTPUT_CLOCK clock)
{
    return get_real_output_clock_period_big_time(atom, clock).convert_to_tsm_delay();
}

BIG_TIME CUT_PLL_UTIL::get_real_output_clock_period_big_time(const CDB_ATOM_NODE* atom, CUT_PLL_OUTPUT_CLOCK clock)
{
    const CDB_ATOM_PLL_EXTERNAL_PARAMETERS clocks(atom);
    // Uses the ratio that was asked for, not the output counters; the two agree when the counters
    // are exact, as find_counters requires. For a VCO clock without a ratio of its own the getters
    // answer M and N, which gives the VCO period.
    return get_scaled_period(atom, clocks.get_clk_multiply_by(clock), clocks.get_clk_divide_by(clock));
}

BIG_TIME CUT_PLL_UTIL::get_vco_phase_shift_step(const CDB_ATOM_NODE* atom)
{
    // Divides the unrounded period and not the integer of get_nominal_vco_period, so rounding does
    // not add up over several steps. A period of 1000 gives steps of 125.
    return get_vco_period(atom) / k_vco_taps;
}

int CUT_PLL_UTIL::get_bit_setting_for_charge_pump_or_loop_filter_value(int value,
                                                                       DEV_ELEMENT_DESC_2D_INT_DATA_ENUM table,
                                                                       CDB_PLL_TYPE_ENUM type)
{
    // The order is that of the columns in the device's table, and the last name is their number.
    enum COLUMN { TYPE, VALUE, SETTING, COLUMN_COUNT };
    // The table comes from the current device, not from an atom's chip. With no device, no PLL
    // element or no matching row the answer is -1.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_ELEMENT_DESC* plls = device ? device->get_basic_info()->get_element_by_enum(DEV_ELEMENT_PLL) : nullptr;
    if (plls)
        for (const std::vector<int>& row : plls->get_2d_int_data(table))
            if (row.size() >= COLUMN_COUNT && row[TYPE] == type && row[VALUE] == value)
                return row[SETTING];
    return -1;
}

bool CUT_PLL_UTIL::is_cascaded_through_dedicaded_path(const CDB_ATOM_NODE* destination, const CDB_ATOM_NODE* source)
{
    // One input that comes straight from the source is enough, even if another one is reached over
    // a global signal.
    for (const CDB_ATOM_ITERM* input : destination->iterms())
        if (input->get_source() && input->get_source()->get_my_node() == source && !input->is_global())
            return true;
    return false;
}
