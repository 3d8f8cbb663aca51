/*
 * Drives the fitter's Tcl commands in an interpreter inside the test process, over a generated
 * netlist, and checks the locations that atoms get. Initialization needs the netlist, preparation
 * places the periphery, and the last step places and routes the core. The fixture shuts the fitter
 * down before it releases the databases.
 */
#include "platform/frame/zcu_framework.h"
#include "platform/tcl/tcl_glue.h"
#include "support/compile/test_compile.h"
#include "support/design/test_design.h"

using testing::HasSubstr;

namespace {

constexpr unsigned k_cannot_fit = 171000;

class FitterFhv : public testing::Test {
protected:
    FitterFhv()
    {
        run("package require fitter_fhv; package require edge_fitter");
        compile.assign(ACF_INNER_NUM, "0.1");
    }

    void create_netlist(const TEST_DESIGN_SHAPE& shape)
    {
        test_generate_design(design, shape);
        ASSERT_TRUE(framework.create_facade());
        framework.get_facade()->set_cap_instance(compile.cap());
        ASSERT_TRUE(framework.get_facade()->set_up_device(*compile.cap(), *compile.chip()));
    }

    // Returns the interpreter's result, which after an expected TCL_ERROR is the error text to
    // search.
    std::string run(const std::string& script, int status = TCL_OK)
    {
        EXPECT_EQ(ktcl_tcl_eval(tcl.get(), script), status) << tcl.get_result();
        return tcl.get_result();
    }

    CAPTURED_MESSAGES messages;
    KTCL_INTERPRETER tcl;
    TEST_COMPILE compile{DEV_FAMILY_HALVERNV};
    // Must stay below compile, whose cap instance it takes, since members are built in order of
    // declaration.
    TEST_NETLIST design{compile.cap()};
    ZCU_FRAMEWORK& framework = *ZCU_FRAMEWORK::get_zcu_instance();

    void TearDown() override
    {
        run("fhv_shutdown_fitter");
        framework.release_databases();
    }
};

TEST_F(FitterFhv, PlacesThePeripheryAndThenTheCore)
{
    EXPECT_THAT(run("fhv_initialize_fitter", TCL_ERROR), HasSubstr("There is no fitter netlist"));
    create_netlist({.lut_inputs = 6, .carry_chains = 1, .rams = 1});
    run("fhv_initialize_fitter; fhv_run_fitter_preparation -mode interactive");
    // Interactive preparation gives the pad a place but leaves the logic unplaced; the later
    // commit must not move the pad.
    const std::uint32_t pad = design.find("out0")->get_location_index();
    EXPECT_NE(pad, CDB_NO_LOCATION);
    EXPECT_FALSE(design.find("lut0")->is_placed());
    EXPECT_THAT(run("fhv_create_timing_netlist -invoke_mode signoff", TCL_ERROR), HasSubstr("not been routed"));

    run("fhv_run_fitter_preparation -mode commit_placement; fhv_place_core_and_route");
    EXPECT_EQ(design.find("out0")->get_location_index(), pad);
    EXPECT_EQ(test_find_layout_fault(design), "");
}

TEST_F(FitterFhv, EitherStepCanFail)
{
    create_netlist({.logic_cells = 400, .rams = 40});
    compile.assign(ACF_LOCATION, "PIN_999", "in0");
    run("fhv_initialize_fitter; fhv_run_fitter_preparation", TCL_ERROR);
    EXPECT_EQ(messages.count(k_cannot_fit), 1);

    MSG_REPORT::get_default_report().reset_counts();
    compile.assign(ACF_LOCATION, "PIN_3", "in0");
    // With the pin changed, preparation succeeds without another fhv_initialize_fitter, which
    // leaves the 40 RAMs to fail the core step.
    run("fhv_run_fitter_preparation");
    run("fhv_place_core_and_route", TCL_ERROR);
    EXPECT_THAT(messages.text(), HasSubstr("it needs 40 locations"));
    // reset_counts does not clear the captured messages: one from the failed preparation and one
    // from the core make 2.
    EXPECT_EQ(messages.count(k_cannot_fit), 2);
}

} // namespace
