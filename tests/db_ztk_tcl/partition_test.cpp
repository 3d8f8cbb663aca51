/*
 * Runs the partition commands as Tcl scripts against a small project and compares their results,
 * their error texts and the settings they leave behind. The fixture's project starts with the
 * partition alu, which has two roots, next to Top. Most tests build on state left by their earlier
 * commands, so the order of the calls within a test matters. Where a command needs the output of
 * another tool, such as a hierarchy database, a netlist file or an archive, the test writes it
 * first.
 */
#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_zxp_info.h"
#include "ztk_tcl_test.h"

using testing::HasSubstr;

namespace {

// Shared by commands that look up a partition by name; the comparison is exact, so a change of
// wording shows up in several tests.
constexpr const char* k_no_partition = "ERROR: Partition does not exist. Specify a valid partition name in the design.";
constexpr const char* k_read_only = "ERROR: Unable to change assignment. Palvor II Settings File is read-only.";

using ZtkTclPartitions = ZtkTcl;

} // namespace

TEST_F(ZtkTclPartitions, CreateSetAndGetRoundTrip)
{
    run("create_partition -partition cnt -contents counter:low");
    // The name alone decides, not the contents. The refused call leaves the first contents in
    // place, as the later query for counter:low shows.
    EXPECT_EQ(run("create_partition -partition cnt -contents other", TCL_ERROR),
              "ERROR: Partition already exists. Specify an unique partition name.");
    run("set_partition -partition cnt -netlist_type POST_FIT -preservation_level PLACEMENT -color 12 "
        "-ignore_source_file_changes yes -preserve_high_speed_tiles OFF");
    EXPECT_EQ(run("get_partition"), "Top alu cnt");
    // Values are read back in a normal form and not as they were typed: POST_FIT becomes Post-fit,
    // yes becomes 1 and OFF becomes 0.
    EXPECT_EQ(run("get_partition -partition cnt -netlist_type"), "Post-fit");
    EXPECT_EQ(run("get_partition -partition cnt -color"), "12");
    EXPECT_EQ(run("get_partition -partition cnt -ignore_source_file_changes"), "1");
    EXPECT_EQ(run("get_partition -partition cnt -preserve_high_speed_tiles"), "0");
    EXPECT_EQ(run("get_partition -partition cnt -contents"), "counter:low");
    EXPECT_EQ(run("get_partition -partition alu -roots"), "alu:add alu:mul");
    EXPECT_EQ(run("get_partition -partition alu -parent"), "Top");
    // The root has no parent, which is an empty result and not an error.
    EXPECT_EQ(run("get_partition -partition Top -parent"), "");
    EXPECT_THAT(settings(), HasSubstr("[partition cnt]\nPARTITION_INSTANCE counter:low = ON\n"));

    // With a partition named, a query takes exactly one property; none and two are both refused
    // with the usage text.
    for (const char* wrong : {"get_partition -partition cnt", "get_partition -partition cnt -color -contents"})
        EXPECT_THAT(run(wrong, TCL_ERROR), HasSubstr("ERROR: Wrong number of arguments. Usage: get_partition"));
    EXPECT_EQ(run("get_partition -partition nope -color", TCL_ERROR), k_no_partition);
}

TEST_F(ZtkTclPartitions, SetPartitionStopsAtTheFirstValueThatIsRefused)
{
    // The options are applied in a fixed order and not rolled back as a group. The netlist type is
    // refused first, so the colour is not reached and keeps its 0.
    EXPECT_EQ(run("set_partition -partition alu -netlist_type SOMETHING -color 5", TCL_ERROR),
              "ERROR: invalid value \"SOMETHING\" specified for option -netlist_type");
    EXPECT_EQ(run("get_partition -partition alu -color"), "0") << "the colour comes after the netlist type";
    // PLACEMENT is a legal level after POST_FIT but not together with POST_SYNTHESIS, so the check
    // depends on the netlist type.
    EXPECT_EQ(run("set_partition -partition alu -netlist_type POST_SYNTHESIS -preservation_level PLACEMENT", TCL_ERROR),
              "ERROR: invalid value \"PLACEMENT\" specified for option -preservation_level");
    run("set_partition -partition alu -zxp {} -input_persona");
    EXPECT_EQ(run("get_partition -partition alu -zxp"), "");
}

