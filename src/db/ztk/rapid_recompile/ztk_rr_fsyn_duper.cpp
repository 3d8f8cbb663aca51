// The callback's own duplicator: registers that drive failing loads spread over a wide area get one copy for each
// grid cell that their critical loads occupy, and each copy takes the loads of its cell.
#include "db/ztk/rapid_recompile/ztk_rr_fsyn_impl.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/ztk_debug.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace {

// Serves as the slack of a load without a timing record, and as the threshold that no slack can
// exceed.
constexpr int k_largest_int = std::numeric_limits<int>::max();
// Refusals for these reasons only keep the placement or routing of the previous fit, which a copy may give up.
constexpr AMM_REASON_SET k_preservation_reasons = 0x1E000;
constexpr const char* k_router_duplicate_suffix = "DUPLICATE";
// The inputs that say nothing of the speed of a load's data path.
constexpr DB_INPUT_PORT_TYPE k_untimed_inputs[] = {DB_CLOCK, DB_CLEAR, DB_CLOCK_ENABLE, DB_SCLEAR, DB_SLOAD, DB_ALOAD};
// A router duplicate shares its data source with its original, so these are the inputs from which
// the searches below start.
constexpr DB_INPUT_PORT_TYPE k_duplicate_inputs[] = {DB_DATA_IN, DB_SDATA};

// The initialisers read the settings when an object is made, so one run of custom_ff_duper works
// with one fixed set of values.
struct SWITCHES {
    int max_dups = cfg_get_int_value("rr_fsyn_max_dups", 100);
    // Used twice: a register qualifies only if its loads extend over more locations than this, and
    // the same number is the side of a grid cell in group_fanouts.
    int min_span = cfg_get_int_value("rr_fsyn_min_span", 20);
    // The slack that a register needs on its inputs before it may be copied, because moving a
    // register away from its sources costs time there.
    int min_iterm_slack = cfg_get_int_value("rr_fsyn_min_iterm_slack", 800);
    int min_output_slack = cfg_get_int_value("rr_fsyn_min_output_slack", 0);
    // When set, loads that meet their timing stay where they are, unless they sit in the same slot
    // as a critical load.
    bool leave_passing_output_paths_alone = cfg_is_on("rr_fsyn_leave_passing_output_paths_alone", false);
};

// Only get_fanout_timing leaves these loads out. group_fanouts weighs them by slack like the
// others, so they too are given a driver.
bool is_untimed(const CDB_ATOM_ITERM* iterm)
{
    return std::find(std::begin(k_untimed_inputs), std::end(k_untimed_inputs), iterm->get_any_usage_as()) !=
           std::end(k_untimed_inputs);
}

bool is_router_duplicate(const CDB_ATOM_NODE* node)
{
    // The legality test comes first, so the bit is read only on nodes that have it.
    return node->bit_is_legal(CDB_ATOM_BITS_ROUTER_CREATED) && node->test_bit(CDB_ATOM_BITS_ROUTER_CREATED);
}

const DEV_DEVICE& current_device()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device != nullptr, "dd");
    INTERNAL_ASSERT_TEXT(device->get_basic_info() != nullptr, "bi");
    INTERNAL_ASSERT_TEXT(device->get_die_info() != nullptr, "di");
    return *device;
}

} // namespace

// Puts the smallest slack ratio first, so 0.2 is handled before 0.7. The ids and port numbers
// break ties without comparing addresses, which keeps the order the same from run to run. The
// assertion matters because a set would silently drop a second output with an equal key.
bool ZTK_RR_SR_OTERM_PAIR::operator<(const ZTK_RR_SR_OTERM_PAIR& other) const
{
    const auto key = [](const ZTK_RR_SR_OTERM_PAIR& pair) {
        return std::tuple(pair.slack_ratio, pair.oterm->get_my_node()->get_id(), pair.oterm->get_any_usage_as(),
                          pair.oterm->get_literal_index());
    };
    INTERNAL_ASSERT_TEXT(oterm == other.oterm || key(*this) != key(other), "oterms are identical!");
    return key(*this) < key(other);
}

