#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string port_json(const char* direction, const char* name, int bus_index, const std::string& net)
{
    return fmt::format(
        R"({{"m_direction":"{}","m_name":"{}","m_bus_index":{},"m_net":"{}","m_connection_type":"signal"}})", direction,
        name, bus_index, net);
}

// Nodes of four ports: a common clock, two inputs from other nodes and an output. Every node's Verilog name clashes.
void write_design(std::FILE* file, int nodes)
{
    const auto net = [nodes](int i) { return fmt::format("top|core:c|q{}", i % nodes); };
    std::fputs(R"({"m_design_name":"top","m_nodes":[)", file);
    for (int i = 0; i < nodes; ++i) {
        fmt::print(file,
                   R"({}{{"m_type":"CELL","m_name":"entity{}:u","m_parameters":{{"MODE":"1"}},)"
                   R"("m_ports":[{},{},{},{}]}})",
                   i == 0 ? "" : ",", i, port_json("input", "clk", 0, "clk"), port_json("input", "d", 0, net(i + 1)),
                   port_json("input", "d", 1, net(i + 97)), port_json("output", "q", 0, net(i)));
    }
    std::fputs(R"(],"m_pins":[{"m_direction":"input","m_name":"clk","m_bus_index":0,"m_net":"clk"}]})", file);
}

void write_verilog(BSG_NETLIST& netlist)
{
    std::ostringstream out;
    netlist.write_verilog(out);
    benchmark::DoNotOptimize(out.tellp());
}

double peak_megabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// A folder of this run's own in the temporary folder, so that runs side by side keep their files apart; it goes with
// everything in it.
class SCRATCH_FOLDER {
public:
    SCRATCH_FOLDER()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bsglib_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    SCRATCH_FOLDER(const SCRATCH_FOLDER&) = delete;
    SCRATCH_FOLDER& operator=(const SCRATCH_FOLDER&) = delete;
    ~SCRATCH_FOLDER()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }

    // Empty when the folder could not be made.
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// From a JSON file to a Verilog file, including the destruction of everything between.
void json_to_verilog(benchmark::State& state)
{
    const SCRATCH_FOLDER folder;
    const std::filesystem::path path = folder.path() / "design.json";
    const std::filesystem::path verilog_path = folder.path() / "design.v";
    std::FILE* file = folder.path().empty() ? nullptr : std::fopen(path.c_str(), "w");
    if (!file) {
        state.SkipWithError("cannot create a temporary file");
        return;
    }
    write_design(file, static_cast<int>(state.range(0)));
    std::fclose(file);
    for (auto _ : state) {
        BSG_NETLIST netlist;
        std::ifstream text(path);
        netlist.load_json_text(text);
        std::ofstream verilog(verilog_path);
        netlist.write_verilog(verilog);
    }
    state.counters["peak_MB"] = peak_megabytes();
}

// One node whose ports are half the bits of one bus and half separately named, each looked up before it is added.
void wide_node(benchmark::State& state)
{
    for (auto _ : state) {
        BSG_NETLIST netlist;
        BSG_NODE* node = netlist.create_node("u");
        node->set_node_type("WIDE");
        for (int i = 0; i < state.range(0); ++i) {
            const bool on_bus = i % 2 == 0;
            const std::string name = on_bus ? "bus" : fmt::format("p{}", i);
            const int bit = on_bus ? i / 2 : 0;
            benchmark::DoNotOptimize(node->lookup_port(name, bit));
            BSG_PORT* port =
                node->add_port(std::make_unique<BSG_PORT>(node, name, BSG_PORT::INPUT, bit, BSG_PORT::NO_CONNECT));
            if (i % 3 != 0)
                port->connect_net(fmt::format("n{}", i));
        }
        write_verilog(netlist);
    }
}

} // namespace

BENCHMARK(wide_node)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(json_to_verilog)->Arg(10'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
