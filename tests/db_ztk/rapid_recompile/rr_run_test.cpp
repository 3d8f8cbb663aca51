/*
 * Runs the whole rapid recompile on small designs stored on disk. RR_DESIGN writes one netlist in
 * three stages, the previous synthesis, the fit made from it and the new synthesis, with edits
 * between them; a ZTK_RR_UTILITY then compares them and writes a hybrid netlist, which is the old
 * fit with the change merged in, or the new synthesis when too much changed. The tests read that
 * file back, or look at the report table and at captured debug lines. Others take the parts by
 * themselves: the database with its shared name trees, the legalizer and the dummy boundaries.
 */
#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_legalizer.h"
#include "db/ztk/rapid_recompile/ztk_rr_report.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "db/ztk/ztk_db_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"
#include "platform/report/rdb_table.h"
#include "platform/route_constraints/rcf_db_manager.h"

#include <optional>
#include <tuple>

namespace {

// Twenty cells and the two atoms of the input pin make the 22 nodes that the report texts below
// count. Another number here shifts the percentages that are held against the 95% threshold.
constexpr int k_num_luts = 20;

// A chain of logic cells in the partition "core", fitted once, with the databases that a rapid recompile reads.
struct RR_DESIGN : FITTED_DESIGN {
    RR_DESIGN() : FITTED_DESIGN("[partition core]\nPARTITION_INSTANCE core")
    {
        CDB_ATOM_OTERM* signal = atoms.input_pin("core|in").signal;
        // Cell i reads cell i - 1, and l0 reads the pin. Mask 0x5555 has the bits set where input
        // A is 0, so each cell of the chain inverts.
        for (int i = 0; i < k_num_luts; ++i) {
            luts.push_back(atoms.lut(fmt::format("core|l{}", i), {signal}, 0x5555));
            signal = atoms.out(luts.back());
        }
    }

    const IDU_PARTITION* core() const
    {
        return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_name("core");
    }
    // Stores the netlist and its name tree as they are in memory at this moment, so a test makes
    // the stages of a compile by changing one design between calls. Both files are needed: a
    // database whose name tree is missing does not load.
    void write_stage(const char* stage) const
    {
        ASSERT_TRUE(ZTK_DB_UTIL::write_cdb(core(), stage, compile.chip()));
        ASSERT_TRUE(ZTK_DB_UTIL::write_hdb(core(), stage, compile.cap()));
    }
    // The previous fit and the synthesis that it came from, then the new synthesis after `edit`.
    template <class EDIT>
    void write_compiles(EDIT edit)
    {
        // The order carries the meaning: the fit and the previous synthesis are stored alike
        // before `edit` runs, so the new synthesis alone shows the change. The constraints file is
        // empty yet present; load_rcf gives false in a test that leaves it out.
        write_stage(DBM_TYPE_CMP);
        write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(core(), DBM_TYPE_CMP)), "");
        write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
        edit();
        write_stage(DBM_TYPE_MAP);
    }
    int netlist_size() const { return compile.netlist()->size(); }

    std::vector<CDB_ATOM_NODE*> luts;
};

// As in a compile, the report's table is set once in the process; each test reads the rows that it added.
RDB_TABLE_OBJECT& report_table()
{
    // Both statics are initialised at the first call, so the table is handed over once and
    // outlives the tests that read it.
    static RDB_TABLE_OBJECT table("Rapid Recompile");
    [[maybe_unused]] static const bool is_set = ZTK_RR_REPORT::set_table(&table);
    return table;
}

std::vector<std::string> row_texts(const RDB_TABLE_OBJECT& table, int index)
{
    std::vector<std::string> texts;
    for (const RDB_TABLE_ELEMENT& cell : table.get_row(index))
        texts.push_back(cell.get_string());
    return texts;
}

} // namespace

TEST(RapidRecompileRun, AnUnchangedDesignWritesThePreviousFitAndReportsItWhole)
{
    RR_DESIGN design;
    design.write_compiles([] {});
    RDB_TABLE_OBJECT& table = report_table();
    // Earlier tests may have added rows, so this test's row is found by the count taken before the
    // run.
    const int row = table.get_number_of_rows();
    {
        ZTK_RR_UTILITY utility(design.core());
        EXPECT_TRUE(utility.diff_and_write_hybrid_netlist());
        const int nodes = design.netlist_size();
        // With no change the four counts agree, as each node of the netlist is also counted among
        // the valid FIBs.
        for (const auto data : {ZTK_RR_UTILITY::RR_NUM_NODES, ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES,
                                ZTK_RR_UTILITY::RR_NUM_FIBS, ZTK_RR_UTILITY::RR_NUM_VALID_FIBS})
            EXPECT_EQ(utility.get_int_data(data), nodes) << data;
        EXPECT_EQ(utility.get_int_data(ZTK_RR_UTILITY::RR_NUM_CHANGED_NODES), 0);
        // The host is given the tree that the netlist was written with, once, which names what the file names.
        const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names = utility.take_hybrid_names();
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(utility.take_hybrid_names(), nullptr);
        // Reading the file back gives a second tree to compare id by id; an id without a name in
        // one tree must be without one in the other.
        const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> written =
            ZTK_DB_UTIL::read_hdb(design.core(), DBM_TYPE_FITTER_RR_CURRENT, nullptr);
        ASSERT_NE(written, nullptr);
        ASSERT_EQ(names->get_next_iname_id(), written->get_next_iname_id());
        for (HDB_NAME_ID id = 0; id < written->get_next_iname_id(); ++id) {
            const HDB_INSTANCE_NAME* given = names->get_instance_name(id);
            const HDB_INSTANCE_NAME* read = written->get_instance_name(id);
            ASSERT_EQ(given == nullptr, read == nullptr) << id;
            if (read) {
                EXPECT_EQ(given->get_short_hpath(), read->get_short_hpath()) << id;
            }
        }
    }
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_FITTER_RR_CURRENT));
    // For this design the text is "100.00% (22 / 22)". The table is read after the utility's scope
    // has closed, so that a row added at its end counts too.
    const std::string whole = fmt::format("100.00% ({0} / {0})", design.netlist_size());
    ASSERT_EQ(table.get_number_of_rows(), row + 1);
    EXPECT_THAT(row_texts(table, 0), testing::ElementsAre("Partition", "Status", "Matched Nodes", "Preserved Nodes",
                                                          "Preserved Reference Points"));
    EXPECT_THAT(row_texts(table, row), testing::ElementsAre("core", "Engaged", whole, whole, whole));
}

