// The tables of DLLs, strobes, data pins and clock delay controls. Rows that the fitter logged replace those of atoms.
#include "comp/rpt/rpt_collector.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_dqs_util.h"
#include "platform/toolbox/cut_rpt_utility.h"
#include "platform/toolbox/cut_util.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
using TEXT = std::string;
using TEXTS = std::vector<TEXT>;
// A table has the columns for which its first atom has a cell.
using CELL = std::optional<TEXT>;
using COLUMNS = std::vector<std::pair<const char*, CELL>>;

// False without a log database.
bool rpt_logdb_has_entries(LOGDB_ENTRY_KIND kind)
{
    if (!LOGDB_DATABASE::load_database())
        return false;
    const LOGDB_DATABASE* database = LOGDB_DATABASE::get_database();
    for (int i = 0; i < database->get_number_of_entries(); ++i)
        if (database->get_entry(i).kind == kind)
            return true;
    return false;
}

bool rpt_logdb_has_dll_entries()
{
    return rpt_logdb_has_entries(LOGDB_DLL);
}

bool rpt_logdb_has_dqs_entries()
{
    return rpt_logdb_has_entries(LOGDB_DQS);
}

bool rpt_logdb_has_dq_entries()
{
    return rpt_logdb_has_entries(LOGDB_DQ);
}

// The entries of the kind, as the fitter logged them, under a fixed header.
RPT_TABLE collect_logged_rows(LOGDB_ENTRY_KIND kind, const char* name, const TEXTS& header)
{
    RPT_TABLE table = RPT_COLLECTOR::new_table(name, header);
    const LOGDB_DATABASE* database = LOGDB_DATABASE::get_database();
    for (int i = 0; i < database->get_number_of_entries(); ++i)
        if (database->get_entry(i).kind == kind)
            table->add_string_row(database->get_entry(i).strings);
    return table;
}

// Sorted by the first column.
// Each row has a cell under every header column, empty where its atom lacks the column. Sorted by the first column.
RPT_TABLE collect_atom_rows(const char* name, const TEXTS& header, const std::vector<COLUMNS>& rows)
{
    RPT_TABLE table = RPT_COLLECTOR::new_table(name, header);
    for (const COLUMNS& columns : rows) {
        TEXTS row;
        for (const TEXT& column : header) {
            const auto cell = std::ranges::find(columns, column, [](const auto& entry) { return TEXT(entry.first); });
            row.push_back(cell == columns.end() ? "" : cell->second.value_or(""));
        }
        table->add_string_row(row);
    }
    table->sort_rows(0);
    return table;
}

CELL cell_if(bool present, const TEXT& text)
{
    return present ? CELL(text) : std::nullopt;
}
CELL number_cell(auto value)
{
    return cell_if(value.has_value(), std::to_string(value.value_or(0)));
}
CELL frequency_cell(std::optional<int> period)
{
    return cell_if(period.has_value(), BIG_TIME(period.value_or(0)).to_string(TIME_UNIT_MHZ, 2));
}
CELL flag_cell(std::optional<bool> flag, const char* on = "On", const char* off = "Off")
{
    return cell_if(flag.has_value(), flag == true ? on : off);
}
CELL enum_cell(const char* enumeration, std::optional<int> value)
{
    return cell_if(value.has_value(), astr_get_user_string(enumeration, value.value_or(0)));
}

TEXT get_preferred_name(ATOM atom)
{
    return atom->get_preferred_oterm() ? atom->get_preferred_oterm()->get_string_hpath() : atom->get_string_hpath();
}

constexpr CDB_ATOM_TYPE k_dll_types[] = {CDB_ATOM_LWB_DLL_ENUM, CDB_ATOM_DKN_DLL_ENUM, CDB_ATOM_HALVERNV_DLL_ENUM,
                                         CDB_ATOM_OBRELV_DLL_ENUM, CDB_ATOM_MERROW_DLL_ENUM};

bool is_dll_type(ATOM atom)
{
    return std::ranges::count(k_dll_types, atom->get_atom_type()) != 0;
}

