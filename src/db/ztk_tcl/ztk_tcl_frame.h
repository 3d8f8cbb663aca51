// What the toolkit's command handlers share: the check of the open project, the borrowing of the compile action
// point, the way to the chip entry and the boundary-port manager, the bracket around changes of the partitions, the
// standard error texts and the debug line.
#pragma once

#include "platform/base/notify.h"

#include <tcl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class HDB_CAP_INST_SCOPE;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;
class IDU_PARTITION_MANAGER;

inline constexpr const char* ZTK_TCL_NO_PROJECT_TEXT =
    "ERROR: No project is currently open. Open an existing project or create a new project.";
inline constexpr const char* ZTK_TCL_NO_REVISION_TEXT =
    "ERROR: Can't find active revision. Make sure there is an open, active revision name. Use the \"-revision\" "
    "option of \"project_open\", \"project_new\", or use \"set_current_revision\".";
inline constexpr const char* ZTK_TCL_NO_ACTION_POINT_TEXT = "ERROR: Project not open";
inline constexpr const char* ZTK_TCL_NO_DB_ENTRIES_TEXT = "ERROR: Project not open - no DB_ENTRIES";
inline constexpr const char* ZTK_TCL_NO_DB_ENTRY_TEXT = "ERROR: Project not open - no DB_ENTRY";
inline constexpr const char* ZTK_TCL_NOT_SYNTHESIZED_TEXT =
    "ERROR: Analysis and Synthesis has not been performed on the current project.";
inline constexpr const char* ZTK_TCL_NO_PARTITION_TEXT =
    "ERROR: Partition does not exist. Specify a valid partition name in the design.";
inline constexpr const char* ZTK_TCL_PARTITION_EXISTS_TEXT =
    "ERROR: Partition already exists. Specify an unique partition name.";
inline constexpr const char* ZTK_TCL_READ_ONLY_TEXT =
    "ERROR: Unable to change assignment. Palvor II Settings File is read-only.";

/// Boundary-port and partition ids of the boundary-port manager: none is this one.
inline constexpr std::uint32_t ZTK_TCL_INVALID_BPM_ID = 0xFFFFFFFF;

/// Posts the text as the command's error and gives TCL_ERROR.
int ztk_tcl_fail(Tcl_Interp* interp, const char* text);
/// The invalid-value text for an option.
int ztk_tcl_fail_invalid_value(Tcl_Interp* interp, std::string_view value, const char* option);

/// TCL_OK when a project with an active revision is open; otherwise TCL_ERROR after the no-project text (to the
/// framework's interpreter) or the no-revision text (to the command's). Each non-null out-parameter gets its text:
/// the revision's name, the project's name and the project's directory.
int ztk_tcl_check_project(Tcl_Interp* interp, std::string* revision, std::string* project_name = nullptr,
                          std::string* project_directory = nullptr);

/// The compile action point for the scope of a handler: lent by the database access manager under the handler's tag
/// in a user-interface process, else the one that the name manager holds. It is handed back when the scope ends,
/// unless it is kept.
class ZTK_TCL_CAP_BORROW {
public:
    explicit ZTK_TCL_CAP_BORROW(std::string tag);
    ~ZTK_TCL_CAP_BORROW();
    ZTK_TCL_CAP_BORROW(const ZTK_TCL_CAP_BORROW&) = delete;
    ZTK_TCL_CAP_BORROW& operator=(const ZTK_TCL_CAP_BORROW&) = delete;

    HDB_CMP_ACTION_PT_INSTANCE* get() const { return m_cap_inst; }
    /// The action point stays borrowed after the scope.
    void keep() { m_kept = true; }

private:
    std::string m_tag;
    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
    bool m_borrowed = false;
    bool m_kept = false;
};

/// The compile that a command reads: the action point that the process holds, borrowed under the command's tag. A
/// shell that has compiled nothing itself holds none, though its project is open: the reader then reads the last
/// compile that the revision stored, fitted or else synthesized, with that compile's names open, for as long as the
/// reader lives. What a command keeps of such a compile goes with the reader.
class ZTK_TCL_COMPILE_READER {
public:
    explicit ZTK_TCL_COMPILE_READER(std::string tag);
    ~ZTK_TCL_COMPILE_READER();
    ZTK_TCL_COMPILE_READER(const ZTK_TCL_COMPILE_READER&) = delete;
    ZTK_TCL_COMPILE_READER& operator=(const ZTK_TCL_COMPILE_READER&) = delete;

