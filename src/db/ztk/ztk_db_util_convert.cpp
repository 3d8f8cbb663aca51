// The version-compatible form of a partition's databases: an exchange file of its hierarchy, one of its atoms and one
// of its routing constraints, which another release reads back; the same reading imports an exported partition.
#include "db/ztk/ztk_db_util.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/hierarchy_exchange/hdbx_hierarchy_exchange.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cga_atm_file.h"

#include <unordered_set>

namespace {

constexpr const char* k_exchange_library = "hierarchy_exchange";
/// The databases of a partition merged from black boxes, which only this conversion names.
constexpr const char* k_merge_stage = "merge_hb";
constexpr const char* k_converted_stages[] = {DBM_TYPE_MAP, DBM_TYPE_CMP, DBM_TYPE_IMP, k_merge_stage};
/// An import's files stand beside its source name, which ends in this until an extension replaces it.
constexpr const char* k_import_suffix = ".temp";
/// The second routing-constraint file of an import: "<name>.re.rcf", stored under "<base name>.re".
constexpr const char* k_second_constraints = "re";
/// An import source named "<name>.m??" holds a post-synthesis netlist.
constexpr std::size_t k_post_synthesis_marker_length = 4;

bool compress_exchange_files()
{
    return !cfg_is_on("zatm_disable_compression");
}

const IDU_PROJECT_INFO* compiled_project_info()
{
    const IDU_PARTITION_MANAGER* idu_mgr = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(idu_mgr);
    const IDU_PROJECT_INFO* idu_pi = idu_mgr->get_project_info();
    INTERNAL_ASSERT(idu_pi);
    return idu_pi;
}

/// "<project>/<directory>/<revision>.<partition>.<stage>", which the extensions of the three files complete.
FIO_PATH get_project_file_set(const IDU_PARTITION* partition, const char* stage, const char* directory,
                              bool file_name_only)
{
    std::string partition_file = partition->get_file_path(false);
    if (file_name_only)
        partition_file = FIO_PATH(partition_file).filename();
    FIO_PATH path(gen_get_project_dir_path(), "");
    path.cd(directory);
    path.base(compiled_project_info()->get_revision_name() + "." + partition_file + "." + stage);
    return path;
}

bool has_databases(const IDU_PARTITION* partition, const char* stage)
{
    const std::string base = ZTK_DB_UTIL::get_filename(partition, stage);
    return FIO_FILE_SYSTEM::exists(base + dbm_get_segment_extension(DBM_SEGMENT::HIERARCHY)) &&
           FIO_FILE_SYSTEM::exists(base + dbm_get_segment_extension(DBM_SEGMENT::NETLIST));
}

bool exists(const FIO_PATH& path)
{
    return FIO_FILE_SYSTEM::exists(path.fullpath());
}

// The file that an exported or converted partition keeps its routing constraints in.
bool write_routing_constraints(const std::string& base_name, const FIO_PATH& path, bool compress)
{
    if (!RCF_DB_MANAGER::exists_pdb(base_name))
        return true;
    RCF_INTERFACE_WRAPPER* rcf = RCF_DB_MANAGER::load_pdb(base_name);
    const bool is_written = rcf && rcf->write_text(path.fullpath(), true, nullptr, nullptr, compress);
    rcf_drl_rcf_wrapper_delete(rcf);
    // The file itself is the proof: a set that could not be written leaves none.
    return is_written && exists(path);
}

// Stores the constraints of an exchange file under the base name, unless it holds no net. False when the file cannot
// be read or the constraints cannot be stored.
bool store_routing_constraints(const FIO_PATH& path, const std::string& base_name)
{
    if (!exists(path))
        return true;
    RCF_INTERFACE_WRAPPER* rcf = rcf_drl_rcf_wrapper_factory();
    INTERNAL_ASSERT(rcf);
    bool is_stored = rcf->load_text(path.fullpath(), true, false);
    if (is_stored && rcf->get_num_nets() > 0)
        is_stored = RCF_DB_MANAGER::save_pdb(base_name, rcf);
    rcf_drl_rcf_wrapper_delete(rcf);
    return is_stored;
}

struct IMPORT_MODES {
    FIO_PATH path;
    CGA_ATM_FILE_INTENDED_USE_ENUM use;
    CGA_ATM_FILE_CONTENT_TYPE_ENUM content;
};

CGA_ATM_FILE_CONTENT_TYPE_ENUM get_import_content(const std::string& source)
{
    const std::size_t length = source.size();
    const bool names_post_synthesis = length > k_post_synthesis_marker_length &&
                                      source[length - k_post_synthesis_marker_length] == '.' &&
                                      source[length - k_post_synthesis_marker_length + 1] == 'm';
    return names_post_synthesis ? CGA_ATM_FILE_CONTENT_POST_SYNTHESIS : CGA_ATM_FILE_CONTENT_POST_FIT;
}

IMPORT_MODES get_import_modes(const IDU_PARTITION* partition, const char* stage, const char* source, bool is_import)
{
    const bool debug = ztk_zic_pdb_debug();
    if (is_import) {
        const std::string name = std::string(source) + k_import_suffix;
        IMPORT_MODES modes{FIO_PATH(name), CGA_ATM_FILE_USE_PARTITION_EXPORT, get_import_content(source)};
        if (debug)
            ztk_debug_print("ZIC_PDB_IMPORT2: %s %s %s (%s)", name.c_str(), stage, source,
                            modes.path.fullpath().c_str());
        return modes;
    }
    // Unlike the database files, whose stage is told by its address, the stage is compared by its text here.
    const bool is_post_synthesis = std::string_view(stage) == DBM_TYPE_MAP;
    IMPORT_MODES modes{get_project_file_set(partition, stage, source, false), CGA_ATM_FILE_USE_VERSION_CONVERSION,
                       is_post_synthesis ? CGA_ATM_FILE_CONTENT_POST_FIT : CGA_ATM_FILE_CONTENT_POST_SYNTHESIS};
    if (debug)
        ztk_debug_print("ZIC_PDB_IMPORT1: %s %s %s (%s)", modes.path.base().c_str(), stage, source,
                        modes.path.fullpath().c_str());
    return modes;
}

// The name manager for the time of an import; one that was running already stays.
class SCOPED_NAME_MANAGER {
public:
    explicit SCOPED_NAME_MANAGER(HDB_CMP_ACTION_PT_INSTANCE* cap) : m_owns(!HDB_NAME_MGR::is_initialized())
    {
        if (m_owns)
            HDB_NAME_MGR::init(cap);
        HDB_NAME_MGR::open_cap_inst(cap);
    }
    ~SCOPED_NAME_MANAGER()
    {
        HDB_NAME_MGR::close_cap_inst();
        if (m_owns)
            HDB_NAME_MGR::uninit();
    }
    SCOPED_NAME_MANAGER(const SCOPED_NAME_MANAGER&) = delete;
    SCOPED_NAME_MANAGER& operator=(const SCOPED_NAME_MANAGER&) = delete;

private:
    bool m_owns;
};

// The reader's hierarchies are the caller's to delete, after the chip whose atoms lie in them.
struct READ_HIERARCHIES {
    READ_HIERARCHIES() = default;
    READ_HIERARCHIES(const READ_HIERARCHIES&) = delete;
    READ_HIERARCHIES& operator=(const READ_HIERARCHIES&) = delete;
    ~READ_HIERARCHIES()
    {
        if (list) {
            for (CDB_ATOM_HIERARCHY* hierarchy : *list)
                delete hierarchy;
        }
    }

