#include "platform/fit_state/fit2_state_env.h"

#include "platform/frame/zcu_framework.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/tcl/tcl_glue.h"

namespace {

FIT2_STATE_ENV s_state;

bool check(bool holds, Tcl_Interp* interp, bool report, const std::string& reason)
{
    if (!holds && report)
        ktcl_error_msg(interp, "ERROR: %s", reason.c_str());
    return holds;
}

bool needs_periphery_location(const CDB_ATOM_NODE& atom)
{
    return (atom.is_pin() || atom.is_io_pad() || atom.is_io_buf()) && !atom.test_bit(CDB_ATOM_BITS_VIRTUAL_IO);
}

} // namespace

FIT2_STATE_ENV* FIT2_STATE_ENV::get_or_create()
{
    return &s_state;
}

bool fit2_check_fitter_netlist_created_successfully(Tcl_Interp* interp, bool report)
{
    return check(s_state.fitter_netlist_created_successfully, interp, report,
                 "The fitter netlist does not exist. Run \"create_fitter_netlist\" to create the fitter netlist.");
}

bool fit2_check_fit_place_periphery_completed_successfully(Tcl_Interp* interp, bool report)
{
    return check(s_state.fit_place_periphery_completed_successfully, interp, report,
                 "The periphery has not been placed. Run \"fit_place_periphery\" to place the periphery.");
}

bool fit2_check_fit_place_periphery_in_interactive_mode(Tcl_Interp* interp, bool report)
{
    return check(
        s_state.fit_place_periphery_in_interactive_mode, interp, report,
        "The periphery placer is not in interactive mode. Run \"fit_place_periphery -mode interactive\" first.");
}

bool fit2_check_all_periph_cells_placed(Tcl_Interp* interp, bool report)
{
    if (!fit2_check_fitter_netlist_created_successfully(interp, report))
        return false;
    const CDB_CHIP_DB_ENTRY* chip_entry = zcu_get_chip_entry(ZCU_FRAMEWORK::get_zcu_instance()->get_facade());
    for (const CDB_ATOM_NODE* atom : chip_entry->get_atom_netlist()->nodes())
        if (needs_periphery_location(*atom) && !atom->is_placed())
            return check(false, interp, report,
                         "The periphery cell \"" + atom->get_string_hpath() + "\" is not placed.");
    return true;
}
