/*
 * Decides for each partition how much of an earlier fit is kept, and holds location constraints of
 * atoms in a table of their own. process_partitions drives the first part: it resets the partition
 * records, counts the atoms that still have a usable placement, turns each preservation level into
 * flags, then runs the placement filter and updates the ports. These steps share m_partition_info
 * and must keep that order, since the flags depend on the counts. The constraints table appends
 * entries as they come and puts them in order when it is next read. The remaining code sorts atoms
 * into kinds and prints statistics.
 */
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"

#include "db/ztk/ztk_rcf_util.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_filter_pass.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <algorithm>

namespace {

// The netlist types whose atoms carry a placement of an earlier fit of their own.
bool is_post_fit_netlist_type(BPM_PARTITION_SOURCE type)
{
    return type == BPM_PARTITION_SOURCE_POST_FIT || type == BPM_PARTITION_SOURCE_POST_FIT_STRICT ||
           type == BPM_PARTITION_SOURCE_IMPORTED_POST_FIT;
}

// What a partition keeps of its previous fit at each preservation level.
struct LEVEL_FLAGS {
    bool preserve_placement;
    bool preserve_routing;
    bool requests_routing;
    bool tiles_by_partition_setting; // the partition's own setting decides the tiles
    bool preserve_tiles;
};

// A level without a row is legal and gets the default in set_flags_for_level, so a new level that
// keeps more than the placement needs a row here.
constexpr struct {
    BPM_PRESERVATION_LEVEL level;
    LEVEL_FLAGS flags;
} k_level_flags[] = {
    // level                         placement routing requests own tiles  tiles
    {BPM_PRESERVE_NETLIST, {false, false, false, false, false}},
    {BPM_PRESERVE_ROUTING, {true, true, true, true, false}},
    {BPM_PRESERVE_COMPATIBLE_ROUTING, {true, false, true, false, false}},
    {BPM_PRESERVE_ROUTING_AND_TILES, {true, true, true, false, true}},
};

// count_placed_atoms must have run before, because num_placed_atoms is tested first: a partition
// whose count was reset to zero keeps nothing, even at the level that asks for routing and tiles.
void set_flags_for_level(BPM_PRESERVATION_LEVEL level, const IDU_PARTITION* partition, FITCC_ZIC_PARTITION_INFO* info)
{
    // Without a previous placement, no level keeps anything.
    if (info->num_placed_atoms == 0) {
        info->preserve_placement = info->preserve_routing = info->requests_routing = info->preserve_tiles = false;
        return;
    }
    // Levels 1, 3 and any other keep the placement alone.
    LEVEL_FLAGS flags{info->num_placed_atoms > 0, false, false, false, false};
    for (const auto& row : k_level_flags)
        if (row.level == level)
            flags = row.flags;
    info->preserve_placement = flags.preserve_placement;
    info->preserve_routing = flags.preserve_routing;
    info->requests_routing = flags.requests_routing;
    // At BPM_PRESERVE_ROUTING the table holds false for the tiles, yet the result is whatever the
    // partition's own setting says; at BPM_PRESERVE_ROUTING_AND_TILES that setting is not asked
    // and the result is true.
    info->preserve_tiles = flags.tiles_by_partition_setting ? partition->get_preserve_tiles() : flags.preserve_tiles;
}

// Indexed by the node type enum, so the order has to follow it. The printing loops start at
// IO_NODE and leave the first entry out.
constexpr const char* k_node_type_names[NUM_COUNTED_NODE_TYPES] = {
    "INVALID_NODE", "IO_NODE",       "MAC_NODE",      "PLL_NODE",   "RAM_NODE",
    "LCELL_NODE",   "WIRE_LUT_NODE", "REGISTER_NODE", "OTHER_NODE",
};

using NODE_COUNTS = std::array<int, NUM_COUNTED_NODE_TYPES>;

std::string node_counts_line(const char* kind, int id, const NODE_COUNTS& counts, const std::string& name)
{
    std::string line = fmt::format("{}({})", kind, id);
    for (int type = IO_NODE; type <= OTHER_NODE; ++type)
        line += fmt::format("\t{}({})", k_node_type_names[type], counts[type]);
    return line + fmt::format("\tName({})", name);
}

void print_cumulative_counts(const char* title, const NODE_COUNTS& inside, const NODE_COUNTS& total)
{
    DEBUG_PRINTF("%s", title);
    for (int type = IO_NODE; type <= OTHER_NODE; ++type) {
        // A kind that the design lacks gives 0 instead of a division by zero. For 25 of 200 the
        // product is 2500 and the line shows 12.500.
        const float percent = total[type] == 0 ? 0.0f : inside[type] * 100.0f / total[type];
        DEBUG_PRINTF("\t%20s\t%7d / %7d (%7.3f%c )", k_node_type_names[type], inside[type], total[type], percent, '%');
    }
}

} // namespace

