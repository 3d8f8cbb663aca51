/*
 * Brings a partition's netlist, stored or current, into forms that can be compared. Names and
 * atoms are parallel lists joined by position: the name at position 3 belongs to the atom at
 * position 3. All inputs lie in one list, of which each atom holds a stretch, and a text per atom
 * finally joins both lists where positions cannot be relied on.
 */
#include "host/family_fitter/ffit_synthesis_shapes.h"

#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_short_paths.h"

#include <cstdint>

#include <fmt/format.h>

void ffit_write_stored_name(HDB_NAME_ID name_id, const HDB_CMP_ACTION_PT_INSTANCE& names, HDB_SHORT_PATHS& paths,
                            std::string& text)
{
    paths.write(names.get_instance_name(name_id), text);
}

FFIT_NAMED_ATOMS ffit_names_of_stored(const CDB_STORED_SHAPES& shapes, const HDB_CMP_ACTION_PT_INSTANCE& hierarchy)
{
    FFIT_NAMED_ATOMS named;
    named.names.reserve(shapes.atoms.size());
    std::string name;
    HDB_SHORT_PATHS paths;
    for (const CDB_STORED_ATOM& atom : shapes.atoms) {
        ffit_write_stored_name(atom.name_id, hierarchy, paths, name);
        named.add(name);
    }
    return named;
}

CDB_STORED_SHAPES ffit_shapes_of_current(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    // Negative, since readers of the shapes take `source >= 0` to mean that the partition drives
    // the input.
    constexpr int k_none = -1;
    CDB_ATOM_MAP<int> position{k_none}; // by atom id
    position.reserve(atoms.size());
    for (std::size_t atom = 0; atom < atoms.size(); ++atom)
        if (int& first = position[atoms[atom]->get_id()]; first == k_none)
            first = static_cast<int>(atom);
    const auto position_of = [&](const CDB_ATOM_NODE* source) {
        if (!source)
            return k_none;
        // An equal id is not enough: the atom at that position must be the source itself, or the
        // input counts as not driven.
        const int found = position.at(source->get_id());
        return found != k_none && atoms[found] == source ? found : k_none;
    };
    CDB_STORED_SHAPES shapes;
    shapes.has_netlist = true;
    shapes.atoms.reserve(atoms.size());
    for (const CDB_ATOM_NODE* atom : atoms) {
        // Undriven inputs are stored too, so the stretches join without gaps: after 5 inputs, an
        // atom with 3 gets first 5 and count 3.
        const auto first = static_cast<std::uint32_t>(shapes.inputs.size());
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            shapes.inputs.push_back(
                {input->get_port_type(), input->get_port_index(), position_of(input->get_source_node())});
        shapes.atoms.push_back({atom->get_atom_type(), atom->get_instance_name_id(), first,
                                static_cast<std::uint32_t>(shapes.inputs.size() - first)});
    }
    return shapes;
}

std::span<const CDB_STORED_INPUT> ffit_inputs_of(const CDB_STORED_SHAPES& shapes, std::size_t atom)
{
    const CDB_STORED_ATOM& record = shapes.atoms[atom];
    // A view into `shapes`, valid only while its inputs stay as they are.
    return std::span(shapes.inputs).subspan(record.first_input, record.input_count);
}

std::map<std::string, std::string> ffit_shapes_by_name(const FFIT_NAMED_ATOMS& named, const CDB_STORED_SHAPES& shapes)
{
    std::map<std::string, std::string> by_name;
    std::vector<std::string> inputs;
    for (std::size_t atom = 0; atom < shapes.atoms.size(); ++atom) {
        inputs.clear();
        for (const CDB_STORED_INPUT& input : ffit_inputs_of(shapes, atom))
            if (input.source >= 0)
                inputs.push_back(
                    fmt::format("{}.{}<{}", static_cast<int>(input.port), input.index, named.names[input.source]));
        // Sorted, so that the order in which an atom lists its inputs does not count. Type 7 with
        // bit 0 of port 2 driven by `a` gives "7|2.0<a".
        std::ranges::sort(inputs);
        std::string shape = std::to_string(static_cast<int>(shapes.atoms[atom].type));
        for (const std::string& input : inputs)
            shape += "|" + input;
        // Of atoms that share a name, the last one's shape stays.
        by_name[std::string(named.names[atom])] = std::move(shape);
    }
    return by_name;
}
