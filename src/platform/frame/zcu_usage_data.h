// Talvane, the usage data of a run. Nothing is sent anywhere: the record is a text file that the user may pass on.
#pragma once

#include <string>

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

// Start the record of a fit, and write it to "db/<revision>.fit.usage" if the feature is on.
void tv2_fitter_call_init_data();
void tv2_fitter_call_send_data();
