// The region command frame and the region property commands: create, query, change and delete placement regions.

#include "db/ztk_tcl/ztk_tcl_tessel.h"

#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/project/tsu_region.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>
#include <fmt/format.h>

namespace {

// Carries the Tcl commands that list, read, change and delete the placement regions of the
// project. Each command that does work first checks the shell's variables for an open project and
// an active revision, then fetches the region manager. Changes run between begin_modify and
// end_modify, which a guard object pairs up; it also undoes a failed change when told to. Property
// switches are matched through tables, one for reading and one for filling a bulk edit, so a
// simple property is added as a table row.
constexpr const char* k_no_revision_text =
    "ERROR: Project has no active revision. Make sure there is an open, active revision.";
constexpr const char* k_read_only_text = "ERROR: Can't change assignment -- Palvor II Settings File is read-only. "
                                         "Remove the read-only attribute of the .zsf.";
constexpr const char* k_modification_prefix = "tcl_cmd_";
constexpr const char* k_delete_modification = "tcl_cmd_delete";
constexpr const char* k_custom_shape = "CUSTOM_SHAPE";
// Given as width and height of a region that is not a rectangle, whose origin reads as the custom
// shape text.
constexpr int k_not_rectangular = -1;

/// Names the modifications of the library's life: the first is number 1.
int s_modification_count = 0;

// The properties that get_tessel answers, in the order in which their flags are tested.
struct REGION_PROPERTY {
    ZTK_AUTO_ARGUMENT_ENUM flag;
    // Makes a new Tcl object, which the caller hands to the interpreter as the result.
    Tcl_Obj* (*read)(const TSU_REGION_MANAGER& manager, const TSU_REGION& region);
};

// A switch without a row here does not count as a property, so get_tessel with a region name and
// only that switch ends in the usage error.
const REGION_PROPERTY k_region_properties[] = {
    {ZTK_ARG_HEIGHT,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) {
         return Tcl_NewIntObj(region.is_rectangular() ? region.get_y_extent() : k_not_rectangular);
     }},
    {ZTK_ARG_WIDTH,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) {
         return Tcl_NewIntObj(region.is_rectangular() ? region.get_x_extent() : k_not_rectangular);
     }},
    {ZTK_ARG_ORIGIN,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) {
         return ztk_tcl_new_text(region.is_rectangular() ? region.get_origin_ui_str(TSU_ORIGIN_ABSOLUTE)
                                                         : k_custom_shape);
     }},
    {ZTK_ARG_PARENT,
     [](const TSU_REGION_MANAGER& manager, const TSU_REGION& region) {
         const TSU_REGION* parent = manager.get_region_by_id(region.get_parent_id());
         return ztk_tcl_new_text(parent ? parent->get_name() : "");
     }},
    {ZTK_ARG_RESERVED,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) { return Tcl_NewBooleanObj(region.is_reserved()); }},
    {ZTK_ARG_RECONFIGURABLE,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) { return Tcl_NewBooleanObj(region.get_is_pr_region()); }},
    {ZTK_ARG_ENABLED,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) { return Tcl_NewBooleanObj(region.get_enabled()); }},
    {ZTK_ARG_AUTO_SIZE,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) { return Tcl_NewBooleanObj(region.is_auto_size()); }},
    {ZTK_ARG_STATE,
     [](const TSU_REGION_MANAGER&, const TSU_REGION& region) { return Tcl_NewBooleanObj(region.is_floating()); }},
};

/// `state` and `floating` name the same property.
bool is_flag_given(const KTCL_ARGS& args, ZTK_AUTO_ARGUMENT_ENUM flag)
{
    // Because the two names share one table row, giving both counts as one property and passes the
    // check for exactly one.
    return args.get_no_arg_option(flag) || (flag == ZTK_ARG_STATE && args.get_no_arg_option(ZTK_ARG_FLOATING));
}

