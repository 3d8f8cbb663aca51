// The commands that read the last compile of the project.
#include "db_ztk/fitted_design.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/dbmui_manager.h"
#include "platform/project/idb_database.h"
#include "platform/tcl/tcl_glue.h"

using testing::HasSubstr;

// The definition has C linkage, so the declaration must repeat it or the test won't link. The
// fixture calls it directly on its own interpreter.
extern "C" int Ztk_81_Init(Tcl_Interp* interp);

namespace {

// Atoms whose names start with "cpu:core|" fall in partition "core". The others, such as "start",
// are reported under "Top".
constexpr const char* k_two_partitions = "[partition core]\nPARTITION_INSTANCE cpu:core";

// A register in the top partition feeds a table in "core", which feeds `core_registers` registers there; the
// table lies in the region "box".
struct CROSSING_DESIGN : FITTED_DESIGN {
    explicit CROSSING_DESIGN(int core_registers = 1) : FITTED_DESIGN(k_two_partitions)
    {
        // The last four numbers are the left column, the bottom row, the width and the height. The
        // geometry test reads them back as X2_Y1, 2 and 3, so a change here must be made there
        // too.
        add_region(1, "box", 2, 1, 2, 3);
        CDB_ATOM_NODE* start = place(atoms.ff("start"), 1, 1);
        // This is the one atom placed with a trailing region argument, and NodeQueries expects
        // "box" for it. "start" sits at column 1, outside the box, and is expected to be
        // "Unassigned".
        logic = place(atoms.lut("cpu:core|logic", {atoms.out(start)}), 2, 1, 1);
        // The registers are named state0 up to core_registers - 1, and tests look them up by these
        // names. They share the table as driver, so the one connection that enters "core" is start
        // to logic, however many there are.
        for (int i = 0; i < core_registers; ++i)
            place(atoms.ff(fmt::format("cpu:core|state{}", i), atoms.out(logic)), 2, 1);
        finish_fit();
        activate_partitions();
    }

