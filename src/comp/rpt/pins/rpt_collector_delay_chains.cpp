// The programmable delay chains of the pins, and the fanouts that a pad-to-core chain delays.
#include "comp/rpt/pins/rpt_pins.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cga_interface.h"
#include "platform/timing/tapi_db_manager.h"
#include "platform/toolbox/cut_util.h"

namespace {

// The chains with numeric settings, in the order of their columns. A chain is there when the device has its capability.
struct PROPERTY_ROW {
    // Several rows may share a capability, as the two pad-to-core chains do;
    // is_delay_chain_property_shown then chooses among them.
    DEV_BASIC_INFO_BOOL_DATA_ENUM capability;
    CGA_UINT_DATA_ENUM property;
    const char* header = nullptr; // null for the property's own name
};

// A column is added by adding a row here, since header and cells both follow the selected rows. An
// entry without a header text is titled by rpt_get_delay_chain_property_header with the property's
// own name.
constexpr PROPERTY_ROW k_delay_chain_properties[] = {
    {DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0,
     RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_0},
    {DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1,
     RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_1},
    {DEV_BASIC_INFO_BOOL_HAS_INPUT_REG_DELAY, CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN0},
    {DEV_BASIC_INFO_BOOL_HAS_INPUT_REG_DELAY, CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN1},
    {DEV_BASIC_INFO_BOOL_HAS_INPUT_REG_DELAY, CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN,
     RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_INPUT_REG},
    {DEV_BASIC_INFO_BOOL_HAS_TCO_DELAY, CGA_UINT_OUTPUT_PIN_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_TCO},
    {DEV_BASIC_INFO_BOOL_HAS_TCOE_DELAY, CGA_UINT_OUTPUT_ENABLE_PIN_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_TCOE},
    {DEV_BASIC_INFO_BOOL_HAS_DQS_LOCAL_CLOCK_DELAY, CGA_UINT_DQS_LOCAL_CLOCK_DELAY_CHAIN,
     RDB_TBLE_HDR_DELAY_CHAIN_DQS_LOCAL_CLOCK},
    {DEV_BASIC_INFO_BOOL_HAS_NDQS_LOCAL_CLOCK_DELAY, CGA_UINT_NDQS_LOCAL_CLOCK_DELAY_CHAIN,
     RDB_TBLE_HDR_DELAY_CHAIN_NDQS_LOCAL_CLOCK},
    {DEV_BASIC_INFO_BOOL_HAS_DQS_BUS_DELAY, CGA_UINT_DQS_BUS_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_DQSOUT},
    {DEV_BASIC_INFO_BOOL_HAS_T1_DELAY, CGA_UINT_T1_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T1},
    {DEV_BASIC_INFO_BOOL_HAS_T1_FINE_DELAY, CGA_UINT_T1_FINE_DELAY_CHAIN},
    {DEV_BASIC_INFO_BOOL_HAS_T2_DELAY, CGA_UINT_T2_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T2},
    {DEV_BASIC_INFO_BOOL_HAS_T3_DELAY, CGA_UINT_T3_0_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T3_0},
    {DEV_BASIC_INFO_BOOL_HAS_T3_DELAY, CGA_UINT_T3_1_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T3_1},
    {DEV_BASIC_INFO_BOOL_HAS_T4_DELAY, CGA_UINT_T4_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T4},
    {DEV_BASIC_INFO_BOOL_HAS_T7_DELAY, CGA_UINT_T7_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T7},
    {DEV_BASIC_INFO_BOOL_HAS_T7_FINE_DELAY, CGA_UINT_T7_FINE_DELAY_CHAIN},
    {DEV_BASIC_INFO_BOOL_HAS_T8_0_DELAY, CGA_UINT_T8_0_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T8_0},
    {DEV_BASIC_INFO_BOOL_HAS_T8_1_DELAY, CGA_UINT_T8_1_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T8_1},
    {DEV_BASIC_INFO_BOOL_HAS_T9_DELAY, CGA_UINT_T9_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T9},
    {DEV_BASIC_INFO_BOOL_HAS_T9_FINE_DELAY, CGA_UINT_T9_FINE_DELAY_CHAIN},
    {DEV_BASIC_INFO_BOOL_HAS_T10_DELAY, CGA_UINT_T10_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T10},
    {DEV_BASIC_INFO_BOOL_HAS_T10_FINE_DELAY, CGA_UINT_T10_FINE_DELAY_CHAIN},
    {DEV_BASIC_INFO_BOOL_HAS_T9_OE_DELAY, CGA_UINT_T9_OE_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T9_OE},
    {DEV_BASIC_INFO_BOOL_HAS_T10_OE_DELAY, CGA_UINT_T10_OE_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T10_OE},
    {DEV_BASIC_INFO_BOOL_HAS_T10_OE_FINE_DELAY, CGA_UINT_T10_OE_FINE_DELAY_CHAIN},
    {DEV_BASIC_INFO_BOOL_HAS_T9_OCT_DELAY, CGA_UINT_T9_OCT_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T9_OCT},
    {DEV_BASIC_INFO_BOOL_HAS_T10_OCT_DELAY, CGA_UINT_T10_OCT_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T10_OCT},
    {DEV_BASIC_INFO_BOOL_HAS_T11_DELAY, CGA_UINT_T11_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T11},
    {DEV_BASIC_INFO_BOOL_HAS_T11_FINE_DELAY, CGA_UINT_T11_FINE_DELAY_CHAIN},
    {DEV_BASIC_INFO_BOOL_HAS_T11_0_DELAY, CGA_UINT_T11_0_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T11_0},
    {DEV_BASIC_INFO_BOOL_HAS_T11_1_DELAY, CGA_UINT_T11_1_DELAY_CHAIN, RDB_TBLE_HDR_DELAY_CHAIN_T11_1},
};

// The chains whose settings are words, in the order of their columns. The pad-to-core kind has two columns.
struct KIND_ROW {
    // A kind is asked of the netlist together with a chain index. Index 0 is used for each kind,
    // index 1 for pad-to-core alone.
    DEV_BASIC_INFO_BOOL_DATA_ENUM capability;
    DB_DELAY_CHAIN_TYPE kind;
    const char* header;
};

// The header given for the pad-to-core kind is that of its first column; add_delay_chain_header
// supplies the second.
constexpr KIND_ROW k_legacy_delay_chain_kinds[] = {
    {DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY, DB_PAD_TO_CORE_DELAY, RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_0},
    {DEV_BASIC_INFO_BOOL_HAS_INPUT_REG_DELAY, DB_PAD_TO_INPUT_REG_DELAY, RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_INPUT_REG},
    {DEV_BASIC_INFO_BOOL_HAS_OUTPUT_REG_DELAY, DB_CORE_TO_OUTPUT_REG_DELAY,
     RDB_TBLE_HDR_DELAY_CHAIN_CORE_TO_OUTPUT_REG},
    {DEV_BASIC_INFO_BOOL_HAS_CE_TO_OE_REG_DELAY, DB_CE_TO_OE_REG_DELAY, RDB_TBLE_HDR_DELAY_CHAIN_CE_TO_OE_REG},
    {DEV_BASIC_INFO_BOOL_HAS_CE_TO_OUTPUT_REG_DELAY, DB_CE_TO_OUTPUT_REG_DELAY,
     RDB_TBLE_HDR_DELAY_CHAIN_CE_TO_OUTPUT_REG},
    {DEV_BASIC_INFO_BOOL_HAS_CE_TO_INPUT_REG_DELAY, DB_CE_TO_INPUT_REG_DELAY, RDB_TBLE_HDR_DELAY_CHAIN_CE_TO_INPUT_REG},
    {DEV_BASIC_INFO_BOOL_HAS_TCO_DELAY, DB_TCO_DELAY, RDB_TBLE_HDR_DELAY_CHAIN_TCO},
    {DEV_BASIC_INFO_BOOL_HAS_TCOE_DELAY, DB_TCOE_DELAY, RDB_TBLE_HDR_DELAY_CHAIN_TCOE},
    {DEV_BASIC_INFO_BOOL_HAS_FALLING_EDGE_OE_DELAY, DB_FALLING_EDGE_OE_DELAY, RDB_TBLE_HDR_DELAY_CHAIN_FALLINGEDGE_OE},
};

// How the timing model is asked for the delay of a chain's setting.
constexpr int k_first_setting_code = 395;
constexpr int k_io_delay_mode = 8, k_column_io = 46, k_row_io = 47;

// Chains listed with a mode of their own are looked up with a key of three parts, {element,
// setting, mode}. The others need four, ending in the I/O mode and the side of the pin.
struct CLOCK_PATH_MODE {
    CUT_DELAY_CHAIN_TIMING_ELEMENT element;
    int mode;
};

// Two elements share each mode, so the search goes by element and not by mode.
constexpr CLOCK_PATH_MODE k_clock_path_modes[] = {
    {CUT_DQS_LOCAL_CLOCK_DELAY_ELEMENT, 125},
    {CUT_DQS_CLOCK_DELAY_0_ELEMENT, 125},
    {CUT_NDQS_LOCAL_CLOCK_DELAY_ELEMENT, 126},
    {CUT_DQS_CLOCK_DELAY_1_ELEMENT, 126},
};

// The value serves as an index, so the words must stand in the order of the enum: 2 gives "SMALL"
// and 4 gives "Default". A value of 5 or more is past the end and becomes "Illegal" instead of
// reading beyond the array.
const char* rpt_get_delay_value_text(DB_DELAY_VALUE_TYPE value)
{
    constexpr const char* k_words[] = {"OFF", "ON", "SMALL", "MEDIUM", "Default"};
    return value < std::size(k_words) ? k_words[value] : "Illegal";
}

// Decides for the whole device between the two tables above: numeric settings go by property,
// worded ones by kind. Both tables of this report ask here, so they agree on the form of a
// setting.
bool rpt_has_numeric_delay_chain_settings(const RPT_COLLECTOR& collector)
{
    return collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_NUMERIC_DELAY_CHAINS);
}

