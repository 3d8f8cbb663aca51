/*
 * Times placing and routing a generated design at two sizes. The device and the design are made
 * once, before the timed loop, and a failed run or a fault in the final layout ends the benchmark
 * with an error.
 */
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "support/design/test_design.h"

#include <benchmark/benchmark.h>

namespace {

void place_and_route(benchmark::State& state, TEST_BENCH_DESIGN bench)
{
    TEST_NETLIST design;
    DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(bench.part));
    test_generate_design(design, bench.shape);
    for (auto _ : state) {
        int attempts = 0;
        double placer_seconds = 0;
        if (const std::string failure = test_place_and_route(design, &attempts, &placer_seconds); !failure.empty())
            return state.SkipWithError(failure.c_str());
        // Overwritten in each iteration, so the last run's values are reported.
        state.counters["attempts"] = attempts;
        state.counters["placer_seconds"] = placer_seconds;
    }
    // Checked after the loop, so its time is not counted.
    if (const std::string fault = test_find_layout_fault(design); !fault.empty())
        return state.SkipWithError(fault.c_str());
    state.counters["routing_nodes"] = design.routing()->size();
    state.counters["atoms"] = static_cast<double>(std::ranges::distance(design.netlist()->nodes()));
}

BENCHMARK_CAPTURE(place_and_route, medium, k_test_medium_design)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(place_and_route, large, k_test_large_design)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
