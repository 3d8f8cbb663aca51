// Writing and reading the routing constraints of a whole fit, beside the time of the fit itself.
#include "host/place_route/pnr_placer.h"
#include "host/place_route/pnr_router.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/design/test_design.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

using CLOCK = std::chrono::steady_clock;

double seconds_since(CLOCK::time_point start)
{
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// A placed and routed design, made once for all the benchmarks of its size.
struct FITTED {
    TEST_NETLIST design;
    double fit_seconds = 0;
    std::string failure;
};

FITTED& fitted(const char* part, const TEST_DESIGN_SHAPE& shape)
{
    static std::map<std::string, std::unique_ptr<FITTED>> s_fitted;
    std::unique_ptr<FITTED>& known = s_fitted[part];
    DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)); // the constraints name its elements
    if (known)
        return *known;
    known = std::make_unique<FITTED>();
    const DEV_DEVICE& device = *DMGR_UTILITY::get_current_device();
    test_generate_design(known->design, shape);
    const CLOCK::time_point start = CLOCK::now();
    PNR_PROBLEM problem{.netlist = known->design.netlist()};
    PNR_PLACEMENT placement;
    while ((placement = pnr_place(device, problem)).tighter_packing_may_help)
        ++problem.tightness;
    known->failure = placement.failure;
    if (placement.succeeded()) {
        for (CDB_ATOM_NODE* atom : known->design.netlist()->nodes())
            TEST_NETLIST::place(atom, placement.sites[atom->get_id()]);
        known->failure = pnr_route(device, *known->design.netlist(), *known->design.routing()).failure;
    }
    known->fit_seconds = seconds_since(start);
    return *known;
}

enum class FORM { TEXT, DATABASE };

// Collects the fit's constraints, writes them and reads them back.
void write_and_read(benchmark::State& state, const char* part, TEST_DESIGN_SHAPE shape, FORM form)
{
    const FITTED& fit = fitted(part, shape);
    if (!fit.failure.empty())
        return state.SkipWithError(fit.failure.c_str());
    const std::string path = (std::filesystem::temp_directory_path() / "route_constraints_bench").string();
    std::size_t nets = 0;
    std::array<double, 3> phase_seconds{}; // collecting, writing, reading
    for (auto _ : state) {
        CLOCK::time_point start = CLOCK::now();
        RCF_INTERFACE_WRAPPER collected;
        collected.collect(fit.design.netlist(), RCF_COLLECT_ROUTING_AND_PLACEMENT);
        nets = collected.get_num_constraints();
        phase_seconds[0] += seconds_since(std::exchange(start, CLOCK::now()));
        const bool written = form == FORM::TEXT ? collected.write_text(path + ".rcf", true, nullptr, nullptr, false)
                                                : RCF_DB_MANAGER::save_pdb(path, &collected);
        phase_seconds[1] += seconds_since(std::exchange(start, CLOCK::now()));
        RCF_INTERFACE_WRAPPER read;
        const bool was_read = form == FORM::TEXT
                                  ? read.load_text(path + ".rcf", true, true)
                                  : std::unique_ptr<RCF_INTERFACE_WRAPPER>(RCF_DB_MANAGER::load_pdb(path)) != nullptr;
        phase_seconds[2] += seconds_since(start);
        if (!written || !was_read)
            return state.SkipWithError(read.get_error().c_str());
        benchmark::DoNotOptimize(read);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["collect_ms"] = 1000 * phase_seconds[0] / iterations;
    state.counters["write_ms"] = 1000 * phase_seconds[1] / iterations;
    state.counters["read_ms"] = 1000 * phase_seconds[2] / iterations;
    std::filesystem::remove(path + ".rcf");
    RCF_DB_MANAGER::remove_pdb(path);
    state.counters["atoms"] = static_cast<double>(std::ranges::distance(fit.design.netlist()->nodes()));
    state.counters["nets"] = static_cast<double>(nets);
    state.counters["fit_seconds"] = fit.fit_seconds;
    state.counters["share_of_fit"] = benchmark::Counter(fit.fit_seconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

// The designs of bench/place_route: about 10,000 and 100,000 atoms.
constexpr TEST_DESIGN_SHAPE k_medium{.logic_cells = 5200,
                                     .carry_chains = 30,
                                     .chain_length = 24,
                                     .rams = 12,
                                     .multipliers = 20,
                                     .inputs = 40,
                                     .outputs = 40,
                                     .clocks = 4};
constexpr TEST_DESIGN_SHAPE k_large{.logic_cells = 60000,
                                    .registered_percent = 66,
                                    .carry_chains = 300,
                                    .chain_length = 24,
                                    .rams = 120,
                                    .multipliers = 120,
                                    .inputs = 150,
                                    .outputs = 150,
                                    .clocks = 8};

// share_of_fit is the time of one round trip over that of the fit.
BENCHMARK_CAPTURE(write_and_read, medium_text, "SR6KQ144I7", k_medium, FORM::TEXT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(write_and_read, medium_database, "SR6KQ144I7", k_medium, FORM::DATABASE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(write_and_read, large_text, "SR72KB484C6", k_large, FORM::TEXT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(write_and_read, large_database, "SR72KB484C6", k_large, FORM::DATABASE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
