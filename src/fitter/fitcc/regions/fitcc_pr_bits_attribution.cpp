// The attribution of blocks and routing elements of the die to the static region or to one reconfigurable region,
// the invariant mask, and the check of every clock net against the result.
#include "db/ztk/ztk_pr_hslp_utility.h"
#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_bits_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_asm_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

// Records in the scribe's masks which region owns each block and routing element. A first stage
// goes by place, looking up grid cells in the region maps; a second goes by use, following the
// routed nets from static, PR and clock-buffer drivers in turn and correcting the first where the
// rules allow it. Both write routing through helpers that look up the present holder first and
// keep an element to one region. Block masks for initialized memories and, in the mask revision,
// for boundary atoms follow. The optional clock checker reads the routing masks back, so it must
// run last.
constexpr int k_num_element_kinds = 1802;
constexpr int k_routing_kind = 0; // the scribe's only kind of routing mask

// Legality is tested first because not every atom need carry this bit; an atom for which it is not
// legal is simply no boundary atom.
bool is_boundary_atom(const CDB_ATOM_NODE* atom)
{
    const auto bit = static_cast<CDB_ATOM_BITS_ENUM>(k_fitcc_pr_boundary_atom_bit);
    return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

} // namespace

void FITCC_PR_BITS_UTILITY::work()
{
    const GEN_PROFILER profile("FITCC", "FITCC_PR_BITS_UTILITY::work");
    m_num_gids_set = 0;
    attribute_all_block_gids_to_owned_ts_regions();
    report_gids_set("attribute_all_block_gids_to_owned_ts_regions");
    attribute_routing_bits_for_all_regions();
    report_gids_set("attribute_routing_bits_for_all_regions");
    // The order of the net passes matters. The static pass takes an element from whichever region
    // the pass by place gave it, without complaint, while the PR pass asserts on a conflict
    // outside intra-block routing. Run after the PR pass, the static one would silently take over
    // elements that PR nets use.
    attribute_bits_for_all_used_dims(PR_DRIVER_STATIC, OVERLAP_STATIC);
    report_gids_set("attribute_bits_for_all_used_dims - STATIC");
    attribute_bits_for_all_used_dims(PR_DRIVER_PR, OVERLAP_NONE);
    report_gids_set("attribute_bits_for_all_used_dims - PR");
    attribute_bits_for_all_used_dims(PR_DRIVER_CLOCK_BUFFER, OVERLAP_GLOBAL);
    report_gids_set("attribute_bits_for_all_used_dims - GLOBAL");
    create_initialized_block_ram_mask();
    create_invariant_mask();
    // The revision flag is whether every input persona is present: the static logic's and every CVP partition's.
    m_scribe->set_revision_flag(ZTK_PR_UTILITY::get_instance(false)->is_persona_revision());
    if (is_power_tile_family())
        ZTK_PR_HSLP_UTILITY::get_instance()->set_scribe(m_scribe);
    // The checker compares against the finished routing masks, so no attribution may follow it.
    if (m_run_globals_checker)
        do_globals_checker();
}

void FITCC_PR_BITS_UTILITY::attribute_all_block_gids_to_owned_ts_regions()
{
    int num_set = 0;
    int num_skipped = 0;
    for (int x = 0; x < m_nx; ++x)
        for (int y = 0; y < m_ny; ++y) {
            const int region = m_owner_map->at(x, y);
            // A cell without an owner is passed over entirely; its blocks count neither as set nor
            // as skipped.
            if (region == TSU_INVALID_ID)
                continue;
            const std::uint32_t msf_id = region == TSU_ROOT_ID ? MSF_STATIC_REGION_ID : get_msf_id_for_region(region);
            for (const DEV_GLOBAL_ID block : m_place_info->get_top_level_blocks_at_coordinate(x, y)) {
                if (!is_owned_place_block(block)) {
                    ++num_skipped;
                    continue;
                }
                m_scribe->set_block_gid(block, msf_id, MSF_BLOCK_REGION_OWNERSHIP);
                ++num_set;
            }
        }
    // The second figure is the sum of both counters: 90 set and 10 skipped print as "90 of 100".
    DEBUG_PRINTF("Set %d of %d top-level blocks in the (%d,%d) grid as belonging to regions", num_set,
                 num_set + num_skipped, m_nx, m_ny);
}

