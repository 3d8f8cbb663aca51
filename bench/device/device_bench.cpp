#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"

#include <benchmark/benchmark.h>

namespace {

// Making a device derives the elements of its die; the first walk of the routing graph adds the edges.
void derive_die(benchmark::State& state, const char* part, bool walks_graph)
{
    const DEV_PART_ENUM part_enum = dstr_get_dev_part_enum_by_string(part);
    DMGR_UTILITY::create_device(part_enum); // reads the catalogue
    for (auto _ : state) {
        DMGR_UTILITY::create_device(part_enum);
        const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
        benchmark::DoNotOptimize(walks_graph ? die.get_fanouts(0).size() : die.get_num_global_ids());
        state.PauseTiming();
        DMGR_UTILITY::destroy_device();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(derive_die, small_elements, "SR1K5Q64C6", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, small_graph, "SR1K5Q64C6", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, large_elements, "SR72KB484C6", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, large_graph, "SR72KB484C6", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, largest_elements, "SR720KB1152C6", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, largest_graph, "SR720KB1152C6", true)->Unit(benchmark::kMillisecond);
// Halvern V parts, whose dies have hard blocks: HV2K a fractional-PLL block, transceivers and PCI Express hard IP, HV8K
// the PLL block and the hard IP.
BENCHMARK_CAPTURE(derive_die, hard_blocks_elements, "HV2KQ100C2", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, hard_blocks_graph, "HV2KQ100C2", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, hard_blocks_large_elements, "HV8KQ144C2", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, hard_blocks_large_graph, "HV8KQ144C2", true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
