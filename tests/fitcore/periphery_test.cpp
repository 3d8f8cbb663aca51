/*
 * Places the pins of a tiny design, an input pin feeding one table that drives an output pin, on a
 * test device and checks where the flow locks them. Each test sets up its locks, regions, switches
 * or stored files and then calls one step of the flow. Results are read back from the atoms'
 * location constraints and from the collected messages. start() must come before the flow is used,
 * since it starts the fitter and then creates the flow. Regions, switches and stored files are put
 * in place before start(), locks after it.
 */
#include "fitter/fitcc/periphery/fitcc_periphery_flow.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/periphery/pcc_env.h"
#include "platform/placement/fmain_clkbuf_fix_atom_netlist.h"
#include "platform/placement/fmain_env.h"
#include "platform/tcl/tcl_glue.h"
#include "support/fitter/test_fitter.h"
#include "support/netlist/test_netlist.h"

using testing::HasSubstr;

namespace {

// Answers no to each question and edits nothing, so no clock buffer from here changes which atoms
// the tests have to place.
struct NO_CLOCK_BUFFERS : FMAIN_CLKBUF_FIX_ATOM_NETLIST {
    bool needs_clock_buffer(const CDB_ATOM_OTERM*) const override { return false; }
    CDB_ATOM_NODE* insert_clock_buffer(CDB_ATOM_OTERM*, const std::vector<CDB_ATOM_ITERM*>&,
                                       const FMAIN_LOCKED_CONSTRAINT&) override
    {
        return nullptr;
    }
    bool remove_clock_buffer(CDB_ATOM_NODE*) override { return false; }
    void take(int, int, int) override {}
    bool run(std::string*) override { return false; }
    void finish() override {}
    void reset(bool) override {}
};

// Reports a duplication after every placement, and notes the steps that it is asked for.
struct DUPLICATING_MODULE : PCC_MODULE {
    explicit DUPLICATING_MODULE(std::vector<int>& steps) : steps(steps) {}
    bool run_step(PCC_STEP step, PCC_ENV& env) override
    {
        steps.push_back(step);
        // The report comes in each pass, so a flow that repeated for as long as duplications were
        // reported would not end.
        if (step == PCC_STEP_MODIFY_PLACEMENT)
            env.note_duplication();
        return true;
    }

    // Refers to the test's own vector, which has to outlive the module because the environment
    // owns the module.
    std::vector<int>& steps;
};

class Periphery : public testing::Test {
protected:
    Periphery()
    {
        fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT});
        FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(&clock_buffers);
    }

    ~Periphery() override
    {
        // The flow goes first, while the utility still exists. The global pointer is cleared here
        // because clock_buffers is a member and dies right after this body.
        flow.reset();
        FITCC_PR_UTILITY::destroy();
        FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(nullptr);
    }

    void start()
    {
        fit.start();
        flow = std::make_unique<FITCC_PERIPHERY_FLOW>();
    }

    FMAIN_LOCKED_CONSTRAINT site_of(const CDB_ATOM_NODE* atom) const
    {
        return fit.constraint_of(atom).get_locked_constraint();
    }

    FMAIN_LOCKED_CONSTRAINT site_at(DEV_GLOBAL_ID gid) const
    {
        const DDKN_PLACE_BLOCK* block = fit.device.place().get_place_block(gid);
        return {block->get_x(), block->get_y(), block->get_sub_location()};
    }

    KTCL_INTERPRETER tcl;
    NO_CLOCK_BUFFERS clock_buffers;
    TEST_FITTER fit;
    // Declaration order matters from here on: the netlist needs fit, the table needs the input's
    // signal, and the output needs the table.
    TEST_NETLIST design{fit.compile.cap()};
    TEST_PIN in = design.input_pin("in");
    CDB_ATOM_NODE* core = design.lut("core", {in.signal});
    TEST_PIN out = design.output_pin("out", design.out(core));
    std::unique_ptr<FITCC_PERIPHERY_FLOW> flow;
};

} // namespace