void FITCC_PR_BITS_UTILITY::attribute_routing_bits_for_all_regions()
{
    for (int kind = 0; kind < k_num_element_kinds; ++kind) {
        const auto element = static_cast<DEV_ELEMENT_ENUM>(kind);
        // Filtering by kind first spares the loop over all elements of kinds that none of the
        // tests below could accept.
        if (!is_region_routing_element(element) && !is_global_wire_element(element) &&
            !is_block_owned_routing_element(element))
            continue;
        for (int index = 0; index < m_route_info->get_num_element(element); ++index) {
            const std::uint32_t gid = m_route_info->get_global_id(element, index);
            const FITCC_PR_REGION_MAP* map = nullptr;
            // The kind of element decides which map is asked: routing areas for region routing,
            // the polygon map for reserved global wires and block ownership for block-owned
            // routing. A global wire that is not reserved is not placed as a global wire here; the
            // net passes attribute it when a static or PR net uses it.
            if (is_region_routing_gid(gid)) {
                map = &*m_routing_map;
            } else if (is_global_wire_gid(gid) && is_global_wire_gid_reserved(gid)) {
                attribute_global_gid(gid, *m_polygon_map);
                continue;
            } else if (is_block_owned_routing_gid(gid)) {
                map = &*m_owner_map;
            } else {
                continue;
            }
            int x = 0;
            int y = 0;
            get_routing_element_end(gid, x, y);
            // An element that ends off the grid lies in no region.
            const int region = map->at(x, y);
            // A cell of the root region does go through, and attribute_routing_gid turns it into
            // the static id.
            if (region != TSU_INVALID_ID)
                attribute_routing_gid(gid, region, OVERLAP_NONE);
        }
    }
}

// Sorts each atom into exactly one class, so the three net passes never start from the same atom
// twice. The result is empty when the atom belongs to another class. PR membership is tested
// before the clock buffer, so a clock buffer inside a PR region is handled as PR logic.
std::optional<int> FITCC_PR_BITS_UTILITY::get_driver_region(const CDB_ATOM_NODE* atom,
                                                            FITCC_PR_DRIVER_CLASS driver_class) const
{
    FITCC_PR_DRIVER_CLASS atom_class = PR_DRIVER_STATIC;
    int region = TSU_ROOT_ID;
    if (m_pr_util->is_pr_atom(atom)) {
        atom_class = PR_DRIVER_PR;
        region = m_pr_util->get_pr_tsu_id_for_node(atom);
    } else if (m_pr_util->is_pr_partition_input_wirelut(atom)) {
        INTERNAL_ASSERT_TEXT(atom, "node");
        atom_class = PR_DRIVER_PR;
        region = FITCC_ZIC_UTILITY::get_tsu_region_id_for_node(atom);
    } else if (atom->is_clkbuf()) {
        atom_class = PR_DRIVER_CLOCK_BUFFER;
        // The invalid id is a real answer here, not a failure: a clock has no single region, and
        // attribute_routing_gid picks one for each element on its path.
        region = TSU_INVALID_ID;
    }
    if (atom_class != driver_class)
        return std::nullopt;
    return region;
}

void FITCC_PR_BITS_UTILITY::attribute_bits_for_all_used_dims(FITCC_PR_DRIVER_CLASS driver_class,
                                                             FITCC_BITS_OVERLAP_TYPE type)
{
    for_each_atom_routing_node([&](const CDB_RE_NODE& re_node, const CDB_ATOM_NODE* atom) {
        const std::optional<int> region = get_driver_region(atom, driver_class);
        if (!region)
            return;
        for (const CDB_RE_OBJECT* output : re_node.oterms())
            attribute_net_routing(output, *region, type);
    });
}

