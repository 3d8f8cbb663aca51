// The resources that the area of a region offers.
#include "db/ztk/statistics/ztk_stats.h"

#include "db/ztk/statistics/ztk_region_area.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/project/tsu_chip.h"

namespace {

// Only a LAB can be a MEMLAB, so other elements, or a device without die information, answer false
// before any lookup. The LAB is found by its column and row with Z set to 0; a LAB that the die
// does not know, or one without a physical implementation, fails an assertion instead of being
// counted as plain logic.
bool resource_is_an_memlab(const TSU_CHIP_RESOURCE& resource, const DEV_DEVICE& device, int x, int y)
{
    const DEV_DIE_INFO* die = device.get_die_info();
    if (resource.element != DEV_ELEMENT_LAB || !die)
        return false;
    DEV_LOCATION location(x, y);
    location[DEV_LOCATION_Z] = 0;
    const DEV_GLOBAL_ID gid = die->get_global_id(DEV_ELEMENT_LAB, location);
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const int phy_impl_enum = die->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM);
    INTERNAL_ASSERT(phy_impl_enum != DEV_PHYS_IMPL_INVALID);
    return phy_impl_enum == DEV_PHYS_IMPL_MEMLAB;
}

/// The floorplans of the older families count rows from the other edge.
void flip_y_if_needed(const TSU_CHIP_MAP& chip_map, int& y)
{
    // In a map 50 rows high, row 0 becomes 49 and row 49 becomes 0. A second flip would undo the
    // first, so each coordinate must pass through here once.
    if (!DEV_FAMILY_MANAGER().has_new_ddb_support(chip_map.get_family_enum()))
        y = chip_map.get_height() - y - 1;
}

// Multiplies the LAB count by what one LAB holds. The caller must have made sure that the LAB
// entry exists, since at() throws without it. MEMLABs are among the LABs: with 10 LABs of which 4
// are MEMLABs, the logic row uses 6, the memory row 4 and the other rows 10.
void add_lab_contents(ZTK_ELEMENT_COUNTS& avail, ZTK_ELEMENT_SET& elements, const TSU_CHIP_MAP& chip_map, int memlabs)
{
    const int labs = avail.at(DEV_ELEMENT_LAB);
    const struct {
        DEV_ELEMENT_ENUM element;
        e_TSU_BLOCK_COUNT per_lab;
        int labs;
    } contents[] = {
        {DEV_ELEMENT_LE, TSU_LES_PER_LAB, labs},
        {DEV_ELEMENT_LCELL_COMB, TSU_COMB_CELLS_PER_LAB, labs},
        {DEV_ELEMENT_LCELL_FF, TSU_LCELL_FFS_PER_LAB, labs},
        {DEV_ELEMENT_FF, TSU_FFS_PER_LAB, labs},
        {DEV_ELEMENT_LAB_COMB, TSU_COMB_CELLS_PER_LOGIC_LAB, labs - memlabs},
        {DEV_ELEMENT_MEMLAB_COMB, TSU_COMB_CELLS_PER_MEMORY_LAB, memlabs},
    };
    for (const auto& row : contents) {
        // A product of zero, as for an element that this chip has none of in a LAB, leaves no
        // entry and does not list the element. An existing entry is kept as it is, except for
        // registers: 20 outside the LABs and 400 inside give 420.
        const int count = chip_map.get_block_count(row.per_lab) * row.labs;
        if (count <= 0)
            continue;
        // Only registers also occur outside LABs, and add to those inside.
        if (avail.try_emplace(row.element, count).second)
            elements.insert(row.element);
        else if (row.element == DEV_ELEMENT_FF)
            avail[row.element] += count;
    }
}

// Turns counts of blocks into counts of what the blocks contain. It works on the finished totals
// of one region, so it must run after the visit of its area.
void composite_avail_to_specific_avail(ZTK_ELEMENT_COUNTS& avail, ZTK_ELEMENT_SET& elements,
                                       const TSU_CHIP_MAP& chip_map, int memlabs)
{
    if (avail.contains(DEV_ELEMENT_LAB))
        add_lab_contents(avail, elements, chip_map, memlabs);
    if (chip_map.get_block_count(TSU_DSP_COUNTS_IN_ELEMENTS) == 0 || !avail.contains(DEV_ELEMENT_MAC))
        return;
    // extract() takes the block entry out of the map while its count is read, so 3 blocks of 8
    // elements leave only a multiplier entry of 24. Without a size for the block, the block count
    // stays in the record.
    if (const int per_block = chip_map.get_block_count(TSU_ELEMENTS_PER_DSP_BLOCK); per_block > 0) {
        avail.try_emplace(DEV_ELEMENT_MAC_MULT, per_block * avail.extract(DEV_ELEMENT_MAC).mapped());
        elements.insert(DEV_ELEMENT_MAC_MULT);
    }
    // The element set is shared by the regions of a run, so these are taken off the list again for
    // each region with such blocks.
    elements.erase(DEV_ELEMENT_MAC);
    elements.erase(DEV_ELEMENT_MAC_OUT);
}

} // namespace

