// A DSP block takes the signs of its factors and the controls of its registers from the lines of the block. Each
// multiplier needs both signs; each register needs the clock, enable and clear bits that it names, and a clock bit and
// the enable bit of the same number come as a pair, as they share one line. A multiplier passes its product to one
// output atom. The blocks of some families only multiply, 9 or 18 bits wide, and have no accumulator or adder.
#include "host/palvor_map/map_dsp_check.h"

#include "platform/device/dstr_text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/toolbox/cut_mac_util.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace {

// The bits of the clock and enable ports of a DSP atom.
constexpr unsigned k_control_bits = 4;

constexpr DEV_FAMILY_ENUM k_families_that_only_multiply[] = {DEV_FAMILY_PENDROWII, DEV_FAMILY_SORREL,
                                                             DEV_FAMILY_QUILLON};
constexpr unsigned k_widths_of_plain_multipliers[] = {9, 18};

bool only_multiplies(DEV_FAMILY_ENUM base_family)
{
    return std::ranges::find(k_families_that_only_multiply, base_family) != std::end(k_families_that_only_multiply);
}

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

std::optional<std::string> find_mode_fault(const CDB_ATOM_NODE& atom, DEV_FAMILY_ENUM base_family)
{
    const CUT_MAC_MODE_ENUM mode = CUT_MAC_UTIL::get_mode(&atom);
    if (!atom.is_mac_out() || mode == CUT_MAC_MODE_OUTPUT_ONLY || !only_multiplies(base_family))
        return std::nullopt;
    std::string mode_text;
    if (!astr_get_enum_data_user_string(CGA_ENUM_MAC_MODE, mode, &mode_text))
        mode_text = std::to_string(mode);
    return fmt::format("the DSP blocks of {} have no mode \"{}\", only \"Output Only\"",
                       dstr_get_user_string(base_family), mode_text);
}

std::optional<std::string> find_multiplier_fault(const CDB_ATOM_NODE& mult, DEV_FAMILY_ENUM base_family)
{
    for (const DB_INPUT_PORT_TYPE port : {DB_SIGN_A, DB_SIGN_B})
        if (!cdb_is_connected(mult.get_input_term_by_type(port)))
            return fmt::format("input {} must be connected; give it the constant 0 for an unsigned factor",
                               mult.get_input_port_string(port));
    const CDB_ATOM_OTERM* product = mult.get_output_term_by_type(DB_DATA_OUT);
    if (!cdb_is_connected(product) || product->get_number_of_fanout() != 1 ||
        !product->get_first_fanout()->get_my_node()->is_mac_out())
        return std::string("dataout[0] must go to one DSP output atom, and nowhere else");
    const unsigned width = CUT_MAC_UTIL::get_base_width(&mult);
    if (only_multiplies(base_family) &&
        std::ranges::find(k_widths_of_plain_multipliers, width) == std::end(k_widths_of_plain_multipliers))
        return fmt::format("the DSP blocks of {} have no multipliers of {} bits, only of 9 or 18",
                           dstr_get_user_string(base_family), width);
    return std::nullopt;
}

std::optional<std::string> find_atom_fault(const CDB_ATOM_NODE& atom, DEV_FAMILY_ENUM base_family)
{
    if (atom.is_mac_mult()) {
        if (std::optional<std::string> fault = find_multiplier_fault(atom, base_family))
            return fault;
    } else {
        const CDB_ATOM_NODE* source = atom.get_source_node(DB_DATA_A);
        if (!source || !source->is_mac_mult())
            return std::string("dataa must come from the dataout of a multiplier atom");
        if (std::optional<std::string> fault = find_mode_fault(atom, base_family))
            return fault;
    }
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
