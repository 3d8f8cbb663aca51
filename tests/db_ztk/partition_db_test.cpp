/*
 * Covers three jobs of ZTK_DB_UTIL: keeping the databases of a partition per compile stage, moving
 * the name ids that a netlist holds, and cutting block configurations down to one partition. The
 * storage tests write real files for a small design and then check, read, copy or remove them by
 * partition and stage. A stage is passed as one of the DBM_TYPE pointers, and its address matters
 * as well as its text. The remapping tests share a netlist whose memory refers to names in several
 * places, and the configuration tests build their entries by hand.
 */
#include "db/ztk/ztk_db_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_ram_info.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_id_map.h"
#include "platform/route_constraints/rcf_db_manager.h"

#include <cstdint>

using testing::ElementsAre;

namespace {

// Core gets the id 1, since 0 is the top partition; the filter tests further down pass that
// number.
constexpr const char* k_core_partition = "[partition core]\nPARTITION_INSTANCE core";

// Puts one LUT and one register inside core, which are the two atoms that a database read back
// must contain.
struct PARTITIONED_DESIGN : FITTED_DESIGN {
    PARTITIONED_DESIGN() : FITTED_DESIGN(k_core_partition)
    {
        atoms.lut("core|a");
        atoms.ff("core|q");
    }

    const IDU_PARTITION* core() const
    {
        return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_name("core");
    }
    // The path with the stage but no extension; tests append the suffix of the file they want to
    // it.
    std::string base(const char* stage) const { return ZTK_DB_UTIL::get_filename(core(), stage); }

    // Writes the netlist and the hierarchy database but no routing constraints. For DBM_TYPE_CMP
    // the stage is therefore still incomplete afterwards, which several tests rely on.
    void write_stage(const char* stage) const
    {
        ASSERT_TRUE(ZTK_DB_UTIL::write_cdb(core(), stage, compile.chip()));
        ASSERT_TRUE(ZTK_DB_UTIL::write_hdb(core(), stage, compile.cap()));
    }
};

} // namespace

TEST(PartitionDatabases, AreNamedAfterThePartitionAndStage)
{
    const PARTITIONED_DESIGN design;
    const std::string base = design.core()->get_file_path(true) + ".map";
    const struct {
        const char* extension;
        std::string name;
    } cases[] = {{nullptr, base}, {"cdb", base + ".cdb"}, {".cdb", base + ".cdb"}, {"", base + "."}};
    // A null extension leaves the name bare, while an empty one still adds the dot. A leading dot
    // is not doubled, so "cdb" and ".cdb" give the same name.
    for (const auto& c : cases)
        EXPECT_EQ(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_MAP, c.extension), c.name) << c.extension;
    EXPECT_THAT(design.core()->get_file_path(true), testing::EndsWith("compiled_partitions/top.core"));
}

TEST(PartitionDatabases, AHardBlockKeepsItsOwnBesideTheRootsAndNeedsNoRoutingConstraints)
{
    const FITTED_DESIGN design("[partition hard]\nPARTITION_INSTANCE pll\nPARTITION_TYPE = HARD_BLOCK");
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    const IDU_PARTITION* hard = manager->get_partition_by_name("hard");
    ASSERT_EQ(hard->get_partition_type(), IDU_PARTITION_TYPE_HARD_BLOCK);
    // Id 0 is the root partition. A hard block has no path of its own: its files take the root's
    // path and are set apart by "hbdb" after the stage.
    const std::string root_path = manager->get_partition_by_id(0)->get_file_path(true);
    EXPECT_EQ(ZTK_DB_UTIL::get_filename(hard, DBM_TYPE_CMP, "cdb"), root_path + ".cmp.hbdb.cdb");

    ASSERT_TRUE(ZTK_DB_UTIL::write_cdb(hard, DBM_TYPE_CMP, design.compile.chip()));
    ASSERT_TRUE(ZTK_DB_UTIL::write_hdb(hard, DBM_TYPE_CMP, design.compile.cap()));
    // No routing constraints were written, yet the stage counts as present; for an ordinary
    // partition such as core it would not.
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(hard, DBM_TYPE_CMP));
    // A copy from the fit still needs them.
    EXPECT_FALSE(ZTK_DB_UTIL::copy_partition_db(hard, DBM_TYPE_CMP, DBM_TYPE_FITTER_RR_PREVIOUS));
}

