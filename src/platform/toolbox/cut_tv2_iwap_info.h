// What a fit kept of an earlier compile, for the usage data of the run. A member keeps its value until a fit sets it.
#pragma once

#include <cstdint>

struct CUT_TV2_IWAP_INFO {
    static CUT_TV2_IWAP_INFO* get_instance();

    std::int16_t reuse_mode = 0;
    // Percentages of what was asked to be kept and was.
    float netlist_achieved = 0;
    float placement_achieved = 0;
    float routing_achieved = 0;
};