    CDB_ATOM_NODE* logic;
};

// getline drops the line ends, and a final newline adds no empty entry: "a\nb\n" gives two lines
// and an empty file gives none. The fingerprint test relies on this for its exact count.
std::vector<std::string> lines_of(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream text(read_text_file(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own interpreter and
// no Tcl variables from another test.
class ZtkTclCompiled : public testing::Test {
protected:
    ZtkTclCompiled()
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // set-up is recorded and the test goes on.
        EXPECT_EQ(Ztk_81_Init(tcl.get()), TCL_OK);
        // With an empty file name, Tcl's load looks for a package already present in the process
        // instead of opening a library.
        run("load {} Ztk_timing");
    }

    // Gives back the interpreter's result, which after a failed command is its error message. That
    // is how tests compare error texts: they pass TCL_ERROR and check the returned string. A wrong
    // status is recorded but does not stop the test.
    std::string run(const std::string& script, int status = TCL_OK)
    {
        EXPECT_EQ(ktcl_tcl_eval(tcl.get(), script), status) << script << ": " << tcl.get_result();
        return tcl.get_result();
    }
    // What the command printed.
    std::string print(const std::string& script)
    {
        // The capture must start before the command and be fetched after it, since fetching ends
        // it. The command's Tcl result is dropped here; use run for commands that return their
        // answer instead of printing it.
        testing::internal::CaptureStdout();
        run(script);
        return testing::internal::GetCapturedStdout();
    }

    KTCL_INTERPRETER tcl;
};

} // namespace

TEST_F(ZtkTclCompiled, PartitionStatisticsFollowTheProject)
{
    {
        // The inner block destroys this design before the next one is built, so the second half
        // queries a different project in the same interpreter.
        CROSSING_DESIGN design;
        EXPECT_EQ(print("get_partition_stat -reg core"), "1\n");
        // The design holds two registers, "start" and "state0", but the answer is 1: what lies in
        // "core" is not counted for the top partition.
        EXPECT_EQ(print("get_partition_stat -reg |"), "1\n") << "the whole design is the top partition";
        EXPECT_EQ(print("get_partition_stat -num_input_connections core"), "1\n");
        EXPECT_EQ(print("get_partition_stat -contents core"), "cpu:core\n");
        EXPECT_EQ(print("get_partition_stat -contents Top"), "|\n");
        EXPECT_EQ(run("get_partition_stat -reg nope", TCL_ERROR), "ERROR: Could not locate partition named \"nope\".");
    }
    // Three registers instead of one make a leftover answer visible: a kept statistic would still
    // print 1.
    CROSSING_DESIGN other(3);
    EXPECT_EQ(print("get_partition_stat -reg core"), "3\n") << "the statistics of the closed project are gone";
}

TEST_F(ZtkTclCompiled, WithoutACompileTheQueriesSaySo)
{
    // No design is built in this test, so no project is open. The two commands report that state
    // with different messages.
    EXPECT_EQ(run("get_partition_stat -reg core", TCL_ERROR),
              "ERROR: Analysis and Synthesis has not been performed on the current project.");
    EXPECT_EQ(run("get_partition_of_node -node_id 1", TCL_ERROR),
              "ERROR: No project is currently open. Open an existing project or create a new project.");
}

TEST_F(ZtkTclCompiled, TheGeometryOfAPlacedRegion)
{
    CROSSING_DESIGN design;
    struct CASE {
        const char* option;
        const char* printed;
    };
    // The first element has to spell out CASE, because the list's type is deduced from it; bare
    // braces alone would give the compiler no type.
    for (const CASE& c :
         {CASE{"width", "2\n"}, {"height", "3\n"}, {"origin", "X2_Y1\n"}, {"origin_x", "2\n"}, {"origin_y", "1\n"}})
        EXPECT_EQ(print(std::string("get_tessel_stat -") + c.option + " box"), c.printed) << c.option;
    EXPECT_EQ(run("get_tessel_stat -width nowhere", TCL_ERROR),
              "ERROR: Could not locate Tessel region named \"nowhere\".");
}

TEST_F(ZtkTclCompiled, NodeQueries)
{
    CROSSING_DESIGN design;
    const std::string logic = std::to_string(design.logic->get_id());
    const std::string start = std::to_string(design.atoms.find("start")->get_id());
    EXPECT_EQ(run("get_partition_of_node -node_id " + logic), "core");
    EXPECT_EQ(run("get_partition_of_node -node_id " + start), "Top");
    EXPECT_EQ(run("get_tessel_of_node -node_id " + logic), "box");
    EXPECT_EQ(run("get_tessel_of_node -node_id " + start), "Unassigned");
    // A negative number and an empty string must give the same error.
    for (const char* wrong : {"-1", "{}"})
        EXPECT_EQ(run(std::string("get_partition_of_node -node_id ") + wrong, TCL_ERROR),
                  "ERROR: Invalid node id specified");

    auto database = IDB_DATABASE::create_new_db();
    // The rectangle is column, row, width and height, while the command prints both corners
    // inclusively: 3 + 2 - 1 = 4 and 5 + 4 - 1 = 8, hence X3_Y5_X4_Y8.
    database->set_data(design.logic->get_instance_name_id(), IDB_CONSTRAINT_RECTANGLE, GEN_RECT{3, 5, 2, 4});
    // The commands are not handed this object, so the constraint has to be on disk under the
    // revision's name before they are asked for it.
    database->write_to_disk(TEST_COMPILE::REVISION);
    EXPECT_EQ(run("get_constraint_of_node -node_id " + logic), "X3_Y5_X4_Y8");
    // A node without a constraint is not an error: the command succeeds with an empty result, and
    // the node is listed among the unconstrained ones.
    EXPECT_EQ(run("get_constraint_of_node -node_id " + start), "");
    EXPECT_EQ(run("get_unconstrained_nodes").find(logic), std::string::npos);
    EXPECT_THAT(run("get_unconstrained_nodes"), HasSubstr(start));
}

TEST_F(ZtkTclCompiled, TheWorstTimingAtAnAtomsInputs)
{
    CROSSING_DESIGN design;
    // The manager is not passed to the commands, which find the one created here. It is built on
    // this design's netlist, so it is destroyed before the design goes out of scope.
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, design.compile.netlist(), nullptr);
    CDB_ATOM_NODE* state = design.atoms.find("cpu:core|state0");
    // Each input has a record; the worst slack and the worst ratio need not be those of one input.
    const std::vector<CDB_ATOM_ITERM*> inputs(state->iterms().begin(), state->iterms().end());
    ASSERT_FALSE(inputs.empty());
    // The first input gets the lowest slack but the highest ratio. With two or more inputs the
    // slack must be min(-120, 40) = -120 and the ratio min(1.5, 0.25) = 0.25, each taken from a
    // different input. With one input both come from it, and the ratio is 1.5.
    for (size_t i = 0; i < inputs.size(); ++i) {
        AMM_ITERM_INFO* info = manager->create_iterm_info(inputs[i]);
        info->slack = i == 0 ? -120 : 40;
        info->slack_ratio = i == 0 ? 1.5 : 0.25;
    }
    EXPECT_EQ(print("ztk_get_slack cpu:core|state0"), "-120\n");
    EXPECT_EQ(print("ztk_get_slack_ratio cpu:core|state0"), inputs.size() == 1 ? "1.500000\n" : "0.250000\n");
    // An atom without records yields the largest 32-bit integer as slack and 2.0 as ratio. Both
    // are successful answers, so callers must recognise them.
    EXPECT_EQ(print("ztk_get_slack start"), "2147483647\n") << "no records";
    EXPECT_EQ(print("ztk_get_slack_ratio start"), "2.000000\n");
    EXPECT_EQ(print("ztk_get_node_id start"), std::to_string(design.atoms.find("start")->get_id()) + "\n");
    // An unknown name gives -1 with a success status here, while ztk_get_slack raises an error for
    // the same name.
    EXPECT_EQ(print("ztk_get_node_id START"), "-1\n") << "names are exact";
    EXPECT_EQ(run("ztk_get_slack START", TCL_ERROR), "ERROR: Invalid node name specified.");
    EXPECT_EQ(run("ztk_get_slack {}", TCL_ERROR), "ERROR: No node name provided to ztk_get_slack");
    amm_destroy();
}

TEST_F(ZtkTclCompiled, TheTimingQueriesFollowTheProject)
{
    // Each project's compile has its own atoms and timing; nothing of the one before is kept.
    struct CASE {
        int registers;
        int slack;
    };
    for (const CASE& c : {CASE{1, -120}, CASE{3, 35}}) {
        CROSSING_DESIGN design(c.registers);
        AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, design.compile.netlist(), nullptr);
        for (const CDB_ATOM_ITERM* input : design.atoms.find("cpu:core|state0")->iterms())
            manager->create_iterm_info(input)->slack = c.slack;
        EXPECT_EQ(print("ztk_get_slack cpu:core|state0"), std::to_string(c.slack) + "\n");
        // The last register is state0 in the first round and state2 in the second. The first
        // design has no state2, so a lookup in its atoms could not find the name.
        const std::string last = fmt::format("cpu:core|state{}", c.registers - 1);
        EXPECT_EQ(print("ztk_get_node_id " + last), std::to_string(design.atoms.find(last)->get_id()) + "\n");
        amm_destroy();
    }
}

