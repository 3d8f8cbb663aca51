// The search for the smallest part that the design fits.
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/facade/cmp_facade.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_section.h"
#include "platform/toolbox/cut_util.h"

namespace {

// Stands in for a filter the project does not set, and serves as the wildcard when the whole
// family is listed.
constexpr const char* k_any = "Any";

// Compares logic cells first, then speed, then I/O count. With equal cells, the lower speed value
// comes first whatever the I/O counts are. The part number comes last so that two different parts
// never tie and the order is the same on each run.
bool part_precedes(DEV_PART_ENUM part1, DEV_PART_ENUM part2)
{
    INTERNAL_ASSERT(part1 > DEV_PART_INVALID && part1 < DEV_PART_GENERIC);
    INTERNAL_ASSERT(part2 > DEV_PART_INVALID && part2 < DEV_PART_GENERIC);
    const auto size_of = [](DEV_PART_ENUM part) {
        const DEV_PART_MANAGER part_mgr;
        return std::tuple(part_mgr.get_lcell_count_of(part), part_mgr.get_speed_of(part),
                          part_mgr.get_io_count_of(part), part);
    };
    return size_of(part1) < size_of(part2);
}

// Works on its own copy, so the caller's list stays whole. The order is kept: from a sorted list,
// front() is the device's smallest part.
DEV_PART_LIST get_parts_of(DEV_DEVICE_ENUM device, DEV_PART_LIST parts)
{
    std::erase_if(parts, [device](DEV_PART_ENUM part) { return DEV_PART_MANAGER().get_device_of(part) != device; });
    return parts;
}

// The family's parts that the project's filters allow, from the smallest.
DEV_PART_LIST collect_part_candidates(DEV_FAMILY_ENUM family, const HDB_CHIP* hdb_chip)
{
    const auto read_filter = [hdb_chip](ACF_VARIABLE_TYPE_ENUM variable) -> std::string {
        const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_string_option(hdb_chip, variable);
        return option ? option->get_value() : k_any;
    };
    const std::string package = read_filter(ACF_PACKAGE_FILTER);
    const std::string pin_count = read_filter(ACF_PIN_COUNT_FILTER);
    const std::string speed_grade = read_filter(ACF_SPEED_GRADE_FILTER);
    const std::string family_name = dstr_get_user_string(family);

    const DEV_PART_MANAGER part_mgr;
    // The unfiltered list exists to choose the right error: a family without parts at all, or
    // filters that leave none of them.
    DEV_PART_LIST of_family, parts;
    part_mgr.filter_part_list(&of_family, family_name, k_any, k_any, k_any);
    part_mgr.filter_part_list(&parts, family_name, package, pin_count, speed_grade);
    if (of_family.empty())
        EPKS_PKS_FAMILY_HAS_NO_SUPPORTED_DEVICES.post(family_name);
    else if (parts.empty())
        EPKS_PKS_NO_DEVICE_AVAILABLE.post(package, pin_count, speed_grade);
    DEBUG_PRINTF("Got %d part candidates", static_cast<int>(parts.size()));
    // The search takes the first part that fits, so this order is what makes the result the
    // smallest one.
    std::ranges::sort(parts, part_precedes);
    return parts;
}

// DEV_DEVICE_INVALID when no partition keeps a previous fit.
DEV_DEVICE_ENUM find_post_fit_device()
{
    const BPM_BOUNDARY_PORT_MANAGER* partitions = CUT_UTIL::get_boundary_port_manager();
    DEV_DEVICE_ENUM zic_device = DEV_DEVICE_INVALID;
    // Without a port manager the loop does not run and the result stays invalid.
    for (int partition = 0; partitions && partition < partitions->get_num_partitions(); ++partition) {
        const DEV_DEVICE_ENUM pdevice = partitions->get_partition(partition).post_fit_device;
        if (pdevice == DEV_DEVICE_INVALID || pdevice == DEV_DEVICE_GENERIC)
            continue;
        if (zic_device == DEV_DEVICE_INVALID)
            zic_device = pdevice;
        if (zic_device != pdevice)
            DEBUG_PRINTF("Found conflicting post-fit ZIC devices: %d %d", zic_device, pdevice);
        // Partitions that keep a fit must all name the same device; the print above leaves both
        // numbers in the log before this stops.
        INTERNAL_ASSERT(zic_device == pdevice);
    }
    return zic_device;
}

// May leave the list empty, when the filters exclude all parts of the kept device;
// auto_select_part() then gives up.
void filter_parts_for_post_fit_partitions(DEV_PART_LIST& parts)
{
    const DEV_DEVICE_ENUM device = find_post_fit_device();
    if (device == DEV_DEVICE_INVALID)
        return;
    WPKS_PKS_ZIC_POST_FIT_AUTO.post(dstr_get_user_string(device));
    DEBUG_PRINTF("Found post-fit ZIC device %d (%s)", device, dstr_get_user_string(device).c_str());
    parts = get_parts_of(device, parts);
    DEBUG_PRINTF("%d parts left after filtering for ZIC", static_cast<int>(parts.size()));
}

// In the order of their smallest parts.
std::vector<DEV_DEVICE_ENUM> collect_device_candidates(const DEV_PART_LIST& parts)
{
    const DEV_PART_MANAGER part_mgr;
    std::vector<DEV_DEVICE_ENUM> devices;
    std::set<DEV_DEVICE_ENUM> taken;
    for (const DEV_PART_ENUM part : parts) {
        const DEV_DEVICE_ENUM family_member = part_mgr.get_device_of(part);
        INTERNAL_ASSERT(family_member > DEV_DEVICE_INVALID);
        INTERNAL_ASSERT(family_member < DEV_DEVICE_GENERIC);
        // The first part of a device fixes its place: parts of devices D1, D2, D1 give D1, D2. The
        // result can be empty although there are parts, if all their devices carry the trait.
        if (!part_mgr.test_device_trait_of(family_member, DEV_DEVICE_TRAIT_NEVER_AUTO_SELECTED) &&
            taken.insert(family_member).second)
            devices.push_back(family_member);
    }
    DEBUG_PRINTF("Got %d device candidates", static_cast<int>(devices.size()));
    return devices;
}

} // namespace