int ZTK_RR_FSYN_IMPL::slack_of(const CDB_ATOM_ITERM* iterm) const
{
    const AMM_ITERM_INFO* record = m_amm->get_iterm_info(iterm);
    // A load without a record counts as having unlimited slack and so never makes a register look
    // slow.
    return record ? record->slack : k_largest_int;
}

bool ZTK_RR_FSYN_IMPL::can_duplicate_ff(const CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "n");
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    if (!node->is_ff())
        return false;
    // Modal registers qualify in these two modes only; those without modes pass on to the
    // manager's check.
    if (node->is_modal() && node->get_mode() != DEV_PHYS_IMPL_LAB_FF && node->get_mode() != DEV_PHYS_IMPL_UNPACKED_FF)
        return false;
    AMM_REASON_SET reasons = 0;
    const bool allowed = m_amm->atom_mod_allowed(node, AMM_OP_DUPLICATE_REGISTER, nullptr, &reasons, nullptr, false);
    // A refusal is overruled when its reasons all lie within the mask. Reasons 0x2000 leave 0
    // after masking and the register passes; 0x2001 leaves 1 and it does not.
    return allowed || (reasons & ~k_preservation_reasons) == 0;
}

// Appends the register's loads and those of its router duplicate, and returns the register's own
// output. A load in the list may therefore have another source than the returned output. The
// recursion goes one step deep, because find_router_dup returns null for a router duplicate.
CDB_ATOM_OTERM* ZTK_RR_FSYN_IMPL::collect_fanout_iterms(const CDB_ATOM_NODE* node,
                                                        std::vector<CDB_ATOM_ITERM*>* fanouts) const
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    CDB_ATOM_OTERM* oterm = node->get_preferred_oterm();
    // The output comes back even when it does not qualify, with nothing added to the list, so
    // callers have to test the list for emptiness as well.
    if (!oterm || !oterm->is_registered() || !oterm->is_used_as(DB_REG_OUT))
        return oterm;
    for (CDB_ATOM_ITERM* fanout : oterm->fanouts())
        fanouts->push_back(fanout);
    // The loads that the router gave a duplicate are the register's loads too.
    if (const CDB_ATOM_NODE* router_dup = find_router_dup(node))
        collect_fanout_iterms(router_dup, fanouts);
    return oterm;
}

ZTK_RR_FANOUT_TIMING ZTK_RR_FSYN_IMPL::get_fanout_timing(const std::vector<CDB_ATOM_ITERM*>& fanouts) const
{
    // The two minima are taken separately and may come from different loads. If the list holds
    // only untimed loads, both keep their initial values.
    ZTK_RR_FANOUT_TIMING timing;
    int counter = 0;
    for (const CDB_ATOM_ITERM* iterm : fanouts) {
        if (!iterm)
            continue;
        ++counter;
        if (is_untimed(iterm))
            continue;
        const AMM_ITERM_INFO* record = m_amm->get_iterm_info(iterm);
        const int slack = record ? record->slack : k_largest_int;
        // A missing record gives ratio 1.0, which fails the test for a ratio below 1.0 in
        // custom_ff_duper.
        const double ratio = record ? record->slack_ratio : 1.0;
        timing.min_slack = std::min(timing.min_slack, slack);
        timing.worst_ratio = std::min(timing.worst_ratio, ratio);
        if (m_debug)
            ztk_debug_print("get_fanout_timing: %d: node %d port %d slack %d ratio %.3f worst %.3f", counter,
                            iterm->get_my_node()->get_id(), iterm->get_any_usage_as(), slack, ratio,
                            timing.worst_ratio);
    }
    return timing;
}