// Walks the routing depth first from one output and stops at sources and destinations. No visited
// nodes are remembered, so the routing must be free of loops for the walk to end.
void FITCC_PR_BITS_UTILITY::attribute_net_routing(const CDB_RE_OBJECT* output, int region_id,
                                                  FITCC_BITS_OVERLAP_TYPE type)
{
    INTERNAL_ASSERT_TEXT(output, "oterm");
    for (const CDB_RE_OBJECT* destination : output->fanouts()) {
        const CDB_RE_NODE* node = destination->get_my_node();
        if (node->is_src_or_dest())
            continue;
        const std::uint32_t gid = node->get_global_id();
        if (is_region_routing_gid(gid)) {
            attribute_routing_gid(gid, region_id, type);
        } else if (is_global_wire_gid(gid)) {
            // A clock's global wires must be reserved, and the pass by place has already
            // attributed those, so nothing is written for them here. Static and PR nets may use
            // only unreserved ones, which get their region from the driver.
            if (type == OVERLAP_GLOBAL) {
                INTERNAL_ASSERT(is_global_wire_gid_reserved(gid));
            } else {
                INTERNAL_ASSERT(!is_global_wire_gid_reserved(gid));
                attribute_routing_gid(gid, region_id, type);
            }
        }
        // The walk goes on even through a node that is neither region routing nor a global wire,
        // since attributable elements may lie behind it.
        for (const CDB_RE_OBJECT* next : node->oterms())
            attribute_net_routing(next, region_id, type);
    }
}

// Gives one routing element to a region, after translating the region id into a mask id. The root
// region becomes the static id, and the invalid id is accepted only for clocks. The overlap type
// decides what happens when another region already holds the element.
void FITCC_PR_BITS_UTILITY::attribute_routing_gid(std::uint32_t gid, int region_id, FITCC_BITS_OVERLAP_TYPE type)
{
    const std::uint32_t node_gid = gid;
    const FITCC_BITS_OVERLAP_TYPE allowed_type = type;
    std::uint32_t msf_id = MSF_STATIC_REGION_ID;
    if (region_id == TSU_INVALID_ID) {
        INTERNAL_ASSERT(allowed_type == OVERLAP_GLOBAL);
        // A clock reaches its registers over the per-block clock lines, which are region routing but not intra-block
        // routing. Such an element belongs where it lies, as the pass by place attributes it; only intra-block
        // routing on a clock's path is static wherever it is.
        if (!is_intra_block_routing_gid(node_gid)) {
            INTERNAL_ASSERT_TEXT(is_region_routing_gid(node_gid), "is_intra_block_routing_gid(node_gid)");
            msf_id = get_msf_id_at_routing_end(node_gid);
        }
    } else if (region_id != TSU_ROOT_ID) {
        msf_id = get_msf_id_for_region(region_id);
        INTERNAL_ASSERT(msf_id != MSF_ILLEGAL_REGION_ID);
    }
    // An element has at most one holder before and after this call. Both branches rely on that
    // when they clear only the first entry of the set.
    std::set<std::uint32_t> all_regions_set;
    const bool found_static = get_regions_holding_gid(gid, all_regions_set);

    // Static use wins over any holder. An unheld element is set, one that is already static is
    // left alone, and one held by region 3 is cleared there and then set as static.
    if (type == OVERLAP_STATIC) {
        INTERNAL_ASSERT(msf_id == MSF_STATIC_REGION_ID);
        INTERNAL_ASSERT_TEXT(all_regions_set.size() <= 1, "all_regions_set.size() == 1");
        if (all_regions_set.empty()) {
            m_scribe->set_routing_gid(gid, MSF_STATIC_REGION_ID, k_routing_kind);
        } else if (!found_static) {
            m_scribe->clear_routing_gid(gid, *all_regions_set.begin(), k_routing_kind);
            m_scribe->set_routing_gid(gid, MSF_STATIC_REGION_ID, k_routing_kind);
        }
    } else if (type == OVERLAP_NONE || type == OVERLAP_GLOBAL) {
        INTERNAL_ASSERT(allowed_type != OVERLAP_GLOBAL || !found_static);
        INTERNAL_ASSERT(all_regions_set.size() == 0 || all_regions_set.size() == 1);
        if (all_regions_set.empty()) {
            m_scribe->set_routing_gid(gid, msf_id, k_routing_kind);
        } else if (*all_regions_set.begin() != msf_id) {
            // Only intra-block routing may change hands. If the pass by place gave an element to
            // region 3 and a net of region 4 uses it, it moves to region 4 when it is intra-block;
            // otherwise the two regions overlap and this fires.
            INTERNAL_ASSERT_TEXT(is_intra_block_routing_gid(gid), "Routing overlap!");
            m_scribe->clear_routing_gid(gid, *all_regions_set.begin(), k_routing_kind);
            m_scribe->set_routing_gid(gid, msf_id, k_routing_kind);
        }
    }
    // Counts calls, not changes: an element that already had the right holder is counted too, and
    // one met on several walks is counted each time.
    ++m_num_gids_set;
}

