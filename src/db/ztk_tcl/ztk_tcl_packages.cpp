// The toolkit's five Tcl packages: their command tables and entry points. Mapping the library offers each package
// as a static package, unless the framework is loading the library for one of them.

#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_scripts.h"
#include "platform/base/internal_error.h"
#include "platform/base/tracked_alloc.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"

#include <vector>

extern "C" {
// Tcl's load command finds an entry point by appending _Init or _Unload to the package's prefix,
// so these names must stay unmangled and agree with the third field of the rows in k_packages:
// "Ztk_80" leads to Ztk_80_Init and Ztk_80_Unload.
int Iwap_Init(Tcl_Interp* interp);
int Iwap_Unload(Tcl_Interp* interp, int flags);
int Ztk_80_Init(Tcl_Interp* interp);
int Ztk_80_Unload(Tcl_Interp* interp, int flags);
int Ztk_81_Init(Tcl_Interp* interp);
int Ztk_81_Unload(Tcl_Interp* interp, int flags);
int Ztk_timing_Init(Tcl_Interp* interp);
int Ztk_timing_Unload(Tcl_Interp* interp, int flags);
int Xru_Init(Tcl_Interp* interp);
int Xru_Unload(Tcl_Interp* interp, int flags);

// Registration of a single package without the rest of the load sequence: these neither offer the
// other packages nor define the script procedures, which init_package does. Registering gives a
// Tcl status; unregistering gives nothing.
int ztk_iwap_register_tcl();
void ztk_iwap_unregister_tcl();
int ztk_ztk_80_register_tcl();
void ztk_ztk_80_unregister_tcl();
int ztk_ztk_81_register_tcl();
void ztk_ztk_81_unregister_tcl();
int ztk_ztk_timing_register_tcl();
void ztk_ztk_timing_unregister_tcl();
int ztk_xru_register_tcl();
void ztk_xru_unregister_tcl();
}