TEST(PartitionDatabases, AreWrittenAndReadBackForAStage)
{
    const PARTITIONED_DESIGN design;
    EXPECT_FALSE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_MAP));
    design.write_stage(DBM_TYPE_MAP);
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_MAP));

    const std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = ZTK_DB_UTIL::read_cdb(design.core(), DBM_TYPE_MAP);
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = ZTK_DB_UTIL::read_hdb(design.core(), DBM_TYPE_MAP);
    ASSERT_TRUE(chip && cap);
    // The netlist comes from the chip database and the name below from the hierarchy database, so
    // both files are shown to hold their content.
    EXPECT_EQ(chip->get_atom_netlist()->size(), 2);
    EXPECT_NE(cap->get_rooted_at()->find_in_descendants("core|q"), nullptr);
}

TEST(PartitionDatabases, MissingOrDamagedFilesReadAsNothingWithoutAMessage)
{
    const PARTITIONED_DESIGN design;
    CAPTURED_MESSAGES messages;
    // Nothing has been written for this stage, which is the missing case; the text written next is
    // the damaged one.
    EXPECT_EQ(ZTK_DB_UTIL::read_cdb(design.core(), DBM_TYPE_CMP), nullptr);
    write_text_file(design.base(DBM_TYPE_CMP) + ".hdb", "not a database");
    EXPECT_EQ(ZTK_DB_UTIL::read_hdb(design.core(), DBM_TYPE_CMP), nullptr);
    EXPECT_TRUE(messages.all().empty());
}

TEST(PartitionDatabases, AfterAFitTheRoutingConstraintsBelongToTheStage)
{
    const PARTITIONED_DESIGN design;
    design.write_stage(DBM_TYPE_CMP);
    EXPECT_FALSE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_CMP));
    // The stage is told by its address: the same text elsewhere is another stage.
    const std::string same_text = DBM_TYPE_CMP;
    // The copied string has another address, so the rule for the fit does not apply and the two
    // databases are enough.
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), same_text.c_str()));

    // An empty file will do, because the check asks whether the constraints exist and not what
    // they say.
    write_text_file(RCF_DB_MANAGER::get_file_name(design.base(DBM_TYPE_CMP)), "");
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_CMP));
}

TEST(PartitionDatabases, RemovingAStageLeavesTheOthers)
{
    const PARTITIONED_DESIGN design;
    design.write_stage(DBM_TYPE_MAP);
    design.write_stage(DBM_TYPE_FITTER_RR_CURRENT);
    // A companion file of the stage, which has to go together with the two databases.
    write_text_file(design.base(DBM_TYPE_FITTER_RR_CURRENT) + ".kpt", "");

    EXPECT_TRUE(ZTK_DB_UTIL::remove_partition_db(design.core(), DBM_TYPE_FITTER_RR_CURRENT));
    // The pattern matches the files of all stages of core, so the result shows both that the
    // removed stage is gone and that the other is whole.
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files(design.core()->get_file_path(true) + ".*"),
                ElementsAre(design.base(DBM_TYPE_MAP) + ".cdb", design.base(DBM_TYPE_MAP) + ".hdb"));
}

TEST(PartitionDatabases, ACopyTakesTheCompanionFilesThatExist)
{
    const PARTITIONED_DESIGN design;
    // Without the databases of the source stage there is nothing to copy, and that is a failure.
    EXPECT_FALSE(ZTK_DB_UTIL::copy_partition_db(design.core(), DBM_TYPE_MAP, DBM_TYPE_IMP));
    design.write_stage(DBM_TYPE_MAP);
    write_text_file(design.base(DBM_TYPE_MAP) + ".dfp", "floorplan");
    EXPECT_TRUE(ZTK_DB_UTIL::copy_partition_db(design.core(), DBM_TYPE_MAP, DBM_TYPE_IMP));
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_IMP));
    EXPECT_EQ(read_text_file(design.base(DBM_TYPE_IMP) + ".dfp"), "floorplan");
    // The source has no such companion, which is no failure, and the copy does not make an empty
    // one.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(design.base(DBM_TYPE_IMP) + ".kpt"));

    // A companion that cannot be written, here for a folder in its place, fails the copy.
    write_text_file(design.base(DBM_TYPE_MAP) + ".kpt", "keypoints");
    ASSERT_TRUE(FIO_FILE_SYSTEM::mkdir(design.base(DBM_TYPE_IMP) + ".kpt"));
    EXPECT_FALSE(ZTK_DB_UTIL::copy_partition_db(design.core(), DBM_TYPE_MAP, DBM_TYPE_IMP));
}