int ZTK_RR_FSYN_IMPL::get_min_input_slack(const CDB_ATOM_NODE* node, int limit) const
{
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    // Caps the result one above the limit. With a limit of 800, input slacks of 900 and 1200 give
    // 801, while 300 and 900 give 300. A register without inputs gives 801 too, and so passes the
    // limit.
    int result = limit + 1;
    int counter = 0;
    // Clock and control inputs count here as well, unlike in get_fanout_timing.
    for (const CDB_ATOM_ITERM* iterm : node->iterms()) {
        ++counter;
        result = std::min(result, slack_of(iterm));
        if (m_debug)
            ztk_debug_print("get_min_input_slack: %d: port %d slack %d min %d", counter, iterm->get_any_usage_as(),
                            slack_of(iterm), result);
    }
    if (m_debug)
        ztk_debug_print("get_min_input_slack: %d %d for node %d (%d inputs) %s", result > limit ? 1 : 0, result,
                        node->get_id(), counter, node->get_string_hpath().c_str());
    return result;
}

ZTK_RR_FANOUT_BOX ZTK_RR_FSYN_IMPL::get_fanout_bbox(const std::vector<CDB_ATOM_ITERM*>& fanouts) const
{
    const DEV_DIE_INFO& die_info = *current_device().get_die_info();
    ZTK_RR_FANOUT_BOX box;
    bool is_first = true;
    for (const CDB_ATOM_ITERM* iterm : fanouts) {
        INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
        const CDB_ATOM_NODE* node = iterm->get_my_node();
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        // Unplaced loads have no location to add. If none is placed, the box keeps its initial
        // value.
        if (!node->is_placed())
            continue;
        const DEV_LOCATION location = die_info.get_location(node->get_location_index());
        const int x = location[DEV_LOCATION_X];
        const int y = location[DEV_LOCATION_Y];
        if (is_first) {
            // The first location replaces the initial corners, which would otherwise stretch the
            // box. All four bounds are inclusive.
            box = {x, x, y, y};
            is_first = false;
        }
        box = {std::min(box.x_min, x), std::max(box.x_max, x), std::min(box.y_min, y), std::max(box.y_max, y)};
    }
    return box;
}