// Of the chains before the input register, a device has either the two registered pad-to-core chains or the one
// pad-to-input-register chain; the second pad-to-core chain is shown only where the device asks for it.
bool is_delay_chain_property_shown(const RPT_COLLECTOR& collector, CGA_UINT_DATA_ENUM property)
{
    // One capability switches between the two alternatives below, so the registered pair and the
    // single chain cannot appear side by side.
    const bool has_registered_pad_to_core =
        collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_REGISTERED_PAD_TO_CORE_DELAY);
    switch (property) {
    case CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1:
        return collector.get_device_info().enable_display_pad_to_core_delay_chain_1_reporting();
    case CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN0:
    case CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN1: return has_registered_pad_to_core;
    case CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN: return !has_registered_pad_to_core;
    // For the remaining chains the capability in their row has already decided.
    default: return true;
    }
}

// Selects the rows in table order, which becomes the column order. The pointers lead into a
// constant table that lives as long as the program, so they may be kept.
std::vector<const PROPERTY_ROW*> get_delay_chain_properties(const RPT_COLLECTOR& collector)
{
    std::vector<const PROPERTY_ROW*> properties;
    for (const PROPERTY_ROW& row : k_delay_chain_properties)
        if (collector.is_device_bool_set(row.capability) && is_delay_chain_property_shown(collector, row.property))
            properties.push_back(&row);
    return properties;
}

