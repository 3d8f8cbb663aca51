/*
 * Runs whole partition exports on a small fitted design and examines the archives that come out.
 * EXPORTED_DESIGN builds the netlist, store() writes the databases that the export reads, and
 * export_partition() starts it; unpack() and atoms_of() then turn the archive back into file
 * names, atom paths and connections. A test changes the design first, calls repartition() if it
 * added atoms inside partitions, and stores before it exports, since a change made after store()
 * is not in the databases. Most tests begin to capture messages only after storing, so that what
 * they check comes from the export.
 */
#include "db/ztk/export/ztk_zic_export.h"
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_msgs.h"
#include "db_ztk/fitted_design.h"
#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/device/ddkn_regions.h"
#include "platform/hierarchy_exchange/hdbx_hierarchy_exchange.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_zxp_info.h"
#include "platform/project/sci_instance_builder.h"
#include "platform/report/rdb_texts.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cga_atm_file.h"

#include <set>

using testing::ElementsAre;

namespace {

constexpr const char* k_archive = "out/child.zxp";

// "child" holds "grand"; "sib" stands beside it. Each partition has one table.
constexpr const char* k_design = "[partition child]\nPARTITION_INSTANCE child\n"
                                 "[partition grand]\nPARTITION_INSTANCE child|grand\n"
                                 "[partition sib]\nPARTITION_INSTANCE sib\n";

// The tables form a small tree of connections: "t" feeds "child|c" and "sib|s", and "child|c"
// feeds "child|grand|g". An export of the child thus has one connection inside it, one that enters
// from outside, and one that lies wholly beside it.
struct EXPORTED_DESIGN : FITTED_DESIGN {
    /// The settings come before the partitions'.
    explicit EXPORTED_DESIGN(const std::string& settings = "") : FITTED_DESIGN(settings + k_design)
    {
        CDB_ATOM_OTERM* top = atoms.out(atoms.lut("t"));
        CDB_ATOM_OTERM* child = atoms.out(atoms.lut("child|c", {top}));
        atoms.lut("child|grand|g", {child});
        atoms.lut("sib|s", {top});
        activate_partitions();
    }

    /// After atoms were added: the partitions are found again.
    void repartition()
    {
        // The member is already null when the old manager is deleted, so it never points at a
        // deleted object before activate_partitions() sets up the new one.
        bpm_drl_boundary_port_manager_delete(std::exchange(partitions, nullptr));
        activate_partitions();
    }

    /// The compile's databases of both stages, as a fit leaves them.
    void store(const std::vector<const char*>& stages = {DBM_TYPE_MAP, DBM_TYPE_CMP}) const
    {
        // The boundary port information is saved once from the current netlist, and the loop then
        // writes it for each stage. Storing again after a change replaces the files of the earlier
        // call, which the test of the changed netlist relies on.
        partitions->save_bp_info();
        compile.chip()->set_netlist_good();
        for (const char* stage : stages) {
            compile.cap()->write_pdb(dbm_get_segment_file(TEST_COMPILE::REVISION, stage, DBM_SEGMENT::HIERARCHY));
            CDB_CMP_ENTRY::get_db_entries(compile.cap())
                ->save(dbm_get_segment_file(TEST_COMPILE::REVISION, stage, DBM_SEGMENT::NETLIST));
            partitions->write_bp_info(TEST_COMPILE::REVISION, stage);
        }
    }

    // With the defaults both passes run, synthesis and fit, with flattening and without routing.
    // Tests that store only the synthesis databases pass false for post_fit, as the pass of the
    // fit would find nothing to read.
    bool export_partition(const std::string& partition, bool post_fit = true, bool flatten = true,
                          const std::string& archive = k_archive, bool routing = false) const
    {
        ZTK_ZIC_EXPORT exporter(gen_get_project_dir_path(), TEST_COMPILE::REVISION, TEST_COMPILE::REVISION);
        return exporter.work(archive, partition, true, true, true, post_fit, true, routing, flatten);
    }
};

/// Unpacks the archive into a folder of its own, and answers the names of its files.
std::vector<std::string> unpack(const std::string& archive, const std::string& folder)
{
    // The folder is relative to the current directory, like the archive's path. Tests that unpack
    // two archives use two folders or clear the one between rounds, so the names answered belong
    // to one archive.
    const ARC_RESTORE_REQUEST request{.m_archive_path = archive, .m_destination_directory = folder};
    EXPECT_TRUE(DRL_BIND("project_archiver", arc_drl_restore)(&request));
    std::vector<std::string> names;
    for (const std::string& file : FIO_FILE_SYSTEM::find_files(folder + "/*"))
        names.push_back(FIO_PATH(file).filename());
    return names;
}

/// The paths of the atoms in an exported atom file, relative to the exported partition's root; and, when asked, which
/// of its power tiles are in use, and each connection as "<source atom> -> <destination atom>".
std::set<std::string> atoms_of(const std::string& file, std::vector<bool>* used_tiles = nullptr,
                               std::set<std::string>* connections = nullptr)
{
    // The reader is declared before the chip and the hierarchy list, so it is destroyed after
    // them. The scope below comes last and therefore ends first, while the reader still exists.
    HDB_CMP_ACTION_PT_INSTANCE reader("reader", "reader");
    std::unique_ptr<CGA_ATOM_HIERARCHY_LIST> hierarchies;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    CDB_ATOM_NETLIST* netlist = nullptr;
    std::set<std::string> paths;
    HDB_CAP_INST_SCOPE scope(&reader);
    EXPECT_TRUE(cga_read_atm_file(file, "", &hierarchies, &chip, &reader, &netlist, CGA_ATM_FILE_USE_PARTITION_EXPORT,
                                  CGA_ATM_FILE_CONTENT_POST_FIT));
    for (const CDB_ATOM_NODE* atom : *netlist) {
        paths.insert(atom->get_string_hpath());
        // Paths are always collected; the walk over the outputs is skipped unless the caller wants
        // connections.
        if (!connections)
            continue;
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            for (const CDB_ATOM_ITERM* fanout : output->fanouts())
                connections->insert(atom->get_string_hpath() + " -> " + fanout->get_my_node()->get_string_hpath());
        }
    }
    if (used_tiles) {
        // The tiles are taken from the chip that was just read, not from the design in memory, so
        // they show what the file carries. Position i of the vector is tile i, provided that the
        // caller passes an empty vector.
        const CDB_PWR_TILE_SETTING_INFO* tiles = chip->get_pwr_tile_setting_info();
        for (int tile = 0; tile < tiles->get_num_pwr_setting_tiles(); ++tile)
            used_tiles->push_back(tiles->tile_is_used(tile));
    }
    // The reader hands its hierarchy to the caller.
    for (const CDB_ATOM_HIERARCHY* hierarchy : *hierarchies)
        delete hierarchy;
    return paths;
}

} // namespace

