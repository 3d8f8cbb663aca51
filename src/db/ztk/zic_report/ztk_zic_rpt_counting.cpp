// How the section fills its counters: from the fitter's figures, from the atoms' modification status, and in a rapid
// recompile from the atoms' earlier locations.
#include "db/ztk/zic_report/ztk_zic_rpt_impl.h"

#include "db/ztk/ztk_debug.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_util.h"

namespace {

/// The fitter marks the ground logic cell of each partition so before it collects the placement data.
constexpr std::uint32_t k_partition_ground_cell = CDB_NODE_FLAG_MARKED;

// Routing can be kept only with the placement beneath it, so a request for routing is also one for
// placement. The netlist level and the invalid level ask for neither.
bool is_placement_requested(e_IDU_PRESERVATION_LEVEL level)
{
    return level == IDU_PRESERVE_PLACEMENT || level == IDU_PRESERVE_ROUTING;
}

/// The atom kept the placement that the atom-modification manager protected.
bool is_preserved_by_status(e_AMM_ATOM_MOD_PRESERVE_LEVEL status)
{
    return status == AMM_PRESERVE_PLACEMENT || status == AMM_PRESERVE_ROUTING || status == AMM_PRESERVE_TILES;
}

const IDU_PROJECT_INFO* compiled_project_info()
{
    const IDU_PARTITION_MANAGER* idu = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu);
    const IDU_PROJECT_INFO* idu_project = idu->get_project_info();
    INTERNAL_ASSERT(idu_project);
    return idu_project;
}

/// The fitter's matrices are read by partition id; a row too short for its partition would be read past its end.
void check_matrix(const ZTK_ZIC_RPT_PARTITION_MATRIX& matrix, int num_partitions)
{
    // Larger matrices pass, as only the lower triangle is read: with 3 partitions, rows of 1, 2
    // and 3 entries are enough.
    INTERNAL_ASSERT(matrix.size() >= static_cast<std::size_t>(num_partitions));
    for (int i = 0; i < num_partitions; ++i)
        INTERNAL_ASSERT(matrix[i].size() > static_cast<std::size_t>(i));
}

} // namespace

// Callers index arrays of `num_partitions` entries with the result, so an atom without a
// partition, or with an id beyond the count, stops here.
int ztk_zic_partition_of(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, const CDB_ATOM_NODE* atom, int num_partitions)
{
    const int pid = bp_manager->get_node_partition(atom->get_id());
    INTERNAL_ASSERT(pid != BPM_OPEN);
    INTERNAL_ASSERT(pid < num_partitions);
    return pid;
}

// Walks from the facade to the first chip entry and asserts each link, so callers can use the
// result without a null test.
CDB_CHIP_DB_ENTRY* ZTK_ZIC_RPT_IMPL::get_chip_entry() const
{
    INTERNAL_ASSERT(m_facade);
    const HDB_CMP_ACTION_PT_INSTANCE* cap = m_facade->get_cap_instance();
    INTERNAL_ASSERT(cap);
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap);
    INTERNAL_ASSERT(db_entries);
    CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip_entry);
    return chip_entry;
}

CDB_ATOM_NETLIST* ZTK_ZIC_RPT_IMPL::get_atom_netlist() const
{
    CDB_ATOM_NETLIST* netlist = get_chip_entry()->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    return netlist;
}

bool ZTK_ZIC_RPT_IMPL::set_preserved_stats(int requested, int achieved, int total)
{
    // Without a boundary-port manager the flush writes no tables, so the figures are ignored. They
    // are assigned, not added: the last call wins.
    if (CUT_UTIL::get_boundary_port_manager()) {
        m_summary_data.netlist_requested = requested;
        m_summary_data.netlist_achieved = achieved;
        m_summary_data.netlist_total = total;
    }
    return true;
}

