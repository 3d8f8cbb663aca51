/*
 * Checks each memory atom of a netlist against what the memory blocks of the part's family can do,
 * and words the first fault found. An atom is tested for a driven clock, then for the widths of
 * its two ports, then input by input for inversions and tied levels. Only the last test depends on
 * the family, through a small table of what its blocks can invert. The entry point puts the atom's
 * path before the sentence.
 */
#include "host/palvor_map/map_ram_check.h"

#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/toolbox/cut_ram_util.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// The inputs that reach the memory cells of a block without a programmable inverter.
constexpr DB_INPUT_PORT_TYPE k_plain_inputs[] = {
    DB_PORT_A_DATA_IN, DB_PORT_A_ADDRESS, DB_PORT_A_BYTE_ENABLE, DB_PORT_A_ADDRESS_STALL,
    DB_PORT_B_DATA_IN, DB_PORT_B_ADDRESS, DB_PORT_B_BYTE_ENABLE, DB_PORT_B_ADDRESS_STALL,
};

// What the blocks of a family can invert of those inputs; a family that is not listed inverts neither.
struct INVERSIONS {
    DEV_FAMILY_ENUM family;
    bool of_signals;
    bool of_floating_levels; // so that either constant can be tied
};
// The two abilities are separate: a CLX block accepts either constant at these inputs, yet a net
// read inverted is still a fault there.
constexpr INVERSIONS k_inversions[] = {
    {DEV_FAMILY_MERROW, true, true},
    {DEV_FAMILY_CLX, false, true},
    {DEV_FAMILY_CLXIV, false, true},
};

INVERSIONS inversions_of(DEV_FAMILY_ENUM base_family)
{
    const auto row = std::ranges::find(k_inversions, base_family, &INVERSIONS::family);
    // The fallback is the strictest row, so a family missing from the table gets faults rather
    // than a netlist its blocks may not take.
    return row == std::end(k_inversions) ? INVERSIONS{base_family, false, false} : *row;
}

std::string bit_name(const CDB_ATOM_NODE& atom, const CDB_ATOM_ITERM& input)
{
    return fmt::format("{}[{}]", atom.get_input_port_string(input.get_port_type()), input.get_port_index());
}

std::optional<std::string> find_inversion_fault(const CDB_ATOM_NODE& atom, DEV_FAMILY_ENUM base_family)
{
    const INVERSIONS can_invert = inversions_of(base_family);
    for (const CDB_ATOM_ITERM* input : atom.iterms()) {
        // Other inputs, such as the clocks, are not judged here.
        if (std::ranges::find(k_plain_inputs, input->get_port_type()) == std::end(k_plain_inputs))
            continue;
        // A constant equal to the floating level needs no inverter. For an input that floats high,
        // a tie to 1 gives true != true and passes, while a tie to 0 gives false != true and needs
        // of_floating_levels.
        const bool is_tied_against_float =
            input->is_vcc_or_gnd() && input->is_vcc() != atom.floats_high(input->get_port_type());
        if (is_tied_against_float && !can_invert.of_floating_levels)
            return fmt::format("input {} is tied to {}, but the memory blocks of {} can tie it to {} only; drive it "
                               "from a logic cell",
                               bit_name(atom, *input), input->is_vcc() ? 1 : 0, dstr_get_user_string(base_family),
                               input->is_vcc() ? 0 : 1);
        // Constants are left out, as the test above has already judged them by their level.
        if (input->is_inverted() && !input->is_vcc_or_gnd() && !can_invert.of_signals)
            return fmt::format("input {} reads a net inverted, but the memory blocks of {} cannot invert it; invert "
                               "it in a logic cell",
                               bit_name(atom, *input), dstr_get_user_string(base_family));
    }
    return std::nullopt;
}

// The widths in which a memory block reads and writes every bit of a word, parity lines left out. A port of one of
// them and a port of another reach the same cells, so a simple dual-port memory may mix them.
constexpr unsigned k_widths_without_parity[] = {1, 2, 4, 8, 16, 32};

bool is_width_without_parity(unsigned width)
{
    return std::ranges::find(k_widths_without_parity, width) != std::end(k_widths_without_parity);
}

std::optional<std::string> find_width_fault(const CDB_ATOM_NODE& atom)
{
    const CDB_RAM_MODE mode = CUT_RAM_UTIL::get_ram_mode(&atom, CDB_RAM_PORT_A);
    // Widths are compared in the two dual-port modes only.
    if (!mode.test(CDB_RAM_DUAL_PORT) && !mode.test(CDB_RAM_BIDIR_DUAL_PORT))
        return std::nullopt;
    const unsigned width_a = CUT_RAM_UTIL::get_data_width(&atom, CDB_RAM_PORT_A);
    const unsigned width_b = CUT_RAM_UTIL::get_data_width(&atom, CDB_RAM_PORT_B);
    // Equal widths pass whatever they are, so 9 and 9 never reach the list of widths without
    // parity.
    if (width_a == width_b)
        return std::nullopt;
    // In simple dual-port mode 8 and 32 may be mixed, but 9 and 36 may not, as neither is in the
    // list. In bidirectional mode even 8 and 16 are a fault.
    const bool is_mixable =
        mode.test(CDB_RAM_DUAL_PORT) && is_width_without_parity(width_a) && is_width_without_parity(width_b);
    if (is_mixable)
        return std::nullopt;
    return fmt::format("port A is {} bits wide and port B {}, but a memory block has ports of two widths only in "
                       "simple dual-port mode and in widths of 1, 2, 4, 8, 16 or 32 bits; make the narrow port as wide "
                       "as the other and choose its bits in logic cells",
                       width_a, width_b);
}

std::optional<std::string> find_atom_fault(const CDB_ATOM_NODE& atom, DEV_FAMILY_ENUM base_family)
{
    if (!atom.get_source_node(DB_CLOCK0))
        return std::string("input clk0 must be driven: a memory block reads and writes on its edges");
    // The first fault ends the check, so an atom with several shows one per run, the width before
    // an inversion.
    if (std::optional<std::string> fault = find_width_fault(atom))
        return fault;
    return find_inversion_fault(atom, base_family);
}

} // namespace

std::optional<std::string> map_find_ram_fault(const CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM base_family)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (atom->is_ram())
            if (const std::optional<std::string> fault = find_atom_fault(*atom, base_family))
                return fmt::format("atom \"{}\": {}", atom->get_string_hpath(), *fault);
    return std::nullopt;
}
