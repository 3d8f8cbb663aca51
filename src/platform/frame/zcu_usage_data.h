// Talvane, the usage data of a run. Nothing is sent anywhere: the record is a text file that the user may pass on.
#pragma once

#include <string>

enum DEV_FAMILY_ENUM : int;

struct ZCU_TV2_UTIL {
    static bool tv2_enabled();
};

struct ZCU_TV2_COMPILATION_ENTRY {
    std::string family;
    double start_time = 0;
};

class ZCU_TV2_DETAILS {
public:
    static ZCU_TV2_DETAILS* get_instance();
    ZCU_TV2_COMPILATION_ENTRY& get_compilation_entry() { return m_compilation_entry; }

private:
    ZCU_TV2_COMPILATION_ENTRY m_compilation_entry;
};

// Starts the record of a run; a family that is not known yet is DEV_FAMILY_INVALID.
void tv2_call_init_data(DEV_FAMILY_ENUM family);
// Writes the record to "db/<revision>.<short_app_name>.usage" if the feature is on.
void tv2_call_send_data(const std::string& revision, const char* short_app_name);

// Those of a fit, for the current framework's revision; the fit names its family once it has read it.
void tv2_fitter_call_init_data();
void tv2_fitter_call_send_data();