std::string rpt_get_delay_chain_property_header(const PROPERTY_ROW& row)
{
    // The header text of the row wins; null falls back to the name that the netlist library has
    // for the property.
    return row.header ? row.header : astr_get_user_string(row.property);
}

// The counterpart for worded settings. Here the capability is the sole condition, and the pointers
// again lead into a constant table.
std::vector<const KIND_ROW*> rpt_get_legacy_delay_chain_kinds(const RPT_COLLECTOR& collector)
{
    std::vector<const KIND_ROW*> kinds;
    for (const KIND_ROW& row : k_legacy_delay_chain_kinds)
        if (collector.is_device_bool_set(row.capability))
            kinds.push_back(&row);
    return kinds;
}

// Bidirectional is asked before input and output, so a pin that also answers to one of those is
// still shown as bidirectional.
const char* get_pin_type_word(const CDB_ATOM_NODE* pin)
{
    return pin->is_bidir()    ? RDB_BIDIR_PIN
           : pin->is_input()  ? RDB_INPUT_PIN
           : pin->is_output() ? RDB_OUTPUT_PIN
                              : "Unknown";
}

// The macrocell families with an input register have a fixed pad-to-input-register delay.
bool has_fixed_input_register_delay(DEV_FAMILY_ENUM family)
{
    return RPT_FAMILY_SET{DEV_FAMILY_MACROCELL_B, DEV_FAMILY_TOLLAN}.contains(family);
}

