/*
 * Starts the fitter environment on small netlists and checks what it posts, holds, remembers and
 * gives up when the run ends. Most tests share one path: build atoms, set traits, assignments or
 * facade flags, then call start() and question the environment it returns. The setup has to come
 * before start(), because that is when the messages asserted here are posted. Some state is
 * static, such as the current environment and the utility and device factory handed in beforehand,
 * so several tests start more than once to show that nothing leaks from one run into the next.
 */
#include "fitter/fitcc/env/fitcc_family_utilities.h"
#include "fitter/fitcc/env/fitcc_netlist_utils.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/placement/fmain_env.h"
#include "platform/timing/tdc_atom_netlist_taint_manager.h"
#include "platform/toolbox/cut_atom_io.h"
#include "support/fitter/test_fitter.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

constexpr auto k_timing = DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION;

TEST(Environment, AnnouncesTheKindOfFitThatSettingsAndFamilyAllow)
{
    // Each row gives what the family can do, what the user asks for and the exact messages that
    // follow. FAST_FIT, for example, posts 171001 only with the fast-fit trait; without it the
    // same setting ends in 171004.
    const struct {
        std::set<DEV_FAMILY_TRAIT_ENUM> traits;
        std::vector<ACF_ASSIGNMENT> settings;
        std::vector<unsigned> posted;
        // Defaults to true, so only the rows in which timing analysis ends up off spell it out.
        bool tdc_is_on = true;
    } cases[] = {
        {{k_timing, DEV_FAMILY_TRAIT_HAS_FAST_FIT}, {{ACF_FITTER_EFFORT, "FAST_FIT"}}, {171001}},
        {{k_timing}, {{ACF_FITTER_EFFORT, "FAST_FIT"}}, {171004}},
        {{k_timing, DEV_FAMILY_TRAIT_HAS_AUTO_FIT}, {{ACF_FITTER_EFFORT, "AUTO_FIT"}}, {171003}},
        {{}, {}, {171123, 171004, 171124}, false},
        {{k_timing}, {{ACF_TIMING_DRIVEN_COMPILATION, "OFF"}}, {171004, 171124}, false},
        {{k_timing, DEV_FAMILY_TRAIT_HAS_DELAYED_CLOCKS},
         {{ACF_ENABLE_CLOCK_SKEW_OPTIMIZATION, "ON", "r"}, {ACF_OPTIMIZE_HOLD_TIMING, "OFF"}},
         {171004, 171002}},
        {{k_timing, DEV_FAMILY_TRAIT_HAS_DELAYED_CLOCKS},
         {{ACF_ENABLE_CLOCK_SKEW_OPTIMIZATION, "ON", "r"}, {ACF_OPTIMIZE_HOLD_TIMING, "ALL_PATHS"}},
         {171004}},
    };
    for (const auto& c : cases) {
        TEST_FITTER fit;
        // The clock skew rows assign their setting to this register by name.
        fit.add_register("r");
        fit.device.set_traits(c.traits);
        for (const ACF_ASSIGNMENT& setting : c.settings)
            fit.compile.assign(setting);
        fit.start();
        EXPECT_THAT(fit.messages.numbers(), ElementsAreArray(c.posted));
        EXPECT_EQ(fit.env()->tdc_is_on(), c.tdc_is_on);
        // front() needs a non-empty list, so a new row must expect at least one message.
        EXPECT_EQ(fit.env()->fast_fit_compilation_was_requested(), c.posted.front() == 171001);
    }
}

// The environment holds the utility of the I/O atoms only for a family whose atoms have pins, pads or buffers.
TEST(Environment, HoldsTheIoUtilityOfItsFamily)
{
    TEST_FITTER fit;
    fit.add_register("r");
    const FITCC_ENV* env = fit.start();
    ASSERT_NE(env->get_cut_atom_io(), nullptr);
    EXPECT_EQ(env->get_cut_atom_io()->get_family(), env->get_base_family_code());
    EXPECT_EQ(CUT_ATOM_IO::create_util(DEV_FAMILY_TOLLAN), nullptr) << "a macrocell family";
}

