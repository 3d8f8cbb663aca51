#include "host/place_route/pnr_molecules.h"

#include "host/place_route/pnr_connections.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

namespace {

constexpr int k_narrow_multiplier_width = 9;
constexpr std::size_t k_blocks_of_joined_chains = 4;

bool is_wide_multiplier(const CDB_ATOM_NODE* atom)
{
    return atom->is_mac_mult() && (atom->get_or(CGA_UINT_MAC_BASE_WIDTH, 0u) > k_narrow_multiplier_width ||
                                   atom->get_input_term_by_type(DB_DATA_A, k_narrow_multiplier_width) ||
                                   atom->get_input_term_by_type(DB_DATA_B, k_narrow_multiplier_width));
}

void list_controls(const CDB_ATOM_NODE* atom, std::vector<const void*>& controls)
{
    static constexpr char k_levels[2][3] = {}; // an address for each inversion and constant
    for (const DB_INPUT_PORT_TYPE port : {DB_SIGN_A, DB_SIGN_B, DB_CLOCK, DB_CLOCK_ENABLE, DB_CLEAR}) {
        const CDB_ATOM_ITERM* input = atom->get_any_input_term_at_type(port);
        controls.push_back(input ? input->get_source() : nullptr);
        controls.push_back(input ? &k_levels[input->is_inverted()][input->is_vcc() + input->is_vcc_or_gnd()] : nullptr);
    }
}

class MOLECULE_BUILDER {
public:
    MOLECULE_BUILDER(const PNR_DESIGN& design, PNR_MOLECULE_RUNS& runs)
        : m_design(design), m_fabric(design.fabric), m_atoms(design.atoms), m_runs(runs), m_taken(m_atoms.size())
    {
        // Most atoms are a molecule and a run of their own.
        m_runs.molecules.reserve(m_atoms.size());
        m_runs.runs.reserve(m_atoms.size());
    }

    std::string build();

private:
    const PNR_BLOCK_KIND& kind_of(int atom) const
    {
        return m_fabric.kinds()[m_fabric.kind_with_site(m_atoms[atom].element)];
    }
    bool add(PNR_MOLECULE& molecule, int atom, int offset) const;
    bool align(std::span<PNR_MOLECULE> run) const;
    void keep(std::span<PNR_MOLECULE> run);
    void settle(PNR_MOLECULE& molecule);
    bool form_logic_cell(int atom);
    void add_register(PNR_MOLECULE& molecule, PNR_MOLECULE::MEMBER logic_cell);
    std::vector<std::vector<int>> join_free_chains() const;
    bool form_chain(const std::vector<int>& chain);
    bool form_linked_group(int first);
    std::vector<int> find_linked_atoms(int first) const;
    bool is_differential(DEV_IO_STANDARD_ENUM standard);

