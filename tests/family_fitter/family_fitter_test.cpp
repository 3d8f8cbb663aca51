// Whole fits. Each one that succeeds has also passed fitcore's checks of placement and routing.
#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "host/family_fitter/ffit_run.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/msf_mask_file.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/logdb_database.h"
#include "platform/report/rdb_folder.h"
#include "platform/report/rdb_report.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_util.h"
#include "support/compile/test_compile.h"
#include "support/design/test_design.h"
#include "support/project/test_project.h"

#include <filesystem>
#include <fstream>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

// Reported once for a fit that is given up, however many attempts came before; expect_refusal
// counts it.
constexpr unsigned k_cannot_fit = 171000;
// Reported once per attempt, so its count tells how often the fitter tried.
constexpr unsigned k_preparation_ends = 171121;
constexpr const char* k_sorrel = "SR1K5Q64C6";
constexpr const char* k_halvern = "HV2KQ144I3";

// For a design that the test builds itself.
void use_part(TEST_COMPILE& compile, const char* part)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The device has to
    // exist before the compile can take it over as the current one.
    ASSERT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
    compile.use_current_device();
    compile.assign(ACF_INNER_NUM, "0.1");
    // The fit writes its I/O rule results to this database, and logged() reads them back from it.
    LOGDB_DATABASE::initialize(TEST_COMPILE::REVISION, LOGDB_TYPE_FITTER);
}

using PARTITIONS = std::unique_ptr<BPM_BOUNDARY_PORT_MANAGER, void (*)(BPM_BOUNDARY_PORT_MANAGER*)>;

// The partition "core" is the one member of the reserved, reconfigurable region "slot", on a Halvern part. A chain
// of cells runs into the region and out of it; one clock drives a register in the region and one outside it. Answers
// the compile's partitions and their ports, as the fitter's executable derives them before a fit.
PARTITIONS make_reconfigurable_design(TEST_COMPILE& compile, TEST_NETLIST& design)
{
    use_part(compile, k_halvern);
    for (const ACF_ASSIGNMENT& assignment : parse_test_settings("[partition core]\nPARTITION_INSTANCE core\n"
                                                                "[region slot]\nXR_RECTANGLE = X1_Y1_X8_Y8\n"
                                                                "XR_RESERVED = ON\nXR_RECONFIGURABLE = ON\n"
                                                                "XR_MEMBER core\n")
                                                .get_assignments())
        compile.assign(assignment);
    // Six cells, core|s0 to core|s5. The whole path is data, feed, the six cells, core|state,
    // drain, hold, result, so the region has one data input, from feed, and one data output, from
    // core|state to drain.
    constexpr int k_core_cells = 6;
    std::vector<CDB_ATOM_OTERM*> chain = {design.out(design.lut("feed", {design.input_pin("data").signal}))};
    // The "core|" prefix puts a cell into the instance that the partition names. Each cell reads
    // the one made just before it, and core|s0 reads feed.
    for (int cell = 0; cell < k_core_cells; ++cell)
        chain.push_back(design.out(design.lut(fmt::format("core|s{}", cell), {chain.back()})));
    CDB_ATOM_OTERM* clock = design.out(design.clock_buffer("clk~buffer", design.input_pin("clk").signal));
    CDB_ATOM_OTERM* state = design.out(design.ff("core|state", chain.back(), clock));
    design.output_pin("result", design.out(design.ff("hold", design.out(design.lut("drain", {state})), clock)));
    // The factory and its matching delete function come from the same library, and the pointer
    // carries the latter as its deleter. The object is made only now, when the netlist is
    // complete, because the ports follow from the nets that cross the partition.
    PARTITIONS partitions(DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_factory)(compile.facade()),
                          DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_delete));
    partitions->initialize();
    return partitions;
}

// Holds one compile with its netlist and captured messages for a single test. A test first calls
// generate or use_part, then adds assignments, then fits, and last reads placement, messages or
// log entries. Plain fits go through fit(); tests that need the fit's environment afterwards make
// their own FFIT_RUN, since fit() leaves them no handle to it.
class FamilyFitter : public testing::Test {
protected:
    // The reconfigurable partitions are found once per compile, and the compile's framework forgets them once it has
    // written the databases. These fits run without the framework: the next test would see this one's partitions.
    ~FamilyFitter() override { ZTK_PR_UTILITY::destroy(); }

    void generate(const TEST_DESIGN_SHAPE& shape, const char* part = k_sorrel)
    {
        // The part comes before the netlist, so that the design is generated with its device
        // already in place. The shape's seed serves twice, for the generated netlist and as the
        // fitter's seed, until a test assigns another.
        use_part(part);
        compile.assign(ACF_SEED, std::to_string(shape.seed));
        test_generate_design(design, shape);
    }

