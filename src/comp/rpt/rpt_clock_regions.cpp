/*
 * Looks up the clock regions of the current device and counts how many of them the global signals
 * of a design reach. Everything starts from the current device, asked for again at each call, and
 * a device without the needed data yields an empty list of regions rather than an error. Places
 * are matched against the regions by their coordinates. The usage count takes one output at a
 * time, collects the regions of its global loads in sets and adds the sizes of the sets to the
 * caller's totals, so the caller supplies the starting values and may add up many atoms.
 */
#include "comp/rpt/rpt_clock_regions.h"
#include "comp/rpt/rpt_load_lists.h"

#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

using enum DDKN_CLOCK_REGION_INFO::REGION_TYPES;
using REGIONS = std::span<const DDKN_CLOCK_REGION>;

const DEV_DIE_INFO* get_die()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_die_info() : nullptr;
}

// Gives a view of the device's own list, not a copy, and an empty one when there is no device, die
// or DDKN die data. Callers therefore need no null test, only one for emptiness.
REGIONS get_regions(DDKN_CLOCK_REGION_INFO::REGION_TYPES kind)
{
    const DDKN_DIE_INFO* die = get_die() ? get_die()->get_ddkn_die_info() : nullptr;
    return die ? REGIONS(die->get_place_info()->get_clock_region_info()->get_clock_region_list(kind)) : REGIONS();
}

// Regions of kind LCLK_REGIONS take precedence; QUADRANT_REGIONS serve only when the device has
// none of those.
REGIONS get_quadrants()
{
    const REGIONS regions = get_regions(LCLK_REGIONS);
    return regions.empty() ? get_regions(QUADRANT_REGIONS) : regions;
}

std::optional<int> find_region(REGIONS regions, const DEV_LOCATION& location)
{
    // The first region that contains the point wins, so where regions overlap the order of the
    // list decides.
    for (std::size_t index = 0; index < regions.size(); ++index)
        if (regions[index].contains(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]))
            return static_cast<int>(index);
    return std::nullopt;
}

std::optional<int> find_region(REGIONS regions, const CDB_ATOM_NODE* atom)
{
    // Regions come only from a die, so a list that is not empty also means that get_die() is not
    // null here. The test for emptiness has to come first.
    return regions.empty() ? std::nullopt : find_region(regions, get_die()->get_location(atom->get_location_index()));
}

void count_output(const CDB_ATOM_OTERM* output, RPT_CLOCK_REGION_USAGE& usage, bool no_placement,
                  const RPT_LOAD_LISTS& lists)
{
    // Most outputs of a design have no global load, and count for nothing.
    if (std::ranges::none_of(output->fanouts(), &CDB_ATOM_ITERM::is_global))
        return;
    // Gathered over all loads of this output and added to the usage only at the end. An output
    // with 50 loads in two quadrants thus adds 2, not 50.
    bool is_global = false, is_large_periphery = false;
    std::set<int> quadrants, octants, pclk_regions;
    lists.for_each_load(output, [&](const CDB_ATOM_ITERM* input) {
        // Loads that are not global, and the feedback path of an fPLL clock, reach no region for
        // this count.
        if (!input->is_global() || CUT_CLKBUF_UTIL::is_fpll_clock_feedback_path(output->get_my_node(), input))
            return;
        const CDB_ATOM_NODE* destination = input->get_my_node();
        switch (input->get_global()) {
        case CDB_GLOBAL_TYPE_GLOBAL_CLOCK: is_global = true; break;
        case CDB_GLOBAL_TYPE_LARGE_PERIPHERY_CLOCK: is_large_periphery = true; break;
        case CDB_GLOBAL_TYPE_FAST_REGIONAL_CLOCK:
        case CDB_GLOBAL_TYPE_DUAL_FAST_REGIONAL_CLOCK:
            if (const int number_of_fclk_regions = rpt_count_dkn_clock_regions(FCLK_REGIONS);
                number_of_fclk_regions > 0) {
                // Without placement the atom has no location to look up, so index 0, the first
                // region, stands for every destination. The set then holds one entry however many
                // loads there are.
                const int octant = no_placement ? 0 : rpt_get_dkn_fclk_octant_of_atom(destination);
                INTERNAL_ASSERT(octant >= 0 && octant < number_of_fclk_regions);
                octants.insert(octant);
            }
            break;
        case CDB_GLOBAL_TYPE_PERIPHERY_CLOCK:
            if (const int number_of_pclk_regions = rpt_count_dkn_clock_regions(PCLK_REGIONS);
                number_of_pclk_regions > 0) {
                const int octant = no_placement ? 0 : rpt_get_dkn_pclk_region_of_atom(destination);
                INTERNAL_ASSERT(octant >= 0 && octant < number_of_pclk_regions);
                pclk_regions.insert(octant);
            }
            break;
        case CDB_GLOBAL_TYPE_REGIONAL_CLOCK:
        case CDB_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK:
            if (const int number_of_lclk_regions = static_cast<int>(get_quadrants().size());
                number_of_lclk_regions > 0) {
                // Quadrants are counted from 1, unlike the other two kinds, so the first one is 1
                // here and the assertion admits number_of_lclk_regions itself.
                const int quad = no_placement ? 1 : rpt_get_dkn_clock_quadrant_of_atom(destination);
                INTERNAL_ASSERT(quad >= 0 && quad <= number_of_lclk_regions);
                quadrants.insert(quad);
            }
            break;
        default: break;
        }
    });
    // 0 stands for a destination in no quadrant, which must not count as a region reached. Octants
    // and periphery regions have no such value: there 0 is the first region and stays.
    quadrants.erase(0);
    usage.global_outputs += is_global;
    usage.large_periphery_outputs += is_large_periphery;
    usage.quadrants += static_cast<int>(quadrants.size());
    usage.octants += static_cast<int>(octants.size());
    usage.pclk_regions += static_cast<int>(pclk_regions.size());
}

} // namespace