    /// The action point; null when the process holds none and there is no open project whose revision stored a
    /// compile that can be read. Says nothing: the command gives its own text.
    HDB_CMP_ACTION_PT_INSTANCE* get();
    /// Whether the action point is a stored compile that ends with the reader.
    bool reads_stored_compile() const { return m_read != nullptr; }
    /// A borrowed action point stays lent after the reader.
    void keep() { m_borrow.keep(); }
    /// The active boundary-port manager, or a new one over the action point and its netlist, which ends with the
    /// reader. The caller does not own the manager.
    BPM_BOUNDARY_PORT_MANAGER* load_bpm(CDB_ATOM_NETLIST* netlist);

private:
    HDB_CMP_ACTION_PT_INSTANCE* read_last_compile();

    ZTK_TCL_CAP_BORROW m_borrow;
    bool m_looked = false;
    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> m_read;
    // Closed before the compile that it opens is freed.
    std::unique_ptr<HDB_CAP_INST_SCOPE> m_names;
    BPM_BOUNDARY_PORT_MANAGER* m_own_ports = nullptr;
};

/// TCL_OK when the project check passes and the action point has database entries with a chip entry 0; else
/// TCL_ERROR after the text of what is missing. `*chip` is null unless the result is TCL_OK.
int ztk_tcl_get_chip_entry(Tcl_Interp* interp, HDB_CMP_ACTION_PT_INSTANCE* cap_inst, CDB_CHIP_DB_ENTRY** chip);
int ztk_tcl_get_chip_entry(Tcl_Interp* interp, const ZTK_TCL_CAP_BORROW& cap, CDB_CHIP_DB_ENTRY** chip);
int ztk_tcl_get_chip_entry(Tcl_Interp* interp, ZTK_TCL_COMPILE_READER& compile, CDB_CHIP_DB_ENTRY** chip);

class ZTK_TCL {
public:
    /// The active boundary-port manager, or a new one set up over the action point and the netlist, which `*created`
    /// then tells. The caller does not own the manager.
    static BPM_BOUNDARY_PORT_MANAGER* load_bpm(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, CDB_ATOM_NETLIST* netlist,
                                               bool* created = nullptr);
};

/// The partition manager of the project; null after the no-project text.
IDU_PARTITION_MANAGER* ztk_tcl_get_partition_manager(Tcl_Interp* interp);
/// The partition of the name; null after the no-partition text.
IDU_PARTITION* ztk_tcl_find_partition(Tcl_Interp* interp, const IDU_PARTITION_MANAGER& manager, std::string_view name);

/// A change of the partitions: begun when made, saved by finish().
class ZTK_TCL_PARTITION_CHANGE {
public:
    ZTK_TCL_PARTITION_CHANGE(Tcl_Interp* interp, IDU_PARTITION_MANAGER* manager);
    ~ZTK_TCL_PARTITION_CHANGE();
    ZTK_TCL_PARTITION_CHANGE(const ZTK_TCL_PARTITION_CHANGE&) = delete;
    ZTK_TCL_PARTITION_CHANGE& operator=(const ZTK_TCL_PARTITION_CHANGE&) = delete;

    /// False after the read-only text: nothing may be changed.
    bool is_open() const { return m_open; }
    /// Ends the change and gives the command's status: TCL_ERROR when `status` was, or else when the change could not
    /// be saved, which posts the read-only text.
    int finish(int status);

private:
    Tcl_Interp* m_interp;
    IDU_PARTITION_MANAGER* m_manager;
    bool m_open;
};

/// Watches for a project being opened or closed, and then drops what a command keeps for the rest of the process:
/// such data hold what the project's compile databases held.
class ZTK_TCL_PROJECT_WATCH : public NTF_NOTIFY_TARGET {
public:
    explicit ZTK_TCL_PROJECT_WATCH(std::function<void()> drop);
};

/// A text as a Tcl object.
Tcl_Obj* ztk_tcl_new_text(std::string_view text);

/// The text as one element of a Tcl list, so that a script reads brackets, braces, dollar signs, blanks and
/// semicolons in it as data. A plain name stays as it is.
std::string ztk_tcl_list_element(std::string_view text);

/// A setting's value as a Boolean: "false", "0" and "off", in any case, are false, and every other text true.
bool ztk_tcl_is_true(std::string_view text);

/// A debug line of the toolkit's commands.
[[gnu::format(printf, 1, 2)]] void ztk_tcl_debug_print(const char* format, ...);