// The basic case: both stages of the child go into one archive, flattened, and each stage must
// hold the same atoms.
TEST(PartitionExport, AChildTakesItsGrandchildAndLeavesItsSibling)
{
    EXPORTED_DESIGN design;
    design.store();
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("child")) << messages.text();
    EXPECT_TRUE(FIO_FILE_SYSTEM::find_files("db/tmp_zic_export_dir*").empty());

    const std::vector<std::string> files = unpack(k_archive, "unpacked");
    // A superset is enough here, so further files in the archive do not fail the test. Each stage
    // has to bring its netlist, its hierarchy and its description.
    EXPECT_THAT(files, testing::IsSupersetOf({"top.cmp.atm", "top.cmp.hdbx", "top.cmp.zxp_info", "top.map.atm",
                                              "top.map.hdbx", "top.map.zxp_info"}));
    for (const char* stage : {"map", "cmp"}) {
        const std::set<std::string> exported = atoms_of(fmt::format("unpacked/top.{}.atm", stage));
        // The child's own name is cut from the paths: "child|c" becomes "c" and "child|grand|g"
        // becomes "grand|g". Neither "t" nor "sib|s" may appear, and the exact match would show
        // either of them.
        EXPECT_THAT(exported, ElementsAre("c", "grand|g")) << stage;
    }
    IDU_ZXP_INFO info;
    ASSERT_TRUE(info.load_from_file(FIO_PATH("unpacked/top.map.zxp_info")));
    // The synthesis stage promises the netlist only, even though the same archive also carries the
    // fit.
    EXPECT_EQ(info.get_preservation_level(), IDU_PRESERVE_NETLIST);
    EXPECT_EQ(*info.find_entry("Flattened"), "Yes");
    EXPECT_EQ(*info.find_entry("Revision"), "top");
    // A partition below the root is described under "Entity/Instance"; the test of the root looks
    // for "Entity" instead.
    ASSERT_NE(info.find_entry("Entity/Instance"), nullptr);
    // The usage has the family's top rows, not the shares indented below them.
    EXPECT_NE(info.find_entry(RDB_TOTAL_LCELLS), nullptr);
    EXPECT_EQ(info.find_entry(RDB_LCELLS_BY_MODE_NORMAL), nullptr);
}

TEST(PartitionExport, BothPassesOfTheRootWriteEveryResultAndTheTemporaryFolderGoes)
{
    EXPORTED_DESIGN design;
    design.store();
    // A folder that an earlier export left is not in the way.
    FIO_FILE_SYSTEM::mkdir("db/tmp_zic_export_dir");
    CAPTURED_MESSAGES messages;
    // The extension is written in capitals here and is accepted all the same.
    ASSERT_TRUE(design.export_partition("", true, true, "out/root.ZXP")) << messages.text();
    // Exactly the folder made above remains. The export must neither delete a folder that it did
    // not create nor leave its own behind.
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/tmp_zic_export_dir*"), ElementsAre("db/tmp_zic_export_dir"));
    unpack("out/root.ZXP", "unpacked");
    // An export of the root has no prefix to cut, so all four atoms keep their full paths.
    EXPECT_THAT(atoms_of("unpacked/top.cmp.atm"), ElementsAre("child|c", "child|grand|g", "sib|s", "t"));
    IDU_ZXP_INFO info;
    ASSERT_TRUE(info.load_from_file(FIO_PATH("unpacked/top.cmp.zxp_info")));
    EXPECT_EQ(info.get_preservation_level(), IDU_PRESERVE_PLACEMENT) << "without routing";
    ASSERT_NE(info.find_entry("Entity"), nullptr);
}