TEST(PartitionDatabases, ACopyOfAFitNeedsItsRoutingConstraints)
{
    const PARTITIONED_DESIGN design;
    design.write_stage(DBM_TYPE_CMP);
    // Both databases are there, but a copy of the fit without its constraints is refused.
    EXPECT_FALSE(ZTK_DB_UTIL::copy_partition_db(design.core(), DBM_TYPE_CMP, DBM_TYPE_FITTER_RR_PREVIOUS));
    write_text_file(RCF_DB_MANAGER::get_file_name(design.base(DBM_TYPE_CMP)), "constraints");
    EXPECT_TRUE(ZTK_DB_UTIL::copy_partition_db(design.core(), DBM_TYPE_CMP, DBM_TYPE_FITTER_RR_PREVIOUS));
    EXPECT_EQ(read_text_file(RCF_DB_MANAGER::get_file_name(design.base(DBM_TYPE_FITTER_RR_PREVIOUS))), "constraints");
}

TEST(PartitionDatabases, CopyingAllFailsWhenAStandardPartitionFails)
{
    const PARTITIONED_DESIGN design;
    design.write_stage(DBM_TYPE_MAP);
    // The top partition has no databases of its own yet.
    EXPECT_FALSE(ZTK_DB_UTIL::copy_all_partition_dbs(DBM_TYPE_MAP, DBM_TYPE_IMP));
    // The failure of top does not keep core from being copied, so a false result can leave copies
    // of some partitions behind.
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_IMP));

    const IDU_PARTITION* top = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_id(0);
    ASSERT_TRUE(ZTK_DB_UTIL::write_cdb(top, DBM_TYPE_MAP, design.compile.chip()));
    ASSERT_TRUE(ZTK_DB_UTIL::write_hdb(top, DBM_TYPE_MAP, design.compile.cap()));
    EXPECT_TRUE(ZTK_DB_UTIL::copy_all_partition_dbs(DBM_TYPE_MAP, DBM_TYPE_IMP));
}

TEST(PartitionDatabases, TheStoredFormIsDecidedOnlyOnceAProjectIsOpen)
{
    // Asked before any project is open, the question stays open.
    EXPECT_FALSE(ZTK_DB_UTIL::use_pdb_databases());
    {
        // A design without partitions answers false. Were that answer kept after the scope ends,
        // the partitioned design below would get it too.
        const FITTED_DESIGN plain;
        EXPECT_FALSE(ZTK_DB_UTIL::use_pdb_databases());
    }
    // Closing the project forgets the answer.
    const PARTITIONED_DESIGN partitioned;
    EXPECT_TRUE(ZTK_DB_UTIL::use_pdb_databases());
}

namespace {

// A LUT and a memory that hold name ids in different places: as names of atoms, as the name of an
// output, as an attribute of the memory and inside the list of its slices.
struct MERGED_NETLIST {
    MERGED_NETLIST()
    {
        // lut_output_name() takes the first output without asking whether there is one.
        design.atoms.out(lut);
        // Borrows the LUT's name, so the attribute refers to an id that shifted() covers as the
        // name of another atom.
        ram->set(CGA_HDBID_LOGICAL_RAM_NAME, lut->get_instance_name_id());
        ram->set(CDB_RAM_PORT_B, std::vector<CDB_RAM_SLICE_INFO>{{.logical_name_id = ram->get_instance_name_id()}});
    }

    // The getters read the netlist at the time of the call, so a test that needs the old ids must
    // fetch them before the remap.
    HDB_NAME_ID lut_name() const { return lut->get_instance_name_id(); }
    HDB_NAME_ID lut_output_name() const { return (*lut->oterms().begin())->get_instance_name_id(); }
    HDB_NAME_ID ram_name() const { return ram->get_instance_name_id(); }
    // Every id moved up by a thousand.
    std::map<HDB_NAME_ID, HDB_NAME_ID> shifted() const
    {
        std::map<HDB_NAME_ID, HDB_NAME_ID> map;
        // Collects the names of atoms and of their outputs and nothing else. An id that occurs
        // only in an attribute gets no entry, and so counts as not carried over.
        for (const CDB_ATOM_NODE* atom : *design.compile.netlist()) {
            map[atom->get_instance_name_id()] = atom->get_instance_name_id() + 1000;
            for (const CDB_ATOM_OTERM* output : atom->oterms())
                map[output->get_instance_name_id()] = output->get_instance_name_id() + 1000;
        }
        return map;
    }
    void remap(const std::map<HDB_NAME_ID, HDB_NAME_ID>& pairs) const
    {
        HDB_NAME_ID_MAP map;
        for (const auto& [from, to] : pairs)
            map.add(from, to);
        EXPECT_TRUE(ZTK_DB_UTIL::remap_netlist_name_ids(design.compile.netlist(), &map));
    }

