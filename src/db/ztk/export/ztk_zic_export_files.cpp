// The database files of an exported partition: its hierarchy and atoms in their exchange forms, its log, its routing
// constraints and the partition information of synthesis.
#include "db/ztk/export/ztk_zic_export_writer.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/hierarchy_exchange/hdbx_hierarchy_exchange.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"
#include "platform/project/sgn_partition_info.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cga_atm_file.h"

namespace {

constexpr const char* k_hierarchy_exchange_library = "hierarchy_exchange";
constexpr const char* k_netlist_splitter_library = "netlist_splitter";

} // namespace

bool ZTK_ZIC_EXPORT_BASE_WRITER::write_hierarchy_exchange(const std::string& path)
{
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    if (!m_export_root)
        return DRL_BIND(k_hierarchy_exchange_library, hdbx_drl_hdbx_write)(FIO_PATH(path), m_cap_inst.get(),
                                                                           m_settings->compress);
    // The exported hierarchy is a design of its own, whose top is the partition's entity.
    HDB_ASSIGNMENT* top_entity = m_cap_inst->find_assignment(ACF_TOP_ENTITY);
    if (top_entity && m_export_root->get_source_component()) {
        const std::string& entity = m_export_root->get_source_component()->get_name();
        ztk_debug_print("ZIC_EXPORT: using entity: %s", entity.c_str());
        top_entity->set_value(entity);
    }
    return DRL_BIND(k_hierarchy_exchange_library, hdbx_drl_hdbx_submodule_write)(FIO_PATH(path), m_cap_inst.get(),
                                                                                 m_export_root, m_settings->compress);
}

bool ZTK_ZIC_EXPORT_BASE_WRITER::write_atoms(const std::string& path)
{
    INTERNAL_ASSERT_TEXT(m_cap_inst, "m_cap_inst");
    INTERNAL_ASSERT_TEXT(m_netlist, "m_netlist");
    // The list holds the hierarchies without owning them: a flatten pass takes its entry's, an unflatten pass builds
    // one from the netlist, and neither deletes what the netlist's atoms still point to.
    CGA_ATOM_HIERARCHY_LIST hierarchies;
    if (m_settings->flatten) {
        INTERNAL_ASSERT_TEXT(m_db_entries, "m_db_entries");
        CDB_HIERARCHY_DB_ENTRY* hierarchy_entry = m_db_entries->get_hierarchy_db_entry(0);
        INTERNAL_ASSERT_TEXT(hierarchy_entry != nullptr, "hier_entry != 0");
        hierarchies = hierarchy_entry->get_atom_hierarchy_list();
        INTERNAL_ASSERT_TEXT(!hierarchies.empty(), "hier_list != 0");
    } else {
        ZTK_DB_UTIL::create_list_of_atom_hier_from_netlist(m_netlist, &hierarchies);
    }
    // The atoms and their terminals carry no numbers of an earlier write to reset: the atom writer numbers them as it
    // goes.
    ztk_debug_print("Writing atoms to %s", path.c_str());
    const CGA_ATM_FILE_CONTENT_TYPE_ENUM content =
        m_settings->post_synth ? CGA_ATM_FILE_CONTENT_POST_SYNTHESIS : CGA_ATM_FILE_CONTENT_POST_FIT;
    if (m_export_root) {
        std::map<std::uint32_t, std::string> names;
        return cga_write_atm_file_for_submodule(path, hierarchies, m_chip, m_chip->get_user_family_enum(),
                                                m_cap_inst.get(), m_export_root, m_netlist,
                                                CGA_ATM_FILE_USE_PARTITION_EXPORT, content, names);
    }
    return cga_write_atm_file(path, hierarchies, m_chip, m_chip->get_user_family_enum(), m_cap_inst.get(), m_netlist,
                              CGA_ATM_FILE_USE_PARTITION_EXPORT, content, m_settings->compress);
}

bool ZTK_ZIC_EXPORT_FLATTEN_WRITER::write_log_db(const std::string& path)
{
    const ASPLIT_STAGE stage = m_settings->post_synth ? ASPLIT_STAGE_POST_SYNTHESIS : ASPLIT_STAGE_POST_FIT;
    DRL_BIND(k_netlist_splitter_library, asplit_create_zxp_logdb)
    (stage, m_settings->partition_name, m_settings->revision, m_chip->get_atom_netlist(), m_bp_manager, path);
    // A compile without a log of the stage leaves none to export, which is no failure.
    return true;
}

bool ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::write_partition_rcf(const IDU_PARTITION* partition, const std::string& path)
{
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> constraints(
        RCF_DB_MANAGER::load_pdb(ZTK_DB_UTIL::get_filename(partition, get_stage())));
    if (!constraints)
        return false;
    // An archive without the file, or with something else in its place, must not pass for a good one.
    const bool written = constraints->write_text(path, true, nullptr, nullptr, m_settings->compress);
    return written && FIO_FILE_SYSTEM::exists(path);
}

std::set<std::string> ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::collect_blackbox_paths() const
{
    INTERNAL_ASSERT_TEXT(m_netlist, "netlist");
    std::set<std::string> paths;
    for (const CDB_ATOM_NODE* node : *m_netlist) {
        if (node->get_wysiwyg_type() == CDB_ATOM_BOX_ENUM)
            paths.insert(node->get_string_hpath());
    }
    return paths;
}

bool ZTK_ZIC_EXPORT_UNFLATTEN_WRITER::write_dpi_with_blackboxes(const std::string& path)
{
    INTERNAL_ASSERT_TEXT(!path.empty(), "dest_file");
    INTERNAL_ASSERT_TEXT(m_idu_partition, "p");
    // The partition's own file, of synthesis in both passes. Its file path has a dot, which is part of its base name.
    FIO_PATH source(m_idu_partition->get_file_path(true));
    source.base(source.filename()).extension(DBM_TYPE_MAP, FIO_TYPE_PARTITION_INFO);
    const std::set<std::string> blackboxes = collect_blackbox_paths();
    const std::unique_ptr<SGN_PARTITION_INFO> info = SGN_PARTITION_INFO::read_dpi(source);
    if (!info) {
        ztk_debug_print("ZTK_ZIC_EXPORT: DPI file %s doesn't exist", source.fullpath().c_str());
        return true;
    }
    for (SGN_HIERARCHY_INFO& hierarchy : info->get_hierarchies()) {
        if (hierarchy.is_partition && blackboxes.contains(leaf_name(hierarchy.hpath))) {
            ztk_debug_print("ZTK_ZIC_EXPORT: partition %s is marked as blackbox in dpi", hierarchy.hpath.c_str());
            hierarchy.is_blackbox = true;
        }
    }
    // A file that the writer could not write leaves the archive without it, which the caller must hear of.
    return info->write_dpi(FIO_PATH(path));
}
