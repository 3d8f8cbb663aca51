// What the partial-reconfiguration utility answers about partitions, atoms, terminals and routing elements.
#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_bits_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/tsu_region.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

namespace {

// Preset before the cached lookup in get_cached_postfit_gid(), so that a lookup that reports
// success without supplying an id is still caught.
constexpr std::uint32_t k_illegal_global_id = 0xFFFFFFFF;

// The input ports of a primitive type that keep their connection across a region boundary; every other port of the
// type is excluded. A type with no row here excludes nothing.
struct EXCLUDED_PORTS_ROW {
    std::initializer_list<int> types;
    // When this is set, kept_ports is not consulted.
    bool all_ports; // every port of these types is excluded
    std::initializer_list<int> kept_ports;
};

// The search stops at the first row that lists the type, so a type belongs in one row only. For
// type 378 the third row applies: port 33 is kept and port 7 is excluded, although the second row
// keeps port 7 for its own types.
constexpr std::array k_excluded_ports = {
    EXCLUDED_PORTS_ROW{{190, 376}, true, {}},
    EXCLUDED_PORTS_ROW{{191, 192, 377, 379}, false, {6, 7}},
    EXCLUDED_PORTS_ROW{{193, 378}, false, {6, 33, 34}},
    EXCLUDED_PORTS_ROW{{230}, false, {33, 34, 37, 38, 88, 89, 100, 101}},
};

// Kinds of routing element that are global (clock) wires.
constexpr std::array k_global_wire_elements = {294, 609, 610, 612, 613, 614, 659, 867, 1015, 1016, 1023, 1024};

bool contains(std::initializer_list<int> values, int value)
{
    return std::ranges::find(values, value) != values.end();
}

} // namespace

// Null when no output was recorded for the port. If several outputs map to one port,
// record_boundary_ports() leaves the last one it visited.
CDB_ATOM_OTERM* FITCC_PR_UTILITY_IMPL::get_boundary_port_driver(int port) const
{
    const auto it = m_boundary_port_drivers.find(port);
    return it == m_boundary_port_drivers.end() ? nullptr : it->second;
}

// A partition that is a member of several PR regions answers with the first one found, since
// add_pr_region_partitions() does not replace an existing entry.
int FITCC_PR_UTILITY_IMPL::get_tsu_id_for_pid(int pid) const
{
    const auto it = m_pid_to_tsu_id.find(pid);
    return it == m_pid_to_tsu_id.end() ? TSU_INVALID_ID : it->second;
}

// The first location recorded for an atom stays: a second call with other coordinates has no
// effect until the records are cleared.
void FITCC_PR_UTILITY_IMPL::set_atom_location(int atom_id, int x, int y, int sub_location)
{
    INTERNAL_ASSERT(atom_id >= 0);
    m_atom_id_to_loc_map.try_emplace(atom_id, FITCC_LOCATION_TRIPLE{x, y, sub_location});
}

// The atom must have been given to set_atom_location() before. A missing entry is an internal
// error here, not a result the caller can test for.
void FITCC_PR_UTILITY_IMPL::get_atom_location(int atom_id, int& x, int& y, int& sub_location) const
{
    INTERNAL_ASSERT(atom_id >= 0);
    const auto it = m_atom_id_to_loc_map.find(atom_id);
    INTERNAL_ASSERT(it != m_atom_id_to_loc_map.end());
    x = it->second.x;
    y = it->second.y;
    sub_location = it->second.sub_location;
}

// Valid only for atoms that have a cached id: both a failed lookup and an illegal id end in the
// assertion.
std::uint32_t FITCC_PR_UTILITY_IMPL::get_cached_postfit_gid(const CDB_ATOM_NODE* atom) const
{
    const FITCC_INCREMENTAL_UTILITY* incr_util = m_env ? m_env->get_netlist_reuse_utility() : nullptr;
    INTERNAL_ASSERT(incr_util);
    std::uint32_t gid = k_illegal_global_id;
    const bool loc_assigned = incr_util->has_cached_postfit_gid(atom, &gid);
    INTERNAL_ASSERT_TEXT(loc_assigned && gid != k_illegal_global_id, "loc_assigned && gid != DEV_ILLEGAL_GLOBAL_ID");
    return gid;
}

// Without a boundary-port manager, as on a compile without partial reconfiguration support, the
// atom counts as outside any partition and the answer is false.
bool FITCC_PR_UTILITY_IMPL::is_pr_atom(const CDB_ATOM_NODE* atom) const
{
    const int pid = m_bp_manager ? m_bp_manager->get_node_partition(atom) : BPM_OPEN;
    return pid != BPM_OPEN && is_pr_partition(pid);
}

bool FITCC_PR_UTILITY_IMPL::is_cvp_atom(const CDB_ATOM_NODE* atom) const
{
    const int pid = m_bp_manager ? m_bp_manager->get_node_partition(atom) : BPM_OPEN;
    return pid != BPM_OPEN && is_cvp_partition(pid);
}

