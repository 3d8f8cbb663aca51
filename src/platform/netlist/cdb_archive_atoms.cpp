// The netlist's atoms as a database: written with the connections between them, and read whole into a netlist.
#include "platform/netlist/cdb_archive_memory_checks.h"
#include "platform/netlist/cdb_archive_records.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

void CDB_ARCHIVER::write(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist)
{
    write_atoms(out, netlist, netlist);
}

// The atoms of a range that the netlist holds, with the connections between them.
template <class ATOMS>
void CDB_ARCHIVER::write_atoms(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist, const ATOMS& atoms)
{
    write_atoms_head(out, netlist, atoms);
    write_atom_records(out, atoms);
    write_atom_fanouts(out, atoms);
}

template void CDB_ARCHIVER::write_atoms(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist,
                                        const std::span<CDB_ATOM_NODE* const>& atoms);

// The netlist's own fields and the count of the atoms, which are numbered: each atom's position is its place among
// the atoms written, and its inputs' follow those of the atoms before it.
template <class ATOMS>
void CDB_ARCHIVER::write_atoms_head(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist, const ATOMS& atoms)
{
    out(netlist.m_id_bound, netlist.m_bool_data, netlist.m_created_from);
    write_count(out, atoms);
    m_positions.reserve(atoms.size());
    for (const CDB_ATOM_NODE* atom : atoms)
        m_positions.add(*atom);
}

template <class ATOMS>
void CDB_ARCHIVER::write_atom_records(PDB_SEGMENT_WRITER& out, const ATOMS& atoms)
{
    for (CDB_ATOM_NODE* atom : atoms)
        write_atom(out, *atom);
}

template <class ATOMS>
void CDB_ARCHIVER::write_atom_fanouts(PDB_SEGMENT_WRITER& out, const ATOMS& atoms) const
{
    FANOUT_BATCH batch;
    for (const CDB_ATOM_NODE* atom : atoms) {
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            if (batch.add(*output))
                batch.write(out, m_positions);
        }
    }
    batch.write(out, m_positions);
}

template void CDB_ARCHIVER::write_atoms_head(PDB_SEGMENT_WRITER& out, const CDB_ATOM_NETLIST& netlist,
                                             const std::span<CDB_ATOM_NODE* const>& atoms);
template void CDB_ARCHIVER::write_atom_records(PDB_SEGMENT_WRITER& out, const std::span<CDB_ATOM_NODE* const>& atoms);
template void CDB_ARCHIVER::write_atom_fanouts(PDB_SEGMENT_WRITER& out,
                                               const std::span<CDB_ATOM_NODE* const>& atoms) const;

std::unique_ptr<CDB_ATOM_NETLIST> CDB_ARCHIVER::read_netlist(PDB_SEGMENT_READER& in)
{
    auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
    in(netlist->m_id_bound, netlist->m_bool_data, netlist->m_created_from);
    if (m_marks)
        m_marks->head_end = m_marks->offset(in);
    const std::int32_t count = read_count(in);
    netlist->reserve(bounded_by_file<CDB_ATOM_NODE*>(in, count));
    m_atoms.reserve(bounded_by_file<CDB_ATOM_NODE*>(in, count));
    CDB_ID_SET ids;
    for (int left = count; left > 0; --left) {
        if (m_marks)
            m_marks->atom_begins.push_back(m_marks->offset(in));
        std::unique_ptr<CDB_ATOM_NODE> atom = read_atom(in);
        // The id is checked before the atom joins the netlist, whose bound the largest int would overflow.
        check_id(atom->get_id(), ids);
        m_atoms.push_back(netlist->add_node(std::move(atom)));
        if (cdb_stores_memory_parameters(m_atoms.back()->m_parameters.m_entries))
            m_memories.push_back(m_atoms.back());
    }
    if (m_marks)
        m_marks->atom_begins.push_back(m_marks->offset(in));
    check_memories();
    if (m_marks)
        m_marks->fanout_inputs.reserve(m_inputs.size()); // each input has one driver at most
    std::vector<POSITION> room;
    ATOM_LINKS links(m_inputs);
    // The links join atoms that no netlist but this one lists, and that nothing reads before the read ends: they count
    // as one edit of it, before the first and again after the last, rather than each as an edit of its own. A
    // netlist's edits are only ever compared by whether any was counted, so nothing else changes.
    netlist->note_change();
    read_links(links, [&] {
        for (const CDB_ATOM_NODE* atom : m_atoms) {
            for (CDB_ATOM_OTERM* output : atom->oterms()) {
                const std::span<const POSITION> inputs = read_positions(in, room);
                if (m_marks) {
                    m_marks->fanouts.push_back(static_cast<std::uint32_t>(m_marks->fanout_inputs.size()));
                    m_marks->fanout_inputs.insert(m_marks->fanout_inputs.end(), inputs.begin(), inputs.end());
                }
                for (const POSITION input : inputs)
                    if (links.add(output, input))
                        links.link();
            }
        }
    });
    netlist->note_change();
    if (m_marks)
        m_marks->fanouts.push_back(static_cast<std::uint32_t>(m_marks->fanout_inputs.size()));
    return netlist;
}

