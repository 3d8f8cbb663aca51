// The atoms of a JSON netlist built as the parser hands them over: each atom's name, type, bits, parameters, outputs
// and memory, and the checks of what the atom must have.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/json/cdb_json_netlist_reader.h"
#include "platform/project/hdb_action_point.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::uint32_t get_name_flags(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output)
{
    if (atom->is_pin())
        return HDB_INSTANCE_NAME_FLAG::PIN;
    if (atom->is_ram() || atom->is_lutram())
        return HDB_INSTANCE_NAME_FLAG::MEMORY;
    if (output ? output->is_registered() : atom->is_ff())
        return HDB_INSTANCE_NAME_FLAG::REGISTER;
    return HDB_INSTANCE_NAME_FLAG::COMBINATIONAL;
}

// The network that a clock buffer puts its signal on.
CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM get_global_type(const CDB_ATOM_OTERM* source)
{
    if (!source->get_my_node()->is_clkbuf() || !source->is_used_as(DB_OPORT_CLOCK_OUT))
        return CDB_GLOBAL_TYPE_NONE;
    switch (source->get_my_node()->get_or(CGA_ENUM_CLOCK_TYPE, CDB_CLKBUF_AUTO)) {
    case CDB_CLKBUF_GLOBAL_CLOCK: return CDB_GLOBAL_TYPE_GLOBAL_CLOCK;
    case CDB_CLKBUF_DUAL_REGIONAL_CLOCK: return CDB_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK;
    case CDB_CLKBUF_REGIONAL_CLOCK: return CDB_GLOBAL_TYPE_REGIONAL_CLOCK;
    case CDB_CLKBUF_PERIPHERY_CLOCK: return CDB_GLOBAL_TYPE_PERIPHERY_CLOCK;
    case CDB_CLKBUF_EXTERNAL_CLOCK_OUTPUT: return CDB_GLOBAL_TYPE_NONE;
    default: return CDB_GLOBAL_TYPE_AUTO;
    }
}

// The atom's parameters or outputs, which must be an object when the atom has them.
const CDB_JSON_MEMBERS& get_members(const CDB_JSON_ATOM& atom, CDB_JSON_ATOM::MEMBER_ID id)
{
    static const CDB_JSON_MEMBERS s_none;
    if (!atom.has(id))
        return s_none;
    cdb_json_object(atom.get(id), CDB_JSON_ATOM::k_keys[id]);
    return atom.members(id);
}

CDB_ATOM_NODE* NETLIST_READER::make_atom(const CDB_JSON_ATOM& description)
{
    if (const std::string* key = description.find_unknown_key())
        cdb_json_fail("unknown key \"{}\"", *key);
    const std::string& name_text = cdb_json_text(description.get(CDB_JSON_ATOM::NAME), "name");
    bool is_found_by_text = false;
    HDB_INSTANCE_NAME* name = m_made_names.create(name_text, &is_found_by_text);
    NAME_USE& use = use_of(name);
    if (std::exchange(use.names_atom, true))
        cdb_json_fail("another atom has the same name");
    use.is_found_by_atom_text = is_found_by_text;
    const std::string& type_name = cdb_json_text(description.get(CDB_JSON_ATOM::TYPE), "type");
    const CDB_ATOM_TYPE_INFO* type = m_types.find(type_name);
    if (!type)
        cdb_json_fail("unknown type \"{}\"", type_name);

    CDB_ATOM_NODE* atom = m_netlist->create_node(type->type, name);
    name->get_flags().set_flag(get_name_flags(atom, nullptr));
    if (description.has(CDB_JSON_ATOM::BITS))
        read_bits(atom, description.get(CDB_JSON_ATOM::BITS));
    for (const CDB_JSON_MEMBERS::MEMBER& parameter : get_members(description, CDB_JSON_ATOM::PARAMETERS))
        m_parameters.read(atom, parameter.key, parameter.value);
    for (const CDB_JSON_MEMBERS::MEMBER& port : get_members(description, CDB_JSON_ATOM::OUTPUTS)) {
        m_output_bits.clear();
        m_output_bits.append(port.value);
        read_output_port(atom, {name_text, name}, port.key, m_output_bits);
    }
    if (atom->is_ram() || atom->is_lutram())
        m_memories.read(atom, read_memory(description));
    else if (description.has(CDB_JSON_ATOM::MEMORY))
        cdb_json_fail("type {} is not a memory", type_name);
    check_atom(atom);
    return atom;
}

