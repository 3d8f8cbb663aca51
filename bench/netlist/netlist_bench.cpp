// Saving and loading a design with its names, and the memory that its atoms take.
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <random>

namespace {

// Four-input LUTs with random sources, each with a register on one clock.
void add_atoms(CDB_ATOM_NETLIST* netlist, int count)
{
    // The default seed is fixed, so every run builds the same design and its figures can be
    // compared with those of other runs.
    std::minstd_rand random;
    std::vector<CDB_ATOM_OTERM*> signals{
        netlist->create_node(CDB_ATOM_CLKCTRL_ENUM, nullptr)->create_output_term(DB_OPORT_CLOCK_OUT)};
    // The size is tested once for each pair of LUT and register. A LUT draws only on the clock and
    // the registers of earlier turns, which rules out loops made of LUTs alone. The first LUT
    // finds one signal in the list and takes the clock on all four inputs.
    while (netlist->size() < count) {
        CDB_ATOM_NODE* lut = netlist->create_node(CDB_ATOM_LCELL_COMB_ENUM, nullptr);
        lut->set(CGA_LUTMASK_SUM, {4, random()});
        for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D})
            lut->create_input_term(port)->insert_fanin(signals[random() % signals.size()]);
        CDB_ATOM_NODE* ff = netlist->create_node(CDB_ATOM_FF_ENUM, nullptr);
        ff->create_input_term(DB_DATA_IN)->insert_fanin(lut->create_output_term(DB_COMB_OUT));
        ff->create_input_term(DB_CLOCK)->insert_fanin(signals[0]);
        signals.push_back(ff->create_output_term(DB_REG_OUT));
    }
}

void name_place_and_route(HDB_CMP_ACTION_PT_INSTANCE& cap, CDB_CHIP_DB_ENTRY* chip, bool routed)
{
    CDB_RE_NETLIST* routing = chip->get_re_netlist();
    // One counter serves atoms and wires, so no two of them get the same id.
    std::uint32_t next_global_id = 0;
    for (CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes()) {
        // A hundred consecutive ids share a parent unit: atom 1234 is named unit:u12|n1234.
        const std::string path = fmt::format("unit:u{}|n{}", atom->get_id() / 100, atom->get_id());
        atom->set_instance_name(HDB_INSTANCE_NAME::create_name(cap.get_rooted_at(), path));
        atom->set_location(atom->get_default_dev_element(), next_global_id++);
        if (!routed)
            continue;
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            // Every input gets a wire of its own from its source's term, so a signal with three
            // readers has three wires.
            CDB_RE_OBJECT* source = routing->get_or_create_term(input->get_source());
            routing->connect(routing->add_element(CDB_RE_WIRE_ENUM, next_global_id++, source)->get_single_oterm(),
                             input);
        }
    }
}

std::size_t get_heap_in_use()
{
    // Blocks that malloc maps separately are missing from uordblks, so hblkhd is added to count
    // large arrays too.
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

void save_and_load(benchmark::State& state, bool routed)
{
    const int count = static_cast<int>(state.range(0));
    HDB_CMP_ACTION_PT_INSTANCE cap("top", "top");
    CDB_CHIP_DB_ENTRY* chip = CDB_CMP_ENTRY::create_db_entries(&cap);
    const std::size_t heap_before = get_heap_in_use();
    add_atoms(chip->get_atom_netlist(), count);
    // Read before names, locations and routing are added, so that none of these count towards the
    // atoms.
    state.counters["bytes_per_atom"] = static_cast<double>(get_heap_in_use() - heap_before) / count;
    name_place_and_route(cap, chip, routed);

    const std::string path = std::filesystem::temp_directory_path() / fmt::format("netlist_bench.{}", getpid());
    for (auto _ : state) {
        cap.write_pdb(path);
        auto loaded_cap = HDB_CMP_ACTION_PT_INSTANCE::read_pdb(path);
        chip->save(path);
        auto loaded_chip = CDB_CHIP_DB_ENTRY::load(path);
        // Freed by hand with the clock stopped; at the end of the scope their destruction would be
        // timed.
        state.PauseTiming();
        loaded_chip.reset();
        loaded_cap.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.SetComplexityN(count);
}

void at_growing_sizes(benchmark::internal::Benchmark* run)
{
    // Complexity() fits a growth curve through the four sizes, using the count that save_and_load
    // passes to SetComplexityN.
    run->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();
}

} // namespace

BENCHMARK_CAPTURE(save_and_load, placed, false)->Apply(at_growing_sizes);
BENCHMARK_CAPTURE(save_and_load, routed, true)->Apply(at_growing_sizes);
BENCHMARK_MAIN();
