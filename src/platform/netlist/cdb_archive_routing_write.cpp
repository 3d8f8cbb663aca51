// The routing as a database, written: each node with its terminals, an atom's node by its atom's position and the
// keys of its terminals' twins, and then each output's fan-outs as the positions of the inputs.
#include "platform/netlist/cdb_archive_records.h"

#include <vector>

void CDB_ARCHIVER::write_routing(PDB_SEGMENT_WRITER& out, const CDB_RE_NETLIST& routing) const
{
    write_count(out, routing);
    write_routing_nodes(out, routing, 0, routing.nodes().size());
    write_routing_fanouts(out, routing, CDB_RE_INPUT_NUMBERING(routing), 0, routing.nodes().size());
}

// The nodes from `first` up to `end`.
void CDB_ARCHIVER::write_routing_nodes(PDB_SEGMENT_WRITER& out, const CDB_RE_NETLIST& routing, std::size_t first,
                                       std::size_t end) const
{
    static const std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> no_path;
    // Only the metal of a structured ASIC has paths, so most routings look none up.
    const auto& paths = routing.m_physical_paths;
    const auto path_of = [&](const CDB_RE_NODE* node) -> const std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT>& {
        if (paths.empty())
            return no_path;
        const auto path = paths.find(node);
        return path == paths.end() ? no_path : path->second;
    };
    const CDB_RE_NETLIST::NODE_RANGE nodes = routing.nodes();
    for (std::size_t index = first; index < end; ++index) {
        const CDB_RE_NODE* node = nodes[index];
        if (!node->m_stands_for_atom && paths.empty()) {
            write_element(out, *node);
            continue;
        }
        transfer(out, node->m_type, node->m_stands_for_atom);
        if (node->m_stands_for_atom)
            write_atom_node(out, *node);
        else
            transfer(out, node->m_global_id);
        // The path follows the location, which held it once.
        transfer(out, node->m_flags);
        serialize(out, const_cast<CDB_RE_LOCATION_DATA&>(node->m_location));
        out(path_of(node));
        for (const CDB_RE_OBJECT* input : node->iterms())
            transfer(out, input->get_tie());
    }
}

// The fan-outs of the nodes from `first` up to `end`, by the numbers that the inputs were written with. A fan-out in
// another netlist is left out.
void CDB_ARCHIVER::write_routing_fanouts(PDB_SEGMENT_WRITER& out, const CDB_RE_NETLIST& routing,
                                         const CDB_RE_INPUT_NUMBERING& numbering, std::size_t first,
                                         std::size_t end) const
{
    const CDB_RE_NETLIST::NODE_RANGE nodes = routing.nodes();
    std::vector<POSITION> positions;
    for (std::size_t index = first; index < end; ++index) {
        for (const CDB_RE_OBJECT* output : nodes[index]->oterms()) {
            positions.clear();
            for (const CDB_RE_OBJECT* input : output->fanouts())
                if (const POSITION position = numbering.number_of(input); position != k_nowhere)
                    positions.push_back(position);
            write_positions(out, positions);
        }
    }
}

// A routing element of a routing without physical paths, which only a structured ASIC's has, goes as one record of
// the fields that the loop above writes one by one: its kind, its id, its flags, its location, the count of its
// path's segments, none, and the tie of its one input.
void CDB_ARCHIVER::write_element(PDB_SEGMENT_WRITER& out, const CDB_RE_NODE& element)
{
    constexpr cereal::size_type k_no_path_segments = 0;
    const CDB_RE_LOCATION_DATA& place = element.m_location;
    out.save_fixed(element.m_type, element.m_stands_for_atom, element.m_global_id, element.m_flags, place.x, place.y,
                   place.index, place.port_type, place.port_offset, k_no_path_segments, element.iterms()[0]->get_tie());
}

// The node can have outlived its atom, or some of the atom's terminals.
void CDB_ARCHIVER::write_atom_node(PDB_SEGMENT_WRITER& out, const CDB_RE_NODE& node) const
{
    const POSITION atom = m_positions.find(node.get_atom());
    transfer(out, atom);
    for (const CDB_RE_NODE::TERM_RANGE& terms : {node.iterms(), node.oterms()}) {
        write_count(out, terms);
        for (const CDB_RE_OBJECT* term : terms) {
            const CDB_ATOM_TERM* twin = atom != k_nowhere ? term->get_atom_term() : nullptr;
            // The mark of a twin and its key are one record, but for a generic atom's, whose key holds a name.
            if (twin && !twin->m_node->is_generic()) {
                out.save_fixed(true, twin->m_port, twin->m_index);
            } else {
                transfer(out, twin != nullptr);
                if (twin)
                    write_key(out, *twin);
            }
        }
    }
}
