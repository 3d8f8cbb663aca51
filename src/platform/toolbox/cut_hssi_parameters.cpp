/*
 * Derives the rates and dividers of transceiver atoms from parameters that they already have, and
 * writes the results back as further parameters. The PLL builder turns two frequencies into
 * dividers and a base data rate. The solver then spreads base rates through the netlist from atom
 * to atom, deriving the effective rate of each PMA atom that it reaches. The steps share nothing
 * but the parameters on the atoms, so a PLL must have its settings before solve() runs if its rate
 * is to be spread. Inputs that are not set leave an atom as it is, without an error.
 */
#include "platform/toolbox/cut_hssi_parameters.h"

#include "platform/base/debug_print.h"
#include "platform/base/message.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <fmt/format.h>

#include <cmath>

namespace {

constexpr std::uint32_t k_channel_widths[] = {8, 10, 16, 20};
// Tried in this order, so the smallest divider that works is taken.
constexpr int k_reference_dividers[] = {1, 2, 4, 8};
constexpr int k_max_m_counter = 127;
constexpr int k_bits_per_serial_clock = 2;

constexpr CDB_ATOM_BASIC_TYPE k_pma_kinds[] = {
    CDB_KIND_HSSI_RX_PMA,     CDB_KIND_HSSI_TX_PMA,     CDB_KIND_HSSI_CLOCK_DIVIDER, CDB_KIND_HSSI_PMA_RX_DESER,
    CDB_KIND_HSSI_PMA_TX_CGB, CDB_KIND_HSSI_PMA_TX_SER, CDB_KIND_HSSI_PMA_TX_BUF,    CDB_KIND_HSSI_PMA_TX_ATT,
};

std::int64_t to_hertz(const BIG_TIME& clock)
{
    // Whole hertz let set_pll_parameters test divisibility exactly; with floating point the
    // remainder would seldom be 0.
    return std::llround(clock.to_double(TIME_UNIT_HZ));
}

} // namespace

bool CUT_ATOM_DKN_CDR_TX::check_parameters(const CDB_ATOM_NODE* atom)
{
    const std::optional<std::uint32_t> width = atom->get(CGA_UINT_DATA_WIDTH);
    // An atom without a width passes, as there is nothing to check yet.
    if (!width || std::ranges::count(k_channel_widths, *width) != 0)
        return true;
    msg_post_error(fmt::format("Transceiver channel \"{}\" cannot be {} bits wide", atom->get_string_hpath(), *width));
    return false;
}

void CUT_ATOM_DKN_CDR_RX::set_parameters(CDB_ATOM_NODE* atom)
{
    const std::optional<BIG_TIME> reference = atom->get(CGA_TIME_REFERENCE_CLOCK_FREQUENCY);
    const std::optional<std::uint32_t> width = atom->get(CGA_UINT_DATA_WIDTH);
    // With a reference of 125 MHz and 10 bits the rate is 1250 Mbps.
    if (reference && width && !atom->parameters().has(CGA_TIME_EFFECTIVE_DATA_RATE))
        atom->set(CGA_TIME_EFFECTIVE_DATA_RATE, BIG_TIME(to_hertz(*reference) * *width, TIME_UNIT_BPS));
}

bool CUT_PLL_SETTINGS_BUILDER_UTIL::set_pll_parameters(CDB_ATOM_NODE* atom)
{
    const std::optional<BIG_TIME> reference = atom->get(CGA_TIME_REFERENCE_CLOCK_FREQUENCY);
    const std::optional<BIG_TIME> output = atom->get(CGA_TIME_OUTPUT_CLOCK_FREQUENCY);
    if (!reference || !output)
        return true;
    const std::int64_t reference_hertz = to_hertz(*reference);
    // From 100 MHz to 1250 MHz, divider 1 leaves a remainder of 50 MHz, but divider 2 gives 2500 /
    // 100, so M is 25 and the base data rate 2500 Mbps.
    for (const int divider : k_reference_dividers) {
        const std::int64_t scaled = to_hertz(*output) * divider;
        // The reference is tested first because it is the divisor of the remainder. A positive
        // scaled value keeps M at 1 or more.
        if (reference_hertz <= 0 || scaled <= 0 || scaled % reference_hertz != 0 ||
            scaled / reference_hertz > k_max_m_counter)
            continue;
        atom->set(CGA_INT_REF_CLK_DIV, divider);
        atom->set(CGA_INT_M_COUNTER, static_cast<int>(scaled / reference_hertz));
        atom->set(CGA_TIME_BASE_DATA_RATE, BIG_TIME(to_hertz(*output) * k_bits_per_serial_clock, TIME_UNIT_BPS));
        return true;
    }
    msg_post_error(fmt::format("Transceiver PLL \"{}\" cannot make {} from {}", atom->get_string_hpath(),
                               output->to_string(), reference->to_string()));
    return false;
}

