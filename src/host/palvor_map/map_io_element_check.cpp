/*
 * Walks the atoms of a netlist in order and words the first fault in how a register or pad is
 * wired to the buffers of its I/O element. A register is looked up by mode in a table that gives
 * its one permitted wire, and a pad is judged by what drives its padin. The inner functions
 * describe the fault alone, and the entry point puts the atom's path before it.
 */
#include "host/palvor_map/map_io_element_check.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// The one wire of each register of an I/O element, to or from one of its buffers.
struct IO_REGISTER {
    DEV_PHYS_IMPL_ENUM mode;
    const char* mode_name;
    bool is_input; // its d is the wire; else its q
    // Read for the output rows only; the input row is judged by the source of its d.
    DB_INPUT_PORT_TYPE buffer_port;
    const char* wire; // the port of the buffer, as the netlist names it
};
constexpr IO_REGISTER k_io_registers[] = {
    {DEV_PHYS_IMPL_IO_IN_FF, "io_in_ff", true, DB_BUFFER_IN, "o of an io_ibuf"},
    {DEV_PHYS_IMPL_IO_OUT_FF, "io_out_ff", false, DB_OBUF_IN, "i of an io_obuf"},
    {DEV_PHYS_IMPL_IO_OE_FF, "io_oe_ff", false, DB_OUTPUT_ENABLE, "oe of an io_obuf"},
};

bool takes_from_input_buffer(const CDB_ATOM_NODE& atom)
{
    // Null when d has no source atom, which counts as a fault like a wrong source.
    const CDB_ATOM_NODE* source = atom.get_source_node(DB_DATA_IN);
    return source && source->is_io_ibuf();
}

bool drives_only(const CDB_ATOM_NODE& atom, DB_INPUT_PORT_TYPE buffer_port)
{
    const CDB_ATOM_OTERM* q = atom.get_output_term_by_type(DB_REG_OUT);
    // Tested first, because all_of holds for an empty list and would pass a q that drives nothing.
    if (!cdb_is_connected(q))
        return false;
    // A q may reach the same port of several output buffers, but an io_out_ff that feeds one i and
    // also an oe fails.
    return std::ranges::all_of(q->fanouts(), [&](const CDB_ATOM_ITERM* input) {
        return input->get_my_node()->is_io_obuf() && input->is_used_as(buffer_port);
    });
}

std::optional<std::string> find_register_fault(const CDB_ATOM_NODE& atom)
{
    const auto row = std::ranges::find(k_io_registers, atom.get_mode(), &IO_REGISTER::mode);
    // A register of another mode is not bound to these wires, so it passes.
    if (row == std::end(k_io_registers))
        return std::nullopt;
    if (row->is_input && !takes_from_input_buffer(atom))
        return fmt::format("a register of mode {} lies in an I/O element, so its d must come from the {}",
                           row->mode_name, row->wire);
    if (!row->is_input && !drives_only(atom, row->buffer_port))
        return fmt::format("a register of mode {} lies in an I/O element, so its q must drive the {} and nothing else",
                           row->mode_name, row->wire);
    return std::nullopt;
}

// A pad without a driver at padin is a fault of its own; one with the wrong driver could be routed on no wire.
std::optional<std::string> find_pad_fault(const CDB_ATOM_NODE& pad)
{
    const CDB_ATOM_ITERM* padin = pad.get_input_term_by_type(DB_PAD_IN);
    if (!padin || !padin->get_source())
        return std::nullopt;
    const CDB_ATOM_OTERM* driver = padin->get_source();
    // Both tests are needed: the driver must belong to an output buffer and be its o, not another
    // of its outputs.
    if (driver->get_my_node()->is_io_obuf() && driver->is_used_as(DB_BUFFER_OUT))
        return std::nullopt;
    const CDB_ATOM_NODE& source = *driver->get_my_node();
    return fmt::format("padin must come from the o of an io_obuf, not from the {} of {} \"{}\"",
                       driver->get_wysiwyg_port_name(), source.get_type_info().name, source.get_string_hpath());
}

std::optional<std::string> find_atom_fault(const CDB_ATOM_NODE& atom)
{
    if (atom.is_ff())
        return find_register_fault(atom);
    if (atom.is_io_pad())
        return find_pad_fault(atom);
    return std::nullopt;
}

} // namespace

std::optional<std::string> map_find_io_element_fault(const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (const std::optional<std::string> fault = find_atom_fault(*atom))
            return fmt::format("atom \"{}\": {}", atom->get_string_hpath(), *fault);
    return std::nullopt;
}