/// Steps 1 and 2 of the region frame: an open project with an active revision, as the shell's variables tell.
bool check_region_project(Tcl_Interp* interp)
{
    INTERNAL_ASSERT_TEXT(interp != nullptr, "interp != 0");
    // The comparison turns the Tcl status of the failure into the false that this function
    // returns. An unset project is reported ahead of an unset revision.
    if (ktcl_get_global_palvor_variable_value("project").empty())
        return ztk_tcl_fail(interp, ZTK_TCL_NO_PROJECT_TEXT) == TCL_OK;
    if (ktcl_get_global_palvor_variable_value("settings").empty())
        return ztk_tcl_fail(interp, k_no_revision_text) == TCL_OK;
    return true;
}

TSU_REGION_MANAGER* get_region_manager(Tcl_Interp* interp)
{
    // A null return comes with the error already reported, so callers just return TCL_ERROR.
    TSU_REGION_MANAGER* manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
    if (!manager)
        ztk_tcl_fail(interp, ZTK_TCL_NO_PROJECT_TEXT);
    return manager;
}

// The properties of set_tessel that go into one bulk edit, each read from its option's text.
struct BULK_EDIT_PROPERTY {
    ZTK_AUTO_ARGUMENT_ENUM option;
    // Called only with text that is not empty.
    void (*fill)(TSU_BULK_EDIT_COMMAND& command, const std::string& value);
};

// Lets text properties go through the same template as numbers and booleans, which needs a
// function to read the value with.
std::string as_text(std::string_view value)
{
    return std::string(value);
}

// Marks the property as given and keeps its value, read from the option's text by READ.
template <bool TSU_BULK_EDIT_COMMAND::*GIVEN, auto FIELD, auto READ>
void fill_property(TSU_BULK_EDIT_COMMAND& command, const std::string& value)
{
    command.*GIVEN = true;
    command.*FIELD = READ(value);
}

using CMD = TSU_BULK_EDIT_COMMAND;

// Parent, reconfigurable and flip are not here because they go through calls of their own after
// the bulk edit. A row must pair a has_ member with the value member it belongs to.
const BULK_EDIT_PROPERTY k_bulk_edit_properties[] = {
    {ZTK_ARG_AUTO_SIZE, fill_property<&CMD::has_auto_size, &CMD::auto_size, ztk_tcl_is_true>},
    {ZTK_ARG_STATE, fill_property<&CMD::has_floating, &CMD::floating, ztk_tcl_is_true>},
    {ZTK_ARG_RESERVED, fill_property<&CMD::has_reserved, &CMD::reserved, ztk_tcl_is_true>},
    {ZTK_ARG_ENABLED, fill_property<&CMD::has_enabled, &CMD::enabled, ztk_tcl_is_true>},
    {ZTK_ARG_WIDTH, fill_property<&CMD::has_width, &CMD::width, gen_atoi>},
    {ZTK_ARG_HEIGHT, fill_property<&CMD::has_height, &CMD::height, gen_atoi>},
    {ZTK_ARG_ORIGIN, fill_property<&CMD::has_origin, &CMD::origin, as_text>},
};

/// The value of a set_tessel option; the state is the floating value when only that is given.
std::string option_value(const KTCL_ARGS& args, ZTK_AUTO_ARGUMENT_ENUM option)
{
    // With both options given the state wins; the floating value is looked at only when the
    // state's text is empty.
    std::string value = args.get_one_arg_option(option);
    if (option == ZTK_ARG_STATE && value.empty())
        value = args.get_one_arg_option(ZTK_ARG_FLOATING);
    return value;
}

