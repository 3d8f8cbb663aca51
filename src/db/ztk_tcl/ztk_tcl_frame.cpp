/*
 * Gives the Tcl command handlers their common frame: project checks, access to a compile and its
 * boundary ports, guarded partition changes, and text helpers. A handler checks the project first,
 * then gets its compile through a borrow or a reader, which falls back on the stored compile
 * outside the UI process. Both release in their destructors what they hold, so pointers obtained
 * from them must not be used after they go. Helpers that fail set the error text themselves,
 * leaving the handler only to return TCL_ERROR.
 */
#include "db/ztk_tcl/ztk_tcl_frame.h"

#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/dbmui_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/project/pjc_project.h"
#include "platform/tcl/tcl_glue.h"

#include <cstdarg>
#include <utility>

namespace {

// Names the library for both creating and deleting a manager, so that the same library does both.
constexpr const char* k_partition_ports = "partition_ports";

/// The stages that a stored compile may have reached, the latest first.
constexpr CMP_STAGE_ENUM k_stored_compile_stages[] = {CMP_STAGE_FITTED, CMP_STAGE_SYNTHESIZED};

// A library that did not load and a function that is not in it end in the same internal error,
// with the loader's own text. The caller must cast the result to the function's exact type.
void* find_function(THR_DRL_LIBRARY* library, const char* function)
{
    void* found = library ? thr_drl_find_function(library, function) : nullptr;
    if (!found)
        INTERNAL_ERROR(thr_drl_get_error());
    return found;
}

} // namespace

int ztk_tcl_fail(Tcl_Interp* interp, const char* text)
{
    // The text goes through "%s", so a percent sign in it is printed rather than read as a format.
    ktcl_error_msg(interp, "%s", text);
    return TCL_ERROR;
}

int ztk_tcl_fail_invalid_value(Tcl_Interp* interp, std::string_view value, const char* option)
{
    // A view need not end in a null character, which "%s" needs, hence the copy.
    const std::string text(value);
    ktcl_error_msg(interp, "ERROR: invalid value \"%s\" specified for option -%s", text.c_str(), option);
    return TCL_ERROR;
}

// Each output may be null when the caller does not want it. Without an active revision the call
// fails after the project's name and directory were already written, so outputs count only on
// TCL_OK.
int ztk_tcl_check_project(Tcl_Interp* interp, std::string* revision, std::string* project_name,
                          std::string* project_directory)
{
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    if (!project)
        return ztk_tcl_fail(ktcl_get_interpreter(), ZTK_TCL_NO_PROJECT_TEXT);
    if (project_name)
        *project_name = project->get_name();
    if (project_directory)
        *project_directory = project->get_directory();
    const PJC_REVISION* active = project->get_active_revision();
    if (!active)
        return ztk_tcl_fail(interp, ZTK_TCL_NO_REVISION_TEXT);
    if (revision)
        *revision = active->get_name();
    return TCL_OK;
}

// Outside the UI process the current action point is used as it is and nothing is owed. In the UI
// process it is obtained under the tag, and the destructor has to return it under that same tag.
ZTK_TCL_CAP_BORROW::ZTK_TCL_CAP_BORROW(std::string tag) : m_tag(std::move(tag))
{
    if (!gen_get_is_ui_process()) {
        m_cap_inst = HDB_NAME_MGR::get_cap_inst();
        return;
    }
    DBMUI_MANAGER* access = DBMUI_MANAGER::get_dbmui_manager(DBMUI_MANAGER::k_access_manager_key);
    access->register_hdb_cmp_manager(hdb_get_cmp_manager());
    access->register_hdb_ui_name_manager(hdb_get_ui_name_mgr());
    m_cap_inst = access->get_hdb_cmp_action_pt_instance(m_tag, 0, false, nullptr);
    m_borrowed = true;
}

ZTK_TCL_CAP_BORROW::~ZTK_TCL_CAP_BORROW()
{
    if (m_borrowed && !m_kept)
        DBMUI_MANAGER::get_dbmui_manager(DBMUI_MANAGER::k_access_manager_key)
            ->unget_hdb_cmp_action_pt_instance(m_cap_inst, m_tag);
}

// The action point is borrowed right here, but the stored compile is not read before the first
// get().
ZTK_TCL_COMPILE_READER::ZTK_TCL_COMPILE_READER(std::string tag) : m_borrow(std::move(tag)) {}

// A destructor's body runs before the members are destroyed, so the port manager goes while the
// compile that it reads still exists.
ZTK_TCL_COMPILE_READER::~ZTK_TCL_COMPILE_READER()
{
    if (m_own_ports)
        DRL_BIND(k_partition_ports, bpm_drl_boundary_port_manager_delete)(m_own_ports);
}

