/*
 * Exports the post-fit databases of one partition to text files, imports them again, and checks
 * what survives, what may be absent and what makes a conversion fail. The fixture writes the
 * netlist, the hierarchy and the routing constraints to disk when it is constructed, so a test can
 * remove or damage one side before it converts. Most of the checks compare names, counts or text
 * rather than objects, because an import builds new objects. The last test uses only a netlist in
 * memory and touches no exchange files.
 */
#include "db/ztk/ztk_db_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

using testing::ElementsAre;

namespace {

constexpr const char* k_exchange = "exchange";
// Both names must match the atoms that the fixture creates. The net of core|a has one destination,
// the DATA_IN input of core|q.
constexpr const char* k_constraints = "net \"core|a\"\n  0 dest \"core|q\" DATA_IN\nend\n";

// "core" after a fit: two placed atoms and the routing constraint of the net between them.
struct CONVERTED_PARTITION : FITTED_DESIGN {
    CONVERTED_PARTITION() : FITTED_DESIGN("[partition core]\nPARTITION_INSTANCE core")
    {
        // The LUT comes first because the register takes the LUT's output as its data input. That
        // connection is the net which the constraints describe.
        CDB_ATOM_NODE* lut = place(atoms.lut("core|a"), 1, 1);
        place(atoms.ff("core|q", atoms.out(lut)), 1, 1);
        EXPECT_TRUE(ZTK_DB_UTIL::write_cdb(core(), DBM_TYPE_CMP, compile.chip()));
        EXPECT_TRUE(ZTK_DB_UTIL::write_hdb(core(), DBM_TYPE_CMP, compile.cap()));
        RCF_INTERFACE_WRAPPER constraints;
        EXPECT_TRUE(constraints.read_text(k_constraints, "core.rcf", true, false));
        // Saved under the same base name as the partition's databases, which is how the export
        // finds the constraints and writes a third file.
        EXPECT_TRUE(RCF_DB_MANAGER::save_pdb(base(), &constraints));
        // The callers make the directory, and tell the user when they cannot.
        FIO_FILE_SYSTEM::mkdir(k_exchange);
    }

    const IDU_PARTITION* core() const
    {
        return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_name("core");
    }
    std::string base() const { return ZTK_DB_UTIL::get_filename(core(), DBM_TYPE_CMP); }
    std::vector<std::string> exchange_files() const
    {
        return FIO_FILE_SYSTEM::find_files(std::string(k_exchange) + "/*");
    }

    // The atoms by name, with their locations.
    static std::vector<std::string> placed_atoms(const CDB_CHIP_DB_ENTRY& chip)
    {
        // Strings, not pointers, so that a list taken before the databases are removed can be
        // compared with the atoms of a chip loaded later. The order of the atoms counts too, since
        // the tests compare whole vectors.
        std::vector<std::string> atoms;
        for (const CDB_ATOM_NODE* atom : *chip.get_atom_netlist())
            atoms.push_back(atom->get_string_hpath() + " @" + std::to_string(atom->get_location_index()));
        return atoms;
    }
};

} // namespace

TEST(VersionCompatibleForm, APartitionComesBackWithItsAtomsLocationsAndRoutingConstraints)
{
    CONVERTED_PARTITION partition;
    const std::vector<std::string> atoms = CONVERTED_PARTITION::placed_atoms(*partition.compile.chip());
    ASSERT_TRUE(ZTK_DB_UTIL::convert_partition_pdb_to_ascii(partition.core(), DBM_TYPE_CMP, k_exchange));
    EXPECT_EQ(partition.exchange_files().size(), 3u);

    // Without this removal the reads below could succeed on the databases that the fixture wrote,
    // even if the import stored nothing.
    ASSERT_TRUE(ZTK_DB_UTIL::remove_partition_db(partition.core(), DBM_TYPE_CMP));
    ASSERT_TRUE(ZTK_DB_UTIL::convert_partition_ascii_to_pdb(partition.core(), DBM_TYPE_CMP, k_exchange, false));
    const std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = ZTK_DB_UTIL::read_cdb(partition.core(), DBM_TYPE_CMP);
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = ZTK_DB_UTIL::read_hdb(partition.core(), DBM_TYPE_CMP);
    ASSERT_TRUE(chip && cap);
    {
        // The atom names are read while the reloaded action point is in scope. The block ends the
        // scope before the constraints are compared.
        const HDB_CAP_INST_SCOPE names(cap.get());
        EXPECT_EQ(CONVERTED_PARTITION::placed_atoms(*chip), atoms);
    }
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> constraints(RCF_DB_MANAGER::load_pdb(partition.base()));
    ASSERT_NE(constraints, nullptr);
    RCF_INTERFACE_WRAPPER original;
    ASSERT_TRUE(original.read_text(k_constraints, "core.rcf", true, false));
    // The expected text comes from parsing the same source with the same arguments, so differences
    // in layout between the literal and to_text do not matter.
    EXPECT_EQ(constraints->to_text(false, nullptr, nullptr), original.to_text(false, nullptr, nullptr));
}