// Serves families without the newer device support, or without the I/O utility. The extra column
// depends on the same test as the extra cell in rpt_add_legacy_delay_chain_row, and the two must
// stay together.
std::vector<std::string> rpt_add_legacy_delay_chain_header(DEV_FAMILY_ENUM family)
{
    std::vector<std::string> header = {RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_PIN_TYPE};
    if (has_fixed_input_register_delay(family))
        header.emplace_back(RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_INPUT_REG);
    return header;
}

RDB_ROW rpt_add_legacy_delay_chain_row(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM family)
{
    RDB_ROW row = {CUT_RPT_UTILITY::get_atom_name(pin), get_pin_type_word(pin)};
    // A pin without a data output has no chain to ask about and shows "ON"; with one, the setting
    // of chain 0 is put into words.
    if (has_fixed_input_register_delay(family))
        row.emplace_back(pin->get_output_term_by_type(DB_DATA_OUT)
                             ? rpt_get_delay_value_text(CUT_ATOM_IO::get_delay_chain(pin, DB_PAD_TO_INPUT_REG_DELAY, 0))
                             : "ON");
    return row;
}

// The delay of each setting of a chain, where the timing model has it.
class DELAY_LOOKUP {
public:
    // Delays appear for families with timing-driven compilation, and switching on the setting
    // named here suppresses them. The model is fetched once for the whole table, not for each pin.
    explicit DELAY_LOOKUP(DEV_FAMILY_ENUM family)
        : m_shows_delays(DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION) &&
                         !cfg_is_on("delay_chain_summary_rpt_delay_setting")),
          m_model(find_model())
    {}

    // Gives the bare setting when delays are not shown or the pin is unplaced. Otherwise the
    // setting goes into parentheses: a setting of 3 with a delay of 250 gives "(3) 250 ps", and
    // without a known delay the number is left out.
    std::string get_cell(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property) const
    {
        const std::string setting = CUT_ATOM_IO::get_delay_chain_setting_text(pin, property);
        // The placement is asked before the lookup, because the delay can depend on where the pin
        // sits.
        if (!m_shows_delays || !pin->is_placed())
            return setting;
        const int delay = look_up(pin, property);
        return delay < 0 ? fmt::format("({}) ", setting) : fmt::format("({}) {} ps", setting, delay);
    }