TEST(RapidRecompileRun, TooLargeAChangeWritesTheNewSynthesisWithItsReason)
{
    RR_DESIGN design;
    // Two of the 22 nodes change, which leaves 20, or 90.91%. That is under the 95% that the run
    // asks for, so it gives up on merging and keeps nothing of the fit.
    design.write_compiles([&] {
        for (int i = 0; i < k_num_luts / 10; ++i)
            design.luts[i]->set(CGA_LUTMASK_SUM, {4, 0xAAAA});
    });
    RDB_TABLE_OBJECT& table = report_table();
    const int row = table.get_number_of_rows();
    {
        ZTK_RR_UTILITY utility(design.core());
        // Giving up is no failure: the call returns true, and a netlist is still written for the
        // fitter.
        EXPECT_TRUE(utility.diff_and_write_hybrid_netlist());
        EXPECT_EQ(utility.get_int_data(ZTK_RR_UTILITY::RR_NUM_CHANGED_NODES), k_num_luts / 10);
        EXPECT_EQ(utility.get_int_data(ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES), 0);
        EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().get_reason_text(design.core()),
                  "Post-Synthesis preservation 90% below threshold: 95%");
    }
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_FITTER_RR_CURRENT));
    // The matched nodes are reported all the same, while nothing is preserved and the reference
    // points have no figure.
    EXPECT_THAT(row_texts(table, row),
                testing::ElementsAre("core", "Disengaged", "90.91% (20 / 22)", "0.00% (0 / 22)", "n/a"));
}

TEST(RapidRecompileRun, OneChangedCellIsMergedIntoThePreviousFitWhichKeepsEverythingElse)
{
    RR_DESIGN design;
    // The synthesis is stored before anything is placed, the fit after it with places and post-fit
    // bits, and the new synthesis once those are taken away again.
    design.write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
    for (int i = 0; i < k_num_luts; ++i) {
        // Columns 1 to 4 and rows 1 to 3 give 12 locations for 20 cells, so l0 and l12 share one;
        // l5, the changed cell, goes to column 2, row 2.
        design.place(design.luts[i], 1 + i % 4, 1 + (i / 4) % 3);
        design.luts[i]->set_bit(CDB_ATOM_BITS_POST_FIT);
    }
    // The locations are copied out now because the cells in memory lose theirs before the new
    // synthesis is stored.
    std::map<std::string, std::uint32_t> fitted;
    for (const CDB_ATOM_NODE* lut : design.luts)
        fitted[lut->get_string_hpath()] = lut->get_location_index();
    design.write_stage(DBM_TYPE_CMP);
    write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)), "");
    for (CDB_ATOM_NODE* lut : design.luts) {
        lut->clear_location();
        lut->clear_bit(CDB_ATOM_BITS_POST_FIT);
    }
    constexpr int k_changed = 5;
    // One change among 22 nodes leaves 21, or 95.45%, just over the 95% threshold, so the run
    // merges.
    design.luts[k_changed]->set(CGA_LUTMASK_SUM, {4, 0xAAAA});
    design.write_stage(DBM_TYPE_MAP);

    {
        ZTK_RR_UTILITY utility(design.core());
        ASSERT_TRUE(utility.diff_and_write_hybrid_netlist());
        EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().get_reason_text(design.core()), "Engaged");
        EXPECT_EQ(utility.get_int_data(ZTK_RR_UTILITY::RR_NUM_CHANGED_NODES), 1);
        EXPECT_EQ(utility.get_int_data(ZTK_RR_UTILITY::RR_NUM_NODES), design.netlist_size());
    }
    // The checks read the written file and not the utility's memory. Names are asked for between
    // open_cap_inst and close_cap_inst.
    ZTK_RR_DATABASE hybrid(design.core());
    ASSERT_TRUE(hybrid.load(DBM_TYPE_FITTER_RR_CURRENT, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
    hybrid.open_cap_inst();
    int num_luts = 0;
    for (const CDB_ATOM_NODE* node : hybrid.get_netlist()->nodes()) {
        const std::string name = node->get_string_hpath();
        // Dummy boundaries help the merge while it runs and must be gone from the file.
        EXPECT_EQ(name.find("rr_dummyFIB"), std::string::npos) << name;
        if (!node->is_lcell_comb())
            continue;
        ++num_luts;
        if (name == design.luts[k_changed]->get_string_hpath()) {
            EXPECT_EQ(node->get_or(CGA_LUTMASK_SUM, {}).get_value(), 0xAAAAu);
            EXPECT_FALSE(ZTK_RR_UTILITY::is_post_fit_atom(node));
            // The replaced cell starts where its predecessor was.
            EXPECT_EQ(node->get_location_index(), fitted.at(name));
        } else {
            EXPECT_TRUE(ZTK_RR_UTILITY::is_post_fit_atom(node)) << name;
            EXPECT_EQ(node->get_location_index(), fitted.at(name)) << name;
        }
    }
    // The loop would accept a netlist with cells missing, so it is the count that proves that none
    // was lost or doubled.
    EXPECT_EQ(num_luts, k_num_luts);
    hybrid.close_cap_inst();
}

// The host is given the places of the hybrid netlist as the written file holds them, with the entry of the netlist.
TEST(RapidRecompileRun, TheHostIsGivenThePlacesThatTheFileHolds)
{
    RR_DESIGN design;
    // Three cells share one location, which still makes three stored places, one for each placed
    // atom.
    for (int lut = 0; lut < 3; ++lut)
        design.place(design.luts[lut], 1, 1);
    design.write_compiles([] {});
    ZTK_RR_UTILITY utility(design.core());
    ASSERT_TRUE(utility.diff_and_write_hybrid_netlist());
    const std::optional<CDB_STORED_PLACES> given = utility.take_hybrid_places();
    ASSERT_TRUE(given.has_value());
    // The places can be taken once; a second call gives an empty optional.
    EXPECT_FALSE(utility.take_hybrid_places().has_value());
    const CDB_STORED_PLACES read = cdb_load_chip_places(ZTK_DB_UTIL::get_filename(
        design.core(), DBM_TYPE_FITTER_RR_CURRENT, dbm_get_segment_extension(DBM_SEGMENT::NETLIST)));
    ASSERT_TRUE(given->has_netlist && read.has_netlist);
    ASSERT_EQ(given->places.size(), 3u);
    ASSERT_EQ(given->places.size(), read.places.size());
    for (std::size_t place = 0; place < read.places.size(); ++place) {
        // Places are compared by position, so their order has to agree with the file as well.
        const CDB_STORED_PLACE& mine = given->places[place];
        const CDB_STORED_PLACE& theirs = read.places[place];
        EXPECT_EQ(std::tuple(mine.id, mine.type, mine.name_id, mine.element, mine.index, mine.is_post_fit),
                  std::tuple(theirs.id, theirs.type, theirs.name_id, theirs.element, theirs.index, theirs.is_post_fit))
            << place;
    }
    EXPECT_EQ(given->chip->get_device_name(), read.chip->get_device_name());
}

TEST(RapidRecompileRun, WithoutThePreviousSynthesisNothingIsWritten)
{
    RR_DESIGN design;
    design.write_stage(DBM_TYPE_CMP);
    // A result of an earlier run is put there first: the run that lacks its input must also remove
    // it, or a later step could take the old netlist for a new one.
    design.write_stage(DBM_TYPE_FITTER_RR_CURRENT);
    ZTK_RR_UTILITY utility(design.core());
    EXPECT_FALSE(utility.diff_and_write_hybrid_netlist());
    EXPECT_FALSE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_FITTER_RR_CURRENT));
}

