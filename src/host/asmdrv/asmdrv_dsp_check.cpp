/*
 * Checks the DSP atoms of a netlist in two independent passes, each of which stops at its first
 * fault and returns it as text. The register pass needs the die and the loaded constants; the
 * block pass needs only the family and leaves the judgement to CUT_MAC_UTIL.
 */
#include "host/asmdrv/asmdrv_dsp_check.h"

#include "comp/h/asmcc_const_cache_export.h"
#include "comp/h/asmcc_model_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_mac_util.h"

#include <fmt/format.h>

std::optional<std::string> asmdrv_find_dsp_register_fault(const ASMDB_DIE& die, const CDB_ATOM_NETLIST& netlist)
{
    // A die without a description of the MAC block gives no line count to compare with, so no
    // register is checked.
    if (!die.get_block_info(BLOCK_MAC))
        return std::nullopt;
    const uint32_t lines = ASM_MODEL::s_asm_const_cache->get_constant(ASMDB_DIRT_CONST_NUM_MAC_CLK_LINES, BLOCK_MAC);
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        if (!atom->is_mac_mult() && !atom->is_mac_out())
            continue;
        // Lines count from zero, so the larger index decides for both: with 4 lines, clock 3 and
        // clear 1 pass, while clock 0 and clear 4 are reported.
        for (const auto& [name, controls] : CUT_MAC_UTIL::get_registers(atom))
            if (std::max(controls.clock, controls.clear) >= lines)
                return fmt::format("{} of DSP atom \"{}\" uses clk[{}] and aclr[{}], but a DSP block has only {} "
                                   "clock and clear line{}",
                                   name, atom->get_string_hpath(), controls.clock, controls.clear, lines,
                                   lines == 1 ? "" : "s");
    }
    return std::nullopt;
}

std::optional<std::string> asmdrv_find_dsp_block_fault(const CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM base_family)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (atom->is_mac_mult() || atom->is_mac_out())
            if (const std::optional<std::string> fault = CUT_MAC_UTIL::find_block_fault(atom, base_family))
                return fmt::format("DSP atom \"{}\": {}", atom->get_string_hpath(), *fault);
    return std::nullopt;
}