std::uint32_t FITCC_PR_BITS_UTILITY::get_msf_id_at_routing_end(std::uint32_t gid) const
{
    int x = 0;
    int y = 0;
    get_routing_element_end(gid, x, y);
    // A cell off the grid or outside every region's routing holds static routing.
    const int region = m_routing_map->at(x, y);
    if (region == TSU_INVALID_ID || region == TSU_ROOT_ID)
        return MSF_STATIC_REGION_ID;
    const std::uint32_t msf_id = get_msf_id_for_region(region);
    INTERNAL_ASSERT(msf_id != MSF_ILLEGAL_REGION_ID);
    return msf_id;
}

// Asks the scribe about each mask id in turn, the highest included: with m_max_msf_id at 4, that
// makes five tests. The old content of holders is dropped, and the result says whether the static
// id is among the holders found.
bool FITCC_PR_BITS_UTILITY::get_regions_holding_gid(std::uint32_t gid, std::set<std::uint32_t>& holders) const
{
    holders.clear();
    for (std::uint32_t id = 0; id <= static_cast<std::uint32_t>(m_max_msf_id); ++id)
        if (m_scribe->test_routing_gid(gid, id, k_routing_kind))
            holders.insert(id);
    return holders.contains(MSF_STATIC_REGION_ID);
}

// A global wire is reserved when the PR utility has recorded a signal for it.
bool FITCC_PR_BITS_UTILITY::is_global_wire_gid_reserved(std::uint32_t gid) const
{
    return m_pr_util->get_region_for_gid(gid).m_oterm != nullptr;
}

// Stricter than the static pass over the nets: that one takes an element from any region, while
// here only intra-block routing may be taken from its holder.
void FITCC_PR_BITS_UTILITY::make_gid_static(std::uint32_t gid)
{
    std::set<std::uint32_t> all_regions_set;
    const bool found_static = get_regions_holding_gid(gid, all_regions_set);
    INTERNAL_ASSERT(all_regions_set.size() == 0 || all_regions_set.size() == 1);
    if (all_regions_set.empty()) {
        m_scribe->set_routing_gid(gid, MSF_STATIC_REGION_ID, k_routing_kind);
    } else if (!found_static) {
        INTERNAL_ASSERT_TEXT(is_intra_block_routing_gid(gid), "Routing overlap!");
        m_scribe->clear_routing_gid(gid, *all_regions_set.begin(), k_routing_kind);
        m_scribe->set_routing_gid(gid, MSF_STATIC_REGION_ID, k_routing_kind);
    }
    ++m_num_gids_set;
}

