/*
 * Turns the netlist into the numbered tables that the placer's steps share, and answers questions
 * about regions and constraints. pnr_load_atoms gives each atom to be placed the element of its
 * site, refuses a design that needs more sites of an element than the device has, and then lists
 * the carry chains by atom number. The queries of PNR_DESIGN change nothing; allows reads
 * `regions` and `reserved_regions`, which pnr_load_atoms does not fill.
 */
#include "host/place_route/pnr_design.h"

#include "host/place_route/pnr_connections.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <fmt/format.h>

#include <algorithm>

bool PNR_DESIGN::allows(const GEN_RECT& area, int region, const PNR_BLOCK& block) const
{
    if (!pnr_overlap(area, block.area))
        return false;
    // Pins and clock buffers cannot go round a reserved region.
    if (block.pad || fabric.kinds()[block.kind].element == DEV_ELEMENT_CLKBUF)
        return true;
    // A reserved region shuts out whatever is not within it, and so also an atom of no region. If
    // region 2 has parent 1 and only 1 is reserved, a member of 2 may use a block there; if only 2
    // is reserved, a member of 1 may not.
    for (const int reserved : reserved_regions)
        if (pnr_overlap(regions[reserved], block.area) && !is_within(region, reserved))
            return false;
    return true;
}

const PNR_CONSTRAINT& PNR_DESIGN::constraint_of(int atom) const
{
    // One default serves every unconstrained atom, so that a reference can be returned in either
    // case.
    static const PNR_CONSTRAINT s_free;
    const PNR_CONSTRAINT* constraint = problem.constraints.find(index.atom(atom)->get_id());
    return constraint ? *constraint : s_free;
}

bool PNR_DESIGN::is_within(int region, int ancestor) const
{
    // A region is within itself. The climb ends at PNR_NONE above the outermost region, so the
    // parents must not form a ring.
    while (region != PNR_NONE && region != ancestor)
        region = problem.regions[region]->parent;
    return region != PNR_NONE;
}

std::string PNR_DESIGN::name_of(const PNR_CLUSTER& cluster) const
{
    // The first occupied slot names the cluster, which must therefore hold at least one atom.
    return pnr_name_of(atoms[*std::ranges::find_if(cluster.atoms, [](int atom) { return atom != PNR_NONE; })].node);
}

namespace {

// The element of each atom's site, which the fabric finds by the name of the atom's type and by its mode: a design has
// few of either, so each pair is asked of the fabric once.
class SITE_ELEMENTS {
public:
    explicit SITE_ELEMENTS(const PNR_FABRIC& fabric) : m_fabric(fabric) {}

    DEV_ELEMENT_ENUM of(const CDB_ATOM_NODE* atom)
    {
        const KIND kind{&atom->get_type_info(), atom->get_mode()};
        const auto known = std::ranges::find(m_kinds, kind, &std::pair<KIND, DEV_ELEMENT_ENUM>::first);
        if (known != m_kinds.end())
            return known->second;
        return m_kinds.emplace_back(kind, m_fabric.site_element(atom)).second;
    }

private:
    using KIND = std::pair<const CDB_ATOM_TYPE_INFO*, DEV_PHYS_IMPL_ENUM>;

    const PNR_FABRIC& m_fabric;
    std::vector<std::pair<KIND, DEV_ELEMENT_ENUM>> m_kinds;
};

} // namespace

std::string pnr_load_atoms(PNR_DESIGN& design)
{
    const PNR_PROBLEM& problem = design.problem;
    SITE_ELEMENTS site_elements(design.fabric);
    // Sized before the loop, as atoms are stored by number; those that the loop skips keep a null
    // node.
    design.atoms.resize(static_cast<std::size_t>(design.index.size()));
    std::vector<int> demand(DEV_ELEMENT_MAX, 0); // by element: counted for every atom, so a table
    // In the netlist's order, which decides the atom that a failure names.
    for (const CDB_ATOM_NODE* node : problem.netlist->nodes()) {
        const int number = design.number_of(node);
        if (number == PNR_NONE)
            continue; // an atom that shares its id with one listed later
        const DEV_ELEMENT_ENUM element = site_elements.of(node);
        if (element == DEV_ELEMENT_INVALID)
            return fmt::format("the device has no place for node \"{}\" of type {}", pnr_name_of(node),
                               node->get_type_info().name);
        // The enclosing block decides, not the site: a site of another element inside an I/O block
        // is periphery too.
        const DEV_ELEMENT_ENUM block = design.fabric.kinds()[design.fabric.kind_with_site(element)].element;
        if (problem.periphery_only && block != DEV_ELEMENT_IO && block != DEV_ELEMENT_CLKBUF)
            continue;
        design.atoms[static_cast<std::size_t>(number)] = {node, element};
        ++demand[element];
    }

    for (int kind_of_site = 0; kind_of_site < DEV_ELEMENT_MAX; ++kind_of_site) {
        const int needed = demand[kind_of_site];
        if (needed == 0)
            continue;
        const auto element = static_cast<DEV_ELEMENT_ENUM>(kind_of_site);
        const PNR_BLOCK_KIND& kind = design.fabric.kinds()[design.fabric.kind_with_site(element)];
        const auto usable_blocks = std::ranges::count_if(kind.blocks, [&](int block) {
            const DEV_PAD* pad = design.fabric.blocks()[block].pad;
            return !pad || pnr_is_user_io(*pad);
        });
        // With 3 usable blocks of 16 such slots each there are 48 locations, so 49 atoms fail
        // here. Passing is no promise of a placement, as areas and regions are not counted.
        const auto available = usable_blocks * std::ssize(kind.slots.at(element));
        if (needed > available)
            return fmt::format("it needs {} locations of type {}, but the device has only {}", needed,
                               design.fabric.name_of(element), available);
    }

    if (!problem.periphery_only) {
        // Held in a local so that the chains outlive the loop over them; the design keeps only
        // their numbers.
        const std::shared_ptr<const PNR_CARRY_CHAINS> chains = pnr_find_carry_chains(*problem.netlist);
        for (const std::vector<const CDB_ATOM_NODE*>& chain : *chains) {
            std::vector<int>& numbers = design.chains.emplace_back();
            for (const CDB_ATOM_NODE* node : chain)
                numbers.push_back(design.number_of(node));
        }
    }
    return {};
}
