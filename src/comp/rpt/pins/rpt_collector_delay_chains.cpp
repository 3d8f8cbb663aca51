// The programmable delay chains of the pins. A pin has a parameter for each chain that it uses.
#include "comp/rpt/pins/rpt_pins.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/astr_text.h"
#include "platform/toolbox/cut_util.h"

namespace {

struct CHAIN {
    DEV_BASIC_INFO_BOOL_DATA_ENUM capability;
    CGA_UINT_DATA_ENUM property;
    const char* header = nullptr; // null for the property's own name
};

#define CHAIN_ROW(capability, property, ...)                                                                           \
    CHAIN                                                                                                              \
    {                                                                                                                  \
        DEV_BASIC_INFO_BOOL_HAS_##capability##_DELAY,                                                                  \
            CGA_UINT_##property __VA_OPT__(, RDB_TBLE_HDR_DELAY_CHAIN_##__VA_ARGS__)                                   \
    }

constexpr CHAIN k_numeric_chains[] = {
    CHAIN_ROW(PAD_TO_CORE, PAD_TO_CORE_DELAY_CHAIN0, PAD_TO_CORE_0),
    CHAIN_ROW(PAD_TO_CORE, PAD_TO_CORE_DELAY_CHAIN1, PAD_TO_CORE_1),
    CHAIN_ROW(INPUT_REG, REGISTERED_PAD_TO_CORE_DELAY_CHAIN0),
    CHAIN_ROW(INPUT_REG, REGISTERED_PAD_TO_CORE_DELAY_CHAIN1),
    CHAIN_ROW(INPUT_REG, PAD_TO_INPUT_REGISTER_DELAY_CHAIN, PAD_TO_INPUT_REG),
    CHAIN_ROW(TCO, OUTPUT_PIN_DELAY_CHAIN, TCO),
    CHAIN_ROW(TCOE, OUTPUT_ENABLE_PIN_DELAY_CHAIN, TCOE),
    CHAIN_ROW(DQS_LOCAL_CLOCK, DQS_LOCAL_CLOCK_DELAY_CHAIN, DQS_LOCAL_CLOCK),
    CHAIN_ROW(NDQS_LOCAL_CLOCK, NDQS_LOCAL_CLOCK_DELAY_CHAIN, NDQS_LOCAL_CLOCK),
    CHAIN_ROW(DQS_BUS, DQS_BUS_DELAY_CHAIN, DQSOUT),
    CHAIN_ROW(T1, T1_DELAY_CHAIN, T1),
    CHAIN_ROW(T1_FINE, T1_FINE_DELAY_CHAIN),
    CHAIN_ROW(T2, T2_DELAY_CHAIN, T2),
    CHAIN_ROW(T3, T3_0_DELAY_CHAIN, T3_0),
    CHAIN_ROW(T3, T3_1_DELAY_CHAIN, T3_1),
    CHAIN_ROW(T4, T4_DELAY_CHAIN, T4),
    CHAIN_ROW(T7, T7_DELAY_CHAIN, T7),
    CHAIN_ROW(T7_FINE, T7_FINE_DELAY_CHAIN),
    CHAIN_ROW(T8_0, T8_0_DELAY_CHAIN, T8_0),
    CHAIN_ROW(T8_1, T8_1_DELAY_CHAIN, T8_1),
    CHAIN_ROW(T9, T9_DELAY_CHAIN, T9),
    CHAIN_ROW(T9_FINE, T9_FINE_DELAY_CHAIN),
    CHAIN_ROW(T10, T10_DELAY_CHAIN, T10),
    CHAIN_ROW(T10_FINE, T10_FINE_DELAY_CHAIN),
    CHAIN_ROW(T9_OE, T9_OE_DELAY_CHAIN, T9_OE),
    CHAIN_ROW(T10_OE, T10_OE_DELAY_CHAIN, T10_OE),
    CHAIN_ROW(T10_OE_FINE, T10_OE_FINE_DELAY_CHAIN),
    CHAIN_ROW(T9_OCT, T9_OCT_DELAY_CHAIN, T9_OCT),
    CHAIN_ROW(T10_OCT, T10_OCT_DELAY_CHAIN, T10_OCT),
    CHAIN_ROW(T11, T11_DELAY_CHAIN, T11),
    CHAIN_ROW(T11_FINE, T11_FINE_DELAY_CHAIN),
    CHAIN_ROW(T11_0, T11_0_DELAY_CHAIN, T11_0),
    CHAIN_ROW(T11_1, T11_1_DELAY_CHAIN, T11_1),
};

// Their settings are words; see rpt_get_delay_value_text().
constexpr CHAIN k_legacy_chains[] = {
    CHAIN_ROW(PAD_TO_CORE, PAD_TO_CORE_DELAY_CHAIN0, PAD_TO_CORE_0),
    CHAIN_ROW(PAD_TO_CORE, PAD_TO_CORE_DELAY_CHAIN1, PAD_TO_CORE_1),
    CHAIN_ROW(INPUT_REG, PAD_TO_INPUT_REGISTER_DELAY_CHAIN, PAD_TO_INPUT_REG),
    CHAIN_ROW(OUTPUT_REG, CORE_TO_OUTPUT_REG_DELAY_CHAIN, CORE_TO_OUTPUT_REG),
    CHAIN_ROW(CE_TO_OE_REG, CE_TO_OE_REG_DELAY_CHAIN, CE_TO_OE_REG),
    CHAIN_ROW(CE_TO_OUTPUT_REG, CE_TO_OUTPUT_REG_DELAY_CHAIN, CE_TO_OUTPUT_REG),
    CHAIN_ROW(CE_TO_INPUT_REG, CE_TO_INPUT_REG_DELAY_CHAIN, CE_TO_INPUT_REG),
    CHAIN_ROW(TCO, OUTPUT_PIN_DELAY_CHAIN, TCO),
    CHAIN_ROW(TCOE, OUTPUT_ENABLE_PIN_DELAY_CHAIN, TCOE),
    CHAIN_ROW(FALLING_EDGE_OE, FALLING_EDGE_OE_DELAY_CHAIN, FALLINGEDGE_OE),
};
#undef CHAIN_ROW

constexpr unsigned k_delay_on = 1;

const char* rpt_get_delay_value_text(unsigned value)
{
    constexpr const char* k_words[] = {"OFF", "ON", "SMALL", "MEDIUM", "Default"};
    return value < std::size(k_words) ? k_words[value] : "Illegal";
}

bool rpt_has_numeric_delay_chain_settings(const RPT_COLLECTOR& collector)
{
    return collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_NUMERIC_DELAY_CHAINS);
}