TEXT get_cycles_to_lock(ATOM atom, std::optional<bool> low_jitter)
{
    if (low_jitter == true)
        return "1280";
    INTERNAL_ASSERT_TEXT(is_dll_type(atom), "atom->get_atom_type() == CDB_ATOM_LWB_DLL_ENUM || "
                                            "atom->get_atom_type() == CDB_ATOM_DKN_DLL_ENUM || "
                                            "atom->get_atom_type() == CDB_ATOM_HALVERNV_DLL_ENUM || "
                                            "atom->get_atom_type() == CDB_ATOM_OBRELV_DLL_ENUM || "
                                            "atom->get_atom_type() == CDB_ATOM_MERROW_DLL_ENUM");
    return "256";
}

// A column of the DLL table: whether an atom has the property, and its cell when it has.
struct DLL_COLUMN {
    const char* header;
    bool (*present)(ATOM atom);
    TEXT (*cell)(ATOM atom, const DEV_DIE_INFO& die);
};

bool always_present(ATOM)
{
    return true;
}

template <auto property>
bool has_property(ATOM atom)
{
    return atom->get(property).has_value();
}

constexpr int k_static_offset_mode = 0;

TEXT get_dll_phase_shift(ATOM atom, const DEV_DIE_INFO&)
{
    constexpr const char* k_phase_shifts[] = {"0", "72", "90"};
    const int phase = *atom->get(CGA_ENUM_DLL_PHASE_SHIFT);
    INTERNAL_ASSERT_TEXT(phase >= 0 && phase < std::ssize(k_phase_shifts), "Illegal DLL phase shift");
    return k_phase_shifts[phase];
}

// A static offset belongs to the static offset mode; any other mode has none to show.
TEXT get_dll_static_offset(ATOM atom, const DEV_DIE_INFO&)
{
    if (atom->get(CGA_ENUM_DLL_OFFSETCTRLOUT_MODE) != k_static_offset_mode)
        return RDB_NOT_APPLICABLE;
    return number_cell(atom->get(CGA_INT_DLL_STATIC_OFFSET)).value_or("");
}

const DLL_COLUMN k_dll_columns[] = {
    {RDB_TBLHDR_DLL, always_present, [](ATOM atom, const DEV_DIE_INFO&) { return atom->get_string_hpath(); }},
    {RDB_TBLHDR_DLL_LOCATION, always_present,
     [](ATOM atom, const DEV_DIE_INFO& die) {
         return atom->is_placed() ? die.get_location_name(atom->get_location_index()) : TEXT(RDB_NONE);
     }},
    {RDB_TBLHDR_DLL_INPUT_FREQUENCY, has_property<CGA_INT_DLL_INPUT_PERIOD>,
     [](ATOM atom, const DEV_DIE_INFO&) { return *frequency_cell(atom->get(CGA_INT_DLL_INPUT_PERIOD)); }},
    {RDB_TBLHDR_DLL_PHASE_SHIFT, has_property<CGA_ENUM_DLL_PHASE_SHIFT>, get_dll_phase_shift},
    {RDB_TBLHDR_DLL_JITTER_REDUCTION, has_property<CGA_BOOL_JITTER_REDUCTION>,
     [](ATOM atom, const DEV_DIE_INFO&) {
         return *flag_cell(atom->get(CGA_BOOL_JITTER_REDUCTION), RDB_DLL_LOW_JITTER, RDB_DLL_FAST_LOCK);
     }},
    {RDB_TBLHDR_DLL_CYCLES_NEEDED_TO_LOCK, always_present,
     [](ATOM atom, const DEV_DIE_INFO&) { return get_cycles_to_lock(atom, atom->get(CGA_BOOL_JITTER_REDUCTION)); }},
    {RDB_TBLHDR_DLL_DELAYCTRLOUT_MODE, has_property<CGA_ENUM_DLL_DELAYCTRLOUT_MODE>,
     [](ATOM atom, const DEV_DIE_INFO&) {
         return *enum_cell("CDB_LWB_DLL_DELAYCTRLOUT_MODE_ENUM", atom->get(CGA_ENUM_DLL_DELAYCTRLOUT_MODE));
     }},
    {RDB_TBLHDR_DLL_DELAY_CHAIN_LENGTH, has_property<CGA_UINT_DLL_DELAY_CHAIN_LENGTH>,
     [](ATOM atom, const DEV_DIE_INFO&) { return *number_cell(atom->get(CGA_UINT_DLL_DELAY_CHAIN_LENGTH)); }},
    {RDB_TBLHDR_DLL_DELAY_BUFFER_MODE, has_property<CGA_ENUM_DELAY_BUFFER_MODE>,
     [](ATOM atom, const DEV_DIE_INFO&) {
         return *enum_cell("CDB_LWB_DLL_DELAY_BUFFER_MODE_ENUM", atom->get(CGA_ENUM_DELAY_BUFFER_MODE));
     }},
    {RDB_TBLHDR_DLL_OFFSETCTRLOUT_MODE, has_property<CGA_ENUM_DLL_OFFSETCTRLOUT_MODE>,
     [](ATOM atom, const DEV_DIE_INFO&) {
         return *enum_cell("CDB_LWB_DLL_OFFSETCTRLOUT_MODE_ENUM", atom->get(CGA_ENUM_DLL_OFFSETCTRLOUT_MODE));
     }},
    {RDB_TBLHDR_DLL_STATIC_OFFSET, has_property<CGA_ENUM_DLL_OFFSETCTRLOUT_MODE>, get_dll_static_offset},
};