const TSU_CHIP_MAP* ZTK_STATS::find_chip_map(TSU_CHIP& chip)
{
    const TSU_CHIP_MAP* chip_map = chip.get_chip_map();
    if (!chip_map)
        DEBUG_PRINTF("ZTK_STATS::get_ts_resource_stats couldn't get chip map");
    return chip_map;
}

// Needs an engaged m_ts_stats and, as soon as a resource is visited, a loaded device, because both
// are dereferenced unchecked.
void ZTK_STATS::count_region_resources(ZTK_STATS_ALL_STATS& statistics, const std::string& name,
                                       const TSU_CHIP_MAP& chip_map, const std::vector<GEN_RECT>& area)
{
    ZTK_ELEMENT_SET& elements = statistics.m_ts_stats->m_elements;
    // A record that already exists keeps its node and connection counts; only a new one is
    // initialised.
    const auto [entry, is_new] = statistics.m_ts_stats->m_region_stats.try_emplace(name);
    if (is_new)
        init_ts_reg_stats(&entry->second);
    ZTK_STATS_TS_REGION_STATS& record = entry->second;
    // Clearing first makes a second count of the same region replace the first instead of adding
    // to it.
    record.m_resource_avail.clear();
    record.m_num_memlabs = 0;
    ztk_visit_resources(chip_map, area, [&](const TSU_CHIP_RESOURCE& resource, int x, int y, bool counts) {
        record.m_num_memlabs += resource_is_an_memlab(resource, *statistics.m_device, x, y);
        // A resource that does not count adds 0 but still creates the entry, so the later
        // contains() tests see the element as present.
        record.m_resource_avail[resource.element] += counts;
        elements.insert(resource.element);
    });
    composite_avail_to_specific_avail(record.m_resource_avail, elements, chip_map, record.m_num_memlabs);
}

void ZTK_STATS::get_ts_resource_stats(ZTK_STATS_ALL_STATS& statistics, const TSU_CHIP_MAP& chip_map) const
{
    INTERNAL_ASSERT_TEXT(m_dfp_res, "m_dfp_res != 0LL");
    INTERNAL_ASSERT_TEXT(statistics.m_ts_stats, "statistics->m_ts_stats != 0LL");
    for (const CDB_DFP_RESULT_XR& region : m_dfp_res->get_results()) {
        INTERNAL_ASSERT_TEXT(region.id >= 0, "tlr_id >= 0");
        DEBUG_PRINTF("Added TLR %s to the stats map", region.name.c_str());
        std::vector<GEN_RECT> area = ztk_get_region_area(region, m_new_non_rect_support);
        for (GEN_RECT& rect : area)
            flip_y_if_needed(chip_map, rect.y);
        count_region_resources(statistics, region.name, chip_map, area);
    }
}

// Works from the project's own regions, so it needs no fitter result. The named regions must
// exist, as an unknown name fails an assertion, while an unusable device or a lacking chip map is
// reported by the return code.
e_ZTK_STATS_RETURN_CODE ZTK_STATS::get_ts_resource_stats_non_dfp(ZTK_STATS_ALL_STATS* statistics,
                                                                 const std::vector<ZTK_STATS_REGION_INFO>& regions)
{
    INTERNAL_ASSERT_TEXT(statistics, "statistics != 0LL");
    statistics->start_run();
    statistics->m_ts_stats.emplace();

    TSU_CHIP* chip = TSU_CHIP::get_instance(TSU_STORAGE_TYPE_PROJECT);
    INTERNAL_ASSERT(chip);
    const TSU_REGION_MANAGER* region_mgr = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
    const DEV_PART_ENUM part = chip->get_part_enum();
    // The part is tested first, so load_device() is asked only for a concrete one. It has to
    // succeed before any counting, which reads the device.
    if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC || !statistics->load_device(chip->get_family_enum(), part))
        return ZTK_STATS_DEVICE_MISMATCH;
    const TSU_CHIP_MAP* chip_map = find_chip_map(*chip);
    if (!chip_map)
        return ZTK_STATS_NO_CHIP_MAP;

    // A rectangle that the map does not contain is dropped whole, not clipped. A region left with
    // no rectangles still gets its record, with nothing available.
    const TSU_RECT whole_map = {{0, 0, chip_map->get_width(), chip_map->get_height()}};
    for (const ZTK_STATS_REGION_INFO& info : regions) {
        const TSU_REGION* cur_region = region_mgr->get_region_by_name(info.name);
        INTERNAL_ASSERT(cur_region);
        std::vector<GEN_RECT> area;
        std::ranges::copy_if(cur_region->get_polygon(TSU_POLYGON_REGION)->get_rects(), std::back_inserter(area),
                             [&](const TSU_RECT& rect) { return whole_map.contains(rect); });
        count_region_resources(*statistics, info.name, *chip_map, area);
    }
    return ZTK_STATS_SUCCESS;
}
