#include "host/place_route/pnr_placer.h"

#include "host/place_route/pnr_annealer.h"
#include "host/place_route/pnr_confined.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <optional>

namespace {

// The least atoms whose loading the die's held edges are added beside, and whose packing the nets of the outputs are
// found beside.
constexpr std::size_t k_least_atoms_loaded_beside_links = 8'192;

// Fewer atoms than this without a site or an area of one cell, as a rapid recompile has, mostly find room in the
// clusters that the recompile keeps, and then nothing moves: the anneal's nets are found beside the packing only where
// a design has more.
constexpr int k_least_free_atoms_for_nets_beside = 64;

bool has_many_free_atoms(const PNR_DESIGN& design)
{
    int free = 0;
    for (const PNR_ATOM& atom : design.atoms)
        if (atom.node && !atom.site && (atom.area.width > 1 || atom.area.height > 1) &&
            ++free == k_least_free_atoms_for_nets_beside)
            return true;
    return false;
}

} // namespace

PNR_PLACEMENT pnr_place(const DEV_DEVICE& device, const PNR_PROBLEM& problem)
{
    const GEN_PROFILER profile(PALVOR_MODULE_TAG, "Place");
    // The atoms and their regions need none of the links of the sites, which the packing reads. A design of few atoms
    // loads sooner than the die's held edges are added, and on the largest die a thread that added them beside took
    // more room and time than it saved: such a design links its sites as its fabric reads the blocks.
    const bool links_beside = static_cast<std::size_t>(problem.netlist->size()) >= k_least_atoms_loaded_beside_links;
    // The atoms of such a design are numbered while its fabric is read, which needs none of them.
    std::optional<PNR_FABRIC> read_fabric;
    CDB_ATOM_INDEX index;
    const auto read = [&] { read_fabric.emplace(device, links_beside ? PNR_SITE_LINKS::BESIDE : PNR_SITE_LINKS::NOW); };
    const auto number_atoms = [&] { index = CDB_ATOM_INDEX(*problem.netlist); };
    if (links_beside) {
        gen_run_beside(number_atoms, read);
    } else {
        read();
        number_atoms();
    }
    PNR_FABRIC& fabric = *read_fabric;
    PNR_DESIGN design(fabric, problem, std::move(index));
    PNR_PLACEMENT placement;
    const bool can_tighten = problem.tightness < PNR_PROBLEM::MAX_TIGHTNESS;
    const auto load = [&] {
        for (const auto step : {pnr_load_atoms, pnr_place_regions})
            if (placement.failure = step(design); !placement.succeeded())
                return;
    };
    if (links_beside)
        fabric.link_sites_beside(load);
    else
        load();
    // The nets of the outputs, which the anneal weighs, need none of the clusters for what the sites tell of them.
    std::optional<PNR_OUTPUT_NETS> output_nets;
    if (placement.succeeded()) {
        const auto pack = [&] { placement.failure = pnr_pack(design); };
        if (links_beside && has_many_free_atoms(design))
            gen_run_beside([&] { output_nets = pnr_find_output_nets(design); }, pack);
        else
            pack();
    }
    // Of what fails this early, only the grip of a soft region loosens with the packing.
    placement.tighter_packing_may_help = can_tighten && std::ranges::any_of(problem.regions, [](const auto& region) {
                                             return region && region->is_soft;
                                         });
    if (!placement.succeeded())
        return placement;

    PNR_BOARD board(design);
    placement.failure = board.place_all(problem.seed);
    placement.tighter_packing_may_help = can_tighten && !placement.succeeded() && board.lacked_free_blocks();
    if (!placement.succeeded())
        return placement;
    pnr_anneal(design, board, output_nets ? &*output_nets : nullptr);
    pnr_settle_confined_nets(design, board);

    placement.regions = design.regions;
    placement.sites.reserve(design.atoms.size());
    for (int cluster = 0; cluster < std::ssize(design.clusters); ++cluster) {
        const std::vector<int>& atoms = design.clusters[cluster].atoms;
        for (std::size_t slot = 0; slot < atoms.size(); ++slot)
            if (atoms[slot] != PNR_NONE)
                placement.sites[design.atoms[atoms[slot]].node->get_id()] =
                    fabric.blocks()[board.block_of(cluster)].sites[slot];
    }
    return placement;
}