// A name that two atoms share leaves no atom of the last fit that the change can be told apart from.
TEST(RapidRecompileRun, TwoAtomsOfOneNameEndTheRun)
{
    RR_DESIGN design;
    // The second core|l3 reads l0 and not l2, but the check goes by the name alone.
    design.atoms.lut("core|l3", {design.atoms.out(design.luts[0])}, 0x5555);
    design.write_compiles([] {});
    EXPECT_DEATH(ZTK_RR_UTILITY(design.core()).diff_and_write_hybrid_netlist(), "name_is_unique");
}

// Names that differ may still write one path: a level whose unit holds a colon reads as another level's entity and
// unit.
TEST(RapidRecompileRun, TwoAtomsOfOnePathEndTheRun)
{
    RR_DESIGN design;
    HDB_INSTANCE_NAME* of_entity = design.luts[1]->get_instance_name();
    // With its component set to "odd", l1 writes its level as "odd:l1"; the sibling made below has
    // that whole text as its unit name and no component set.
    of_entity->set_source_component(design.compile.cap()->create_source_component("odd"));
    const std::string path = of_entity->get_short_hpath();
    HDB_INSTANCE_NAME* parent = of_entity->get_parent();
    design.luts[2]->set_instance_name(parent->create_child("odd:" + std::string(of_entity->get_unit_name())));
    // Guards the set-up: if the two paths differed, the run below would have no duplicate to find.
    ASSERT_EQ(design.luts[2]->get_instance_name()->get_short_hpath(), path);
    design.write_compiles([] {});
    EXPECT_DEATH(ZTK_RR_UTILITY(design.core()).diff_and_write_hybrid_netlist(), "name_is_unique");
}

TEST(RapidRecompileDatabase, AWriteThatFailsIsReported)
{
    RR_DESIGN design;
    design.write_stage(DBM_TYPE_CMP);
    ZTK_RR_DATABASE db(design.core());
    ASSERT_TRUE(db.load(DBM_TYPE_CMP, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
    // No constraints file was written for this stage, so there is none to load.
    EXPECT_FALSE(db.load_rcf());
    // A folder where the chip entry's file belongs cannot be replaced by the file.
    const std::string chip = ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_FITTER_RR_CURRENT, "cdb");
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(chip));
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(db.write(DBM_TYPE_FITTER_RR_CURRENT));
    EXPECT_THAT(messages.text(), testing::HasSubstr(chip));
    // The name tree, written after it, is not put in place either.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(ZTK_DB_UTIL::get_hdb_filename(design.core(), DBM_TYPE_FITTER_RR_CURRENT)));
    // The failure belongs to the one stage whose file is blocked; the same database can still be
    // written to another.
    EXPECT_TRUE(db.write(DBM_TYPE_MAP));
}