    // Stands before the two atoms because their initialisers create them in its netlist.
    FITTED_DESIGN design;
    CDB_ATOM_NODE* lut = design.atoms.lut("a");
    CDB_ATOM_NODE* ram = design.atoms.ram("mem", 2, 1);
};

} // namespace

TEST(NameIdRemapping, MovesEveryNameThatAnAtomHolds)
{
    const MERGED_NETLIST merged;
    const HDB_NAME_ID lut = merged.lut_name();
    const HDB_NAME_ID output = merged.lut_output_name();
    const HDB_NAME_ID ram = merged.ram_name();
    merged.remap(merged.shifted());

    EXPECT_EQ(merged.lut_name(), lut + 1000);
    EXPECT_EQ(merged.lut_output_name(), output + 1000);
    // The attribute held the LUT's id, so it follows the LUT: had that been 12, both would now be
    // 1012.
    EXPECT_EQ(merged.ram->get(CGA_HDBID_LOGICAL_RAM_NAME), lut + 1000);
    EXPECT_EQ(merged.ram->get(CDB_RAM_PORT_B)->front().logical_name_id, ram + 1000);
}

TEST(NameIdRemapping, ANodeNameThatWasNotCarriedOverIsCleared)
{
    const MERGED_NETLIST merged;
    // A name that no atom or output bears, so the map has no entry for it.
    const HDB_NAME_ID dropped = merged.design.compile.name("dropped")->get_id();
    merged.ram->set(CGA_HDBID_LOGICAL_RAM_NAME, dropped);
    merged.remap(merged.shifted());
    EXPECT_EQ(merged.ram->get(CGA_HDBID_LOGICAL_RAM_NAME), HDB_NO_NAME_ID);
    // The other names are still carried over; one missing attribute name does not clear them.
    EXPECT_NE(merged.lut_name(), HDB_NO_NAME_ID);
}

// A remap to the ids that the names have already edits nothing, so what is derived from the netlist still holds; one
// that moves any id is an edit of the netlist.
TEST(NameIdRemapping, CountsAnEditOnlyWhereAnIdMoves)
{
    const MERGED_NETLIST merged;
    const CDB_ATOM_NETLIST& netlist = *merged.design.compile.netlist();
    std::map<HDB_NAME_ID, HDB_NAME_ID> same = merged.shifted();
    for (auto& [from, to] : same)
        to = from;
    // Taken after the fixture is built, since building it may edit the netlist as well.
    const std::uint64_t before = netlist.get_change_count();
    merged.remap(same);
    EXPECT_EQ(netlist.get_change_count(), before);

    std::map<HDB_NAME_ID, HDB_NAME_ID> one_moved = same;
    // The entry maps the output's id to itself, so adding 1000 moves this one name and leaves the
    // others where they are.
    one_moved[merged.lut_output_name()] += 1000;
    merged.remap(one_moved);
    EXPECT_GT(netlist.get_change_count(), before);
}

TEST(NameIdRemappingDeathTest, AnyOtherNameMustHaveBeenCarriedOver)
{
    const MERGED_NETLIST merged;
    std::map<HDB_NAME_ID, HDB_NAME_ID> map = merged.shifted();
    map.erase(merged.ram_name());
    // An entry that leads to 0 is not the same as no entry: it trips a check of its own, while the
    // missing entry tried next gets as far as the slices.
    map[merged.ram_name()] = 0;
    EXPECT_INTERNAL_ERROR(merged.remap(map), "ZTK", "global_id > 0");
    // The atom loses its name, but its memory's slices must keep theirs.
    map.erase(merged.ram_name());
    EXPECT_INTERNAL_ERROR(merged.remap(map), "ZTK", "niter != end_niter");
}