// ---- The constraints table

void FITCC_ZIC_CONSTRAINTS::set(CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& constraint)
{
    const int atom_id = atom->get_id();
    // Setting the atom at the end of the table again replaces its entry in place. If remove had
    // emptied that entry, the atom comes back and is counted again.
    if (!m_entries.empty() && m_entries.back().atom_id == atom_id) {
        ENTRY& last = m_entries.back();
        if (!last.atom)
            ++m_size;
        last = ENTRY{atom_id, atom, constraint};
        return;
    }
    // A falling atom number is what breaks the order; while atoms come in ascending order no sort
    // is needed. Setting 5, 9, 5 leaves three entries, a count of 3 and m_sorted false until
    // settle runs.
    if (!m_entries.empty() && m_entries.back().atom_id > atom_id)
        m_sorted = false;
    m_entries.push_back(ENTRY{atom_id, atom, constraint});
    // An atom that comes again out of order is counted once when the entries settle.
    ++m_size;
}

// Brings the entries into atom order with one entry per atom, which the binary search relies on.
// It is const yet rewrites the storage, so a pointer from find or an iterator must not be kept
// across a later set.
void FITCC_ZIC_CONSTRAINTS::settle() const
{
    if (m_sorted)
        return;
    // The sort has to be stable: 5, 9, 5 becomes 5, 5, 9 with the newer 5 second, and the loop
    // below lets the second replace the first. Otherwise an older constraint could win.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const ENTRY& a, const ENTRY& b) { return a.atom_id < b.atom_id; });
    // Of the entries of one atom the last set stands; they lie together, in the order in which they were set.
    std::vector<ENTRY> settled;
    settled.reserve(m_entries.size());
    for (ENTRY& entry : m_entries) {
        if (!settled.empty() && settled.back().atom_id == entry.atom_id)
            settled.back() = std::move(entry);
        else
            settled.push_back(std::move(entry));
    }
    m_entries = std::move(settled);
    // Counted afresh, because set counts a repeat as a new atom. Emptied entries stay in the table
    // but are left out, and the entries for 5, 9, 5 go from 3 to 2.
    m_size = static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const ENTRY& entry) { return entry.atom != nullptr; }));
    m_sorted = true;
}

// The number of entries as result means not found, and an emptied entry gives it too. With atoms
// 3, 7 and 9 in the table, a search for 8 stops at 9, finds a different number and returns 3.
std::size_t FITCC_ZIC_CONSTRAINTS::index_of(int atom_id) const
{
    settle();
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), atom_id,
                                        [](const ENTRY& entry, int id) { return entry.atom_id < id; });
    return found != m_entries.end() && found->atom_id == atom_id && found->atom != nullptr
               ? static_cast<std::size_t>(found - m_entries.begin())
               : m_entries.size();
}

void FITCC_ZIC_CONSTRAINTS::remove(const CDB_ATOM_NODE* atom)
{
    const std::size_t index = index_of(atom->get_id());
    if (index == m_entries.size())
        return;
    // The entry is emptied rather than erased, so the order and the positions of the others stay
    // as they are and no entries have to be shifted.
    m_entries[index].atom = nullptr;
    --m_size;
}

const FMAIN_LOCATION_CONSTRAINT* FITCC_ZIC_CONSTRAINTS::find(const CDB_ATOM_NODE* atom) const
{
    const std::size_t index = index_of(atom->get_id());
    return index == m_entries.size() ? nullptr : &m_entries[index].constraint;
}

std::size_t FITCC_ZIC_CONSTRAINTS::size() const
{
    settle();
    return m_size;
}

FITCC_ZIC_CONSTRAINTS::const_iterator FITCC_ZIC_CONSTRAINTS::begin() const
{
    settle();
    return {m_entries.data(), m_entries.data() + m_entries.size()};
}

FITCC_ZIC_CONSTRAINTS::const_iterator FITCC_ZIC_CONSTRAINTS::end() const
{
    // Settles as begin does, so that both ends of a range belong to the same storage whichever is
    // asked for first.
    settle();
    const ENTRY* last = m_entries.data() + m_entries.size();
    return {last, last};
}

// ---- The utility

