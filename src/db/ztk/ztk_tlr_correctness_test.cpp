/*
 * Compares a finished fit with the region assignments of the compiled project. work() first rules
 * out families, parts and compiles that cannot be tested, then builds one FLOORPLAN_CHECK, whose
 * constructor pairs the fit's region records with the project's regions and notes which of them
 * hold no atom. The region pass must run before the netlist pass, because it settles which empty
 * regions the latter may skip. The netlist pass compares the region the fit gave an atom with the
 * one its name resolves to, then its location with the placed rectangles. Both passes stop at the
 * first failure.
 */
#include "db/ztk/ztk_tlr_correctness_test.h"

#include "db/ztk/ztk_tlr_membership_exceptions.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/tsu_chip.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_util.h"

namespace {

constexpr int k_no_region = CDB_DFP_RESULT::k_no_region;

TSU_RECT rect_of(const CDB_DFP_RESULT_XR& record)
{
    return {{record.origin_x, record.origin_y, record.width, record.height}};
}

// The name on the preferred output goes before the atom's own. The result may be null, which
// path_of turns into an empty string for the log.
const HDB_INSTANCE_NAME* name_of(const CDB_ATOM_NODE& atom)
{
    const CDB_ATOM_OTERM* output = atom.get_preferred_oterm();
    return output && output->get_instance_name() ? output->get_instance_name() : atom.get_instance_name();
}

std::string path_of(const CDB_ATOM_NODE& atom)
{
    return name_of(atom) ? name_of(atom)->get_short_hpath() : "";
}

// A buffer is judged by its pad and any other atom by itself, so a buffer and its pad get the same
// answer. An atom for which no pad is found is not reserved.
bool is_reserved_pin(const CDB_ATOM_NODE& atom)
{
    const CDB_ATOM_NODE* pad = atom.is_io_ibuf() || atom.is_io_obuf() ? CUT_ATOM_IO::get_pad_from_buffer(&atom) : &atom;
    return pad && pad->is_io_pad() && pad->get_or(CGA_ENUM_IO_RESERVED_TYPE, 0) != 0;
}

/// Such an atom stays where the previous fit put it, whatever its membership is now.
bool keeps_previous_placement(const CDB_ATOM_NODE& atom)
{
    const BPM_BOUNDARY_PORT_MANAGER* manager = CUT_UTIL::get_boundary_port_manager();
    const int pid = manager ? manager->get_node_partition(&atom) : BPM_OPEN;
    // Without a boundary port manager no atom has a partition, so none is exempt.
    if (pid == BPM_OPEN)
        return false;
    const BPM_PARTITION& partition = manager->get_partition(pid);
    // The level alone does not decide. A partition at one of these levels still gets no exemption
    // when its source is one of the three excluded below.
    const bool asks_for_it = partition.level == BPM_PRESERVE_PLACEMENT || partition.level == BPM_PRESERVE_ROUTING ||
                             partition.level == BPM_PRESERVE_ROUTING_AND_TILES;
    return asks_for_it && partition.source != BPM_PARTITION_SOURCE_DESIGN_FILES &&
           partition.source != BPM_PARTITION_SOURCE_POST_SYNTHESIS && partition.source != BPM_PARTITION_SOURCE_EMPTY;
}

/// One run of the test.
class FLOORPLAN_CHECK {
public:
    // The check keeps references and pointers into the region manager and the chip's databases, so
    // these must outlive it. The netlist and the fit result are dereferenced here and must exist.
    FLOORPLAN_CHECK(const TSU_REGION_MANAGER& regions, const CDB_CHIP_DB_ENTRY& chip)
        : m_regions(regions), m_netlist(*chip.get_atom_netlist()), m_floorplan(*chip.get_dfp_result()),
          m_base_family(DEV_FAMILY_MANAGER().get_base_family_enum(regions.get_project_info()->get_family_enum())),
          m_resolver(regions)
    {
        initialize_0x0_tlr_list();
    }

    // Stops at the first region that fails, which leaves is_empty unsettled for the regions after
    // it. The netlist pass should therefore follow only a successful run.
    bool region_consistency_check()
    {
        return std::ranges::all_of(m_placed, [this](PLACED_REGION& placed) {
            // The constructor set the flag for a region without atoms. It stays set only where the
            // fitter also chose the size, so an empty region of fixed size still takes part in the
            // containment checks of the netlist pass.
            placed.is_empty = placed.is_empty && placed.region->is_auto_size();
            // Evaluated before the origin or parent check rather than joined to it by a
            // short-circuit, so that a region wrong in both respects logs both findings.
            const bool size_holds = check_size(placed);
            return (placed.is_top_level() ? check_origin(placed) : check_parent(placed)) && size_holds;
        });
    }