    // The qualifier is needed: this member hides the free function of the same name, and without
    // it the call with two arguments would not compile.
    void use_part(const char* part) { ::use_part(compile, part); }

    bool fit() { return fmain_start(compile.facade()); }

    void expect_refusal(const std::string& reason)
    {
        // The reason may be any part of the messages, but the closing message must come exactly
        // once, so a retry that repeated it would fail here.
        EXPECT_FALSE(fit());
        EXPECT_THAT(messages.text(), HasSubstr(reason));
        EXPECT_EQ(messages.count(k_cannot_fit), 1);
    }

    void set_region(const char* region, ACF_VARIABLE_TYPE_ENUM variable, const char* value, std::string target = {})
    {
        // The region's name is the section of the assignment. Settings of the region itself, such
        // as its rectangle, have no target; a membership names its nodes in the target.
        compile.assign({.variable = variable, .value = value, .target = std::move(target), .section = region});
    }

    static const DEV_DEVICE& device() { return *DMGR_UTILITY::get_current_device(); }

    std::string location_of(const std::string& name) const
    {
        // Gives names such as "PIN_11" or "LUT_X12_Y8_" with a suffix. The atom has to exist, as
        // the result of find is used at once.
        return device().get_translator()->get_location_name(design.find(name)->get_location_index());
    }

    DEV_VOLTAGE_ENUM bank_voltage_of(const std::string& pin)
    {
        // The pin's location index is taken as the global id of its pad, so the pin must have been
        // placed. The voltage is the one that the chip holds for the whole bank, not the one the
        // pin asked for.
        const DEV_PAD* pad = device().get_pad_info()->get_pad_by_global_id(design.find(pin)->get_location_index());
        return compile.chip()->get_dev_voltage_at_iobank(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID));
    }

    std::vector<std::uint32_t> sites() const
    {
        // One entry per atom in the netlist's order, with CDB_NO_LOCATION for an atom without a
        // place. Two results can be compared entry by entry only if no atom was added or removed
        // between them.
        std::vector<std::uint32_t> result;
        for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
            result.push_back(atom->get_location_index());
        return result;
    }

    // The first two strings of each entry.
    static std::vector<std::string> logged(LOGDB_ENTRY_KIND kind)
    {
        // An entry {"dll", "200 MHz"} reads "dll=200 MHz". The order of the database is kept,
        // which ElementsAre relies on.
        std::vector<std::string> result;
        for (const LOGDB_DATABASE_ENTRY& entry : LOGDB_DATABASE::get_database()->get_entries())
            if (entry.kind == kind)
                result.push_back(entry.strings[0] + "=" + entry.strings[1]);
        return result;
    }

    // The order of these three matters: the messages are captured from before the compile exists
    // until after it is gone, and the netlist is built on the compile's cap, so it must come after
    // the compile and be destroyed before it.
    CAPTURED_MESSAGES messages;
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
};

// The parameter is the seed, from which the test derives the part and the whole shape.
class FullDevices : public FamilyFitter, public testing::WithParamInterface<int> {};

TEST_P(FullDevices, FitWhateverTheSeedMakesOfTheirShape)
{
    // Odd seeds fill a Sorrel part with LUTs of up to 4 inputs, even ones a Halvern part with up
    // to 6. Seed 3 gives 10 percent registers (111 modulo 101), 9 carry chains of 26 cells, no
    // RAM, 3 multipliers, 6 inputs, 17 outputs and 4 clocks.
    const int seed = GetParam();
    const bool is_sorrel = seed % 2;
    generate({.logic_cells = is_sorrel ? 1024 : 1280,
              .registered_percent = seed * 37 % 101,
              .lut_inputs = is_sorrel ? 4 : 6,
              .carry_chains = seed * 3 % 11,
              .chain_length = 5 + seed * 7,
              .rams = seed % 3,
              .multipliers = seed % 5,
              .inputs = 2 * seed,
              .outputs = 20 - seed,
              .clocks = 1 + seed % 8,
              .seed = seed},
             is_sorrel ? k_sorrel : k_halvern);
    ASSERT_TRUE(fit());
    EXPECT_EQ(test_find_layout_fault(design), "");
}

// The upper end is excluded, so the seeds are 1 to 8. Seed 7 gives the most clocks, 8, and seed 8
// wraps round to a single one.
INSTANTIATE_TEST_SUITE_P(FamilyFitter, FullDevices, testing::Range(1, 9));

// Four fifths of the logic cells of the smaller Galtor die, with its memories and multipliers.
TEST_F(FamilyFitter, FillsAGaltorDie)
{
    generate({.logic_cells = 1760,
              .lut_inputs = 6,
              .carry_chains = 6,
              .chain_length = 40,
              .rams = 4,
              .multipliers = 8,
              .inputs = 30,
              .outputs = 30,
              .clocks = 4},
             "GT1KQ144C6");
    ASSERT_TRUE(fit()) << messages.text();
    EXPECT_EQ(test_find_layout_fault(design), "");
}