bool is_numeric_chain_shown(const RPT_COLLECTOR& collector, CGA_UINT_DATA_ENUM property)
{
    const bool has_two_registered = collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_REGISTERED_PAD_TO_CORE_DELAY);
    switch (property) {
    case CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1:
        return collector.get_device_info().enable_display_pad_to_core_delay_chain_1_reporting();
    case CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN0:
    case CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN1: return has_two_registered;
    case CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN: return !has_two_registered;
    default: return true;
    }
}

std::vector<CHAIN> get_delay_chains(const RPT_COLLECTOR& collector)
{
    const bool is_numeric = rpt_has_numeric_delay_chain_settings(collector);
    std::vector<CHAIN> chains;
    for (const CHAIN& chain : is_numeric ? std::span<const CHAIN>(k_numeric_chains) : k_legacy_chains)
        if (collector.is_device_bool_set(chain.capability) &&
            (!is_numeric || is_numeric_chain_shown(collector, chain.property)))
            chains.push_back(chain);
    return chains;
}

// In picoseconds; negative when the timing model has none. The model knows a chain by its property.
int look_up_delay(const RPT_COLLECTOR& collector, const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property, int setting)
{
    constexpr int k_first_setting_code = 395, k_io_mode = 8, k_column_io = 46, k_row_io = 47;
    const DEV_PAD_INFO* pad_info = collector.get_device()->get_pad_info();
    const DEV_PAD* pad = pad_info ? rpt_find_pad(*pad_info, pin) : nullptr;
    const bool is_row_io = pad && rpt_pad_has_any(*pad, {DEV_PAD_BOOL_IS_LEFT, DEV_PAD_BOOL_IS_RIGHT});
    return DMGR_UTILITY::retrieve_dtm_root_node()->get_delay(
        {int(property), k_first_setting_code + setting, k_io_mode, is_row_io ? k_row_io : k_column_io});
}

std::string get_setting_text(const RPT_COLLECTOR& collector, const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property)
{
    const auto setting = pin->get(property);
    if (!setting)
        return RDB_NONE;
    if (!rpt_has_numeric_delay_chain_settings(collector))
        return rpt_get_delay_value_text(*setting);
    if (!pin->is_placed() || cfg_is_on("delay_chain_summary_rpt_delay_setting") ||
        !DEV_FAMILY_MANAGER().test_trait_of(collector.get_internal_family(),
                                            DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION))
        return std::to_string(*setting);
    const int delay = look_up_delay(collector, pin, property, static_cast<int>(*setting));
    return delay < 0 ? fmt::format("({}) ", *setting) : fmt::format("({}) {} ps", *setting, delay);
}