private:
    // That of the annotated timing, else the slow one.
    static const DTM_NODE* find_model()
    {
        const TAPI_TIMING_MANAGER* manager = tapi_get_db_manager()->get_current_timing_manager();
        // Without a timing manager no annotated model can be asked for, and the general root node
        // is taken.
        if (!manager)
            return DMGR_UTILITY::retrieve_dtm_root_node(false);
        // Anything but the fast model counts as slow here.
        return DMGR_UTILITY::retrieve_dtm_root_node_for_model(
            manager->get_model() == DAT_FAST_MODEL ? DEV_TIMING_MODEL_FAST : DEV_TIMING_MODEL_SLOW);
    }

    // In picoseconds; negative when the model has none.
    int look_up(const CDB_ATOM_NODE* pin, CGA_UINT_DATA_ENUM property) const
    {
        // The same negative answer stands for a missing model and for a missing delay, so get_cell
        // needs a single test.
        if (!m_model)
            return -1;
        const int element = CUT_ATOM_IO::get_delay_chain_dtm_enum(property);
        // The index of the setting is added to the base code: index 0 asks for 395 and index 3 for
        // 398. It is the index that counts here, whereas get_cell shows the setting's text.
        const int setting = k_first_setting_code + CUT_ATOM_IO::get_delay_chain_setting_index(pin, property);
        // The clock-path chains are tried first and return from here, since their key has no part
        // for the side.
        const auto clock_path = std::ranges::find(k_clock_path_modes, element, &CLOCK_PATH_MODE::element);
        if (clock_path != std::end(k_clock_path_modes))
            return m_model->get_delay({element, setting, clock_path->mode});
        const int side = CUT_ATOM_IO::uses_alternate_delay_model(pin) ? k_row_io : k_column_io;
        return m_model->get_delay({element, setting, k_io_delay_mode, side});
    }

    bool m_shows_delays;
    const DTM_NODE* m_model;
};

// The chains of the device, the same for every row: by property with numeric settings, else by kind.
struct DEVICE_CHAINS {
    // Tells which of the two lists applies. The other one stays empty, which lets the header and
    // row code go through both without asking.
    bool is_numeric;
    std::vector<const PROPERTY_ROW*> properties;
    std::vector<const KIND_ROW*> kinds;
};

// Called once per table, so that header and rows are built from the same selection in the same
// order.
DEVICE_CHAINS find_device_chains(const RPT_COLLECTOR& collector)
{
    if (rpt_has_numeric_delay_chain_settings(collector))
        return {true, get_delay_chain_properties(collector), {}};
    return {false, {}, rpt_get_legacy_delay_chain_kinds(collector)};
}

std::vector<std::string> add_delay_chain_header(const RPT_COLLECTOR& collector, const DEVICE_CHAINS& chains)
{
    // collect_delay_chain_table comes here only when the family has the newer device support;
    // other families get their header from rpt_add_legacy_delay_chain_header.
    INTERNAL_ASSERT_TEXT(DEV_FAMILY_MANAGER().has_new_ddb_support(collector.get_internal_family()), "have_dev_support");
    std::vector<std::string> header = {RDB_TBLE_HDR_NAME, RDB_TBLE_HDR_PIN_TYPE};
    // One of these two loops has nothing to do, since find_device_chains fills a single list.
    for (const PROPERTY_ROW* row : chains.properties)
        header.push_back(rpt_get_delay_chain_property_header(*row));
    for (const KIND_ROW* row : chains.kinds) {
        header.emplace_back(row->header);
        // The second pad-to-core column must be matched by a second cell, which
        // add_legacy_delay_chain_cells appends for the same kind.
        if (row->kind == DB_PAD_TO_CORE_DELAY)
            header.emplace_back(RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_1);
    }
    // A device without chains has no columns at all.
    return header.size() > 2 ? header : std::vector<std::string>{};
}

// Appends two cells for the pad-to-core kind and one for any other, whether or not the pin uses
// the chain. A differing number would shift the cells that follow under the wrong headers.
void add_legacy_delay_chain_cells(RDB_ROW& row, const CDB_ATOM_NODE* pin, DB_DELAY_CHAIN_TYPE kind)
{
    const bool is_pad_to_core = kind == DB_PAD_TO_CORE_DELAY;
    if (!CUT_ATOM_IO::uses_delay_chain_kind(pin, kind)) {
        row.insert(row.end(), is_pad_to_core ? 2 : 1, RDB_TABLE_ELEMENT(RDB_NONE));
        return;
    }
    const auto get_word = [&](int index) {
        return rpt_get_delay_value_text(CUT_ATOM_IO::get_delay_chain(pin, kind, index));
    };
    row.emplace_back(get_word(0));
    // A pin can have a single pad-to-core chain. Index 1 is then not asked for, and the cell reads
    // none.
    if (is_pad_to_core)
        row.emplace_back(CUT_ATOM_IO::get_delay_chain_count(pin, kind) == 1 ? RDB_NONE : get_word(1));
}