    const PNR_DESIGN& m_design;
    const PNR_FABRIC& m_fabric;
    const std::vector<PNR_ATOM>& m_atoms;
    PNR_MOLECULE_RUNS& m_runs;
    std::vector<bool> m_taken;
    // The standard last asked about and whether it is differential: nearly every molecule of a design is without a pin,
    // and the fabric finds the standard's description among the device's.
    std::optional<std::pair<DEV_IO_STANDARD_ENUM, bool>> m_differential;
};

std::string MOLECULE_BUILDER::build()
{
    const bool is_tightest = m_design.problem.tightness == PNR_PROBLEM::MAX_TIGHTNESS;
    for (const std::vector<int>& chain : is_tightest ? join_free_chains() : m_design.chains)
        if (!form_chain(chain))
            return fmt::format(
                "the carry chain that starts at node \"{}\" does not fit the locations and regions of its nodes",
                pnr_name_of(m_atoms[chain.front()].node));
    // Registers come last, so that the logic cells that feed them have had the chance to take them along: those that
    // are still free when they are met wait in a list, in their order.
    const auto form = [this](int atom) {
        return form_linked_group(atom)
                   ? std::string()
                   : fmt::format("node \"{}\" and the nodes that are wired straight to it can't share one {}",
                                 pnr_name_of(m_atoms[atom].node), m_fabric.name_of(kind_of(atom).element));
    };
    std::vector<int> registers;
    for (int atom = 0; atom < std::ssize(m_atoms); ++atom) {
        if (!m_atoms[atom].node || m_taken[atom])
            continue;
        if (m_atoms[atom].node->is_core_ff())
            registers.push_back(atom);
        else if (std::string failure = form(atom); !failure.empty())
            return failure;
    }
    for (const int atom : registers)
        if (!m_taken[atom])
            if (std::string failure = form(atom); !failure.empty())
                return failure;
    return {};
}

// False when the atom's constraint contradicts those of the members.
bool MOLECULE_BUILDER::add(PNR_MOLECULE& molecule, int id, int offset) const
{
    const PNR_ATOM& atom = m_atoms[id];
    molecule.kind = m_fabric.kind_with_site(atom.element);
    molecule.members.push_back({id, offset});
    molecule.area = pnr_intersect(molecule.area, atom.area);
    if (molecule.region == PNR_NONE || m_design.is_within(atom.region, molecule.region))
        molecule.region = atom.region;
    if (atom.site) {
        const int rank = atom.site->rank - offset;
        if (rank < 0 || (molecule.fixed_block != PNR_NONE && molecule.fixed_block != atom.site->block) ||
            (molecule.fixed_rank != PNR_NONE && molecule.fixed_rank != rank))
            return false;
        molecule.fixed_block = atom.site->block;
        molecule.fixed_rank = rank;
    }
    return !molecule.area.is_empty();
}

// A chain runs downwards, so the area of each piece limits those of the others.
bool MOLECULE_BUILDER::align(std::span<PNR_MOLECULE> run) const
{
    const auto shifted = [](GEN_RECT area, int rows) { return area.y += rows, area; };
    GEN_RECT top = PNR_ANYWHERE;
    for (int piece = 0; piece < std::ssize(run); ++piece)
        top = pnr_intersect(top, shifted(run[piece].area, piece));
    for (int piece = 0; piece < std::ssize(run); ++piece)
        run[piece].area = shifted(top, -piece);
    return !top.is_empty();
}

// The run's molecules move to the end of the list.
void MOLECULE_BUILDER::keep(std::span<PNR_MOLECULE> run)
{
    m_runs.runs.push_back({static_cast<int>(m_runs.molecules.size()), static_cast<int>(run.size())});
    for (PNR_MOLECULE& molecule : run)
        settle(m_runs.molecules.emplace_back(std::move(molecule)));
}

// A kept molecule's members are taken, with the registers that they feed, and a molecule bound to one cell takes the
// only block of its kind there.
void MOLECULE_BUILDER::settle(PNR_MOLECULE& molecule)
{
    for (const PNR_MOLECULE::MEMBER& member : molecule.members)
        m_taken[member.atom] = true;
    for (std::size_t i = 0, count = molecule.members.size(); i < count; ++i)
        add_register(molecule, molecule.members[i]);
    if (molecule.fixed_block == PNR_NONE && molecule.area.width == 1 && molecule.area.height == 1)
        molecule.fixed_block = m_fabric.find_only_block(molecule.kind, molecule.area.x, molecule.area.y);
}

// As form_linked_group forms the molecule of a logic cell, which is no pin and fills no block, where no standard makes
// a negative half: the molecule is made where it is kept, as nearly every atom of a design is such a cell.
bool MOLECULE_BUILDER::form_logic_cell(int atom)
{
    const int number = static_cast<int>(m_runs.molecules.size());
    PNR_MOLECULE& molecule = m_runs.molecules.emplace_back();
    if (!add(molecule, atom, 0))
        return false;
    m_runs.runs.push_back({number, 1});
    settle(molecule);
    return true;
}

// A register sits beside the logic cell that feeds it, unless a constraint of either says otherwise.
void MOLECULE_BUILDER::add_register(PNR_MOLECULE& molecule, PNR_MOLECULE::MEMBER logic_cell)
{
    const PNR_ATOM& source = m_atoms[logic_cell.atom];
    // A recompile gives nearly every logic cell a site, so that is asked first.
    if (source.site || molecule.fixed_block != PNR_NONE)
        return;
    const CDB_ATOM_OTERM* output = source.node->get_output_term_by_type(DB_COMB_OUT);
    if (!output)
        return;
    for (const CDB_ATOM_ITERM* input : output->fanouts()) {
        const int id = m_design.number_of(input->get_my_node());
        if (id == PNR_NONE)
            continue;
        const PNR_ATOM& sink = m_atoms[id];
        if (sink.node && !m_taken[id] && sink.node->is_core_ff() && input->is_used_as(DB_DATA_IN) && !sink.site &&
            sink.area == source.area && sink.region == source.region && &kind_of(id) == &kind_of(logic_cell.atom) &&
            kind_of(id).slots.at(sink.element).size() >= kind_of(id).slots.at(source.element).size()) {
            molecule.members.push_back({id, logic_cell.offset});
            m_taken[id] = true;
            return;
        }
    }
}

// Chains that each start their own block can leave nearly half of the sites unused; laid end to end they do not.
std::vector<std::vector<int>> MOLECULE_BUILDER::join_free_chains() const
{
    std::vector<std::vector<int>> chains, joined;
    for (const std::vector<int>& chain : m_design.chains) {
        const std::size_t limit =
            k_blocks_of_joined_chains * kind_of(chain[0]).slots.at(m_atoms[chain[0]].element).size();
        if (std::ranges::any_of(chain, [this](int atom) { return m_atoms[atom].area != PNR_ANYWHERE; }))
            chains.push_back(chain);
        else if (joined.empty() || joined.back().size() + chain.size() > limit)
            joined.push_back(chain);
        else
            joined.back().insert(joined.back().end(), chain.begin(), chain.end());
    }
    chains.insert(chains.end(), joined.begin(), joined.end());
    return chains;
}

// The chain starts at the first rank at which its nodes' constraints agree; without any that is the top of a block.
bool MOLECULE_BUILDER::form_chain(const std::vector<int>& chain)
{
    const int per_block = static_cast<int>(kind_of(chain.front()).slots.at(m_atoms[chain.front()].element).size());
    for (int start = 0; start < per_block; ++start) {
        std::vector<PNR_MOLECULE> run((start + chain.size() + per_block - 1) / per_block);
        if (run.size() > 1)
            for (PNR_MOLECULE& piece : run)
                piece.fixed_rank = &piece == &run.front() ? start : 0;
        bool fits = true;
        for (int link = 0; fits && link < std::ssize(chain); ++link) {
            PNR_MOLECULE& piece = run[(start + link) / per_block];
            fits = add(piece, chain[link], static_cast<int>(piece.members.size()));
        }
        if (fits && run.front().fixed_rank + std::ssize(run.front().members) <= per_block && align(run)) {
            keep(run);
            return true;
        }
    }
    return false;
}

std::vector<int> MOLECULE_BUILDER::find_linked_atoms(int first) const
{
    std::vector<int> group = {first};
    // The other end of a connection of a member, which is the source or the sink; a member's number is its own.
    const auto follow = [&](int member, const CDB_ATOM_ITERM* input, const CDB_ATOM_NODE* other, bool is_source) {
        const int id = m_design.number_of(other);
        if (id == PNR_NONE || m_taken[id] || !pnr_is_dedicated(input) || std::ranges::count(group, id))
            return;
        const int source = is_source ? id : member;
        const int sink = is_source ? member : id;
        if (m_fabric.are_linked(m_atoms[source].element, m_atoms[sink].element))
            group.push_back(id);
    };
    for (std::size_t i = 0; i < group.size(); ++i) {
        const int member = group[i];
        const CDB_ATOM_NODE* atom = m_atoms[member].node;
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            if (input->get_source())
                follow(member, input, input->get_source_node(), true);
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            for (const CDB_ATOM_ITERM* input : output->fanouts())
                follow(member, input, input->get_my_node(), false);
    }
    return group;
}

bool MOLECULE_BUILDER::is_differential(DEV_IO_STANDARD_ENUM standard)
{
    if (!m_differential || m_differential->first != standard)
        m_differential.emplace(standard, m_fabric.is_differential(standard));
    return m_differential->second;
}

// A pad with its buffers and registers, a multiplier with its output, or an atom on its own.
bool MOLECULE_BUILDER::form_linked_group(int first)
{
    const DEV_ELEMENT_ENUM block = kind_of(first).element;
    if (const CDB_ATOM_NODE* atom = m_atoms[first].node; block == DEV_ELEMENT_LAB && !atom->is_io_pad() &&
                                                         !is_wide_multiplier(atom) &&
                                                         !is_differential(DEV_IO_STANDARD_INVALID))
        return form_logic_cell(first);
    // The molecule, and the negative half of a differential pin, which goes with it where the pin has one.
    std::array<PNR_MOLECULE, 2> run = {PNR_MOLECULE{},
                                       PNR_MOLECULE{.kind = m_fabric.kind_with_site(m_atoms[first].element)}};
    PNR_MOLECULE& molecule = run[0];
    PNR_MOLECULE& negative = run[1];
    // A logic cell forms a molecule on its own; every atom of the design comes here, so neither its group nor the
    // kinds of site that the group takes cost an allocation.
    const std::vector<int> linked = block == DEV_ELEMENT_LAB ? std::vector<int>() : find_linked_atoms(first);
    const std::span<const int> group = block == DEV_ELEMENT_LAB ? std::span(&first, 1) : std::span(linked);
    // Each kind of site once in the molecule: a group is a few atoms, mostly one.
    const auto has_element = [this](const PNR_MOLECULE& molecule, DEV_ELEMENT_ENUM element) {
        return std::ranges::any_of(molecule.members, [&](const PNR_MOLECULE::MEMBER& member) {
            return m_atoms[member.atom].element == element;
        });
    };
    for (const int id : group) {
        const CDB_ATOM_NODE* atom = m_atoms[id].node;
        const bool is_negative = atom->is_io_pad() && pnr_is_negative_pad(atom);
        if (is_negative ? !negative.members.empty() : has_element(molecule, m_atoms[id].element))
            return false;
        if (!add(is_negative ? negative : molecule, id, 0))
            return false;
        if (atom->is_io_pad() && !is_negative)
            molecule.io_standard = m_fabric.io_standard(atom);
        molecule.fills_block |= block == DEV_ELEMENT_IO || is_wide_multiplier(atom);
    }

    if (block == DEV_ELEMENT_MAC) {
        std::ranges::sort(molecule.members, {},
                          [&](const PNR_MOLECULE::MEMBER& member) { return m_atoms[member.atom].element; });
        for (const PNR_MOLECULE::MEMBER& member : molecule.members)
            list_controls(m_atoms[member.atom].node, molecule.shared_controls);
    }
    if (molecule.fills_block) {
        if (molecule.fixed_rank > 0)
            return false;
        molecule.fixed_rank = 0;
    }
    const bool has_negative = !negative.members.empty() || is_differential(molecule.io_standard);
    if (has_negative) {
        negative.io_standard = molecule.io_standard;
        negative.fills_block = true;
    }
    keep(std::span(run).first(has_negative ? 2 : 1));
    return true;
}

} // namespace

std::string pnr_form_molecules(const PNR_DESIGN& design, PNR_MOLECULE_RUNS* runs)
{
    return MOLECULE_BUILDER(design, *runs).build();
}
