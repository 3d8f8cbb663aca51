#include "platform/base/file_system.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "support/compile/test_compile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>

using testing::HasSubstr;

namespace {

// Each generation has as many atoms as its seed says, so that a mix of two generations shows.
void grow_to(TEST_COMPILE& compile, int generation)
{
    compile.assign(ACF_SEED, std::to_string(generation));
    const CDB_ATOM_TYPE type = cdb_find_atom_type_info("ff")->type;
    while (compile.netlist()->size() < generation)
        compile.netlist()->create_node(type, compile.name(fmt::format("q{}", compile.netlist()->size())));
}

int load_generation()
{
    CMP_FACADE reader("top", "top");
    EXPECT_TRUE(reader.open_databases());
    reader.set_cap_instance(reader.load_cap_instance("top", CMP_STAGE_FITTED));
    if (!reader.get_cap_instance())
        return 0;
    const int generation = HDB_OPTION::get_option(reader.get_cap_instance(), ACF_SEED)->get_int_value();
    EXPECT_EQ(reader.get_chip_entry()->get_atom_netlist()->size(), generation);
    return generation;
}

} // namespace

TEST(Facade, AStageComesBackWithItsDeviceAndOtherStagesStayAbsent)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));

    CMP_FACADE reader("top", "top");
    EXPECT_EQ(reader.load_cap_instance("top", CMP_STAGE_FITTED), nullptr);
    reader.set_cap_instance(reader.load_cap_instance("top", CMP_STAGE_SYNTHESIZED));
    EXPECT_EQ(reader.get_family(), DEV_FAMILY_SORREL);
    EXPECT_EQ(reader.get_part(), compile.facade()->get_part());
}

TEST(Facade, TheDeviceIsThePartNamedOrElseTheFamilyOfTheSettings)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    compile.assign(ACF_DEVICE, "auto");
    compile.assign(ACF_FAMILY, dstr_get_user_string(DEV_FAMILY_HALVERNV));
    ASSERT_TRUE(compile.facade()->set_up_device(*compile.cap(), *compile.chip()));
    EXPECT_EQ(compile.chip()->get_part_enum(), DEV_PART_GENERIC);
    EXPECT_EQ(compile.chip()->get_user_family_enum(), DEV_FAMILY_HALVERNV);

    compile.cap()->get_chip()->get_device()->set_name("NO_SUCH_PART");
    EXPECT_FALSE(compile.facade()->set_up_device(*compile.cap(), *compile.chip()));
}

TEST(Facade, ADamagedDatabaseGivesOneErrorThatNamesIt)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 3);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    for (const std::string file : {"db/top.cmp.hdb", "db/top.cmp.cdb", "db/top.db_info"}) {
        const std::string intact = read_text_file(file);
        std::string altered = intact;
        altered.back() ^= 1;
        for (const std::string& damaged : {intact.substr(0, intact.size() / 2), altered}) {
            write_text_file(file, damaged);
            const CAPTURED_MESSAGES messages;
            CMP_FACADE reader("top", "top");
            EXPECT_FALSE(reader.open_databases() && reader.load_cap_instance("top"));
            EXPECT_EQ(messages.all().size(), 1u);
            EXPECT_THAT(messages.text(), HasSubstr(file));
            EXPECT_EQ(read_text_file(file), damaged);
        }
        write_text_file(file, intact);
    }
}

// The hierarchy is read beside the netlist, but what is wrong with it comes first, as the netlist's read follows it;
// a stage without its hierarchy file is not stored, whatever its netlist file holds.
TEST(Facade, TheHierarchysFaultIsToldBeforeTheNetlistsAndAStageWithoutOneIsNotRead)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 3);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    for (const std::string file : {"db/top.cmp.hdb", "db/top.cmp.cdb"})
        write_text_file(file, read_text_file(file).substr(0, 40));
    {
        const CAPTURED_MESSAGES messages;
        CMP_FACADE reader("top", "top");
        EXPECT_EQ(reader.load_cap_instance("top", CMP_STAGE_FITTED), nullptr);
        ASSERT_EQ(messages.all().size(), 1u);
        EXPECT_THAT(messages.text(), HasSubstr("db/top.cmp.hdb\" is damaged"));
    }
    std::filesystem::remove("db/top.cmp.hdb");
    const CAPTURED_MESSAGES messages;
    CMP_FACADE reader("top", "top");
    EXPECT_EQ(reader.load_cap_instance("top", CMP_STAGE_FITTED), nullptr);
    EXPECT_TRUE(messages.all().empty());
}