// The columns that the netlist's first DLL has; none without a DLL.
std::vector<const DLL_COLUMN*> get_dll_columns(std::span<const CDB_ATOM_NODE* const> atoms)
{
    std::vector<const DLL_COLUMN*> columns;
    if (const auto first = std::ranges::find_if(atoms, is_dll_type); first != atoms.end())
        for (const DLL_COLUMN& column : k_dll_columns)
            if (column.present(*first))
                columns.push_back(&column);
    return columns;
}

bool rpt_build_dll_header(std::span<const CDB_ATOM_NODE* const> atoms, TEXTS& header)
{
    const std::vector<const DLL_COLUMN*> columns = get_dll_columns(atoms);
    for (const DLL_COLUMN* column : columns)
        header.push_back(column->header);
    return !columns.empty();
}

// The header follows the first DLL. Each row has a cell under every header column, empty where this DLL lacks the
// property: a row of only the properties that it has would put later values under the wrong headers.
void rpt_build_dll_row(ATOM atom, const DEV_DIE_INFO& die, const std::vector<const DLL_COLUMN*>& columns, TEXTS& row)
{
    row.clear();
    for (const DLL_COLUMN* column : columns)
        row.push_back(column->present(atom) ? column->cell(atom, die) : "");
}

// The bus is the second routing element behind the strobe's output.
CDB_RE_TYPE get_routed_bus_type(ATOM atom)
{
    const auto next_node = [](const CDB_RE_OBJECT* output) {
        return output && output->get_first_fanout() ? output->get_first_fanout()->get_my_node() : nullptr;
    };
    const CDB_ATOM_OTERM* strobe = atom->get_output_term_by_type(DB_COMB_OUT);
    const CDB_RE_NODE* first = cdb_is_connected(strobe) ? next_node(strobe->get_equivalent_re_oterm()) : nullptr;
    const CDB_RE_NODE* bus = first ? next_node(first->get_single_oterm()) : nullptr;
    return bus ? bus->get_re_type() : CDB_RE_ILLEGAL_TYPE;
}

CELL get_bus_cell(ATOM atom)
{
    constexpr struct {
        int width;
        DEV_ELEMENT_ENUM element;
        std::optional<CDB_RE_TYPE> wire = {};
    } k_buses[] = {
        {4, DEV_ELEMENT_DQS_BUS_X4},   {8, DEV_ELEMENT_DQS_BUS_X8, CDB_RE_DQS_BUS_X8_ENUM},
        {9, DEV_ELEMENT_DQS_BUS_X9},   {16, DEV_ELEMENT_DQS_BUS_X16, CDB_RE_DQS_BUS_X16_ENUM},
        {18, DEV_ELEMENT_DQS_BUS_X18}, {32, DEV_ELEMENT_DQS_BUS_X32, CDB_RE_DQS_BUS_X32_ENUM},
        {36, DEV_ELEMENT_DQS_BUS_X36},
    };
    const std::optional<int> width = atom->get(CGA_INT_DQS_GROUP_WIDTH);
    if (!width && !atom->implements(DB_DELAY_CTRL_IN))
        return std::nullopt;
    for (const auto& bus : k_buses)
        if (width ? width == bus.width : bus.wire == get_routed_bus_type(atom))
            return rpt_get_device_element_name(bus.element);
    return RDB_UNKNOWN;
}

