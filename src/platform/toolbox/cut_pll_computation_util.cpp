/*
 * Finds M, N and output counters that give an integer PLL's clocks exactly, and turns a generic
 * PLL into a primitive of its family. One search, find_counters, serves both has_legal_counters,
 * which asks only whether it succeeds, and calculate_real_parameters, which stores what it finds.
 * convert_atom makes the same test before it touches the netlist, then copies the parameters as
 * they stand, so the counters of the new PLL still have to be calculated. Results travel as
 * parameters of the atom, where the views in cut_pll_parameters.cpp read them.
 */
#include "platform/toolbox/cut_pll_computation_util.h"

#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/message.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_instance_name.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Holds the same families as SECOND_GENERATION and THIRD_GENERATION in cut_pll_util.cpp taken
// together. One added here but to neither set would get the features that those rules give to
// unlisted families.
constexpr DEV_FAMILY_ENUM k_integer_pll_families[] = {
    DEV_FAMILY_LOWBECK, DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_SORREL, DEV_FAMILY_PENDROWII,
    DEV_FAMILY_MERROW,  DEV_FAMILY_CLX,       DEV_FAMILY_CLXIV,  DEV_FAMILY_GALTOR,
    DEV_FAMILY_QUILLON, DEV_FAMILY_WJW,       DEV_FAMILY_BORELL,
};

// Bounds N, M and the output counters alike.
constexpr int k_max_counter = 512;
// The input divided by N may not fall below this, which also limits the search: 100 MHz allows N
// up to 20, and an input under 5 MHz allows no N at all.
constexpr double k_min_phase_detector_mhz = 5;
constexpr double k_min_vco_mhz = 300;
constexpr double k_max_vco_mhz = 1300;

struct COUNTERS {
    int m;
    int n;
    // Indexed like the multiply and divide lists, by the number of the clock.
    std::vector<int> outputs;
};

// The counters that give the clocks with the VCO at m / n times the input; nothing when one is not exact.
std::optional<std::vector<int>> divide_vco(int m, int n, const std::vector<int>& multipliers,
                                           const std::vector<int>& divisors)
{
    std::vector<int> counters;
    for (std::size_t i = 0; i < multipliers.size(); ++i) {
        // A clock runs at input * multiplier / divisor and the VCO at input * m / n, so the
        // counter is their quotient, m * divisor / (n * multiplier). With M 12, N 1 and a clock of
        // 2/1 it is 12 / 2 = 6. The products are 64-bit because 512 times a large int would
        // overflow 32 bits.
        const std::int64_t numerator = std::int64_t{m} * divisors[i];
        const std::int64_t denominator = std::int64_t{n} * multipliers[i];
        // The sign tests must come before the remainder, since a multiplier of zero would make it
        // a division by zero.
        if (numerator <= 0 || denominator <= 0 || numerator % denominator != 0 ||
            numerator / denominator > k_max_counter)
            return std::nullopt;
        counters.push_back(static_cast<int>(numerator / denominator));
    }
    return counters;
}

// The smallest N, and with it the fastest VCO, have the least jitter.
std::optional<COUNTERS> find_counters(const CDB_ATOM_NODE* atom, const BIG_TIME& input)
{
    std::vector<int> multipliers = atom->get_or(CGA_INT_VEC_PLL_MULTIPLY_BY, {});
    std::vector<int> divisors = atom->get_or(CGA_INT_VEC_PLL_DIVIDE_BY, {});
    // Counts clocks by the longer list or the highest output index, whichever is more. An output
    // beyond the lists gets the ratio 1/1, and a list entry without an output still has to be met
    // exactly.
    std::size_t clock_count = std::max(multipliers.size(), divisors.size());
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        if (output->is_used_as(DB_OPORT_CLOCK_OUT))
            clock_count = std::max<std::size_t>(clock_count, output->get_literal_index() + 1);
    multipliers.resize(clock_count, 1);
    divisors.resize(clock_count, 1);

    const double input_mhz = input.to_double(TIME_UNIT_MHZ);
    for (int n = 1; n <= k_max_counter && input_mhz / n >= k_min_phase_detector_mhz; ++n) {
        // M falls from its limit, so the first match has the fastest VCO for this N. For 100 MHz
        // and one clock of 2/1, M above 13 is too fast, 13 does not divide by 2, and 12 gives a
        // VCO of 1200 MHz and the counter 6.
        for (int m = k_max_counter; m > 0 && input_mhz * m / n >= k_min_vco_mhz; --m) {
            if (input_mhz * m / n > k_max_vco_mhz)
                continue;
            // Tests the optional, not the vector: a PLL without clocks gets an empty list, which
            // counts as success.
            if (auto outputs = divide_vco(m, n, multipliers, divisors))
                return COUNTERS{m, n, std::move(*outputs)};
        }
    }
    return std::nullopt;
}

// Looks just at the direct fanouts, so a SERDES behind another cell does not count.
bool clocks_a_serdes(const CDB_ATOM_NODE* atom)
{
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->get_my_node()->is_lvds_rx() || input->get_my_node()->is_lvds_tx())
                return true;
    return false;
}

