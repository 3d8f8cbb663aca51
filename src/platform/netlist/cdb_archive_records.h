// An atom's record and its terminals': the fields that every read and write of a netlist's atoms transfers, in both
// directions, and the reading of a record's terminals into the terminals that the reader gives. The whole netlist's
// read and write and the reads of a stored netlist's records share these, so they are defined here, inline.
#pragma once

#include "platform/netlist/cdb_archiver.h"
#include "platform/netlist/cdb_atom_views.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <variant>

// The transfer functions list the plain fields once, for both directions.
template <class ARCHIVE>
void CDB_ARCHIVER::transfer_fields(ARCHIVE& archive, CDB_ATOM_NODE& atom)
{
    transfer(archive, atom.m_name_id, atom.m_bits, atom.m_flags, atom.m_location_element, atom.m_location_index);
    transfer_entries(archive, atom.m_parameters.m_entries);
    if constexpr (ARCHIVE::is_loading::value)
        check_parameters(atom.m_parameters.m_entries);
    if (CDB_ATOM_GENERIC* generic = atom.cast_to_generic())
        archive(generic->m_named);
}

// The entries of a parameter store go as a vector of them does: their count, then each.
template <class ARCHIVE>
void CDB_ARCHIVER::transfer_entries(ARCHIVE& archive, CGA_PARAMETERS::ENTRIES& entries)
{
    if constexpr (ARCHIVE::is_loading::value) {
        entries.resize(static_cast<std::size_t>(archive.load_count()));
    } else {
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(entries.size())));
    }
    for (CGA_PARAMETERS::ENTRY& entry : entries) {
        if constexpr (ARCHIVE::is_loading::value)
            load_entry(archive, entry);
        else if (!save_lutmask_entry(archive, entry))
            archive(entry);
    }
}

// A look-up table's mask, which every look-up table has, goes straight into the buffer, in the bytes that cereal
// gives an entry whose value is a variant: the key, the index of the value's alternative as 32 bits, and the
// mask's fields, where cereal visits the alternative through a table of calls. False for any other value.
inline bool CDB_ARCHIVER::save_lutmask_entry(PDB_SEGMENT_WRITER& out, const CGA_PARAMETERS::ENTRY& entry)
{
    const CDB_LUTMASK* mask = std::get_if<CDB_LUTMASK>(&entry.value);
    if (!mask)
        return false;
    const auto alternative = static_cast<std::int32_t>(entry.value.index());
    transfer(out, entry.key.kind, entry.key.id, alternative, mask->get_input_count(), mask->get_value());
    return true;
}

// An entry as cereal reads it, its key and the index of its value's alternative read as one record: a look-up table's
// mask then comes straight out of the buffer, into the mask that the entry holds already where a record before gave
// it one, and a value of another alternative as cereal reads it.
inline void CDB_ARCHIVER::load_entry(PDB_SEGMENT_READER& in, CGA_PARAMETERS::ENTRY& entry)
{
    constexpr auto k_lutmask_alternative = variant_alternative_of<CGA_VALUE, CDB_LUTMASK>();
    std::int32_t alternative = 0;
    transfer(in, entry.key.kind, entry.key.id, alternative);
    if (alternative != k_lutmask_alternative) {
        load_alternative(in, alternative, entry.value);
        return;
    }
    CDB_LUTMASK* mask = std::get_if<CDB_LUTMASK>(&entry.value);
    load(in, mask ? *mask : entry.value.emplace<CDB_LUTMASK>());
}

// A terminal's fields, those of every terminal first, go as one record, after any fields that the writer puts in
// front of them, such as the terminal's key.
template <class ARCHIVE, class... LEADING>
void CDB_ARCHIVER::transfer_fields(ARCHIVE& archive, CDB_ATOM_ITERM& input, const LEADING&... leading)
{
    HDB_NAME_ID name_id = input.get_instance_name_id();
    bool inverted = input.m_inverted;
    std::uint8_t chain_index = input.m_chain_index;
    bool chain_is_users = input.m_chain_is_users;
    transfer(archive, leading..., name_id, input.m_flags, inverted, input.m_tie, input.m_global, input.m_delay,
             input.m_chain_type, chain_index, chain_is_users);
    if constexpr (ARCHIVE::is_loading::value) {
        // Hardly any input has a name, which lies in a table of the process; an input that is read into has none
        // unless a record before this one gave it one.
        if (name_id != 0 || input.m_has_name_aside)
            input.set_instance_name_id(name_id);
        input.m_inverted = inverted;
        require_in_range(input.m_tie, CDB_ATOM_ITERM::GND, CDB_ATOM_ITERM::OPEN, "the tie of an input");
        require_in_range(input.m_global, CDB_ATOM_ITERM_GLOBAL_TYPE_BEGIN,
                         static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(CDB_ATOM_ITERM_GLOBAL_TYPE_END - 1),
                         "the clock network of an input");
        pdb_require(input.m_chain_type == DB_NO_DELAY_CHAIN ||
                        (input.m_chain_type >= DB_CE_TO_INPUT_REG_DELAY && input.m_chain_type <= DB_PAD_TO_CORE_DELAY),
                    "an input has a delay chain of no known kind");
        pdb_require(chain_index <= CDB_ATOM_ITERM::k_max_delay_chain_index, "a delay chain has no such setting");
        // The setting is checked, so it is kept as the input's own setter keeps it.
        input.m_chain_index = chain_index & CDB_ATOM_ITERM::k_max_delay_chain_index;
        input.m_chain_is_users = chain_is_users;
    }
}