TEST_F(ZtkTclPartitions, AChangeThatCannotBeginGivesTheReadOnlyText)
{
    // A settings file that cannot be read again cannot be changed; read-only files are writable for root.
    write_text_file(folder.path() + "/chip/chip.zsf", "\nNO_SUCH_THING = 2\n");
    // The arguments would be accepted otherwise: alu exists and cnt is free. What fails is
    // starting the change, and the four commands report it with the same text.
    EXPECT_EQ(run("set_partition -partition alu -color 3", TCL_ERROR), k_read_only);
    EXPECT_EQ(run("create_partition -partition cnt -contents counter:low", TCL_ERROR), k_read_only);
    EXPECT_EQ(run("delete_partition -partition alu", TCL_ERROR), k_read_only);
    EXPECT_EQ(run("boundary_optimizations -partition alu -enable", TCL_ERROR), k_read_only);
}

TEST_F(ZtkTclPartitions, MergeSplitAndDelete)
{
    run("create_partition -partition cnt -contents counter:low");
    // One unknown name in the list refuses the whole merge, before the new partition is created.
    EXPECT_EQ(run("merge_partitions -partition both -partitions {alu nope}", TCL_ERROR), k_no_partition);
    EXPECT_EQ(run("get_partition"), "Top alu cnt") << "nothing was created";
    // alu has the roots alu:add and alu:mul, so the split leaves one with alu and puts the other
    // into a new partition, alu_1.
    run("split_partition -partition alu");
    EXPECT_EQ(run("get_partition"), "Top alu cnt alu_1");
    run("partition_split -partition alu");
    EXPECT_EQ(run("get_partition"), "Top alu cnt alu_1") << "a partition of one hierarchy stays as it is";
    // The merged partition takes over the roots of both sources, and its sources disappear: after
    // it is deleted just Top and cnt are left.
    run("merge_partitions -partition both -partitions {alu alu_1}");
    EXPECT_EQ(run("get_partition -partition both -roots"), "alu:add alu:mul");
    run("partition_delete -partition both");
    EXPECT_EQ(run("get_partition"), "Top cnt");
    // An unknown partition and the undeletable root give different errors, so a caller can tell
    // them apart.
    EXPECT_EQ(run("delete_partition -partition both", TCL_ERROR), k_no_partition);
    EXPECT_EQ(run("delete_partition -partition Top", TCL_ERROR), "ERROR: Failed to delete partition \"Top\"");
}

TEST_F(ZtkTclPartitions, NetlistFiles)
{
    EXPECT_EQ(run("partition_netlist_exists -partition alu -netlist_type POST_FIT"), "0");
    // The name comes back without the suffix of a netlist kind. An empty file with .cmp.cdb
    // appended is enough to count as a post-fit netlist, and it does not count as a post-synthesis
    // one.
    const std::string file = run("get_partition -partition alu -full_filename");
    write_text_file(file + ".cmp.cdb", "");
    EXPECT_EQ(run("partition_netlist_exists -partition alu -netlist_type POST_FIT"), "1");
    EXPECT_EQ(run("partition_netlist_exists -partition alu -netlist_type POST_SYNTHESIS"), "0");
    EXPECT_EQ(run("partition_netlist_exists -partition alu -netlist_type NONSENSE", TCL_ERROR),
              "ERROR: invalid value \"NONSENSE\" specified for option -netlist_type");

    EXPECT_EQ(run("partition_delete_netlists -partition nope -netlist_type SOURCE", TCL_ERROR),
              "ERROR: invalid value \"SOURCE\" specified for option -netlist_type")
        << "the type is checked first";
    // The result tells whether something was deleted: 1 while the file exists, 0 for the later
    // call that finds nothing left.
    EXPECT_EQ(run("partition_delete_netlists -partition alu -netlist_type POST_FIT"), "1");
    EXPECT_EQ(run("partition_netlist_exists -partition alu -netlist_type POST_FIT"), "0");
    EXPECT_EQ(run("partition_delete_netlists -partition alu"), "0");
}

