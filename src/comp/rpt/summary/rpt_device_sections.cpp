// The rows of the resource usage summary about the hard processor, the interconnect and the power tiles.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/summary/rpt_summary_sections.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/idb_database.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

// One row of the processor section. Both elements add to its used count, but the capacity comes
// from the first one alone.
struct HPS_LINE {
    const char* label;
    DEV_ELEMENT_ENUM element;
    // The same peripheral when it is wired to the processor's own pins instead of the fabric.
    DEV_ELEMENT_ENUM hard_element = DEV_ELEMENT_INVALID;
};

// The array order is the row order. The peripherals from CAN to USB have a hard element; the lines
// above them leave it at its default.
constexpr HPS_LINE k_hps_lines[] = {
    {RDB_HPS_BOOT_FROM_FPGA, DEV_ELEMENT_HPS_BOOT_FROM_FPGA},
    {RDB_HPS_CLOCKS_RESETS, DEV_ELEMENT_HPS_CLOCKS_RESETS},
    {RDB_HPS_CROSS_TRIGGER, DEV_ELEMENT_HPS_CROSS_TRIGGER},
    {RDB_HPS_HPS2FPGA, DEV_ELEMENT_HPS_HPS2FPGA},
    {RDB_HPS_FPGA2HPS, DEV_ELEMENT_HPS_FPGA2HPS},
    {RDB_HPS_HPS2FPGA_LIGHT_WEIGHT, DEV_ELEMENT_HPS_HPS2FPGA_LIGHT_WEIGHT},
    {RDB_HPS_FPGA2SDRAM, DEV_ELEMENT_HPS_FPGA2SDRAM},
    {RDB_HPS_INTERRUPTS, DEV_ELEMENT_HPS_INTERRUPTS},
    {RDB_HPS_JTAG, DEV_ELEMENT_HPS_JTAG},
    {RDB_HPS_LOAN_IO, DEV_ELEMENT_HPS_LOAN_IO},
    {RDB_HPS_MPU_EVENT_STANDBY, DEV_ELEMENT_HPS_MPU_EVENT_STANDBY},
    {RDB_HPS_MPU_GENERAL_PURPOSE, DEV_ELEMENT_HPS_MPU_GENERAL_PURPOSE},
    {RDB_HPS_STM_EVENT, DEV_ELEMENT_HPS_STM_EVENT},
    {RDB_HPS_TPIU_TRACE, DEV_ELEMENT_HPS_TPIU_TRACE},
    {RDB_HPS_DMA, DEV_ELEMENT_HPS_DMA},
    {RDB_HPS_PERIPHERAL_CAN, DEV_ELEMENT_HPS_PERIPHERAL_CAN, DEV_ELEMENT_HPS_HARD_CAN},
    {RDB_HPS_PERIPHERAL_EMAC, DEV_ELEMENT_HPS_PERIPHERAL_EMAC, DEV_ELEMENT_HPS_HARD_EMAC},
    {RDB_HPS_PERIPHERAL_I2C, DEV_ELEMENT_HPS_PERIPHERAL_I2C, DEV_ELEMENT_HPS_HARD_I2C},
    {RDB_HPS_PERIPHERAL_NAND, DEV_ELEMENT_HPS_PERIPHERAL_NAND, DEV_ELEMENT_HPS_HARD_NAND},
    {RDB_HPS_PERIPHERAL_QSPI, DEV_ELEMENT_HPS_PERIPHERAL_QSPI, DEV_ELEMENT_HPS_HARD_QSPI},
    {RDB_HPS_PERIPHERAL_SDMMC, DEV_ELEMENT_HPS_PERIPHERAL_SDMMC, DEV_ELEMENT_HPS_HARD_SDMMC},
    {RDB_HPS_PERIPHERAL_SPI_MASTER, DEV_ELEMENT_HPS_PERIPHERAL_SPI_MASTER, DEV_ELEMENT_HPS_HARD_SPI_MASTER},
    {RDB_HPS_PERIPHERAL_SPI_SLAVE, DEV_ELEMENT_HPS_PERIPHERAL_SPI_SLAVE, DEV_ELEMENT_HPS_HARD_SPI_SLAVE},
    {RDB_HPS_PERIPHERAL_UART, DEV_ELEMENT_HPS_PERIPHERAL_UART, DEV_ELEMENT_HPS_HARD_UART},
    {RDB_HPS_PERIPHERAL_USB, DEV_ELEMENT_HPS_PERIPHERAL_USB, DEV_ELEMENT_HPS_HARD_USB},
};