TEST(RapidRecompileDatabase, AHalfLoadedDatabaseReleasesWhatItHolds)
{
    RR_DESIGN design;
    // The netlist is stored without its name tree, so the load below gets its chip entry and then
    // fails.
    ASSERT_TRUE(ZTK_DB_UTIL::write_cdb(design.core(), DBM_TYPE_CMP, design.compile.chip()));
    {
        ZTK_RR_DATABASE db(design.core());
        EXPECT_FALSE(db.load(DBM_TYPE_CMP, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
        // The chip entry is already held when the load fails, and the database ends in that state
        // at the close of this scope.
        EXPECT_NE(db.get_chip(), nullptr);
    }
    ZTK_RR_DATABASE db(design.core());
    design.write_stage(DBM_TYPE_MAP);
    ASSERT_TRUE(db.load(DBM_TYPE_MAP, ZTK_RR_FIB_MANAGER::CMAP_NETLIST));
    // A database is loaded once; a second load would replace the chip entry that it still holds.
    EXPECT_INTERNAL_ERROR(db.load(DBM_TYPE_MAP, ZTK_RR_FIB_MANAGER::CMAP_NETLIST), "ZTK", "m_chip == NULL");
}

TEST(RapidRecompileDatabase, AReadOnlyTreeIsSharedInAScopeWhileItsFileStaysTheSame)
{
    RR_DESIGN design;
    design.write_stage(DBM_TYPE_MAP);
    using USE = ZTK_RR_DATABASE::NAME_TREE_USE;
    const auto load = [&](ZTK_RR_DATABASE* db, USE use) {
        ASSERT_TRUE(db->load(DBM_TYPE_MAP, ZTK_RR_FIB_MANAGER::CMAP_NETLIST, use));
    };
    ZTK_RR_DATABASE outside(design.core());
    // Loaded before the scope exists, this tree is not among the shared ones.
    load(&outside, USE::READ_ONLY);
    const ZTK_RR_SHARED_NAME_TREES_SCOPE scope;
    // Declared after the scope, these databases are destroyed before it, while the scope that
    // shares their trees still exists.
    ZTK_RR_DATABASE first(design.core()), second(design.core()), changed(design.core()), rewritten(design.core());
    load(&first, USE::READ_ONLY);
    load(&second, USE::READ_ONLY);
    // A run that will change its tree gets one of its own, so that its edits do not reach first
    // and second.
    load(&changed, USE::CHANGED);
    EXPECT_EQ(first.get_cap(), second.get_cap());
    EXPECT_NE(first.get_cap(), outside.get_cap());
    EXPECT_NE(first.get_cap(), changed.get_cap());
    // Each database has a netlist of its own, whose names the shared tree holds.
    EXPECT_NE(first.get_netlist(), second.get_netlist());
    // A file written anew is another file, whatever its name.
    design.write_stage(DBM_TYPE_MAP);
    load(&rewritten, USE::READ_ONLY);
    EXPECT_NE(rewritten.get_cap(), first.get_cap());
}

TEST(RapidRecompileDatabase, AHandedOverTreeGoesToTheFirstRunThatChangesItsFileAlone)
{
    RR_DESIGN design;
    design.write_stage(DBM_TYPE_CMP);
    using USE = ZTK_RR_DATABASE::NAME_TREE_USE;
    const auto load = [&](ZTK_RR_DATABASE* db, USE use) {
        ASSERT_TRUE(db->load(DBM_TYPE_CMP, ZTK_RR_FIB_MANAGER::PFIT_NETLIST, use));
    };
    ZTK_RR_SHARED_NAME_TREES_SCOPE scope;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> handed = ZTK_DB_UTIL::read_hdb(design.core(), DBM_TYPE_CMP, nullptr);
    ASSERT_NE(handed, nullptr);
    // The address is kept before the move, as the test recognises the tree by it later.
    const HDB_CMP_ACTION_PT_INSTANCE* tree = handed.get();
    scope.hand_over(design.core(), DBM_TYPE_CMP, std::move(handed));
    ZTK_RR_DATABASE reader(design.core()), first(design.core()), second(design.core());
    // A reader comes first and must not use up the handed-over tree, which is meant for a run that
    // changes its names.
    load(&reader, USE::READ_ONLY);
    load(&first, USE::CHANGED);
    // The handed-over tree is taken by now, so this database gets another one, read from the file.
    load(&second, USE::CHANGED);
    EXPECT_NE(reader.get_cap(), tree);
    EXPECT_EQ(first.get_cap(), tree);
    EXPECT_NE(second.get_cap(), tree);
    EXPECT_NE(second.get_cap(), nullptr);
    first.open_cap_inst();
    // The netlist has to work with the tree that it was given, not just point to it, so a name is
    // looked up through it.
    EXPECT_EQ(first.get_netlist()->build_atom_name_map().count("core|l3"), 1U);
    first.close_cap_inst();
    // A run's own tree may go to the host; a shared one stays with the scope.
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> released = first.release_names();
    EXPECT_EQ(released.get(), tree);
    EXPECT_EQ(first.get_cap(), nullptr);
    EXPECT_EQ(reader.release_names(), nullptr);
    EXPECT_NE(reader.get_cap(), nullptr);
}

TEST(RapidRecompileLegalizer, AnOutputRegisterWithACoreLoadIsUnpackedWithItsInversionInFront)
{
    RR_DESIGN design;
    // This register feeds a pin and a logic cell, kept_reg a pin alone; that difference decides
    // which of the two leaves the output mode.
    CDB_ATOM_NODE* reg = design.atoms.ff("core|out_reg", design.atoms.out(design.luts[0]));
    reg->set_mode(DEV_PHYS_IMPL_IO_OUT_FF);
    // The inversion must not get lost with the move: after the run a cell with "rr_inverted-" in
    // its name drives a data input that is no longer inverted.
    reg->get_input_term_by_type(DB_DATA_IN)->set_invert();
    design.atoms.output_pin("core|out", design.atoms.out(reg));
    design.atoms.lut("core|load", {design.atoms.out(reg)});
    CDB_ATOM_NODE* kept = design.atoms.ff("core|kept_reg", design.atoms.out(design.luts[1]));
    kept->set_mode(DEV_PHYS_IMPL_IO_OUT_FF);
    design.atoms.output_pin("core|kept", design.atoms.out(kept));
    design.write_stage(DBM_TYPE_CMP);

    ZTK_RR_DATABASE db(design.core());
    ASSERT_TRUE(db.load(DBM_TYPE_CMP, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
    db.open_cap_inst();
    EXPECT_TRUE(ZTK_RR_LEGALIZER(design.core(), &db).run());
    const auto by_name = db.get_netlist()->build_atom_name_map();
    const CDB_ATOM_NODE* unpacked = by_name.at("core|out_reg");
    EXPECT_EQ(unpacked->get_mode(), DEV_PHYS_IMPL_LAB_FF);
    EXPECT_FALSE(unpacked->is_placed());
    const CDB_ATOM_ITERM* data = unpacked->get_input_term_by_type(DB_DATA_IN);
    EXPECT_FALSE(data->is_inverted());
    ASSERT_NE(data->get_source_node(), nullptr);
    EXPECT_THAT(data->get_source_node()->get_string_hpath(), testing::HasSubstr("rr_inverted-"));
    EXPECT_EQ(by_name.at("core|kept_reg")->get_mode(), DEV_PHYS_IMPL_IO_OUT_FF);
    db.close_cap_inst();
}

// An ALE of the small device holds a look-up table and the register after it. Of the two whose three outputs leave,
// only the one with a load that the merge brought in is unplaced, and only with the switch on.
TEST(RapidRecompileLegalizer, AnAleWhoseSignalsLeaveForNewLogicIsUnplacedWhole)
{
    RR_DESIGN design;
    const auto add_ale = [&](const std::string& prefix, int y, bool feeds_new_logic) {
        // Three signals leave the pair: the cell's plain output to load1, its carry output to
        // load2 and the register's output to load3. Leaving load1 without a place makes it stand
        // for logic that the merge added.
        CDB_ATOM_NODE* lut = design.place(design.atoms.lut(prefix + "lut", {design.atoms.out(design.luts[0])}), 1, y);
        CDB_ATOM_NODE* reg = design.place(design.atoms.ff(prefix + "reg", design.atoms.out(lut)), 1, y);
        CDB_ATOM_NODE* first_load = design.atoms.lut(prefix + "load1", {design.atoms.out(lut)});
        if (!feeds_new_logic)
            design.place(first_load, 2, y);
        design.place(design.atoms.lut(prefix + "load2", {design.atoms.out(lut, DB_CARRY_OUT)}), 3, y);
        design.place(design.atoms.lut(prefix + "load3", {design.atoms.out(reg)}), 4, y);
    };
    add_ale("core|new_", 1, true);
    add_ale("core|old_", 2, false);
    design.write_stage(DBM_TYPE_CMP);

    // The database is loaded anew in each pass, as the legalizer changes the netlist in memory and
    // the file stays as written.
    for (const bool is_on : {false, true}) {
        cfg_set_value("rr_fix_max_alm_fanout", is_on ? "on" : "");
        ZTK_RR_DATABASE db(design.core());
        ASSERT_TRUE(db.load(DBM_TYPE_CMP, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
        db.open_cap_inst();
        EXPECT_TRUE(ZTK_RR_LEGALIZER(design.core(), &db).run());
        const auto by_name = db.get_netlist()->build_atom_name_map();
        for (const char* name : {"core|new_lut", "core|new_reg"})
            EXPECT_EQ(by_name.at(name)->is_placed(), !is_on) << name;
        // load2 keeps its place even with the switch on, as it is a load of the pair and not part
        // of it.
        for (const char* name : {"core|old_lut", "core|old_reg", "core|new_load2"})
            EXPECT_TRUE(by_name.at(name)->is_placed()) << name;
        db.close_cap_inst();
    }
    // This setting is made without a scoped switch, so it is put back by hand for the tests that
    // follow.
    cfg_set_value("rr_fix_max_alm_fanout", "");
}

TEST(RapidRecompileRun, WhatTheFitterPermutedOrDuplicatedStillBoundsTheChangeButARetimedRegisterDoesNot)
{
    RR_DESIGN design;
    CDB_ATOM_OTERM* a = design.atoms.input_pin("core|a").signal;
    CDB_ATOM_OTERM* b = design.atoms.input_pin("core|b").signal;
    CDB_ATOM_NODE* permuted = design.atoms.lut("core|permuted", {a, b});
    CDB_ATOM_NODE* reg = design.atoms.ff("core|reg", design.atoms.out(permuted));
    CDB_ATOM_NODE* retimed = design.atoms.ff("core|retimed", a);
    design.atoms.lut("core|sink", {design.atoms.out(reg), design.atoms.out(retimed)});
    design.write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
    // The new synthesis differs in l3 alone. It is stored before the fitter's work is imitated, so
    // that none of that work shows in it; l3 then gets its old mask back for the fit.
    design.luts[3]->set(CGA_LUTMASK_SUM, {4, 0xAAAA});
    design.write_stage(DBM_TYPE_MAP);

    // The fit swapped the cell's inputs, copied the register and moved the other one across its logic.
    design.luts[3]->set(CGA_LUTMASK_SUM, {4, 0x5555});
    permuted->swap_input_ports(DB_DATA_A, DB_DATA_B);
    // Makes a copy as the fitter would: its name carries the flag of fitter-made names, its data
    // input is set to `data`, and it gets a load, since a register without one would drive
    // nothing.
    const auto fitter_copy = [&](const CDB_ATOM_NODE* original, const char* suffix, CDB_ATOM_OTERM* data) {
        HDB_INSTANCE_NAME* name = original->get_instance_name()->create_synthesized_name(suffix);
        name->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
        CDB_ATOM_NODE* copy = design.compile.netlist()->add_node(original->clone(name));
        copy->get_input_term_by_type(DB_DATA_IN)->insert_fanin(data);
        design.atoms.out(copy);
        design.atoms.lut(name->get_short_hpath() + "_load", {design.atoms.out(copy)});
        return copy;
    };
    // The copy of reg reads the same cell as reg does, which makes it a simple duplicate. The copy
    // of retimed reads b while retimed reads a, so it holds another value.
    fitter_copy(reg, "1", design.atoms.out(permuted));
    fitter_copy(retimed, "2", b);
    design.write_stage(DBM_TYPE_CMP);
    write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)), "");

    // The checks below read debug lines, which is why both switches are set and the capture begins
    // before the run.
    const SCOPED_SWITCH debug("debug_messages", "ZTK");
    const SCOPED_SWITCH fib_debug("ztk_rr_fib_debug");
    CAPTURED_DEBUG lines;
    ZTK_RR_UTILITY utility(design.core());
    ASSERT_TRUE(utility.diff_and_write_hybrid_netlist());
    EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().get_reason_text(design.core()), "Engaged");
    // Swapped inputs count as equal, so no line may report core|permuted as different from itself.
    EXPECT_FALSE(lines.has("core|permuted and core|permuted have different iterms"));
    EXPECT_TRUE(lines.has("FIBS: Removing fitter modified excluding simple duplicates FIB"));
    EXPECT_TRUE(lines.has("FIBS: Removed 2 fitter retimed FIBs"));
    EXPECT_FALSE(lines.has("core|reg~1) not a duplicate or found in cmap"));
}

TEST(RapidRecompileRun, TheSameDatabasesGiveTheSameHybridNetlistEveryTime)
{
    RR_DESIGN design;
    design.write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
    for (int i = 0; i < k_num_luts; ++i) {
        design.place(design.luts[i], 1 + i % 4, 1 + (i / 4) % 3);
        design.luts[i]->set_bit(CDB_ATOM_BITS_POST_FIT);
    }
    design.write_stage(DBM_TYPE_CMP);
    write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)), "");
    for (CDB_ATOM_NODE* lut : design.luts) {
        lut->clear_location();
        lut->clear_bit(CDB_ATOM_BITS_POST_FIT);
    }
    // Cell l7 alone changes, one node of 22, which keeps the run above the threshold.
    design.luts[7]->set(CGA_LUTMASK_SUM, {4, 0xAAAA});
    design.write_stage(DBM_TYPE_MAP);

    std::vector<std::string> results;
    const auto run = [&] {
        ZTK_RR_UTILITY utility(design.core());
        ASSERT_TRUE(utility.diff_and_write_hybrid_netlist());
        // The change was merged, not the new synthesis written.
        EXPECT_GT(utility.get_int_data(ZTK_RR_UTILITY::RR_NUM_PRESERVED_NODES), 0);
        // The files are compared byte by byte, so an order that depends on addresses or hashing
        // would show even if the netlists were equal in content.
        std::string written;
        for (const char* extension : {"cdb", "hdb"})
            written += read_text_file(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_FITTER_RR_CURRENT, extension));
        results.push_back(written);
    };
    // The first two runs happen outside a scope, so no tree is shared between them.
    run();
    run();
    {
        // The second run of the scope merges from the trees of the syntheses that the first read and left as they were.
        const ZTK_RR_SHARED_NAME_TREES_SCOPE shared;
        run();
        run();
    }
    for (const std::string& result : results)
        EXPECT_EQ(result, results[0]);
}

