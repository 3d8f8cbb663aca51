#include "db/ztk/ztk_db_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/route_constraints/rcf_db_manager.h"

using testing::ElementsAre;

namespace {

constexpr const char* k_core_partition = "[partition core]\nPARTITION_INSTANCE core";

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
    std::string base(const char* stage) const { return ZTK_DB_UTIL::get_filename(core(), stage); }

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
    for (const auto& c : cases)
        EXPECT_EQ(ZTK_DB_UTIL::get_filename(design.core(), DBM_TYPE_MAP, c.extension), c.name) << c.extension;
    EXPECT_THAT(design.core()->get_file_path(true), testing::EndsWith("compiled_partitions/top.core"));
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
    EXPECT_EQ(chip->get_atom_netlist()->size(), 2);
    EXPECT_NE(cap->get_rooted_at()->find_in_descendants("core|q"), nullptr);
}

TEST(PartitionDatabases, MissingOrDamagedFilesReadAsNothingWithoutAMessage)
{
    const PARTITIONED_DESIGN design;
    CAPTURED_MESSAGES messages;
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
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), same_text.c_str()));

    write_text_file(RCF_DB_MANAGER::get_file_name(design.base(DBM_TYPE_CMP)), "");
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_CMP));
}

TEST(PartitionDatabases, RemovingAStageLeavesTheOthers)
{
    const PARTITIONED_DESIGN design;
    design.write_stage(DBM_TYPE_MAP);
    design.write_stage(DBM_TYPE_FITTER_RR_CURRENT);
    write_text_file(design.base(DBM_TYPE_FITTER_RR_CURRENT) + ".kpt", "");

    EXPECT_TRUE(ZTK_DB_UTIL::remove_partition_db(design.core(), DBM_TYPE_FITTER_RR_CURRENT));
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files(design.core()->get_file_path(true) + ".*"),
                ElementsAre(design.base(DBM_TYPE_MAP) + ".cdb", design.base(DBM_TYPE_MAP) + ".hdb"));
}

TEST(PartitionDatabases, ACopyTakesTheCompanionFilesThatExist)
{
    const PARTITIONED_DESIGN design;
    EXPECT_FALSE(ZTK_DB_UTIL::copy_partition_db(design.core(), DBM_TYPE_MAP, DBM_TYPE_IMP));
    design.write_stage(DBM_TYPE_MAP);
    write_text_file(design.base(DBM_TYPE_MAP) + ".dfp", "floorplan");
    EXPECT_TRUE(ZTK_DB_UTIL::copy_partition_db(design.core(), DBM_TYPE_MAP, DBM_TYPE_IMP));
    EXPECT_TRUE(ZTK_DB_UTIL::exists_partition_db(design.core(), DBM_TYPE_IMP));
    EXPECT_EQ(read_text_file(design.base(DBM_TYPE_IMP) + ".dfp"), "floorplan");
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(design.base(DBM_TYPE_IMP) + ".kpt"));
}

TEST(PartitionDatabases, ACopyOfAFitNeedsItsRoutingConstraints)
{
    const PARTITIONED_DESIGN design;
    design.write_stage(DBM_TYPE_CMP);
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
        const FITTED_DESIGN plain;
        EXPECT_FALSE(ZTK_DB_UTIL::use_pdb_databases());
    }
    // Closing the project forgets the answer.
    const PARTITIONED_DESIGN partitioned;
    EXPECT_TRUE(ZTK_DB_UTIL::use_pdb_databases());
}