TEST_F(ZtkTclPartitions, BoundaryOptimizations)
{
    // The order matters, because the list results are compared as whole strings. The first word is
    // the general switch and must stay first, since the test later cuts it off.
    const std::string legal = "CROSS_BOUNDARY_OPTIMIZATIONS PROPAGATE_CONSTANTS_ON_INPUTS "
                              "PROPAGATE_INVERSIONS_ON_INPUTS MERGE_EQUIVALENT_INPUTS MERGE_EQUIVALENT_BIDIRS "
                              "ABSORB_PATHS_FROM_OUTPUTS_TO_INPUTS REMOVE_LOGIC_ON_UNCONNECTED_OUTPUTS";
    EXPECT_EQ(run("boundary_optimizations -partition alu -list_legal"), legal);
    EXPECT_EQ(run("boundary_optimizations -partition alu -supports"), "0") << "off unless the settings say so";
    EXPECT_EQ(run("boundary_optimizations -partition alu -list_supported"), "");
    // Without names, -enable does not turn on the single optimizations, so the list of supported
    // ones stays empty.
    run("boundary_optimizations -partition alu -enable");
    EXPECT_EQ(run("boundary_optimizations -partition alu -list_supported"), "");
    run("boundary_optimizations -partition alu -enable " + legal);
    // The general switch can be enabled by name but is not listed as supported, so the expected
    // text starts after the first blank.
    EXPECT_EQ(run("boundary_optimizations -partition alu -list_supported"), legal.substr(legal.find(' ') + 1));
    EXPECT_EQ(run("boundary_optimizations -partition alu"), "");

    run("boundary_optimizations -partition alu -disable MERGE_EQUIVALENT_INPUTS");
    // Disabling one optimization leaves the others on. A name that is no boundary optimization is
    // answered with 0 by -supports, but makes -enable fail with an empty result.
    EXPECT_EQ(run("boundary_optimizations -partition alu -supports MERGE_EQUIVALENT_INPUTS"), "0");
    EXPECT_EQ(run("boundary_optimizations -partition alu -supports PROPAGATE_CONSTANTS_ON_INPUTS"), "1");
    EXPECT_EQ(run("boundary_optimizations -partition alu -supports SEED"), "0");
    EXPECT_EQ(run("boundary_optimizations -partition alu -enable SEED PROPAGATE_INVERSIONS_ON_INPUTS", TCL_ERROR), "");
    // Without names, -disable turns the feature off as a whole: the list is empty again although
    // single optimizations had been enabled before.
    EXPECT_EQ(run("boundary_optimizations -partition alu -disable"), "");
    EXPECT_EQ(run("boundary_optimizations -partition alu -supports"), "0");
    EXPECT_EQ(run("boundary_optimizations -partition alu -list_supported"), "");
    EXPECT_EQ(run("boundary_optimizations -partition nope -list_legal", TCL_ERROR), k_no_partition);
}

TEST_F(ZtkTclPartitions, EveryCommandChecksTheProject)
{
    run("project_close");
    // Both partition and region commands are covered. The project check has to come before the
    // arguments are looked up, since names such as r and c stand for nothing here.
    for (const char* script :
         {"create_partition -partition p -contents c", "set_partition -partition alu", "get_partition",
          "partition_delete_netlists -partition alu", "boundary_optimizations -partition alu -list_legal", "get_tessel",
          "set_tessel -region r"})
        EXPECT_EQ(run(script, TCL_ERROR),
                  "ERROR: No project is currently open. Open an existing project or create a new project.")
            << script;
    EXPECT_EQ(run("get_partition -h"), "") << "help needs no project";
}

TEST_F(ZtkTclPartitions, NamesPassThroughAsData)
{
    // The braces are Tcl quoting and belong to the script, not to the name. Results are lists, in
    // which Tcl quotes the name the same way, so one string serves as input and as expected
    // output.
    const std::string odd = "{a[1] ${x}; y}";
    run("create_partition -partition " + odd + " -contents odd:inst");
    EXPECT_EQ(run("get_partition"), "Top alu " + odd);
    run("set_partition -partition " + odd + " -color 4");
    EXPECT_EQ(run("get_partition -partition " + odd + " -color"), "4");
    run("set_tessel -region " + odd + " -width 2 -height 2");
    EXPECT_EQ(run("get_tessel"), odd);
    run("set_tessel_contents -region " + odd + " -to " + odd);
    EXPECT_EQ(run("get_tessel_contents -region " + odd), "{{} " + odd + " " + odd + "}");
}

class ZtkTclWithoutPartitions : public ZtkTcl {
protected:
    // Replaces the fixture's default settings by a family line alone, so the project starts
    // without partitions.
    ZtkTclWithoutPartitions() : ZtkTcl("FAMILY = Sorrel\n") {}
};

TEST_F(ZtkTclWithoutPartitions, PartitionQueriesNeedAnIncrementalCompile)
{
    // Listing partitions succeeds with an empty result, while asking for a property fails, even
    // for Top.
    EXPECT_EQ(run("get_partition"), "");
    EXPECT_EQ(run("get_partition -partition Top -color", TCL_ERROR),
              "ERROR: Incremental Compilation is not supported for the current family.");
}