// Chooses the owner of a reserved global wire from the regions its signal serves, not from the
// place where the wire ends.
void FITCC_PR_BITS_UTILITY::attribute_global_gid(std::uint32_t gid, const FITCC_PR_REGION_MAP& map)
{
    const FITCC_PR_GLOBAL_GID_INFO* info = &m_pr_util->get_region_for_gid(gid);
    INTERNAL_ASSERT(info->m_oterm != NULL);
    // One destination in static logic is enough to make the wire static, so the boxes need not be
    // looked at.
    if (info->m_static_fanout) {
        make_gid_static(gid);
        return;
    }
    std::set<int> regions;
    // The bounds are inclusive: a box from x 2 to 4 on the single row y 1 covers three cells. If
    // all three lie in region 7, the set still holds one entry, and static cells among them add
    // none.
    for (const FPP_BBOX& box : info->m_boxes)
        for (int x = box.x0; x <= box.x1; ++x)
            for (int y = box.y0; y <= box.y1; ++y) {
                // Cells off the grid hold no region.
                const int region = map.at(x, y);
                if (region != TSU_ROOT_ID && region != TSU_INVALID_ID)
                    regions.insert(region);
            }
    if (regions.empty()) {
        make_gid_static(gid);
    } else if (regions.size() == 1 && !m_scrub_clocks_static) {
        // A wire that serves a single region goes to that region, unless m_scrub_clocks_static
        // sends it the same way as a shared one.
        attribute_routing_gid(gid, *regions.begin(), OVERLAP_NONE);
    } else {
        // A wire shared by several regions can belong to none of them, so it becomes static, and
        // the edge from the element that feeds it is recorded as well. Wires made static for lack
        // of any region get no such edge.
        make_gid_static(gid);
        m_scribe->add_global_routing_edge(info->m_from_gid, gid);
    }
}

bool FITCC_PR_BITS_UTILITY::is_mask_revision() const
{
    const ZTK_PR_UTILITY* toolkit = ZTK_PR_UTILITY::get_instance(false);
    const BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager();
    const IDU_PARTITION_MANAGER* partition_manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    const auto not_mask_revision = [] {
        DEBUG_PRINTF("FITCC_PR_BITS_UTILITY::is_mask_revision - this is NOT the mask revision!");
        return false;
    };
    // The mask revision imports the static logic and every CVP partition from personas (a persona revision) and
    // leaves every PR partition empty. Whether the PR partitions come from personas is no part of the test: their
    // emptiness is checked below, and a revision whose PR partitions all came from non-empty personas would never pass.
    if (!toolkit->is_persona_revision() || !partitions || !partition_manager)
        return not_mask_revision();
    for (const auto& [key, partition] : partition_manager->get_partition_map()) {
        if (!partition)
            continue;
        const int pid = partitions->get_partition_id(partition->get_name());
        // One PR partition that is not empty settles the answer. Partitions without an id in the
        // boundary-port manager are left out before the toolkit is asked about them, and a project
        // with no PR partition at all passes the loop.
        if (pid != BPM_OPEN && toolkit->is_pr_partition(pid) &&
            partition->get_effective_netlist_type() != IDU_NETLIST_TYPE_EMPTY)
            return not_mask_revision();
    }
    DEBUG_PRINTF("FITCC_PR_BITS_UTILITY::is_mask_revision - this is the mask revision!");
    return true;
}

// Setting is skipped when the bit is already there, so the counter gives distinct blocks: ten
// boundary atoms in one LAB add 1, not 10.
void FITCC_PR_BITS_UTILITY::set_block_gid_in_mask(std::uint32_t block, std::uint32_t region, int kind)
{
    const auto mask_kind = static_cast<MSF_BLOCK_MASK_KIND>(kind);
    if (m_scribe->test_block_gid(block, region, mask_kind))
        return;
    m_scribe->set_block_gid(block, region, mask_kind);
    ++m_num_gids_set;
}