TEST(PartitionExport, RefusalsNameTheirReasonAndWriteNothing)
{
    // One row for each refusal. The settings go in front of k_design, so the last row opens a
    // section for "child" that k_design then opens again to give its instance.
    struct CASE {
        const char* name;
        std::string settings;
        std::string partition;
        std::string archive;
        unsigned message;
    };
    const CASE cases[] = {
        {"incremental compilation off", "INCREMENTAL_COMPILATION = OFF\n", "child", k_archive,
         EZTK_ZIC_EXPORT_ZIC_OFF.number()},
        {"no archive extension", "", "child", "out/child.txt", EZTK_ZIC_EXPORT_FILE_ILLEGAL_EXTENSION.number()},
        {"no extension at all", "", "child", "out/child", EZTK_ZIC_EXPORT_FILE_ILLEGAL_EXTENSION.number()},
        {"unknown partition", "", "none", k_archive, EZTK_ZIC_EXPORT_PARTITION_NOT_FOUND.number()},
        {"empty partition", "[partition child]\nPARTITION_NETLIST = EMPTY\n", "child", k_archive,
         EZTK_ZIC_EXPORT_EMPTY_SUB_PARTITION.number()},
    };
    for (const CASE& test : cases) {
        // Each case gets a design and databases of its own, so no setting of one row reaches the
        // next.
        EXPORTED_DESIGN design(test.settings);
        design.store();
        CAPTURED_MESSAGES messages;
        EXPECT_FALSE(design.export_partition(test.partition, true, true, test.archive)) << test.name;
        EXPECT_TRUE(messages.has(test.message)) << test.name << "\n" << messages.text();
        // A refusal must leave nothing on disk: no archive under the requested name and no
        // temporary folder.
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists(test.archive)) << test.name;
        EXPECT_TRUE(FIO_FILE_SYSTEM::find_files("db/tmp_zic_export_dir*").empty()) << test.name;
    }
}

TEST(PartitionExport, ANetlistChangedByHandIsRefusedAndAnEarlierArchiveStays)
{
    EXPORTED_DESIGN design;
    design.store();
    ASSERT_TRUE(design.export_partition("child"));
    // The bytes of the first archive are kept for comparison, since the second export goes to the
    // same path.
    const std::string earlier = read_text_file(k_archive);

    // The mark alone is enough for a refusal. It has to be stored again, because the export works
    // from the databases on disk.
    design.atoms.find("child|c")->set_bit(CDB_ATOM_BITS_ECO_CHANGED);
    design.store();
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(design.export_partition("child"));
    EXPECT_TRUE(messages.has(EZTK_ZIC_EXPORT_NOT_SUPPORTED_AFTER_ECO.number())) << messages.text();
    // Two messages are expected: one with the reason, and one saying that the export as a whole
    // failed.
    EXPECT_TRUE(messages.has(EZTK_ZIC_EXPORT_FAILED.number()));
    // The archive is written whole under another name and renamed, or not at all.
    EXPECT_EQ(read_text_file(k_archive), earlier);
    // Listing the whole folder also shows that no partly written file under another name stayed
    // beside the archive.
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("out/*"), ElementsAre(k_archive));
    EXPECT_TRUE(FIO_FILE_SYSTEM::find_files("db/tmp_zic_export_dir*").empty());
}

TEST(PartitionExport, TheSynthesisInformationOfThePartitionsIsJoinedDeepestFirst)
{
    EXPORTED_DESIGN design;
    design.store();
    // Both files have a heading, a body and an "end". The blank line before this "end" is
    // deliberate: it must survive the join.
    write_text_file("db/compiled_partitions/top.grand.map.dpi", "# head\nversion 1\npartition 1 blackbox 0 g\n\nend\n");
    write_text_file("db/compiled_partitions/top.child.map.dpi", "# head\nversion 1\npartition 1 blackbox 0 c\nend\n");
    ASSERT_TRUE(design.export_partition("child", false));
    unpack(k_archive, "unpacked");
    // Each file but the last loses its closing line, and the others their heading.
    EXPECT_EQ(read_text_file("unpacked/top.map.dpi"),
              "# head\nversion 1\npartition 1 blackbox 0 g\n\npartition 1 blackbox 0 c\nend\n\n");
}

// An empty subpartition cannot be flattened into its parent. The export then falls back to the
// databases that the child has of its own, says so in a warning and records it in the archive.
TEST(PartitionExport, AnEmptyGrandchildExportsTheChildsOwnDatabases)
{
    EXPORTED_DESIGN design("[partition grand]\nPARTITION_NETLIST = EMPTY\n");
    // Synthesis left the empty grandchild as a black box of the child.
    design.atoms.add(CDB_ATOM_BOX_ENUM, "grand");
    // Two lines end in "grand", but only "child|grand" is the path of a partition; "x|grand" is
    // there to show that the whole path is compared and not its last level.
    write_text_file("db/compiled_partitions/top.child.map.dpi",
                    "# Partition information of synthesis\nversion 1\npartition 1 blackbox 0 child|grand\n"
                    "partition 0 blackbox 0 x|grand\nend\n");
    write_text_file("db/compiled_partitions/top.child.map.amm", "connections");
    design.store();
    const IDU_PARTITION* child =
        IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_name("child");
    // The child's own databases are written for the synthesis stage only. The second export at the
    // end of this test depends on those of the fit being absent.
    ASSERT_TRUE(ZTK_DB_UTIL::write_hdb(child, DBM_TYPE_MAP, design.compile.cap()));
    ASSERT_TRUE(ZTK_DB_UTIL::write_cdb(child, DBM_TYPE_MAP, design.compile.chip()));

    CAPTURED_MESSAGES messages;
    // Flattening is still asked for here, by the default argument. The description below says "No"
    // because of what the export found, not because of the request.
    ASSERT_TRUE(design.export_partition("child", false)) << messages.text();
    EXPECT_EQ(messages.text_of(WZTK_ZIC_UNFLATTEN_EMPTY_PARTITIONS.number()),
              "Subpartition \"grand\" is empty. Export will be performed without flattening child partitions");
    unpack(k_archive, "unpacked");
    IDU_ZXP_INFO info;
    ASSERT_TRUE(info.load_from_file(FIO_PATH("unpacked/top.map.zxp_info")));
    EXPECT_EQ(*info.find_entry("Flattened"), "No");
    EXPECT_EQ(read_text_file("unpacked/top.map.amm"), "connections") << "the partition's own files come along";
    // Only a level that is a partition of its own is marked.
    EXPECT_EQ(read_text_file("unpacked/top.map.dpi"),
              "# Partition information of synthesis\nversion 1\npartition 1 blackbox 1 child|grand\n"
              "partition 0 blackbox 0 x|grand\nend\n");

    // The fit's pass finds no database of the partition: it fails as such, not on what the first pass left.
    messages.clear();
    EXPECT_FALSE(design.export_partition("child", true));
    EXPECT_THAT(messages.numbers(), testing::Contains(EZTK_ZIC_EXPORT_NO_DATABASE.number()));
    EXPECT_THAT(messages.numbers(), testing::Contains(EZTK_ZIC_EXPORT_FAILED.number()));
}