TEST_F(ZtkTclPartitions, RapidRecompileDatabases)
{
    // The rapid recompile commands belong to a package of their own and have to be loaded first.
    run("package require ::palvor::rapid_recompile");
    // The partition and the Post-Synthesis type go together: a partition without that type is
    // refused, and so is that type without a partition. Here the type is left out, which does not
    // count as Post-Synthesis.
    EXPECT_EQ(run("delete_rapid_recompile_database -partition alu", TCL_ERROR),
              "ERROR: Partition option is valid only when netlist_type is \"Post-Synthesis\".");
    EXPECT_EQ(run("rapid_recompile_database_exists -netlist_type POST_SYNTHESIS", TCL_ERROR),
              "ERROR: Partition option is required when netlist_type is \"Post-Synthesis\".");
    EXPECT_EQ(run("rapid_recompile_database_exists -netlist_type SOURCE", TCL_ERROR),
              "ERROR: invalid value \"SOURCE\" specified for option -netlist_type");
    EXPECT_EQ(run("rapid_recompile_database_exists -netlist_type POST_SYNTHESIS -partition nope", TCL_ERROR),
              k_no_partition);
    EXPECT_EQ(run("rapid_recompile_database_exists -netlist_type POST_FIT"), "0");
    EXPECT_EQ(run("rapid_recompile_database_exists -netlist_type POST_SYNTHESIS -partition alu"), "0");
    // Deleting a database that does not exist succeeds.
    EXPECT_EQ(run("delete_rapid_recompile_database"), "");
}

TEST_F(ZtkTclPartitions, CommandsThatScriptsCarryOut)
{
    // A lone quote, brackets and a dollar sign would each change the meaning of a script into
    // which the name was pasted without quoting.
    const std::string odd = "{q\"[x] $y}";
    run("create_partition -partition " + odd + " -contents odd:inst");
    EXPECT_EQ(run("partition_is_top_level Top"), "1");
    EXPECT_EQ(run("partition_is_top_level " + odd), "0") << "the name reaches the procedure unchanged";
    EXPECT_EQ(run("partition_is_top_level nope", TCL_ERROR), k_no_partition);

    // The regions are nested, so deleting them has to cope with a child whose parent is deleted as
    // well.
    run("set_tessel -region a; set_tessel -region b -parent a");
    run("delete_all_tessel");
    EXPECT_EQ(run("get_tessel"), "");
    run("partition_delete_all");
    EXPECT_EQ(run("get_partition"), "") << "only the root is left";
    EXPECT_THAT(settings(), testing::Not(HasSubstr("[partition")));

    // The path is printed and not returned, and it differs between installations, so the check is
    // limited to the line end. GoogleTest allows one capture of stdout at a time, so each has to
    // be fetched before the next begins.
    testing::internal::CaptureStdout();
    run("ztk_get_palvor_path");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::EndsWith("\n"));
}

TEST_F(ZtkTclPartitions, TheReportOfAnExportedPartition)
{
    write_text_file("pack/alu.map.atm", "12345");
    IDU_ZXP_INFO info;
    info.set_preservation_level(IDU_PRESERVE_ROUTING);
    info.push_back_entry("PARTITION", "alu");
    ASSERT_TRUE(info.save_to_file(FIO_PATH("pack/alu.zxp_info")));
    // The archiver takes its input from a list file with one path on each line, so both files must
    // exist before the request is made.
    write_text_file("files.txt", "pack/alu.zxp_info\npack/alu.map.atm\n");
    const ARC_ARCHIVE_REQUEST request{.m_archive_path = "alu.zxp", .m_file_list_path = "files.txt"};
    ASSERT_TRUE(DRL_BIND("project_archiver", arc_drl_archive)(&request));

    run("generate_zxp_report -zxp_file alu.zxp -report_file alu.txt");
    const std::string report = read_text_file("alu.txt");
    // The report leaves out the folder pack/ and gives the size in bytes, which is 5 for "12345".
    EXPECT_THAT(report, HasSubstr("    alu.map.atm (5 bytes)\n"));
    EXPECT_THAT(report, HasSubstr("Preservation level: Placement and routing\n    PARTITION = alu\n"));
    EXPECT_EQ(run("generate_zxp_report -zxp_file missing.zxp", TCL_ERROR),
              "ERROR: Can't report on the exported partition \"missing.zxp\"");
}