/// Steps 3 to 7 of set_tessel, inside its modification.
int change_region(Tcl_Interp* interp, TSU_REGION_MANAGER& manager, const KTCL_ARGS& args)
{
    const std::string name = args.get_one_arg_option(ZTK_ARG_REGION);
    // A name that is not known yet creates the region, so the same command serves for creating and
    // for changing.
    const TSU_REGION* region = manager.get_region_by_name(name);
    if (!region)
        region = manager.create_region(name);
    if (!region) {
        ztk_tcl_debug_print("could not create region with name %s", name.c_str());
        return TCL_ERROR;
    }
    // The id, not the pointer, is carried through the edits below, and the region is looked up
    // again by it when it is needed.
    const int id = region->get_id();

    TSU_BULK_EDIT_COMMAND command;
    for (const BULK_EDIT_PROPERTY& property : k_bulk_edit_properties) {
        const std::string value = option_value(args, property.option);
        // Empty text means that the option was not given, so the property stays unmarked in the
        // command. An empty value can thus not be set through these options.
        if (!value.empty())
            property.fill(command, value);
    }
    // All given properties go in a single call. It is made even when none was given, with a
    // command that marks nothing.
    if (!manager.bulk_edit({{id, command}}))
        return TCL_ERROR;

    const std::string reconfigurable = args.get_one_arg_option(ZTK_ARG_RECONFIGURABLE);
    if (!reconfigurable.empty() && !manager.get_region_by_id(id)->set_is_pr_region(ztk_tcl_is_true(reconfigurable)))
        return TCL_ERROR;

    const std::string parent_name = args.get_one_arg_option(ZTK_ARG_PARENT);
    if (!parent_name.empty()) {
        // The root is fetched by its fixed id, other parents by name. Unlike the region itself, a
        // parent that does not exist is not created.
        const TSU_REGION* parent = parent_name == TSU_ROOT_NAME ? manager.get_region_by_id(TSU_ROOT_ID)
                                                                : manager.get_region_by_name(parent_name);
        if (!parent)
            return ztk_tcl_fail(interp, "ERROR: Parent region does not exist. Enter a legal parent region string.");
        // Comes after the bulk edit, so that a region resized and given a parent in one command is
        // held against the parent's bounds with its new size.
        if (!manager.set_region_parent(id, parent->get_id()))
            return ztk_tcl_fail(interp, "ERROR: Region exceeds bounds of parent region. Resize or move child region "
                                        "so that it is completely contained by parent region.");
    }
    // Last, so the flip applies to the region as the earlier steps left it.
    if (args.get_no_arg_option(ZTK_ARG_FLIP) && !manager.flip_region_horizontal(id, false))
        return TCL_ERROR;
    return TCL_OK;
}

} // namespace

// Null means that the command has failed and the reason is already reported. The order matters for
// the user: project and revision are checked before the manager is asked for.
TSU_REGION_MANAGER* ztk_tcl_open_regions(Tcl_Interp* interp)
{
    return check_region_project(interp) ? get_region_manager(interp) : nullptr;
}

// Opens the modification at once. The manager must not be null and must stay alive until finish or
// the destructor has run, and the caller has to test is_open before changing anything.
ZTK_TCL_REGION_CHANGE::ZTK_TCL_REGION_CHANGE(Tcl_Interp* interp, TSU_REGION_MANAGER* manager, bool undo_on_failure,
                                             std::string name)
    : m_interp(interp), m_manager(manager), m_undo_on_failure(undo_on_failure), m_name(std::move(name))
{
    // An empty name asks for a numbered one: the first is tcl_cmd_1, the next tcl_cmd_2. The
    // number is used up even if the modification cannot be opened, and distinct names are what
    // lets finish recognize its own change.
    if (m_name.empty())
        m_name = k_modification_prefix + std::to_string(++s_modification_count);
    m_open = m_manager->begin_modify(m_name);
    if (!m_open)
        ztk_tcl_fail(m_interp, k_read_only_text);
}

// Reached with the modification still open when a caller leaves early without finish; that counts
// as a failure, so the change is closed and, where asked for, undone.
ZTK_TCL_REGION_CHANGE::~ZTK_TCL_REGION_CHANGE()
{
    if (m_open)
        finish(TCL_ERROR);
}

// Closes the modification and returns the status the command should give. It works once: a second
// call, or one after a failed opening, returns TCL_ERROR whatever status is passed.
int ZTK_TCL_REGION_CHANGE::finish(int status)
{
    if (!m_open)
        return TCL_ERROR;
    // Cleared before anything else, so the destructor does not close the modification a second
    // time.
    m_open = false;
    // A modification that cannot be closed turns even a TCL_OK into a failure, and the undo below
    // then sees the new status.
    if (!m_manager->end_modify(false))
        status = ztk_tcl_fail(m_interp, k_read_only_text);
    std::string last;
    // The name check protects earlier work. If tcl_cmd_5 failed without leaving an undo step, the
    // last step may still be tcl_cmd_4, which must stay.
    if (status != TCL_OK && m_undo_on_failure && m_manager->can_undo(&last) && last == m_name)
        m_manager->undo();
    return status;
}