// The input has neither a source nor a tie, as `unconnected` found, so it leaves none before it joins the output.
void CDB_ARCHIVER::make_atom_link(CDB_ATOM_OTERM& output, CDB_ATOM_ITERM& input)
{
    input.m_source = &output;
    input.m_previous_fanout = output.m_last_fanout;
    input.m_next_fanout = nullptr;
    (output.m_last_fanout ? output.m_last_fanout->m_next_fanout : output.m_first_fanout) = &input;
    output.m_last_fanout = &input;
    ++output.m_fanout_count;
}

void CDB_ARCHIVER::write_atom(PDB_SEGMENT_WRITER& out, CDB_ATOM_NODE& atom)
{
    transfer(out, atom.get_atom_type(), atom.m_id);
    transfer_fields(out, atom);
    write_count(out, atom.iterms());
    for (CDB_ATOM_ITERM* input : atom.iterms())
        write_term(out, *input);
    write_count(out, atom.oterms());
    for (CDB_ATOM_OTERM* output : atom.oterms())
        write_term(out, *output);
}

// A terminal's key and fields are one record, but for a generic atom's, whose key holds a name.
template <class TERM>
void CDB_ARCHIVER::write_term(PDB_SEGMENT_WRITER& out, TERM& term)
{
    if (term.m_node->is_generic()) {
        write_key(out, term);
        transfer_fields(out, term);
    } else {
        transfer_fields(out, term, term.m_port, term.m_index);
    }
}

std::unique_ptr<CDB_ATOM_NODE> CDB_ARCHIVER::read_atom(PDB_SEGMENT_READER& in)
{
    const CDB_ATOM_TYPE_INFO& type = read_type(in);
    std::unique_ptr<CDB_ATOM_NODE> atom = CDB_ATOM_NODE::create_with_id(type, read_value<int>(in));
    transfer_fields(in, *atom);
    read_terminals(
        in, *atom,
        [&](const TERM_KEY& key) -> CDB_ATOM_ITERM& {
            return *m_inputs.emplace_back(add_in_order(*atom, atom->m_inputs, key));
        },
        [&](const TERM_KEY& key) -> CDB_ATOM_OTERM& { return *add_in_order(*atom, atom->m_outputs, key); });
    return atom;
}

// The writer gives an atom's terminals in their order, each once, so that each goes to the end of its list without
// a search. One out of order, as only a changed file has, is placed as the netlist places it.
template <class TERM>
TERM* CDB_ARCHIVER::add_in_order(CDB_ATOM_NODE& atom, CDB_ATOM_TERM_LIST<TERM>& terms, const TERM_KEY& key)
{
    const std::uint16_t index = key.kept_index();
    if (terms.empty() || comes_before(*terms.back(), key.port, key.generic_name, index))
        return terms.emplace_back(new TERM(&atom, key.port, index, key.generic_name)).get();
    m_is_reordered = true;
    if constexpr (std::is_same_v<TERM, CDB_ATOM_ITERM>)
        return atom.add_input(key.port, key.index, key.generic_name);
    else
        return atom.add_output(key.port, key.index, key.generic_name);
}

// The memories' parameters among those that the file gives the atoms read.
void CDB_ARCHIVER::check_memories() const
{
    std::vector<const CGA_PARAMETERS::ENTRIES*> stored;
    stored.reserve(m_memories.size());
    for (const CDB_ATOM_NODE* atom : m_memories)
        stored.push_back(&atom->m_parameters.m_entries);
    cdb_check_logical_memories(stored);
    for (const CDB_ATOM_NODE* atom : m_memories)
        cdb_check_memory_ports(*atom, atom->m_parameters.m_entries);
}

void cdb_save_atom_netlist(const std::string& path, const CDB_ATOM_NETLIST& netlist)
{
    pdb_write_segment(path, k_netlist_segment, [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write(out, netlist); });
}

std::unique_ptr<CDB_ATOM_NETLIST> cdb_load_atom_netlist(const std::string& path)
{
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    pdb_read_segment(path, k_netlist_segment,
                     [&](PDB_SEGMENT_READER& in) { netlist = CDB_ARCHIVER().read_netlist(in); });
    return netlist;
}