TEST(PartitionExport, TheRoutingConstraintsAreNamedBelowTheExportRoot)
{
    EXPORTED_DESIGN design;
    // The trait is set before finish_fit() and store(), so the fitted design is completed and
    // written for a device that has routing constraints.
    design.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
    design.finish_fit();
    design.store();
    cfg_set_value("zatm_disable_compression", "on");
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("child", true, true, k_archive, true)) << messages.text();
    unpack(k_archive, "unpacked");
    IDU_ZXP_INFO info;
    ASSERT_TRUE(info.load_from_file(FIO_PATH("unpacked/top.cmp.zxp_info")));
    // Asking for routing raises the level: the test of the root exports its fit without routing
    // and gets placement only.
    EXPECT_EQ(info.get_preservation_level(), IDU_PRESERVE_ROUTING);
    const std::string constraints = read_text_file("unpacked/top.cmp.rcf");
    // The names keep the separator after the cut root, so "child|c" appears as "|c" and its sink
    // "child|grand|g" as "|grand|g". This matches the filter's behaviour on single names.
    EXPECT_THAT(constraints, testing::HasSubstr("net \"|c\"\n  0 dest \"|grand|g\""));
    EXPECT_THAT(constraints, testing::Not(testing::HasSubstr("child|")));
    EXPECT_THAT(constraints, testing::Not(testing::HasSubstr("sib")));
}

// Both pins are made in the same way; the only difference is that a table reads the signal of
// "used". What decides is whether the input has a reader.
TEST(PartitionExport, AnUnusedInputPinGoesWithItsBufferAndAUsedOneStays)
{
    EXPORTED_DESIGN design;
    design.atoms.input_pin("unused");
    design.atoms.lut("reader", {design.atoms.input_pin("used").signal});
    design.store({DBM_TYPE_MAP});
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("", false)) << messages.text();
    unpack(k_archive, "unpacked");
    // The pins lie outside the three partitions and are looked up by their full paths, as this is
    // an export of the root.
    const std::set<std::string> exported = atoms_of("unpacked/top.map.atm");
    EXPECT_FALSE(exported.contains("unused"));
    EXPECT_TRUE(exported.contains("used"));
    EXPECT_TRUE(exported.contains("reader"));
}

// Covers four output pins: no driver at all, a constant on the enable, a driven data input, and a
// driven enable without data. The first two go and the last two stay.
TEST(PartitionExport, AnOutputPinGoesWithItsBufferUnlessSomethingDrivesTheBuffer)
{
    EXPORTED_DESIGN design;
    TEST_NETLIST& atoms = design.atoms;
    // Nothing drives the buffer of "open", nor of "tied", whose enable is held high.
    atoms.output_pin("open", nullptr);
    // A constant on the enable does not count as something that drives the buffer, so "tied" has
    // to go just like "open".
    atoms.tie(true, atoms.output_pin("tied", nullptr).output_buffer, DB_OUTPUT_ENABLE);
    // The driver of "driven" also feeds a table; "enabled" has only its enable driven.
    CDB_ATOM_OTERM* driver = atoms.out(atoms.lut("driver"));
    atoms.lut("reader", {driver});
    atoms.output_pin("driven", driver);
    atoms.output_pin("enabled", nullptr, atoms.out(atoms.lut("enable")));
    design.store({DBM_TYPE_MAP});
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("", false)) << messages.text();
    unpack(k_archive, "unpacked");
    std::set<std::string> connections;
    const std::set<std::string> exported = atoms_of("unpacked/top.map.atm", nullptr, &connections);
    // Pin and buffer must go together; either one left alone would be an atom with a dangling end.
    for (const char* gone : {"open", "open~output", "tied", "tied~output"})
        EXPECT_FALSE(exported.contains(gone)) << gone;
    for (const char* kept : {"driven", "driven~output", "enabled", "enabled~output", "driver", "reader", "enable"})
        EXPECT_TRUE(exported.contains(kept)) << kept;
    // Beside the partitions' own three, the kept pins lose no connection and the driver neither of its two.
    EXPECT_THAT(connections, ElementsAre("child|c -> child|grand|g", "driven~output -> driven",
                                         "driver -> driven~output", "driver -> reader", "enable -> enabled~output",
                                         "enabled~output -> enabled", "t -> child|c", "t -> sib|s"));
}