// One group for each occupied grid cell of critical loads; a passing load in the same logic-element group of the
// same location as a critical one follows that load's register.
int ZTK_RR_FSYN_IMPL::group_fanouts(int threshold, const ZTK_RR_FANOUT_BOX& box,
                                    const std::vector<CDB_ATOM_ITERM*>& fanouts, std::vector<int>* groups,
                                    int span) const
{
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    const DEV_DEVICE& device = current_device();
    const DEV_DIE_INFO& die_info = *device.get_die_info();
    const DEV_LOCATION_ENUM sub = device.get_basic_info()->get_third_coordinate_enum();
    // The fallback of 0 makes the assertion below fail on a device that lacks this figure, ahead
    // of the division in slot_of.
    const int ale = device.get_basic_info()->get_int_data_or(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 0);
    INTERNAL_ASSERT_TEXT(ale > 0, "ale_size > 0");
    // A cell of no size would divide by zero: a cell holds at least one location.
    const int cell = std::max(span, 1);

    // The grid is centred on the box, with a cell border at the centre and one cell more on each
    // side than fits whole. For x from 10 to 59 and cells of 20, half is 25, nx is 1, the origin
    // is 10 + 25 - 40 = -5 and the width is 4. The origin thus lies below the box's minimum, so x
    // - origin_x is never negative, and the column of x_max stays under the width: (59 + 5) / 20 =
    // 3.
    const int half = (box.x_max - box.x_min + 1) / 2;
    const int y_centre = box.y_min + (box.y_max - box.y_min + 1) / 2;
    const int nx = half / cell;
    const int ny = (y_centre - box.y_min) / cell;
    const int origin_x = box.x_min + half - (nx + 1) * cell;
    const int origin_y = y_centre - (ny + 1) * cell;
    const int width = 2 * nx + 2;
    const int height = 2 * ny + 2;
    ztk_debug_print("RRFSYN: fanout box (%d,%d) - (%d,%d) mapped onto grid %dx%d s(%d,%d)", box.x_min, box.y_min,
                    box.x_max, box.y_max, width, height, origin_x, origin_y);

    // -1 stands for no group. A passing load that shares no slot with a critical one keeps it.
    groups->assign(fanouts.size(), -1);
    std::map<int, int> group_of_cell;
    std::map<std::tuple<int, int, int>, int> group_of_slot;
    // The division puts neighbouring sub-locations into one slot: with 4 to a slot, 8 to 11 all
    // give 2. The node must be placed.
    const auto slot_of = [&](const CDB_ATOM_NODE* node) {
        const DEV_LOCATION location = die_info.get_location(node->get_location_index());
        return std::tuple(location[DEV_LOCATION_X], location[DEV_LOCATION_Y], location[sub] / ale);
    };
    bool has_passing_load = false;
    for (std::size_t i = 0; i < fanouts.size(); ++i) {
        const CDB_ATOM_ITERM* iterm = fanouts[i];
        INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
        // With the largest integer as threshold this never holds, so every load is treated as
        // critical and grouped.
        if (slack_of(iterm) > threshold) {
            has_passing_load = true;
            continue;
        }
        const CDB_ATOM_NODE* node = iterm->get_my_node();
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        // Unplaced critical loads all count as cell 0, so that they still belong to a group and
        // get a driver.
        int grid_cell = 0;
        if (node->is_placed()) {
            const auto [x, y, ale_index] = slot_of(node);
            // Holds when the box was made from this same list of loads. A box from another list
            // could give an index outside the grid.
            INTERNAL_ASSERT_TEXT(box.contains(x, y), "r.contains(x,y)");
            // Numbers the cells row by row. With the x values above and y from 5 to 14, origin_y
            // is -10, so the load at (59,14) falls in row 1 and column 3, cell 1 * 4 + 3 = 7.
            grid_cell = ((y - origin_y) / cell) * width + (x - origin_x) / cell;
        }
        // A cell gets the next free number when first met and keeps it: cells 7, 2, 7 give groups
        // 0, 1, 0. The numbers have no gaps, so the caller can use them as indices.
        const int group = group_of_cell.emplace(grid_cell, static_cast<int>(group_of_cell.size())).first->second;
        (*groups)[i] = group;
        if (node->is_placed())
            group_of_slot.emplace(slot_of(node), group);
    }
    // Needs a pass of its own, since a passing load may stand in the list before the critical one
    // it follows. Critical loads are looked up again with the same outcome, because the same
    // location always means the same cell.
    if (has_passing_load)
        for (std::size_t i = 0; i < fanouts.size(); ++i) {
            INTERNAL_ASSERT_TEXT(fanouts[i] != nullptr, "iterm");
            const CDB_ATOM_NODE* node = fanouts[i]->get_my_node();
            INTERNAL_ASSERT_TEXT(node != nullptr, "node");
            if (!node->is_placed())
                continue;
            const auto slot = group_of_slot.find(slot_of(node));
            if (slot != group_of_slot.end())
                (*groups)[i] = slot->second;
        }
    return static_cast<int>(group_of_cell.size());
}

// Asks in check-only mode before duplicating for real. The mode is switched off before the answer
// is looked at, so the utility, which serves further registers, is never left in it. Null means
// that one of the two calls refused.
CDB_ATOM_NODE* ztk_rr_duplicate_atom(AMM_ATOM_MOD_UTILITY* utility, CDB_ATOM_NODE* node)
{
    utility->set_check_only(true);
    const bool can_duplicate = utility->duplicate_atom(node, nullptr);
    utility->set_check_only(false);
    if (!can_duplicate)
        return nullptr;
    CDB_ATOM_NODE* copy = nullptr;
    if (!utility->duplicate_atom(node, &copy))
        return nullptr;
    INTERNAL_ASSERT_TEXT(copy != nullptr, "dup_ff");
    ztk_debug_print("Created duplicate %d (%s)", copy->get_id(), copy->get_string_hpath().c_str());
    return copy;
}