    bool check_netlist()
    {
        TSU_CHIP* m_tsu_chip = TSU_CHIP::get_instance(TSU_STORAGE_TYPE_COMPILED);
        INTERNAL_ASSERT(m_tsu_chip);
        // The chip map and the ignored atoms have to be in place before the walk over the netlist,
        // since the checks of each atom read them.
        m_chip_map = m_tsu_chip->get_chip_map();
        INTERNAL_ASSERT(m_chip_map);
        m_ignored = identify_ignore_membership_nodes(&m_netlist, m_base_family);
        const DEV_DIE_INFO& die = load_die(m_tsu_chip->get_part_enum());

        // Where the project supports this feature, pins skip the membership check as well as the
        // containment check.
        const bool pins_are_exempt = m_regions.get_project_info()->get_support_level_for_feature(
                                         TSU_FEATURE_PINS_IGNORE_REGIONS) == TSU_SUPPORTED;
        return std::all_of(m_netlist.begin(), m_netlist.end(), [&](const CDB_ATOM_NODE* atom) {
            return CUT_LCELL_UTIL::atom_is_router_created_wire(atom) ||
                   (pins_are_exempt && (atom->is_input() || atom->is_output() || atom->is_bidir())) ||
                   check_atom_correctness(*atom, die.get_location(atom->get_location_index()));
        });
    }

private:
    /// A rectangular region that the fit has placed.
    struct PLACED_REGION {
        const CDB_DFP_RESULT_XR* record;
        const TSU_REGION* region;
        bool is_empty; // no atom belongs to it, and the fitter chose its size

        // Such a region has no parent rectangle to lie in, so its absolute origin is checked
        // instead of its offset.
        bool is_top_level() const { return region->get_parent_id() <= TSU_ROOT_ID; }
    };

    // The current device is shared through DMGR_UTILITY, and the part matters only when there is
    // none yet. The placement data is loaded here, before check_netlist asks for locations by
    // index.
    static const DEV_DIE_INFO& load_die(DEV_PART_ENUM part)
    {
        if (!DMGR_UTILITY::get_current_device())
            DMGR_UTILITY::create_device(part);
        const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
        INTERNAL_ASSERT(dev_device);
        DEV_DIE_INFO* die_info = dev_device->get_die_info();
        INTERNAL_ASSERT(die_info);
        die_info->load_data(DEV_DIE_INFO_TYPE_PLACE);
        return *die_info;
    }

    // Fills the two id maps and the list of placed regions. The maps take in every record, even
    // one that is unplaced or not rectangular, because membership is compared for those too; only
    // the geometric checks are limited to m_placed.
    void initialize_0x0_tlr_list()
    {
        // The region ids that the fit gave to atoms. A record whose id is not among them holds no
        // atom.
        std::set<int> occupied;
        for (const CDB_ATOM_NODE* atom : m_netlist)
            occupied.insert(m_floorplan.get_atom_tlr_id(atom->get_id()));
        for (const CDB_DFP_RESULT_XR& record : m_floorplan.get_results()) {
            // The name is the only link between a record and its region, so a record whose name
            // the region manager does not know trips the assertion.
            const TSU_REGION* m_tsu_region = m_regions.get_region_by_name(record.name);
            INTERNAL_ASSERT(m_tsu_region);
            m_region_of_record[record.id] = m_tsu_region->get_id();
            m_record_of_region[m_tsu_region->get_id()] = record.id;
            if (m_tsu_region->is_rectangular() && record.is_region_placed())
                m_placed.push_back({&record, m_tsu_region, !occupied.contains(record.id)});
        }
    }

    // A size left to the fitter cannot be wrong. Otherwise both extents must match exactly: a
    // region assigned as 10 by 5 fails when the fit made it 10 by 6.
    static bool check_size(const PLACED_REGION& placed)
    {
        const auto& [record, region, is_empty] = placed;
        if (region->is_auto_size() ||
            (record->width == region->get_x_extent() && record->height == region->get_y_extent()))
            return true;
        DEBUG_PRINTF("Region %s failed size consistency. Got (%d,%d) expected (%d,%d)", record->name.c_str(),
                     record->width, record->height, region->get_x_extent(), region->get_y_extent());
        return false;
    }