void FITCC_PR_BITS_UTILITY::create_initialized_block_ram_mask()
{
    const CDB_ATOM_NETLIST* atom_netlist = m_env->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist);
    // The counter is shared with the routing passes; it restarts here so that the message below
    // gives memory blocks only.
    m_num_gids_set = 0;
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes()) {
        // Memories whose contents the configuration loads: read-only ones and those with an initial content.
        if (!atom->is_ram() || !(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ROM) ||
                                 CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INIT_FILE)))
            continue;
        const DDKN_PLACE_BLOCK* place_block = m_place_info->get_place_block(atom->get_location_index());
        INTERNAL_ASSERT(place_block);
        // The atom's location index is used directly as the block id in the mask, which is right
        // only for a block that is not contained in another.
        INTERNAL_ASSERT(!place_block->is_contained());
        const DEV_ELEMENT_ENUM element = place_block->get_element_enum();
        INTERNAL_ASSERT(element == DEV_ELEMENT_MEDIUM_EAB);
        // This mask is not kept per region, so the illegal region id is passed in place of a real
        // one.
        set_block_gid_in_mask(atom->get_location_index(), MSF_ILLEGAL_REGION_ID, MSF_BLOCK_INITIALIZED_RAM);
    }
    DEBUG_PRINTF("FITCC_PR_BITS_UTILITY::create_initialized_block_ram_mask found %d blocks", m_num_gids_set);
}

void FITCC_PR_BITS_UTILITY::create_invariant_mask()
{
    // In other revisions nothing is marked and the counter keeps its value from the memory mask.
    if (!is_mask_revision())
        return;
    const CDB_ATOM_NETLIST* atom_netlist = m_env->get_chip_db_entry()->get_atom_netlist();
    INTERNAL_ASSERT(atom_netlist);
    m_num_gids_set = 0;
    for (const CDB_ATOM_NODE* atom : atom_netlist->nodes()) {
        if (!is_boundary_atom(atom))
            continue;
        // Several boundary atoms can share one block, and the mask works on top-level blocks, so
        // each atom is first mapped to the block around it.
        const std::uint32_t block = get_top_level_block_of_atom(atom);
        const DEV_ELEMENT_ENUM element = get_block_element_enum(block);
        INTERNAL_ASSERT(element == DEV_ELEMENT_LAB || element == DEV_ELEMENT_MEMLAB);
        set_block_gid_in_mask(block, MSF_ILLEGAL_REGION_ID, MSF_BLOCK_INVARIANT);
    }
    DEBUG_PRINTF("FITCC_PR_BITS_UTILITY::create_invariant_mask found %d invariant place blocks", m_num_gids_set);
}

void FITCC_PR_BITS_UTILITY::do_globals_checker()
{
    DEBUG_PRINTF("FITCC_PR_BITS_UTILITY::do_globals_checker begin!");
    int num_clkbufs = 0;
    int num_atoms = 0;
    for_each_atom_routing_node([&](const CDB_RE_NODE& re_node, const CDB_ATOM_NODE* atom) {
        if (!atom->is_clkbuf())
            return;
        ++num_clkbufs;
        // Each clock starts out as static; the walk may then enter a region, but never leave it
        // again.
        for (const CDB_RE_OBJECT* output : re_node.oterms())
            check_clock_routing_regions(output, MSF_STATIC_REGION_ID, num_atoms);
    });
    // Releases the assembler's routing data, which wire_has_exclusion_bits loads on first need
    // during the walk.
    if (m_run_asm_globals_bits_checker) {
        DDKN_ROUTE_ASM_INFO* route_asm = m_ddkn_die_info->get_route_asm_info();
        if (route_asm && route_asm->is_data_loaded())
            route_asm->destroy_data();
    }
    DEBUG_PRINTF("FITCC_PR_BITS_UTILITY::do_globals_checker() found %d clkbufs and %d atoms", num_clkbufs, num_atoms);
}

