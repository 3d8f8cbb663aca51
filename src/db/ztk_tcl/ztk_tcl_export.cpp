// The files of the partitions' databases, their text form, the personas that a partition may take and the set-up
// script of partial reconfiguration.

#include "db/sgn/sgn_zxp_report.h"
#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_pr_utility.h"
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/tcl/tcl_glue.h"
#include "platform/toolbox/cut_atom_io.h"

#include <fmt/format.h>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_set>

namespace {

constexpr const char* k_compiled_partitions = "compiled_partitions";
constexpr const char* k_imported_partitions = "imported_partitions";
constexpr const char* k_setup_script = "internal_pr_setup.tcl";
constexpr const char* k_invalid_partition_text = "ERROR: Invalid partition name specified";

const char* const k_root_types[] = {DBM_TYPE_MAP_BB, DBM_TYPE_CMP_BB, DBM_TYPE_MAP, DBM_TYPE_CMP};
const char* const k_partition_types[] = {DBM_TYPE_MAP_BB, DBM_TYPE_MAP, DBM_TYPE_CMP, DBM_TYPE_IMP};
constexpr const char* k_suffixes[] = {
    "info",     "cdb",      "hdb",          "rcfdb",    "rcfdb.cdb",      "re.rcfdb",     "cbp",
    "hbdb.cdb", "hbdb.hdb", "hbdb.hb_info", "hbdb.sig", "hard_block.atm", "hard_block.db"};
/// A port of this kind only passes a signal on.
constexpr int k_passing_port_kind = BPM_BOUNDARY_PORT_TYPE_SOURCE;
constexpr int k_no_port_kind = BPM_BOUNDARY_PORT_TYPE_INPUT;

/// The files of one database type of a base name: its exchange forms, then its other files.
void add_type_block(std::vector<std::string>& files, const std::string& base, const char* type)
{
    for (const FIO_EXTENSION_TYPE extension : IDU_PARTITION_IMPORT::get_zxp_content_file_extension_list())
        files.push_back(fmt::format("{}.{}{}", base, type, fio_get_extension_string(extension)));
    for (const char* suffix : k_suffixes)
        files.push_back(fmt::format("{}.{}.{}", base, type, suffix));
}

template <size_t SIZE>
void add_type_blocks(std::vector<std::string>& files, const std::string& base, const char* const (&types)[SIZE])
{
    for (const char* type : types)
        add_type_block(files, base, type);
}

/// The files that any project's partitions may have, with placeholders for the revision and the partition.
std::vector<std::string> placeholder_file_list(bool exclude_compiled)
{
    const std::string directory = fmt::format("{}/{}", GEN_INCR_DB_DIR_NAME, k_compiled_partitions);
    std::vector<std::string> files;
    if (!exclude_compiled) {
        add_type_blocks(files, directory + "/<revision>.root_partition", k_root_types);
        add_type_blocks(files, directory + "/<revision>.<partition>", k_partition_types);
    }
    files.push_back(fmt::format("{}/{}/<revision>.<partition>.{}{}", GEN_INCR_DB_DIR_NAME, k_imported_partitions,
                                DBM_TYPE_IMP, fio_get_extension_string(FIO_TYPE_EXPORTED_PARTITION)));
    files.push_back(directory + "/<revision>.db_info");
    return files;
}

/// The files of the open project's partitions.
std::vector<std::string> project_file_list(bool exclude_compiled)
{
    const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT);
    INTERNAL_ASSERT_TEXT(manager != nullptr, "mgr");
    std::vector<std::string> files;
    for (const auto& [id, partition] : manager->get_partition_map()) {
        INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
        if (id == IDU_ROOT_ID) {
            if (!exclude_compiled)
                add_type_blocks(files, partition->get_file_path(true), k_root_types);
            continue;
        }
        if (!exclude_compiled)
            add_type_blocks(files, partition->get_file_path(true), k_partition_types);
        // The archive that the partition was imported from, also when it has none.
        files.push_back(partition->get_last_imported_file(true));
    }
    files.push_back(fmt::format("{}{}/{}.db_info", gen_get_incr_db_dir_path_string(), k_compiled_partitions,
                                manager->get_project_info()->get_revision_name()));
    return files;
}