    // For regions directly under the root. A floating region may lie anywhere, so its origin is
    // not compared.
    static bool check_origin(const PLACED_REGION& placed)
    {
        const auto& [record, region, is_empty] = placed;
        const int x = region->get_x(TSU_ORIGIN_ABSOLUTE);
        const int y = region->get_y(TSU_ORIGIN_ABSOLUTE);
        if (region->is_floating() || (record->origin_x == x && record->origin_y == y))
            return true;
        DEBUG_PRINTF("Region %s failed origin consistency. Got (%d,%d) expected (%d,%d)", record->name.c_str(),
                     record->origin_x, record->origin_y, x, y);
        return false;
    }

    // Checks two things: the rectangle lies wholly within its parent's, and a region that does not
    // float keeps its assigned offset from the parent. The parent needs a record in the fit as
    // well.
    bool check_parent(const PLACED_REGION& placed) const
    {
        const auto& [record, region, is_empty] = placed;
        const CDB_DFP_RESULT_XR* parent_tlr =
            m_floorplan.get_dfp_result_xr(m_regions.get_region_by_id(region->get_parent_id())->get_name());
        INTERNAL_ASSERT(parent_tlr);
        const bool is_inside = rect_of(*parent_tlr).contains(rect_of(*record));
        if (!is_inside) {
            DEBUG_PRINTF("Region %s failed parent consistency. It is not within its parent: %s", record->name.c_str(),
                         parent_tlr->name.c_str());
        }

        // The offset is measured from where the fit put the parent, so a child stays correct when
        // its parent moves. With the parent at (10,20) and the child at (14,25) it is (4,5), which
        // must equal the assigned relative origin.
        const int dx = record->origin_x - parent_tlr->origin_x;
        const int dy = record->origin_y - parent_tlr->origin_y;
        const int x = region->get_x(TSU_ORIGIN_RELATIVE);
        const int y = region->get_y(TSU_ORIGIN_RELATIVE);
        // An offset that holds does not excuse a child that sticks out of its parent, so the
        // result is is_inside and not true.
        if (region->is_floating() || (dx == x && dy == y))
            return is_inside;
        DEBUG_PRINTF(
            "Region %s failed parent consistency. Relative placement assginment not preserved. Parent: %s\nGot "
            "(%d,%d), Expected (%d,%d)",
            record->name.c_str(), parent_tlr->name.c_str(), dx, dy, x, y);
        return false;
    }

    bool check_atom_correctness(const CDB_ATOM_NODE& atom, const DEV_LOCATION& location) const
    {
        const int x = location[DEV_LOCATION_X];
        const int y = location[DEV_LOCATION_Y];
        const TSU_CHIP_RESOURCE* resource = m_chip_map->get_resource(x, y);
        // A block that spans several locations is tested with its whole box, any other atom as a
        // single cell at its own location.
        const TSU_RECT area = resource && resource->is_multi_location() ? resource->box : TSU_RECT{{x, y, 1, 1}};
        const int result_id = m_floorplan.get_atom_tlr_id(atom.get_id());
        // Membership comes first, and a failure there skips the rectangles. Empty regions of
        // automatic size are left out, since they guard no logic and their place was the fitter's
        // choice.
        return check_membership(atom, result_id) && std::ranges::all_of(m_placed, [&](const PLACED_REGION& placed) {
                   return placed.is_empty || check_containment(atom, area, result_id, placed);
               });
    }

    /// The id of the record of the region that the assignments put the atom in.
    int find_membership(const CDB_ATOM_NODE& atom, e_TSU_RESOURCE_TYPE resource) const
    {
        // No match, an atom on the ignore list and a region without a record in the fit all give
        // k_no_region, which check_membership never treats as a failure.
        const auto match = m_resolver.resolve_to_member_of(name_of(atom), resource);
        if (!match || m_ignored.contains(&atom))
            return k_no_region;
        // One block may hold the slices of several instances, so only a membership by the atom's own name binds it.
        const bool is_shared_block = resource == TSU_RESOURCE_MEMORY || resource == TSU_RESOURCE_DSP;
        const auto record = m_record_of_region.find(match->member->region_id);
        // The names are compared by pointer, so a match found through another name, such as that
        // of an enclosing instance, does not bind a memory or DSP atom.
        if (record == m_record_of_region.end() || (is_shared_block && match->matched_name != name_of(atom)))
            return k_no_region;
        return record->second;
    }