namespace {

// The command names of each package, in the order of its table; an alias is a name of its own.
const std::vector<const char*> k_rapid_recompile_names = {"delete_rapid_recompile_database",
                                                          "rapid_recompile_database_exists"};

// Three packages take this list: zic_toolkit, incremental_compilation and tessel. A name added
// here appears in all three, and must be known to ztk_tcl_find_command or have a row in k_aliases,
// or else building the tables asserts.
const std::vector<const char*> k_tessel_names = {"get_tessel",
                                                 "set_tessel",
                                                 "get_tessel_contents",
                                                 "set_tessel_contents",
                                                 "get_tessel_member_priority",
                                                 "set_tessel_member_priority",
                                                 "list_nodes",
                                                 "initialize_tessel",
                                                 "uninitialize_tessel",
                                                 "delete_tessel",
                                                 "delete_region",
                                                 "tessel_delete"};

// Goes into zic_toolkit and incremental_compilation, after the names of k_tessel_names. The tessel
// package does not get these.
const std::vector<const char*> k_zic_toolkit_only_names = {"internal_test_statistics",
                                                           "internal_pr_setup",
                                                           "get_partition_stat",
                                                           "get_tessel_resource_availability",
                                                           "get_tessel_stat",
                                                           "get_region_output_signals",
                                                           "get_region_input_signals",
                                                           "export_zic_database",
                                                           "get_incremental_compilation_file_list",
                                                           "get_partition_file_list",
                                                           "get_zic_file_list",
                                                           "get_partition",
                                                           "set_partition",
                                                           "create_partition",
                                                           "partition_create",
                                                           "delete_partition",
                                                           "partition_delete",
                                                           "merge_partitions",
                                                           "partition_merge",
                                                           "partition_split",
                                                           "split_partition",
                                                           "partition_netlist_exists",
                                                           "partition_delete_netlists",
                                                           "partition_is_top_level",
                                                           "delete_all_partitions",
                                                           "partition_delete_all",
                                                           "delete_all_tessel",
                                                           "delete_region_all",
                                                           "tessel_delete_all",
                                                           "export_partition",
                                                           "partition_export",
                                                           "import_partition",
                                                           "partition_import",
                                                           "generate_zxp_report",
                                                           "partition_supports_multiple_persona"};

// Offered by incremental_compilation alone, as the last part of its table.
const std::vector<const char*> k_incremental_only_names = {
    "auto_partition_design",   "auto_partition_export_timing_data",
    "ztk_get_palvor_path",     "generate_cookies",
    "test_zic_correctness",    "test_tessel_correctness",
    "test_tessel_utilization", "get_partition_of_node",
    "get_tessel_of_node",      "get_constraint_of_node",
    "get_unconstrained_nodes", "boundary_optimizations"};

const std::vector<const char*> k_timing_names = {"ztk_get_slack", "ztk_get_slack_ratio", "ztk_get_node_id"};

// The main names of the commands whose other names are registered with the same definition.
constexpr std::pair<const char*, const char*> k_aliases[] = {
    {"delete_region", "delete_tessel"},
    {"tessel_delete", "delete_tessel"},
    {"get_incremental_compilation_file_list", "get_partition_file_list"},
    {"get_zic_file_list", "get_partition_file_list"},
    {"partition_create", "create_partition"},
    {"partition_delete", "delete_partition"},
    {"partition_merge", "merge_partitions"},
    {"partition_split", "split_partition"},
    {"partition_delete_all", "delete_all_partitions"},
    {"delete_region_all", "delete_all_tessel"},
    {"tessel_delete_all", "delete_all_tessel"},
    {"partition_export", "export_partition"},
    {"partition_import", "import_partition"},
};

// Resolves an alias by one step only, since each row is compared with the name asked for and not
// with the main name found so far: "tessel_delete" gives "delete_tessel", while "get_tessel" has
// no row and is looked up as it stands. The second column of k_aliases must therefore hold main
// names, never another alias.
const ZTK_TCL_COMMAND& command_named(const char* name)
{
    const char* main_name = name;
    // The string_view makes this a comparison of characters; two plain pointers would compare
    // addresses, which need not be equal for equal literals.
    for (const auto& [alias, command] : k_aliases)
        if (std::string_view(alias) == name)
            main_name = command;
    const ZTK_TCL_COMMAND* command = ztk_tcl_find_command(main_name);
    // The text is the name from the list, not the main name, so that a failed lookup points to the
    // entry to correct.
    INTERNAL_ASSERT_TEXT(command != nullptr, name);
    return *command;
}

/// A zero-terminated command table of the names of the lists, in their order.
std::vector<KTCL_CALLBACK> make_callbacks(const std::vector<std::vector<const char*>>& name_lists)
{
    // Each entry keeps the pointers to the name and to the command definition without copying what
    // they point to, so both must live as long as the table, which its callers keep for the rest
    // of the process.
    std::vector<KTCL_CALLBACK> callbacks;
    for (const std::vector<const char*>& names : name_lists)
        for (const char* name : names) {
            // Must stay a reference: its address goes into the table, and the address of a local
            // copy would dangle after this pass of the loop.
            const ZTK_TCL_COMMAND& command = command_named(name);
            // Exactly one of the two handler slots is filled, the other stays null. The entry
            // carries the listed name, so "delete_region" is registered under that name though its
            // definition is that of "delete_tessel".
            if (command.takes_objects)
                callbacks.push_back({nullptr, name, ztk_tcl_run_object_command, &command});
            else
                callbacks.push_back({ztk_tcl_run_string_command, name, nullptr, &command});
        }
    // The reader of the table gets only a pointer and no length, so this empty entry is what marks
    // the end. The two rapid recompile names thus make a table of three entries.
    callbacks.push_back({});
    return callbacks;
}

// The table is built at the first call and kept in a static, so the pointer handed out stays valid
// and later calls give the same one. The vector must not be changed afterwards, as growing it
// could move the entries. The other four functions below work in the same way.
const KTCL_CALLBACK* rapid_recompile_callbacks()
{
    static const std::vector<KTCL_CALLBACK> s_callbacks = make_callbacks({k_rapid_recompile_names});
    return s_callbacks.data();
}

const KTCL_CALLBACK* zic_toolkit_callbacks()
{
    // 12 names and then 35, so 47 commands and the end entry.
    static const std::vector<KTCL_CALLBACK> s_callbacks = make_callbacks({k_tessel_names, k_zic_toolkit_only_names});
    return s_callbacks.data();
}

const KTCL_CALLBACK* incremental_compilation_callbacks()
{
    // The zic_toolkit commands come first and in the same order, followed by the 12 that only this
    // package has: 59 commands and the end entry.
    static const std::vector<KTCL_CALLBACK> s_callbacks =
        make_callbacks({k_tessel_names, k_zic_toolkit_only_names, k_incremental_only_names});
    return s_callbacks.data();
}

const KTCL_CALLBACK* timing_callbacks()
{
    static const std::vector<KTCL_CALLBACK> s_callbacks = make_callbacks({k_timing_names});
    return s_callbacks.data();
}

const KTCL_CALLBACK* tessel_callbacks()
{
    static const std::vector<KTCL_CALLBACK> s_callbacks = make_callbacks({k_tessel_names});
    return s_callbacks.data();
}

// In the order in which the library offers them.
constexpr KTCL_PACKAGE k_packages[] = {
    {"::palvor::rapid_recompile", "1.0", "Iwap", Iwap_Init, rapid_recompile_callbacks},
    {"::palvor::zic_toolkit", "1.0", "Ztk_80", Ztk_80_Init, zic_toolkit_callbacks},
    {"::palvor::incremental_compilation", "1.1", "Ztk_81", Ztk_81_Init, incremental_compilation_callbacks},
    {"::palvor::ztk_timing", "1.0", "Ztk_timing", Ztk_timing_Init, timing_callbacks},
    {"::palvor::tessel", "1.0", "Xru", Xru_Init, tessel_callbacks},
};

// Indices into k_packages, so the order must match its rows: ZTK_81 is 2, the third row. A row
// inserted in the table needs its enumerator at the same place, or the entry points would register
// the wrong package.
enum PACKAGE_INDEX { IWAP, ZTK_80, ZTK_81, ZTK_TIMING, XRU };

// Before the packages are offered.
const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

// Constructed while the library is being mapped. Objects of one source file are constructed in the
// order of their definitions, so the name lists and the memory tag above already exist by then;
// keep this array below them.
const KTCL_STATIC_PACKAGE s_static_packages[] = {
    KTCL_STATIC_PACKAGE(k_packages[IWAP]), KTCL_STATIC_PACKAGE(k_packages[ZTK_80]),
    KTCL_STATIC_PACKAGE(k_packages[ZTK_81]), KTCL_STATIC_PACKAGE(k_packages[ZTK_TIMING]),
    KTCL_STATIC_PACKAGE(k_packages[XRU])};

// A package's entry point: offers the library's other packages statically and registers its own. Its result is that
// of providing the package, so that a package that could not be provided is a failure of the load.
int init_package(PACKAGE_INDEX own)
{
    // The own package is recognised by its address in k_packages, so the loop variable has to be a
    // reference; a copy would never match. For ZTK_81 the rows 0, 1, 3 and 4 are offered.
    for (const KTCL_PACKAGE& package : k_packages)
        if (&package != &k_packages[own])
            package.offer_statically();
    // Comes before the procedures are defined, as they are wanted only once the package is
    // registered.
    const int status = k_packages[own].register_tcl();
    // The partition and region packages have commands that their scripts carry out.
    if (status == TCL_OK && (own == ZTK_80 || own == ZTK_81))
        ztk_tcl_define_internal_procedures(ktcl_get_interpreter());
    // Still the status of the registration: defining the procedures does not alter it.
    return status;
}

} // namespace