/// A compiled netlist with its boundary-port manager.
struct COMPILED_DESIGN {
    CDB_ATOM_NETLIST* netlist;
    const BPM_BOUNDARY_PORT_MANAGER* ports;
};

/// The compiled netlist that a command reads, with its boundary-port manager; nothing after the error text.
std::optional<COMPILED_DESIGN> compiled_design(Tcl_Interp* interp, ZTK_TCL_COMPILE_READER& compile)
{
    HDB_CMP_ACTION_PT_INSTANCE* cap_inst = compile.get();
    if (!cap_inst) {
        ztk_tcl_fail(interp, ZTK_TCL_NO_ACTION_POINT_TEXT);
        return std::nullopt;
    }
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    INTERNAL_ASSERT_TEXT(entries != nullptr, "ZTK_TCL couldn't get the DB entries!");
    const CDB_CHIP_DB_ENTRY* chip = entries->get_chip_db_entry(0);
    INTERNAL_ASSERT_TEXT(chip != nullptr, "ZTK_TCL couldn't get the chip entry!");
    CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "ZTK_TCL could not get the netlist!");
    return COMPILED_DESIGN{netlist, compile.load_bpm(netlist)};
}

/// The ports that stand for others: what an input of a reconfigurable partition is fed through.
std::unordered_set<int> linked_ports(const COMPILED_DESIGN& design)
{
    std::unordered_set<int> linked;
    for (const CDB_ATOM_NODE* atom : design.netlist->nodes())
        for (const CDB_ATOM_ITERM* input : atom->iterms()) {
            if (!input || !input->get_source())
                continue;
            const int port = design.ports->get_iterm_boundary_port(input);
            const int link = port == BPM_OPEN ? BPM_OPEN : design.ports->get_port(port).alias;
            if (link != BPM_OPEN)
                linked.insert(link);
        }
    return linked;
}

/// Walks the ports that an output feeds: whether it reaches a linked one, and the first port that carries a name
/// across a boundary. Each port is visited once, so a cycle in the port graph ends the walk too.
struct PORT_WALK {
    bool reaches_link = false;
    int first_port = BPM_OPEN;
};

PORT_WALK walk_ports(const BPM_BOUNDARY_PORT_MANAGER& ports, int start, const std::unordered_set<int>& linked)
{
    PORT_WALK walk;
    std::vector<int> stack = {start};
    std::set<int> visited = {start};
    while (!stack.empty()) {
        const int port = stack.back();
        stack.pop_back();
        for (auto fanout = ports.child_ports_begin(port); fanout != ports.child_ports_end(port); ++fanout)
            if (visited.insert(*fanout).second)
                stack.push_back(*fanout);
        const int kind = ports.get_boundary_port_type(port);
        if (kind == k_passing_port_kind)
            continue;
        if (kind != k_no_port_kind && walk.first_port == BPM_OPEN)
            walk.first_port = port;
        if (linked.contains(port))
            walk.reaches_link = true;
    }
    return walk;
}

/// The name under which a signal that crosses into a reconfigurable partition is made global: its output's, its
/// pad's for an I/O buffer, or that of the first named port on its way when that lies outside the reference
/// partition.
std::string global_signal_name(const BPM_BOUNDARY_PORT_MANAGER& ports, const CDB_ATOM_NODE& atom,
                               const CDB_ATOM_OTERM& output, const PORT_WALK& walk, int reference)
{
    std::string name = output.get_string_hpath();
    if (atom.is_io_buf())
        if (const CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(&atom))
            name = pad->get_string_hpath();
    if (walk.first_port != BPM_OPEN) {
        const std::uint32_t name_id = ports.get_port_name_id(walk.first_port);
        const bool outside_reference = ports.get_boundary_port_partition(walk.first_port) != reference;
        if (name_id != 0 && outside_reference)
            if (const HDB_INSTANCE_NAME* port_name = HDB_NAME_MGR::get_iname(name_id))
                name = port_name->get_short_hpath();
    }
    return name;
}

} // namespace

