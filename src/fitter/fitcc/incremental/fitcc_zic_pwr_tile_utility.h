#pragma once

#include <cstdint>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CDB_PWR_TILE_SETTING_INFO;
class CDB_RE_OBJECT;
class FITCC_ENV;
class ZTK_PR_HSLP_UTILITY;

// After a fit, finds the power tiles that each design partition's own logic and routing use, with their settings,
// and stores them with the partition. Routing counts for a partition only where it reaches one of the partition's
// own inputs.
class FITCC_ZIC_PWR_TILE_UTILITY {
public:
    explicit FITCC_ZIC_PWR_TILE_UTILITY(FITCC_ENV* env);
    ~FITCC_ZIC_PWR_TILE_UTILITY();
    FITCC_ZIC_PWR_TILE_UTILITY(const FITCC_ZIC_PWR_TILE_UTILITY&) = default;
    FITCC_ZIC_PWR_TILE_UTILITY& operator=(const FITCC_ZIC_PWR_TILE_UTILITY&) = default;

    // Always true.
    bool work();

private:
    void clear_existing_tile_usage() const;
    void alloc_tile_vec();
    void determine_used_tiles_for_logic_resources();
    void determine_used_tiles_for_routing_resources();
    void recursively_determine_used_tiles_for_routing_resources(const CDB_RE_OBJECT* re_oterm, int pid, bool* result);
    void determine_used_tiles_for_implicit_leims(std::uint32_t gid, const CDB_ATOM_ITERM* iterm, int pid);
    void save_tile_usage() const;
    void free_tile_vec();
    CDB_PWR_TILE_SETTING_INFO* get_partition_pwr_tile_setting_info(int pid) const;
    void mark_tile(int pid, int tile, int setting) const;

    FITCC_ENV* m_env;
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    ZTK_PR_HSLP_UTILITY* m_hslp_util;
    CDB_CHIP_DB_ENTRY* m_chip;
    CDB_ATOM_NETLIST* m_netlist;
    CDB_PWR_TILE_SETTING_INFO* m_tile_setting_info;
    std::vector<CDB_PWR_TILE_SETTING_INFO*> m_partition_tile_infos;
};
