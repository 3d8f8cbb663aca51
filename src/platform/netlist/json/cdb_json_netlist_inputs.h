// The inputs of the atoms of a JSON netlist, made once their atom has been read: each connected to its driver where
// the driver is sure, or left to wait with the name of its net, and the nets that inputs named last kept at hand.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/json/cdb_json_netlist_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Makes the terminals of the atom's inputs and connects each that can be. Inputs that are no object are a fault
// of the atom's inputs, and wait like one.
void NETLIST_READER::make_inputs(CDB_ATOM_NODE* atom, const CDB_JSON_ATOM& description, STAGED_INPUTS& inputs)
{
    const bool has_staged_inputs = inputs.take_is_staged();
    const std::string& name = description.get(CDB_JSON_ATOM::NAME).get_ref<const std::string&>();
    note_net_of_atom_name(atom, name);
    if (!description.has(CDB_JSON_ATOM::INPUTS))
        return;
    const std::size_t first_waiting = m_waiting.size();
    try {
        cdb_json_object(description.get(CDB_JSON_ATOM::INPUTS), "inputs");
        if (has_staged_inputs) {
            connect_staged_inputs(atom, inputs);
            if (!inputs.fault().empty())
                throw CDB_JSON_FAULT{std::move(inputs.fault())};
        }
    } catch (const CDB_JSON_FAULT& fault) {
        m_waiting_faults.emplace(m_waiting_atoms.size(), fault.text);
        add_waiting_atom(name);
        return;
    }
    if (m_waiting.size() != first_waiting)
        add_waiting_atom(name);
}

// Of the inputs that wait so far.
void NETLIST_READER::add_waiting_atom(std::string_view name)
{
    m_waiting_names.append(name);
    push_pending(m_waiting_atoms, {pending_index(m_waiting_names.size()), pending_index(m_waiting.size())});
}

// The ports in the order of the atom's list of terminals, which then grows at its end: a generic atom may have
// tens of thousands, in any order. Those of other atoms are few, and keep the order of the file. The list is
// kept from one atom to the next.
std::span<const std::size_t> NETLIST_READER::list_ports_in_order(const CDB_ATOM_NODE* atom, const STAGED_INPUTS& inputs)
{
    m_ports_in_order.clear();
    for (std::size_t port = 0; port < inputs.port_count(); ++port)
        m_ports_in_order.push_back(port);
    if (atom->is_generic())
        std::ranges::sort(m_ports_in_order, {}, [&inputs](std::size_t port) { return inputs.name_of(port); });
    return m_ports_in_order;
}

void NETLIST_READER::connect_staged_inputs(CDB_ATOM_NODE* atom, const STAGED_INPUTS& inputs)
{
    atom->reserve_input_terms(inputs.connected_bit_count());
    const PORT_BITS& bits = inputs.bits();
    for (const std::size_t entry : list_ports_in_order(atom, inputs)) {
        const std::string_view name = inputs.name_of(entry);
        const std::size_t first_bit = inputs.first_bit_of(entry);
        const std::size_t width = inputs.end_bit_of(entry) - first_bit;
        const auto port = static_cast<DB_INPUT_PORT_TYPE>(m_ports.find(atom, WYS_PORT::INPUT, name, width));
        for (std::uint16_t index = 0; index < width; ++index) {
            const std::size_t source = first_bit + index;
            if (bits.is_open(source))
                continue;
            connect(atom->is_generic() ? atom->cast_to_generic()->create_input_term(name, index)
                                       : atom->create_input_term(port, index),
                    bits, source);
        }
    }
}

// The bit is one of the atom's staged inputs. An input whose driver is sure is connected; any other waits, tied to
// ground meanwhile, so that a port given twice is told as the input is given again, or connected to the driver
// that its net's name means so far, which is kept where it stands if the name still means it in the end.
void NETLIST_READER::connect(CDB_ATOM_ITERM* input, const PORT_BITS& bits, std::size_t source)
{
    if (input->is_connected())
        cdb_json_fail("port {} is given twice", input->get_wysiwyg_port_name());
    if (!bits.is_net(source)) {
        const bool level = cdb_json_number(bits.value(source), "a constant at " + input->get_wysiwyg_port_name(), 0, 1);
        return level ? input->set_vcc() : input->set_gnd();
    }

    std::string_view net = bits.net(source);
    if (net.starts_with('!')) {
        if (!input->get_my_node()->has_programmable_invert(input->get_port_type()))
            cdb_json_fail("input {} cannot be inverted", input->get_wysiwyg_port_name());
        input->set_invert();
        net.remove_prefix(1);
    }
    bool is_sure = false;
    const DRIVER driver = find_driver(net, is_sure);
    if (driver.output && is_sure) {
        check_chain_link(input, driver.output, net);
        input->link_in_read(driver.output, true);
        input->set_global(driver.global);
        return;
    }
    if (driver.output)
        input->link_in_read(driver.output, true);
    else
        input->set_gnd();
    m_waiting_nets.append(net);
    push_pending(m_waiting, {input, pending_index(m_waiting_nets.size())});
}