template <class ARCHIVE, class... LEADING>
void CDB_ARCHIVER::transfer_fields(ARCHIVE& archive, CDB_ATOM_OTERM& output, const LEADING&... leading)
{
    bool inverted = output.m_inverted;
    CDB_VIRTUAL_IO_ENUM virtual_io = output.get_virtual_io();
    transfer(archive, leading..., output.m_name_id, output.m_flags, inverted, virtual_io);
    if constexpr (ARCHIVE::is_loading::value) {
        pdb_require(virtual_io == CDB_VIRTUAL_IO_NONE || virtual_io == CDB_VIRTUAL_IO_INPUT ||
                        virtual_io == CDB_VIRTUAL_IO_OUTPUT,
                    "an output stands for an unknown kind of virtual pin");
        output.m_inverted = inverted;
        output.set_virtual_io(virtual_io);
    }
}

// The parameters are looked up by halving their list, which must therefore be in the order of their keys.
inline void CDB_ARCHIVER::check_parameters(const CGA_PARAMETERS::ENTRIES& entries)
{
    const auto by_key = [](const CGA_PARAMETERS::ENTRY& left, const CGA_PARAMETERS::ENTRY& right) {
        return left.key < right.key;
    };
    pdb_require(std::ranges::adjacent_find(entries, std::not_fn(by_key)) == entries.end(),
                "an atom's parameters are out of order");
}

inline void CDB_ARCHIVER::write_key(PDB_SEGMENT_WRITER& out, const CDB_ATOM_TERM& term)
{
    transfer(out, term.m_port, term.m_index);
    if (term.m_node->is_generic())
        out(term.get_generic_name());
}

inline CDB_ARCHIVER::TERM_KEY CDB_ARCHIVER::read_key(PDB_SEGMENT_READER& in, const CDB_ATOM_NODE& atom)
{
    TERM_KEY key;
    transfer(in, key.port, key.index);
    if (atom.is_generic())
        key.generic_name = in.load_text();
    return key;
}

inline const CDB_ATOM_TYPE_INFO& CDB_ARCHIVER::read_type(PDB_SEGMENT_READER& in)
{
    const CDB_ATOM_TYPE_INFO* type = cdb_find_atom_type_info(read_value<CDB_ATOM_TYPE>(in));
    pdb_require(type != nullptr, "an atom is of an unknown type");
    return *type;
}

// Later stages keep tables by atom id, and the netlist the bound one above the largest id.
inline void CDB_ARCHIVER::check_id(int id, CDB_ID_SET& ids)
{
    pdb_require(id >= 0 && id < std::numeric_limits<int>::max() && ids.insert(static_cast<std::uint32_t>(id)),
                "an atom's id is negative, the largest integer or another atom's");
}

// Each terminal's record is read into the terminal that `input_of` or `output_of` gives for its key, which
// `read_input` or `read_output` then sees. The terminals come in their order, so each list is sized once rather
// than grown.
template <class INPUT_OF, class OUTPUT_OF, class READ_INPUT, class READ_OUTPUT>
void CDB_ARCHIVER::read_terminals(PDB_SEGMENT_READER& in, CDB_ATOM_NODE& atom, const INPUT_OF& input_of,
                                  const OUTPUT_OF& output_of, const READ_INPUT& read_input,
                                  const READ_OUTPUT& read_output)
{
    const CDB_ATOM_TYPE_INFO& type = *atom.m_type;
    const std::int32_t input_count = read_count(in);
    atom.m_inputs.reserve(bounded_by_file<std::unique_ptr<CDB_ATOM_ITERM>>(in, input_count));
    for (int left = input_count; left > 0; --left) {
        const TERM_KEY key = read_key(in, atom);
        pdb_require(m_terminal_check.type_has_terminal(type, static_cast<DB_INPUT_PORT_TYPE>(key.port), key.index),
                    "an atom has an input that its type has not");
        CDB_ATOM_ITERM& input = input_of(key);
        transfer_fields(in, input);
        read_input(key, input);
    }
    const std::int32_t output_count = read_count(in);
    atom.m_outputs.reserve(bounded_by_file<std::unique_ptr<CDB_ATOM_OTERM>>(in, output_count));
    for (int left = output_count; left > 0; --left) {
        const TERM_KEY key = read_key(in, atom);
        pdb_require(m_terminal_check.type_has_terminal(type, static_cast<DB_OUTPUT_PORT_TYPE>(key.port), key.index),
                    "an atom has an output that its type has not");
        CDB_ATOM_OTERM& output = output_of(key);
        transfer_fields(in, output);
        read_output(key, output);
    }
}