// Empty for a device without chains.
RDB_ROW add_delay_chain_row(const DEVICE_CHAINS& chains, const DELAY_LOOKUP& delays, const CDB_ATOM_NODE* pin)
{
    RDB_ROW row;
    // A chain that the pin does not use still takes its cell, so rows stay as wide as the header.
    for (const PROPERTY_ROW* chain : chains.properties)
        row.emplace_back(CUT_ATOM_IO::uses_delay_chain_property(pin, chain->property)
                             ? delays.get_cell(pin, chain->property)
                             : RDB_NONE);
    for (const KIND_ROW* chain : chains.kinds)
        add_legacy_delay_chain_cells(row, pin, chain->kind);
    // Name and type are put in front last, so that a row without chain cells stays empty and the
    // caller can leave it out. Inserting them first would make that test useless.
    if (!row.empty())
        row.insert(row.begin(),
                   {RDB_TABLE_ELEMENT(CUT_RPT_UTILITY::get_atom_name(pin)), RDB_TABLE_ELEMENT(get_pin_type_word(pin))});
    return row;
}

// Finds the output by which a pin feeds the core. An I/O pad leads there through its input buffer
// and gives null without one; another pin atom has the output itself.
const CDB_ATOM_OTERM* find_core_output(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM family)
{
    if (pin->is_io_pad()) {
        const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pin);
        return buffer ? buffer->get_output_term_by_type(DB_BUFFER_OUT) : nullptr;
    }
    // The family is tested together with the two facts about the pin: a strobe feeds the core
    // through a port of its own here, and other pins use the combinational output.
    const bool is_strobe = family == DEV_FAMILY_DASKIN && pin->implements(DB_DQS_CORE_OUT) && CUT_UTIL::is_dqs(pin);
    return pin->get_output_term_by_type(is_strobe ? DB_DQS_CORE_OUT : DB_COMB_OUT);
}

// -1 for a chain index that has none.
int rpt_get_pad_to_core_property(int index, bool has_t3)
{
    // Indexed by the chain number, as is the list below, so the order matters: index 1 gives the
    // second pad-to-core chain, or the second T3 chain on a device with T3.
    constexpr CGA_UINT_DATA_ENUM k_pad_to_core[] = {CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0,
                                                    CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1};
    constexpr CGA_UINT_DATA_ENUM k_t3[] = {CGA_UINT_T3_0_DELAY_CHAIN, CGA_UINT_T3_1_DELAY_CHAIN};
    // This check keeps both array accesses in bounds. Its -1 is no property, so a caller must keep
    // other indexes out before casting the result.
    if (index < 0 || index >= static_cast<int>(std::size(k_pad_to_core)))
        return -1;
    return has_t3 ? k_t3[index] : k_pad_to_core[index];
}