TEST_F(Periphery, LocksEachPinInOneIoBlockAndRepeatsOnceAfterDuplications)
{
    start();
    const TEST_IO& io = fit.device.ios()[3];
    fit.lock(in.pad, site_at(io.pad));
    std::vector<int> steps;
    fit.env()->get_fpp_env()->add_module(std::make_unique<DUPLICATING_MODULE>(steps));

    ASSERT_TRUE(flow->do_placement());
    // Three steps run twice. The duplication reported in the first pass brings the second, and the
    // one reported in the second brings no third.
    EXPECT_THAT(steps, testing::ElementsAre(11, 12, 13, 11, 12, 13));
    EXPECT_EQ(fit.messages.count(184020), 1);
    EXPECT_EQ(fit.messages.count(184021), 1);
    EXPECT_EQ(site_of(in.input_buffer), site_at(io.input_buffer));
    EXPECT_TRUE(site_of(out.pad).is_specified_exactly());
    EXPECT_EQ(site_of(out.output_buffer).get_y(), site_of(out.pad).get_y());
    EXPECT_FALSE(site_of(core).has_constraint());
    EXPECT_TRUE(flow->repeat_placement());
}

TEST_F(Periphery, PropagationLocksOnlyWhatHasOnePlaceAndDropsFloatingRegions)
{
    const int floating = fit.add_region("floating");
    start();
    // With the pad fixed to one site, its input buffer has one place left and gets locked too. The
    // output pad has no such lock, just the floating region, which propagation removes.
    fit.lock(in.pad, site_at(fit.device.ios()[0].pad));
    fit.put_in_region(out.pad, floating);

    ASSERT_TRUE(flow->do_constraint_propagation(false));
    EXPECT_TRUE(site_of(in.input_buffer).is_specified_exactly());
    EXPECT_FALSE(fit.constraint_of(out.pad).has_constraint());
    EXPECT_THAT(fit.messages.text(), HasSubstr("Node \"out\" was removed from"));
}

TEST_F(Periphery, TwoPinsOnOnePadFailAndRunTheFailureHook)
{
    const SCOPED_SWITCH hook("tcl_command_on_fpp_placer_fail", "set ::left [fpp_get_unplaced_cells]");
    start();
    // Both pads ask for the same site, so one must fail. The hook stores the unplaced cells in a
    // Tcl variable, which shows that it ran and that the output's buffer failed along with its
    // pad.
    for (const CDB_ATOM_NODE* pad : {in.pad, out.pad})
        fit.lock(pad, site_at(fit.device.ios()[0].pad));

    EXPECT_FALSE(flow->do_placement());
    EXPECT_THAT(fit.messages.text(), HasSubstr("Can't find a legal location for periphery node \"out\""));
    ktcl_tcl_eval(tcl.get(), "lsort $::left");
    EXPECT_EQ(tcl.get_result(), "out out~output");
}

TEST_F(Periphery, AStoredPlacementIsKeptWhereItStillFits)
{
    const SCOPED_SWITCH reload("reload_periphery_placement");
    const TEST_IO& previous = fit.device.ios()[5];
    // The location is saved in both database files and then cleared from the atom, so the flow can
    // learn it from the stored placement alone.
    TEST_NETLIST::place(out.pad, previous.pad);
    fit.compile.cap()->write_pdb("db/top.fpp.hdb");
    fit.compile.chip()->save("db/top.fpp.cdb");
    out.pad->clear_location();
    start();

    const CAPTURED_DEBUG debug;
    ASSERT_TRUE(flow->do_placement());
    EXPECT_TRUE(debug.has("Rapid recompile succeeded!"));
    EXPECT_EQ(site_of(out.output_buffer), site_at(previous.output_buffer));
}

TEST_F(Periphery, PinsOfOneBankMustAgreeOnItsVoltage)
{
    const auto standards = fit.device.pads().get_io_standard_descs();
    const auto voltage_of = [](const DEV_IO_STANDARD_DESC* standard) {
        return standard->get_int_data(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE);
    };
    // The test dereferences this result later, so the device has to offer at least two standards
    // of different voltage.
    const auto other =
        std::ranges::find_if(standards, [&](auto* s) { return voltage_of(s) != voltage_of(standards[0]); });
    in.pad->set_io_standard(standards[0]->get_io_standard_enum());
    start();
    for (const CDB_ATOM_NODE* pad : {in.pad, out.pad})
        fit.lock(pad, {0, 0, 0, 7});
    ASSERT_TRUE(flow->do_placement());

    out.pad->set_io_standard(in.pad->get_io_standard());
    EXPECT_TRUE(flow->krl_set_chip_voltages());
    EXPECT_EQ(fit.compile.chip()->get_dev_voltage_at_iobank(0), voltage_of(standards[0]));
    // Both pads stay in their bank and just the output's standard changes, so bank 0 now has two
    // voltages to satisfy and the call fails.
    out.pad->set_io_standard((*other)->get_io_standard_enum());
    EXPECT_FALSE(flow->krl_set_chip_voltages());
}