// Tries the devices from the smallest and stops at the first that yields a part. DEV_PART_INVALID
// means that no candidate was left or none fitted. No device is current afterwards.
DEV_PART_ENUM PKS_DEV_SELECTOR_PRIVATE::auto_select_part()
{
    DMGR_UTILITY::destroy_device();
    read_small_ram_block_restriction();
    count_required_elements();
    DEV_PART_LIST parts = collect_part_candidates(m_facade->get_external_family(), m_hdb_chip);
    filter_parts_for_post_fit_partitions(parts);
    if (parts.empty())
        return DEV_PART_INVALID;

    const std::vector<DEV_DEVICE_ENUM> devices = collect_device_candidates(parts);
    DEV_PART_ENUM result = DEV_PART_INVALID;
    for (const DEV_DEVICE_ENUM device : devices) {
        // Both flags must be set before test_device(), which computes the reserves and reports
        // shortages according to the first of them.
        m_testing_largest_device = device == devices.back();
        m_first_candidate_fits = device == devices.front();
        result = m_netlist ? test_device(device, parts) : DEV_PART_INVALID;
        if (result != DEV_PART_INVALID)
            break;
    }
    // A silent run, or one without a netlist, still gets an answer: the smallest part of the last
    // device. That list cannot be empty, since the devices were collected from these same parts.
    if (result == DEV_PART_INVALID && !devices.empty() && (m_silent || !m_netlist))
        result = get_parts_of(devices.back(), parts).front();
    DMGR_UTILITY::destroy_device();
    return result;
}

// Memories that may take any type of block are left to the packing check, which knows what they fit.
void PKS_DEV_SELECTOR_PRIVATE::count_required_elements()
{
    if (m_netlist)
        m_atom_counter.count_used_resources(m_netlist, false);
}

void PKS_DEV_SELECTOR_PRIVATE::read_small_ram_block_restriction()
{
    const HDB_SECTION* defaults = get_default_logic_options();
    const HDB_BOOL_OPTION* allowed = HDB_BOOL_OPTION::get_bool_option(defaults, ACF_USE_SMALL_RAM_BLOCKS);
    const HDB_INT_OPTION* limit = HDB_INT_OPTION::get_int_option(defaults, ACF_MAX_SMALL_RAM_BLOCKS);
    // Either setting alone is enough: the option switched off, or a limit of exactly 0. Options
    // that are not set restrict nothing.
    m_avoid_small_ram_blocks = (allowed && !allowed->get_value()) || (limit && limit->get_value() == 0);
}

DEV_PART_ENUM PKS_DEV_SELECTOR_PRIVATE::test_device(DEV_DEVICE_ENUM device, const DEV_PART_LIST& parts)
{
    INTERNAL_ASSERT_TEXT(device > DEV_DEVICE_INVALID, "dev_index > DEV_DEVICE_INVALID");
    INTERNAL_ASSERT_TEXT(device < DEV_DEVICE_GENERIC, "dev_index < DEV_DEVICE_GENERIC");
    // The checks of the die take what the whole family shares, such as the cell library, from the current device.
    const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of(device);
    // A device that failed on its die leaves the typical device in place for the next one, but the
    // part loop destroys the current device, so it may have to be made again.
    if (!DMGR_UTILITY::get_current_device())
        DMGR_UTILITY::create_typical_device(family);
    // Must come before compute_reserves(), which turns pin counts into shares of this device's
    // capacity.
    m_basic_info = DMGR_UTILITY::create_basic_info(family, device);
    INTERNAL_ASSERT(m_basic_info != NULL);
    compute_reserves();
    DEBUG_PRINTF("Testing %s", dstr_get_user_string(device).c_str());

    // The element counts go first, and a shortage there spares the other die checks. The switch
    // below sends a device on to the package checks even if its die is too small.
    const bool fits_die = passes({&PKS_DEV_SELECTOR_PRIVATE::check_element_counts}) && check_die_constraints();
    if (!fits_die && !cfg_is_on(k_pks_user_as_auto_switch))
        return DEV_PART_INVALID;
    return select_part_of_device(device, parts);
}

DEV_PART_ENUM PKS_DEV_SELECTOR_PRIVATE::select_part_of_device(DEV_DEVICE_ENUM device, const DEV_PART_LIST& parts)
{
    // Copied because the loop overwrites the member. For the last device with parts A, B and C, A
    // and B are tested with the normal reserves and without an error, C with the slack and with
    // one.
    const bool is_largest_device = m_testing_largest_device;
    const DEV_PART_LIST candidates = get_parts_of(device, parts);
    for (const DEV_PART_ENUM part : candidates) {
        // Only the very last part gets the slack, and has its shortage reported.
        if (is_largest_device) {
            m_testing_largest_device = part == candidates.back();
            compute_reserves();
        }
        DMGR_UTILITY::create_device(part);
        const bool fits = check_package_constraints();
        // Destroyed whether or not the part fits, so that the next part, or the next device,
        // starts without a current one.
        DMGR_UTILITY::destroy_device();
        if (fits)
            return part;
        // Once any part has failed, a later one is no longer the first candidate.
        m_first_candidate_fits = false;
    }
    DEBUG_PRINTF("Satsfactory device, but no good part found for it!");
    return DEV_PART_INVALID;
}
