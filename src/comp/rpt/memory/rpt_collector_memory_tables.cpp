// The RAM summary.
#include "comp/rpt/memory/rpt_ram_rows.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/base/environment.h"
#include "platform/base/ini_settings.h"
#include "platform/base/regtest_values.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

using ROW = RPT_RAM_STANDARD_ROW;
using CELL = std::function<std::string(const ROW&)>;

// Header and cells come from one list, so they cannot disagree.
struct COLUMN {
    std::string header;
    CELL cell;
    // A column with false here is erased by get_columns before the header or a row is made, so it
    // leaves no empty cells behind.
    bool is_shown = true;
};

// The member pointer is captured by value, so the cell function stays valid after this call has
// returned.
CELL number(int ROW::*field)
{
    return [=](const ROW& row) { return std::to_string(row.*field); };
}

// A port that has taken no slice has no depth, width or addresses to show, so its cell reads
// RDB_NONE instead of a misleading 0.
CELL of_used_port(RPT_RAM_PORT ROW::*port, std::string (*text)(const RPT_RAM_PORT&))
{
    return [=](const ROW& row) { return (row.*port).is_used() ? text(row.*port) : RDB_NONE; };
}

std::string depth(const RPT_RAM_PORT& port)
{
    return std::to_string(port.depth);
}

std::string width(const RPT_RAM_PORT& port)
{
    return std::to_string(port.width);
}

std::string input_registers(const RPT_RAM_PORT& port)
{
    return rpt_yes_or_no(port.reg_input);
}

std::string output_registers(const RPT_RAM_PORT& port)
{
    return rpt_yes_or_no(port.reg_output);
}

// Both addresses are inclusive: slices that cover 0 to 511 give 512. The result is the span from
// the lowest to the highest address, so it would also count a gap between slices.
std::string implemented_depth(const RPT_RAM_PORT& port)
{
    return std::to_string(port.last_address - port.first_address + 1);
}

// Counts the bit numbers that slices have brought to the port, which can be fewer than the logical
// width that `width` shows.
std::string implemented_width(const RPT_RAM_PORT& port)
{
    return std::to_string(port.bits.size());
}

std::string join_locations(const ROW& row)
{
    return fmt::format("{}", fmt::join(row.locations.texts(), RDB_RAM_COMMA_SPACE));
}

// The column is shown if the device has this kind of block at all. A row that uses none of them
// has no map entry, and `at` would throw for it, hence the test that turns this into 0.
COLUMN block_count_column(const RPT_COLLECTOR& collector, DEV_ELEMENT_ENUM element)
{
    const auto count = [=](const ROW& row) {
        return std::to_string(row.blocks.contains(element) ? row.blocks.at(element) : 0);
    };
    return {rpt_get_device_element_name(element) + "s", count, collector.find_element(element) != nullptr};
}

