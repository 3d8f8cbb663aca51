#include "host/place_route/pnr_placer.h"
#include "host/place_route/pnr_router.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "support/design/test_design.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void place_and_route(benchmark::State& state, const char* part, TEST_DESIGN_SHAPE shape)
{
    TEST_NETLIST design;
    DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part));
    const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
    test_generate_design(design, shape);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PNR_PROBLEM problem{.netlist = design.netlist()};
        PNR_PLACEMENT placement;
        while ((placement = pnr_place(device, problem)).tighter_packing_may_help)
            ++problem.tightness;
        state.counters["attempts"] = problem.tightness + 1;
        if (!placement.succeeded())
            return state.SkipWithError(placement.failure.c_str());
        state.counters["placer_seconds"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
            TEST_NETLIST::place(atom, placement.sites[atom->get_id()]);
        if (const std::string failure = pnr_route(device, *design.netlist(), *design.routing()).failure;
            !failure.empty())
            return state.SkipWithError(failure.c_str());
    }
    if (const std::string fault = test_find_layout_fault(design); !fault.empty())
        return state.SkipWithError(fault.c_str());
    state.counters["routing_nodes"] = design.routing()->size();
    state.counters["atoms"] = static_cast<double>(std::ranges::distance(design.netlist()->nodes()));
}

// Both fill four fifths of the logic cells or more.
BENCHMARK_CAPTURE(place_and_route, medium, "SR6KQ144I7",
                  {.logic_cells = 5200,
                   .carry_chains = 30,
                   .chain_length = 24,
                   .rams = 12,
                   .multipliers = 20,
                   .inputs = 40,
                   .outputs = 40,
                   .clocks = 4})
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(place_and_route, large, "SR72KB484C6",
                  {.logic_cells = 60000,
                   .registered_percent = 66,
                   .carry_chains = 300,
                   .chain_length = 24,
                   .rams = 120,
                   .multipliers = 120,
                   .inputs = 150,
                   .outputs = 150,
                   .clocks = 8})
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