    std::unique_ptr<CGA_ATOM_HIERARCHY_LIST> list;
};

void check_instance_names(const CDB_ATOM_NETLIST* netlist)
{
    for (const CDB_ATOM_NODE* atom : *netlist) {
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            const HDB_NAME_ID iid = output->get_instance_name_id();
            INTERNAL_ASSERT(iid != 0);
        }
    }
}

} // namespace

bool ZTK_DB_UTIL::convert_partition_pdb_to_ascii(const IDU_PARTITION* partition, const char* stage, const char* dst_dir)
{
    INTERNAL_ASSERT_TEXT(partition, "p");
    INTERNAL_ASSERT(stage);
    INTERNAL_ASSERT(dst_dir);
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "name_mgr");
    const bool compress = compress_exchange_files();
    FIO_PATH path = get_project_file_set(partition, stage, dst_dir, true);
    ztk_debug_print("ZIC_PDB_EXPORT: %s %s %s (%s)", path.base().c_str(), stage, dst_dir, path.fullpath().c_str());

    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = read_hdb(partition, stage);
    if (!cap) {
        ztk_debug_print("No HDB file for partition %s", partition->get_name().c_str());
        return false;
    }
    const std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = read_cdb(partition, stage);
    if (!chip) {
        ztk_debug_print("No CDB file for partition %s", partition->get_name().c_str());
        return false;
    }
    const CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    const HDB_CAP_INST_SCOPE names(cap.get());

    // Each of the three files must be written: a conversion that leaves one out cannot be read back whole.
    path.extension(FIO_TYPE_ROUTING_CONSTRAINTS);
    const bool constraints_written = write_routing_constraints(get_filename(partition, stage), path, compress);
    path.extension(FIO_TYPE_HIERARCHY_EXCHANGE);
    const bool hierarchy_written = DRL_BIND(k_exchange_library, hdbx_drl_hdbx_write)(path, cap.get(), compress);
    path.extension(FIO_TYPE_ATOMS);
    CGA_ATOM_HIERARCHY_LIST hierarchies;
    create_list_of_atom_hier_from_netlist(netlist, &hierarchies);
    const bool atoms_written =
        cga_write_atm_file(path.fullpath(), hierarchies, chip.get(), chip->get_user_family_enum(), cap.get(), netlist,
                           CGA_ATM_FILE_USE_VERSION_CONVERSION, CGA_ATM_FILE_CONTENT_POST_FIT, compress);
    return constraints_written && hierarchy_written && atoms_written;
}