std::array<TEXT, 3> rpt_get_dqs_location_cells(ATOM atom, const DEV_DEVICE& device)
{
    if (!atom->is_placed())
        return {RDB_NONE, RDB_NONE, RDB_NONE};
    const DEV_GLOBAL_ID gid = atom->get_location_index();
    const DEV_PAD* pad = device.get_pad_info() ? device.get_pad_info()->get_pad_by_global_id(gid) : nullptr;
    const DEV_LOCATION location = device.get_die_info()->get_location(gid);
    return {pad && pad->is_valid_string_enum(DEV_PAD_STRING_USER_NAME) ? pad->get_string_data(DEV_PAD_STRING_USER_NAME)
                                                                       : device.get_die_info()->get_location_name(gid),
            std::to_string(location[DEV_LOCATION_X]), std::to_string(location[DEV_LOCATION_Y])};
}

COLUMNS rpt_build_dqs_row(ATOM atom, const DEV_DEVICE& device)
{
    constexpr int k_most_taps = 4, k_full_turn = 36000; // in hundredths of a degree
    ATOM partner = atom->get_source_node(DB_DQSN_IN), dll = CUT_DQS_UTIL::get_dll_for_dqs(atom);
    INTERNAL_ASSERT_TEXT(!dll || dll->is_dll(), "dll->is_dll()");
    const std::optional<int> tap_setting = atom->get(CGA_ENUM_DQSOUT_MODE),
                             degrees = atom->get(CGA_INT_DQS_PHASE_SHIFT);
    const bool uses_dll = tap_setting || atom->implements(DB_DELAY_CTRL_IN);
    const int taps = tap_setting.value_or(0) - 1;
    const bool taps_known = taps >= 0 && taps <= k_most_taps;
    const int length = dll ? static_cast<int>(dll->get_or(CGA_UINT_DLL_DELAY_CHAIN_LENGTH, 0)) : 0;
    const int angle = taps_known && length > 0 ? taps * k_full_turn / length : 0;

    TEXT phase = number_cell(atom->get(CGA_UINT_DQS_STATIC_PHASE_SHIFT)).value_or(RDB_UNKNOWN);
    if (tap_setting)
        phase = fmt::format("{}.{:02} degrees", angle / 100, angle % 100);
    else if (uses_dll && degrees)
        phase = fmt::format("{} degrees", *degrees);
    const auto [location, x, y] = rpt_get_dqs_location_cells(atom, device);
    return {
        {RDB_TBLHDR_DQS, get_preferred_name(atom)},
        {RDB_TBLHDR_DQSN, cell_if(atom->implements(DB_DQSN_IN),
                                  partner && CUT_UTIL::is_dqs(partner) ? partner->get_string_hpath() : RDB_NONE)},
        {RDB_TBLHDR_DQS_LOCATION, location},
        {RDB_TBLHDR_DQS_X_LOCATION, x},
        {RDB_TBLHDR_DQS_Y_LOCATION, y},
        {RDB_TBLHDR_DQS_BUS, get_bus_cell(atom)},
        {RDB_TBLHDR_DQS_INPUT_FREQUENCY, frequency_cell(atom->get(CGA_INT_DQS_INPUT_PERIOD)).value_or(RDB_UNKNOWN)},
        {RDB_TBLHDR_DQS_DLL, cell_if(uses_dll, dll                                  ? dll->get_string_hpath()
                                               : atom->implements(DB_DELAY_CTRL_IN) ? RDB_NONE
                                                                                    : "")},
        {RDB_TBLHDR_DQS_DLL_PHASE_SHIFT, cell_if(uses_dll, phase)},
        {RDB_TBLHDR_DQS_DELAY_CHAIN_LENGTH,
         cell_if(tap_setting.has_value(), taps_known ? std::to_string(taps) : RDB_UNKNOWN)},
        {RDB_TBLHDR_DQS_STATIC_PHASE_SHIFT, cell_if(!uses_dll, phase)},
        {RDB_TBLHDR_DQS_DELAY_BUFFER_MODE,
         enum_cell("CDB_IO_DQS_DELAY_BUFFER_MODE_ENUM", atom->get(CGA_ENUM_DQS_DELAY_BUFFER_MODE))},
        {RDB_TBLHDR_DQS_OFFSET_CTRL_ENABLE, flag_cell(atom->get(CGA_BOOL_DQS_OFFSET_CTRL_ENABLE))},
        {RDB_TBLHDR_DQS_CTRL_LATCH_ENABLE, flag_cell(atom->get(CGA_BOOL_DQS_CTRL_LATCHES_ENABLE))},
        {RDB_TBLHDR_DQS_EDGE_DETECT_ENABLE, flag_cell(atom->get(CGA_BOOL_DQS_EDGE_DETECT_ENABLE))},
        {RDB_TBLHDR_DQS_GATED_DQS, flag_cell(atom->get(CGA_BOOL_GATED_DQS))},
    };
}

