// After a fit, the PLLs that the design left to the fitter to choose become fast ones.

#include "comp/zfit/zfit_stages.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/toolbox/cut_pll_computation_util.h"

namespace {

enum class PLL_CONVERSION { NONE, INTEGER, DASKIN };

PLL_CONVERSION choose_conversion(const CMP_FACADE& facade)
{
    const DEV_FAMILY_ENUM family = facade.get_family();
    if (family == DEV_FAMILY_FLASH_LOGIC_II || family == DEV_FAMILY_FLASH_LOGIC)
        return PLL_CONVERSION::NONE;
    switch (facade.get_base_family()) {
    case DEV_FAMILY_LOWBECK:
    case DEV_FAMILY_MERROW: return PLL_CONVERSION::INTEGER;
    case DEV_FAMILY_DASKIN: return PLL_CONVERSION::DASKIN;
    default: return PLL_CONVERSION::NONE;
    }
}

// A fast PLL of the Daskin family signals its lock inverted, so a cell that inverts it again goes in between.
void invert_locked_output(CDB_ATOM_NODE& pll_atom, CDB_CHIP_DB_ENTRY& chip_entry)
{
    CDB_ATOM_OTERM* locked = pll_atom.get_output_term_by_type(DB_LOCKED);
    if (cdb_is_connected(locked) && CUT_ATOM_DKN_PLL::invert_oterm(locked, &chip_entry))
        DEBUG_PRINTF("Converted PLL atom %d from AUTO to FAST. Inverted its LOCKED oterm by inserting lcell.",
                     pll_atom.get_id());
}

} // namespace

void convert_auto_plls_to_fast(const CMP_FACADE& facade)
{
    CDB_CHIP_DB_ENTRY* chip_entry = facade.get_chip_entry();
    INTERNAL_ASSERT(chip_entry != 0);
    const PLL_CONVERSION conversion = choose_conversion(facade);
    if (conversion == PLL_CONVERSION::NONE)
        return;

    CDB_ATOM_NETLIST* netlist = chip_entry->get_atom_netlist();
    INTERNAL_ASSERT(netlist != 0);
    // The inverters join the netlist during the walk; they are no PLLs.
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom->is_pll() || CUT_PLL_UTIL::get_pll_type(atom) != CDB_PLL_TYPE_AUTO)
            continue;
        CUT_PLL_UTIL::set_pll_type(atom, CDB_PLL_TYPE_FAST);
        CUT_PLL_COMPUTATION_UTIL::calculate_real_parameters(atom);
        if (conversion == PLL_CONVERSION::DASKIN)
            invert_locked_output(*atom, *chip_entry);
    }
}
