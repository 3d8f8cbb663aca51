/*
 * Works out which power tiles each partition occupies and writes the result into the partition's
 * own record. work() drives it in a fixed order: old usage is cleared, one scratch tile record is
 * made for each partition, atoms and then routing mark those records, and the marks are copied
 * into the partitions before the scratch records are freed. Both marking passes go through
 * mark_tile, which finds the scratch record by partition number. They also note tiles in the
 * shared ZTK_PR_HSLP_UTILITY instance, whose data is committed once both passes are done.
 */
#include "fitter/fitcc/incremental/fitcc_zic_pwr_tile_utility.h"

#include "db/ztk/ztk_pr_hslp_utility.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"

#include <utility>

namespace {

// What a partition keeps of its tiles: for each used one, whether it runs at high speed.
BPM_TILE_DATA to_partition_tiles(const CDB_PWR_TILE_SETTING_INFO& info)
{
    BPM_TILE_DATA data;
    data.num_tiles = info.get_num_pwr_setting_tiles();
    // An unused tile is skipped, so nothing is written for it. With four tiles, of which 1 is used
    // at high speed and 3 at another setting, entry 1 becomes true, entry 3 becomes false, and
    // num_tiles is still 4.
    for (int tile = 0; tile < data.num_tiles; ++tile)
        if (info.tile_is_used(tile))
            data.locked_to_high_speed[tile] = info.get_pwr_setting_of_tile(tile) == CDB_PWR_TILE_SETTING_HIGH_SPEED;
    return data;
}

} // namespace

FITCC_ZIC_PWR_TILE_UTILITY::FITCC_ZIC_PWR_TILE_UTILITY(FITCC_ENV* env)
    : m_env(env), m_bp_manager(nullptr), m_hslp_util(nullptr), m_chip(nullptr), m_netlist(nullptr),
      m_tile_setting_info(nullptr)
{
    INTERNAL_ASSERT(env);
    // The manager may be null, which work() takes as nothing to do. The chip entry and the netlist
    // must exist, and the tile setting info fetched last is tested by work() before use.
    m_bp_manager = m_env->get_boundary_port_manager();
    m_hslp_util = ZTK_PR_HSLP_UTILITY::get_instance();
    m_chip = m_env->get_chip_db_entry();
    INTERNAL_ASSERT(m_chip);
    m_netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(m_netlist);
    m_tile_setting_info = m_chip->get_pwr_tile_setting_info();
}

FITCC_ZIC_PWR_TILE_UTILITY::~FITCC_ZIC_PWR_TILE_UTILITY()
{
    ZTK_PR_HSLP_UTILITY::destroy();
    m_partition_tile_infos.clear();
}

bool FITCC_ZIC_PWR_TILE_UTILITY::work()
{
    GEN_PROFILER profile("FITCC", "FITCC_ZIC_PWR_TILE_UTILITY::work");
    if (!m_bp_manager)
        return true;
    // Clearing comes before the test for tile data, so on a chip without such data the partitions
    // end with empty records, not with those of an earlier run.
    clear_existing_tile_usage();
    if (m_tile_setting_info && m_tile_setting_info->does_tile_data_exist() &&
        m_tile_setting_info->get_num_pwr_setting_tiles() > 0) {
        alloc_tile_vec();
        determine_used_tiles_for_logic_resources();
        determine_used_tiles_for_routing_resources();
        // Saving reads the scratch records, so it has to follow both marking passes and precede
        // free_tile_vec().
        save_tile_usage();
        ZTK_PR_HSLP_UTILITY::commit_data();
        free_tile_vec();
    }
    return true;
}

void FITCC_ZIC_PWR_TILE_UTILITY::clear_existing_tile_usage() const
{
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid)
        m_bp_manager->edit_partition(pid).tiles = {};
}

// Each record has the chip's tiles, all unused, for its partition to mark.
void FITCC_ZIC_PWR_TILE_UTILITY::alloc_tile_vec()
{
    const int num_tiles = m_tile_setting_info->get_num_pwr_setting_tiles();
    // Records are appended in partition order, so a record's position is its partition number.
    // get_partition_pwr_tile_setting_info() indexes by that number.
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid) {
        auto* ti = new CDB_PWR_TILE_SETTING_INFO;
        INTERNAL_ASSERT(ti);
        ti->init_tiles(num_tiles);
        m_partition_tile_infos.push_back(ti);
    }
}