class Samples : public FamilyFitter, public testing::WithParamInterface<std::string> {};

TEST_P(Samples, FitWithoutAWarning)
{
    // For "demo" this is samples/demo/demo, to which the extensions of the settings and of the
    // netlist are added.
    const std::string base = source_path("samples/" + GetParam() + "/" + GetParam());
    std::string error;
    compile.cap()->set_settings(ACF_SETTINGS::read(base + ".zsf", &error).value());
    // The sample names its own part, so its settings have to be loaded before a device can be
    // created, and use_part, which takes a part from the test, isn't called here.
    const std::string part = HDB_OPTION::get_option(compile.cap(), ACF_DEVICE)->get_value_str();
    ASSERT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
    compile.use_current_device();
    // The netlist becomes both the chip's and the current one, so that the fit and the lookups
    // through design work on the sample's atoms.
    CDB_ATOM_NODE::set_netlist(
        compile.chip()->set_atom_netlist(cdb_read_json_netlist(base + ".atoms.json", compile.cap(), &error)));
    ASSERT_TRUE(fit());
    EXPECT_EQ(test_find_layout_fault(design), "");
    EXPECT_EQ(MSG_REPORT::get_default_report().get_warning_count(), 0);
    // What follows names atoms, pins and places of the first sample alone.
    if (GetParam() != "demo")
        return;

    EXPECT_THAT(messages.numbers(), testing::IsSupersetOf({171004u, k_preparation_ends, 11218u}));
    EXPECT_EQ(location_of("clk"), "PIN_11");
    std::vector<std::string> members;
    for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
        if (atom->get_string_hpath().starts_with("counter:phase|"))
            members.push_back(location_of(atom->get_string_hpath()));
    // Each() also accepts an empty list, so a renamed entity would otherwise pass unnoticed.
    EXPECT_FALSE(members.empty());
    // The underscore after each digit keeps X20 or Y31 from matching: only columns and rows 2 and
    // 3 count.
    EXPECT_THAT(members, testing::Each(testing::ContainsRegex("_X[23]_Y[23]_")));
    // The assembler tells a multiplier that feeds another one by the type of its routing node.
    EXPECT_EQ(design.find("multiplier:gain|multiply")->get_routing_element()->get_re_type(), CDB_RE_DKN_MAC_MULT_ENUM);
}

INSTANTIATE_TEST_SUITE_P(FamilyFitter, Samples, testing::Values("demo", "demo48"));

TEST_F(FamilyFitter, TheSeedDecidesTheResultOfEveryRun)
{
    generate({});
    const auto fit_with = [this](const char* seed) {
        // Each fit starts from the synthesised netlist; atoms that an earlier fit left would keep their places.
        for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
            CUT_UTIL::unplace_postfit_node(atom, true);
        compile.assign(ACF_SEED, seed);
        // EXPECT rather than ASSERT, because the lambda returns a value and a fatal assertion can
        // only be used in a function that returns void.
        EXPECT_TRUE(fit());
        return sites();
    };
    const std::vector<std::uint32_t> first = fit_with("1");
    // Seed 1 runs again after seed 2, so the last comparison would also show anything that one fit
    // carries over into the next within the process.
    EXPECT_NE(fit_with("2"), first);
    EXPECT_EQ(fit_with("1"), first);
}

