// A DSP block takes the signs of its factors and the controls of its registers from the lines of the block. Each
// multiplier needs both signs; each register needs the clock, enable and clear bits that it names, and a clock bit and
// the enable bit of the same number come as a pair, as they share one line. A multiplier passes its product to one
// output atom, and asks the family's blocks for no mode, or in some families no width, that they lack.
#include "host/palvor_map/map_dsp_check.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/toolbox/cut_mac_util.h"

#include <fmt/format.h>

#include <vector>

namespace {

// The bits of the clock and enable ports of a DSP atom.
constexpr unsigned k_control_bits = 4;

bool is_connected(const CDB_ATOM_NODE& atom, DB_INPUT_PORT_TYPE port, unsigned bit)
{
    return bit < k_control_bits && cdb_is_connected(atom.get_input_term_by_type(port, bit));
}

std::optional<std::string> find_register_fault(const CDB_ATOM_NODE& atom)
{
    for (const auto& [name, controls] : CUT_MAC_UTIL::get_registers(&atom)) {
        if (!is_connected(atom, DB_CLOCK, controls.clock) || !is_connected(atom, DB_CLOCK_ENABLE, controls.clock))
            return fmt::format("{} needs clk[{}] and ena[{}]; give ena the constant 1 to enable it always", name,
                               controls.clock, controls.clock);
        if (!is_connected(atom, DB_CLEAR, controls.clear))
            return fmt::format("{} needs aclr[{}]; give it the constant 0 to clear it never", name, controls.clear);
    }
    for (unsigned bit = 0; bit < k_control_bits; ++bit)
        if (is_connected(atom, DB_CLOCK, bit) != is_connected(atom, DB_CLOCK_ENABLE, bit))
            return fmt::format("clk[{}] and ena[{}] share a line, so either both are connected or neither", bit, bit);
    return std::nullopt;
}

std::optional<std::string> find_multiplier_fault(const CDB_ATOM_NODE& mult)
{
    for (const DB_INPUT_PORT_TYPE port : {DB_SIGN_A, DB_SIGN_B})
        if (!cdb_is_connected(mult.get_input_term_by_type(port)))
            return fmt::format("input {} must be connected; give it the constant 0 for an unsigned factor",
                               mult.get_input_port_string(port));
    const CDB_ATOM_OTERM* product = mult.get_output_term_by_type(DB_DATA_OUT);
    if (!cdb_is_connected(product) || product->get_number_of_fanout() != 1 ||
        !product->get_first_fanout()->get_my_node()->is_mac_out())
        return std::string("dataout[0] must go to one DSP output atom, and nowhere else");
    return std::nullopt;
}

std::optional<std::string> find_atom_fault(const CDB_ATOM_NODE& atom, DEV_FAMILY_ENUM base_family)
{
    if (atom.is_mac_mult()) {
        if (std::optional<std::string> fault = find_multiplier_fault(atom))
            return fault;
    } else {
        const CDB_ATOM_NODE* source = atom.get_source_node(DB_DATA_A);
        if (!source || !source->is_mac_mult())
            return std::string("dataa must come from the dataout of a multiplier atom");
    }
    if (std::optional<std::string> fault = CUT_MAC_UTIL::find_block_fault(&atom, base_family))
        return fault;
    return find_register_fault(atom);
}

} // namespace

std::optional<std::string> map_find_dsp_fault(const CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM base_family)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (atom->is_mac_mult() || atom->is_mac_out())
            if (const std::optional<std::string> fault = find_atom_fault(*atom, base_family))
                return fmt::format("atom \"{}\": {}", atom->get_string_hpath(), *fault);
    return std::nullopt;
}