CDB_ATOM_OTERM* ZTK_RR_FSYN_IMPL::duplicate_ff(AMM_ATOM_MOD_UTILITY* utility, CDB_ATOM_OTERM* ff) const
{
    INTERNAL_ASSERT_TEXT(utility != nullptr, "amu");
    INTERNAL_ASSERT_TEXT(ff != nullptr, "ff");
    CDB_ATOM_NODE* node = ff->get_my_node();
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    ztk_debug_print("ZTK_RR_FSYN: duplicate_ff %d %d", node->get_id(), ff->get_any_usage_as());
    CDB_ATOM_NODE* copy = ztk_rr_duplicate_atom(utility, node);
    if (!copy)
        return nullptr;
    // Finds the output of the copy that matches the one being duplicated, so that loads can move
    // from one to the other.
    CDB_ATOM_OTERM* copy_oterm = copy->get_output_term_by_type(ff->get_any_usage_as(), 0);
    INTERNAL_ASSERT_TEXT(copy_oterm != nullptr, "dup_oterm");
    return copy_oterm;
}

// Works in two passes: the first collects slow registers in order of urgency, the second splits
// their loads among copies until the limit is reached. The caller's list must arrive empty,
// because everything in it is added to the netlist at the end.
void ZTK_RR_FSYN_IMPL::custom_ff_duper(CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap,
                                       std::vector<CDB_ATOM_NODE*>* added_nodes)
{
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    INTERNAL_ASSERT_TEXT(chip != nullptr, "chip");
    INTERNAL_ASSERT_TEXT(cap != nullptr, "cap");
    INTERNAL_ASSERT_TEXT(added_nodes != nullptr, "added_nodes");
    const SWITCHES switches;
    const ZTK_RR_DEVICE_SCOPE device(chip->get_part_enum());
    AMM_ATOM_MOD_UTILITY* utility = m_amm->create_utility(AMM_ALGORITHM_DUPLICATION);
    INTERNAL_ASSERT_TEXT(utility != nullptr, "amu");
    utility->set_operation(AMM_OPERATION_FSYN_SOLO_DUP);
    if (m_debug)
        m_amm->dump("amm_fsyn_debug.dump");
    CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");

    // The order of the set spends the limited number of copies on the worst slack ratios first.
    // Collecting beforehand also keeps the walk over the nodes apart from the changes.
    std::set<ZTK_RR_SR_OTERM_PAIR> candidates;
    int num_ffs = 0;
    int num_duplicable = 0;
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        if (!node->is_ff())
            continue;
        ++num_ffs;
        if (!can_duplicate_ff(node))
            continue;
        ++num_duplicable;
        std::vector<CDB_ATOM_ITERM*> fanouts;
        CDB_ATOM_OTERM* oterm = collect_fanout_iterms(node, &fanouts);
        if (!oterm || fanouts.empty())
            continue;
        const ZTK_RR_FANOUT_TIMING timing = get_fanout_timing(fanouts);
        // Both measures must show a failing load. With the default of 0, that means a ratio below
        // 1.0 and a negative slack.
        if (timing.worst_ratio < 1.0 && timing.min_slack < switches.min_output_slack)
            candidates.insert({oterm, timing.worst_ratio});
    }
    ztk_debug_print("FSYN_SOLO: %d of %d FFs are duplicable", num_duplicable, num_ffs);

    // By default all loads are shared out. With the switch set, only loads whose slack is at most
    // min_output_slack form groups.
    const int threshold = switches.leave_passing_output_paths_alone ? switches.min_output_slack : k_largest_int;
    int num_copies = 0;
    for (const ZTK_RR_SR_OTERM_PAIR& candidate : candidates) {
        // Makes a limit of 0 stop before the first register; the check at the end of the loop
        // comes only after copies have been made.
        if (switches.max_dups < 1)
            break;
        CDB_ATOM_OTERM* ff_oterm = candidate.oterm;
        INTERNAL_ASSERT_TEXT(ff_oterm != nullptr, "ff_oterm");
        CDB_ATOM_NODE* node = ff_oterm->get_my_node();
        INTERNAL_ASSERT_TEXT(node != nullptr, "node");
        std::vector<CDB_ATOM_ITERM*> fanouts;
        // The call inside the assertion also fills the list of loads, so it is more than a check.
        // The loads are read again because work on an earlier candidate may have changed them.
        INTERNAL_ASSERT_TEXT(ff_oterm == collect_fanout_iterms(node, &fanouts), "ff_oterm == temp_oterm");
        if (fanouts.empty())
            continue;
        const ZTK_RR_FANOUT_BOX box = get_fanout_bbox(fanouts);
        const int input_slack = get_min_input_slack(node, switches.min_iterm_slack);
        const int output_slack = get_fanout_timing(fanouts).min_slack;
        // The longer side of the box, counted in locations with both ends included.
        const int extent = std::max(box.x_max - box.x_min + 1, box.y_max - box.y_min + 1);
        // Three conditions must hold at once: loads far apart, spare time on the inputs, and a
        // failing output. With the defaults, an extent of 50, input slack 801 and output slack
        // -120 go ahead, while an extent of 20 is skipped.
        if (extent <= switches.min_span || input_slack < switches.min_iterm_slack ||
            output_slack >= switches.min_output_slack)
            continue;

        std::vector<int> groups;
        const int nd = group_fanouts(threshold, box, fanouts, &groups, switches.min_span);
        ztk_debug_print("Duplicating FF %d with input_slack=%d, output_slack=%d, fanout=%u, num_dups=%d (%s)",
                        node->get_id(), input_slack, output_slack, static_cast<unsigned>(fanouts.size()), nd,
                        node->get_string_hpath().c_str());
        INTERNAL_ASSERT_TEXT(groups.size() == fanouts.size(), "ni == pid.size()");
        // Follows from the test above: an output slack below the minimum means that at least one
        // load is under the threshold and forms a group.
        INTERNAL_ASSERT(nd > 0);
        // Indexed by group number, so it needs one entry for each group in order.
        std::vector<CDB_ATOM_OTERM*> drivers;
        // Three groups need two copies when the original serves group 0. They need three when
        // passing loads are left alone, because the original then stays with those.
        int first_copy = 0;
        if (!switches.leave_passing_output_paths_alone) {
            // The original keeps the first group, and is free to move towards it.
            drivers.push_back(ff_oterm);
            CUT_UTIL::unplace_postfit_node(node, true);
            first_copy = 1;
        }
        for (int group = first_copy; group < nd; ++group) {
            CDB_ATOM_OTERM* copy = duplicate_ff(utility, ff_oterm);
            // A null goes in as well. Without it, later copies would slip to lower indices and
            // take the loads of the wrong group.
            drivers.push_back(copy);
            if (!copy) {
                ztk_debug_print("AMU failed to duplicate the FF: %d %s", node->get_id(),
                                node->get_string_hpath().c_str());
                continue;
            }
            CDB_ATOM_NODE* copy_node = copy->get_my_node();
            INTERNAL_ASSERT_TEXT(copy_node != nullptr, "nn");
            if (HDB_INSTANCE_NAME* copy_name = copy->get_instance_name(); copy_name && ff_oterm->get_instance_name())
                copy_name->duplicate_options_of(ff_oterm->get_instance_name());
            // The copy gives up any location, so that it can be placed near the loads it is about
            // to receive.
            CUT_UTIL::unplace_postfit_node(copy_node, true);
            added_nodes->push_back(copy_node);
            ++num_copies;
        }
        for (std::size_t i = 0; i < fanouts.size(); ++i) {
            CDB_ATOM_ITERM* iterm = fanouts[i];
            INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
            const int group = groups[i];
            // This load meets its timing and shares no slot with a critical one, so it keeps its
            // present source.
            if (group < 0 && switches.leave_passing_output_paths_alone)
                continue;
            INTERNAL_ASSERT_TEXT(group >= 0, "p >= 0");
            INTERNAL_ASSERT_TEXT(group < nd, "p < nd");
            INTERNAL_ASSERT_TEXT(iterm->get_source() != nullptr, "src_oterm");
            CDB_ATOM_OTERM* driver = drivers[static_cast<std::size_t>(group)];
            // When a copy failed, driver is null and the loads of that group stay connected as
            // they were. The comparison is with the load's actual source, which may be the router
            // duplicate; such loads are moved even when the original is their driver.
            if (driver && driver != iterm->get_source()) {
                iterm->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
                driver->insert_fanout(iterm);
            }
        }
        // Tested between registers, so the loads of one register are never left half divided. The
        // limit can be passed for that reason: after 98 copies, a register with 5 groups adds 4 by
        // default, and the work ends at 102.
        if (num_copies >= switches.max_dups)
            break;
    }
    ztk_debug_print("custom_ff_duper created %d FFs", num_copies);
    // Until this point the copies are known only through the list and their connections.
    for (CDB_ATOM_NODE* added : *added_nodes)
        netlist->add_node(added);
    m_amm->destroy_utility(utility);
}