TEST(Environment, SpecialRunsSayLess)
{
    TEST_FITTER fit;
    fit.compile.facade()->set_check_ios(true);
    // The environment answers false for an I/O check while the static FMAIN_ENV still answers
    // true, so the two calls cannot replace each other.
    EXPECT_FALSE(fit.start()->tdc_is_on());
    EXPECT_TRUE(FMAIN_ENV::tdc_is_on());
    EXPECT_THAT(fit.messages.numbers(), ElementsAre());

    // The same fixture starts again below, so the I/O check has to be switched off first or the
    // two kinds of run would mix.
    fit.compile.facade()->set_check_ios(false);
    fit.compile.facade()->set_early_timing_estimate(true);
    fit.compile.assign(ACF_EARLY_TIMING_ESTIMATE, "OPTIMISTIC");
    fit.start();
    EXPECT_THAT(fit.messages.numbers(), ElementsAre(171005));
    EXPECT_EQ(fit.messages.text_of(171005), "Fitter is performing an optimistic early timing estimate");
}

TEST(Environment, MapsTheStagesOntoTheProgressBar)
{
    TEST_FITTER fit;
    FITCC_ENV* env = fit.start();
    const CMP_FACADE* facade = fit.compile.facade();
    env->report_fitter_status(100, FITTER_STAGE_PREPARATION);
    EXPECT_EQ(facade->get_progress(), 5);
    // A stage owns only a share of the bar: half of place and route gives 42, counted on from the
    // 5 where preparation ended.
    env->report_fitter_status(50, FITTER_STAGE_PLACE_AND_ROUTE);
    EXPECT_EQ(facade->get_progress(), 42);
    env->report_fitter_status(50, FITTER_STAGE_POST_OPERATIONS);
    // For post operations the offset moves into the progress start, 82, and the progress itself is
    // the stage's own percentage.
    EXPECT_EQ(facade->get_progress_start(), 82);
    EXPECT_EQ(facade->get_progress(), 50);
    EXPECT_INTERNAL_ERROR(env->report_fitter_status(101, FITTER_STAGE_PREPARATION), "FITCC", "percent <= 100");
}

struct IDLE_FSYN_UTILITY : FITCC_FSYN_UTILITY {
    bool atom_may_be_resynthesized(const CDB_ATOM_NODE*) const override { return false; }
};

// Adds no behaviour; its distinct type lets dynamic_cast tell whether the factory made the device.
struct FAMILY_DEVICE : FITCC_DEVICE {
    using FITCC_DEVICE::FITCC_DEVICE;
};

TEST(Environment, EachRunStartsAfresh)
{
    // Declared outside the loop so that it outlives both runs that are handed its address.
    IDLE_FSYN_UTILITY utility;
    // The pass with the factory comes first, so a factory that survived the run would show up in
    // the second pass.
    for (const bool has_factory : {true, false}) {
        TEST_FITTER fit;
        const CDB_ATOM_NODE* atom = fit.add_lut("a");
        // Setting the utility over one already set is an internal error, as checked below, so the
        // second pass gets through here only if the first run's end cleared it.
        FITCC_ENV::set_fsyn_util(&utility);
        if (has_factory)
            FITCC_ENV::set_fitcc_device_factory_fn(
                [](FITCC_ENV* env) -> FITCC_DEVICE* { return new FAMILY_DEVICE(env); });
        FITCC_ENV* env = fit.start();
        EXPECT_EQ(FITCC_ENV::get_env(), env);
        EXPECT_EQ(dynamic_cast<FAMILY_DEVICE*>(env->get_device()) != nullptr, has_factory);
        EXPECT_INTERNAL_ERROR(FITCC_ENV::set_fsyn_util(&utility), "FITCC", "s_fsyn_util == NULL");

        // The manager outlives the run, and must apply this run's rule and no other.
        CAPTURED_DEBUG debug;
        fit.lock(atom, {2, 2, 0});
        EXPECT_TRUE(env->get_atom_mod_drc()->is_atom_dont_touch(atom->get_id(), AMM_OP_ANY));
        // A rule left behind by the first pass would be logged as well in the second, and the
        // count would exceed 1.
        EXPECT_EQ(std::ranges::count(debug.lines(), "process_atoms_with_lab_constraints: 1"), 1);
        fit.stop();
        EXPECT_EQ(FITCC_ENV::get_env(), nullptr);
    }
}

TEST(Environment, RecreatesTheDesignFromAReplacedNetlist)
{
    TEST_FITTER fit;
    fit.add_lut("old");
    FITCC_ENV* env = fit.start();
    // This replaces the netlist that owns the atom "old", so no pointer to that atom is kept.
    fit.compile.chip()->set_atom_netlist(std::make_unique<CDB_ATOM_NETLIST>());
    const CDB_ATOM_NODE* atom = fit.add_register("new");
    // Comes after the new register is added, so that the rebuilt design knows its name and the
    // lock below reaches the rule check.
    env->recreate_design();

    EXPECT_EQ(fit.design()->get_atom_name(atom->get_id()), "new");
    fit.lock(atom, {2, 2, 1});
    EXPECT_TRUE(env->get_atom_mod_drc()->is_atom_dont_touch(atom->get_id(), AMM_OP_ANY));
}