void FITCC_ZIC_PWR_TILE_UTILITY::determine_used_tiles_for_logic_resources()
{
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        const std::uint32_t gid = atom->get_location_index();
        // An atom at a location without a power setting occupies no tile that matters here.
        if (!m_tile_setting_info->get_gid_properties(gid).has_pwr_setting)
            continue;
        // Starting from k_no_tile lets the test below recognize a lookup that named no tile.
        int tile = CDB_PWR_TILE_SETTING_INFO::k_no_tile;
        const CDB_PWR_TILE_SETTING_ENUM setting = m_tile_setting_info->get_pwr_setting(atom, &tile);
        if (tile == CDB_PWR_TILE_SETTING_INFO::k_no_tile)
            continue;
        const int pid = m_bp_manager->get_node_partition(atom);
        // A tile in use has to be charged to some partition, so an atom that reaches this point
        // must belong to one.
        INTERNAL_ASSERT(pid != BPM_OPEN);
        mark_tile(pid, tile, setting);
        m_hslp_util->note_tile_used_by_partition(pid, tile, setting);
    }
}

void FITCC_ZIC_PWR_TILE_UTILITY::determine_used_tiles_for_routing_resources()
{
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        // The partition is that of the driving atom. The walk compares each load with it, so a net
        // that only feeds other partitions marks nothing.
        const int pid = m_bp_manager->get_node_partition(atom);
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            // An output that drives nothing has no routing of its own.
            if (!oterm->has_fanout())
                continue;
            const CDB_RE_OBJECT* re_oterm = oterm->get_equivalent_re_oterm();
            INTERNAL_ASSERT(re_oterm != 0);
            // The walk needs somewhere to put its result, but the marking is done on the way and
            // the value is not read here.
            bool reached = false;
            recursively_determine_used_tiles_for_routing_resources(re_oterm, pid, &reached);
        }
    }
}

// Walks the routing tree depth first with a stack of its own. A routing resource is marked once every branch below
// it is walked, and only when one of them reached an input of the partition.
void FITCC_ZIC_PWR_TILE_UTILITY::recursively_determine_used_tiles_for_routing_resources(const CDB_RE_OBJECT* re_oterm,
                                                                                        int pid, bool* result)
{
    INTERNAL_ASSERT(m_bp_manager != 0);
    struct FRAME {
        const CDB_RE_OBJECT* re_oterm;
        const CDB_RE_NODE* re_node;
        // Index of the next fan-out to visit. It lets a frame resume where it stopped once the
        // branch pushed above it has been popped.
        std::size_t next_fanout = 0;
        bool reached = false;
    };
    const auto make_frame = [](const CDB_RE_OBJECT* oterm) {
        INTERNAL_ASSERT(oterm != 0);
        const CDB_RE_NODE* node = oterm->get_my_node();
        INTERNAL_ASSERT(node != 0);
        return FRAME{oterm, node};
    };

    std::vector<FRAME> stack{make_frame(re_oterm)};
    bool reached = false;
    // Example for partition 2: wire A drives wires B and C, B ends at an input in partition 2 and
    // C at one in partition 3. B is finished with reached set and is marked, C is finished without
    // it and is not, and A inherits it from B and is marked too.
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        const std::span<CDB_RE_OBJECT* const> fanouts = frame.re_oterm->fanouts();
        if (frame.next_fanout < fanouts.size()) {
            // The index advances before a child is pushed. The push may move the stack's storage
            // and leave the frame reference dangling, so the loop goes round and takes it afresh.
            const CDB_RE_OBJECT* fanout_re_iterm = fanouts[frame.next_fanout++];
            INTERNAL_ASSERT(fanout_re_iterm != 0);
            const CDB_RE_NODE* fanout_re_node = fanout_re_iterm->get_my_node();
            INTERNAL_ASSERT(fanout_re_node != 0);
            // An atom's input ends the branch. Any other node is passed through by its single
            // output, which becomes a new frame.
            if (fanout_re_node->is_src_or_dest()) {
                const CDB_ATOM_ITERM* iterm = fanout_re_iterm->get_equivalent_atom_iterm();
                INTERNAL_ASSERT(iterm != 0);
                if (m_bp_manager->get_node_partition(iterm->get_my_node()) == pid)
                    frame.reached = true;
                // The node handed over is the last one before the input. The callee tests the
                // partition again, so loads in other partitions add nothing.
                determine_used_tiles_for_implicit_leims(frame.re_node->get_global_id(), iterm, pid);
            } else {
                const CDB_RE_OBJECT* fanout_re_oterm = fanout_re_node->get_single_oterm();
                INTERNAL_ASSERT(fanout_re_oterm != 0);
                stack.push_back(make_frame(fanout_re_oterm));
            }
            continue;
        }
        // All fan-outs of this frame are done, so reached is final.
        if (frame.re_node->is_routing_resource() && frame.reached) {
            const std::uint32_t gid = frame.re_node->get_global_id();
            if (m_tile_setting_info->get_gid_properties(gid).has_pwr_setting) {
                int tile = CDB_PWR_TILE_SETTING_INFO::k_no_tile;
                const CDB_PWR_TILE_SETTING_ENUM setting = m_tile_setting_info->get_pwr_setting(gid, &tile);
                if (tile != CDB_PWR_TILE_SETTING_INFO::k_no_tile) {
                    mark_tile(pid, tile, setting);
                    m_hslp_util->note_tile_used_by_partition(pid, tile, setting);
                }
            }
        }
        // Copied out before the pop destroys the frame. The root is popped last, so after the loop
        // this holds the answer for the whole tree.
        reached = frame.reached;
        stack.pop_back();
        if (!stack.empty() && reached)
            stack.back().reached = true;
    }
    *result = reached;
}