// A memory without a "memory" object reads as one with no members.
const CDB_JSON& NETLIST_READER::read_memory(const CDB_JSON_ATOM& description)
{
    static const CDB_JSON s_empty = CDB_JSON::object();
    if (!description.has(CDB_JSON_ATOM::MEMORY))
        return s_empty;
    return cdb_json_object(description.get(CDB_JSON_ATOM::MEMORY), "memory");
}

void NETLIST_READER::read_bits(CDB_ATOM_NODE* atom, const CDB_JSON& bits)
{
    for (const CDB_JSON& element : cdb_json_list(bits, "bits")) {
        const std::string& text = cdb_json_text(element, "each element of bits");
        const auto bit = id_from_name<CDB_ATOM_BITS_ENUM>(text, "CDB_ATOM_BITS_");
        if (!bit || !atom->bit_is_legal(*bit))
            cdb_json_fail("type {} has no bit \"{}\"", atom->get_type_info().name, text);
        atom->set_bit(*bit);
    }
}

void NETLIST_READER::check_atom(const CDB_ATOM_NODE* atom)
{
    if ((atom->is_pin() || atom->is_port()) && atom->is_input() + atom->is_output() + atom->is_bidir() != 1)
        cdb_json_fail("it must have exactly one of the bits \"input\", \"output\" and \"bidir\"");
    // The mask is looked for first, as a cell that has it needs no search of its outputs.
    const bool has_lut = atom->is_lcell_comb() || atom->is_lcell();
    if (has_lut && !atom->parameters().has(CGA_LUTMASK_SUM) && atom->get_output_term_by_type(DB_COMB_OUT))
        cdb_json_fail("its combout needs a sum_lutmask");
    if (has_lut && !atom->parameters().has(CGA_LUTMASK_CARRY) && atom->get_output_term_by_type(DB_CARRY_OUT))
        cdb_json_fail("its cout needs a carry_lutmask");
    if (atom->oterms().empty() && !atom->is_box())
        cdb_json_fail("it has no output");
}

// Most outputs bear the name of their atom, which need not be looked for again.
void NETLIST_READER::read_output_port(CDB_ATOM_NODE* atom, std::pair<std::string_view, HDB_INSTANCE_NAME*> atom_name,
                                      const std::string& port_name, const PORT_BITS& nets)
{
    const auto port = static_cast<DB_OUTPUT_PORT_TYPE>(m_ports.find(atom, WYS_PORT::OUTPUT, port_name, nets.size()));
    for (std::uint16_t index = 0; index < nets.size(); ++index) {
        if (nets.is_open(index))
            continue;
        const std::string_view net =
            nets.is_net(index) ? nets.net(index)
                               : std::string_view(cdb_json_text(nets.value(index), "the net at " + port_name));
        CDB_ATOM_OTERM* output = atom->is_generic() ? atom->cast_to_generic()->create_output_term(port_name, index)
                                                    : atom->create_output_term(port, index);
        if (output->get_instance_name_id() != HDB_NO_NAME_ID)
            cdb_json_fail("port {} is given twice", port_name);
        HDB_INSTANCE_NAME* name = net == atom_name.first ? atom_name.second : m_made_names.create(net);
        name->get_flags().set_flag(get_name_flags(atom, output));
        output->set_instance_name(name);
        if (NAME_USE& use = use_of(name); !use.driver) {
            use.driver = output;
            use.global = get_global_type(output);
        } else {
            const HDB_NAME_ID other = use.driver->get_my_node()->get_instance_name_id();
            cdb_json_fail("net \"{}\" has two drivers; the other is atom \"{}\"", net,
                          m_root->get_cap_inst()->get_instance_name(other)->get_short_hpath());
        }
    }
}

} // namespace