TEST_F(FamilyFitter, HonoursAssignmentsAndLogsTheIoRules)
{
    generate({.carry_chains = 1, .multipliers = 1});
    compile.assign(ACF_LOCATION, "PIN_11", "clk0");
    compile.assign(ACF_LOCATION, "LAB_X12_Y8", "lut90");
    compile.assign(ACF_IO_STANDARD, "1.8 V", "out1");
    compile.assign(ACF_PIN_DRIVE_STRENGTH, "8mA", "out1");
    compile.assign(ACF_PIN_TERMINATION, "Series 50 Ohm without Calibration", "out1");
    compile.assign(ACF_PCI_CLAMP_DIODE, "ON", "in0");
    // One column and two rows. Only lut3 is a member, yet lut7 is expected in column 1 as well,
    // since a carry chain is placed as a whole.
    set_region("corner", ACF_XR_RECTANGLE, "X1_Y1_X1_Y2");
    set_region("corner", ACF_XR_MEMBER, "ALL", "lut3");
    // A floating region has no rectangle of its own; the fitter chooses one, whose width is
    // checked after the fit.
    set_region("island", ACF_XR_STATE, "FLOATING");
    set_region("island", ACF_XR_MEMBER, "ALL", "lut5?");
    // The log may hold what synthesis left and the rules of an earlier placement, as a finished fit's log does.
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    // Two kinds of old entry: the first belongs to no I/O rule and must outlive the fit, the
    // second is a total that the fit must replace with its own.
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_DLL, {"dll", "200 MHz"});
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_IO_RULES_SUMMARY, {"Total I/O Rules", "9"});

    // The environment holds the region list that is read below, so the run must outlive the fit.
    FFIT_RUN run(compile.facade());
    ASSERT_TRUE(run.fit());
    EXPECT_EQ(location_of("clk0"), "PIN_11");
    EXPECT_THAT(location_of("lut90"), StartsWith("LUT_X12_Y8_"));
    EXPECT_THAT(location_of("lut7"), StartsWith("LUT_X1_Y")) << "its carry chain has a member of the corner";
    const FMAIN_XACTO_REGION_LIST& regions = *run.get_env()->get_xacto_region_list();
    EXPECT_GT(regions.get_postplace_width(regions.get_xacto_region_id("island")), 0);

    EXPECT_EQ(dstr_get_user_string(bank_voltage_of("out1")), "1.8V");
    // out0 has no assignments and serves as the control: its bank keeps 2.5V and its drive
    // strength stays the default, so the settings of out1 haven't spread.
    EXPECT_EQ(dstr_get_user_string(bank_voltage_of("out0")), "2.5V");
    EXPECT_EQ(CUT_ATOM_IO::get_current_strength(design.find("out1")), DEV_CURRENT_STRENGTH_8MA);
    EXPECT_EQ(CUT_ATOM_IO::get_current_strength(design.find("out0")), DEV_CURRENT_STRENGTH_DEFAULT);
    EXPECT_EQ(CUT_ATOM_IO::get_oct_impedance_matching(design.find("out1")),
              DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITHOUT_CALIBRATION);
    EXPECT_TRUE(design.find("in0")->is_pci_io_enabled());
    EXPECT_FALSE(design.find("in1")->is_pci_io_enabled());
    EXPECT_TRUE(design.find("reg0")->get_input_term_by_type(DB_CLOCK)->is_global());
    EXPECT_THAT(logged(LOGDB_IO_RULES_SUMMARY), Contains("Number of I/O Rules Passed=5"));
    // Exactly once: the total of this fit stands in place of the old 9, not beside it. The five
    // rules also account for the five verdicts per pin in the matrix.
    EXPECT_THAT(logged(LOGDB_IO_RULES_SUMMARY), Contains("Total I/O Rules=5").Times(1));
    EXPECT_THAT(logged(LOGDB_IO_RULES_SUMMARY), Not(Contains("Total I/O Rules=9")));
    EXPECT_THAT(logged(LOGDB_IO_RULES_MATRIX), Contains("out1=Pass;Pass;Pass;Pass;Pass"));
    EXPECT_THAT(logged(LOGDB_DLL), ElementsAre("dll=200 MHz"));
}

TEST_F(FamilyFitter, TimingAnalysisSeesTheDelaysOfTheRoutes)
{
    generate({});
    FFIT_RUN run(compile.facade());
    // Without timing analysis the checks below would have nothing to look at, so the test stops
    // here.
    ASSERT_TRUE(run.get_env()->tdc_is_on());
    ASSERT_TRUE(run.fit());
    EXPECT_TRUE(run.get_env()->get_tdc_utility_ptr());
    EXPECT_LT(tdc_get_accessories()->get_figure_of_merit(), 0);
    // The data input of reg0 is expected to be reached at the cost of one local line. A different
    // delay means another route, or a delay that never got from the route to the terminal.
    constexpr int local_line_delay = 180;
    EXPECT_EQ(design.find("reg0")->get_input_term_by_type(DB_DATA_IN)->get_delay(), local_line_delay);
}

TEST_F(FamilyFitter, KeepsTheSlackOfEachConnectionForTheNextCompile)
{
    generate({});
    FFIT_RUN run(compile.facade());
    ASSERT_TRUE(run.fit());
    const CDB_ATOM_ITERM* input = design.find("reg0")->get_input_term_by_type(DB_DATA_IN);
    TDB_NETLIST& graph = *tdc_get_accessories()->get_timing_netlist();
    // The input terminal is the key on both sides: it finds the edge in the timing graph here and
    // the kept record in the manager below.
    const TDB_EDGE& edge = *std::ranges::find(graph.edges(), input, &TDB_EDGE::get_iterm);
    const AMM_ITERM_INFO* kept = DRL_BIND("atom_mod_mgr", amm_get_instance)()->get_iterm_info(input);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->slack, edge.get_wc_slack());
    // The kept ratio is brought to the edge's type first and compared with a tolerance, while the
    // slack above must be equal.
    EXPECT_FLOAT_EQ(static_cast<float>(kept->slack_ratio), edge.get_slack_ratio());
}