bool FITCC_PR_BITS_UTILITY::wire_has_exclusion_bits(std::uint32_t gid) const
{
    DDKN_ROUTE_ASM_INFO* route_asm = m_ddkn_die_info->get_route_asm_info();
    INTERNAL_ASSERT_TEXT(route_asm, "route_asm_info");
    // The data is loaded once and then reused for later elements; do_globals_checker releases it
    // after the walk.
    if (!route_asm->is_data_loaded())
        route_asm->load_data();
    return route_asm->get_num_exclusion_groups(gid) > 0;
}

// Follows a clock down its routing and carries along the region of the path so far. Allowed steps
// are static to static, static to a region, and on within that same region. Going from region 3 to
// region 4, or from region 3 back to static, fails an assertion.
void FITCC_PR_BITS_UTILITY::check_clock_routing_regions(const CDB_RE_OBJECT* output, std::uint32_t parent_region_id,
                                                        int& num_atoms) const
{
    INTERNAL_ASSERT(output != NULL);
    for (const CDB_RE_OBJECT* destination : output->fanouts()) {
        const CDB_RE_NODE* node = destination->get_my_node();
        if (node->is_src_or_dest()) {
            // Counts the destinations reached, so an atom whose clock arrives at two of its
            // terminals counts twice.
            ++num_atoms;
            const CDB_ATOM_ITERM* dest_atom_iterm = destination->get_equivalent_atom_iterm();
            INTERNAL_ASSERT(dest_atom_iterm);
            const CDB_ATOM_NODE* atom_node = dest_atom_iterm->get_my_node();
            if (m_pr_util->is_pr_atom(atom_node)) {
                const std::uint32_t pr_region_id = get_msf_id_for_region(m_pr_util->get_pr_tsu_id_for_node(atom_node));
                // A PR atom may be fed straight from static routing or from its own region, never
                // through another region. For other atoms the whole path must have stayed static.
                INTERNAL_ASSERT(pr_region_id == parent_region_id || parent_region_id == MSF_STATIC_REGION_ID);
            } else {
                INTERNAL_ASSERT(parent_region_id == MSF_STATIC_REGION_ID);
            }
            INTERNAL_ASSERT(!m_pr_util->is_pr_partition_input_wirelut(atom_node));
            continue;
        }
        const std::uint32_t gid = node->get_global_id();
        std::set<std::uint32_t> all_regions_set;
        get_regions_holding_gid(gid, all_regions_set);
        // An element without a holder leaves the path's region unchanged, so the elements behind
        // it are still held to the region entered earlier.
        std::uint32_t child_region_id = parent_region_id;
        if (all_regions_set.empty()) {
            const DEV_ELEMENT_ENUM el_enum = get_routing_element_enum(gid);
            INTERNAL_ASSERT(!is_global_wire_element(el_enum));
            // The flag is tested first, so the assembler's data is loaded only when this check is
            // switched on. With it on, an element that no region holds must have no exclusion
            // groups.
            INTERNAL_ASSERT(!m_run_asm_globals_bits_checker || !wire_has_exclusion_bits(gid));
        } else {
            INTERNAL_ASSERT(all_regions_set.size() == 1);
            child_region_id = *all_regions_set.begin();
            if (child_region_id == MSF_STATIC_REGION_ID)
                INTERNAL_ASSERT(parent_region_id == MSF_STATIC_REGION_ID && child_region_id == MSF_STATIC_REGION_ID);
            else if (parent_region_id != MSF_STATIC_REGION_ID)
                INTERNAL_ASSERT(child_region_id == parent_region_id);
        }
        // The child's region, not the parent's, goes down the branch; sibling branches each start
        // again from the parent's, so one clock can enter different regions.
        for (const CDB_RE_OBJECT* next : node->oterms())
            check_clock_routing_regions(next, child_region_id, num_atoms);
    }
}