// The top partition's run brings every name of the new synthesis into its tree of the last fit, which the next
// partition's run, reading the same file, must not find there.
TEST(RapidRecompileRun, EachPartitionOfAScopeMergesIntoATreeOfTheLastFitOfItsOwn)
{
    RR_DESIGN design;
    const IDU_PARTITION* top =
        IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_id(IDU_ROOT_ID);
    // The new name is added to the tree and has no atom, so the netlists of the two syntheses are
    // alike while their trees differ.
    design.write_compiles([&] { design.compile.cap()->get_rooted_at()->create_child("outside"); });
    // The partitions of a stage share its files, as the split writes them.
    for (const char* stage : {DBM_TYPE_CMP, DBM_TYPE_FITTER_RR_PREVIOUS, DBM_TYPE_MAP})
        for (const char* extension : {"cdb", "hdb"})
            ASSERT_TRUE(FIO_FILE_SYSTEM::share(ZTK_DB_UTIL::get_filename(design.core(), stage, extension),
                                               ZTK_DB_UTIL::get_filename(top, stage, extension)));
    ASSERT_TRUE(
        FIO_FILE_SYSTEM::share(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)),
                               RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(top, DBM_TYPE_CMP))));
    // What core's run writes without a scope is the yardstick for its run after top's.
    const std::string core_names = ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_FITTER_RR_CURRENT, "hdb");
    ASSERT_TRUE(ZTK_RR_UTILITY(design.core()).diff_and_write_hybrid_netlist());
    const std::string alone = read_text_file(core_names);

    const ZTK_RR_SHARED_NAME_TREES_SCOPE shared;
    ASSERT_TRUE(ZTK_RR_UTILITY(top).diff_and_write_hybrid_netlist());
    // Shows that the run of top really leaves another tree; without that the last check would
    // prove nothing.
    ASSERT_NE(read_text_file(ZTK_DB_UTIL::get_filename(top, DBM_TYPE_FITTER_RR_CURRENT, "hdb")), alone);
    ASSERT_TRUE(ZTK_RR_UTILITY(design.core()).diff_and_write_hybrid_netlist());
    EXPECT_EQ(read_text_file(core_names), alone);
}