TEST_F(ZtkTclCompiled, WhatARegionOffersAndWhatItsMembersUse)
{
    FITTED_DESIGN design("[region outer]\nXR_RECTANGLE = X1_Y1_X5_Y3\nXR_MEMBER core\n");
    design.atoms.lut("core|a");
    design.atoms.ram("core|mem", 8, 8);
    // An unknown region is not an error for this command, which returns an empty result;
    // get_tessel_resource_availability below fails for the same name.
    EXPECT_EQ(run("test_tessel_utilization -region nowhere"), "");
    const std::string rows = run("test_tessel_utilization -region outer -clear_caches");
    // The row shows one LAB used out of 12 offered. The rectangle X1_Y1_X5_Y3 spans 5 by 3 = 15
    // positions, so the offer is not simply its area. The availability command must report the
    // same 12.
    EXPECT_THAT(rows, HasSubstr("{outer LAB 1 12 TLR_DEFAULT_FIT_REGION}"));

    const std::string offered = run("get_tessel_resource_availability outer");
    EXPECT_THAT(offered, HasSubstr("LAB:12"));
    EXPECT_EQ(run("get_tessel_resource_availability nowhere", TCL_ERROR),
              "ERROR: Could not locate Tessel region named \"nowhere\".");
}

TEST_F(ZtkTclCompiled, FingerprintsOfEachPartitionAndEachPairOfPartitions)
{
    CROSSING_DESIGN design;
    run("generate_cookies -file first.txt");
    const std::vector<std::string> first = lines_of("first.txt");
    // Two partitions give 2 placement lines, then 2 * 2 routing lines, 6 in all. Index 3 is the
    // pair Top, core and index 4 is core, Top. The check is fatal because the indexing below needs
    // these lines.
    ASSERT_EQ(first.size(), 2u + 2u * 2u) << "N + N * N lines";
    EXPECT_THAT(first[0], testing::MatchesRegex("PLACEMENT Top [0-9a-f]{32}"));
    EXPECT_THAT(first[3], testing::StartsWith("ROUTING Top core "));
    EXPECT_EQ(first[3].substr(first[3].rfind(' ')), first[4].substr(first[4].rfind(' '))) << "(i, j) is (j, i)";

    // The table moves from (2, 1) to (3, 2), which is still inside "box", so its position changes
    // but its region does not.
    design.place(design.logic, 3, 2);
    run("generate_cookies -file second.txt");
    const std::vector<std::string> second = lines_of("second.txt");
    EXPECT_EQ(second[0], first[0]) << "the top partition did not move";
    EXPECT_NE(second[1], first[1]);
    EXPECT_THAT(second[1], testing::StartsWith("PLACEMENT core "));

    EXPECT_EQ(run("generate_cookies -file {}", TCL_ERROR), "");
    design.compile.chip()->set_fit_successful(false);
    // After a failed fit the command still succeeds; the missing file is the only sign that it
    // wrote nothing.
    run("generate_cookies -file third.txt");
    EXPECT_FALSE(std::filesystem::exists("third.txt")) << "nothing of a failed fit";
}