void FITCC_ZIC_PWR_TILE_UTILITY::determine_used_tiles_for_implicit_leims(std::uint32_t gid, const CDB_ATOM_ITERM* iterm,
                                                                         int pid)
{
    if (m_bp_manager->get_node_partition(iterm->get_my_node()) != pid)
        return;
    // An index of -1 means that the input has no implicit leim, and so no tile to mark.
    const int leim_index = m_chip->get_re_netlist()->get_implicit_leim_index(iterm);
    if (leim_index == -1)
        return;
    int tile = CDB_PWR_TILE_SETTING_INFO::k_no_tile;
    const CDB_PWR_TILE_SETTING_ENUM setting =
        m_tile_setting_info->get_pwr_setting_of_implicit_leim(gid, leim_index, &tile);
    if (tile != CDB_PWR_TILE_SETTING_INFO::k_no_tile)
        mark_tile(pid, tile, setting);
}

void FITCC_ZIC_PWR_TILE_UTILITY::save_tile_usage() const
{
    for (int pid = 0; pid < m_bp_manager->get_num_partitions(); ++pid)
        m_bp_manager->edit_partition(pid).tiles = to_partition_tiles(*get_partition_pwr_tile_setting_info(pid));
}

void FITCC_ZIC_PWR_TILE_UTILITY::free_tile_vec()
{
    for (CDB_PWR_TILE_SETTING_INFO*& ti : m_partition_tile_infos) {
        delete ti;
        ti = nullptr;
    }
}

CDB_PWR_TILE_SETTING_INFO* FITCC_ZIC_PWR_TILE_UTILITY::get_partition_pwr_tile_setting_info(int pid) const
{
    INTERNAL_ASSERT(pid != BPM_OPEN);
    // A number out of range and a record already freed both give null here, and the one assertion
    // below catches either.
    CDB_PWR_TILE_SETTING_INFO* ti =
        pid >= 0 && pid < static_cast<int>(m_partition_tile_infos.size()) ? m_partition_tile_infos[pid] : nullptr;
    INTERNAL_ASSERT(ti);
    return ti;
}

// Records the setting together with the used flag, since to_partition_tiles() reads the setting
// only of tiles flagged as used.
void FITCC_ZIC_PWR_TILE_UTILITY::mark_tile(int pid, int tile, int setting) const
{
    CDB_PWR_TILE_SETTING_INFO* ti = get_partition_pwr_tile_setting_info(pid);
    ti->set_pwr_setting_of_tile(tile, static_cast<CDB_PWR_TILE_SETTING_ENUM>(setting));
    ti->set_tile_is_used(tile, true);
}