// Adds to the figures that are already there, so calling it twice with the same counts doubles
// them. The summary is always raised, but the figures by partition are kept only when
// collect_placement_data() has run before.
bool ZTK_ZIC_RPT_IMPL::set_preserved_placement_stats(int requested, int achieved, int total,
                                                     const std::vector<int>& requested_by_partition,
                                                     const std::vector<int>& achieved_by_partition,
                                                     const std::vector<int>& total_by_partition)
{
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    if (!bp_manager)
        return true;
    m_summary_data.placement_requested += requested;
    m_summary_data.placement_achieved += achieved;
    m_summary_data.placement_total += total;
    if (!m_placement_data)
        return true;
    // The arrays are read by partition id; a short one would be read past its end.
    const std::size_t num_partitions = m_placement_data->size();
    // Longer vectors are accepted and their surplus is ignored.
    INTERNAL_ASSERT(requested_by_partition.size() >= num_partitions);
    INTERNAL_ASSERT(achieved_by_partition.size() >= num_partitions);
    INTERNAL_ASSERT(total_by_partition.size() >= num_partitions);
    for (std::size_t p = 0; p < num_partitions; ++p) {
        ZTK_ZIC_RPT_PLACEMENT_DATUM& datum = (*m_placement_data)[p];
        datum.requested += requested_by_partition[p];
        datum.preserved += achieved_by_partition[p];
        datum.total += total_by_partition[p];
    }
    return true;
}

// Adds to the tile count, whereas collect_placement_data() assigns it where tile preservation is
// supported. A count to be added must therefore come after that call.
bool ZTK_ZIC_RPT_IMPL::set_preserved_tile_stats(int num_tiles)
{
    if (CUT_UTIL::get_boundary_port_manager())
        m_summary_data.tiles_locked_to_high_speed += num_tiles;
    return true;
}

bool ZTK_ZIC_RPT_IMPL::collect_placement_data()
{
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    // The stored data doubles as the mark that the count was made. A second count would add its
    // totals to the summary again.
    if (!bp_manager || m_placement_data)
        return true;
    m_placement_data = compute_placement_data(bp_manager);
    INTERNAL_ASSERT(m_placement_data);
    // The tile settings are read only when the project supports preserving tiles; otherwise the
    // counter is left as it was.
    if (compiled_project_info()->get_support_level_for_feature(IDU_FEATURE_TILE_PRESERVATION) != IDU_UNSUPPORTED)
        m_summary_data.tiles_locked_to_high_speed = count_tiles_locked_to_high_speed();
    return true;
}

// Counts every atom under its partition, apart from those of reused partitions, and adds the sums
// to the summary as a side effect. It must therefore run once for a report, which
// collect_placement_data() sees to.
std::unique_ptr<ZTK_ZIC_RPT_IMPL::PLACEMENT_DATA>
ZTK_ZIC_RPT_IMPL::compute_placement_data(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(bp_manager);
    INTERNAL_ASSERT(m_facade);
    const CDB_ATOM_NETLIST* netlist = get_atom_netlist();
    const int num_partitions = bp_manager->get_num_partitions();
    auto data = std::make_unique<PLACEMENT_DATA>(num_partitions);
    const AMM_ATOM_MOD_MANAGER* amm = DRL_BIND("atom_mod_mgr", amm_get_instance)();
    INTERNAL_ASSERT(amm);

    // Settled once for each partition, because finding the effective settings takes a lookup by
    // name that would otherwise be repeated for every atom.
    std::vector<bool> is_requested(num_partitions);
    for (int p = 0; p < num_partitions; ++p)
        is_requested[p] = is_placement_requested(get_effective_partition_settings(bp_manager, p).preservation_level);

    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        const int pid = ztk_zic_partition_of(bp_manager, atom, num_partitions);
        // The rapid-recompile update counts the partitions that an earlier compile gave.
        if (bp_manager->get_partition(pid).is_reused)
            continue;
        const bool requested = is_requested[pid];
        // The ground cell of a partition that asked for placement counts as kept whatever its
        // status says. For other atoms the status alone decides, so an atom may count as kept in a
        // partition that did not ask for it.
        const bool preserved = is_preserved_by_status(amm->get_preserve_level(atom->get_id())) ||
                               (requested && atom->test_flags(k_partition_ground_cell));
        ZTK_ZIC_RPT_PLACEMENT_DATUM& datum = (*data)[pid];
        // The flags add as 0 or 1. An atom that was asked to stay but moved raises the total and
        // the requested count, not the preserved one.
        ++datum.total;
        datum.requested += requested;
        datum.preserved += preserved;
    }
    // Added, not assigned, so the summary and the figures by partition grow by the same amounts:
    // partitions with 5 and 7 atoms raise the total by 12.
    for (const ZTK_ZIC_RPT_PLACEMENT_DATUM& datum : *data) {
        m_summary_data.placement_total += datum.total;
        m_summary_data.placement_requested += datum.requested;
        m_summary_data.placement_achieved += datum.preserved;
    }
    return data;
}