TEST(PartitionExport, GlobalPortsRefuseTheExportWithOneMessage)
{
    EXPORTED_DESIGN design;
    // Three ports are used so that a message for each port would give a count of three instead of
    // one.
    for (const char* path : {"child|g1", "child|g2", "child|g3"})
        design.atoms.add(CDB_ATOM_BOUNDARY_PORT_ENUM, path)->set(CGA_BOOL_IS_GLOBAL_PORT, true);
    design.repartition();
    design.store({DBM_TYPE_MAP});
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(design.export_partition("child", false));
    EXPECT_EQ(messages.count(EZTK_ZIC_EXPORT_GLOBAL_SIGNAL_PARTITION.number()), 1) << messages.text();

    // The same stored design passes once the switch is on, which shows that the global ports alone
    // caused the refusal.
    cfg_set_value("zic_export_allow_global_signal", "on");
    messages.clear();
    EXPECT_TRUE(design.export_partition("child", false)) << messages.text();
}

TEST(PartitionExport, APartitionOfTwoHierarchiesOrWithAJtagModuleIsRefused)
{
    {
        // "pair" joins two instances, "one" and "two", that have no common root inside the
        // partition. The block ends this design's life before the next one is built.
        EXPORTED_DESIGN design("[partition pair]\nPARTITION_INSTANCE one\nPARTITION_INSTANCE two\n");
        design.atoms.lut("one|x");
        design.atoms.lut("two|y");
        design.repartition();
        design.store({DBM_TYPE_MAP});
        CAPTURED_MESSAGES messages;
        EXPECT_FALSE(design.export_partition("pair", false));
        EXPECT_TRUE(messages.has(EZTK_ZIC_EXPORT_MULTI_HIERARCHY_PARTITION.number())) << messages.text();
    }
    EXPORTED_DESIGN design;
    design.atoms.lut("child|debug|node");
    design.repartition();
    design.store({DBM_TYPE_MAP});
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::open_current_database(TEST_COMPILE::REVISION, true));
    // The instance is named by its path, "child|debug", which lies within the child. Opening,
    // adding and writing follow in this order, so that the export finds the entry in the stored
    // database.
    SCI_INSTANCE_BUILDER::add_node_instance({.short_hpath = "child|debug"});
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::write_current_database());
    // The switch lets such a partition pass, until it is turned off.
    EXPECT_TRUE(design.export_partition("child", false));
    // The switch changes for the rest of this test only, since the scope object gives it back when
    // it is destroyed.
    const SCOPED_SWITCH no_jtag_export("ztk_allow_jtag_export", "off");
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(design.export_partition("child", false));
    EXPECT_TRUE(messages.has(EZTK_ZIC_EXPORT_JTAG_DEBUG_MODULE.number())) << messages.text();
}

TEST(PartitionExport, KeypointsAreCutDownToTheExportedPartition)
{
    EXPORTED_DESIGN design;
    design.store({DBM_TYPE_MAP});
    // One register lies in the child and one beside it. The child's export must drop "sib|r" and
    // cut "child|r" down to "r" in both columns.
    write_text_file("db/top.map.kpt", "palvor keypoints 1\nregister\tchild|r\tchild|r\nregister\tsib|r\tsib|r\n");
    ASSERT_TRUE(design.export_partition("child", false));
    unpack(k_archive, "child");
    EXPECT_EQ(read_text_file("child/top.map.zkpt_map"), "palvor keypoints 1\nseparators\t|\t|\nregister\tr\tr\n");

    ASSERT_TRUE(design.export_partition("", false, true, "out/root.zxp"));
    unpack("out/root.zxp", "root");
    // The root needs no cut, so its file is equal to the source, without even the line of
    // separators that the child's file gains.
    EXPECT_EQ(read_text_file("root/top.map.zkpt_map"), read_text_file("db/top.map.kpt")) << "unchanged";
}

TEST(PartitionExport, APlacedRegionGetsEveryAssignmentThatItLacks)
{
    // The settings disagree with the placement on width and origin and give no height. The fit
    // puts the region at X2_Y1 with width 2 and height 3, and those values must win.
    EXPORTED_DESIGN design("[region r]\nXR_WIDTH = 1\nXR_ORIGIN = X9_Y9\nXR_MEMBER child\n");
    design.add_region(1, "r", 2, 1, 2, 3);
    design.store();
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("")) << messages.text();
    EXPECT_FALSE(messages.has(WZTK_ZIC_EXPORT_POST_FIT_NO_TESSEL_REGIONS.number()));
    unpack(k_archive, "unpacked");
    HDB_CMP_ACTION_PT_INSTANCE* exported = nullptr;
    ASSERT_TRUE(DRL_BIND("hierarchy_exchange", hdbx_drl_hdbx_read)(FIO_PATH("unpacked/top.cmp.hdbx"), &exported));
    // The reader hands over a plain pointer, so it is taken into ownership before any check can
    // leave the test.
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> owned(exported);
    const HDB_SECTION* region = nullptr;
    for (const HDB_SECTION* section : owned->get_all_sections())
        if (section->get_type() == ACF_SECTION_REGION && section->get_name() == "r")
            region = section;
    ASSERT_NE(region, nullptr);
    // Width and origin replace the values from the settings, 1 and X9_Y9, while the height is new.
    // The wrong start values make sure that a mere copy of the settings fails.
    const std::pair<ACF_VARIABLE_TYPE_ENUM, std::string> expected[] = {
        {ACF_XR_WIDTH, "2"}, {ACF_XR_HEIGHT, "3"}, {ACF_XR_ORIGIN, "X2_Y1"}};
    for (const auto& [variable, value] : expected) {
        ASSERT_NE(region->find_assignment(variable), nullptr) << variable;
        EXPECT_EQ(region->find_assignment(variable)->get_value_str(), value) << variable;
    }
    // The settings hold none of these three, so the export must create them. Only their presence
    // is checked, not their values.
    for (const ACF_VARIABLE_TYPE_ENUM created : {ACF_XR_AUTOSIZE, ACF_XR_STATE, ACF_XR_MEMBER_STATE})
        EXPECT_NE(region->find_assignment(created), nullptr) << created;
}