TEST_F(FamilyFitter, AFitThatLeftAPrefitNetlistKeepsItAndItselfForTheNextCompile)
{
    generate({});
    const auto db_file = [](const char* extension) {
        return gen_generate_pdb_filename(TEST_COMPILE::REVISION, extension);
    };
    // This first fit finds no pre-fit files in the database directory, so it has to leave neither
    // an old pre-fit netlist nor a previous fit.
    ASSERT_TRUE(fit());
    // A plain fit leaves nothing to compare with.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(db_file("oprefit")));
    EXPECT_EQ(compile.facade()->load_cap_instance(TEST_COMPILE::REVISION, CMP_STAGE_PREVIOUS_FIT), nullptr);

    // As the pre-fit difference of a compile writes them.
    std::filesystem::create_directories(gen_get_db_dir_path());
    // Each file holds its own extension as its text, so the contents show later which file became
    // which: "oprefit" must read "tprefit", and "opnames" must read "tpnames".
    for (const char* extension : {"tprefit", "tpnames"})
        std::ofstream(db_file(extension)) << extension;
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
        CUT_UTIL::unplace_postfit_node(atom, true);
    ASSERT_TRUE(fit());
    // The file is moved, not copied: the name for the current compile must be free again.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(db_file("tprefit")));
    EXPECT_EQ(fio_read_file(db_file("oprefit")), "tprefit");
    EXPECT_EQ(fio_read_file(db_file("opnames")), "tpnames");
    EXPECT_NE(compile.facade()->load_cap_instance(TEST_COMPILE::REVISION, CMP_STAGE_PREVIOUS_FIT), nullptr);
}

TEST_F(FamilyFitter, FailsOnAHardRoutingConstraintThatCannotBeKept)
{
    generate({});
    const DEV_DIE_INFO& die = *device().get_die_info();
    // The wire is taken from the device, as the last row wire of the die, so the test doesn't
    // depend on fixed coordinates.
    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE wire =
        rcf_choice_of_element(die, die.get_global_ids(DEV_ELEMENT_ROW_WIRE).back());
    auto* constraints = rcf_drl_rcf_wrapper_factory();
    ASSERT_TRUE(constraints->read_text(fmt::format("net \"lut0\" hard\n  route ROW_WIRE X{} Y{} I{}\n  dest *\nend\n",
                                                   wire.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::X),
                                                   wire.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::Y),
                                                   wire.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::INDEX)),
                                       "locked.rcf", false, false))
        << constraints->get_error();
    // Set for the whole process, and before the fit, which picks the constraints up from there.
    rcf_drl_set_rcf_wrapper_ptr(constraints);
    expect_refusal("Can't route the design: the routing constraint of net \"lut0\" (locked.rcf:2) can't be kept");
    // The constraints of the process end with the fit's environment.
    EXPECT_EQ(rcf_drl_get_rcf_wrapper_ptr(), nullptr);
}

