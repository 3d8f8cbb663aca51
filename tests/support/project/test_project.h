// An open project without a netlist. TEST_COMPILE has the chip entry, the report and the facade as well.
#pragma once

#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/pjc_project.h"

// The settings of this text in the form of a settings file. A fault in it is an internal error.
ACF_SETTINGS parse_test_settings(const std::string& text);

// The current project "top", in memory, with its action point in the name manager:
//
//     TEST_PROJECT project("SEED = 3\nLOCATION clk = PIN_A3");
//     HDB_INSTANCE_NAME* name = project.name("counter:low|bits[0]");
class TEST_PROJECT {
public:
    explicit TEST_PROJECT(const std::string& settings_text = "");
    ~TEST_PROJECT();
    TEST_PROJECT(const TEST_PROJECT&) = delete;
    TEST_PROJECT& operator=(const TEST_PROJECT&) = delete;

    HDB_CMP_ACTION_PT_INSTANCE* cap() const { return m_cap.get(); }
    // The name at this path below the root, created when there is none.
    HDB_INSTANCE_NAME* name(const std::string& path) const;

private:
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> m_cap;
};
