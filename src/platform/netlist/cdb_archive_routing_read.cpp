// The routing as a database, read: each node made with its terminals, an atom's node joined to its atom and its
// terminals to their twins, and then the links from each output to its fan-outs.
#include "platform/netlist/cdb_archive_records.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

void CDB_ARCHIVER::read_routing(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing) const
{
    const std::int32_t count = read_count(in);
    routing.m_nodes.reserve(routing.m_nodes.size() + bounded_by_file<std::unique_ptr<CDB_RE_NODE>>(in, count));
    // A routing element has one input, and the node of an atom at most as many as the atom: room for both at once
    // spares the copy, and the fresh pages, of a table that would grow past the count of nodes.
    std::vector<CDB_RE_OBJECT*> inputs;
    inputs.reserve(in.reservable<CDB_RE_OBJECT*>(static_cast<std::uint64_t>(std::max(count, 0)) + m_inputs.size()));
    std::vector<const CDB_ATOM_TERM*> taken;
    // A routing element's fields after its kind, up to the count of its path's segments, which follow, are read as
    // one record: they have a fixed size, and a routing holds hundreds of thousands of elements.
    const auto read_element = [&in, &routing](CDB_RE_TYPE type, std::uint64_t& segments) {
        std::uint32_t global_id = 0;
        std::uint32_t flags = 0;
        CDB_RE_LOCATION_DATA place;
        in.load_fixed(global_id, flags, place.x, place.y, place.index, place.port_type, place.port_offset, segments);
        // As load_count checks a count.
        if (segments > in.get_bytes_left())
            PDB_SEGMENT_READER::throw_count_too_large();
        CDB_RE_NODE* node = routing.add_element(type, global_id, nullptr);
        node->m_flags = flags;
        node->m_location = place;
        return node;
    };
    for (int left = count; left > 0; --left) {
        CDB_RE_TYPE type{};
        bool stands_for_atom = false;
        in.load_fixed(type, stands_for_atom);
        std::uint64_t segments = 0;
        CDB_RE_NODE* node = nullptr;
        if (stands_for_atom) {
            node = read_atom_node(in, routing, type, taken);
            transfer(in, node->m_flags);
            serialize(in, node->m_location);
            segments = in.load_count();
        } else {
            node = read_element(type, segments);
        }
        if (segments != 0)
            read_physical_path(in, routing, *node, segments);
        for (CDB_RE_OBJECT* input : node->iterms()) {
            const auto tie = read_value<CDB_RE_OBJECT::TIE>(in);
            require_in_range(tie, CDB_RE_OBJECT::TIE::NONE, CDB_RE_OBJECT::TIE::VCC, "the tie of a routing input");
            // A terminal is made untied, as most inputs stay.
            if (tie != CDB_RE_OBJECT::TIE::NONE)
                input->set_tie(tie);
            inputs.push_back(input);
        }
    }
    std::vector<POSITION> room;
    ROUTING_LINKS links(inputs);
    read_links(links, [&] {
        for (const CDB_RE_NODE* node : routing.nodes()) {
            for (CDB_RE_OBJECT* output : node->oterms()) {
                const std::span<const POSITION> positions = read_positions(in, room);
                // An output keeps one fan-out in place, and most have no more.
                if (positions.size() > 1)
                    output->m_links.reserve(positions.size());
                for (const POSITION input : positions)
                    if (links.add(output, input))
                        links.link();
            }
        }
    });
}

// The input has neither a source nor a tie, as `unconnected` found, so it takes the output as its source without
// leaving one first, as connecting it otherwise would.
void CDB_ARCHIVER::link(CDB_RE_OBJECT& output, CDB_RE_OBJECT& input)
{
    input.m_links.push_back(&output);
    output.m_links.push_back(&input);
}

// The segments after their count, as cereal writes a vector. Only the metal of a structured ASIC has paths, so
// most routings hold none and the caller reads only the count, and a node just made has none to clear.
void CDB_ARCHIVER::read_physical_path(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing, const CDB_RE_NODE& node,
                                      std::uint64_t count)
{
    std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> path;
    path.reserve(in.reservable<CDB_RE_PHYSICAL_PATH_SEGMENT>(count));
    for (std::uint64_t left = count; left > 0; --left)
        serialize(in, path.emplace_back());
    routing.set_physical_path(&node, std::move(path));
}

CDB_RE_NODE* CDB_ARCHIVER::read_atom_node(PDB_SEGMENT_READER& in, CDB_RE_NETLIST& routing, CDB_RE_TYPE type,
                                          std::vector<const CDB_ATOM_TERM*>& taken) const
{
    const auto position = read_value<POSITION>(in);
    CDB_ATOM_NODE* atom = position == k_nowhere ? nullptr : object_at(m_atoms, position);
    pdb_require(!atom || !atom->get_routing_element(), "an atom has two routing nodes");
    auto* node = new CDB_RE_ATOM_NODE(type, atom);
    routing.append(node);
    for (const bool is_input : {true, false}) {
        // Each list is sized once from its count rather than grown; one terminal is kept in place.
        const std::int32_t count = read_count(in);
        if (count > 1)
            (is_input ? node->m_inputs : node->m_outputs).reserve(bounded_by_file<CDB_RE_OBJECT*>(in, count));
        taken.clear();
        for (int left = count; left > 0; --left)
            node->add_term(is_input, read_value<bool>(in) ? read_twin(in, atom, is_input, taken) : nullptr);
    }
    return node;
}

// The atom had no node before this one, so a twin with a terminal of the routing already is one that the node took on
// the same side: the twins taken lie side by side, where the node's terminals would each be followed to their twin.
CDB_ATOM_TERM* CDB_ARCHIVER::read_twin(PDB_SEGMENT_READER& in, const CDB_ATOM_NODE* atom, bool is_input,
                                       std::vector<const CDB_ATOM_TERM*>& taken)
{
    pdb_require(atom != nullptr, "a route ends at no atom");
    const TERM_KEY key = read_key(in, *atom);
    CDB_ATOM_TERM* twin = nullptr;
    if (is_input)
        twin = find_twin(atom->iterms(), key, [&] { return atom->find_input(key.port, key.index, key.generic_name); });
    else
        twin = find_twin(atom->oterms(), key, [&] { return atom->find_output(key.port, key.index, key.generic_name); });
    pdb_require(twin && std::ranges::find(taken, twin) == taken.end(), "a route ends at no terminal");
    taken.push_back(twin);
    return twin;
}

// Most atoms have a few terminals and no generic names, and a look along so short a list compares less than the
// search of the atom's ordered list that `search` makes.
template <class TERMS, class SEARCH>
CDB_ATOM_TERM* CDB_ARCHIVER::find_twin(const TERMS& terms, const TERM_KEY& key, const SEARCH& search)
{
    if (!key.generic_name.empty() || terms.size() > k_short_list_of_terms)
        return search();
    for (CDB_ATOM_TERM* term : terms)
        if (term->m_port == key.port && term->m_index == key.kept_index() && term->m_generic_name == 0)
            return term;
    return nullptr;
}