TEST_F(ZtkTclPartitions, TheAutomaticPartitionerTakesTheLargestInstances)
{
    testing::internal::CaptureStdout();
    run("auto_partition_design", TCL_ERROR);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("requires that Analysis & Synthesis"));

    // Stands in for the result of Analysis & Synthesis, which the first call found missing. The
    // three nodes below cpu:core make it the largest instance; the others have one node each.
    HDB_CMP_ACTION_PT_INSTANCE names("chip", "chip");
    HDB_INSTANCE_NAME* root = names.get_rooted_at();
    for (const char* path : {"cpu:core|a", "cpu:core|b", "cpu:core|c", "dsp:mac|m", "alu:add|s", "io:pads|p"})
        HDB_INSTANCE_NAME::create_name(root, path, HDB_INSTANCE_NAME_FLAG::COMBINATIONAL);
    // The partitioner looks for the hierarchy in this segment of the chip database, so the names
    // have to be written before the next call.
    names.write_pdb(dbm_get_segment_file("chip", DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY));

    testing::internal::CaptureStdout();
    run("auto_partition_design -top_level nowhere", TCL_ERROR);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("could not locate module \"nowhere\""));
    testing::internal::CaptureStdout();
    run("auto_partition_design -use_timing", TCL_ERROR);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("unable to import timing data"));

    // A failing path keeps its instance whole.
    write_text_file("db/chip.auto_partition_timing", "-5 cpu:core|b\n40 dsp:mac|m\n");
    // By size cpu:core would come first, but its value of -5 marks a failing path and rules it
    // out. dsp:mac with 40 is taken instead, and the limit of 1 ends the search.
    run("auto_partition_design -use_timing_without_export -max_partitions 1");
    EXPECT_EQ(run("get_partition"), "Top alu mac");

    // Timing is not used now, so cpu:core is eligible; its three nodes still pass with -logic_max
    // 3. io:pads fills the second place, as mac is a partition by now. The new names are the part
    // after the colon.
    run("auto_partition_design -max_partitions 2 -logic_max 3");
    EXPECT_EQ(run("get_partition"), "Top alu mac core pads") << "alu:add is a partition already; the largest first";
    EXPECT_EQ(run("get_partition -partition core -contents"), "cpu:core");
}

TEST_F(ZtkTclPartitions, AnArchiveIsImportedWithItsPolicies)
{
    write_text_file("pack/chip.cmp.atm", "atoms");
    write_text_file("files.txt", "pack/chip.cmp.atm\n");
    const ARC_ARCHIVE_REQUEST request{.m_archive_path = "alu.zxp", .m_file_list_path = "files.txt"};
    ASSERT_TRUE(DRL_BIND("project_archiver", arc_drl_archive)(&request));

    EXPECT_EQ(run("import_partition -partition alu -zxp alu.zxp", TCL_ERROR),
              "ERROR: Perform Analysis and Elaboration before Partition Import");
    HDB_CMP_ACTION_PT_INSTANCE names("chip", "chip");
    // A hierarchy without instances is enough to get past the check for Analysis and Elaboration.
    names.write_pdb(dbm_get_segment_file("chip", DBM_TYPE_MAP, DBM_SEGMENT::HIERARCHY));
    // An empty file name asks for the previous import to be repeated, which is refused until there
    // has been one. The same call succeeds near the end of this test.
    EXPECT_EQ(run("import_partition -partition alu -zxp {}", TCL_ERROR),
              "ERROR: No ZXP file specified for import and this Partition has never been imported before");
    // UPDATE is legal for -update_tessel but not for -update_assignments. The settings are not
    // rolled back, so the file name given in the failed call is kept.
    EXPECT_EQ(
        run("import_partition -partition alu -zxp alu.zxp -update_tessel UPDATE -update_assignments update", TCL_ERROR),
        "ERROR: invalid setting for update_assignments \"update\" requested. Please specify either REPLACE or "
        "SKIP.");
    EXPECT_THAT(settings(), HasSubstr("PARTITION_IMPORT_FILE = alu.zxp")) << "what came before the bad value stays";

    // These values are accepted in mixed or lower case, as On and update show.
    run("import_partition -partition alu -zxp alu.zxp -create_assignments On -update_tessel update");
    const std::string imported = run("get_partition -partition alu -full_filename");
    // The archive is unpacked into the folder that holds the partition's netlist files, so the
    // last path component is cut off to find it.
    EXPECT_EQ(read_text_file(imported.substr(0, imported.rfind('/')) + "/chip.cmp.atm"), "atoms");
    run("import_partition -partition alu -zxp {}");
    EXPECT_EQ(run("partition_import -partition nope -zxp alu.zxp", TCL_ERROR), k_no_partition);
}