TEST(VersionCompatibleForm, AStageWithoutRoutingConstraintsHasTwoFiles)
{
    CONVERTED_PARTITION partition;
    // Removed before the export, which must still succeed and then leaves two files instead of
    // three.
    RCF_DB_MANAGER::remove_pdb(partition.base());
    EXPECT_TRUE(ZTK_DB_UTIL::convert_partition_pdb_to_ascii(partition.core(), DBM_TYPE_CMP, k_exchange));
    EXPECT_EQ(partition.exchange_files().size(), 2u);
    // The stored constraints go even when the files bring none.
    write_text_file(RCF_DB_MANAGER::get_file_name(partition.base()), "");
    // The partition's databases were not removed here, so this import also shows that existing
    // ones can be overwritten.
    EXPECT_TRUE(ZTK_DB_UTIL::convert_partition_ascii_to_pdb(partition.core(), DBM_TYPE_CMP, k_exchange, false));
    EXPECT_FALSE(RCF_DB_MANAGER::exists_pdb(partition.base()));
}

TEST(VersionCompatibleForm, AnyFileThatCannotBeWrittenOrReadIsAFailure)
{
    CONVERTED_PARTITION partition;
    // A file where the directory should be: nothing can be written below it.
    FIO_FILE_SYSTEM::rmdir(k_exchange);
    write_text_file(k_exchange, "");
    CAPTURED_MESSAGES messages;
    EXPECT_FALSE(ZTK_DB_UTIL::convert_partition_pdb_to_ascii(partition.core(), DBM_TYPE_CMP, k_exchange));
    // Stages without databases are no failure; the post-fit stage, which has them, is.
    EXPECT_FALSE(ZTK_DB_UTIL::convert_all_partitions_pdb_to_ascii(k_exchange));
    // Once a real directory replaces the file, the same call succeeds, so the blocked path alone
    // caused the failures above.
    FIO_FILE_SYSTEM::remove(k_exchange);
    FIO_FILE_SYSTEM::mkdir(k_exchange);
    EXPECT_TRUE(ZTK_DB_UTIL::convert_all_partitions_pdb_to_ascii(k_exchange));

    const std::string constraints =
        std::string(k_exchange) + "/top.core.cmp" + fio_get_extension_string(FIO_TYPE_ROUTING_CONSTRAINTS);
    // The export just above left valid files, and only the constraints are overwritten. The
    // destination line has "nowhere" in place of "dest" and a terminal, so the parse fails and the
    // whole import must fail with it.
    write_text_file(constraints, "net \"core|a\"\n  0 nowhere\nend\n");
    EXPECT_FALSE(ZTK_DB_UTIL::convert_partition_ascii_to_pdb(partition.core(), DBM_TYPE_CMP, k_exchange, false));
}

TEST(VersionCompatibleForm, AnImportNeedsTheAtomsOnlyWhenThereIsAHierarchy)
{
    CONVERTED_PARTITION partition;
    EXPECT_TRUE(ZTK_DB_UTIL::convert_partition_pdb_to_ascii(partition.core(), DBM_TYPE_CMP, k_exchange));
    const std::string source = std::string(k_exchange) + "/top.core.cmp";
    ASSERT_TRUE(ZTK_DB_UTIL::remove_partition_db(partition.core(), DBM_TYPE_CMP));
    // No exchange files exist under this name, so there is no hierarchy to import and the call
    // counts as a success.
    EXPECT_TRUE(ztk_db_util_partition_import(partition.core(), DBM_TYPE_CMP, "nothing/there"));
    EXPECT_FALSE(ZTK_DB_UTIL::exists_partition_db(partition.core(), DBM_TYPE_MAP));

    // The exchange files stand beside the source name, whose last extension they replace.
    ASSERT_TRUE(FIO_FILE_SYSTEM::remove(source + fio_get_extension_string(FIO_TYPE_ATOMS)));
    // The hierarchy file is still there but its atoms are gone, which is a failure, unlike the
    // case with neither file.
    EXPECT_FALSE(ztk_db_util_partition_import(partition.core(), DBM_TYPE_CMP, source.c_str()));
}

TEST(VersionCompatibleForm, EachHierarchyOfTheAtomsIsListedOnceFromTheAtomsUp)
{
    FITTED_DESIGN design;
    CDB_HIERARCHY_DB_ENTRY* hierarchies = CDB_CMP_ENTRY::get_db_entries(design.compile.cap())->get_hierarchy_db_entry();
    CDB_ATOM_HIERARCHY* top = hierarchies->get_top_atom_hierarchy();
    // No atom is assigned to the middle level. It must be listed all the same, because it lies on
    // the path from the bottom to the top.
    CDB_ATOM_HIERARCHY* middle = top->create_child();
    CDB_ATOM_HIERARCHY* bottom = middle->create_child();
    design.atoms.lut("a")->set_hierarchy(bottom);
    design.atoms.lut("b")->set_hierarchy(bottom);
    design.atoms.lut("c")->set_hierarchy(top);

    std::list<CDB_ATOM_HIERARCHY*> listed;
    EXPECT_TRUE(ZTK_DB_UTIL::create_list_of_atom_hier_from_netlist(design.compile.netlist(), &listed));
    // A child precedes its parent. Atom "a" brings in bottom, middle and top; "b" shares bottom
    // and "c" sits in top, so neither adds an entry.
    EXPECT_THAT(listed, ElementsAre(bottom, middle, top));
}