// Accepts the command and does nothing; no state has to be set up before the region commands are
// used.
int ztk_on_tcl_initialize_tessel(Tcl_Interp*, const KTCL_ARGS&)
{
    return TCL_OK;
}

int ztk_on_tcl_uninitialize_tessel(Tcl_Interp*, const KTCL_ARGS&)
{
    return TCL_OK;
}

int ztk_on_tcl_get_tessel(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    if (!check_region_project(interp))
        return TCL_ERROR;
    const std::string name = args.get_one_arg_option(ZTK_ARG_REGION);
    // With a region name exactly one property must be asked for: width and height together count 2
    // and fail, as does none at all. Without a name the count is ignored and the regions are
    // listed.
    const auto given = std::ranges::count_if(
        k_region_properties, [&](const REGION_PROPERTY& property) { return is_flag_given(args, property.flag); });
    if (!name.empty() && given != 1)
        return ztk_tcl_fail(interp, "ERROR: Wrong number of arguments. Usage: get_tessel [-region <TLR name> "
                                    "(-height|-width|-origin|-parent|-reserved|-auto_size|-state|-enabled)]");
    const TSU_REGION_MANAGER* manager = get_region_manager(interp);
    if (!manager)
        return TCL_ERROR;

    if (name.empty()) {
        Tcl_Obj* names = Tcl_NewListObj(0, nullptr);
        for (const auto& [id, region] : manager->get_region_map()) {
            // The root is in the map but is left out of the list, so a script that deletes every
            // listed name does not run into the refusal to delete the root.
            if (id == TSU_ROOT_ID)
                continue;
            ztk_tcl_debug_print("%s", region->get_name().c_str());
            Tcl_ListObjAppendElement(nullptr, names, ztk_tcl_new_text(region->get_name()));
        }
        Tcl_SetObjResult(interp, names);
        return TCL_OK;
    }
    const TSU_REGION* region = manager->get_region_by_name(name);
    if (!region)
        return TCL_ERROR;
    // Finds a row for certain, since the count above was exactly 1 for a command that has a region
    // name.
    const auto property = std::ranges::find_if(
        k_region_properties, [&](const REGION_PROPERTY& candidate) { return is_flag_given(args, candidate.flag); });
    Tcl_SetObjResult(interp, property->read(*manager, *region));
    return TCL_OK;
}

int ztk_on_tcl_set_tessel(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    // The work is passed in as a function, so that opening and finishing the modification stay
    // outside change_region, which can return at any step.
    return ztk_tcl_change_regions(interp,
                                  [&](TSU_REGION_MANAGER& manager) { return change_region(interp, manager, args); });
}

int ztk_on_tcl_delete_tessel(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    TSU_REGION_MANAGER* manager = ztk_tcl_open_regions(interp);
    if (!manager)
        return TCL_ERROR;
    // Without undo on failure, and under a fixed name, so deletions do not advance the numbering
    // of the other modifications.
    ZTK_TCL_REGION_CHANGE change(interp, manager, false, k_delete_modification);
    if (!change.is_open())
        return TCL_ERROR;
    const TSU_REGION* region = manager->get_region_by_name(args.get_one_arg_option(ZTK_ARG_REGION));
    if (!region)
        return change.finish(ztk_tcl_fail(interp, "ERROR: \"delete_region\" command failed. Make sure that the Palvor "
                                                  "II Settings File has a write attribute."));
    // The root is told by its id, after the lookup, so it is refused under whatever name finds it.
    if (region->get_id() == TSU_ROOT_ID)
        return change.finish(ztk_tcl_fail(interp, "ERROR: Can't delete root region. The root region must always "
                                                  "exist. Do not delete the root region."));
    // The argument is evaluated before finish runs, so the deletion still happens inside the open
    // modification.
    return change.finish(manager->delete_region(region->get_id()) ? TCL_OK : TCL_ERROR);
}