RDB_ROW start_row(const CDB_ATOM_NODE* pin)
{
    const char* type = pin->is_bidir()    ? RDB_BIDIR_PIN
                       : pin->is_input()  ? RDB_INPUT_PIN
                       : pin->is_output() ? RDB_OUTPUT_PIN
                                          : "Unknown";
    return {CUT_RPT_UTILITY::get_atom_name(pin), type};
}

// For the families whose devices do not describe their chains.
RPT_TABLE make_legacy_table(const RPT_COLLECTOR& collector)
{
    const bool has_chain =
        RPT_FAMILY_SET{DEV_FAMILY_MACROCELL_B, DEV_FAMILY_TOLLAN}.contains(collector.get_internal_family());
    std::vector<std::string> header = {RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_PIN_TYPE};
    if (has_chain)
        header.push_back(RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_INPUT_REG);
    RPT_TABLE table = RPT_COLLECTOR::new_table(RDB_DELAY_CHAIN_TABLE_NAME, header);
    for (const CDB_ATOM_NODE* pin : collector.get_netlist()->nodes()) {
        if (!pin->is_pin())
            continue;
        RDB_ROW row = start_row(pin);
        if (has_chain)
            row.emplace_back(
                rpt_get_delay_value_text(pin->get_or(CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN, k_delay_on)));
        table->add_row(std::move(row));
    }
    return table;
}

const CDB_ATOM_OTERM* find_core_output(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM family)
{
    if (pin->is_io_pad()) {
        const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pin);
        return buffer ? buffer->get_output_term_by_type(DB_BUFFER_OUT) : nullptr;
    }
    const bool is_strobe = family == DEV_FAMILY_DASKIN && pin->implements(DB_DQS_CORE_OUT) && CUT_UTIL::is_dqs(pin);
    return pin->get_output_term_by_type(is_strobe ? DB_DQS_CORE_OUT : DB_COMB_OUT);
}

std::string get_pad_to_core_setting(const RPT_COLLECTOR& collector, const CDB_ATOM_NODE* pin, int index)
{
    if (index != 0 && index != 1)
        return RDB_NONE;
    const auto property = index == 0 ? CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0 : CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1;
    const auto t3_property = index == 0 ? CGA_UINT_T3_0_DELAY_CHAIN : CGA_UINT_T3_1_DELAY_CHAIN;
    if (!rpt_has_numeric_delay_chain_settings(collector))
        return rpt_get_delay_value_text(pin->get_or(property, 0));
    return std::to_string(
        pin->get_or(collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_T3_DELAY_CHAIN) ? t3_property : property, 0));
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_delay_chain_table()
{
    constexpr RPT_FAMILY_SET k_without_rows = {DEV_FAMILY_MACROCELL_A, DEV_FAMILY_MACROCELL_C, DEV_FAMILY_MACROCELL_D};
    if (k_without_rows.contains(m_internal_device_family) || m_base_device_family == DEV_FAMILY_BRINDLE_LITE)
        return nullptr;
    if (!DEV_FAMILY_MANAGER().has_new_ddb_support(m_internal_device_family))
        return make_legacy_table(*this);
    const std::vector<CHAIN> chains = get_delay_chains(*this);
    if (chains.empty())
        return nullptr;

    std::vector<std::string> header = {RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_PIN_TYPE};
    for (const CHAIN& chain : chains)
        header.push_back(chain.header ? chain.header : astr_get_user_string(chain.property));
    RPT_TABLE table = new_table(RDB_DELAY_CHAIN_TABLE_NAME, header);
    for (const CDB_ATOM_NODE* pin : get_netlist()->nodes()) {
        if (!rpt_is_reportable_pin(pin))
            continue;
        RDB_ROW row = start_row(pin);
        for (const CHAIN& chain : chains)
            row.emplace_back(get_setting_text(*this, pin, chain.property));
        table->add_row(std::move(row));
    }
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_pad_to_core_fanout_table()
{
    if (!is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY_CHAINS))
        return nullptr;
    RPT_TABLE table = new_table(RDB_PAD_TO_CORE_FANOUT_TABLE_NAME,
                                {RDB_SOURCE_NAME_SLASH_FANOUT, RDB_PAD_TO_CORE_INDEX, RDB_SETTING});
    for (const CDB_ATOM_NODE* pin : get_netlist()->nodes()) {
        const bool reads = rpt_is_reportable_pin(pin) && (pin->is_input() || pin->is_bidir());
        const CDB_ATOM_OTERM* output = reads ? find_core_output(pin, m_internal_device_family) : nullptr;
        if (!output)
            continue;
        table->add_row({pin->get_string_hpath(), " ", " "});
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (const int index = input->get_delay_chain_index(DB_PAD_TO_CORE_DELAY); index >= 0)
                table->add_row({"     - " + input->get_my_node()->get_string_hpath(), std::to_string(index),
                                get_pad_to_core_setting(*this, pin, index)});
    }
    return table;
}
