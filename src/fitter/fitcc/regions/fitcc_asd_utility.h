#pragma once

#include <set>

// Error-detection regions: partitions whose configuration bits are told apart when an upset is found. A project that
// has such regions cannot be fitted so far.
class FITCC_ASD_UTILITY {
public:
    // Made for the live environment.
    static FITCC_ASD_UTILITY* get_instance(bool recreate);
    static void destroy();

    bool is_enabled() const { return !m_asd_region_ids.empty(); }
    unsigned get_num_asd_regions() const { return static_cast<unsigned>(m_asd_region_ids.size()); }

    // Hands the masks of the regions to the chip entry, once the design is routed.
    void commit_asd_bitmasks() const;

private:
    FITCC_ASD_UTILITY();

    std::set<int> m_asd_region_ids; // the critical ones
};