FITCC_ZIC_UTILITY::FITCC_ZIC_UTILITY(FITCC_ENV* env) : m_env(env)
{
    INTERNAL_ASSERT(m_env);
    m_facade = m_env->get_cmp();
    INTERNAL_ASSERT(m_facade);
    m_netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(m_netlist);
    m_family = m_facade->get_chip_entry()->get_internal_family_enum();
    // Not asserted like the others: process_partitions and region_state_of_atom allow for null and
    // then go on without partitions.
    m_bp_manager = m_env->get_boundary_port_manager();
}

// The earlier routing that create_postfit_rcf never handed on goes with the utility.
FITCC_ZIC_UTILITY::~FITCC_ZIC_UTILITY()
{
    // The utility owns these objects, so code that hands one on has to clear the member, or the
    // object would be deleted twice.
    m_filter_pass.reset();
    rcf_drl_rcf_wrapper_delete(m_rcf_in_filtering);
    delete m_rcf_util;
    rcf_drl_rcf_wrapper_delete(m_map_rcf);
    rcf_drl_rcf_wrapper_delete(m_re_rcf);
}

// The manager is asked of the atom itself, which asking by its id would find again in the same netlist: every atom of
// the design is asked several times in a preparation.
int FITCC_ZIC_UTILITY::partition_of_atom(const CDB_ATOM_NODE* atom) const
{
    const int partition = m_bp_manager->get_node_partition(atom);
    INTERNAL_ASSERT_TEXT(partition != BPM_OPEN, "pid != BPM_OPEN");
    return partition;
}

FITCC_ZIC_PARTITION_INFO& FITCC_ZIC_UTILITY::record_of_atom(const CDB_ATOM_NODE* atom)
{
    // The reference lies in m_partition_info and ends when alloc_and_load_partition_info fills it
    // anew; before the first fill at() throws.
    return m_partition_info.at(partition_of_atom(atom));
}

bool FITCC_ZIC_UTILITY::need_to_process_partitions() const
{
    // The last three modes are those that is_derived_compile tests for the regions: such compiles
    // take the earlier fit whole, so the partitions are not weighed one by one.
    return !m_env->is_castline_compile_using_post_fit_netlist() && !m_facade->is_incremental_tapwell() &&
           !m_facade->is_brackwen() && !m_facade->is_fitter_eco();
}

bool FITCC_ZIC_UTILITY::process_partitions()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_ZIC_UTILITY::process_partitions");
    if (m_bp_manager) {
        const int num_partitions = alloc_and_load_partition_info();
        count_placed_atoms();
        process_preservation_levels(num_partitions);
    }
    filter_placement();
    if (get_partition_info() && cfg_is_on("zic_verbose_user_messages"))
        issue_messages_for_recommendations();
    // The filters may have removed atoms, so the manager's ports are brought up to date.
    if (m_bp_manager)
        m_bp_manager->update_ports();
    return true;
}

int FITCC_ZIC_UTILITY::alloc_and_load_partition_info()
{
    INTERNAL_ASSERT(m_bp_manager);
    const int num_partitions = m_bp_manager->get_num_partitions();
    // Each record starts from its defaults, so a second run does not add to the counts of the
    // first.
    m_partition_info.assign(num_partitions, FITCC_ZIC_PARTITION_INFO{});
    for (int partition = 0; partition < num_partitions; ++partition) {
        const IDU_PARTITION* idu_partition = m_bp_manager->get_idu_partition(partition);
        INTERNAL_ASSERT(idu_partition != NULL);
        m_partition_info[partition].imported = idu_partition->get_is_imported();
        INTERNAL_ASSERT_TEXT(m_bp_manager->get_partition(partition).source != BPM_PARTITION_SOURCE_INLINE,
                             "ps != BPM_PARTITION_SOURCE_INLINE");
    }
    return num_partitions;
}

