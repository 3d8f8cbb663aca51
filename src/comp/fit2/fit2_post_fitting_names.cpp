/*
 * Passes the naming requests of this flow straight on to the functions of comp/fit_common, adding
 * FIT_NAMING_FLOW::TCL_DRIVEN where the callee takes a flow; no state is kept and nothing is
 * checked here.
 */
#include "comp/fit2/fit2_post_fitting_names.h"

#include "comp/fit_common/fit_post_fitting_names.h"

void fit2_flag_post_fitting_names(const CMP_FACADE& facade)
{
    flag_post_fitting_names(facade, FIT_NAMING_FLOW::TCL_DRIVEN);
}

void fit2_flag_ram_logical_name(DEV_FAMILY_ENUM family, const CDB_ATOM_NODE& atom, const CDB_ATOM_OTERM& output,
                                bool use_ram_util)
{
    zfit_set_compile_flags(family, atom, output, use_ram_util, FIT_NAMING_FLOW::TCL_DRIVEN);
}

void fit2_flag_sublocation_names(const CDB_ATOM_NODE& atom, bool use_ram_util)
{
    flag_ec_sublocation_names(atom, use_ram_util);
}

void fit2_flag_boundary_port_names()
{
    flag_boundary_port_names();
}
