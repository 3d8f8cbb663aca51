#include "db/ztk/export/ztk_zic_export.h"
#include "db/ztk/ztk_msgs.h"
#include "db_ztk/fitted_design.h"
#include "platform/archiver/arc_archive_request.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_zxp_info.h"
#include "platform/toolbox/cga_atm_file.h"

#include <set>

using testing::ElementsAre;

namespace {

constexpr const char* k_archive = "out/child.zxp";

// "child" holds "grand"; "sib" stands beside it. Each partition has one table.
constexpr const char* k_design = "[partition child]\nPARTITION_INSTANCE child\n"
                                 "[partition grand]\nPARTITION_INSTANCE child|grand\n"
                                 "[partition sib]\nPARTITION_INSTANCE sib\n";

struct EXPORTED_DESIGN : FITTED_DESIGN {
    explicit EXPORTED_DESIGN(const std::string& more_settings = "") : FITTED_DESIGN(k_design + more_settings)
    {
        CDB_ATOM_OTERM* top = atoms.out(atoms.lut("t"));
        CDB_ATOM_OTERM* child = atoms.out(atoms.lut("child|c", {top}));
        atoms.lut("child|grand|g", {child});
        atoms.lut("sib|s", {top});
        activate_partitions();
    }

    /// The compile's databases of both stages, as a fit leaves them.
    void store(const std::vector<const char*>& stages = {DBM_TYPE_MAP, DBM_TYPE_CMP}) const
    {
        partitions->save_bp_info();
        compile.chip()->set_netlist_good();
        for (const char* stage : stages) {
            compile.cap()->write_pdb(dbm_get_segment_file(TEST_COMPILE::REVISION, stage, DBM_SEGMENT::HIERARCHY));
            CDB_CMP_ENTRY::get_db_entries(compile.cap())
                ->save(dbm_get_segment_file(TEST_COMPILE::REVISION, stage, DBM_SEGMENT::NETLIST));
            partitions->write_bp_info(TEST_COMPILE::REVISION, stage);
        }
    }

    bool export_partition(const std::string& partition, bool post_fit = true, bool flatten = true,
                          const std::string& archive = k_archive) const
    {
        ZTK_ZIC_EXPORT exporter(gen_get_project_dir_path(), TEST_COMPILE::REVISION, TEST_COMPILE::REVISION);
        return exporter.work(archive, partition, true, true, true, post_fit, true, false, flatten);
    }
};

/// Unpacks the archive into a folder of its own, and answers the names of its files.
std::vector<std::string> unpack(const std::string& archive, const std::string& folder)
{
    const ARC_RESTORE_REQUEST request{.m_archive_path = archive, .m_destination_directory = folder};
    EXPECT_TRUE(DRL_BIND("project_archiver", arc_drl_restore)(&request));
    std::vector<std::string> names;
    for (const std::string& file : FIO_FILE_SYSTEM::find_files(folder + "/*"))
        names.push_back(FIO_PATH(file).filename());
    return names;
}

/// The paths of the atoms in an exported atom file, relative to the exported partition's root.
std::set<std::string> atoms_of(const std::string& file)
{
    HDB_CMP_ACTION_PT_INSTANCE reader("reader", "reader");
    std::unique_ptr<CGA_ATOM_HIERARCHY_LIST> hierarchies;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    CDB_ATOM_NETLIST* netlist = nullptr;
    std::set<std::string> paths;
    HDB_CAP_INST_SCOPE scope(&reader);
    EXPECT_TRUE(cga_read_atm_file(file, "", &hierarchies, &chip, &reader, &netlist, CGA_ATM_FILE_USE_PARTITION_EXPORT,
                                  CGA_ATM_FILE_CONTENT_POST_FIT));
    for (const CDB_ATOM_NODE* atom : *netlist)
        paths.insert(atom->get_string_hpath());
    return paths;
}

} // namespace

TEST(PartitionExport, AChildTakesItsGrandchildAndLeavesItsSibling)
{
    EXPORTED_DESIGN design;
    design.store();
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(design.export_partition("child")) << messages.text();
    EXPECT_TRUE(FIO_FILE_SYSTEM::find_files("db/tmp_zic_export_dir*").empty());

    const std::vector<std::string> files = unpack(k_archive, "unpacked");
    EXPECT_THAT(files, testing::IsSupersetOf({"top.cmp.atm", "top.cmp.hdbx", "top.cmp.zxp_info", "top.map.atm",
                                              "top.map.hdbx", "top.map.zxp_info"}));
    for (const char* stage : {"map", "cmp"}) {
        const std::set<std::string> exported = atoms_of(fmt::format("unpacked/top.{}.atm", stage));
        EXPECT_THAT(exported, ElementsAre("c", "grand|g")) << stage;
    }
    IDU_ZXP_INFO info;
    ASSERT_TRUE(info.load_from_file(FIO_PATH("unpacked/top.map.zxp_info")));
    EXPECT_EQ(info.get_preservation_level(), IDU_PRESERVE_NETLIST);
    EXPECT_EQ(*info.find_entry("Flattened"), "Yes");
    EXPECT_EQ(*info.find_entry("Revision"), "top");
    ASSERT_NE(info.find_entry("Entity/Instance"), nullptr);
}