int ztk_iwap_register_tcl()
{
    return k_packages[IWAP].register_tcl();
}

void ztk_iwap_unregister_tcl()
{
    k_packages[IWAP].unregister_tcl();
}

// Unlike Ztk_80_Init, this leaves the script procedures undefined; the same holds for
// ztk_ztk_81_register_tcl and Ztk_81_Init.
int ztk_ztk_80_register_tcl()
{
    return k_packages[ZTK_80].register_tcl();
}

void ztk_ztk_80_unregister_tcl()
{
    k_packages[ZTK_80].unregister_tcl();
}

int ztk_ztk_81_register_tcl()
{
    return k_packages[ZTK_81].register_tcl();
}

void ztk_ztk_81_unregister_tcl()
{
    k_packages[ZTK_81].unregister_tcl();
}

int ztk_ztk_timing_register_tcl()
{
    return k_packages[ZTK_TIMING].register_tcl();
}

void ztk_ztk_timing_unregister_tcl()
{
    k_packages[ZTK_TIMING].unregister_tcl();
}

int ztk_xru_register_tcl()
{
    return k_packages[XRU].register_tcl();
}

void ztk_xru_unregister_tcl()
{
    k_packages[XRU].unregister_tcl();
}

int Iwap_Init(Tcl_Interp*)
{
    return init_package(IWAP);
}

// Undoes the registration of this package only; the static offers that init_package made for the
// others are not withdrawn. The flags are not read, and as unregistering reports nothing, the
// result is TCL_OK in each case.
int Iwap_Unload(Tcl_Interp*, int)
{
    ztk_iwap_unregister_tcl();
    return TCL_OK;
}

// The interpreter passed in is not used: init_package defines the procedures in the framework's
// own, from ktcl_get_interpreter().
int Ztk_80_Init(Tcl_Interp*)
{
    return init_package(ZTK_80);
}

int Ztk_80_Unload(Tcl_Interp*, int)
{
    ztk_ztk_80_unregister_tcl();
    return TCL_OK;
}

int Ztk_81_Init(Tcl_Interp*)
{
    return init_package(ZTK_81);
}

int Ztk_81_Unload(Tcl_Interp*, int)
{
    ztk_ztk_81_unregister_tcl();
    return TCL_OK;
}

// The timing package gets no script procedures, so its load ends with the registration.
int Ztk_timing_Init(Tcl_Interp*)
{
    return init_package(ZTK_TIMING);
}

int Ztk_timing_Unload(Tcl_Interp*, int)
{
    ztk_ztk_timing_unregister_tcl();
    return TCL_OK;
}

// Shares the k_tessel_names commands with the two larger packages, but its load does not define
// the script procedures as theirs do.
int Xru_Init(Tcl_Interp*)
{
    return init_package(XRU);
}

int Xru_Unload(Tcl_Interp*, int)
{
    ztk_xru_unregister_tcl();
    return TCL_OK;
}