// Looks for the duplicate among the other loads of the register's data source, which avoids a
// search through the whole netlist. A match needs both the router's bit and the expected name.
CDB_ATOM_NODE* ZTK_RR_FSYN_IMPL::find_router_dup(const CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "node");
    if (is_router_duplicate(node))
        return nullptr;
    const HDB_INSTANCE_NAME* name = node->get_instance_name();
    INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
    // If no such name exists there can be no match, and the loads need not be read.
    const HDB_INSTANCE_NAME* duplicate_name = name->find_synthesized_name(k_router_duplicate_suffix);
    if (!duplicate_name)
        return nullptr;
    CDB_ATOM_NODE* router_dup = nullptr;
    for (const DB_INPUT_PORT_TYPE port : k_duplicate_inputs) {
        const CDB_ATOM_ITERM* iterm = node->get_input_term_by_type(port);
        if (!iterm || !iterm->get_source())
            continue;
        for (const CDB_ATOM_ITERM* fanout : iterm->get_source()->fanouts()) {
            CDB_ATOM_NODE* destination = fanout->get_my_node();
            INTERNAL_ASSERT_TEXT(destination != nullptr, "dest_node");
            // Names are compared by address, not by text. The search runs on after a match, so the
            // last one found is returned.
            if (is_router_duplicate(destination) && destination->get_instance_name() == duplicate_name)
                router_dup = destination;
        }
    }
    if (m_debug)
        ztk_debug_print("find_router_dup %d -> %d (%s -> %s)", node->get_id(), router_dup ? router_dup->get_id() : -1,
                        node->get_string_hpath().c_str(), router_dup ? router_dup->get_string_hpath().c_str() : "null");
    return router_dup;
}