TEST(PartitionExport, PostFitLogicInTheSynthesisPassLeavesAnArchiveOfTheFit)
{
    EXPORTED_DESIGN design;
    // Marked as logic of the fit, this atom spoils the synthesis pass but not the pass of the fit,
    // so the export as a whole still succeeds.
    design.atoms.find("child|c")->set_bit(CDB_ATOM_BITS_POST_FIT);
    design.store();
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("child")) << messages.text();
    EXPECT_TRUE(messages.has(WZTK_ZIC_EXPORT_SYNTH_FOUND_POST_FIT.number()));
    EXPECT_TRUE(messages.has(WZTK_ZIC_EXPORT_POST_FIT_ONLY_OK.number()));
    const std::vector<std::string> files = unpack(k_archive, "unpacked");
    EXPECT_THAT(files, testing::Contains("top.cmp.atm"));
    // The archive must not hold a synthesis netlist beside the good one of the fit, as the failed
    // pass has nothing to deliver.
    EXPECT_THAT(files, testing::Not(testing::Contains("top.map.atm")));
}

TEST(PartitionExport, ADebugNodeOfAGrandchildGetsAPortAtTheExportRoot)
{
    EXPORTED_DESIGN design;
    design.atoms.lut("child|grand|node|logic");
    // The port's name follows a pattern: "jtag.bp.", then the node's name, then the name of the
    // connection. For node "node" and connection "tdi" this gives "jtag.bp.node_tdi" inside
    // "child|grand".
    CDB_ATOM_NODE* inner = design.atoms.add(CDB_ATOM_BOUNDARY_PORT_ENUM, "child|grand|jtag.bp.node_tdi");
    inner->set_bit(CDB_ATOM_BITS_INPUT);
    design.atoms.out(inner, DB_DATA_OUT);
    design.repartition();
    design.store({DBM_TYPE_MAP});
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::open_current_database(TEST_COMPILE::REVISION, true));
    SCI_INSTANCE_BUILDER::add_node_instance(
        {.short_hpath = "child|grand|node",
         .connections = {{.name = "tdi", .type = SCI_INSTANCE_BUILDER::HUB_DRIVES_NODE}}});
    ASSERT_TRUE(SCI_INSTANCE_BUILDER::write_current_database());

    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("child", false)) << messages.text();
    unpack(k_archive, "unpacked");
    // The new port at the export root carries the node's path below that root: "grand|node" with
    // "tdi" becomes "grand_node_tdi", the separator turned into an underscore. The grandchild's
    // own port stays beside it.
    EXPECT_THAT(atoms_of("unpacked/top.map.atm"),
                testing::IsSupersetOf({"jtag.bp.grand_node_tdi", "grand|jtag.bp.node_tdi"}));
}

// The fit was never stored. With synthesis asked for too, the loss is a warning and the archive
// holds synthesis alone; with the fit alone nothing is left to export and the call fails.
TEST(PartitionExport, AMissingDatabaseOfTheFitLeavesTheSynthesisOrNothing)
{
    EXPORTED_DESIGN design;
    design.store({DBM_TYPE_MAP});
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(design.export_partition("child")) << messages.text();
    EXPECT_EQ(messages.numbers().front(), WZTK_ZIC_EXPORT_POST_FIT_MISSING.number());

    messages.clear();
    ZTK_ZIC_EXPORT fit_only(gen_get_project_dir_path(), TEST_COMPILE::REVISION, TEST_COMPILE::REVISION);
    // Differs from the defaults of export_partition() only in its fourth argument, which leaves
    // out the synthesis pass.
    EXPECT_FALSE(fit_only.work(k_archive, "child", true, false, true, true, true, false, true));
    // Exactly these two messages, in this order: first the cause, then the result that no netlist
    // remains.
    EXPECT_THAT(messages.numbers(),
                ElementsAre(EZTK_ZIC_EXPORT_NO_DATABASE.number(), EZTK_ZIC_EXPORT_NO_NETLIST_SPECIFIED.number()));
}

