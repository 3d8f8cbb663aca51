// demo48 on the Halvern V die whose clock buffers lie in a cluster, which has no Gen3 hard IP.
#pragma once

#include "flows/demo_fixture.h"

struct CLOCK_CLUSTER_SAMPLE : DEMO48 {
    CLOCK_CLUSTER_SAMPLE()
    {
        edit("demo48.zsf", "DEVICE = HV2KQ100C2", "DEVICE = HV4KTB256C2");
        leave_out_demo48_gen3_hard_ip();
    }
};
