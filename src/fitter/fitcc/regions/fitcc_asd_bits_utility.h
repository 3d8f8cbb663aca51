// The bit masks of error-detection regions: for each critical region, and for the non-critical rest as mask region 0,
// the blocks and routing elements that carry configuration of its logic, and the power tiles of its partitions. A
// block or element that logic of several regions shares is in each of their masks.
#pragma once

#include "fitter/fitcc/regions/fitcc_bits_utility.h"

#include <map>
#include <set>
#include <vector>

class CDB_RE_OBJECT;
class FITCC_ASD_UTILITY;

class FITCC_ASD_BITS_UTILITY final : public FITCC_BITS_UTILITY {
public:
    // The first call makes the instance, with a new scribe.
    static FITCC_ASD_BITS_UTILITY* get_instance();
    static void destroy();

    explicit FITCC_ASD_BITS_UTILITY(MSF_SCRIBE_INTERFACE* scribe);
    ~FITCC_ASD_BITS_UTILITY() override;

    bool is_global_wire_element(DEV_ELEMENT_ENUM) const override { return false; }

    void work();
    void attribute_power_tiles_for_all_regions();
    // Hands the masks to the chip entry; only destroy() may follow.
    void commit_asd_masks();

    // -1 for an atom whose partition has no mask region.
    int get_msf_id_for_node(const CDB_ATOM_NODE* atom) const;
    const std::map<int, int>& get_asd_to_msf() const { return m_asd_to_msf; }

private:
    void register_asd_regions();
    void build_partition_to_msf_table();
    void attribute_block_gids_to_asd_regions();
    void attribute_routing_gids_to_asd_regions();
    void attribute_net_routing_to_asd_regions(const CDB_RE_OBJECT* output, std::set<int>* all_regions);
    void set_gid_in_regions(std::uint32_t gid, const std::set<int>* all_regions);
    void collect_power_tiles();

    FITCC_ASD_UTILITY* m_asd_util = nullptr;
    std::map<int, int> m_asd_to_msf;
    std::vector<int> m_pid_to_msf;
    std::vector<std::set<std::uint32_t>> m_region_power_tiles;

    static FITCC_ASD_BITS_UTILITY* s_asd_bits_util;
};