// Returns TSU_INVALID_ID for an atom outside the PR partitions.
int FITCC_PR_UTILITY_IMPL::get_pr_tsu_id_for_node(const CDB_ATOM_NODE* atom) const
{
    const int pid = m_bp_manager ? m_bp_manager->get_node_partition(atom) : BPM_OPEN;
    if (pid == BPM_OPEN || !is_pr_partition(pid))
        return TSU_INVALID_ID;
    const auto it = m_pid_to_tsu_id.find(pid);
    // add_pr_region_partitions() records the partition id and its region together, so a PR
    // partition without a region means that the two records have drifted apart.
    INTERNAL_ASSERT(it != m_pid_to_tsu_id.end());
    return it->second;
}

// For type 193, port 33 is kept and gives false, while port 5 gives true. Type 190 gives true for
// each port, and a type without a row gives false.
bool FITCC_PR_UTILITY_IMPL::is_pr_excluded_iterm(const CDB_ATOM_ITERM* input) const
{
    const int type = static_cast<int>(input->get_my_node()->get_wysiwyg_type());
    const int port = static_cast<int>(input->get_any_usage_as());
    for (const EXCLUDED_PORTS_ROW& row : k_excluded_ports)
        if (contains(row.types, type))
            return row.all_ports || !contains(row.kept_ports, port);
    return false;
}

bool FITCC_PR_UTILITY_IMPL::is_modifiable_iterm(const CDB_ATOM_ITERM* input) const
{
    if (!has_pr_partitions())
        return true;
    if (!is_pr_or_cvp_atom(input->get_my_node()))
        return true;
    return !is_pr_excluded_iterm(input);
}

// The tests run from the widest to the narrowest. With neither kind of partition present, outputs
// are free to change; in a persona revision none is; otherwise only those of atoms outside the PR
// and CVP partitions are.
bool FITCC_PR_UTILITY_IMPL::is_modifiable_oterm(const CDB_ATOM_OTERM* output) const
{
    if (!has_pr_or_cvp_partitions())
        return true;
    if (!m_static_region_compiled)
        return false;
    return !is_pr_or_cvp_atom(output->get_my_node());
}

bool FITCC_PR_UTILITY_IMPL::is_global_wire_element(int element) const
{
    return std::ranges::find(k_global_wire_elements, element) != k_global_wire_elements.end();
}

// The environment is read last, after the other two tests have passed, because m_env stays null
// when the project does not support partial reconfiguration.
bool FITCC_PR_UTILITY_IMPL::is_pr_bitmask_creation_enabled() const
{
    return has_pr_partitions() && !cfg_is_on("fitcc_pr_disable_bitmask_creation") &&
           DEV_FAMILY_MANAGER().test_trait_of(m_env->get_internal_family_code(), DEV_FAMILY_TRAIT_HAS_PR_BITMASKS);
}

void FITCC_PR_UTILITY_IMPL::attribute_pr_bits()
{
    if (!is_pr_bitmask_creation_enabled())
        return;
    FITCC_PR_BITS_UTILITY* bits = FITCC_PR_BITS_UTILITY::get_instance();
    // The scrub setting is handed over before work() starts, so set_scrub_enabled() has to be
    // called before this method to count.
    bits->set_scrub(m_scrub_enabled);
    bits->work();
}

void FITCC_PR_UTILITY_IMPL::set_hslp_region_ids()
{
    if (is_pr_bitmask_creation_enabled())
        FITCC_PR_BITS_UTILITY::get_instance()->set_hslp_region_ids();
}

// Ends the life of the bit utility's instance once the masks are committed, so attribute_pr_bits()
// and set_hslp_region_ids() have to run earlier.
void FITCC_PR_UTILITY_IMPL::create_pr_bitmasks()
{
    if (!is_pr_bitmask_creation_enabled())
        return;
    FITCC_PR_BITS_UTILITY::get_instance()->commit_pr_masks();
    FITCC_PR_BITS_UTILITY::destroy();
}

// Stores its own copy, so the caller's polygon may go away afterwards. A region takes one polygon;
// a second one for the same id fails the assertion.
void FITCC_PR_UTILITY_IMPL::add_polygon_for_tsu_id(const TSU_POLYGON& polygon, int region_id)
{
    INTERNAL_ASSERT_TEXT(get_polygon_for_tsu_id(region_id) == nullptr, "get_polygon_for_tsu_id(tsu_id) == NULL");
    m_tsu_id_to_polygon[region_id] = std::make_unique<TSU_POLYGON>(polygon);
}

// The utility keeps ownership, and the pointer is good until clear_data() drops the polygons. Null
// means that none was added.
const TSU_POLYGON* FITCC_PR_UTILITY_IMPL::get_polygon_for_tsu_id(int region_id) const
{
    const auto it = m_tsu_id_to_polygon.find(region_id);
    return it == m_tsu_id_to_polygon.end() ? nullptr : it->second.get();
}

// An unknown network yields a shared empty record instead of an error. Callers can tell it by its
// null m_oterm, since add_region_for_gid() insists on a terminal.
const FITCC_PR_GLOBAL_GID_INFO& FITCC_PR_UTILITY_IMPL::get_region_for_gid(std::uint32_t gid) const
{
    const auto it = m_gid_to_region_info.find(gid);
    return it == m_gid_to_region_info.end() ? m_empty_gid_info : it->second;
}