void CUT_PLL_SETTINGS_BUILDER_UTIL::debug_dump(const CDB_CHIP_DB_ENTRY* chip)
{
    if (!msg_is_debug_enabled(PALVOR_MODULE_TAG) || !chip->get_atom_netlist())
        return;
    for (const CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes())
        if (const std::optional<int> m = atom->get(CGA_INT_M_COUNTER))
            DEBUG_PRINTF("%s: M %d, reference divider %d", atom->get_string_hpath().c_str(), *m,
                         atom->get_or(CGA_INT_REF_CLK_DIV, 1));
}

void CUT_HALVERNV_HSSI_PMA_UTIL::set_derived_parameters(CDB_ATOM_NODE* atom)
{
    const std::optional<BIG_TIME> base_rate = atom->get(CGA_TIME_BASE_DATA_RATE);
    // An atom without a local divider runs at the full base rate.
    if (base_rate && !atom->parameters().has(CGA_TIME_EFFECTIVE_DATA_RATE))
        atom->set(CGA_TIME_EFFECTIVE_DATA_RATE, *base_rate / atom->get_or(CGA_UINT_DIVIDE_BY, 1));
}

void CUT_HSSI_PARAMETER_SOLVER::solve() const
{
    if (!m_chip->get_atom_netlist())
        return;
    std::vector<const CDB_ATOM_NODE*> rated;
    for (const CDB_ATOM_NODE* atom : m_chip->get_atom_netlist()->nodes())
        if (atom->parameters().has(CGA_TIME_BASE_DATA_RATE))
            rated.push_back(atom);

    // A worklist that grows while it is read, so it is indexed: push_back could invalidate
    // iterators. An atom enters only when it gets its first base rate, so the loop ends even when
    // the netlist has cycles.
    for (std::size_t next = 0; next < rated.size(); ++next) {
        const CDB_ATOM_NODE* source = rated[next];
        // The effective rate goes on, so a local divider counts for all that follows: 5000 Mbps
        // divided by 2 reaches the next atom as a base rate of 2500.
        const BIG_TIME rate = source->get_or(CGA_TIME_EFFECTIVE_DATA_RATE, *source->get(CGA_TIME_BASE_DATA_RATE));
        for (const CDB_ATOM_OTERM* output : source->oterms()) {
            for (const CDB_ATOM_ITERM* input : output->fanouts()) {
                CDB_ATOM_NODE* atom = input->get_my_node();
                if (!std::ranges::count(k_pma_kinds, atom->get_basic_type()) ||
                    atom->parameters().has(CGA_TIME_BASE_DATA_RATE))
                    continue;
                atom->set(CGA_TIME_BASE_DATA_RATE, rate);
                // Must precede the atom's own turn in the worklist, which reads the effective
                // rate.
                CUT_HALVERNV_HSSI_PMA_UTIL::set_derived_parameters(atom);
                rated.push_back(atom);
            }
        }
    }
}

bool CUT_HALVERNV_HSSI_PMA_UTIL::is_hardcoded_voltage_value_supported_by_part(DEV_POWER_SUPPLY_ENUM supply,
                                                                              DEV_VOLTAGE_ENUM voltage)
{
    // Without a current device the answer is no. The voltages must match exactly, with no
    // tolerance.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device && DEV_VOLTAGE_INFO::get_voltage(device->get_part_info(), supply) ==
                         DEV_OPERATING_CONDITIONS::voltage_enum_to_mv(voltage);
}
