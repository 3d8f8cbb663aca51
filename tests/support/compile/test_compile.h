// A compile in memory, as a library finds it when a flow calls it.
#pragma once

#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/report/rdb_report.h"
#include "support/base/test_support.h"

// The open project "top" in a temporary folder, with an action point in the name manager, a chip entry with an empty
// and current atom netlist, a report whose current folder is "Fitter", and a facade over them. Family and part are
// those of the current device:
//
//     TEST_COMPILE compile(family);     // the family's typical sample device, or
//     TEST_COMPILE compile;             // the device that the test has made current or chosen, if any
//     compile.assign(ACF_SEED, "3");
//     TEST_NETLIST design(compile.cap());
//     RPT_MANAGER manager(compile.facade());
class TEST_COMPILE {
public:
    static constexpr const char* REVISION = "top";

    TEST_COMPILE();
    explicit TEST_COMPILE(DEV_FAMILY_ENUM family);
    ~TEST_COMPILE();

    CMP_FACADE* facade() { return &m_facade; }
    HDB_CMP_ACTION_PT_INSTANCE* cap() const { return m_facade.get_cap_instance(); }
    CDB_CHIP_DB_ENTRY* chip() const { return m_facade.get_chip_entry(); }
    CDB_ATOM_NETLIST* netlist() const { return chip()->get_atom_netlist(); }
    RDB_REPORT* report() const { return m_facade.get_report(); }
    RDB_FOLDER_OBJECT* report_folder() const { return report()->get_current_folder(); }

    // Takes family and part from the current device again, after a test has replaced it.
    void use_current_device();
    // For branches that depend on a family which has no device here; facade and chip entry get the three as given.
    void set_families(DEV_FAMILY_ENUM base, DEV_FAMILY_ENUM internal, DEV_FAMILY_ENUM external);

    // As a line of the settings file would, in the project and in the action point.
    HDB_ASSIGNMENT* assign(const ACF_ASSIGNMENT& assignment);
    HDB_ASSIGNMENT* assign(ACF_VARIABLE_TYPE_ENUM variable, std::string value, std::string target = {});
    // The name at this path below the root, created when there is none.
    HDB_INSTANCE_NAME* name(const std::string& path) const;

private:
    TEMP_FOLDER m_folder;
    CMP_FACADE m_facade;
};