int ZTK_ZIC_RPT_IMPL::count_tiles_locked_to_high_speed() const
{
    const CDB_PWR_TILE_SETTING_INFO* tile_info = get_chip_entry()->get_pwr_tile_setting_info();
    INTERNAL_ASSERT(tile_info);
    int locked = 0;
    // A tile counts only when it is both constrained and set to high speed. The setting is read
    // only for constrained tiles, and each match adds 1.
    for (int tile = 0; tile < tile_info->get_num_pwr_setting_tiles(); ++tile)
        locked += tile_info->tile_is_constrained(tile) &&
                  tile_info->get_pwr_setting_of_tile(tile) == CDB_PWR_TILE_SETTING_HIGH_SPEED;
    return locked;
}

// Serves two phases that are told apart by the counts. The first builds one record for each
// connected pair of partitions, the second fills in what those records kept.
bool ZTK_ZIC_RPT_IMPL::set_partition_constrained_route_stats(int requested, int total,
                                                             const ZTK_ZIC_RPT_PARTITION_MATRIX& requested_matrix,
                                                             const ZTK_ZIC_RPT_PARTITION_MATRIX& total_matrix)
{
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    const int num_partitions = bp_manager ? bp_manager->get_num_partitions() : 0;
    if (num_partitions == 0)
        return true;
    // Both matrices are checked in either phase, before anything is stored, since both paths index
    // them by partition id.
    check_matrix(requested_matrix, num_partitions);
    check_matrix(total_matrix, num_partitions);

    constexpr int k_after_routing = -1;
    // Both counts must be -1 to mean the second phase, in which the summary's requested and total
    // figures stay as they were.
    if (requested == k_after_routing && total == k_after_routing) {
        update_routing_after_routing(requested_matrix, total_matrix);
        return true;
    }
    // Must be set before set_constrained_route_stats(), which caps the achieved count by it.
    m_summary_data.routing_requested = requested;
    m_summary_data.routing_total = total;
    build_routing_records(num_partitions, requested_matrix, total_matrix);
    return true;
}

// Only pairs that had connections before routing have a record, so a pair that first appears
// during routing is not added. The larger partition id comes first in a record, which keeps the
// reads in the lower triangle.
void ZTK_ZIC_RPT_IMPL::update_routing_after_routing(const ZTK_ZIC_RPT_PARTITION_MATRIX& preserved_matrix,
                                                    const ZTK_ZIC_RPT_PARTITION_MATRIX& total_matrix)
{
    for (ZTK_ZIC_RPT_ROUTING_DATUM& datum : m_routing_data) {
        datum.preserved = preserved_matrix[datum.partition_1][datum.partition_2];
        const int new_total = total_matrix[datum.partition_1][datum.partition_2];
        if (new_total == datum.total)
            continue;
        ztk_debug_print("Total connections between partition %d and %d changed during routing: %d -> %d\n",
                        datum.partition_1, datum.partition_2, datum.total, new_total);
        // With a changed total, the preserved count may take in connections that were not asked
        // for, so it is capped. For 6 requested and 8 preserved, a total going from 10 to 12 gives
        // 6; with the total still at 10 it stays 8. The record keeps its total from before
        // routing.
        datum.preserved = std::min(datum.preserved, datum.requested);
    }
}

