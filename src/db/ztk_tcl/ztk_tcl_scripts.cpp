// The procedures of the suite's scripts that some commands hand their work to. A procedure that the interpreter has
// already, from the suite's own scripts, stays as it is.

#include "db/ztk_tcl/ztk_tcl_scripts.h"

#include "platform/base/internal_error.h"
#include "platform/tcl/tcl_glue.h"

namespace {

// Gives an interpreter the Tcl procedures that script-backed commands call. Each table entry holds
// a name, an argument list and a body, and the function at the end turns the entries into proc
// commands one after the other. A name that already belongs to a command is passed over, so
// calling the function again on the same interpreter changes nothing.
struct PROCEDURE {
    const char* name;
    const char* arguments;
    const char* body;
};

// Tcl looks up the commands in a body when the procedure runs, not when it is defined, so a
// procedure may call one that stands further down, as the timing export does with capture_output.
const PROCEDURE k_procedures[] = {
    {"partition_is_top_level_internal", "partition",
     R"(
    # The root partition is the one without a parent.
    expr {[get_partition -partition $partition -parent] eq ""}
)"},
    {"partition_delete_all_internal", "",
     R"(
    # The first partition is the root, which stays; children go before their parents.
    foreach partition [lreverse [lrange [get_partition] 1 end]] {
        delete_partition -partition $partition
    }
)"},
    {"region_delete_all_internal", "",
     R"(
    # A region that is deleted leaves its children to its parent, so each name is still there to delete.
    foreach region [lreverse [get_tessel]] {
        delete_tessel -region $region
    }
)"},
    {"auto_partition_export_timing_data_internal", "",
     R"(
    # The worst slack of each node of the last compile, as the automatic partitioner reads it: "<slack> <node>".
    package require ::palvor::ztk_timing
    set lines {}
    foreach node [list_nodes -to *] {
        set node [lindex $node 0]
        set slack [::palvor::capture_output [list ztk_get_slack $node]]
        if {[string is integer -strict $slack]} { lappend lines "$slack $node" }
    }
    set file [open [file join db $::palvor(settings).auto_partition_timing] w]
    puts $file [join $lines \n]
    close $file
)"},
    // What a command prints instead of giving it as its result, trimmed.
    {"::palvor::capture_output", "script",
     R"(
    set ::palvor::captured ""
    chan push stdout {apply {{mode channel args} {
        switch -- $mode {
            initialize { return {initialize finalize write flush} }
            write { append ::palvor::captured [lindex $args 0]; return "" }
            default { return "" }
        }
    }}}
    set failed [catch {uplevel #0 $script} error options]
    chan pop stdout
    if {$failed} { return -options $options $error }
    string trim $::palvor::captured
)"},
};

} // namespace

void ztk_tcl_define_internal_procedures(Tcl_Interp* interp)
{
    for (const PROCEDURE& procedure : k_procedures) {
        // Names are made absolute, so region_delete_all_internal becomes
        // ::region_delete_all_internal and lands in the global namespace whatever namespace is
        // current. The proc command creates no namespace, so ::palvor must exist before its entry
        // is defined.
        const std::string name =
            std::string_view(procedure.name).starts_with("::") ? procedure.name : std::string("::") + procedure.name;
        // Finds commands of every kind, not just procedures.
        if (Tcl_FindCommand(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY))
            continue;
        const bool defined = ktcl_tcl_eval_words(interp, {"proc", name, procedure.arguments, procedure.body}) == TCL_OK;
        INTERNAL_ASSERT_TEXT(defined, Tcl_GetStringResult(interp));
        // Keeps the outcome of the definition from showing up as the result of the command that
        // asked for it.
        Tcl_ResetResult(interp);
    }
}