// An external clock output counts once it drives something; the feedback, the second input clock
// and the switch count as soon as they have a source.
bool uses_enhanced_features(const CDB_ATOM_NODE* atom)
{
    const auto is_external_clock = [](const CDB_ATOM_OTERM* output) {
        return output->is_used_as(DB_EXT_CLOCK_OUT) && output->has_fanout();
    };
    return std::ranges::any_of(atom->oterms(), is_external_clock) || atom->get_source_node(DB_FEEDBACK_CLOCK) ||
           atom->get_source_node(DB_CLOCK, 1) || atom->get_source_node(DB_CLOCK_SWITCH);
}

} // namespace

bool CUT_PLL_COMPUTATION_UTIL::is_family_supported(DEV_FAMILY_ENUM family)
{
    // Maps the family to its base first, so a derived family gets the answer of its base.
    return std::ranges::count(k_integer_pll_families, DEV_FAMILY_MANAGER().get_base_family_enum(family)) != 0;
}

bool CUT_PLL_COMPUTATION_UTIL::can_be_configured_as(const CDB_ATOM_NODE* atom, CDB_PLL_TYPE_ENUM type)
{
    // Any type other than fast or enhanced, the automatic one included, gets false.
    return type == CDB_PLL_TYPE_FAST ? !uses_enhanced_features(atom)
                                     : type == CDB_PLL_TYPE_ENHANCED && !clocks_a_serdes(atom);
}

void CUT_PLL_COMPUTATION_UTIL::process_user_asg(CDB_ATOM_NODE* atom)
{
    constexpr std::pair<ACF_ENUM_VALUE_ENUM, CDB_PLL_BANDWIDTH_TYPE_ENUM> bandwidths[] = {
        {ACF_VALUE_AUTO, CDB_PLL_BANDWIDTH_AUTO},
        {ACF_VALUE_LOW, CDB_PLL_BANDWIDTH_LOW},
        {ACF_VALUE_MEDIUM, CDB_PLL_BANDWIDTH_MEDIUM},
        {ACF_VALUE_HIGH, CDB_PLL_BANDWIDTH_HIGH}};
    const HDB_INSTANCE_NAME* name = atom->get_instance_name();
    // The fallback matches no row of the table, so without an assignment the atom keeps the
    // bandwidth type it had.
    const ACF_ENUM_VALUE_ENUM assigned = HDB_ENUM_OPTION::get_value_or(name, ACF_PLL_BANDWIDTH, ACF_VALUE_INVALID);
    for (const auto& [value, bandwidth] : bandwidths)
        if (value == assigned)
            atom->set(CGA_ENUM_BANDWIDTH_TYPE, bandwidth);

    if (const HDB_ENUM_OPTION* mode = HDB_ENUM_OPTION::get_enum_option(name, ACF_PLL_OPERATION_MODE)) {
        // Both bits are written whatever the mode, so a mode other than these two clears them.
        // Without an assignment neither is touched.
        atom->set_bit(CDB_ATOM_BITS_PLL_NO_COMPENSATION, mode->get_value() == ACF_VALUE_DIRECT);
        atom->set_bit(CDB_ATOM_BITS_PLL_ZERO_DELAY_BUFFER, mode->get_value() == ACF_VALUE_ZERO_DELAY_BUFFER);
    }
}

bool CUT_PLL_COMPUTATION_UTIL::has_legal_counters(const CDB_ATOM_NODE* atom)
{
    const std::optional<BIG_TIME> input = atom->get(CGA_TIME_INCLK0_PERIOD);
    // Without an input period there is nothing to check, and the answer is true.
    return !input || find_counters(atom, *input);
}

bool CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(CDB_ATOM_NODE* atom)
{
    // A PLL that may be of either kind stays automatic, for the placer to decide.
    const bool can_be_fast = can_be_configured_as(atom, CDB_PLL_TYPE_FAST);
    // The type is settled before the counters, so it is set even when the input period is absent
    // or the search fails. Equal answers, both true or both false, leave it automatic.
    if (CUT_PLL_UTIL::get_pll_type(atom) == CDB_PLL_TYPE_AUTO &&
        can_be_fast != can_be_configured_as(atom, CDB_PLL_TYPE_ENHANCED))
        CUT_PLL_UTIL::set_pll_type(atom, can_be_fast ? CDB_PLL_TYPE_FAST : CDB_PLL_TYPE_ENHANCED);

    const std::optional<BIG_TIME> input = atom->get(CGA_TIME_INCLK0_PERIOD);
    if (!input)
        return true;
    std::optional<COUNTERS> counters = find_counters(atom, *input);
    if (!counters) {
        msg_post_error(fmt::format("PLL \"{}\" cannot make its clocks from an input of {}", atom->get_string_hpath(),
                                   input->to_string()));
        return false;
    }
    atom->set(CGA_INT_M, counters->m);
    atom->set(CGA_INT_N, counters->n);
    // The PLL stays locked for as long as its VCO is in range.
    const auto input_period_at = [&](double vco_mhz) {
        return (BIG_TIME(static_cast<int>(vco_mhz), TIME_UNIT_MHZ) * counters->n / counters->m).convert_to_tsm_delay();
    };
    atom->set(CGA_INT_PLL_MIN_LOCK_PERIOD, input_period_at(k_max_vco_mhz));
    atom->set(CGA_INT_PLL_MAX_LOCK_PERIOD, input_period_at(k_min_vco_mhz));
    atom->set(CGA_INT_VEC_PLL_COUNTER_VALUES, std::move(counters->outputs));
    return true;
}

