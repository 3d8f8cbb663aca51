// A self-test of a finished incremental compile: a partition that preserves its power tiles must have kept each tile
// that the fit set to low power locked to high speed. Findings go to the debug channel.
#pragma once

#include <memory>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_CHIP_DB_ENTRY;
class HDB_CMP_ACTION_PT_INSTANCE;

class ZTK_ZIC_CORRECTNESS_TEST {
public:
    /// True when the test passes, or there is nothing to test.
    bool work() { return !load_databases() || test_tile_preservation(); }

private:
    bool load_databases();
    bool test_tile_preservation() const;
    std::vector<int> find_partitions_preserving_tiles(int num_tiles) const;

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
    CDB_CHIP_DB_ENTRY* m_chip_db_entry = nullptr;
    std::shared_ptr<BPM_BOUNDARY_PORT_MANAGER> m_bpm;
};