unsigned rpt_get_atom_uint_property(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM property, DEV_FAMILY_ENUM family)
{
    // Starts at 0, so that the result is defined even if the call writes nothing.
    std::uint32_t value = 0;
    cga_init_for(family)->get_uint_data(atom, property, &value);
    return value;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_delay_chain_table()
{
    constexpr RPT_FAMILY_SET k_without_rows = {DEV_FAMILY_MACROCELL_A, DEV_FAMILY_MACROCELL_C, DEV_FAMILY_MACROCELL_D};
    const bool has_new_support = DEV_FAMILY_MANAGER().has_new_ddb_support(m_internal_device_family);
    const bool has_io_utility = CUT_ATOM_IO::is_available(m_base_device_family);
    // Both conditions are needed for the newer form. If one fails, header and rows both take the
    // legacy form; mixing them would give rows that do not fit the header.
    const bool is_described = has_new_support && has_io_utility;

    // Gathered before the first row, because the device's chains are the same for each pin.
    const DEVICE_CHAINS chains = find_device_chains(*this);
    RPT_TABLE table = rdb_create_table(RDB_DELAY_CHAIN_TABLE_NAME);
    table->add_string_row(is_described ? add_delay_chain_header(*this, chains)
                                       : rpt_add_legacy_delay_chain_header(m_internal_device_family));
    // These families get the table with its header and no rows. The return also spares them the
    // search for a timing model.
    if (k_without_rows.contains(m_internal_device_family) || m_base_device_family == DEV_FAMILY_BRINDLE_LITE)
        return table;

    const DELAY_LOOKUP delays(m_internal_device_family);
    for (const CDB_ATOM_NODE* pin : get_atoms_besides_logic()) {
        INTERNAL_ASSERT(pin != 0);
        // The list also holds I/O atoms that are no pins, and they get no row.
        if (!pin->is_pin())
            continue;
        // The legacy form lists a pin without the filters below, which apply to the newer form
        // alone.
        if (!is_described) {
            table->add_row(rpt_add_legacy_delay_chain_row(pin, m_internal_device_family));
            continue;
        }
        if (!rpt_is_reportable_pin(pin) || CUT_ATOM_IO::is_reserved_pin(pin))
            continue;
        // An empty row means that the device has no chains; its header is empty too.
        if (RDB_ROW row = add_delay_chain_row(chains, delays, pin); !row.empty())
            table->add_row(std::move(row));
    }
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_pad_to_core_fanout_table()
{
    INTERNAL_ASSERT(m_dev_device != 0);
    // The table tells which of several chains a fanout uses, so it is left out where a pin can
    // have at most one.
    if (!is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_PAD_TO_CORE_DELAY_CHAINS) ||
        CUT_ATOM_IO::get_max_pad_to_core_delay_chains(m_internal_device_family) <= 1)
        return nullptr;
    RPT_TABLE table = new_table(RDB_PAD_TO_CORE_FANOUT_TABLE_NAME,
                                {RDB_SOURCE_NAME_SLASH_FANOUT, RDB_PAD_TO_CORE_INDEX, RDB_SETTING});
    // These facts hold for the whole device and are read once; the lambda below captures them by
    // reference and is used only within this method.
    const bool is_numeric = rpt_has_numeric_delay_chain_settings(*this);
    const bool has_t3 = is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_T3_DELAY_CHAIN);
    // A chain index without a setting of its own shows none, rather than that of another row.
    const auto get_setting = [&](const CDB_ATOM_NODE* pin, int index) -> std::string {
        // This test also keeps the -1 of rpt_get_pad_to_core_property from being cast to a
        // property below.
        if (index != 0 && index != 1)
            return RDB_NONE;
        if (!is_numeric)
            return rpt_get_delay_value_text(CUT_ATOM_IO::get_delay_chain(pin, DB_PAD_TO_CORE_DELAY, index));
        const auto property = static_cast<CGA_UINT_DATA_ENUM>(rpt_get_pad_to_core_property(index, has_t3));
        return std::to_string(rpt_get_atom_uint_property(pin, property, m_internal_device_family));
    };

    for (const CDB_ATOM_NODE* pin : get_atoms_besides_logic()) {
        INTERNAL_ASSERT(pin != 0);
        // A pin that only drives out has no path to the core that could be delayed.
        const bool reads = rpt_is_reportable_pin(pin) && (pin->is_input() || pin->is_bidir());
        const CDB_ATOM_OTERM* output = reads ? find_core_output(pin, m_internal_device_family) : nullptr;
        if (!output)
            continue;
        // The source gets a row of its own with two blank cells, even when none of its fanouts
        // turns out to be delayed.
        table->add_row({pin->get_string_hpath(), " ", " "});
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->use_delay_chain(DB_PAD_TO_CORE_DELAY)) {
                // The index belongs to the input of the fanout, while the setting is read from the
                // pin. Two fanouts of one pin can thus show different chains, say index 0 and
                // index 1, each with the setting of its chain.
                const int index = input->get_delay_chain_index(DB_PAD_TO_CORE_DELAY);
                table->add_row({"     - " + input->get_my_node()->get_string_hpath(), std::to_string(index),
                                get_setting(pin, index)});
            }
    }
    return table;
}