bool ZTK_DB_UTIL::convert_all_partitions_pdb_to_ascii(const char* dst_dir)
{
    const IDU_PARTITION_MANAGER* idu_mgr = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    if (!idu_mgr)
        return false;
    bool result = true;
    for (int id = 0; id < idu_mgr->get_num_partitions(); ++id) {
        const IDU_PARTITION* partition = idu_mgr->get_partition_by_id(id);
        if (!partition)
            continue;
        for (const char* stage : k_converted_stages) {
            // A stage that the partition never had is no failure; one that it has must convert.
            const bool has_stage = has_databases(partition, stage);
            if (!convert_partition_pdb_to_ascii(partition, stage, dst_dir) && has_stage)
                result = false;
        }
    }
    return result;
}

bool ZTK_DB_UTIL::convert_partition_ascii_to_pdb(const IDU_PARTITION* partition, const char* stage, const char* src_dir,
                                                 bool is_import)
{
    INTERNAL_ASSERT_TEXT(partition, "p");
    INTERNAL_ASSERT(stage);
    INTERNAL_ASSERT(src_dir);
    const bool debug = ztk_zic_pdb_debug();
    IMPORT_MODES modes = get_import_modes(partition, stage, src_dir, is_import);
    FIO_PATH& path = modes.path;

    path.extension(FIO_TYPE_HIERARCHY_EXCHANGE);
    if (!exists(path)) {
        if (debug)
            ztk_debug_print("OK: HDBX %s doesn't exist", path.fullpath().c_str());
        return true;
    }
    HDB_CMP_ACTION_PT_INSTANCE* read_cap = nullptr;
    if (!DRL_BIND(k_exchange_library, hdbx_drl_hdbx_read)(path, &read_cap)) {
        ztk_debug_print("ERROR: failed to read %s", path.fullpath().c_str());
        return false;
    }
    const std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> child_cap(read_cap);
    INTERNAL_ASSERT(child_cap);

    path.extension(FIO_TYPE_ATOMS);
    if (!exists(path)) {
        if (debug)
            ztk_debug_print("OK: ATMX %s doesn't exist", path.fullpath().c_str());
        return false;
    }
    READ_HIERARCHIES hierarchies;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> child_chip;
    CDB_ATOM_NETLIST* child_netlist = nullptr;
    // An exported partition names its atoms below its own root, a partition's databases in the project from the
    // design's top: read below the partition's path, those would come out nested in it twice.
    const std::string names_below = is_import ? partition->get_short_hpath() : std::string();
    if (!cga_read_atm_file(path.fullpath(), names_below, &hierarchies.list, &child_chip, child_cap.get(),
                           &child_netlist, modes.use, modes.content)) {
        ztk_debug_print("ERROR: failed to read %s", path.fullpath().c_str());
        return false;
    }
    INTERNAL_ASSERT(child_chip);
    INTERNAL_ASSERT(child_netlist);

    const SCOPED_NAME_MANAGER names(child_cap.get());
    if (child_chip->get_atom_netlist() != child_netlist)
        child_chip->set_atom_netlist(child_netlist);
    if (debug)
        check_instance_names(child_netlist);

    // A conversion that stored only part of the partition is a failure, though what was stored stays.
    bool is_stored = write_cdb(partition, stage, child_chip.get());
    is_stored = write_hdb(partition, stage, child_cap.get()) && is_stored;
    const std::string base_name = get_filename(partition, stage);
    if (RCF_DB_MANAGER::exists_pdb(base_name))
        RCF_DB_MANAGER::remove_pdb(base_name);
    path.extension(FIO_TYPE_ROUTING_CONSTRAINTS);
    is_stored = store_routing_constraints(path, base_name) && is_stored;
    path.extension(k_second_constraints, FIO_TYPE_ROUTING_CONSTRAINTS);
    is_stored = store_routing_constraints(path, base_name + "." + k_second_constraints) && is_stored;
    return is_stored;
}

bool ZTK_DB_UTIL::create_list_of_atom_hier_from_netlist(const CDB_ATOM_NETLIST* netlist,
                                                        std::list<CDB_ATOM_HIERARCHY*>* v)
{
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(v);
    std::unordered_set<const CDB_ATOM_HIERARCHY*> listed;
    for (const CDB_ATOM_NODE* atom : *netlist) {
        for (CDB_ATOM_HIERARCHY* hierarchy = atom->get_hierarchy(); hierarchy; hierarchy = hierarchy->get_parent()) {
            if (!listed.insert(hierarchy).second)
                break;
            v->push_back(hierarchy);
        }
    }
    return true;
}

extern "C" bool ztk_db_util_partition_import(const IDU_PARTITION* partition, const char* stage, const char* source)
{
    return ZTK_DB_UTIL::convert_partition_ascii_to_pdb(partition, stage, source, true);
}