// Placement is judged per partition, not per atom: one atom whose location does not fit spoils the
// whole partition. If three atoms passed and the fourth fails, the count goes from 3 back to 0,
// and later atoms raise num_atoms alone.
void FITCC_ZIC_UTILITY::count_placed_atoms()
{
    INTERNAL_ASSERT_TEXT(get_partition_info(), "m_partition_info");
    const bool debug = cfg_is_on("zid_debug_ini");
    const DEV_DEVICE_ENUM current_device =
        DEV_PART_MANAGER().get_device_of(dstr_get_dev_part_enum_by_string(m_env->get_device()->get_device_name()));
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device);
    const DEV_DIE_INFO* die_info = device->get_die_info();
    INTERNAL_ASSERT(die_info);

    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const int partition = partition_of_atom(atom);
        FITCC_ZIC_PARTITION_INFO& info = m_partition_info.at(partition);
        ++info.num_atoms;
        if (info.invalid_placement)
            continue;
        // An atom without a location is no sign of a bad placement; it just does not count as
        // placed.
        if (atom->get_location_index() == CDB_NO_LOCATION || atom->get_location_element() == DEV_ELEMENT_INVALID)
            continue;

        const BPM_PARTITION& record = m_bp_manager->get_partition(partition);
        const bool is_post_fit = is_post_fit_netlist_type(record.source);
        const DEV_DEVICE_ENUM previous_device = record.post_fit_device;
        bool is_valid = false;
        // A location number has a meaning on the device it was made for. A post-fit netlist must
        // therefore name the current device; for other sources a missing device is accepted, and
        // the die decides whether the number exists.
        if ((previous_device == DEV_DEVICE_INVALID && !is_post_fit) || previous_device == current_device)
            is_valid = die_info->is_valid_global_id(atom->get_location_index());
        else
            DEBUG_PRINTF("Partition %d (%s) used device %d != %d", partition, record.name.c_str(),
                         static_cast<int>(previous_device), static_cast<int>(current_device));
        if (is_valid) {
            ++info.num_placed_atoms;
            continue;
        }
        DEBUG_PRINTF("Partition %s has invalid placement -- from a different device?", record.name.c_str());
        info.invalid_placement = info.routing_invalid = info.tiles_invalid = true;
        info.num_placed_atoms = 0;
        if (debug && is_post_fit)
            DEBUG_PRINTF("Atom %d (%s) has invalid placement from post-fit partition %d (%s)", atom->get_id(),
                         atom->get_string_hpath().c_str(), partition, record.name.c_str());
    }
}

void FITCC_ZIC_UTILITY::process_preservation_levels(int num_partitions)
{
    INTERNAL_ASSERT_TEXT(get_partition_info(), "m_partition_info");
    INTERNAL_ASSERT_TEXT(IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED) != NULL, "idu_manager != NULL");
    long long total_atoms = 0;
    long long placed_atoms = 0;
    int num_post_fit = 0;
    int num_imported = 0;
    MSG_PTR top_invalid_placement;

    for (int partition = 0; partition < num_partitions; ++partition) {
        const IDU_PARTITION* idu_partition = m_bp_manager->get_idu_partition(partition);
        INTERNAL_ASSERT(idu_partition != NULL);
        FITCC_ZIC_PARTITION_INFO& info = m_partition_info[partition];
        const BPM_PARTITION& record = m_bp_manager->get_partition(partition);
        total_atoms += info.num_atoms;
        placed_atoms += info.num_placed_atoms;
        if (record.source == BPM_PARTITION_SOURCE_POST_FIT)
            ++(info.imported ? num_imported : num_post_fit);

        BPM_PRESERVATION_LEVEL level = record.level;
        // A partition that keeps the netlist alone loses nothing by a bad placement, so it gets no
        // warning and its source stays as it is.
        if (level != BPM_PRESERVE_NETLIST && info.invalid_placement) {
            if (!top_invalid_placement)
                top_invalid_placement = WFITCC_FITCC_ZID_PARTITION_PLACEMENT_INVALID_TOP();
            top_invalid_placement->add_msg(WFITCC_FITCC_ZID_PARTITION_PLACEMENT_INVALID(record.name));
            // The name is that of the settings file, so this is never refused.
            m_bp_manager->set_partition_source(partition, acf_enum_type_to_string(ACF_VALUE_NETLIST_ONLY));
            level = BPM_PRESERVE_NETLIST;
        }
        set_flags_for_level(level, idu_partition, &info);
    }
    if (top_invalid_placement)
        top_invalid_placement->post();
    // Nothing is posted when no atom is placed and no partition counts as post-fit or imported. 30
    // placed atoms of 40 are shown as 75.00.
    if (placed_atoms > 0 || num_post_fit > 0 || num_imported > 0) {
        const double percent = total_atoms == 0 ? 0.0 : placed_atoms * 100.0 / total_atoms;
        IFITCC_FITCC_ZIC_PARTITION_SUMMARY.post(fmt::format("{:3.2f}", percent), num_post_fit, num_imported,
                                                num_partitions);
    }
}