TEST(Environment, RemembersWhichAtomsChanged)
{
    TEST_FITTER fit;
    CDB_ATOM_NODE* lut = fit.add_lut("a");
    CDB_ATOM_NODE* pad = fit.add_pad("p");
    CDB_ATOM_NODE* buffer = fit.add_atom("io_ibuf", "p~input");
    fit.connect(pad, buffer, buffer->get_type_info().find_port("i")->get_input_type());
    FITCC_ENV* env = fit.start();
    // Building the netlist and starting may taint it, so the record is wiped to leave only the
    // changes made below.
    tdc_get_atom_netlist_taint_manager()->mark_clean();

    // Seeded with an atom to show that the vector is emptied even when the answer is false.
    std::vector<CDB_ATOM_NODE*> changed{lut};
    EXPECT_FALSE(env->get_vec_of_modified_atoms(changed));
    EXPECT_THAT(changed, ElementsAre());

    // The id 5000 belongs to none of the three atoms and must be passed over without harm.
    const std::vector<unsigned> ids{static_cast<unsigned>(pad->get_id()), 5000};
    env->indicate_that_atom_netlist_is_modified(&ids, false);
    fit.lock(lut, {2, 2, 0});
    EXPECT_TRUE(env->get_vec_of_modified_atoms(changed));
    // The buffer is listed though its id was not given, because it is connected to the pad; the
    // look-up table is there because of the lock.
    EXPECT_THAT(changed, ElementsAre(pad, buffer, lut));

    env->indicate_that_atom_netlist_is_modified();
    // False has two meanings: nothing changed, as at first, or the whole netlist is tainted and no
    // list of atoms can be given.
    EXPECT_FALSE(env->get_vec_of_modified_atoms(changed));
    // A netlist tainted whole stays so when one atom changes after.
    env->indicate_that_atom_netlist_is_modified(static_cast<unsigned>(pad->get_id()), false);
    EXPECT_FALSE(env->get_vec_of_modified_atoms(changed));
}

TEST(NetlistUtils, DumpsOnlyUnderTheirSwitches)
{
    TEST_FITTER fit;
    fit.connect(fit.add_lut("a"), fit.add_register("r"), DB_CLOCK);
    fit.start();
    EXPECT_FALSE(std::filesystem::exists("top.fit_entry"));
    // Lasts to the end of the test; the start before it shows that no file is written without the
    // switch.
    const SCOPED_SWITCH dump("fitcc_dump_fit_entry_netlist");
    fit.start();
    EXPECT_THAT(read_text_file("top.fit_entry"), HasSubstr("clk[0] <- a"));

    fitcc_dump_atom_netlist_to_atm_file(fit.compile.facade(), "top.atm");
    // Equal cookies show that the netlist survives the trip through the file.
    EXPECT_EQ(cdb_get_atom_netlist_cookie(cdb_load_atom_netlist("top.atm").get()),
              fitcc_get_atom_netlist_cookie(fit.compile.facade()));
}

TEST(Environment, TheSampleDevicesHoldEveryAtomAndPinOfTheSampleDesigns)
{
    for (const auto& [family, file] : {std::pair(DEV_FAMILY_SORREL, "samples/demo/demo.atoms.json"),
                                       std::pair(DEV_FAMILY_HALVERNV, "samples/demo48/demo48.atoms.json")}) {
        CAPTURED_MESSAGES messages;
        TEST_COMPILE compile(family);
        std::string error;
        compile.chip()->set_atom_netlist(cdb_read_json_netlist(source_path(file), compile.cap(), &error));
        ASSERT_EQ(error, "");
        const FITCC_ENV env(compile.facade(), 0);
        EXPECT_THAT(messages.numbers(), ElementsAre(171004));

        // insert() reports false for an id already present, so a pin id shared by two inputs
        // fails. The set is new for each design, as ids need to be unique only within one.
        std::set<int> pin_ids;
        for (const CDB_ATOM_NODE* atom : compile.netlist()->nodes())
            for (const CDB_ATOM_ITERM* iterm : atom->iterms())
                EXPECT_TRUE(pin_ids.insert(env.get_design()->get_unique_pin_id(iterm)).second);
    }
}

} // namespace