std::vector<COLUMN> get_columns(const RPT_COLLECTOR& collector)
{
    const bool has_slices = CUT_RAM_UTIL::family_uses_cut_ram_util(collector.get_base_family());
    // Regression tests have a device flag of their own, so a device can show the column there
    // without showing it in ordinary runs.
    const bool shows_duty_cycle =
        collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_REPORTS_RAM_DUTY_CYCLE_DEPENDENCE) ||
        (tst_is_regtest_mode() &&
         collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_REPORTS_RAM_DUTY_CYCLE_DEPENDENCE_IN_REGTEST));

    // The order here is the order of the columns in the report. The third value is the condition
    // for showing the column; an entry without one is shown for every device.
    std::vector<COLUMN> columns = {
        {RDB_TBLE_HDR_NAME, &ROW::name},
        {RDB_TBLE_HDR_TYPE, &ROW::type, !collector.find_element(DEV_ELEMENT_EAB)},
        {RDB_TBLE_HDR_MODE, &ROW::mode},
        {RDB_TBLE_HDR_CLOCK_MODE, &ROW::clock_mode, has_slices},
        {RDB_TBLE_HDR_PORTA_DEPTH, of_used_port(&ROW::porta, depth)},
        {RDB_TBLE_HDR_PORTA_WIDTH, of_used_port(&ROW::porta, width)},
        {RDB_TBLE_HDR_PORTB_DEPTH, of_used_port(&ROW::portb, depth)},
        {RDB_TBLE_HDR_PORTB_WIDTH, of_used_port(&ROW::portb, width)},
        {RDB_TBLE_HDR_PORTA_IS_REG_INPUT, [](const ROW& row) { return input_registers(row.porta); }},
        {RDB_TBLE_HDR_PORTA_IS_REG_OUTPUT, [](const ROW& row) { return output_registers(row.porta); }},
        {RDB_TBLE_HDR_PORTB_IS_REG_INPUT, of_used_port(&ROW::portb, input_registers)},
        {RDB_TBLE_HDR_PORTB_IS_REG_OUTPUT, of_used_port(&ROW::portb, output_registers)},
        {RDB_TBLE_HDR_SIZE, number(&ROW::n_size)},
        {RDB_TBLE_HDR_IMPL_PORTA_DEPTH, of_used_port(&ROW::porta, implemented_depth), has_slices},
        {RDB_TBLE_HDR_IMPL_PORTA_WIDTH, of_used_port(&ROW::porta, implemented_width), has_slices},
        {RDB_TBLE_HDR_IMPL_PORTB_DEPTH, of_used_port(&ROW::portb, implemented_depth), has_slices},
        {RDB_TBLE_HDR_IMPL_PORTB_WIDTH, of_used_port(&ROW::portb, implemented_width), has_slices},
        {RDB_TBLE_HDR_IMPLEMENTATION_BITS, number(&ROW::n_implementation_bits),
         has_slices || collector.get_base_family() == DEV_FAMILY_OLD_GEN_D},
        block_count_column(collector, DEV_ELEMENT_SMALL_EAB),
        block_count_column(collector, DEV_ELEMENT_MEDIUM_EAB),
        block_count_column(collector, DEV_ELEMENT_LARGE_EAB),
        block_count_column(collector, DEV_ELEMENT_EAB),
        block_count_column(collector, DEV_ELEMENT_LUTRAM),
        {RDB_TBLE_HDR_MIF, &ROW::mif},
        {RDB_TBLE_HDR_LOCATION, join_locations},
        {RDB_TBLE_HDR_DCD_MODE, &ROW::dcd_mode, shows_duty_cycle},
        {RDB_TBLE_HDR_MIXED_RDW_MODE, &ROW::mixed_rdw_mode, has_slices},
        {RDB_TBLE_HDR_PORTA_RDW_MODE, &ROW::porta_rdw_mode, has_slices},
        {RDB_TBLE_HDR_PORTB_RDW_MODE, &ROW::portb_rdw_mode, has_slices},
    };
    // Dropping the hidden columns here, once, spares the header and row makers any test of their
    // own.
    std::erase_if(columns, [](const COLUMN& column) { return !column.is_shown; });
    return columns;
}

RDB_ROW rpt_memory_make_header(const std::vector<COLUMN>& columns)
{
    RDB_ROW cells;
    for (const COLUMN& column : columns)
        cells.emplace_back(column.header);
    return cells;
}

// Must get the same column list as the header did, or the cells would stand under the wrong
// titles.
RDB_ROW rpt_memory_make_row_cells(const std::vector<COLUMN>& columns, const ROW& row)
{
    RDB_ROW cells;
    for (const COLUMN& column : columns)
        cells.emplace_back(column.cell(row));
    return cells;
}

bool skips_hram_report()
{
    // The setting is held in a function static, so the one object made on the first call serves
    // every later atom.
    static const CFG_READ_ONCE<bool> s_skipped("rpt_skip_hram_report");
    return s_skipped;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_logical_memories()
{
    // Without a device there are no elements to choose columns by, so the answer is a null table
    // that the caller must expect.
    if (!m_dev_device)
        return nullptr;
    rpt_debug_message("Begin Logical RAM info collection");
    RPT_RAM_ROWS memories(*this, get_ram_estimator());
    const double start_time = gen_get_sec_wallclock();
    for (const CDB_ATOM_NODE* atom : get_atoms_besides_logic()) {
        // The tests are ordered: a LUT RAM goes the plain way unless the device enables the HRAM
        // reporting. If it does and the setting skips that report, the atom gets no row at all.
        if (atom->is_ram())
            memories.process_ram_atom(atom);
        else if (atom->is_lutram() && !m_device_info->enable_display_hram_reporting())
            memories.process_lutram_atom(atom);
        else if (atom->is_lutram() && !skips_hram_report())
            memories.process_hram_atom(atom);
    }
    rpt_debug_message("collect_logical_memories checkpoint #2 = %d", rpt_seconds_since(start_time));

    // Chosen once for the whole table, so the header and the rows have the same number of cells.
    const std::vector<COLUMN> columns = get_columns(*this);
    RPT_TABLE table = new_table(fmt::format("Fitter {}", RDB_MEMORY_TABLE_NAME));
    table->add_row(rpt_memory_make_header(columns));
    for (const ROW& memory : memories.rows())
        table->add_row(rpt_memory_make_row_cells(columns, memory));
    // Rows arrive in the order in which the atoms were met, so the sort has to wait for the last
    // one. The name column has no condition, so it is there to sort by on every device.
    sort_table_by_column(*table, RDB_TBLE_HDR_NAME);
    table->set_footer("Note: Fitter may spread logical memories into multiple blocks to improve timing.");
    rpt_debug_message("Completed Logical RAM info collection");
    return table;
}