TEST(Facade, AnInterruptedSaveCountsOnceItsSecondFileIsWritten)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    const auto save = [&](int generation) {
        grow_to(compile, generation);
        EXPECT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
        return std::pair(read_text_file("db/top.cmp.hdb"), read_text_file("db/top.cmp.cdb"));
    };
    const auto [old_names, old_atoms] = save(1);
    const auto [new_names, new_atoms] = save(2);

    write_text_file("db/top.cmp.hdb", old_names);
    write_text_file("db/top.cmp.cdb", old_atoms);
    write_text_file("db/top.cmp.cdb.pending", new_atoms);
    EXPECT_EQ(load_generation(), 1);

    write_text_file("db/top.cmp.cdb", new_atoms);
    write_text_file("db/top.cmp.hdb.pending", new_names);
    EXPECT_EQ(load_generation(), 2);
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/*.pending"), testing::IsEmpty());
}

TEST(Facade, ADamagedPendingSaveIsDiscardedAndTheDatabaseBesideItKept)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 1);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    const std::string names = read_text_file("db/top.cmp.hdb");
    const std::string atoms = read_text_file("db/top.cmp.cdb");
    std::string damaged_names = names;
    damaged_names.back() ^= 1;
    const struct {
        std::string pending_names, pending_atoms;
        const char* damaged;
    } cases[] = {{damaged_names, atoms, "db/top.cmp.hdb.pending"}, {names, "not a database", "db/top.cmp.cdb.pending"}};
    for (const auto& [pending_names, pending_atoms, damaged] : cases) {
        write_text_file("db/top.cmp.hdb.pending", pending_names);
        write_text_file("db/top.cmp.cdb.pending", pending_atoms);
        const CAPTURED_MESSAGES messages;
        EXPECT_EQ(load_generation(), 1);
        EXPECT_THAT(messages.text(), HasSubstr(std::string(damaged) + "\" is damaged")) << damaged;
        EXPECT_THAT(FIO_FILE_SYSTEM::find_files("db/*.pending"), testing::IsEmpty());
    }
}

TEST(Facade, AStageOfAnotherRevisionOrOfTwoSavesIsRefusedWithTheFile)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 1);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    const std::string first_atoms = read_text_file("db/top.cmp.cdb");
    grow_to(compile, 2);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));

    write_text_file("db/top.cmp.cdb", first_atoms);
    const CAPTURED_MESSAGES messages;
    EXPECT_EQ(load_generation(), 0);
    EXPECT_THAT(messages.text(), HasSubstr("db/top.cmp.cdb\" was not saved with \""));

    std::filesystem::rename("db/top.cmp.hdb", "db/other.cmp.hdb");
    std::filesystem::rename("db/top.cmp.cdb", "db/other.cmp.cdb");
    CMP_FACADE reader("other", "other");
    EXPECT_EQ(reader.load_cap_instance("other", CMP_STAGE_FITTED), nullptr);
    EXPECT_THAT(messages.text(), HasSubstr("db/other.cmp.hdb\" belongs to revision top, not to other"));
}

// A name that the hierarchy does not hold, as a forged number behind a valid checksum gives, is refused at the load,
// not met by a later stage.
TEST(Facade, AnAtomWhoseNameTheHierarchyLacksIsRefusedWithTheFile)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 2);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    EXPECT_EQ(load_generation(), 2);

    constexpr HDB_NAME_ID k_unknown_name = 1'000'000;
    (*compile.netlist()->nodes().begin())->set_instance_name_id(k_unknown_name);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    const CAPTURED_MESSAGES messages;
    EXPECT_EQ(load_generation(), 0);
    EXPECT_THAT(messages.text(), HasSubstr("db/top.cmp.cdb\" is damaged: atom"));
    EXPECT_THAT(messages.text(), HasSubstr("has a name that"));
}

// A load that keeps the netlist's records lends them to the next read of the stage's records while the file's stamp
// is the one read: the records of a body damaged behind an unchanged header are those kept, which a read of its own
// would refuse. A file saved again, or records let go, are read anew.
TEST(Facade, TheRecordsKeptFromALoadAreTakenWhileTheFileIsTheOneRead)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 2);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    const CMP_STAGE_DATABASE stage("top", CMP_STAGE_SYNTHESIZED);
    const auto keep = [&] {
        EXPECT_NE(stage.load_keeping_records(), nullptr);
        CDB_ATOM_NODE::set_netlist(compile.netlist());
    };
    const auto atoms_read = [&] {
        std::optional<CDB_STORED_RECORDS> records;
        EXPECT_NE(stage.load_records(&records), nullptr);
        return records ? std::ssize(records->get_atoms()) : -1;
    };

    keep();
    grow_to(compile, 3);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    EXPECT_EQ(atoms_read(), 3);

    const std::string file = "db/top.map.cdb";
    std::string damaged = read_text_file(file);
    damaged.back() = static_cast<char>(~damaged.back());
    keep();
    write_text_file(file, damaged);
    EXPECT_EQ(atoms_read(), 3);
    EXPECT_THROW(atoms_read(), PDB_DATABASE_EXCEPTION);

    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    keep();
    CMP_STAGE_DATABASE::release_kept_records();
    write_text_file(file, damaged);
    EXPECT_THROW(atoms_read(), PDB_DATABASE_EXCEPTION);
}

// The records kept from a load stand for the netlist that it made, as it stands, until any netlist is edited or a read
// of the stage's records takes them; never for another netlist.
TEST(Facade, TheRecordsKeptFromALoadHoldItsNetlistUntilAnEdit)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 2);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    const CMP_STAGE_DATABASE stage("top", CMP_STAGE_SYNTHESIZED);
    const auto load = [&] {
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst = stage.load_keeping_records();
        CDB_ATOM_NODE::set_netlist(compile.netlist());
        return cap_inst;
    };

    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap_inst = load();
    ASSERT_NE(cap_inst, nullptr);
    CDB_ATOM_NETLIST& loaded = *CDB_CMP_ENTRY::get_chip_entry(cap_inst.get())->get_atom_netlist();
    const CDB_STORED_RECORDS* kept = CMP_STAGE_DATABASE::kept_records_of(loaded);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->get_atoms().size(), 2U);
    EXPECT_EQ(kept->get_atoms()[1].id, (*std::next(loaded.nodes().begin()))->get_id());
    EXPECT_EQ(CMP_STAGE_DATABASE::kept_records_of(*compile.netlist()), nullptr);
    (*loaded.nodes().begin())->reset_id();
    EXPECT_EQ(CMP_STAGE_DATABASE::kept_records_of(loaded), nullptr);

    cap_inst.reset(); // whose netlist's destruction is an edit too
    cap_inst = load();
    const CDB_ATOM_NETLIST& again = *CDB_CMP_ENTRY::get_chip_entry(cap_inst.get())->get_atom_netlist();
    ASSERT_NE(CMP_STAGE_DATABASE::kept_records_of(again), nullptr);
    std::optional<CDB_STORED_RECORDS> records;
    EXPECT_NE(stage.load_records(&records), nullptr);
    EXPECT_EQ(CMP_STAGE_DATABASE::kept_records_of(again), nullptr);
}

// A tree of the same names read from another file stands for the stage's hierarchy in a read of its records, and a
// tree of other names is not kept for it. The names of records kept from a load are checked again against a hierarchy
// saved since, which here lacks one of them.
TEST(Facade, ATreeOfTheSameNamesStandsForTheHierarchyOfTheRecordsRead)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 2);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_SYNTHESIZED));
    compile.cap()->write_pdb("same.hdb");
    const CMP_STAGE_DATABASE stage("top", CMP_STAGE_SYNTHESIZED);
    std::optional<CDB_STORED_RECORDS> records;

    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> alike = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("same.hdb");
    const HDB_CMP_ACTION_PT_INSTANCE* offered = alike.get();
    stage.keep_alike_hierarchy(alike);
    EXPECT_EQ(alike, nullptr);
    EXPECT_EQ(stage.load_records(&records).get(), offered);
    EXPECT_EQ(stage.take_back_alike_hierarchy(), nullptr);

    compile.name("other");
    compile.cap()->write_pdb("other.hdb");
    alike = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("other.hdb");
    stage.keep_alike_hierarchy(alike);
    EXPECT_NE(alike, nullptr);
    EXPECT_EQ(stage.take_back_alike_hierarchy(), nullptr);

    EXPECT_NE(stage.load_keeping_records(), nullptr);
    CDB_ATOM_NODE::set_netlist(compile.netlist());
    compile.cap()->destroy_name(compile.name("q1"));
    compile.cap()->write_pdb("db/top.map.hdb", pdb_read_stamp("db/top.map.cdb"));
    EXPECT_THAT([&] { stage.load_records(&records); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(HasSubstr("db/top.map.cdb\" is damaged: atom")));
}

TEST(Facade, AProcessKilledWhileSavingLeavesAWholeDatabase)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 1);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    for (int microseconds = 500; microseconds < 30000; microseconds += 1700) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        for (int generation = 2; writer == 0; ++generation) {
            grow_to(compile, generation);
            compile.facade()->save_cap_instance(CMP_STAGE_FITTED);
        }
        usleep(microseconds);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        EXPECT_GE(load_generation(), 1);
    }
}

TEST(Facade, AFitIsKeptAsThePreviousOneAndFoundAgainByEveryStageThatNamesIt)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 3);
    EXPECT_FALSE(compile.facade()->copy_stage(CMP_STAGE_FITTED, CMP_STAGE_PREVIOUS_FIT));
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_FITTED));
    ASSERT_TRUE(compile.facade()->copy_stage(CMP_STAGE_FITTED, CMP_STAGE_PREVIOUS_FIT));
    ASSERT_TRUE(compile.facade()->copy_stage(CMP_STAGE_FITTED, CMP_STAGE_RR_PREVIOUS));
    grow_to(compile, 5);
    ASSERT_TRUE(compile.facade()->save_cap_instance(CMP_STAGE_RR_CURRENT));

    CMP_FACADE reader("top", "top");
    HDB_CMP_ACTION_PT_INSTANCE* previous = reader.load_cap_instance("top", CMP_STAGE_PREVIOUS_FIT);
    ASSERT_TRUE(previous);
    EXPECT_EQ(CDB_CMP_ENTRY::get_chip_entry(previous)->get_atom_netlist()->size(), 3);
    EXPECT_EQ(CDB_CMP_ENTRY::read_named_db_entries(previous, CDB_CMP_ENTRY::POST_FIT_COMPARISON)
                  ->get_chip_db_entry()
                  ->get_atom_netlist()
                  ->size(),
              3);
    EXPECT_EQ(CDB_CMP_ENTRY::read_named_db_entries(previous, CDB_CMP_ENTRY::RR_PREVIOUS)
                  ->get_chip_db_entry()
                  ->get_atom_netlist()
                  ->size(),
              3);
    const HDB_CMP_ACTION_PT_INSTANCE* current = reader.load_cap_instance("top", CMP_STAGE_RR_CURRENT);
    ASSERT_TRUE(current);
    EXPECT_EQ(CDB_CMP_ENTRY::get_chip_entry(current)->get_atom_netlist()->size(), 5);
}

TEST(Facade, APartitionKeepsItsDatabasesUnderItsFilePathByStage)
{
    TEST_COMPILE compile(DEV_FAMILY_SORREL);
    grow_to(compile, 2);
    const CMP_PARTITION_DATABASE fitted("db/compiled_partitions/top.low", DBM_TYPE_CMP);
    EXPECT_EQ(fitted.get_file(DBM_SEGMENT::NETLIST), "db/compiled_partitions/top.low.cmp.cdb");
    EXPECT_EQ(fitted.get_file(FIO_TYPE_FLOORPLAN_RESULTS), "db/compiled_partitions/top.low.cmp.dfp");
    EXPECT_FALSE(fitted.exists());
    EXPECT_EQ(fitted.read_chip(), nullptr);

    fitted.write_chip(*compile.chip());
    fitted.write_hierarchy(*compile.cap());
    ASSERT_TRUE(fio_write_file(fitted.get_file(FIO_TYPE_ROUTING_CONSTRAINTS), "routes"));
    EXPECT_TRUE(fitted.exists());
    EXPECT_EQ(fitted.read_chip()->get_atom_netlist()->size(), 2);
    EXPECT_EQ(fitted.read_hierarchy()->get_name(), "top");

    ASSERT_TRUE(fitted.copy_to(DBM_TYPE_FITTER_RR_PREVIOUS));
    const CMP_PARTITION_DATABASE previous("db/compiled_partitions/top.low", DBM_TYPE_FITTER_RR_PREVIOUS);
    EXPECT_EQ(fio_read_file(previous.get_file(FIO_TYPE_ROUTING_CONSTRAINTS)), "routes");
    EXPECT_TRUE(previous.exists());
    ASSERT_TRUE(fitted.remove());
    EXPECT_FALSE(fitted.exists());
    EXPECT_TRUE(previous.exists());
}