TEST(RapidRecompileRun, ABoundaryThatLosesItsLastLoadGoesWithTheLogicOnlyItNeeded)
{
    RR_DESIGN design;
    CDB_ATOM_OTERM* a = design.atoms.input_pin("core|a").signal;
    CDB_ATOM_NODE* feed = design.atoms.lut("core|feed", {a});
    CDB_ATOM_NODE* orphan = design.atoms.ff("core|orphan", design.atoms.out(feed));
    CDB_ATOM_NODE* reader = design.atoms.lut("core|reader", {design.atoms.out(orphan)});
    CDB_ATOM_NODE* sink = design.atoms.ff("core|sink", design.atoms.out(reader));
    design.atoms.lut("core|after", {design.atoms.out(sink)});
    design.write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
    design.write_stage(DBM_TYPE_CMP);
    write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)), "");
    // The new design reads the pin where it read the register.
    reader->get_input_term_by_type(DB_DATA_A)->insert_fanin(a);
    // In this stage orphan has no load left, and feed has none but orphan, while the two stages
    // written before still hold the whole path.
    design.write_stage(DBM_TYPE_MAP);

    const SCOPED_SWITCH debug("debug_messages", "ZTK");
    const SCOPED_SWITCH sweep_debug("ztk_rr_sweep_debug");
    CAPTURED_DEBUG lines;
    ASSERT_TRUE(ZTK_RR_UTILITY(design.core()).diff_and_write_hybrid_netlist());
    EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().get_reason_text(design.core()), "Engaged");
    // The register loses its load in the first pass and goes in the second; its feed, a boundary too, in the third.
    EXPECT_TRUE(lines.has("FIBS: Removing preservation flag on FIB for losing all fanout. id = " +
                          std::to_string(orphan->get_id())));
    EXPECT_TRUE(lines.has("RR: Removed 1 nodes from the hybrid netlist during iteration 2."));
    EXPECT_TRUE(lines.has("RR: Removed 1 nodes from the hybrid netlist during iteration 3."));
    EXPECT_TRUE(lines.has("RR: Removed 0 nodes from the hybrid netlist during iteration 4."));
    ZTK_RR_DATABASE hybrid(design.core());
    ASSERT_TRUE(hybrid.load(DBM_TYPE_FITTER_RR_CURRENT, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
    hybrid.open_cap_inst();
    const auto by_name = hybrid.get_netlist()->build_atom_name_map();
    EXPECT_FALSE(by_name.count("core|orphan"));
    EXPECT_FALSE(by_name.count("core|feed"));
    ASSERT_TRUE(by_name.count("core|reader"));
    // The input pin stays, as reader now reads it directly in place of the path through feed and
    // orphan.
    EXPECT_EQ(by_name.at("core|reader")->get_input_term_by_type(DB_DATA_A)->get_source_node()->get_string_hpath(),
              "core|a~input");
    EXPECT_TRUE(by_name.count("core|sink"));
    hybrid.close_cap_inst();
}

TEST(RapidRecompileRun, ChangedLogicThatTheFitReachesFurtherCarriesTheChangeBack)
{
    RR_DESIGN design;
    CDB_ATOM_OTERM* a = design.atoms.input_pin("core|a").signal;
    CDB_ATOM_OTERM* b = design.atoms.input_pin("core|b").signal;
    CDB_ATOM_NODE* changed = design.atoms.lut("core|changed", {a}, 0x5555);
    CDB_ATOM_NODE* kept = design.atoms.ff("core|kept", design.atoms.out(changed));
    CDB_ATOM_NODE* other = design.atoms.lut("core|other", {b});
    CDB_ATOM_NODE* reached = design.atoms.ff("core|reached", design.atoms.out(other));
    design.atoms.lut("core|after", {design.atoms.out(kept), design.atoms.out(reached)});
    design.write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
    // Three versions come from one design: the old mask with both registers on their own cells,
    // the new mask, and the old mask with core|reached moved to core|changed. An edit that belongs
    // to one version has to be undone before the next is stored.
    changed->set(CGA_LUTMASK_SUM, {4, 0xAAAA});
    design.write_stage(DBM_TYPE_MAP);
    // The fit drove the second register from the changed cell, which carries the same signal as the other.
    changed->set(CGA_LUTMASK_SUM, {4, 0x5555});
    reached->get_input_term_by_type(DB_DATA_IN)->insert_fanin(design.atoms.out(changed));
    design.write_stage(DBM_TYPE_CMP);
    write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)), "");

    const SCOPED_SWITCH debug("debug_messages", "ZTK");
    CAPTURED_DEBUG lines;
    ZTK_RR_UTILITY utility(design.core());
    ASSERT_TRUE(utility.diff_and_write_hybrid_netlist());
    EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().get_reason_text(design.core()), "Engaged");
    // The fit's second input joins the change, and the next pass finds nothing more.
    EXPECT_TRUE(lines.has("FIBS: 1 changed nodes affect 2 FIB inputs before propagation"));
    EXPECT_TRUE(lines.has("FIBS: 1 changed nodes affect 4 FIB inputs after propagation 2"));

    // The hybrid netlist does what the new design says.
    ZTK_RR_DATABASE hybrid(design.core());
    ASSERT_TRUE(hybrid.load(DBM_TYPE_FITTER_RR_CURRENT, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
    hybrid.open_cap_inst();
    const auto by_name = hybrid.get_netlist()->build_atom_name_map();
    const auto driver_of = [&](const char* name) {
        return by_name.at(name)->get_input_term_by_type(DB_DATA_IN)->get_source_node()->get_string_hpath();
    };
    // In the fit this register hung on core|changed. Had it stayed there, it would now see the new
    // function of that cell, while the new design wants the signal of core|other.
    EXPECT_EQ(driver_of("core|reached"), "core|other");
    EXPECT_EQ(driver_of("core|kept"), "core|changed");
    EXPECT_EQ(by_name.at("core|changed")->get_or(CGA_LUTMASK_SUM, {}).get_value(), 0xAAAAu);
    hybrid.close_cap_inst();
}

// A clock that also reaches a register that bounds the change does not carry the change of another register back to
// its source, which keeps its fit; a signal that reaches no boundary through a clock input does, though it has other
// loads. The source is no boundary itself, as its input is fed from outside the logic that could bound a change.
TEST(RapidRecompileRun, AClockThatFeedsABoundaryDoesNotCarryTheChangeToItsSource)
{
    constexpr std::uint8_t k_not_a_boundary = 0x2; // the input's flag
    // Both turns build the same netlist but for the clock of core|kept. The answer for core|gate
    // has to turn with it: post-fit when its clock reaches that register, fitted anew when it does
    // not.
    for (const bool clocks_a_boundary : {true, false}) {
        RR_DESIGN design;
        CDB_ATOM_OTERM* a = design.atoms.input_pin("core|a").signal;
        CDB_ATOM_OTERM* b = design.atoms.input_pin("core|b").signal;
        CDB_ATOM_NODE* gate = design.atoms.lut("core|gate", {design.atoms.input_pin("core|enable").signal}, 0xAAAA);
        (*gate->iterms().begin())->set_flags(k_not_a_boundary);
        // This is the other load of core|gate; it must not stop the change from being carried
        // back.
        design.atoms.lut("core|user", {design.atoms.out(gate)});
        CDB_ATOM_NODE* changed = design.atoms.ff("core|changed", a, design.atoms.out(gate));
        CDB_ATOM_NODE* kept = design.atoms.ff("core|kept", b, clocks_a_boundary ? design.atoms.out(gate) : nullptr);
        design.atoms.lut("core|sink", {design.atoms.out(changed), design.atoms.out(kept)});
        design.write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
        // The bit is set just on atoms that may have it, and the fit is stored with it. Afterwards
        // it is cleared, because a new synthesis holds no fitted atoms.
        for (CDB_ATOM_NODE* atom : *design.compile.netlist())
            if (atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT))
                atom->set_bit(CDB_ATOM_BITS_POST_FIT);
        design.write_stage(DBM_TYPE_CMP);
        write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)), "");
        for (CDB_ATOM_NODE* atom : *design.compile.netlist())
            atom->clear_bit(CDB_ATOM_BITS_POST_FIT);
        // The change itself: the data input of core|changed moves from a to b, and nothing else in
        // the two syntheses differs.
        changed->get_input_term_by_type(DB_DATA_IN)->insert_fanin(b);
        design.write_stage(DBM_TYPE_MAP);

        {
            ZTK_RR_UTILITY utility(design.core());
            ASSERT_TRUE(utility.diff_and_write_hybrid_netlist());
            EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().get_reason_text(design.core()), "Engaged");
        }
        ZTK_RR_DATABASE hybrid(design.core());
        ASSERT_TRUE(hybrid.load(DBM_TYPE_FITTER_RR_CURRENT, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
        hybrid.open_cap_inst();
        const auto by_name = hybrid.get_netlist()->build_atom_name_map();
        EXPECT_FALSE(ZTK_RR_UTILITY::is_post_fit_atom(by_name.at("core|changed")));
        EXPECT_EQ(ZTK_RR_UTILITY::is_post_fit_atom(by_name.at("core|gate")), clocks_a_boundary);
        // This register keeps its fit in both cases, since its own inputs are the same in the two
        // syntheses.
        EXPECT_TRUE(ZTK_RR_UTILITY::is_post_fit_atom(by_name.at("core|kept")));
        hybrid.close_cap_inst();
    }
}