// A register that was duplicated takes back the loads that the router had given a duplicate of it.
void ZTK_RR_FSYN_IMPL::undo_router_dups(const std::vector<CDB_ATOM_NODE*>* added_nodes, const IDU_PARTITION* partition,
                                        CDB_CHIP_DB_ENTRY* chip) const
{
    INTERNAL_ASSERT_TEXT(m_amm != nullptr, "m_amm");
    INTERNAL_ASSERT_TEXT(added_nodes != nullptr, "v");
    INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
    INTERNAL_ASSERT_TEXT(chip != nullptr, "chip");
    AMM_ATOM_MOD_UTILITY* utility = m_amm->create_utility(AMM_ALGORITHM_DUPLICATION);
    INTERNAL_ASSERT_TEXT(utility != nullptr, "amu");
    m_amm->destroy_utility(utility);
    CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    // Keeps the new copies from being taken for originals, since the path of one copy could be the
    // beginning of another's.
    const std::set<const CDB_ATOM_NODE*> added(added_nodes->begin(), added_nodes->end());
    // The registers that may be an original, by the signal that feeds them, each source read once. Router duplicates
    // are never among them, so deleting one leaves the lists right.
    std::unordered_map<const CDB_ATOM_OTERM*, std::vector<std::pair<CDB_ATOM_NODE*, std::string>>> originals_fed_by;
    const auto originals_of = [&](const CDB_ATOM_OTERM* source) -> const auto&
    {
        // The entry is new only on the first request for a source, so its loads are read and their
        // paths built once, however many copies share that source.
        auto [entry, is_new] = originals_fed_by.try_emplace(source);
        if (is_new)
            for (const CDB_ATOM_ITERM* sibling : source->fanouts()) {
                CDB_ATOM_NODE* candidate = sibling->get_my_node();
                if (!candidate->is_ff() || added.count(candidate) || is_router_duplicate(candidate))
                    continue;
                const HDB_INSTANCE_NAME* candidate_name = candidate->get_instance_name();
                INTERNAL_ASSERT_TEXT(candidate_name != nullptr, "iname");
                entry->second.emplace_back(candidate, candidate_name->get_short_hpath(HDB_HPATH_DISPLAY));
            }
        return entry->second;
    };
    int changes = 0;
    for (const CDB_ATOM_NODE* copy : *added_nodes) {
        INTERNAL_ASSERT_TEXT(copy != nullptr, "node");
        const HDB_INSTANCE_NAME* copy_name = copy->get_instance_name();
        INTERNAL_ASSERT_TEXT(copy_name != nullptr, "iname");
        const std::string copy_path = copy_name->get_short_hpath(HDB_HPATH_DISPLAY);
        for (const DB_INPUT_PORT_TYPE port : k_duplicate_inputs) {
            // The port is looked up only if the copy implements it. A port without a source has no
            // sibling loads to search.
            const CDB_ATOM_ITERM* iterm = copy->implements(port) ? copy->get_input_term_by_type(port) : nullptr;
            if (!iterm || !iterm->get_source())
                continue;
            CDB_ATOM_NODE* original = nullptr;
            std::size_t original_length = 0;
            for (const auto& [candidate, path] : originals_of(iterm->get_source())) {
                // The original is known by its name: among registers with the same source, the
                // longest path that is a true beginning of the copy's path wins. For the copy
                // "a|r1~x", both "a|r" and "a|r1" fit, and "a|r1" is taken.
                if (path.size() < copy_path.size() && copy_path.compare(0, path.size(), path) == 0 &&
                    path.size() > original_length) {
                    original = candidate;
                    original_length = path.size();
                }
            }
            if (!original)
                continue;
            // With several copies of one original, the first removes the router duplicate. The
            // later ones find none, because its inputs no longer hang on the source that is
            // searched.
            CDB_ATOM_NODE* router_dup = find_router_dup(original);
            if (!router_dup)
                continue;
            INTERNAL_ASSERT_TEXT(original != router_dup, "original_ff != router_dup");
            ztk_debug_print("Found original FF %d %s", original->get_id(), original->get_string_hpath().c_str());
            ztk_debug_print("Found router FF %d %s", router_dup->get_id(), router_dup->get_string_hpath().c_str());
            // The loads move over before anything is deleted, so that none is left without a
            // driver. These are the loads still on the router duplicate, such as passing ones left
            // alone earlier.
            for (CDB_ATOM_OTERM* oterm : router_dup->oterms()) {
                CDB_ATOM_OTERM* original_oterm = original->get_output_term_by_type(oterm->get_any_usage_as());
                INTERNAL_ASSERT_TEXT(original_oterm != nullptr, "oo");
                original_oterm->adopt_fanouts(oterm);
            }
            // Takes the node off its sources' load lists, which would otherwise still lead to it
            // after it is freed.
            for (CDB_ATOM_ITERM* input : router_dup->iterms())
                input->disconnect_from_source(CDB_ATOM_ITERM::OPEN);
            // The order matters: the node leaves the netlist, then the block map if the chip has
            // one, and is freed last, as both earlier steps still need the pointer.
            netlist->delete_node(router_dup);
            if (U2B_BCM_NETLIST* block_map = chip->get_bcm_netlist())
                block_map->detach_cdb_atom_node(router_dup);
            CDB_ATOM_NODE::delete_node(router_dup);
            ++changes;
        }
    }
    ztk_debug_print("undo_router_dups made %d changes", changes);
}
