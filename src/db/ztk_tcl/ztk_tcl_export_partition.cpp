// The export of one design partition into an exported-partition archive.

#include "db/ztk/export/ztk_zic_export.h"
#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/file_path.h"
#include "platform/base/message.h"
#include "platform/base/text.h"
#include "platform/project/idu_partition.h"
#include "platform/tcl/tcl_glue.h"

#include <filesystem>

namespace {

/// One switch of the export: whether the call gives it, and its value.
struct EXPORT_SWITCH {
    bool given = false;
    bool value = true;
};

// All three switches start as not given with value true. The netlist type sets the first two
// together, while routing changes only through its own option.
struct EXPORT_SWITCHES {
    EXPORT_SWITCH post_synthesis;
    EXPORT_SWITCH post_fit;
    EXPORT_SWITCH routing;
};

// The on/off options, which override what the netlist type set.
struct ON_OFF_OPTION {
    ZTK_AUTO_ARGUMENT_ENUM option;
    // A pointer to member, so that one loop can fill whichever switch the table row names.
    EXPORT_SWITCH EXPORT_SWITCHES::*target;
    // A printf-style format with exactly one %s, which takes the text that the user typed.
    const char* refusal; ///< with the value given
};

// A further on/off option needs a row here and a switch in EXPORT_SWITCHES; the parsing loop stays
// as it is, but the switch must also be handed on to the export call.
constexpr ON_OFF_OPTION k_on_off_options[] = {
    {ZTK_ARG_POST_SYNTH, &EXPORT_SWITCHES::post_synthesis,
     "ERROR: invalid setting for post_synth \"%s\" requested.  Please specify either ON or OFF."},
    {ZTK_ARG_POST_FIT, &EXPORT_SWITCHES::post_fit,
     "ERROR: invalid setting for post_fit \"%s\" requested.  Please specify either ON or OFF."},
    {ZTK_ARG_ROUTING, &EXPORT_SWITCHES::routing,
     "ERROR: invalid setting for routing \"%s\" requested.  Please specify either ON or OFF."},
};

/// The switches of the call; nothing after the error text.
std::optional<EXPORT_SWITCHES> read_switches(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    EXPORT_SWITCHES switches;
    const std::string netlist_type = args.get_one_arg_option(ZTK_ARG_NETLIST_TYPE);
    if (!netlist_type.empty()) {
        // Either type names both netlists, so that the option decides which one the archive holds.
        const bool post_fit = gen_stricmp(netlist_type, "POST_FIT") == 0;
        // An unknown type ends the parse before any on/off option is looked at, so its error is
        // the one reported.
        if (!post_fit && gen_stricmp(netlist_type, "POST_SYNTH") != 0) {
            ktcl_error_msg(interp,
                           "ERROR: invalid setting for netlist_type \"%s\" requested.  Please specify either "
                           "POST_SYNTH or POST_FIT.",
                           netlist_type.c_str());
            return std::nullopt;
        }
        // POST_FIT gives post_synthesis {true, false} and post_fit {true, true}; POST_SYNTH gives
        // the reverse. Both count as given from here on.
        switches.post_synthesis = {true, !post_fit};
        switches.post_fit = {true, post_fit};
    }
    // This loop must follow the netlist type, since the later assignment wins: netlist_type
    // POST_SYNTH with post_fit "on" leaves both switches true. An option that is absent or empty
    // keeps what was set before.
    for (const ON_OFF_OPTION& option : k_on_off_options) {
        const std::string value = args.get_one_arg_option(option.option);
        if (value.empty())
            continue;
        // Only "on" and "off" are accepted, in any case; a value such as "1" or "true" is refused.
        const bool on = gen_stricmp(value, "on") == 0;
        if (!on && gen_stricmp(value, "off") != 0) {
            ktcl_error_msg(interp, option.refusal, value.c_str());
            return std::nullopt;
        }
        switches.*option.target = {true, on};
    }
    return switches;
}

/// An archive's file: ".zxp" is added to a name without an extension; another extension is refused.
bool normalize_export_location(std::string& file)
{
    // With the extension ".zxp", "out/top" becomes "out/top.zxp" and "top.zxp" stays as it is.
    // "top.v2" is refused, because ".v2" counts as its extension. An empty name or one ending in
    // "/" names no file and is refused before the path is parsed.
    const std::string extension = fio_get_extension_string(FIO_TYPE_EXPORTED_PARTITION);
    if (file.empty() || file.back() == '/')
        return false;
    const std::filesystem::path path(file);
    if (!path.has_extension())
        file += extension;
    // The comparison is exact, so "top.ZXP" is refused.
    return std::filesystem::path(file).extension() == extension;
}

} // namespace

// The project, the switches, the partition and the file name are checked in that order, each
// ending the command with TCL_ERROR, and the export object is made only after all have passed.
int ztk_on_tcl_export_partition(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    std::string revision, project_name, project_directory;
    if (ztk_tcl_check_project(interp, &revision, &project_name, &project_directory) != TCL_OK)
        return TCL_ERROR;
    const std::optional<EXPORT_SWITCHES> switches = read_switches(interp, args);
    if (!switches)
        return TCL_ERROR;
    const IDU_PARTITION_MANAGER* manager = ztk_tcl_get_partition_manager(interp);
    if (!manager)
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_PARTITION);
    // The lookup serves only as a check that the partition exists; the export itself is given the
    // name.
    if (!ztk_tcl_find_partition(interp, *manager, name))
        return TCL_ERROR;
    std::string file = args.get_one_arg_option(ZTK_ARG_ZXP);
    // The name is completed in place, so the export and the closing message both use the form with
    // its extension.
    if (!normalize_export_location(file)) {
        ktcl_error_msg(interp, "ERROR: invalid export ZXP filename specified \"%s\"",
                       args.get_one_arg_option(ZTK_ARG_ZXP));
        return TCL_ERROR;
    }
    // Each switch travels as a pair, and one that was not given still carries the value true, so
    // the given flag has to be passed with it. The last argument is inverted: it is true unless
    // the don't-flatten option is present.
    ZTK_ZIC_EXPORT export_partition(project_directory, project_name, revision);
    const bool written =
        export_partition.work(file, name, switches->post_synthesis.given, switches->post_synthesis.value,
                              switches->post_fit.given, switches->post_fit.value, switches->routing.given,
                              switches->routing.value, !args.get_no_arg_option(ZTK_ARG_DONT_FLATTEN));
    if (!written)
        return TCL_ERROR;
    msg_post_info(fmt::format("Partition \"{}\" was exported to {}", name, file));
    return TCL_OK;
}
