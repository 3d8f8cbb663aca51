#pragma once

#include "support/flows/test_flow.h"

#include <array>
#include <filesystem>

// In the order in which they run.
constexpr std::array<const char*, 3> k_tools = {"palvor_map", "palvor_fit", "palvor_asm"};

// A copy of the demo project as the current directory.
struct DEMO : TEST_SAMPLE {
    DEMO() : TEST_SAMPLE("demo") {}

    // Runs the tools from that one on, until one fails. Answers the result of the last that ran.
    PROGRAM_RESULT compile(std::string_view first_tool = k_tools.front()) const
    {
        PROGRAM_RESULT result{};
        for (auto tool = std::ranges::find(k_tools, first_tool); tool != k_tools.end() && result.status == 0; ++tool)
            result = run_tool(*tool);
        return result;
    }
};

// A copy of the Halvern V sample, which its script fits.
struct DEMO48 : TEST_SAMPLE {
    DEMO48() : TEST_SAMPLE("demo48") { std::filesystem::copy_file(source_path("samples/demo48/fit.tcl"), "fit.tcl"); }

    // Synthesis, the fit of the sample's script and the assembler, up to the first that fails.
    PROGRAM_RESULT compile() const
    {
        synthesize();
        const PROGRAM_RESULT fit = run_program({program_path("palvor_sh"), "-t", "fit.tcl"});
        return fit.status == 0 ? run_tool("palvor_asm") : fit;
    }
};

#define ASSERT_SUCCEEDS(run)                                                                                           \
    do {                                                                                                               \
        const PROGRAM_RESULT result_of_run = (run);                                                                    \
        ASSERT_EQ(result_of_run.status, 0) << result_of_run.output;                                                    \
    } while (false)