TEST(RapidRecompileRun, ACopyOfTheNewSynthesisLeavesTheGroupOfItsBoundaryWhenValidationRemovesIt)
{
    // Inputs flagged so are fed from outside the logic that could bound a change: the output buffers are then no
    // boundaries of their own, and their drivers get dummy boundaries in front of them.
    constexpr std::uint8_t k_not_a_boundary = 0x2;
    RR_DESIGN design;
    // Enough unchanged logic that the three changed atoms stay below the threshold of the synthesis difference.
    constexpr int k_more_luts = 40;
    // With the 40 cells added here the netlist has more than 60 nodes, and three of them are under
    // the 5% that a threshold of 95% leaves for changes.
    CDB_ATOM_OTERM* signal = design.atoms.out(design.luts.back());
    for (int i = 0; i < k_more_luts; ++i)
        signal = design.atoms.out(design.atoms.lut(fmt::format("core|m{}", i), {signal}, 0x5555));
    CDB_ATOM_OTERM* a = design.atoms.input_pin("core|a").signal;
    CDB_ATOM_OTERM* b = design.atoms.input_pin("core|b").signal;
    CDB_ATOM_NODE* reg = design.atoms.ff("core|reg", a);
    CDB_ATOM_OTERM* reg_out = design.atoms.out(reg);
    design.atoms.output_pin("core|q1", reg_out);
    const TEST_PIN second = design.atoms.output_pin("core|q2", reg_out);
    for (const CDB_ATOM_NODE* node : design.compile.netlist()->nodes())
        if (node->is_io_obuf())
            for (CDB_ATOM_ITERM* iterm : node->iterms())
                iterm->set_flags(k_not_a_boundary);
    // Fit and previous synthesis are the same netlist here, with one register driving both
    // outputs.
    design.write_stage(DBM_TYPE_FITTER_RR_PREVIOUS);
    design.write_stage(DBM_TYPE_CMP);
    write_text_file(RCF_DB_MANAGER::get_file_name(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_CMP)), "");

    // The new synthesis reads the register from the other pin and copies it for the second output. The copy's
    // boundary joins the group of the original's, but the previous fit has no boundary to pair it with.
    reg->get_input_term_by_type(DB_DATA_IN)->insert_fanin(b);
    // The register was moved to b first, so the copy made from it reads b too, as the last check
    // expects.
    CDB_ATOM_NODE* copy =
        design.compile.netlist()->add_node(reg->clone(reg->get_instance_name()->create_synthesized_name("dup")));
    CDB_ATOM_OTERM* copy_out = design.atoms.out(copy);
    // Just the buffer input that the register feeds moves to the copy; other inputs of the buffer
    // keep what they had.
    for (CDB_ATOM_ITERM* iterm : second.output_buffer->iterms())
        if (iterm->get_source() == reg_out)
            iterm->insert_fanin(copy_out);
    // This entry leads from the copy's output to the one that it was made from, which is how the
    // copy can be put into the group of core|reg.
    design.compile.netlist()->add_new_atom_to_created_from_map(copy_out->get_string_hpath(),
                                                               reg_out->get_string_hpath());
    design.write_stage(DBM_TYPE_MAP);

    const SCOPED_SWITCH debug("debug_messages", "ZTK");
    const SCOPED_SWITCH dummy_debug("ztk_rr_dummy_fib_debug");
    CAPTURED_DEBUG lines;
    ZTK_RR_UTILITY utility(design.core());
    ASSERT_TRUE(utility.diff_and_write_hybrid_netlist());
    EXPECT_EQ(ZTK_RR_SETTINGS::get_instance().get_reason_text(design.core()), "Engaged");
    // The dummy of the copy is made and taken away again within one run. Both lines are checked,
    // since its absence from the file would also fit a run that had not made it.
    EXPECT_TRUE(lines.has("Registered dummy FIB core|reg~dup~rr_dummyFIB"));
    EXPECT_TRUE(lines.has("Removing dummy FIB core|reg~dup~rr_dummyFIB from netlist, is_fib = 0"));

    // Both outputs show the new design, and no dummy boundary is left.
    ZTK_RR_DATABASE hybrid(design.core());
    ASSERT_TRUE(hybrid.load(DBM_TYPE_FITTER_RR_CURRENT, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
    hybrid.open_cap_inst();
    // Sources are gathered per node, leaving out inputs without one, so a list of one element
    // proves both that a node has a single driver and which it is.
    std::map<std::string, std::vector<std::string>> drivers;
    for (const CDB_ATOM_NODE* node : hybrid.get_netlist()->nodes()) {
        EXPECT_EQ(node->get_string_hpath().find("rr_dummyFIB"), std::string::npos) << node->get_string_hpath();
        for (const CDB_ATOM_ITERM* iterm : node->iterms())
            if (const CDB_ATOM_NODE* source = iterm->get_source_node())
                drivers[node->get_string_hpath()].push_back(source->get_string_hpath());
    }
    hybrid.close_cap_inst();
    EXPECT_THAT(drivers["core|q1~output"], testing::ElementsAre("core|reg"));
    EXPECT_THAT(drivers["core|q2~output"], testing::ElementsAre("core|reg~dup"));
    EXPECT_THAT(drivers["core|reg"], testing::ElementsAre("core|b~input"));
    EXPECT_THAT(drivers["core|reg~dup"], testing::ElementsAre("core|b~input"));
}

TEST(RapidRecompileDummyFibs, OneMergedIntoTheFitGoesAlsoWhenTheFitHasNoneOfItsOwn)
{
    // Flagged so, the output buffer's input is no boundary, and its driver gets a dummy in front of it.
    constexpr std::uint8_t k_not_a_boundary = 0x2;
    RR_DESIGN design;
    CDB_ATOM_NODE* reg = design.atoms.ff("core|reg", design.atoms.input_pin("core|a").signal);
    const TEST_PIN pin = design.atoms.output_pin("core|q", design.atoms.out(reg));
    // The fit is stored before the flags are set and the synthesis after, so just the latter gets
    // a dummy.
    design.write_stage(DBM_TYPE_CMP);
    for (CDB_ATOM_ITERM* iterm : pin.output_buffer->iterms())
        iterm->set_flags(k_not_a_boundary);
    design.write_stage(DBM_TYPE_MAP);

    ZTK_RR_DATABASE cmap(design.core());
    ASSERT_TRUE(cmap.load(DBM_TYPE_MAP, ZTK_RR_FIB_MANAGER::CMAP_NETLIST));
    ZTK_RR_DATABASE pfit(design.core());
    ASSERT_TRUE(pfit.load(DBM_TYPE_CMP, ZTK_RR_FIB_MANAGER::PFIT_NETLIST));
    cmap.open_cap_inst();
    {
        // The manager lives in an inner scope and is gone before the name tree is closed and the
        // databases end.
        ZTK_RR_FIB_MANAGER fibs(nullptr);
        fibs.collect_fibs_in_netlist(&cmap);
        fibs.collect_fibs_in_netlist(&pfit);
        // The nodes are gathered into a vector first, so that a netlist can be changed afterwards
        // without disturbing a walk over it.
        const auto dummies_of = [&](const CDB_ATOM_NETLIST* netlist) {
            std::vector<CDB_ATOM_NODE*> dummies;
            for (CDB_ATOM_NODE* node : netlist->nodes())
                if (fibs.is_any_dummy_fib(node, false))
                    dummies.push_back(node);
            return dummies;
        };
        // None here and one below is the situation that the test needs: the fit has no dummy of
        // its own that could lead the removal to it.
        ASSERT_EQ(dummies_of(pfit.get_netlist()).size(), 0U);
        const std::vector<CDB_ATOM_NODE*> merged = dummies_of(cmap.get_netlist());
        ASSERT_EQ(merged.size(), 1U);
        // As the merge of the change does, the current netlist's dummy moves into the fit.
        cmap.get_netlist()->delete_node(merged.front());
        // The node still exists after delete_node, which takes it out of its netlist; from here on
        // the fit's netlist holds it.
        pfit.get_netlist()->add_node(merged.front());

        // The removal has to look in the netlist where the dummy is now and not just where it was
        // made.
        fibs.remove_all_inserted_dummy_fibs(true);
        EXPECT_EQ(dummies_of(pfit.get_netlist()).size(), 0U);
        // The buffer is driven by the register again.
        const CDB_ATOM_NODE* buffer = cmap.get_netlist()->build_atom_name_map().at("core|q~output");
        for (const CDB_ATOM_ITERM* iterm : buffer->iterms()) {
            if (iterm->get_source_node()) {
                EXPECT_EQ(iterm->get_source_node()->get_string_hpath(), "core|reg");
            }
        }
    }
    cmap.close_cap_inst();
}