TEST_F(ZtkTclCompiled, TheFilesOfThePartitionsDatabases)
{
    EXPECT_EQ(run("get_partition_file_list -use_placeholders -exclude_compiled_partitions"),
              "db/imported_partitions/<revision>.<partition>.imp.zxp db/compiled_partitions/<revision>.db_info");
    // The list is parsed by Tcl itself, so braced and empty elements count properly. A new object
    // has no references yet, so the single Tcl_DecrRefCount below frees it. The expected length is
    // 8 blocks of 26 files plus 2, which is 210.
    Tcl_Obj* placeholders = Tcl_NewStringObj(run("get_zic_file_list -use_placeholders").c_str(), -1);
    int count = 0;
    ASSERT_EQ(Tcl_ListObjLength(nullptr, placeholders, &count), TCL_OK);
    Tcl_DecrRefCount(placeholders);
    EXPECT_EQ(count, 2 * 4 * (13 + 13) + 2) << "a block of each root and partition type, and the two others";

    CROSSING_DESIGN design;
    const std::string files = run("get_incremental_compilation_file_list");
    EXPECT_THAT(files, testing::MatchesRegex("/[^ ]*/db/compiled_partitions/top.Top.map_bb.logdb .*"));
    EXPECT_THAT(files, HasSubstr("/db/compiled_partitions/top.core.imp.hard_block.db {} "))
        << "the partition was never imported";
    EXPECT_THAT(files, testing::EndsWith("/db/compiled_partitions/top.db_info"));
    // The leading {} is an empty element in the slot where the placeholder list above has the
    // .imp.zxp file.
    EXPECT_THAT(run("get_partition_file_list -exclude_compiled_partitions"),
                testing::MatchesRegex("\\{\\} /[^ ]*/db/compiled_partitions/top.db_info"));
}