// The header follows the netlist's first strobe: the columns for which it has a cell. A strobe needs the device,
// whose die places it.
bool rpt_build_dqs_header(std::span<const CDB_ATOM_NODE* const> strobes, const DEV_DEVICE* device, TEXTS& header)
{
    if (strobes.empty())
        return false;
    INTERNAL_ASSERT_TEXT(device != NULL, "this->m_dev_device != NULL");
    INTERNAL_ASSERT_TEXT(device->get_die_info() != NULL, "die_info != NULL");
    for (const auto& [column, cell] : rpt_build_dqs_row(strobes.front(), *device))
        if (cell)
            header.push_back(column);
    return true;
}

TEXTS get_logged_dq_header()
{
    return {RDB_TBLHDR_DQS_NAME,           RDB_TBLHDR_DQS_TYPE,        RDB_TBLHDR_DQS_BUS,
            RDB_TBLHDR_DQS_DIRECTION,      RDB_TBLHDR_DQS_LOCATION,    RDB_TBLHDR_DQS_X_LOCATION,
            RDB_TBLHDR_DQS_Y_LOCATION,     RDB_TBLHDR_DQS_Z_LOCATION,  RDB_TBLHDR_DQS_IO_EDGE,
            RDB_TBLHDR_DQS_IO_BANK,        RDB_TBLHDR_DQS_IO_STANDARD, RDB_TBLHDR_DQS_DLL,
            RDB_TBLHDR_DQS_DLL_OFFSET_CTRL};
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_dll_summary_table()
{
    if (cfg_is_on("rpt_skip_dll_summary"))
        return nullptr;
    RPT_TABLE table;
    TEXTS header;
    if (rpt_build_dll_header(get_atoms_besides_logic(), header)) {
        table = new_table(RDB_DLL_SUMMARY_TABLE_NAME, header);
        INTERNAL_ASSERT(this->m_dev_device != NULL);
        const DEV_DIE_INFO* die_info = m_dev_device->get_die_info();
        INTERNAL_ASSERT(die_info != NULL);
        INTERNAL_ASSERT(this->m_atom_netlist != NULL);
        const std::vector<const DLL_COLUMN*> columns = get_dll_columns(get_atoms_besides_logic());
        TEXTS row;
        for (ATOM atom : get_atoms_besides_logic()) {
            if (!atom->is_dll())
                continue;
            rpt_build_dll_row(atom, *die_info, columns, row);
            table->add_string_row(row);
        }
        sort_table_by_column(*table, RDB_TBLHDR_DLL);
    }
    if (rpt_logdb_has_dll_entries()) {
        TEXTS logged = {RDB_TBLHDR_DLL,
                        RDB_TBLHDR_DLL_LOCATION,
                        RDB_TBLHDR_DLL_INPUT_FREQUENCY,
                        RDB_TBLHDR_DLL_JITTER_REDUCTION,
                        RDB_TBLHDR_DLL_CYCLES_NEEDED_TO_LOCK,
                        RDB_TBLHDR_DLL_DELAYCTRLOUT_MODE,
                        RDB_TBLHDR_DLL_DELAY_CHAIN_LENGTH,
                        RDB_TBLHDR_DLL_DELAY_BUFFER_MODE};
        for (const char* control : {RDB_TBLHDR_DLL_OFFSET_CTRL0, RDB_TBLHDR_DLL_OFFSET_CTRL1})
            logged.insert(logged.end(),
                          {control, RDB_TBLHDR_DLL_OFFSET_CTRL_LOCATION, RDB_TBLHDR_DLL_OFFSET_CTRL_USE_OFFSET,
                           RDB_TBLHDR_DLL_OFFSET_CTRL_STATIC_OFFSET});
        table = collect_logged_rows(LOGDB_DLL, RDB_DLL_SUMMARY_TABLE_NAME, logged);
    }
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_dqs_summary_table()
{
    if (cfg_is_on("rpt_skip_dqs_summary"))
        return nullptr;
    constexpr CDB_ATOM_TYPE k_types[] = {CDB_ATOM_DKN_IO_ENUM, CDB_ATOM_WENDLE_IO_ENUM, CDB_ATOM_LWB_IO_ENUM,
                                         CDB_ATOM_MERROW_IO_ENUM};
    RPT_TABLE table;
    if (TEXTS header; rpt_build_dqs_header(get_strobes(), m_dev_device, header)) {
        std::vector<COLUMNS> rows;
        for (ATOM atom : get_strobes())
            if (std::ranges::count(k_types, atom->get_atom_type()) != 0)
                rows.push_back(rpt_build_dqs_row(atom, *m_dev_device));
        table = collect_atom_rows(RDB_DQS_SUMMARY_TABLE_NAME, header, rows);
    }
    if (rpt_logdb_has_dqs_entries()) {
        TEXTS header = get_logged_dq_header();
        header.insert(header.end(),
                      {RDB_TBLHDR_DQS_INPUT_FREQUENCY, RDB_TBLHDR_DQS_DLL_PHASE_SHIFT,
                       RDB_TBLHDR_DQS_DELAY_CHAIN_LENGTH, RDB_TBLHDR_DQS_DELAY_BUFFER_MODE,
                       RDB_TBLHDR_DQS_OFFSET_CTRL_ENABLE, RDB_TBLHDR_DQS_CTRL_LATCH_ENABLE, RDB_TBLHDR_DQS_GATED_DQS});
        table = collect_logged_rows(LOGDB_DQS, RDB_DQS_SUMMARY_TABLE_NAME, header);
    }
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_dq_summary_table()
{
    if (cfg_is_on("rpt_skip_dq_summary") || !rpt_logdb_has_dq_entries())
        return nullptr;
    return collect_logged_rows(LOGDB_DQ, RDB_DQ_SUMMARY_TABLE_NAME, get_logged_dq_header());
}

namespace {

void rpt_build_clk_delay_ctrl_header(TEXTS& header)
{
    header = {RDB_TBLE_HDR_NAME, RDB_TBLHDR_CLK_DELAY_CTRL_SOURCE_IO, RDB_TBLHDR_CLK_DELAY_CTRL_LOCATION,
              RDB_TBLHDR_CLK_DELAY_CTRL_DELAY_CHAIN_MODE, RDB_TBLHDR_CLK_DELAY_CTRL_DELAY_CHAIN_SETTING};
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_clk_delay_ctrl_table()
{
    rpt_debug_message("Entering CLK_DELAY_CTRL info collection");
    TEXTS header;
    rpt_build_clk_delay_ctrl_header(header);
    RPT_TABLE table = new_table(RDB_CLK_DELAY_CTRL_TABLE_NAME, header);
    for (ATOM atom : get_atoms_besides_logic()) {
        INTERNAL_ASSERT(atom != 0);
        if (!atom->is_clk_delay_ctrl())
            continue;
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_CLOCK);
        INTERNAL_ASSERT(::cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd());
        const CDB_ATOM_OTERM* src_oterm = iterm->get_source();
        INTERNAL_ASSERT(::cdb_is_connected(src_oterm));
        ATOM src_atom = src_oterm->get_my_node();
        INTERNAL_ASSERT((src_atom != 0) && src_atom->is_pin());
        const int setting = atom->get_or(CGA_INT_CLK_DELAY_CHAIN_SETTING, -1);
        table->add_row({get_preferred_name(atom), get_preferred_name(src_atom),
                        CUT_RPT_UTILITY::get_atom_location_name(atom),
                        astr_get_user_string("CDB_CLK_DELAY_CTRL_DELAY_CHAIN_MODE_ENUM",
                                             atom->get_or(CGA_ENUM_CLK_DELAY_CHAIN_MODE, 0)),
                        setting == -1 ? "N/A" : std::to_string(setting)});
    }
    return table->get_number_of_rows() > 1 ? std::move(table) : nullptr;
}