// The partition "core" is the one member of the secured region "vault", which is eight cells square and leaves the
// right edge free for the pins. Its signal comes in and its result goes out through the interface "gate" beside it.
TEST_F(FamilyFitter, TheNetsOfASecuredRegionStayInside)
{
    use_part(k_sorrel);
    // core|s11 is the last cell of the core and carries its result, so it is marked unsecured and
    // listed with feed as a signal that may pass the interface. The interface is column 9,
    // directly beside the vault's columns 1 to 8.
    for (const ACF_ASSIGNMENT& assignment : parse_test_settings("LOCATION data = PIN_40\n"
                                                                "LOCATION result = PIN_41\n"
                                                                "[partition core]\nPARTITION_INSTANCE core\n"
                                                                "[region vault]\nXR_RECTANGLE = X1_Y1_X8_Y8\n"
                                                                "XR_SECURITY_LEVEL = SECURITY_LEVEL_1\n"
                                                                "XR_MEMBER core\n"
                                                                "TS_SIGNAL_SECURITY_LEVEL core|s11 = UNSECURED\n"
                                                                "[region gate]\nXR_RECTANGLE = X9_Y1_X9_Y8\n"
                                                                "XR_ROUTING_INTERFACE = ON\n"
                                                                "XR_ROUTING_MEMBER feed = ON\n"
                                                                "XR_ROUTING_MEMBER core|s11 = ON\n")
                                                .get_assignments())
        compile.assign(assignment);
    constexpr int k_core_cells = 12;
    std::vector<CDB_ATOM_OTERM*> chain = {design.out(design.lut("feed", {design.input_pin("data").signal}))};
    for (int cell = 0; cell < k_core_cells; ++cell) {
        // Each cell reads the two signals before it, which gives more nets inside the region.
        // core|s0 reads only feed, core|s1 reads core|s0 and feed, and core|s2 reads core|s1 and
        // core|s0.
        std::vector<CDB_ATOM_OTERM*> inputs = {chain.back()};
        if (chain.size() > 1)
            inputs.push_back(chain[chain.size() - 2]);
        chain.push_back(design.out(design.lut(fmt::format("core|s{}", cell), inputs)));
    }
    design.output_pin("result", design.out(design.lut("drain", {chain.back()})));

    FFIT_RUN run(compile.facade());
    ASSERT_TRUE(run.fit()) << messages.text();
    const FMAIN_XACTO_REGION_LIST& regions = *run.get_env()->get_xacto_region_list();
    EXPECT_TRUE(regions.get_xr(regions.get_xacto_region_id("vault"))->confines_routing);
    EXPECT_NE(compile.facade()->get_report()->get_current_folder()->find_object("Security Report"), nullptr);
    int inside = 0;
    for (int cell = 0; cell < k_core_cells; ++cell) {
        const std::string name = fmt::format("core|s{}", cell);
        EXPECT_THAT(location_of(name), testing::ContainsRegex("_X[1-8]_Y[1-8]_")) << name;
        for (const CDB_ATOM_ITERM* input : design.find(name)->iterms()) {
            // Inputs fed by feed come from outside the region, so their routes must cross its edge
            // and are left out.
            if (!input->get_source_node()->get_string_hpath().starts_with("core|"))
                continue;
            // Walks back from the input towards the driver, one routing node at a time, and ends
            // at the first node that isn't a routing resource.
            for (const CDB_RE_NODE* node = input->get_equivalent_re_iterm()->get_source_node();
                 node->is_routing_resource(); node = node->get_source_node()) {
                const DEV_LOCATION at = device().get_die_info()->get_location(node->get_global_id());
                EXPECT_TRUE(at[DEV_LOCATION_X] >= 1 && at[DEV_LOCATION_X] <= 8 && at[DEV_LOCATION_Y] >= 1 &&
                            at[DEV_LOCATION_Y] <= 8)
                    << name << " through " << device().get_die_info()->get_location_name(node->get_global_id());
                ++inside;
            }
        }
    }
    // The checks in the loop say nothing if no wire is visited, so at least one must have been.
    EXPECT_GT(inside, 0);
}

// The wire that carries the input of the reconfigurable region into it is placed inside it, and the region's own
// polygon bounds the routing that its mask holds. Each clock reaches its register over its block's clock line.
TEST_F(FamilyFitter, AReconfigurableRegionGetsItsMasks)
{
    // Kept in a local until the end of the test, because the fit uses the partitions; the run,
    // declared later, is destroyed first.
    const PARTITIONS partitions = make_reconfigurable_design(compile, design);

    FFIT_RUN run(compile.facade());
    ASSERT_TRUE(run.fit()) << messages.text();
    EXPECT_NE(compile.chip()->get_pr_masks(), nullptr);
    // In the design as built, feed drives this input directly. After the fit its source is an
    // added atom, which must lie within the region's columns and rows 1 to 8.
    const CDB_ATOM_NODE* entry = design.find("core|s0")->get_input_term_by_type(DB_DATA_A)->get_source_node();
    ASSERT_THAT(entry->get_string_hpath(), testing::EndsWith("PR_IPORT"));
    EXPECT_THAT(location_of(entry->get_string_hpath()), testing::ContainsRegex("_X[1-8]_Y[1-8]_"));

    // The clock line of a block in the region belongs to the region, that of a block outside to the static logic.
    const MSF_PR_MASKS& masks = *compile.chip()->get_pr_masks();
    // Follows the clock route back from the register and answers the first block clock line on it.
    // If there is none, the test is marked as failed but goes on, as a lambda that returns a value
    // can't use a fatal failure.
    const auto clock_line_of = [&](const char* name) {
        for (const CDB_RE_NODE* node =
                 design.find(name)->get_input_term_by_type(DB_CLOCK)->get_equivalent_re_iterm()->get_source_node();
             node->is_routing_resource(); node = node->get_source_node())
            if (device().get_die_info()->get_element_enum(node->get_global_id()) == DEV_ELEMENT_BLOCK_CLOCK_LINE)
                return node->get_global_id();
        ADD_FAILURE() << name << " has no clock line";
        return DEV_GLOBAL_ID{CDB_NO_LOCATION};
    };
    // The one reconfigurable region has number 1. Both registers share a clock, so the difference
    // comes from where their blocks lie.
    EXPECT_EQ(masks.get_routing_region(clock_line_of("core|state")), 1u);
    EXPECT_EQ(masks.get_routing_region(clock_line_of("hold")), MSF_STATIC_REGION_ID);
}

