// Writing and reading the routing constraints of a whole fit, beside the time of the fit itself.
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/base/test_support.h"
#include "support/design/test_design.h"

#include <benchmark/benchmark.h>

#include <chrono>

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

FITTED& fitted(const TEST_BENCH_DESIGN& bench)
{
    static std::map<std::string, std::unique_ptr<FITTED>> s_fitted;
    std::unique_ptr<FITTED>& known = s_fitted[bench.part];
    DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(bench.part)); // the constraints name its elements
    if (known)
        return *known;
    known = std::make_unique<FITTED>();
    test_generate_design(known->design, bench.shape);
    const CLOCK::time_point start = CLOCK::now();
    known->failure = test_place_and_route(known->design);
    known->fit_seconds = seconds_since(start);
    return *known;
}

enum class FORM { TEXT, DATABASE };

// Collects the fit's constraints, writes them and reads them back.
void write_and_read(benchmark::State& state, TEST_BENCH_DESIGN bench, FORM form)
{
    const FITTED& fit = fitted(bench);
    if (!fit.failure.empty())
        return state.SkipWithError(fit.failure.c_str());
    // A folder of this run's own, so that runs side by side keep their files apart; it goes with everything in it.
    const TEMP_FOLDER folder;
    const std::string path = folder.path() + "/route_constraints";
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
    state.counters["atoms"] = static_cast<double>(std::ranges::distance(fit.design.netlist()->nodes()));
    state.counters["nets"] = static_cast<double>(nets);
    state.counters["fit_seconds"] = fit.fit_seconds;
    state.counters["share_of_fit"] = benchmark::Counter(fit.fit_seconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

// share_of_fit is the time of one round trip over that of the fit.
const bool s_registered = [] {
    const std::pair<const char*, TEST_BENCH_DESIGN> designs[] = {{"medium", k_test_medium_design},
                                                                 {"large", k_test_large_design}};
    const std::pair<const char*, FORM> forms[] = {{"text", FORM::TEXT}, {"database", FORM::DATABASE}};
    for (const auto& [size, design] : designs)
        for (const auto& [form_name, form] : forms)
            benchmark::RegisterBenchmark(fmt::format("write_and_read/{}_{}", size, form_name).c_str(), write_and_read,
                                         design, form)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return true;
}();

} // namespace

BENCHMARK_MAIN();