// A float, so that dividing a path length keeps its fraction: 2500 units make 2.50 microns.
constexpr float k_path_units_per_micron = 1000;

// Nothing unless the router has recorded all three.
std::optional<std::string> format_router_usage(const IDB_DATABASE& database, const std::array<IDB_FIELD, 3>& fields)
{
    // Keeps the order of the fields, so the caller decides which percentage comes first.
    std::vector<int> percents;
    for (const IDB_FIELD field : fields)
        if (const std::optional<int> percent = database.get_global_data<int>(field))
            percents.push_back(*percent);
    // A missing field shortens the list. Printing the rest would shift the values to the wrong
    // positions, so the whole text is dropped.
    if (percents.size() != fields.size())
        return std::nullopt;
    // The separator carries the percent sign of the value before it, and the last one is added by
    // the format: 12, 10 and 15 become "12% / 10% / 15%".
    return fmt::format("{}%", fmt::join(percents, "% / "));
}

void add_router_usage_rows(const RPT_SUMMARY_ROWS& rows, const IDB_DATABASE& database)
{
    const auto average = format_router_usage(
        database, {IDB_AVERAGE_INTERCONNECT_USAGE, IDB_AVERAGE_HORIZONTAL_USAGE, IDB_AVERAGE_VERTICAL_USAGE});
    const auto peak = format_router_usage(
        database, {IDB_PEAK_INTERCONNECT_USAGE, IDB_PEAK_HORIZONTAL_USAGE, IDB_PEAK_VERTICAL_USAGE});
    // The two rows appear together or not at all, so a peak is never shown without its average.
    if (average && peak) {
        rows.text(RDB_DETAILED_INTERCONNECT_AVERAGE_USAGE, *average);
        rows.text(RDB_DETAILED_INTERCONNECT_PEAK_USAGE, *peak);
    }
}

// Adds up the physical length of the routing by direction. The sums cover the whole routing
// netlist, and both rows are written even when they are zero.
void add_wire_length_rows(const RPT_SUMMARY_ROWS& rows, const CDB_RE_NETLIST& routing)
{
    float horizontal = 0, vertical = 0;
    for (const CDB_RE_NODE* node : routing.nodes()) {
        // Only nodes of this type contribute their path to the lengths.
        if (node->get_re_type() != CDB_RE_CL_TURN_ENUM)
            continue;
        for (const CDB_RE_PHYSICAL_PATH_SEGMENT& segment : routing.get_physical_path(node)) {
            const auto layer = segment.get_layer();
            // A segment must be either horizontal or vertical. Any other layer would be added to
            // the vertical sum below.
            if (layer != CDB_RE_PHYSICAL_PATH_SEGMENT::HORIZONTAL)
                INTERNAL_ASSERT(layer == CDB_RE_PHYSICAL_PATH_SEGMENT::VERTICAL);
            float& sum = layer == CDB_RE_PHYSICAL_PATH_SEGMENT::HORIZONTAL ? horizontal : vertical;
            sum += segment.get_length() / k_path_units_per_micron;
        }
    }
    rows.text(RDB_HORIZONTAL_INTERCONNECT_LENGTH, fmt::format("{:.2f} microns", horizontal));
    rows.text(RDB_VERTICAL_INTERCONNECT_LENGTH, fmt::format("{:.2f} microns", vertical));
}