bool FITCC_ZIC_UTILITY::is_wire_lut(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT(atom != NULL);
    // The family test comes before the atom test, so an atom is examined just for families that
    // the cell utility supports.
    return (atom->is_lcell() || atom->is_lcell_comb() || atom->is_lcell_hsadder()) &&
           CUT_LCELL_UTIL::family_is_supported(m_family) && CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(atom);
}

FITCC_COUNTED_NODE_TYPE_ENUM FITCC_ZIC_UTILITY::determine_node_type(const CDB_ATOM_NODE* atom) const
{
    // Logic cells are split a second time, into those that merely carry a route and those that
    // hold logic. An atom that matches none of the tests below ends as OTHER_NODE.
    if (atom->is_lcell() || atom->is_lcell_comb() || atom->is_lcell_hsadder())
        return is_wire_lut(atom) ? WIRE_LUT_NODE : LCELL_NODE;
    if (atom->is_ff() || atom->is_lcell_ff())
        return REGISTER_NODE;
    if (atom->is_pin() || atom->is_io_pad() || atom->is_ddio_in() || atom->is_ddio_out() || atom->is_ddio_oe() ||
        atom->is_io_ibuf() || atom->is_io_obuf())
        return IO_NODE;
    if (atom->is_mac_mult() || atom->is_mac_out())
        return MAC_NODE;
    if (atom->is_ram())
        return RAM_NODE;
    return OTHER_NODE;
}

void FITCC_ZIC_UTILITY::debug_print_partition_info() const
{
    if (!cfg_is_on("zid_stats_ini") || !get_partition_info())
        return;
    DEBUG_PRINTF("***** debug_print_partition_info(): Printing ZID benchmarking Statistics *****");
    const int num_partitions = static_cast<int>(m_partition_info.size());
    std::vector<NODE_COUNTS> partition_counts(num_partitions, NODE_COUNTS{});
    const FMAIN_XACTO_REGION_LIST* regions = m_env->get_xacto_region_list();
    if (!regions)
        return;
    // Region numbers index this table directly, so it also has rows for numbers that belong to no
    // existing region; those print with an empty name.
    std::vector<NODE_COUNTS> region_counts(regions->get_num_xacto_regions(), NODE_COUNTS{});

    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const FITCC_COUNTED_NODE_TYPE_ENUM type = determine_node_type(atom);
        ++partition_counts.at(partition_of_atom(atom))[type];
        const FMAIN_LOCATION_CONSTRAINT& constraint = m_env->get_design()->get_atom_location_constraint(atom->get_id());
        if (constraint.has_floating_constraint()) {
            const int region = constraint.get_floating_constraint().get_tessel_id();
            INTERNAL_ASSERT_TEXT(region != -1, "tsid != -1");
            ++region_counts.at(region)[type];
        }
    }

    NODE_COUNTS total{}, in_partitions{}, in_regions{};
    DEBUG_PRINTF("Design Partition Node Breakdown (%d Partitions)", num_partitions);
    for (int partition = 0; partition < num_partitions; ++partition) {
        std::string name = "top";
        if (partition != BPM_TOP_PARTITION) {
            const HDB_INSTANCE_NAME* root = HDB_NAME_MGR::get_iname(m_bp_manager->get_partition_iname_id(partition));
            name = root ? root->get_short_hpath() : std::string();
        }
        DEBUG_PRINTF("%s", node_counts_line("Partition", partition, partition_counts[partition], name).c_str());
        for (int type = IO_NODE; type <= OTHER_NODE; ++type) {
            // The total takes in all partitions, while in_partitions leaves out the top one. With
            // 10 logic cells in the top and 30 in another partition, the summary shows 30 / 40 and
            // 75.000.
            total[type] += partition_counts[partition][type];
            if (partition != BPM_TOP_PARTITION)
                in_partitions[type] += partition_counts[partition][type];
        }
    }
    DEBUG_PRINTF("Tes Sel Node Breakdown (%d Regions)", regions->get_num_xacto_regions());
    for (int region = 0; region < regions->get_num_xacto_regions(); ++region) {
        const std::string name = regions->does_xr_exist(region) ? regions->get_name(region) : std::string();
        DEBUG_PRINTF("%s", node_counts_line("Region", region, region_counts[region], name).c_str());
        for (int type = IO_NODE; type <= OTHER_NODE; ++type)
            in_regions[type] += region_counts[region][type];
    }
    print_cumulative_counts("Cumulative Design Partition Node Breakdown ( Nodes in Partitions / Total )", in_partitions,
                            total);
    print_cumulative_counts("Cumulative Tes Sel Node Breakdown ( Nodes in Regions / Total )", in_regions, total);
}
