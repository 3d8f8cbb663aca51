#pragma once

#include <string>

class FITCC_RDB_NETLIST_MOD;

// Records the fitter's netlist changes in the keypoints database, through which verification tools follow registers,
// black boxes and output pins from the source to the fitted netlist.
class FITCC_KPT_UTILITY {
public:
    virtual ~FITCC_KPT_UTILITY() = default;

    // Continues the database that the merge step left under the base name, if there is one.
    static void initialize_kpt_database(const std::string& base_name);
    static void save_kpt_database(const std::string& base_name);
    static void free_kpt_database();
    // Null while there is no database. The utility looks at the netlist's registers anew after each call.
    static FITCC_KPT_UTILITY* get_kpt_utility();

    // True when the change relates two keypoints.
    virtual bool add_netlist_mod(const FITCC_RDB_NETLIST_MOD* mod) = 0;
};