// Calls the writers directly, without the exporter around them, so that one pass can be made to
// fail at one file. The flattening writer works from the whole revision and the other from the
// child's own databases, so both sets are prepared first.
TEST(PartitionExport, AFileThatCannotBeWrittenFailsItsPassAndIsNamed)
{
    EXPORTED_DESIGN design;
    design.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
    design.finish_fit();
    design.store();
    // Everything that either writer carries, for the whole revision and for the child on its own.
    write_text_file("db/compiled_partitions/top.child.map.dpi",
                    "# Partition information of synthesis\nversion 1\npartition 1 blackbox 0 child\nend\n");
    write_text_file("db/compiled_partitions/top.child.map.amm", "connections");
    write_text_file("db/top.map.kpt", "palvor keypoints 1\nregister\tchild|r\tchild|r\n");
    const IDU_PARTITION* child =
        IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_name("child");
    // Both stages are needed, because the table below runs the writer without flattening once
    // after synthesis and once after the fit.
    for (const char* stage : {DBM_TYPE_MAP, DBM_TYPE_CMP}) {
        ASSERT_TRUE(ZTK_DB_UTIL::write_hdb(child, stage, design.compile.cap()));
        ASSERT_TRUE(ZTK_DB_UTIL::write_cdb(child, stage, design.compile.chip()));
    }
    // Constraints without any route suffice: what counts is that the child has a file of them to
    // carry.
    const RCF_INTERFACE_WRAPPER no_routes;
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(ZTK_DB_UTIL::get_filename(child, DBM_TYPE_CMP), &no_routes));

    struct CASE {
        const char* name;
        bool flatten;
        bool post_fit;
        const char* blocked; ///< a folder stands where this file of the pass goes
        const char* named;   ///< the file that the failure names
    };
    // The first flag picks the writer and the second the stage, so files of "top.map" are blocked
    // in synthesis passes and "top.cmp.rcf" in those of the fit.
    const CASE cases[] = {
        {"partition information", true, false, "top.map.dpi", "top.map.dpi"},
        {"keypoints", true, false, "top.map.zkpt_map", "top.map"},
        {"routing constraints", true, true, "top.cmp.rcf", "top.cmp.rcf"},
        {"black-boxed partition information", false, false, "top.map.dpi", "top.map.dpi"},
        {"partition's own file", false, false, "top.map.amm", "top.map.sci"},
        {"partition's routing constraints", false, true, "top.cmp.rcf", "top.cmp.rcf"},
    };
    // A pass of the child into the folder, with routing after the fit.
    const auto pass_settings = [](const std::string& folder, bool flatten, bool post_fit) {
        // A pass serves one stage, so the flag for synthesis is the opposite of the one for the
        // fit, and routing goes along with the fit.
        return ZTK_ZIC_EXPORT_SETTINGS{.export_file = k_archive,
                                       .partition_name = "child",
                                       .partition_hpath = "child",
                                       .tmp_dir = folder,
                                       .revision = TEST_COMPILE::REVISION,
                                       .post_synth = !post_fit,
                                       .post_fit = post_fit,
                                       .routing = post_fit,
                                       .compress = true,
                                       .flatten = flatten};
    };
    int index = 0;
    for (const CASE& test : cases) {
        const std::string folder = fmt::format("pass{}", index++);
        // A folder already bearing the file's name makes opening that file for writing fail,
        // whatever the rights of the user who runs the test. Each case has its own folder, so one
        // obstacle never meets another pass.
        ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(folder + "/" + test.blocked));
        // Declared before the writer, which receives its address, so the settings are destroyed
        // after the writer.
        ZTK_ZIC_EXPORT_SETTINGS settings = pass_settings(folder, test.flatten, test.post_fit);
        std::unique_ptr<ZTK_ZIC_EXPORT_BASE_WRITER> writer;
        if (test.flatten)
            writer = std::make_unique<ZTK_ZIC_EXPORT_FLATTEN_WRITER>(&settings);
        else
            writer = std::make_unique<ZTK_ZIC_EXPORT_UNFLATTEN_WRITER>(&settings);
        CAPTURED_MESSAGES messages;
        EXPECT_FALSE(writer->write()) << test.name;
        // One blocked file must count as one error, not once more on each level that passes the
        // failure on.
        EXPECT_EQ(writer->get_error_count(), 1) << test.name;
        EXPECT_THAT(messages.text_of(EZTK_ASCII_WRITE_FAILURE.number()), testing::HasSubstr(folder + "/" + test.named))
            << test.name << "\n"
            << messages.text();
    }

    // With nothing in the way, the partition's own pass of the fit carries its routing constraints.
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir("clean"));
    // The counterpart to the last row of the table: the same writer and stage with no obstacle. It
    // shows that the failures above come from the blocked file and not from the prepared
    // databases.
    ZTK_ZIC_EXPORT_SETTINGS settings = pass_settings("clean", false, true);
    ZTK_ZIC_EXPORT_UNFLATTEN_WRITER writer(&settings);
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(writer.write()) << messages.text();
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists("clean/top.cmp.rcf"));
}