// An input mostly reads a signal that was made shortly before it, as did the inputs just before it, so the nets
// that inputs named last are kept in a small table by their texts, which answers most inputs without a walk of the
// names, whose tables are far larger than the processor's caches. The table holds only sure drivers, which no
// later name can change. `is_sure` tells whether the answer is so.
NETLIST_READER::DRIVER NETLIST_READER::find_driver(std::string_view net, bool& is_sure)
{
    RECENT_NET& recent = m_recent_nets[recent_slot_of(net)];
    if (recent.driver.output && cdb_json_same_text(recent.text, net)) {
        is_sure = true;
        return recent.driver;
    }
    return find_driver_by_name(recent, net, is_sure);
}

// Few inputs miss the table, so their walk of the names is a call of its own.
NETLIST_READER::DRIVER NETLIST_READER::find_driver_by_name(RECENT_NET& recent, std::string_view net, bool& is_sure)
{
    const NAME_USE* use = driving_use_of(m_found_names.find(net, &is_sure));
    if (!use)
        return {};
    const DRIVER driver{use->driver, use->global};
    if (is_sure)
        remember(recent, net, driver);
    return driver;
}

// Most inputs read the signal of an atom a few atoms before their own, named as that atom is, so each atom's name
// that drives a net is put in the table as the atom is read, before its inputs: a net is then found there from its
// first input on. Only a name that the look for its text is sure to find is put there, so that the table answers
// what that look would.
void NETLIST_READER::note_net_of_atom_name(const CDB_ATOM_NODE* atom, std::string_view name)
{
    const NAME_USE& use = m_name_uses[atom->get_instance_name_id()];
    if (use.driver && use.is_found_by_atom_text)
        remember(m_recent_nets[recent_slot_of(name)], name, {use.driver, use.global});
}

// The texts of the inputs are gone once the atom has been read, so the table keeps a copy of each net's name, one
// after the other in a room of its own; once the room is full, the table starts afresh.
void NETLIST_READER::remember(RECENT_NET& recent, std::string_view net, const DRIVER& driver)
{
    if (net.size() > k_recent_text_bytes - m_recent_text_size) [[unlikely]] {
        if (net.size() > k_recent_text_bytes)
            return;
        m_recent_nets.fill({});
        m_recent_text_size = 0;
    }
    char* text = m_recent_texts.get() + m_recent_text_size;
    std::memcpy(text, net.data(), net.size());
    m_recent_text_size += net.size();
    recent = {{text, net.size()}, driver};
}

// The place of a net in the table, from its size and its last eight bytes, where the names of one unit differ: a
// hash of the whole text would cost more than most look-ups that the table saves.
std::size_t NETLIST_READER::recent_slot_of(std::string_view net)
{
    constexpr std::uint64_t k_spread = 0x9E3779B97F4A7C15; // odd, with its bits spread evenly
    std::uint64_t tail = 0;
    if (net.size() >= sizeof tail)
        std::memcpy(&tail, net.data() + net.size() - sizeof tail, sizeof tail);
    else
        for (const char c : net)
            tail = tail << CHAR_BIT | static_cast<unsigned char>(c);
    return static_cast<std::size_t>(((tail ^ net.size()) * k_spread) >> (64 - k_recent_net_bits));
}

// Null for a name that no output has.
const NETLIST_READER::NAME_USE* NETLIST_READER::driving_use_of(const HDB_INSTANCE_NAME* name) const
{
    if (!name || name->get_id() >= m_name_uses.size())
        return nullptr;
    const NAME_USE& use = m_name_uses[name->get_id()];
    return use.driver ? &use : nullptr;
}

} // namespace
