// A compile on a small device of any family, for tests of the report generator's panels:
//
//   REPORT_FIXTURE f(DEV_FAMILY_SORREL);
//   f.device.add_fabric();
//   f.place(f.design.lut("sum"), 1, 1, 0);
//   f.design.route_all();
//   EXPECT_EQ(value_of(f.panel(RPT_PANEL_RESOURCE_USAGE), "I/O pins"), "0 / 12 ( 0 % )");
#pragma once

#include "comp/rpt/rpt_manager.h"
#include "platform/report/rdb_texts.h"
#include "support/compile/test_compile.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"
#include "support/report/report_support.h"

struct REPORT_FIXTURE {
    // The device is an empty grid without traits. The family is the base and the internal family alike.
    explicit REPORT_FIXTURE(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options = {});

    // Each call makes a new manager, which sees the design as it is then. Null when the panel is absent.
    RDB_OBJECT* panel(RPT_COLLECTOR_PANEL_ENUM id, bool fit_succeeded = true);
    void run_all(bool fit_succeeded = true);
    RDB_FOLDER_OBJECT* results() const { return compile.report_folder(); }

    // In the block of the atom's kind at that cell and sub-location. Answers the atom.
    CDB_ATOM_NODE* place(CDB_ATOM_NODE* atom, int x, int y, int sub_location) const;
    void place(const TEST_PIN& pin, const TEST_IO& io) const;

    TEST_DEVICE device;
    TEST_COMPILE compile;
    TEST_NETLIST design;
};
