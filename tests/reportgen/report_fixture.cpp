/*
 * Sets up a device, a compile and a netlist for one family, and runs the report manager on them
 * for one panel or a whole report.
 */
#include "reportgen/report_fixture.h"

// The netlist is built on the compile, so compile has to stay declared before design in the
// struct.
REPORT_FIXTURE::REPORT_FIXTURE(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options)
    : device(family, options), design(compile.cap())
{
    compile.set_families(family, family, family);
}

RDB_OBJECT* REPORT_FIXTURE::panel(RPT_COLLECTOR_PANEL_ENUM id, bool fit_succeeded)
{
    return RPT_MANAGER(compile.facade()).collect_report_panel(id, fit_succeeded);
}

void REPORT_FIXTURE::run_all(bool fit_succeeded)
{
    RPT_MANAGER(compile.facade()).do_fitter_reports(fit_succeeded);
}

CDB_ATOM_NODE* REPORT_FIXTURE::place(CDB_ATOM_NODE* atom, int x, int y, int sub_location) const
{
    const DEV_GLOBAL_ID block = device.place().get_global_id(atom->get_default_dev_element(), x, y, sub_location);
    EXPECT_NE(block, DEV_ILLEGAL_GLOBAL_ID) << "no place for " << atom->get_string_hpath();
    TEST_NETLIST::place(atom, block);
    return atom;
}

void REPORT_FIXTURE::place(const TEST_PIN& pin, const TEST_IO& io) const
{
    TEST_NETLIST::place(pin.pad, io.pad);
    // A pin may lack either buffer, so each is placed if it exists.
    if (pin.input_buffer)
        TEST_NETLIST::place(pin.input_buffer, io.input_buffer);
    if (pin.output_buffer)
        TEST_NETLIST::place(pin.output_buffer, io.output_buffer);
}