TEST(BlockConfigurations, APartitionKeepsItsAtomsAndTheirMappingsButEveryBcmAtom)
{
    FITTED_DESIGN design(k_core_partition);
    CDB_ATOM_NODE* top = design.atoms.lut("a");
    CDB_ATOM_NODE* inside = design.atoms.lut("core|b");
    CDB_ATOM_NODE* alone = design.atoms.lut("core|c");
    CDB_ATOM_NODE* bcm = design.atoms.lut("bcm_ab");
    design.activate_partitions();
    // The one physical port that every mapping here leads to, so that two atoms of one entry share
    // it.
    const U2B_PORT physical(bcm->get_id(), DB_INPUT_PORT_TYPE{}, 0);

    U2B_BCM_NETLIST whole;
    // Maps input 0 of each atom to the shared physical port, or leaves the mapping data null when
    // mapped is false. The atoms are read for the mappings before the list is moved into the
    // entry.
    const auto add_entry = [&](std::vector<CDB_ATOM_NODE*> atoms, std::vector<CDB_ATOM_NODE*> bcms, bool mapped) {
        auto bc = std::make_unique<U2B_BCM_CONTENT>(U2B_BCM_CONTENT{.m_bcms = std::move(bcms)});
        if (mapped) {
            bc->m_mapping_data = std::make_unique<U2B_MAPPING_DATA>();
            for (const CDB_ATOM_NODE* atom : atoms)
                bc->m_mapping_data->add_mapping(U2B_PORT(atom->get_id(), DB_INPUT_PORT_TYPE{}, 0), physical);
        }
        whole.cache_logical_to_physical_translation(std::make_unique<U2B_ATOM_CONTENT>(std::move(atoms)),
                                                    std::move(bc));
    };
    // Three cases for the filter: an entry of top alone, a mixed one with mappings, and one of
    // core alone without them.
    add_entry({top}, {bcm}, true);
    add_entry({top, inside}, {bcm, top}, true);
    add_entry({alone}, {bcm}, false);

    std::unique_ptr<U2B_BCM_NETLIST> core = ZTK_DB_UTIL::filter_bcm_netlist(1, &whole);
    // The entry of top alone drops out, so entries 1 and 2 of the whole netlist become 0 and 1
    // here.
    ASSERT_EQ(core->get_atom_info().size(), 2u);
    EXPECT_THAT(core->get_atom_info()[0]->m_atoms, ElementsAre(inside));
    // The BCM list is not filtered: top stays in it although it is no atom of core.
    EXPECT_THAT(core->get_bcm_info()[0]->m_bcms, ElementsAre(bcm, top));
    U2B_PORT logical;
    // In the whole netlist both top and inside lead to this port. With top's mapping left out, one
    // is found, and it is inside's.
    EXPECT_EQ(core->get_bcm_info()[0]->m_mapping_data->get_physical_to_logical_mapping(physical, &logical), 1u);
    EXPECT_EQ(logical.get_atom_id(), inside->get_id());
    // An entry without mapping data stays without it; code that walks the filtered entries must
    // allow for null.
    EXPECT_EQ(core->get_bcm_info()[1]->m_mapping_data, nullptr);
    ZTK_DB_UTIL::free_filtered_bcm_netlist(std::move(core));
    // Freeing the filtered netlist must leave the entries of its source as they were.
    EXPECT_THAT(whole.get_bcm_info()[1]->m_bcms, ElementsAre(bcm, top));

    // No atom here belongs to partition 2. The answer is an empty netlist rather than null.
    const std::unique_ptr<U2B_BCM_NETLIST> none = ZTK_DB_UTIL::filter_bcm_netlist(2, &whole);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->get_atom_info().empty());
}

TEST(BlockConfigurationsDeathTest, EveryAtomOfAnEntryMustExist)
{
    FITTED_DESIGN design(k_core_partition);
    CDB_ATOM_NODE* inside = design.atoms.lut("core|b");
    design.activate_partitions();
    U2B_BCM_NETLIST whole;
    // The entry is stored with a real atom and gets its null only afterwards, so it is the filter
    // that meets it and not the storing.
    whole.cache_logical_to_physical_translation(std::make_unique<U2B_ATOM_CONTENT>(std::vector{inside}),
                                                std::make_unique<U2B_BCM_CONTENT>());
    // The entry is the partition's by its first atom; a missing one after it still counts.
    whole.get_atom_info()[0]->m_atoms.push_back(nullptr);
    EXPECT_INTERNAL_ERROR((void)ZTK_DB_UTIL::filter_bcm_netlist(1, &whole), "ZTK", "node");
}