int ztk_on_tcl_export_zic_database(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    if (!ZTK_DB_UTIL::use_pdb_databases())
        return TCL_OK;
    const std::string directory = FIO_PATH(gen_get_incr_db_dir_path_string()).cd(k_compiled_partitions).fullpath();
    // A conversion that fails is a failure of the command.
    if (!ZTK_DB_UTIL::convert_all_partitions_pdb_to_ascii(directory.c_str()))
        return ztk_tcl_fail(interp, "ERROR: Can't convert the databases of the compiled partitions to text.");
    return TCL_OK;
}

int ztk_on_tcl_get_partition_file_list(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const bool exclude_compiled = args.get_no_arg_option(ZTK_ARG_EXCLUDE_COMPILED_PARTITIONS);
    std::vector<std::string> files;
    if (args.get_no_arg_option(ZTK_ARG_USE_PLACEHOLDERS)) {
        files = placeholder_file_list(exclude_compiled);
    } else {
        if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
            return TCL_ERROR;
        files = project_file_list(exclude_compiled);
    }
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& file : files)
        Tcl_ListObjAppendElement(nullptr, list, ztk_tcl_new_text(file));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int ztk_on_tcl_partition_supports_multiple_persona(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_PARTITION);
    if (name.empty())
        return ztk_tcl_fail(interp, k_invalid_partition_text);
    ZTK_TCL_COMPILE_READER compile("ztk_on_tcl_partition_supports_multiple_persona");
    const std::optional<COMPILED_DESIGN> design = compiled_design(interp, compile);
    if (!design)
        return TCL_ERROR;
    const int partition = design->ports->get_partition_id(name);
    if (partition == BPM_OPEN)
        return ztk_tcl_fail(interp, k_invalid_partition_text);
    const ZTK_PR_UTILITY* utility = ZTK_PR_UTILITY::get_instance(false);
    if (!utility)
        return ztk_tcl_fail(interp, "ERROR: No database loaded");
    // The atoms that may take part in several personas are those that a reconfigurable partition may hold.
    bool supported = true;
    for (const CDB_ATOM_NODE* atom : design->netlist->nodes()) {
        if (design->ports->get_node_partition(atom) == partition && !utility->is_node_allowed_in_pr_partition(atom)) {
            supported = false;
            break;
        }
    }
    Tcl_SetObjResult(interp, Tcl_NewBooleanObj(supported));
    return TCL_OK;
}

int ztk_on_tcl_internal_pr_setup(Tcl_Interp* interp, const KTCL_ARGS&)
{
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    ZTK_TCL_COMPILE_READER compile("ztk_on_tcl_internal_pr_setup");
    const std::optional<COMPILED_DESIGN> design = compiled_design(interp, compile);
    if (!design)
        return TCL_ERROR;
    std::ostringstream script;

    const std::unordered_set<int> linked = linked_ports(*design);
    // The boundary-port manager knows no reference partition, so every named port may lend its name.
    const int reference = BPM_OPEN;
    for (const CDB_ATOM_NODE* atom : design->netlist->nodes())
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            const int port = output ? design->ports->get_oterm_boundary_port(output) : BPM_OPEN;
            if (port == BPM_OPEN)
                continue;
            const PORT_WALK walk = walk_ports(*design->ports, port, linked);
            if (walk.reaches_link)
                script << "set_instance_assignment -name GLOBAL_SIGNAL ON -to "
                       << ztk_tcl_list_element(global_signal_name(*design->ports, *atom, *output, walk, reference))
                       << "\n";
        }
    script << "export_assignments\n";
    if (!fio_write_file(k_setup_script, script.str())) {
        ktcl_error_msg(interp, "ERROR: Can't write the file \"%s\"", k_setup_script);
        return TCL_ERROR;
    }
    return TCL_OK;
}

int ztk_on_tcl_generate_zxp_report(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const std::string archive = args.get_one_arg_option(ZTK_ARG_ZXP_FILE);
    const std::string report = args.get_one_arg_option(ZTK_ARG_REPORT_FILE);
    // A report that could not be made is a failure of the command; the report library has told the user why.
    if (!DRL_BIND("partition_export_report", sgn_write_zxp_report)(archive.c_str(), report.c_str(),
                                                                   args.get_no_arg_option(ZTK_ARG_STDOUT))) {
        ktcl_error_msg(interp, "ERROR: Can't report on the exported partition \"%s\"", archive.c_str());
        return TCL_ERROR;
    }
    return TCL_OK;
}