TEST_F(ZtkTclCompiled, PersonasAndTheSetUpOfPartialReconfiguration)
{
    CROSSING_DESIGN design;
    EXPECT_EQ(run("partition_supports_multiple_persona -partition core"), "1") << "logic and registers";
    EXPECT_EQ(run("partition_supports_multiple_persona -partition nope", TCL_ERROR),
              "ERROR: Invalid partition name specified");
    EXPECT_EQ(run("partition_supports_multiple_persona -partition {}", TCL_ERROR),
              "ERROR: Invalid partition name specified");

    run("internal_pr_setup");
    EXPECT_EQ(read_text_file("internal_pr_setup.tcl"), "export_assignments\n") << "no signal enters a persona";
    // Only the success status is checked here; run records a failure for any other.
    run("export_zic_database");
}

TEST_F(ZtkTclCompiled, TheTimingDataOfTheAutomaticPartitioner)
{
    CROSSING_DESIGN design;
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, design.compile.netlist(), nullptr);
    for (const CDB_ATOM_ITERM* input : design.atoms.find("cpu:core|state0")->iterms())
        manager->create_iterm_info(input)->slack = -120;
    // The nodes of a compile are the names of its registers, logic, memories and pins.
    for (const CDB_ATOM_NODE* atom : design.compile.netlist()->nodes())
        atom->get_instance_name()->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::REGISTER);
    // The hierarchy is written after the flags are set, so that the file contains them.
    design.compile.cap()->write_pdb(dbm_get_segment_file(TEST_COMPILE::REVISION, DBM_TYPE_CMP, DBM_SEGMENT::HIERARCHY));
    run("set ::palvor(project) top; set ::palvor(settings) top");

    run("auto_partition_export_timing_data");
    const std::string timing = read_text_file("db/top.auto_partition_timing");
    EXPECT_THAT(timing, HasSubstr("-120 cpu:core|state0\n"));
    // "start" was given no timing record, so it is exported with the same largest integer that
    // ztk_get_slack prints for it.
    EXPECT_THAT(timing, HasSubstr("2147483647 start\n"));
    amm_destroy();
}

TEST_F(ZtkTclCompiled, AnActionPointLentToTheUserInterfaceIsHandedBack)
{
    CROSSING_DESIGN design;
    // The process kind outlives this test, so it is put back at the end. The checks between are
    // EXPECT, not ASSERT, so that a failed one cannot skip the reset.
    gen_set_process_kind(GEN_PROCESS_KIND::USER_INTERFACE);
    const DBMUI_MANAGER* access = DBMUI_MANAGER::get_dbmui_manager(DBMUI_MANAGER::k_access_manager_key);
    EXPECT_EQ(run("get_tessel_stat -width nowhere", TCL_ERROR),
              "ERROR: Could not locate Tessel region named \"nowhere\".");
    EXPECT_EQ(run("get_partition_stat -reg nope", TCL_ERROR), "ERROR: Could not locate partition named \"nope\".");
    // Both commands above end in an error, so this count shows that the failing paths hand the
    // action point back. The next pair checks a successful command.
    EXPECT_EQ(access->get_borrow_count("ztk_on_tcl_test_statistics"), 0);
    EXPECT_EQ(run("get_partition_of_node -node_id " + std::to_string(design.logic->get_id())), "core");
    EXPECT_EQ(access->get_borrow_count("ztk_on_tcl_get_partition_of_node"), 0);
    gen_set_process_kind(GEN_PROCESS_KIND::COMMAND_LINE);
}