// The first row compares low-power tiles with all tiles, the two below split the low-power tiles
// themselves. With 100 tiles, 70 of them low-power and 50 of those used, the rows are 70 of 100,
// 50 of 70 and 20 of 70.
void add_low_power_rows(const RPT_SUMMARY_ROWS& rows, const CDB_PWR_TILE_SETTING_INFO::COUNTS& tiles, const char* total,
                        const char* used, const char* unused)
{
    rows.blank_row();
    rows.usage(total, tiles.low_power, tiles.total);
    rows.usage(RPT_SUB + used, tiles.used_low_power, tiles.low_power, true);
    rows.usage(RPT_SUB + unused, tiles.low_power - tiles.used_low_power, tiles.low_power, true);
}

} // namespace

void add_hps_usage_rows(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table)
{
    const auto available = [](const HPS_LINE& line) {
        return CUT_RPT_UTILITY::get_dev_elements_available(line.element);
    };
    // The count serves as the predicate, so any value above zero ends the search. A device that
    // has none of these elements gets no section.
    if (std::ranges::none_of(k_hps_lines, available))
        return;

    const RPT_SUMMARY_ROWS rows(table);
    const CUT_ATOM_COUNTER& counter = collector.get_atom_counter();
    rows.text(RDB_TOTAL_HPS);
    for (const HPS_LINE& line : k_hps_lines) {
        // A peripheral counts as used whether it reaches the fabric or the processor's own pins.
        const int used = counter.get_count_of(line.element) + counter.get_count_of(line.hard_element);
        // The sum of both variants can exceed the capacity, so it is capped: 2 plus 1 used with 2
        // available shows 2 of 2.
        rows.usage(RPT_SUB + line.label, std::min(used, available(line)), available(line));
    }
    rows.empty_row();
}

void add_interconnect_usage_rows(const RPT_COLLECTOR& collector, RDB_TABLE_OBJECT& table)
{
    const CDB_RE_NETLIST* routing = collector.get_routing();
    // An unrouted design has neither usage figures nor wire lengths to report.
    if (!routing)
        return;
    const RPT_SUMMARY_ROWS rows(table);
    // The percentages come from the project database, the wire lengths from the routing itself.
    // Without a database the lengths can still be written.
    if (const IDB_DATABASE* database = IDB_DATABASE::get_instance())
        add_router_usage_rows(rows, *database);
    if (collector.get_device_info().is_family_castline())
        add_wire_length_rows(rows, *routing);
}

void add_power_tile_rows(const RPT_COLLECTOR& collector, const RPT_SUMMARY_ROWS& rows)
{
    // Tile settings are reported only for a routed design and a family with this trait.
    if (!collector.get_routing() ||
        !DEV_FAMILY_MANAGER().test_trait_of(collector.get_internal_family(), DEV_FAMILY_TRAIT_REPORTS_POWER_TILES))
        return;
    // The first set of counts covers the tiles in general, the second the LAB tiles. The same rows
    // are written for each.
    const auto [tiles, lab_tiles] = collector.get_chip()->get_pwr_tile_setting_info()->compute_stats();
    add_low_power_rows(rows, tiles, RDB_TOTAL_LOW_POWER_TILES, RDB_USED_LOW_POWER_TILES, RDB_UNUSED_LOW_POWER_TILES);
    rows.usage(RDB_TOTAL_HIGH_SPEED_TILES, tiles.high_speed, tiles.total, true);
    add_low_power_rows(rows, lab_tiles, RDB_TOTAL_LOW_POWER_LAB_TILES, RDB_USED_LOW_POWER_LAB_TILES,
                       RDB_UNUSED_LOW_POWER_LAB_TILES);
    rows.usage(RDB_TOTAL_HIGH_SPEED_LAB_TILES, lab_tiles.high_speed, lab_tiles.total);
    rows.blank_row();
}