    // Fails only when the assignments name a region, the fit chose another or none, and no
    // exemption applies. With membership 3 and result 5 the atom fails unless it is a known
    // exception; with no membership and result 5 the difference is logged and accepted.
    bool check_membership(const CDB_ATOM_NODE& atom, int result_id) const
    {
        static const CFG_READ_ONCE<bool> s_lenient("tlr_correctness_lenient");
        static const CFG_READ_ONCE<bool> s_zic_awareness("tlr_correctness_zic_awareness", true);

        const e_TSU_RESOURCE_TYPE resource = CUT_UTIL::get_resource_type(&atom);
        int membership_id = find_membership(atom, resource);
        // An atom held by its earlier placement is treated as having no membership. It then passes
        // silently if the fit put it in no region, and with a log entry if it did.
        if (membership_id != result_id && membership_id != k_no_region && s_zic_awareness &&
            keeps_previous_placement(atom))
            membership_id = k_no_region;
        if (membership_id == result_id)
            return true;

        DEBUG_PRINTF("Atom %d %s DFP assignment not consistent with string matching. DFP: %d, MR: %d  Resource: %d",
                     atom.get_id(), path_of(atom).c_str(), result_id, membership_id, static_cast<int>(resource));
        // Writes the names behind the two ids. An id without a record adds no line.
        for (const int id : {result_id, membership_id}) {
            if (const CDB_DFP_RESULT_XR* record = m_floorplan.get_dfp_result_xr(id))
                DEBUG_PRINTF("%d %s", id, record->name.c_str());
        }
        return s_lenient || membership_id == k_no_region ||
               is_known_ts_member_exception(&atom, result_id, m_base_family);
    }

    // The atom's own region needs only to overlap it, so a large block may cross the edge. Any
    // other region is a matter for trespasses().
    bool check_containment(const CDB_ATOM_NODE& atom, const TSU_RECT& area, int result_id,
                           const PLACED_REGION& placed) const
    {
        const TSU_RECT rect = rect_of(*placed.record);
        const bool is_own = placed.record->id == result_id;
        if (is_own ? ZTK_TLR_CORRECTNESS_TEST::check_atom_tlr_pair(area, rect, {}, false)
                   : !trespasses(atom, area, result_id, placed))
            return true;
        DEBUG_PRINTF(is_own ? "Error: Atom %s at (%d,%d) is not contained in assigned (string matched) TLR - %s "
                              "(%d,%d,%d,%d)\tResource Dim:(%d,%d)"
                            : "Error: Atom %s at (%d,%d) is in un-related reserved TLR - %s (%d,%d,%d,%d)\tResource "
                              "Dim:(%d,%d)",
                     path_of(atom).c_str(), area.x, area.y, placed.record->name.c_str(), rect.x, rect.y, rect.width,
                     rect.height, area.width, area.height);
        return false;
    }

    // Only a reserved region can be trespassed on, and neither reserved pins nor atoms of that
    // region or of one nested in it count as intruders.
    bool trespasses(const CDB_ATOM_NODE& atom, const TSU_RECT& area, int result_id, const PLACED_REGION& placed) const
    {
        if (!placed.region->is_reserved() || is_reserved_pin(atom))
            return false;
        const auto own = m_region_of_record.find(result_id);
        // An atom that the fit put in no region gets the invalid id, which has no ancestors and so
        // earns no exemption in the next test.
        const int atom_region = own == m_region_of_record.end() ? TSU_INVALID_ID : own->second;
        if (ZTK_TLR_CORRECTNESS_TEST::is_in_allowed_reserved_list(m_regions, atom_region, placed.region->get_id()))
            return false;

        // The root, and a parent that was left to the fitter, have no rectangle that could limit the comparison.
        const TSU_REGION* parent = m_regions.get_region_by_id(placed.region->get_parent_id());
        const TSU_RECT bounds = parent ? parent->get_polygon(TSU_POLYGON_REGION)->get_bounding_box() : TSU_RECT();
        // Partial overlap is no trespass. The reserved region must cover the whole atom, or all of
        // it that lies within the parent's bounds.
        return ZTK_TLR_CORRECTNESS_TEST::check_atom_tlr_pair(
            area, rect_of(*placed.record), bounds.is_empty() ? std::nullopt : std::optional(bounds), true);
    }