HDB_CMP_ACTION_PT_INSTANCE* ZTK_TCL_COMPILE_READER::get()
{
    // The flag is set on the first call whatever comes of it, so a null result is remembered too
    // and the stored compile is not read again.
    if (!std::exchange(m_looked, true)) {
        m_cap_inst = m_borrow.get();
        if (!m_cap_inst && !gen_get_is_ui_process())
            m_cap_inst = read_last_compile();
    }
    return m_cap_inst;
}

BPM_BOUNDARY_PORT_MANAGER* ZTK_TCL_COMPILE_READER::load_bpm(CDB_ATOM_NETLIST* netlist)
{
    // A manager made by an earlier call is returned whatever netlist is passed now; one reader
    // therefore serves one netlist.
    if (m_own_ports)
        return m_own_ports;
    bool created = false;
    BPM_BOUNDARY_PORT_MANAGER* ports = ZTK_TCL::load_bpm(get(), netlist, &created);
    // A manager made here is not the active one, and serves the command alone: over the compile read here it would
    // outlive what it reads, and over the held action point nobody would free it.
    if (created)
        m_own_ports = ports;
    return ports;
}

// Null, as without a stored compile, when the stored one cannot be read.
HDB_CMP_ACTION_PT_INSTANCE* ZTK_TCL_COMPILE_READER::read_last_compile()
{
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    const PJC_REVISION* revision = project ? project->get_active_revision() : nullptr;
    if (!revision)
        return nullptr;
    // Reading makes the compile's netlist the current one, which it is not.
    CDB_ATOM_NETLIST* current = CDB_ATOM_NODE::get_netlist();
    // The first stage that loads wins: if the fitted compile cannot be loaded, m_read stays null
    // and the synthesized one is tried.
    for (const CMP_STAGE_ENUM stage : k_stored_compile_stages) {
        pdb_try([&] { m_read = CMP_STAGE_DATABASE(revision->get_name(), stage).load(); });
        if (m_read)
            break;
    }
    // Restored whether or not a stage loaded, since even a failed read may have changed the
    // current netlist.
    CDB_ATOM_NODE::set_netlist(current);
    if (m_read)
        m_names = std::make_unique<HDB_CAP_INST_SCOPE>(m_read.get());
    // The reader keeps ownership; the pointer is valid only while the reader lives.
    return m_read.get();
}

// The output is cleared first, so it is null after every failure. The project is checked before
// the action point, so with no project open the user is told that rather than that the compile is
// missing.
int ztk_tcl_get_chip_entry(Tcl_Interp* interp, HDB_CMP_ACTION_PT_INSTANCE* cap_inst, CDB_CHIP_DB_ENTRY** chip)
{
    *chip = nullptr;
    if (ztk_tcl_check_project(interp, nullptr) != TCL_OK)
        return TCL_ERROR;
    if (!cap_inst)
        return ztk_tcl_fail(interp, ZTK_TCL_NO_ACTION_POINT_TEXT);
    const CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    if (!entries)
        return ztk_tcl_fail(interp, ZTK_TCL_NO_DB_ENTRIES_TEXT);
    *chip = entries->get_chip_db_entry(0);
    return *chip ? TCL_OK : ztk_tcl_fail(interp, ZTK_TCL_NO_DB_ENTRY_TEXT);
}

int ztk_tcl_get_chip_entry(Tcl_Interp* interp, const ZTK_TCL_CAP_BORROW& cap, CDB_CHIP_DB_ENTRY** chip)
{
    return ztk_tcl_get_chip_entry(interp, cap.get(), chip);
}

int ztk_tcl_get_chip_entry(Tcl_Interp* interp, ZTK_TCL_COMPILE_READER& compile, CDB_CHIP_DB_ENTRY** chip)
{
    // The argument is evaluated before the call, so a stored compile may be read before the
    // project check runs. With no project that read gives null and the check then reports the
    // error.
    return ztk_tcl_get_chip_entry(interp, compile.get(), chip);
}

