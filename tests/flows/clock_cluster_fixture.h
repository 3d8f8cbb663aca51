// demo48 on the Halvern V die whose clock buffers lie in a cluster, which has no Gen3 hard IP.
#pragma once

#include "flows/demo_fixture.h"

struct CLOCK_CLUSTER_SAMPLE : TEST_SAMPLE {
    CLOCK_CLUSTER_SAMPLE() : TEST_SAMPLE("demo48")
    {
        std::filesystem::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl");
        edit("demo48.zsf", "DEVICE = HV2KQ100C2", "DEVICE = HV4KTB256C2");
        edit("demo48.atoms.json",
             R"({"name": "hip", "type": "hssi_gen3_pcie_hip", "outputs": {"locked": "hip_locked"},
     "parameters": {"hd_korpe3_hip_pcie_spec_1p0_compliance": 1, "hd_korpe3_hip_vc_enable": 1}},)",
             "");
    }

    // Synthesis, the fit of the sample's script and the assembler, up to the first that fails.
    PROGRAM_RESULT compile() const
    {
        synthesize();
        const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
        return fit.status == 0 ? run_tool("palvor_asm") : fit;
    }
};
