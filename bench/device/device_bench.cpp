#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"

#include <benchmark/benchmark.h>

namespace {

// What a run of a tool asks of the die first: only its blocks, any of its elements, the fan-outs of a site, which the
// placer reads, the whole routing graph at once, or the fan-outs of every element in turn.
enum class DERIVED { BLOCKS, ELEMENTS, SITE_FANOUTS, GRAPH, WALK };

// Making a device derives the blocks of its die; the first question about a routing element adds those, and the first
// question about an element's fan-outs the edges that leave it, and perhaps more.
std::size_t walk(const DEV_DIE_INFO& die)
{
    std::size_t edges = 0;
    for (DEV_GLOBAL_ID gid = 0; gid < static_cast<DEV_GLOBAL_ID>(die.get_num_global_ids()); ++gid)
        edges += die.get_fanouts(gid).size();
    return edges;
}

void derive_die(benchmark::State& state, const char* part, DERIVED derived)
{
    const DEV_PART_ENUM part_enum = dstr_get_dev_part_enum_by_string(part);
    DMGR_UTILITY::create_device(part_enum); // reads the catalogue
    for (auto _ : state) {
        DMGR_UTILITY::create_device(part_enum);
        const DEV_DIE_INFO& die = *DMGR_UTILITY::get_current_device()->get_die_info();
        switch (derived) {
        case DERIVED::BLOCKS: benchmark::DoNotOptimize(die.get_num_elements(DEV_ELEMENT_LAB)); break;
        case DERIVED::ELEMENTS: benchmark::DoNotOptimize(die.get_num_global_ids()); break;
        case DERIVED::SITE_FANOUTS: benchmark::DoNotOptimize(die.get_fanouts(0).size()); break;
        // The graphs of connections of one kind are known once every edge is.
        case DERIVED::GRAPH:
            benchmark::DoNotOptimize(die.get_ddkn_die_info()->get_route_info()->get_node_id(DDKN_GRAPH_TYPE::FCD, 0));
            break;
        case DERIVED::WALK: benchmark::DoNotOptimize(walk(die)); break;
        }
        state.PauseTiming();
        DMGR_UTILITY::destroy_device();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(derive_die, small_blocks, "SR1K5Q64C6", DERIVED::BLOCKS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, small_elements, "SR1K5Q64C6", DERIVED::ELEMENTS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, small_graph, "SR1K5Q64C6", DERIVED::GRAPH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, large_blocks, "SR72KB484C6", DERIVED::BLOCKS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, large_elements, "SR72KB484C6", DERIVED::ELEMENTS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, large_site_fanouts, "SR72KB484C6", DERIVED::SITE_FANOUTS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, large_graph, "SR72KB484C6", DERIVED::GRAPH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, large_walk, "SR72KB484C6", DERIVED::WALK)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, largest_blocks, "SR720KB1152C6", DERIVED::BLOCKS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, largest_elements, "SR720KB1152C6", DERIVED::ELEMENTS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, largest_graph, "SR720KB1152C6", DERIVED::GRAPH)->Unit(benchmark::kMillisecond);
// Halvern V parts, whose dies have hard blocks: HV2K a fractional-PLL block, transceivers and PCI Express hard IP, HV8K
// the PLL block and the hard IP.
BENCHMARK_CAPTURE(derive_die, hard_blocks_elements, "HV2KQ100C2", DERIVED::ELEMENTS)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, hard_blocks_graph, "HV2KQ100C2", DERIVED::GRAPH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, hard_blocks_large_elements, "HV8KQ144C2", DERIVED::ELEMENTS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(derive_die, hard_blocks_large_graph, "HV8KQ144C2", DERIVED::GRAPH)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