// A shell can fit one revision after another. The tiles that the first fit's reconfigurable region asked for, with the
// region's partitions and chip, end with that fit: the second finds the ones of its own compile, where it would
// otherwise read the first compile's freed chip, as the sanitizers report.
TEST(FamilyFitterProcess, EachFitOfARegionTakesTheTilesOfItsOwnCompile)
{
    // Compile, netlist and partitions are made anew in each pass and end with it. That is why this
    // test doesn't use the fixture, which has one compile for its whole test.
    for (int fit = 0; fit < 2; ++fit) {
        TEST_COMPILE compile;
        TEST_NETLIST design{compile.cap()};
        const PARTITIONS partitions = make_reconfigurable_design(compile, design);
        // The run is a temporary, so it has ended before the masks are read and before the
        // partitions are forgotten.
        EXPECT_TRUE(FFIT_RUN(compile.facade()).fit()) << "fit " << fit;
        EXPECT_NE(compile.chip()->get_pr_masks(), nullptr) << "fit " << fit;
        // As the compile's framework does once it has written the databases.
        ZTK_PR_UTILITY::destroy();
    }
}

TEST_F(FamilyFitter, StopsRetryingAfterThreeAttempts)
{
    generate({});
    // One column of two rows for all the LUTs, far too little room, so no attempt can succeed.
    set_region("tiny", ACF_XR_RECTANGLE, "X1_Y1_X1_Y2");
    set_region("tiny", ACF_XR_MEMBER, "ALL", "lut*");
    expect_refusal("Can't place the design: node \"lut");
    // Each attempt begins with a preparation, so three of these messages mean three attempts,
    // while the refusal itself is reported once.
    EXPECT_EQ(messages.count(k_preparation_ends), 3);
}

TEST_F(FamilyFitter, RefusesADesignThatIsTooLarge)
{
    // No cell has a register, so the shortage has to show in the combinational cells, with the
    // number asked for in the message.
    generate({.logic_cells = 1281, .registered_percent = 0});
    expect_refusal("it needs 1281 locations of type Combinational cell");
}

TEST_F(FamilyFitter, RefusesADesignThatCannotBeRouted)
{
    generate({.carry_chains = 1});
    // A carry link added by hand after generation, between two cells that the generated chain
    // doesn't join this way. The placement goes through and the router is the one to refuse.
    design.connect(design.out(design.find("lut0"), DB_CARRY_OUT), design.find("lut50"), DB_CARRY_IN);
    expect_refusal("Can't route the design: port cout of node \"lut0\"");
}

TEST_F(FamilyFitter, RefusesMoreClocksThanARegionTakes)
{
    generate({.logic_cells = 70, .registered_percent = 100, .clocks = 7});
    // All the registers are held in three columns and three rows with seven clocks between them.
    // Seed 7 of FullDevices fits eight clocks on the same part, so the limit met here is the
    // region's, not the device's.
    compile.assign(ACF_LOCATION, "REGION_X1_Y1_X3_Y3", "reg*");
    expect_refusal("global");
}

TEST_F(FamilyFitter, RefusesTwoVoltagesInABank)
{
    generate({});
    // The two pins share a bank. in0 keeps the default standard, so only in1 asks for 1.5V, and
    // the message names both.
    compile.assign(ACF_LOCATION, "PIN_3", "in0");
    compile.assign(ACF_LOCATION, "PIN_4", "in1");
    compile.assign(ACF_IO_STANDARD, "1.5 V", "in1");
    expect_refusal("Can't place pin \"in1\": it needs a VCCIO of 1.5V, but pin \"in0\"");
    // The log is written for a fit that fails too. in2 takes no part in the conflict and still
    // gets its row, with a verdict for each of the five rules.
    EXPECT_THAT(logged(LOGDB_IO_RULES_DETAILS), Contains("ONE_VCCIO_PER_BANK=FAIL"));
    EXPECT_THAT(logged(LOGDB_IO_RULES_MATRIX), Contains("in2=Pass;Inapplicable;Inapplicable;Pass;Inapplicable"));
}

// The rules find the pins once for as long as no netlist changes: a pin that comes between two fits is checked too.
TEST_F(FamilyFitter, ChecksTheIoRulesOfAPinThatComesBetweenTwoFits)
{
    generate({});
    ASSERT_TRUE(fit());
    // The matcher is used for both fits: absent after the first, present after the second.
    const auto has_late_pin = Contains(StartsWith("late="));
    EXPECT_THAT(logged(LOGDB_IO_RULES_MATRIX), Not(has_late_pin));
    // The other atoms keep their places from the first fit; only this pad is new to the second.
    CDB_ATOM_NODE* late = design.add(CDB_ATOM_IO_PAD_ENUM, "late");
    late->set_bit(CDB_ATOM_BITS_INPUT);
    ASSERT_TRUE(fit());
    EXPECT_THAT(logged(LOGDB_IO_RULES_MATRIX), has_late_pin);
}

