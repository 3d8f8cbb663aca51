// A partition exported from one project of the sample in partitions and imported into another, through the shell.
#include "flows/partitions_fixture.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/facade/cmp_partition_database.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// The importing project has another seed, so that a fit of its own puts the counter elsewhere.
constexpr const char* k_other_seed = "SEED = 9";
constexpr const char* k_counter_databases = "db/compiled_partitions/partitions.counter";

// Each atom of a partition's databases of a stage, by name: its type and place.
std::map<std::string, std::string> stored_atoms(const std::string& project, const char* stage)
{
    const CMP_PARTITION_DATABASE database(project + "/" + k_counter_databases, stage);
    std::map<std::string, std::string> atoms;
    if (!database.exists())
        return atoms;
    const std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = database.read_chip();
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names = database.read_hierarchy();
    for (const CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes()) {
        const HDB_INSTANCE_NAME* name = names->get_instance_name(atom->get_instance_name_id());
        atoms[name ? name->get_short_hpath() : "?"] =
            fmt::format("{} at {}.{}", static_cast<int>(atom->get_atom_type()), atom->get_location_element(),
                        atom->get_location_index());
    }
    return atoms;
}

struct ExportedPartition : testing::Test, PARTITIONS_PROJECTS {
    ExportedPartition()
    {
        edit(fmt::format("{}/partitions.zsf", k_importer), "DEVICE = SR1K5Q100C8",
             fmt::format("DEVICE = SR1K5Q100C8\n{}", k_other_seed));
    }

    PROGRAM_RESULT export_counter(const std::string& archive = "counter.zxp") const
    {
        return export_partition("counter", archive);
    }
    PROGRAM_RESULT import_counter() const { return import_partition("counter", "../counter.zxp"); }
    // The sample fitted and the other project synthesised.
    void fit_and_synthesize() const
    {
        synthesize();
        ASSERT_SUCCEEDS(run_tool("palvor_fit"));
        ASSERT_SUCCEEDS(run_in_importer("palvor_map"));
    }
};

TEST_F(ExportedPartition, IsImportedWithTheSameDatabasesAndKeepsItsPlacementInTheOtherProject)
{
    fit_and_synthesize();
    ASSERT_SUCCEEDS(run_in_importer("palvor_fit"));
    const std::map<std::string, std::string> fitted = stored_atoms(".", DBM_TYPE_CMP);
    ASSERT_EQ(fitted.size(), 32);
    ASSERT_NE(stored_atoms(k_importer, DBM_TYPE_CMP), fitted) << "the other project's own fit";

    const PROGRAM_RESULT exported = export_counter();
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_THAT(exported.output, HasSubstr("Partition \"counter\" was exported to counter.zxp"));

    const PROGRAM_RESULT imported = import_counter();
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_THAT(imported.output, HasSubstr("Partition \"counter\" was imported from ../counter.zxp"));
    EXPECT_EQ(stored_atoms(k_importer, DBM_TYPE_CMP), fitted);
    EXPECT_EQ(stored_atoms(k_importer, DBM_TYPE_MAP).size(), stored_atoms(".", DBM_TYPE_MAP).size());
    EXPECT_THAT(read_text_file(fmt::format("{}/partitions.zsf", k_importer)),
                HasSubstr("PARTITION_LAST_IMPORTED_FILE = ../counter.zxp"));

    const PROGRAM_RESULT fit = run_in_importer("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;
    EXPECT_THAT(fit.output, HasSubstr("from 1 Post-Fit partitions and 1 imported partitions of 4 total partitions"));
    EXPECT_EQ(stored_atoms(k_importer, DBM_TYPE_CMP), fitted);
}

// Also from a stock shell, which loads the packages from the suite's folder.
TEST_F(ExportedPartition, OfTheSameFitGivesTheSameArchive)
{
    fit_and_synthesize();
    ASSERT_SUCCEEDS(export_counter());
    ASSERT_SUCCEEDS(run_stock_tclsh({"export.tcl", "partitions", "counter", "again.zxp", gen_get_library_directory()}));
    EXPECT_TRUE(read_text_file("counter.zxp") == read_text_file("again.zxp"));
}

} // namespace
