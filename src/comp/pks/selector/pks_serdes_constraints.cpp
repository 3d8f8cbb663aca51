// Compares the LVDS channels and differential pins of the design with the bonded pairs of the part.
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/device/dev_pad_info.h"
#include "platform/project/hdb_instance_name.h"

namespace {

// A PLL reaches the channels of one of the two sides that have any.
constexpr int k_sides_with_channels = 2;
constexpr int k_serial_clocks_per_pll = 2;

constexpr DEV_IO_STANDARD_ENUM k_differential_standards[] = {
    DEV_IO_STANDARD_LVDS,           DEV_IO_STANDARD_DIFF_LVPECL,     DEV_IO_STANDARD_PCML_3_3,
    DEV_IO_STANDARD_PCML_1_5,       DEV_IO_STANDARD_DIFF_HSTL_15_I,  DEV_IO_STANDARD_DIFF_HSTL_15_II,
    DEV_IO_STANDARD_DIFF_HSTL_18_I, DEV_IO_STANDARD_DIFF_HSTL_18_II, DEV_IO_STANDARD_DIFF_SSTL_2,
    DEV_IO_STANDARD_DIFF_SSTL_2_II, DEV_IO_STANDARD_DIFF_SSTL_18_I,  DEV_IO_STANDARD_DIFF_SSTL_18_II,
};

// Of the design, or of the pads of the part.
struct LVDS_COUNTS {
    int receivers = 0;
    int transmitters = 0;
    int differential_pins = 0;
    int receivers_per_pll = 0;
    int transmitters_per_pll = 0;
};

DEV_IO_STANDARD_ENUM get_pin_io_standard(const CDB_ATOM_NODE* pin)
{
    const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_string_option(pks_get_pin_name(pin), ACF_IO_STANDARD);
    if (!option || !dstr_exists_dev_io_standard_enum_by_string(option->get_value()))
        return DEV_IO_STANDARD_NONE;
    return dstr_get_dev_io_standard_enum_by_string(option->get_value());
}

bool is_differential_io_standard(DEV_IO_STANDARD_ENUM standard)
{
    return std::ranges::count(k_differential_standards, standard) != 0;
}

bool is_lvds_input_pin(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_OTERM* output = pin->get_output_term_by_type(DB_COMB_OUT);
    return output && std::ranges::any_of(output->fanouts(), [](const CDB_ATOM_ITERM* input) {
               return input->get_my_node()->is_lvds_rx() && input->is_used_as(DB_DATA_IN);
           });
}

bool is_lvds_output_pin(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_NODE* driver = pin->is_io_pad() ? pin->get_source_node(DB_PAD_IN) : pin;
    const CDB_ATOM_ITERM* data =
        driver ? driver->get_input_term_by_type(pin->is_io_pad() ? DB_OBUF_IN : DB_DATA_IN) : nullptr;
    return cdb_is_driven(data) && data->get_source_node()->is_lvds_tx() && data->get_source()->is_used_as(DB_DATA_OUT);
}

void count_serdes_per_pll(const CDB_ATOM_NODE* pll, LVDS_COUNTS& counts)
{
    int receivers = 0, transmitters = 0;
    for (std::uint16_t index = 0; index < k_serial_clocks_per_pll; ++index) {
        const CDB_ATOM_OTERM* clock = pll->get_output_term_by_type(DB_VCO_CLOCK_OUT, index);
        if (!clock)
            clock = pll->get_output_term_by_type(DB_OPORT_CLOCK_OUT, index);
        if (!clock)
            continue;
        for (const CDB_ATOM_ITERM* input : clock->fanouts()) {
            receivers += input->get_my_node()->is_lvds_rx();
            transmitters += input->get_my_node()->is_lvds_tx();
        }
    }
    counts.receivers_per_pll = std::max(counts.receivers_per_pll, receivers);
    counts.transmitters_per_pll = std::max(counts.transmitters_per_pll, transmitters);
}

LVDS_COUNTS count_lvds_use(const CDB_ATOM_NETLIST* netlist, bool has_new_ddb_support)
{
    LVDS_COUNTS counts;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        counts.receivers += atom->is_lvds_rx();
        counts.transmitters += atom->is_lvds_tx();
        if (atom->is_pll())
            count_serdes_per_pll(atom, counts);
        if (atom->is_pin())
            counts.differential_pins += (atom->is_input() && has_new_ddb_support && is_lvds_input_pin(atom)) ||
                                        (atom->is_output() && is_lvds_output_pin(atom)) ||
                                        is_differential_io_standard(get_pin_io_standard(atom));
    }
    return counts;
}

