// demo48 on the Halvern V die whose clock buffers lie in a cluster, which has no Gen3 hard IP.
#pragma once

#include "flows/demo_fixture.h"

struct CLOCK_CLUSTER_SAMPLE : DEMO48 {
    CLOCK_CLUSTER_SAMPLE()
    {
        edit("demo48.zsf", "DEVICE = HV2KQ100C2", "DEVICE = HV4KTB256C2");
        edit("demo48.atoms.json",
             R"({"name": "hip", "type": "hssi_gen3_pcie_hip", "outputs": {"locked": "hip_locked"},
     "parameters": {"hd_korpe3_hip_pcie_spec_1p0_compliance": 1, "hd_korpe3_hip_vc_enable": 1}},)",
             "");
    }
};