// The two rounds differ only in the list of debug nodes. If the hub also serves a node outside the
// analyser it stays as a black box, otherwise it goes completely.
TEST(PartitionExport, TheLogicAnalyserGoesAndItsHubIsBlackBoxedUnlessItServesOnlyTheAnalyser)
{
    struct CASE {
        std::vector<std::string> debug_nodes;
        bool hub_stays;
    };
    // "t" is an atom of the top and belongs to no analyser partition, so it is what keeps the hub
    // in the first round.
    const CASE cases[] = {{{"la1|n", "la2|n", "t"}, true}, {{"la1|n", "la2|n"}, false}};
    for (const CASE& test : cases) {
        EXPORTED_DESIGN design("[partition la1]\nPARTITION_INSTANCE la1\nPARTITION_TYPE = SIGNAL_ANALYSER\n"
                               "[partition la2]\nPARTITION_INSTANCE la2\nPARTITION_TYPE = SIGNAL_ANALYSER\n"
                               "[partition hub]\nPARTITION_INSTANCE hub\n");
        HDB_SECTION* hub_section = design.compile.cap()->find_section(ACF_SECTION_DEBUG_HUB);
        hub_section->create_assignment({.variable = ACF_DEBUG_HUB_ENTITY, .value = "hub_ent"});
        hub_section->create_assignment({.variable = ACF_DEBUG_HUB_INSTANCE, .value = "hub"});
        // The hub is recorded by entity and by instance. The name "hub" therefore gets a source
        // component with the same entity name, "hub_ent", so that the two records agree.
        design.compile.name("hub")->set_source_component(design.compile.cap()->create_source_component("hub_ent"));
        CDB_ATOM_NODE* hub_port = design.atoms.add(CDB_ATOM_BOUNDARY_PORT_ENUM, "hub|out");
        hub_port->set_bit(CDB_ATOM_BITS_OUTPUT);
        // The hub's logic reaches the outside through its port "hub|out" alone; both taps and
        // their tables hang on this one output.
        design.atoms.connect(design.atoms.out(design.atoms.lut("hub|h")), hub_port, DB_DATA_IN);
        CDB_ATOM_OTERM* hub = design.atoms.out(hub_port, DB_DATA_OUT);
        // The analyser's taps are ports of its partitions that the hub drives.
        for (const char* analyser : {"la1", "la2"}) {
            CDB_ATOM_NODE* tap = design.atoms.add(CDB_ATOM_BOUNDARY_PORT_ENUM, fmt::format("{}|tap", analyser));
            tap->set_bit(CDB_ATOM_BITS_TAP);
            tap->set_bit(CDB_ATOM_BITS_INPUT);
            design.atoms.connect(hub, tap, DB_DATA_IN);
            design.atoms.lut(fmt::format("{}|n", analyser), {design.atoms.out(tap, DB_DATA_OUT)});
        }
        // Hub, taps and tables were all added after the constructor had activated the partitions,
        // so they must be found again before the store.
        design.repartition();
        design.store({DBM_TYPE_MAP});
        ASSERT_TRUE(SCI_INSTANCE_BUILDER::open_current_database(TEST_COMPILE::REVISION, true));
        for (const std::string& node : test.debug_nodes)
            SCI_INSTANCE_BUILDER::add_node_instance({.short_hpath = node});
        ASSERT_TRUE(SCI_INSTANCE_BUILDER::write_current_database());

        CAPTURED_MESSAGES messages;
        ASSERT_TRUE(design.export_partition("", false)) << messages.text();
        unpack(k_archive, "unpacked");
        const std::set<std::string> exported = atoms_of("unpacked/top.map.atm");
        EXPECT_THAT(exported, testing::Contains("t")) << test.hub_stays;
        // The analysers' atoms and the hub's inner logic must be gone in both rounds; only the
        // atom that stands for the hub may differ.
        for (const std::string& atom : exported) {
            EXPECT_FALSE(atom.starts_with("la1|") || atom.starts_with("la2|")) << atom;
            EXPECT_FALSE(atom.starts_with("hub|")) << atom << ": the hub's logic goes in either case";
        }
        // A black-boxed hub leaves one atom in its place.
        EXPECT_EQ(exported.contains("hub_ent:hub") || exported.contains("hub"), test.hub_stays)
            << testing::PrintToString(exported);
        // The next round unpacks into the same folder, and nothing from this one may be left to be
        // read by mistake.
        FIO_FILE_SYSTEM::remove_files("unpacked/*");
    }
}

// The fit of the whole design marks all four tiles as used. An export must work them out afresh
// from the routes that it takes along.
TEST(PartitionExport, ThePowerTilesInUseAreThoseThatTheExportedRoutingPasses)
{
    EXPORTED_DESIGN design;
    design.device.set_traits({DEV_FAMILY_TRAIT_HAS_ROUTING_CONSTRAINTS});
    // Column x of the LABs is tile x - 1. The whole design's fit used every tile.
    constexpr int k_tiles = 4;
    // Each tile is one column wide and three rows high. They are added from left to right, so the
    // column fixes the tile's number.
    for (int x = 1; x <= k_tiles; ++x)
        design.device.place().get_back_bias_region_info()->add_tile(GEN_RECT{x, 1, 1, 3});
    CDB_PWR_TILE_SETTING_INFO* tiles = design.compile.chip()->get_pwr_tile_setting_info();
    tiles->init_tiles(k_tiles);
    for (int tile = 0; tile < k_tiles; ++tile)
        tiles->set_tile_is_used(tile, true);
    // Adds a wire in the given column and routes the A input of the sink's table over it, so each
    // call ties one connection to one tile.
    const auto route_through = [&](const char* sink, int x) {
        const DEV_GLOBAL_ID wire = design.device.add_wire({.element = DEV_ELEMENT_ROW_WIRE, .x = x, .y = 1});
        design.atoms.route(design.atoms.find(sink)->get_input_term_by_type(DB_DATA_A), {{CDB_RE_WIRE_ENUM, wire}});
    };
    route_through("child|grand|g", 2); // within the export
    route_through("child|c", 3);       // into it from the top
    route_through("sib|s", 4);         // beside it
    // The routes are laid before the fit is finished and stored, so the databases that the export
    // reads contain them.
    design.finish_fit();
    design.store();
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("child", true, true, k_archive, true)) << messages.text();
    unpack(k_archive, "unpacked");
    std::vector<bool> used;
    atoms_of("unpacked/top.cmp.atm", &used);
    // Column 2 is tile 1, and its route from "child|c" to "child|grand|g" lies within the export.
    // Tile 2 carries only the route that comes in from "t" and tile 3 only the sibling's, so both
    // are unused, and no route passes tile 0.
    EXPECT_THAT(used, ElementsAre(false, true, false, false));
}