// Only the pairs of the left and right sides have channels, and of those not the clock pads.
bool is_usable_lvds_pair(const DEV_PAD* pos_pad, const DEV_PAD* neg_pad)
{
    INTERNAL_ASSERT((pos_pad != NULL) && (neg_pad != NULL));
    if (pos_pad->get_bool_data(DEV_PAD_BOOL_IS_LEFT))
        INTERNAL_ASSERT(neg_pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_LEFT) &&
                        neg_pad->get_bool_data(DEV_PAD_BOOL_IS_LEFT));
    else if (pos_pad->get_bool_data(DEV_PAD_BOOL_IS_RIGHT))
        INTERNAL_ASSERT(neg_pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_RIGHT) &&
                        neg_pad->get_bool_data(DEV_PAD_BOOL_IS_RIGHT));
    else
        return false;
    return !pos_pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD);
}

LVDS_COUNTS count_lvds_pads(const DEV_PAD_INFO& pads)
{
    LVDS_COUNTS counts;
    for (int id = 0; id < pads.get_number_of_pads(); ++id) {
        const DEV_PAD* pad = pads.get_pad(id);
        if (!pad->get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE))
            continue;
        if (!pad->get_bool_data(DEV_PAD_BOOL_IS_IO_PAD) && !pad->get_bool_data(DEV_PAD_BOOL_IS_PLL_RELATED))
            INTERNAL_ERROR_FMT("Pad {} IO_PAD 0, PLLRELATED_PAD 0. Expect one of these trait to be on.", id);
        const DEV_PAD* partner = pads.get_pad(pad->get_int_data_or(DEV_PAD_INT_PARTNER_PAD_ID, DEV_ILLEGAL_PAD_ID));
        const bool is_usable = is_usable_lvds_pair(pad, partner) && partner->get_bool_data(DEV_PAD_BOOL_IS_BONDED);
        if (!pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED))
            continue;
        const bool receives = pad->get_bool_data(DEV_PAD_BOOL_IS_LVDS_RX);
        const bool transmits = pad->get_bool_data(DEV_PAD_BOOL_IS_LVDS_TX);
        counts.receivers += is_usable && receives;
        counts.transmitters += is_usable && transmits;
        counts.differential_pins += receives || transmits;
    }
    counts.receivers_per_pll = counts.receivers / k_sides_with_channels;
    counts.transmitters_per_pll = counts.transmitters / k_sides_with_channels;
    return counts;
}

} // namespace

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_serdes() const
{
    const LVDS_COUNTS used =
        count_lvds_use(m_netlist, DEV_FAMILY_MANAGER().has_new_ddb_support(m_basic_info->get_family_enum()));
    DEBUG_PRINTF("RX: num_serdes=%d, max_serdes_per_pll=%d.", used.receivers, used.receivers_per_pll);
    DEBUG_PRINTF("TX: num_serdes=%d, max_serdes_per_pll=%d.", used.transmitters, used.transmitters_per_pll);
    DEBUG_PRINTF("num_lvds_io=%d.", used.differential_pins);
    if (used.receivers == 0 && used.transmitters == 0 && used.differential_pins == 0)
        return std::nullopt;

    DEBUG_PRINTF("HSSI special constraint implemented and needed.");
    const LVDS_COUNTS pads = count_lvds_pads(get_pads_under_test());
    const PKS_LIMIT limits[] = {
        {"RX LVDS bonded SERDES limit", DEV_ELEMENT_LVDS_RX, used.receivers, pads.receivers},
        {"TX LVDS bonded SERDES limit", DEV_ELEMENT_LVDS_TX, used.transmitters, pads.transmitters},
        {"LVDS IO bonded pin limit", DEV_ELEMENT_IO, used.differential_pins, pads.differential_pins},
        {"MAX RX SERDES PER PLL limit", PKS_CONSTRAINT_SERDES_PER_PLL, used.receivers_per_pll, pads.receivers_per_pll},
        {"MAX TX SERDES PER PLL limit", PKS_CONSTRAINT_SERDES_PER_PLL, used.transmitters_per_pll,
         pads.transmitters_per_pll},
    };
    for (const PKS_LIMIT& limit : limits)
        if (const PKS_VERDICT shortage = check_limit(limit))
            return shortage;
    return std::nullopt;
}
