/*
 * Forwards the regression-test requests of this flow to the fit_regtest functions. The one place
 * with logic of its own is fit2_regtest_dump_atoms(), which collects the atoms of the chip's
 * netlist, puts them in name order and hands the same list to four dumps in turn.
 */
#include "comp/fit2/fit2_regtest_mode.h"

#include "platform/base/internal_error.h"
#include "platform/base/regtest_values.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"

#include <algorithm>

void fit2_regtest_set_value(const char* key, const std::string& value)
{
    fit_regtest_record(key, value);
}

void fit2_regtest_list_options(const CMP_FACADE* facade)
{
    dump_regtest_option_listing(facade);
}

void fit2_regtest_dump_atoms(const CMP_FACADE* facade)
{
    if (!tst_is_regtest_mode())
        return;
    // The assertion follows the mode test, so a null facade is accepted outside regression-test
    // mode.
    INTERNAL_ASSERT(facade != 0);
    const CDB_CHIP_DB_ENTRY* chip_entry = facade->get_chip_entry();
    const CDB_ATOM_NETLIST* netlist = chip_entry ? chip_entry->get_atom_netlist() : nullptr;
    if (!netlist)
        return;
    FIT_REGTEST_ATOMS atoms(netlist->nodes().begin(), netlist->nodes().end());
    // Sorting by name makes the dumps independent of netlist order, except that atoms comparing
    // equal keep the order they had there.
    if (atoms.size() >= 2)
        std::ranges::stable_sort(atoms, fit2_atom_name_less);
    fit2_regtest_periph_reg(atoms);
    fit2_regtest_tdc_io(atoms);
    fit2_regtest_fast_vio(atoms);
    fit2_regtest_notpush_fitter(atoms);
}

void fit2_regtest_periph_reg(const FIT_REGTEST_ATOMS& atoms)
{
    fit_regtest_dump_peripheral_registers("CMP_PERIPH_REG", atoms);
}

// This is the same dump as in fit2_regtest_periph_reg(), told apart by its key.
void fit2_regtest_tdc_io(const FIT_REGTEST_ATOMS& atoms)
{
    fit_regtest_dump_peripheral_registers("CMP_TDC_IO", atoms);
}

void fit2_regtest_fast_vio(const FIT_REGTEST_ATOMS& atoms)
{
    fit_regtest_dump_fast_vertical_io(atoms);
}

void fit2_regtest_notpush_fitter(const FIT_REGTEST_ATOMS& atoms)
{
    fit_regtest_dump_register_inputs(atoms);
}

void fit2_regtest_notpush_row(const CDB_ATOM_NODE& atom)
{
    fit_regtest_record_register_row(atom);
}

void fit2_regtest_control_source(const CDB_ATOM_NODE& atom, DB_INPUT_PORT_TYPE port, std::string& row)
{
    fit_regtest_append_control_source(atom, port, row);
}

bool fit2_atom_name_less(const CDB_ATOM_NODE* lhs, const CDB_ATOM_NODE* rhs)
{
    return fit_regtest_atom_name_less(lhs, rhs);
}