// An active manager is shared and must not be deleted by the caller. When none is active a new one
// is made, and created tells the caller that it now owns it.
BPM_BOUNDARY_PORT_MANAGER* ZTK_TCL::load_bpm(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, CDB_ATOM_NETLIST* netlist,
                                             bool* created)
{
    if (created)
        *created = false;
    THR_DRL_LIBRARY* library = thr_drl_load(k_partition_ports);
    const auto get_active = reinterpret_cast<decltype(&bpm_drl_get_active_boundary_port_manager)>(
        find_function(library, "bpm_drl_get_active_boundary_port_manager"));
    if (BPM_BOUNDARY_PORT_MANAGER* active = get_active())
        return active;

    const auto factory = reinterpret_cast<decltype(&bpm_drl_boundary_port_manager_factory)>(
        find_function(library, "bpm_drl_boundary_port_manager_factory"));
    BPM_BOUNDARY_PORT_MANAGER* manager = factory(nullptr);
    INTERNAL_ASSERT_TEXT(manager != nullptr, "ZTK_TCL::load_bpm() could not find the BPM!");
    // The compile and the netlist are set before initialize() is called.
    manager->set_cap_inst(cap_inst);
    manager->set_netlist(netlist);
    manager->initialize();
    if (created)
        *created = true;
    return manager;
}

IDU_PARTITION_MANAGER* ztk_tcl_get_partition_manager(Tcl_Interp* interp)
{
    IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_PROJECT);
    if (!manager)
        ztk_tcl_fail(interp, ZTK_TCL_NO_PROJECT_TEXT);
    return manager;
}

IDU_PARTITION* ztk_tcl_find_partition(Tcl_Interp* interp, const IDU_PARTITION_MANAGER& manager, std::string_view name)
{
    IDU_PARTITION* partition = manager.get_partition_by_name(name);
    if (!partition)
        ztk_tcl_fail(interp, ZTK_TCL_NO_PARTITION_TEXT);
    return partition;
}

// A constructor cannot return a status, so a refused change is reported here and finish() later
// returns TCL_ERROR.
ZTK_TCL_PARTITION_CHANGE::ZTK_TCL_PARTITION_CHANGE(Tcl_Interp* interp, IDU_PARTITION_MANAGER* manager)
    : m_interp(interp), m_manager(manager), m_open(manager->begin_modify())
{
    if (!m_open)
        ztk_tcl_fail(m_interp, ZTK_TCL_READ_ONLY_TEXT);
}

ZTK_TCL_PARTITION_CHANGE::~ZTK_TCL_PARTITION_CHANGE()
{
    // Reached with the change still open only if finish() was not called, as on an early return;
    // the result of closing is then dropped.
    if (m_open)
        m_manager->end_modify(false);
}

int ZTK_TCL_PARTITION_CHANGE::finish(int status)
{
    if (!m_open)
        return TCL_ERROR;
    // Cleared before closing, so that the destructor does not close the change a second time.
    m_open = false;
    if (m_manager->end_modify(false))
        return status;
    // An earlier error is the one that the user sees.
    return status == TCL_OK ? ztk_tcl_fail(m_interp, ZTK_TCL_READ_ONLY_TEXT) : TCL_ERROR;
}

ZTK_TCL_PROJECT_WATCH::ZTK_TCL_PROJECT_WATCH(std::function<void()> drop)
{
    // Opening and closing a project both call drop, and each handler holds its own copy of it.
    // Whatever drop refers to must outlive the watch.
    for (const char* message : {"PJC_NOTIFY_PROJECT_OPEN", "PJC_NOTIFY_PROJECT_CLOSE"})
        on(ntf_get_registered_message(message), [drop](std::uint64_t, std::int64_t) {
            drop();
            return true;
        });
}

Tcl_Obj* ztk_tcl_new_text(std::string_view text)
{
    // The new object has no references yet, so the caller must hand it to a list or a result, or
    // free it. The length is passed because the view need not end in a null character.
    return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
}

// Lets Tcl do the quoting by taking the string form of a one-element list: "top" stays "top",
// while "a b" becomes "{a b}", so a name with spaces or brackets stays one word in a script.
std::string ztk_tcl_list_element(std::string_view text)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    Tcl_ListObjAppendElement(nullptr, list, ztk_tcl_new_text(text));
    // Copied before the reference is dropped, because the characters belong to the list object and
    // go with it.
    std::string element = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return element;
}

bool ztk_tcl_is_true(std::string_view text)
{
    // Everything but these three words counts as true, the empty text included.
    return gen_stricmp(text, "false") != 0 && gen_stricmp(text, "0") != 0 && gen_stricmp(text, "off") != 0;
}

void ztk_tcl_debug_print(const char* format, ...)
{
    // Tested before va_start, so the early return leaves no argument list open and disabled output
    // costs no formatting.
    if (!msg_is_debug_enabled(PALVOR_MODULE_TAG))
        return;
    va_list arguments;
    va_start(arguments, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, arguments);
    va_end(arguments);
}
