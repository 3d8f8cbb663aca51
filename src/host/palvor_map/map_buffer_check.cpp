/*
 * Tests the atoms of a netlist against a table that pairs a kind of atom with a rule, and stops at
 * the first fault. A rule returns only the reason, and the walk over the netlist puts the atom's
 * name before it. An empty optional means that nothing was found, so a result that holds a value
 * is the failure. The netlist is only read.
 */
#include "host/palvor_map/map_buffer_check.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using FAULT = std::optional<std::string>;

// A pad that is neither an output nor bidirectional passes without a look at its padin.
FAULT find_pad_fault(const CDB_ATOM_NODE& pad)
{
    const CDB_ATOM_ITERM* padin = pad.get_input_term_by_type(DB_PAD_IN);
    if ((pad.is_output() || pad.is_bidir()) && !(padin && padin->get_source()))
        return fmt::format("a pad that drives out needs its padin, from the o of an io_obuf");
    return std::nullopt;
}

// One fan-out to a pad's padin is enough, and other fan-outs are not judged. A missing output term
// gives the same fault as one that reaches no pad.
FAULT find_output_buffer_fault(const CDB_ATOM_NODE& buffer)
{
    const CDB_ATOM_OTERM* o = buffer.get_output_term_by_type(DB_BUFFER_OUT);
    const auto drives_pad = [](const CDB_ATOM_ITERM* input) {
        return input->get_my_node()->is_io_pad() && input->is_used_as(DB_PAD_IN);
    };
    if (!o || std::ranges::none_of(o->fanouts(), drives_pad))
        return "its o must drive the padin of an io_pad";
    return std::nullopt;
}

// An input buffer lies beside its pad, and the pads of a differential pair are all that its inputs can reach.
FAULT find_pad_input_fault(const CDB_ATOM_ITERM* input, const char* port, bool is_required)
{
    // Tested before the source, so a constant is refused even on an input that may stay open.
    if (input && input->is_vcc_or_gnd())
        return fmt::format("its {} must come from the padout of an io_pad, not from a constant", port);
    const CDB_ATOM_OTERM* driver = input ? input->get_source() : nullptr;
    // A missing term and a term without a source count alike. The cast to FAULT gives both
    // branches of the conditional a common type.
    if (!driver)
        return is_required ? FAULT(fmt::format("its {} must come from the padout of an io_pad", port)) : std::nullopt;
    if (driver->get_my_node()->is_io_pad() && driver->is_used_as(DB_PAD_OUT))
        return std::nullopt;
    const CDB_ATOM_NODE& source = *driver->get_my_node();
    return fmt::format("its {} must come from the padout of an io_pad, not from the {} of {} \"{}\"", port,
                       driver->get_wysiwyg_port_name(), source.get_type_info().name, source.get_string_hpath());
}

FAULT find_input_buffer_fault(const CDB_ATOM_NODE& buffer)
{
    // The fault of "i" hides one of "ibar", which is looked at only once "i" is sound; "ibar" may
    // be left unconnected.
    if (FAULT fault = find_pad_input_fault(buffer.get_input_term_by_type(DB_BUFFER_IN), "i", true))
        return fault;
    return find_pad_input_fault(buffer.get_input_term_by_type(DB_BUFFER_IN_BAR), "ibar", false);
}

// A single driven inclk suffices; the buffer's other inputs do not count, driven or not.
FAULT find_clock_buffer_fault(const CDB_ATOM_NODE& buffer)
{
    const auto is_driven = [](const CDB_ATOM_ITERM* input) {
        return input->is_used_as(DB_IN_CLOCK) && input->get_source() != nullptr;
    };
    if (std::ranges::none_of(buffer.iterms(), is_driven))
        return "it needs a signal at inclk";
    return std::nullopt;
}

// The checks by kind of atom. Every atom of the netlist is asked for each kind, which the table of its type answers in
// place, with no call through a pointer to a member.
struct BUFFER_RULE {
    CDB_ATOM_BASIC_TYPE kind;
    // Called only for atoms of the row's kind, so a rule need not test the kind again.
    FAULT (*find_fault)(const CDB_ATOM_NODE&);
};
constexpr BUFFER_RULE k_buffer_rules[] = {
    {CDB_KIND_IO_PAD, find_pad_fault},
    {CDB_KIND_IO_OBUF, find_output_buffer_fault},
    {CDB_KIND_IO_IBUF, find_input_buffer_fault},
    {CDB_KIND_CLKBUF, find_clock_buffer_fault},
};

} // namespace

// A rule's text must read on after the name, as in: atom "top|b": it needs a signal at inclk.
std::optional<std::string> map_find_buffer_fault(const CDB_ATOM_NETLIST& netlist)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        for (const BUFFER_RULE& rule : k_buffer_rules)
            if (atom->is_kind(rule.kind))
                if (const FAULT fault = rule.find_fault(*atom))
                    return fmt::format("atom \"{}\": {}", atom->get_string_hpath(), *fault);
    return std::nullopt;
}
