/*
 * Verifies that partitions which preserve their power tiles recorded the right lock for tiles the
 * fit set to low power. load_databases() must succeed first, because it fills the members that the
 * other methods dereference. test_tile_preservation() then gathers the partitions in question and
 * searches them for each low power tile, ending at the first violation.
 */
#include "db/ztk/ztk_zic_correctness_test.h"

#include "db/ztk/ztk_partitions.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"

namespace {

// Needs both a post-fit source and a level that preserves routing; either alone is not enough.
bool keeps_routing(const BPM_PARTITION& partition)
{
    const bool is_post_fit = partition.source == BPM_PARTITION_SOURCE_POST_FIT ||
                             partition.source == BPM_PARTITION_SOURCE_POST_FIT_STRICT ||
                             partition.source == BPM_PARTITION_SOURCE_IMPORTED_POST_FIT;
    return is_post_fit &&
           (partition.level == BPM_PRESERVE_ROUTING || partition.level == BPM_PRESERVE_ROUTING_AND_TILES);
}

} // namespace

// False means that there is nothing to test, which work() reports as a pass. The netlist is
// checked before the boundary port manager is loaded, because loading takes it as an argument.
bool ZTK_ZIC_CORRECTNESS_TEST::load_databases()
{
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "hdb_mgr");
    m_cap_inst = HDB_NAME_MGR::get_cap_inst();
    if (!m_cap_inst->test_compile_status(HDB_STATUS_FITTED)) {
        DEBUG_PRINTF("Fitter failed. Skipping correctness test");
        return false;
    }
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(m_cap_inst);
    INTERNAL_ASSERT(db_entries);
    m_chip_db_entry = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(m_chip_db_entry);
    if (!m_chip_db_entry->get_atom_netlist()) {
        DEBUG_PRINTF("No netlist!");
        return false;
    }
    m_bpm = ztk_load_boundary_port_manager(m_cap_inst, m_chip_db_entry->get_atom_netlist());
    if (!m_bpm) {
        DEBUG_PRINTF("No BPM!");
        return false;
    }
    return m_chip_db_entry->get_fit_successful();
}

// Tiles are matched by index, so a partition whose record covers a different number of tiles
// cannot be compared and is left out. Imported partitions and those without settings are left out
// too.
std::vector<int> ZTK_ZIC_CORRECTNESS_TEST::find_partitions_preserving_tiles(int num_tiles) const
{
    std::vector<int> pids;
    for (int pid = 0; pid < m_bpm->get_num_partitions(); ++pid) {
        const BPM_PARTITION& partition = m_bpm->get_partition(pid);
        const IDU_PARTITION* settings = m_bpm->get_idu_partition(pid);
        if (keeps_routing(partition) && settings && settings->get_preserve_tiles() && !settings->get_is_imported() &&
            partition.tiles.num_tiles == num_tiles)
            pids.push_back(pid);
    }
    return pids;
}

bool ZTK_ZIC_CORRECTNESS_TEST::test_tile_preservation() const
{
    const CDB_PWR_TILE_SETTING_INFO* tiles = m_chip_db_entry->get_pwr_tile_setting_info();
    // Neither a missing tile record nor an empty list of partitions is a failure.
    if (!tiles)
        return true;
    const int num_tiles = tiles->get_num_pwr_setting_tiles();
    const std::vector<int> pids = find_partitions_preserving_tiles(num_tiles);
    DEBUG_PRINTF("Found %d partitions preserving tiles", static_cast<int>(pids.size()));
    if (pids.empty())
        return true;

    bool passed = true;
    int verified = 0;
    for (int tile = 0; tile < num_tiles && passed; ++tile) {
        if (tiles->get_pwr_setting_of_tile(tile) != CDB_PWR_TILE_SETTING_LOW_POWER)
            continue;
        ++verified;
        // Only an entry that is present and false convicts a partition. With entries 4 true and 7
        // false, low power on tile 7 fails, while tile 4 and an unlisted tile 9 pass.
        const auto culprit = std::ranges::find_if(pids, [&](int pid) {
            const std::map<int, bool>& locked = m_bpm->get_partition(pid).tiles.locked_to_high_speed;
            return locked.contains(tile) && !locked.at(tile);
        });
        if (culprit != pids.end()) {
            DEBUG_PRINTF("ERROR: Preserved partition %d (%s) should lock tile %d to high!", *culprit,
                         m_bpm->get_partition_name(*culprit).c_str(), tile);
            passed = false;
        }
    }
    // After a failure the count includes the offending tile but none of those behind it.
    DEBUG_PRINTF("Verified %d low power tiles (of %d total tiles)", verified, num_tiles);
    return passed;
}