TEST_F(ZtkTclCompiled, AnExportedPartitionIsImportedIntoAnotherProject)
{
    FITTED_DESIGN design("[partition child]\nPARTITION_INSTANCE child\n");
    design.atoms.lut("child|c", {design.atoms.out(design.atoms.lut("t"))});
    design.activate_partitions();
    design.partitions->save_bp_info();
    design.compile.chip()->set_netlist_good();
    // The hierarchy, the netlist and the partition data are written for both the map and the cmp
    // stage before any export is tried.
    for (const char* stage : {DBM_TYPE_MAP, DBM_TYPE_CMP}) {
        design.compile.cap()->write_pdb(dbm_get_segment_file(TEST_COMPILE::REVISION, stage, DBM_SEGMENT::HIERARCHY));
        CDB_CMP_ENTRY::get_db_entries(design.compile.cap())
            ->save(dbm_get_segment_file(TEST_COMPILE::REVISION, stage, DBM_SEGMENT::NETLIST));
        design.partitions->write_bp_info(TEST_COMPILE::REVISION, stage);
    }

    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it must be removed before the vector is
    // destroyed. Avoid an early return before the reset below.
    msg_set_debug_sink([&](std::string_view, std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(run("export_partition -partition child -zxp out/child.txt", TCL_ERROR),
              "ERROR: invalid export ZXP filename specified \"out/child.txt\"");
    EXPECT_EQ(run("export_partition -partition child -zxp out/child -routing maybe", TCL_ERROR),
              "ERROR: invalid setting for routing \"maybe\" requested.  Please specify either ON or OFF.");
    EXPECT_EQ(run("export_partition -partition child -zxp out/own -dont_flatten", TCL_ERROR), "")
        << "the partition has no databases of its own";
    // The name is given without an extension, and the command writes out/child.zxp.
    run("export_partition -partition child -zxp out/child -netlist_type post_synth");
    msg_set_debug_sink({});
    EXPECT_THAT(lines, testing::Contains(HasSubstr("ps=(1,1), pf=(1,0), r=(0,1) flatten=(1)")))
        << "a post-synthesis netlist type gives both netlists";
    ASSERT_TRUE(FIO_FILE_SYSTEM::exists("out/child.zxp")) << testing::PrintToString(lines);

    // Another project imports it.
    write_text_file("parent/parent.zsf", "FAMILY = Sorrel\n[partition child]\nPARTITION_INSTANCE child\n");
    std::string error;
    ASSERT_TRUE(PJC_PROJECT::open("parent", "parent", "parent", &error)) << error;
    HDB_CMP_ACTION_PT_INSTANCE names("parent", "parent");
    // The importing project gets a hierarchy database for its map stage before the import runs.
    names.write_pdb(dbm_get_segment_file("parent", DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY));
    run("import_partition -partition child -zxp " + std::filesystem::absolute("out/child.zxp").string());
    // The command returns a full file name. Cutting it at the last slash gives the directory,
    // where the imported netlist keeps the exporting revision's name, "top", and not "parent".
    const std::string imported = run("get_partition -partition child -full_filename");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(imported.substr(0, imported.rfind('/')) + "/top.map.atm")) << imported;
    // This project was opened by hand, so no destructor here closes it. Left open, it would upset
    // tests that expect no project, such as WithoutACompileTheQueriesSaySo.
    PJC_PROJECT::close();
}