TEST_F(FamilyFitter, GivesBothPadsOfADifferentialPinTheStandardAndMarksThem)
{
    generate({});
    CDB_ATOM_NODE* negative = design.add(CDB_ATOM_IO_PAD_ENUM, "in1(n)");
    negative->set_bit(CDB_ATOM_BITS_INPUT);
    // The second pad drives the inverted input of in1's buffer, which is what makes the two a
    // pair. Only in1 gets an assignment below, so the standard of the other pad must come from the
    // pair.
    design.connect(design.out(negative), design.find("in1~input"), DB_BUFFER_IN_BAR);
    compile.assign(ACF_IO_STANDARD, "LVDS", "in1");
    ASSERT_TRUE(fit());
    EXPECT_EQ(test_find_layout_fault(design), "");

    const CDB_ATOM_NODE* positive = design.find("in1");
    EXPECT_EQ(negative->get_io_standard(), DEV_IO_STANDARD_LVDS);
    // The fallback is the opposite of the expected value in each of these checks, so a flag that
    // was never set fails as well as a wrong one. That holds for in0 too, which must be marked
    // explicitly as not differential.
    EXPECT_TRUE(positive->get_or(CGA_BOOL_DIFFERENTIAL_POSITIVE_PIN, false));
    EXPECT_FALSE(positive->get_or(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, true));
    EXPECT_TRUE(negative->get_or(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, false));
    EXPECT_FALSE(negative->get_or(CGA_BOOL_DIFFERENTIAL_POSITIVE_PIN, true));
    EXPECT_FALSE(design.find("in0")->get_or(CGA_BOOL_DIFFERENTIAL_POSITIVE_PIN, true));
}

TEST_F(FamilyFitter, RefusesAPinSettingThatTheDeviceLacks)
{
    generate({});
    // Only the strength is at fault: the termination given to out1 is accepted in an earlier test,
    // and the message must name out0.
    compile.assign(ACF_PIN_DRIVE_STRENGTH, "9mA", "out0");
    compile.assign(ACF_PIN_TERMINATION, "Series 50 Ohm without Calibration", "out1");
    expect_refusal("Can't give pin \"out0\" the drive strength \"9mA\": the device has no such setting");
}

TEST_F(FamilyFitter, AnAnalysisOfThePinsPlacesNothingElse)
{
    generate({});
    compile.assign(ACF_LOCATION, "PIN_3", "in0");
    // Limits the fit to the pins: out0 gets a place without any assignment, while lut0 stays
    // unplaced.
    compile.facade()->set_check_ios(true);
    ASSERT_TRUE(fit());
    EXPECT_EQ(location_of("in0"), "PIN_3");
    EXPECT_TRUE(design.find("out0")->is_placed());
    EXPECT_FALSE(design.find("lut0")->is_placed());
}

TEST_F(FamilyFitter, AnIoRecompileKeepsThePlacementOrDeclines)
{
    generate({.inputs = 20});
    ASSERT_TRUE(fit());
    const std::vector<std::uint32_t> placed = sites();
    compile.facade()->set_io_smart_recompile(true);
    // All the pins change together, so banks stay consistent and the old placement can hold with
    // new voltages.
    compile.assign(ACF_IO_STANDARD, "1.8 V", "*");
    ASSERT_TRUE(fit());
    EXPECT_EQ(sites(), placed);
    EXPECT_EQ(dstr_get_user_string(bank_voltage_of("in0")), "1.8V");

    // Now in0 alone asks for another voltage than the rest. The recompile must answer false rather
    // than move pins.
    compile.assign(ACF_IO_STANDARD, "1.5 V", "in0");
    EXPECT_FALSE(fit());
}

TEST_F(FamilyFitter, ThePeripheryStaysWhereItWasPlacedFirst)
{
    generate({}, k_halvern);
    // One run does both steps, the periphery first and then the full fit, which has to start from
    // what the first step placed.
    FFIT_RUN run(compile.facade());
    ASSERT_TRUE(run.place_periphery());
    const std::vector<std::uint32_t> periphery = sites();
    ASSERT_TRUE(run.fit());
    const std::vector<std::uint32_t> all = sites();
    // An atom that had no place after the first step may go anywhere; one that had must be where
    // it was. The index pairs the two lists, so the fit must not change the number or order of the
    // atoms.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(periphery[i] == CDB_NO_LOCATION || periphery[i] == all[i]);
}

} // namespace