int rpt_count_dkn_clock_regions(DDKN_CLOCK_REGION_INFO::REGION_TYPES kind)
{
    return static_cast<int>(get_regions(kind).size());
}

int rpt_get_dkn_clock_quadrant_of_atom(const CDB_ATOM_NODE* atom)
{
    // A miss becomes -1 and then 0, while a hit at index 2 becomes 3.
    return find_region(get_quadrants(), atom).value_or(-1) + 1;
}

int rpt_find_dkn_clock_region(int x, int y)
{
    return find_region(get_regions(FCLK_REGIONS), DEV_LOCATION(x, y)).value_or(0);
}

int rpt_get_dkn_fclk_octant_of_atom(const CDB_ATOM_NODE* atom)
{
    return find_region(get_regions(FCLK_REGIONS), atom).value_or(0);
}

int rpt_get_dkn_pclk_region_of_atom(const CDB_ATOM_NODE* atom)
{
    return find_region(get_regions(PCLK_REGIONS), atom).value_or(0);
}

int rpt_count_dkn_fclk_elements()
{
    const DEV_DIE_INFO* die = get_die();
    // The lines can be walked only with both placement and routing data loaded; until then the
    // device's own count is the answer.
    if (!die || !die->is_data_loaded(DEV_DIE_INFO_TYPE_PLACE) || !die->is_data_loaded(DEV_DIE_INFO_TYPE_ROUTE))
        return CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_FAST_CLOCK);
    if (!DMGR_UTILITY::get_current_device()->get_basic_info()->get_element_by_enum(DEV_ELEMENT_FAST_CLOCK))
        return 0;

    const int number_of_fclk_regions = rpt_count_dkn_clock_regions(FCLK_REGIONS);
    // Each region starts with one line, so a region in which no line is found still adds 1 to the
    // total.
    std::vector<int> lines(number_of_fclk_regions, 1);
    for (const DEV_GLOBAL_ID line : die->get_global_ids(DEV_ELEMENT_FAST_CLOCK)) {
        const DEV_LOCATION location = die->get_location(line);
        const int octant = rpt_find_dkn_clock_region(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]);
        INTERNAL_ASSERT(octant >= 0 && octant < number_of_fclk_regions);
        // The highest index in a region, plus one, is taken as its number of lines. If the first
        // of two regions has indices 0 to 3 and the second has none, the counts are 4 and 1, and
        // the result is 5.
        lines[octant] = std::max(lines[octant], location[DEV_LOCATION_INDEX] + 1);
    }
    return std::accumulate(lines.begin(), lines.end(), 0);
}

int rpt_count_die_elements_with_location_value(DEV_PHYS_IMPL_ENUM subtype, DEV_ELEMENT_ENUM fallback)
{
    const DEV_DIE_INFO* die = get_die();
    if (!die || !die->is_data_loaded(DEV_DIE_INFO_TYPE_PLACE))
        return CUT_RPT_UTILITY::get_dev_elements_available(fallback);
    // Goes over all clock buffers of the die and compares the subtype of each with the one asked
    // for.
    return static_cast<int>(
        std::ranges::count(die->get_global_ids(DEV_ELEMENT_CLKBUF), subtype,
                           [&](DEV_GLOBAL_ID buffer) { return die->get_int_data(buffer, DEV_DIE_INFO_INT_SUBTYPE); }));
}

void rpt_count_clock_region_usage(const CDB_ATOM_NODE* atom, RPT_CLOCK_REGION_USAGE& usage, bool no_placement,
                                  const RPT_LOAD_LISTS& lists)
{
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        count_output(output, usage, no_placement, lists);
}