    const TSU_REGION_MANAGER& m_regions;
    const CDB_ATOM_NETLIST& m_netlist;
    const CDB_DFP_RESULT& m_floorplan;
    DEV_FAMILY_ENUM m_base_family;
    TSU_MEMBER_RESOLUTION m_resolver;
    // Null until check_netlist() sets it.
    const TSU_CHIP_MAP* m_chip_map = nullptr;
    std::vector<PLACED_REGION> m_placed;
    // The fit numbers its regions otherwise than the region manager does.
    std::map<int, int> m_region_of_record;
    // The inverse of the map above: it leads from the region a name resolves to, to the id that
    // the fit uses.
    std::map<int, int> m_record_of_region;
    std::unordered_set<const CDB_ATOM_NODE*> m_ignored;
};

// Logs the closing line and hands the verdict through, so that each exit of work() is a single
// return.
bool finish(bool passed, const char* line)
{
    DEBUG_PRINTF("%s", line);
    return passed;
}

} // namespace

bool ZTK_TLR_CORRECTNESS_TEST::work() const
{
    DEBUG_PRINTF("STARTING CORRECTNESS TEST");
    const TSU_REGION_MANAGER* tsu_region_manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(tsu_region_manager);
    const TSU_PROJECT_INFO& project = *tsu_region_manager->get_project_info();
    // From here to the fit status, a condition that rules the test out counts as a pass, so true
    // does not prove that anything was compared.
    if (!DEV_FAMILY_MANAGER().has_new_ddb_support(project.get_family_enum()))
        return finish(true, "Unsupported family. Skipping correctness test");
    if (!TSU_CHIP_MAP::is_part_supported(project.get_part_enum()))
        return finish(true, "TSU chip map not supported for device. Skipping correctness test");

    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "hdb_mgr");
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = HDB_NAME_MGR::get_cap_inst();
    if (!cap_inst->test_compile_status(HDB_STATUS_FITTED))
        return finish(true, "Fitter failed. Skipping correctness test");
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap_inst);
    INTERNAL_ASSERT(db_entries);
    const CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip_entry);
    INTERNAL_ASSERT_TEXT(chip_entry->get_atom_netlist(), "atom_netlist");

    DEBUG_PRINTF("Start init member resolver");
    // The constructor dereferences the netlist, hence the assertion on it above.
    FLOORPLAN_CHECK check(*tsu_region_manager, *chip_entry);
    DEBUG_PRINTF("XRU resolver init done");

    DEBUG_PRINTF("Starting Region Consistency Test");
    if (!check.region_consistency_check())
        return finish(false, "Failed Region Consistency Test");
    DEBUG_PRINTF("Passed Region Consistency Test");

    DEBUG_PRINTF("Starting correctness tests on netlist");
    if (!check.check_netlist())
        return finish(false, "Failed correcteness test on netlist");
    return finish(true, "PASSED CORRECTNESS TEST SUCCESSFULLY");
}

// Example with relative set: an atom over columns 4 to 7 and a region over columns 0 to 5 share
// columns 4 and 5. If the parent also ends at column 5, that is all of the atom within the parent
// and the answer is true. Without a parent the region would have to contain columns 4 to 7, so it
// is false.
bool ZTK_TLR_CORRECTNESS_TEST::check_atom_tlr_pair(const TSU_RECT& atom, const TSU_RECT& region,
                                                   const std::optional<TSU_RECT>& parent, bool relative)
{
    const std::optional<TSU_RECT> common = atom.intersect(region);
    if (!relative || !common)
        return common.has_value();
    return parent ? common == atom.intersect(*parent) : region.contains(atom);
}

// Climbs from the atom's region through its parents until it meets the reserved region or runs out
// of ancestors. If region 7 lies in region 3, an atom of 7 is allowed in 3, but an atom of 3 is
// not allowed in 7.
bool ZTK_TLR_CORRECTNESS_TEST::is_in_allowed_reserved_list(const TSU_REGION_MANAGER& regions, int atom_region,
                                                           int reserved_region)
{
    while (atom_region != TSU_INVALID_ID && atom_region != reserved_region)
        atom_region = regions.get_region_by_id(atom_region)->get_parent_id();
    return atom_region == reserved_region;
}

// Allows an atom without a region, one in the reserved region or nested in it, and one outside the
// parent's subtree. If parent 1 holds the reserved region 2 and its sibling 3, an atom of 3 is
// refused, while an atom whose ancestors do not include 1 is allowed.
bool ZTK_TLR_CORRECTNESS_TEST::is_in_allowed_lim_reserved_list(const TSU_REGION_MANAGER& regions, int atom_region,
                                                               int reserved_region)
{
    const int parent = regions.get_region_by_id(reserved_region)->get_parent_id();
    return atom_region == TSU_INVALID_ID || is_in_allowed_reserved_list(regions, atom_region, reserved_region) ||
           !is_in_allowed_reserved_list(regions, atom_region, parent);
}