bool CUT_ATOM_DKN_PLL::invert_oterm(CDB_ATOM_OTERM* output, CDB_CHIP_DB_ENTRY* chip)
{
    constexpr int lut_inputs = 4;
    if (!output->get_instance_name())
        return false;
    // The new name derives from the output's own, which is why an unnamed output is turned away
    // before anything is created.
    const HDB_INSTANCE_NAME* name = output->get_instance_name()->create_synthesized_name("INVERTED");
    CDB_ATOM_NODE* inverter = chip->get_atom_netlist()->create_node(CDB_ATOM_DKN_LCELL_ENUM, name);
    inverter->set_hierarchy(output->get_my_node()->get_hierarchy());
    inverter->set_bit(CDB_ATOM_BITS_NORMAL_MODE);
    // The complement of the mask that passes input 0, hence an inverter of that input.
    inverter->set(CGA_LUTMASK_SUM, ~CDB_LUTMASK::imask(lut_inputs, 0));
    CDB_ATOM_OTERM* inverted = inverter->create_output_term(DB_COMB_OUT);
    inverted->set_instance_name(name);
    // The loads must move before the inverter's input is connected below. In the other order that
    // input would be among the fanouts adopted, and the inverter would drive itself.
    inverted->adopt_fanouts(output);
    inverter->create_input_term(DB_DATA_A)->insert_fanin(output);
    return true;
}

std::vector<CDB_ATOM_TYPE> CUT_GENERIC_PLL_CONVERSION::get_supported_types(const CDB_ATOM_NODE* atom)
{
    const CDB_CHIP_DB_ENTRY* chip = atom->get_chip_entry();
    if (!atom->is_generic_pll() || !chip)
        return {};
    if (chip->get_base_family_enum() == DEV_FAMILY_DASKIN)
        return {CDB_ATOM_DKN_PLL_ENUM};
    if (CUT_PLL_COMPUTATION_UTIL::is_family_supported(chip->get_base_family_enum()))
        return {CDB_ATOM_PLL_ENUM};
    return {};
}

CDB_ATOM_NODE* CUT_GENERIC_PLL_CONVERSION::convert_atom(CDB_ATOM_NODE* atom, CDB_ATOM_TYPE type)
{
    // Tested before the new node exists, so a refusal leaves the netlist unchanged. The atom needs
    // a chip entry here, which get_supported_types checks by answering with an empty list.
    if (!CUT_PLL_COMPUTATION_UTIL::has_legal_counters(atom))
        return nullptr;
    CDB_ATOM_NODE* pll = atom->get_chip_entry()->get_atom_netlist()->create_node(type, atom->get_instance_name());
    pll->set_hierarchy(atom->get_hierarchy());
    for (const CGA_KEY key : atom->parameters().get_keys())
        pll->parameters().set_value(key, *atom->parameters().find_value(key));
    for (const CDB_ATOM_ITERM* input : atom->iterms())
        pll->create_input_term(input->get_port_type(), input->get_literal_index())->connect_like(*input);
    for (CDB_ATOM_OTERM* output : atom->oterms()) {
        CDB_ATOM_OTERM* replacement = pll->create_output_term(output->get_port_type(), output->get_literal_index());
        replacement->set_instance_name_id(output->get_instance_name_id());
        // Takes the loads off the old output, so they are already on the new PLL when the old atom
        // is deleted.
        replacement->adopt_fanouts(output);
    }
    // Comes last because the loops above read the old atom; the caller's pointer to it is invalid
    // from here on.
    CDB_ATOM_NODE::delete_node(atom);
    return pll;
}

void CUT_GENERIC_PLL_CONVERSION::debug_dump(const CDB_CHIP_DB_ENTRY* chip, const std::string& file_name)
{
    // The switch is tested first, so the chip is not looked at while it is off.
    if (!cfg_is_on("cut_pll_debug_dump") || !chip->get_atom_netlist())
        return;
    std::string text;
    for (const CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes())
        if (atom->is_pll() || atom->is_generic_pll())
            text += fmt::format("{} {} {}\n", atom->get_id(), atom->get_type_info().name, atom->get_string_hpath());
    // A failed write costs a warning and nothing more. With no PLL in the chip the text is empty,
    // and the file is still written.
    if (std::string error; !fio_write_file(file_name, text, &error))
        msg_post_warning(error);
}