void ZTK_ZIC_RPT_IMPL::build_routing_records(int num_partitions, const ZTK_ZIC_RPT_PARTITION_MATRIX& requested_matrix,
                                             const ZTK_ZIC_RPT_PARTITION_MATRIX& total_matrix)
{
    // Visits each pair once, a partition with itself included: 3 partitions give 6 pairs. The
    // order of the records follows from this loop.
    const auto for_each_pair = [num_partitions](auto visit) {
        for (int i = 0; i < num_partitions; ++i) {
            for (int j = 0; j <= i; ++j)
                visit(i, j);
        }
    };
    // Earlier records stay unless this call has a pair whose connections were asked to keep their routing.
    if (!m_routing_data.empty()) {
        bool has_requested_pair = false;
        for_each_pair(
            [&](int i, int j) { has_requested_pair |= total_matrix[i][j] > 0 && requested_matrix[i][j] > 0; });
        if (!has_requested_pair)
            return;
        // The preserved counts go with the old records; the new ones start again at 0 until the
        // call after routing.
        m_routing_data.clear();
    }
    for_each_pair([&](int i, int j) {
        // A pair without connections gets no record at all.
        if (total_matrix[i][j] > 0)
            m_routing_data.push_back({i, j, total_matrix[i][j], requested_matrix[i][j], 0});
    });
}

bool ZTK_ZIC_RPT_IMPL::set_constrained_route_stats(int achieved, int total)
{
    // The achieved count cannot exceed the requested one: 120 achieved of 100 requested is stored
    // as 100. The comparison is unsigned, so an achieved count of -1 becomes the largest value and
    // also gives 100.
    m_summary_data.routing_achieved = static_cast<int>(
        std::min(static_cast<std::uint32_t>(m_summary_data.routing_requested), static_cast<std::uint32_t>(achieved)));
    // An achieved count of 0 leaves the total that was recorded before routing.
    if (achieved != 0)
        m_summary_data.routing_total = total;
    return true;
}

// Fills a list of locations in netlist order, and an index from name id to position in that list.
// Both stay empty outside a rapid recompile, so every lookup then finds nothing.
void ZTK_ZIC_RPT_IMPL::cache_previous_locations()
{
    if (!m_is_rapid_recompile)
        return;
    // With room for every atom, as the empty-partition flow's table of locations is made.
    const CDB_ATOM_NETLIST* netlist = get_atom_netlist();
    m_previous_locations.reserve(static_cast<std::size_t>(netlist->size()));
    m_previous_location_entries.reserve(static_cast<std::size_t>(netlist->size()));
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        // Atoms without a location are left out, so a later lookup of their name gives null unless
        // another atom of that name had one.
        if (atom->get_location_index() == CDB_NO_LOCATION)
            continue;
        // A name's entry is searched for once: nearly every name is new.
        const std::uint32_t name_id = atom->get_instance_name_id();
        // The list's size before the append is the position that the new record gets. For names 7,
        // 9 and 7 again, the first two take positions 0 and 1, and the third overwrites the
        // location at 0: the last location wins, and the order stays that of first appearance. A
        // refused insertion means that the name is present, so the find() result can be
        // dereferenced.
        if (m_previous_location_entries.try_emplace(name_id, static_cast<std::uint32_t>(m_previous_locations.size())))
            m_previous_locations.push_back({name_id, atom->get_location_index()});
        else
            m_previous_locations[*m_previous_location_entries.find(name_id)].location = atom->get_location_index();
    }
}

// `next` is the caller's place in the list. A caller that walks the atoms in the cached order,
// starting at 0, matches at once and needs no search of the index. The returned pointer leads into
// the list, so it holds only while the list is unchanged.
const std::uint32_t* ZTK_ZIC_RPT_IMPL::find_previous_location(std::uint32_t name_id, std::size_t& next) const
{
    if (next < m_previous_locations.size() && m_previous_locations[next].name_id == name_id)
        return &m_previous_locations[next++].location;
    const std::uint32_t* entry = m_previous_location_entries.find(name_id);
    // An unknown name leaves `next` alone, so an atom new to the netlist does not cost the caller
    // its place.
    if (!entry)
        return nullptr;
    // Resumes behind the record found: after a hit at position 4, the next name is first compared
    // with position 5.
    next = *entry + 1;
    return &m_previous_locations[*entry].location;
}