// Null when nothing was recorded at the location. The set belongs to the utility and goes away
// when the location records are cleared.
const std::set<int>* FITCC_PR_UTILITY_IMPL::get_global_signal_ids_at_location(int x, int y) const
{
    const auto it = m_location_to_global_oterm.find({x, y});
    return it == m_location_to_global_oterm.end() ? nullptr : &it->second;
}

// Callers must check has_location_to_global_oterm() first: looping over an empty map fails the
// assertion instead of ending at once.
FITCC_PR_UTILITY::LOCATION_ITERATOR FITCC_PR_UTILITY_IMPL::location_to_global_oterm_begin() const
{
    INTERNAL_ASSERT(has_location_to_global_oterm());
    return m_location_to_global_oterm.begin();
}

FITCC_PR_UTILITY::LOCATION_ITERATOR FITCC_PR_UTILITY_IMPL::location_to_global_oterm_end() const
{
    INTERNAL_ASSERT(has_location_to_global_oterm());
    return m_location_to_global_oterm.end();
}

// Ids come from get_global_signal_id(), so with three signals recorded 0 to 2 are valid. The
// terminal is looked up afresh in the current netlist on each call.
CDB_ATOM_OTERM* FITCC_PR_UTILITY_IMPL::get_global_oterm(int id) const
{
    INTERNAL_ASSERT(m_global_signal_id_to_oterm_map.size() == m_oterm_to_global_signal_id_map.size());
    INTERNAL_ASSERT(id >= 0);
    INTERNAL_ASSERT(id < static_cast<int>(m_global_signal_id_to_oterm_map.size()));
    return get_oterm_for_descriptor(m_global_signal_id_to_oterm_map[id]);
}

// Goes from atom id to node to terminal, asserting at each step, so a descriptor whose atom has
// left the design stops here and does not come back as null.
CDB_ATOM_OTERM* FITCC_PR_UTILITY_IMPL::get_oterm_for_descriptor(const FITCC_PR_OTERM_DESCRIPTOR& descriptor) const
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    const FITCC_DESIGN* design = env ? env->get_design() : nullptr;
    INTERNAL_ASSERT(design);
    const CDB_ATOM_NODE* node = design->get_cdb_atom_node(descriptor.m_atom_id);
    INTERNAL_ASSERT(node);
    CDB_ATOM_OTERM* oterm = node->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(descriptor.m_port_type),
                                                          descriptor.m_literal_index);
    INTERNAL_ASSERT(oterm);
    return oterm;
}

// Expects exactly one hierarchy in database entry 0; none or several is an internal error. The
// list is a local copy, but the returned pointer is an element taken from it and does not point
// into the list.
CDB_ATOM_HIERARCHY* FITCC_PR_UTILITY_IMPL::get_top_atom_hierarchy() const
{
    const CMP_FACADE* facade = m_env->get_cmp();
    INTERNAL_ASSERT_TEXT(facade, "facade != NULL");
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade->get_cap_instance();
    INTERNAL_ASSERT_TEXT(cap_inst, "cap_inst != NULL");
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap_inst);
    INTERNAL_ASSERT_TEXT(db_entries, "db_entries != NULL");
    CDB_HIERARCHY_DB_ENTRY* h_db_entry = db_entries->get_hierarchy_db_entry(0);
    INTERNAL_ASSERT_TEXT(h_db_entry, "h_db_entry!=0");
    const std::list<CDB_ATOM_HIERARCHY*> hierarchy_list = h_db_entry->get_atom_hierarchy_list();
    INTERNAL_ASSERT_TEXT(hierarchy_list.size() == 1, "hierarchy_list->size() == 1");
    CDB_ATOM_HIERARCHY* hierarchy = hierarchy_list.front();
    INTERNAL_ASSERT(hierarchy);
    return hierarchy;
}

// Changes each occurrence in place: "a|b|c" with '|' and '_' becomes "a_b_c".
void FITCC_PR_UTILITY_IMPL::replace_char_in_name(std::string& name, char from, char to)
{
    std::ranges::replace(name, from, to);
}

// Empties the port's inputs but keeps its entry in the map. An unknown port is ignored and gets no
// entry.
void FITCC_PR_UTILITY_IMPL::clear_boundary_port_iterms(int port)
{
    const auto it = m_boundary_port_iterms.find(port);
    if (it != m_boundary_port_iterms.end())
        it->second.clear();
}

// The driving atom is tested first, then the atom of each fanout. Null fanouts are skipped, and an
// output without fanouts passes on its driver alone.
bool FITCC_PR_UTILITY_IMPL::are_node_and_fanouts_core_atoms(const CDB_ATOM_OTERM* output) const
{
    const ZTK_PR_UTILITY* toolkit = ZTK_PR_UTILITY::get_instance(false);
    if (!toolkit->is_node_allowed_in_pr_partition(output->get_my_node()))
        return false;
    return std::ranges::all_of(output->fanouts(), [toolkit](const CDB_ATOM_ITERM* input) {
        return !input || toolkit->is_node_allowed_in_pr_partition(input->get_my_node());
    });
}
