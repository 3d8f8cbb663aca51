// What a region contains: its members, the priorities of its wildcard members, and the nodes that a member pattern
// stands for.

#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "db/ztk_tcl/ztk_tcl_tessel.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/project/pjc_project.h"
#include "platform/project/tsu_region.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>
#include <fmt/format.h>
#include <functional>

namespace {

constexpr const char* k_root_member = "|";
// Below every priority that a caller may give, so it stands for a member without one. It makes
// add_member() tell the manager that no priority was given, and it never equals a key in the run
// that ztk_tcl_make_room_for_priority() walks, so the run for a new member ends only at a gap.
constexpr int k_no_priority = -1;

/// The list of the texts, each also written as a debug line.
Tcl_Obj* new_debugged_list(const std::vector<std::string>& texts)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& text : texts) {
        ztk_tcl_debug_print("%s", text.c_str());
        // No interpreter is passed for an error text, since appending to a list object that was
        // just made and is not shared cannot fail.
        Tcl_ListObjAppendElement(nullptr, list, ztk_tcl_new_text(text));
    }
    return list;
}

/// Re-adds a member with another priority. The database keeps a wildcard member's priority only when told that it
/// was given; otherwise the member would go after all others.
bool add_with_priority(TSU_REGION_MANAGER& manager, const TSU_NODE_MEMBER& member, int priority)
{
    // The parameter may refer to the manager's own data, so the new priority goes into a copy.
    // Region, target and resource filter stay as they were.
    TSU_NODE_MEMBER changed = member;
    changed.priority = priority;
    return manager.add_node_member(changed, true);
}

/// The listed wildcard members of set_tessel_member_priority, each by target and region id.
struct LISTED_MEMBER {
    // Text and id rather than a pointer to the member: every change reloads the regions, so
    // reorder_priorities() has to look the member up again by these two before each change.
    std::string target;
    int region_id;
};

/// The members that one item of the list names: {source target region}, with an empty source, naming a wildcard
/// member of an existing region. Nothing for any other item.
std::optional<LISTED_MEMBER> read_listed_member(const TSU_REGION_MANAGER& manager, int index, const char* item)
{
    int count = 0;
    const char** words = nullptr;
    // With a null interpreter the parser leaves no message: a malformed item is skipped and does
    // not fail the command.
    if (Tcl_SplitList(nullptr, item, &count, &words) != TCL_OK)
        return std::nullopt;
    std::optional<LISTED_MEMBER> listed;
    // The item {} {cpu|*} core splits into an empty source, the target cpu|* and the region core.
    // An item with two or four words names nothing.
    if (count == 3) {
        const std::string source = words[0], target = words[1], region_name = words[2];
        ztk_tcl_debug_print("member %d: %s source %s target %s region %s", index, item, source.c_str(), target.c_str(),
                            region_name.c_str());
        const TSU_REGION* region = manager.get_region_by_name(region_name);
        // The target is looked up in the named region only, so a member that exists in another
        // region does not count.
        const TSU_NODE_MEMBER* member = region ? region->get_node_member(target) : nullptr;
        if (source.empty() && member && TSU_UTIL::contains_wildcard_characters(target)) {
            ztk_tcl_debug_print("member %d: %s target %s region id %d", index, item, target.c_str(), region->get_id());
            listed = LISTED_MEMBER{target, region->get_id()};
        }
    }
    // Tcl_SplitList puts the array and its words into one block, so this single call releases
    // both. The strings taken from it above are copies, and each path after a successful split
    // passes here.
    Tcl_Free(reinterpret_cast<char*>(words));
    return listed;
}

/// The listed members exchange their priorities: the first gets the highest of them, and so on.
bool reorder_priorities(TSU_REGION_MANAGER& manager, const char* list_text)
{
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(nullptr, list_text, &count, &items) != TCL_OK)
        return false;
    // The two vectors grow together, so priorities[k] exists for each k of the order. All
    // priorities are collected before the first one changes; otherwise a value handed out early
    // could be read again as a member's old one.
    std::vector<LISTED_MEMBER> order;
    std::vector<int> priorities;
    for (int index = 0; index < count; ++index) {
        if (std::optional<LISTED_MEMBER> listed = read_listed_member(manager, index, items[index])) {
            // The region and the member were found a moment ago by read_listed_member() and
            // nothing has changed since, hence no test for null here, unlike in the loop below.
            priorities.push_back(
                manager.get_region_by_id(listed->region_id)->get_node_member(listed->target)->priority);
            order.push_back(std::move(*listed));
        }
    }
    Tcl_Free(reinterpret_cast<char*>(items));

    // Listed members with priorities 2, 7 and 4 leave 7, 4, 2 here, so the first listed gets 7,
    // the second 4 and the third 2. Only values that the listed members already hold are handed
    // out.
    std::ranges::sort(priorities, std::greater<>());
    bool ok = true;
    for (size_t k = 0; k < order.size(); ++k) {
        // Looked up anew on each turn because the previous add reloaded the regions. A member that
        // is no longer found is passed over, while a refused add makes the whole call false but
        // lets the remaining members be tried.
        const TSU_REGION* region = manager.get_region_by_id(order[k].region_id);
        const TSU_NODE_MEMBER* member = region ? region->get_node_member(order[k].target) : nullptr;
        if (member && !add_with_priority(manager, *member, priorities[k]))
            ok = false;
    }
    return ok;
}

/// The region that get_tessel_contents and set_tessel_contents work on: by name, or the root with its flag.
const TSU_REGION* chosen_region(const TSU_REGION_MANAGER& manager, const KTCL_ARGS& args)
{
    // A name takes precedence over the root flag, and a name that finds no region does not fall
    // back to the root. With neither option the result is null.
    const std::string name = args.get_one_arg_option(ZTK_ARG_REGION);
    if (!name.empty())
        return manager.get_region_by_name(name);
    return args.get_no_arg_option(ZTK_ARG_ROOT_REGION) ? manager.get_region_by_id(TSU_ROOT_ID) : nullptr;
}

/// An empty target, or one of blanks, is the whole design.
std::string member_target(const std::string& to)
{
    // all_of is true for an empty range, so the empty text needs no test of its own. Only the
    // space counts as a blank here.
    const bool is_blank = std::ranges::all_of(to, [](char c) { return c == ' '; });
    return is_blank ? k_root_member : to;
}

/// Adds the member of set_tessel_contents, or changes the one of that target.
bool add_member(TSU_REGION_MANAGER& manager, const TSU_REGION& region, const KTCL_ARGS& args,
                const std::string& exceptions)
{
    // When the parser gives nothing, the filter is 0 and not an error. For a target that already
    // exists, an empty exceptions text keeps the stored filter instead, so a call that changes
    // only the priority does not wipe the exceptions.
    std::uint32_t filter = TSU_NODE_MEMBER::parse_resource_filter_string(exceptions).value_or(0);
    const std::string target = member_target(args.get_one_arg_option(ZTK_ARG_TO));
    int old_priority = k_no_priority;
    // The search is by target alone, so the member found may belong to a region other than the
    // chosen one. Its priority and filter are copied out here because making room below reloads
    // the regions, after which the pointer must not be used.
    if (const TSU_NODE_MEMBER* existing = manager.get_node_member(target)) {
        old_priority = existing->priority;
        if (exceptions.empty())
            filter = existing->resource_filter;
    }
    const std::string priority_text = args.get_one_arg_option(ZTK_ARG_PRIORITY);
    const bool priority_given = !priority_text.empty();
    // Without a given priority the old one is carried over, or -1 for a new member. The region's
    // id is copied in before any room is made, so the region itself is not needed after the
    // reload.
    TSU_NODE_MEMBER member{region.get_id(), target, priority_given ? gen_atoi(priority_text) : old_priority, filter};
    // Only wildcard members take part in the priorities: for a plain target a given value is
    // dropped and no other member moves. For a wildcard target, room has to be made before the
    // add, or two members would end up with the same priority.
    if (!TSU_UTIL::contains_wildcard_characters(target))
        member.priority = k_no_priority;
    else if (priority_given && !ztk_tcl_make_room_for_priority(old_priority, member.priority))
        return false;
    // A wildcard member keeps a priority that it has or is given.
    return manager.add_node_member(member, member.priority > 0);
}

} // namespace

// The pointers lead into the manager's own regions, so a table is good only until the next change
// of them. try_emplace leaves a key that is already there alone, which is what lets the first
// member win.
std::map<int, const TSU_NODE_MEMBER*> ztk_tcl_get_priority_table(const TSU_REGION_MANAGER& manager)
{
    std::map<int, const TSU_NODE_MEMBER*> table;
    for (const auto& [id, region] : manager.get_region_map())
        for (const auto& [name, member] : region->get_node_member_map())
            if (TSU_UTIL::contains_wildcard_characters(member.get_target()))
                table.try_emplace(member.priority, &member);
    return table;
}

// With wildcard members at 3, 4, 5 and 8, a new member asking for 3 moves 5 to 6, 4 to 5 and 3 to
// 4, while 8 stays. If the asking member itself holds 5, only 3 and 4 move, as it gives up 5. If
// it asks for the priority it already has, the run is empty and nothing moves.
bool ztk_tcl_make_room_for_priority(int old_priority, int new_priority)
{
    // ztk_on_tcl_set_tessel_contents() turns away a given value below 1 with an error text, so a
    // lower one arriving here is an internal error and not the user's.
    INTERNAL_ASSERT_TEXT(new_priority > 0, "new_priority > 0");
    TSU_REGION_MANAGER* manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_PROJECT);
    if (!manager)
        return false;
    const std::map<int, const TSU_NODE_MEMBER*> table = ztk_tcl_get_priority_table(*manager);
    if (!table.contains(new_priority))
        return true;

    // The run of consecutive priorities from the new one, up to a gap or the moving member's own priority. The
    // members are copied first, since every change reloads the regions.
    std::vector<TSU_NODE_MEMBER> run;
    // Counts up in step with the iterator. The map is sorted, so the first key that differs from
    // it marks the gap that ends the run.
    int expected = new_priority;
    for (auto it = table.find(new_priority); it != table.end() && it->first == expected && it->first != old_priority;
         ++it, ++expected)
        run.push_back(*it->second);
    // From the top down, so that no two members share a priority on the way.
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        // Fetched again by target, since the previous add has reloaded the regions. On a failure
        // the members already moved stay moved, and undoing them is left to the modification that
        // the caller holds open.
        const TSU_NODE_MEMBER* member = manager->get_node_member(it->get_target());
        if (!member || !add_with_priority(*manager, *member, it->priority + 1))
            return false;
    }
    return true;
}

int ztk_on_tcl_get_tessel_member_priority(Tcl_Interp* interp, const KTCL_ARGS&)
{
    const TSU_REGION_MANAGER* manager = ztk_tcl_open_regions(interp);
    if (!manager)
        return TCL_ERROR;
    const std::map<int, const TSU_NODE_MEMBER*> table = ztk_tcl_get_priority_table(*manager);
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    // Walking the map backwards puts the highest priority first, the same order in which
    // ztk_on_tcl_set_tessel_member_priority() hands priorities out.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        const TSU_REGION* region = manager->get_region_by_id(it->second->region_id);
        // Doubled braces are literal ones in a format string: target cpu|* in region core becomes
        // {} {cpu|*} {core}, the three words that read_listed_member() expects.
        const std::string entry =
            fmt::format("{{}} {{{}}} {{{}}}", it->second->get_target(), region ? region->get_name() : "");
        Tcl_ListObjAppendElement(nullptr, list, ztk_tcl_new_text(entry));
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int ztk_on_tcl_set_tessel_member_priority(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    return ztk_tcl_change_regions(interp, [&](TSU_REGION_MANAGER& manager) {
        const char* list_text = args.get_one_arg_pos_option(ZTK_ARG_MEMBER_LIST_NAME);
        // A text that is no list is an error of the call, with the list parser's reason.
        int count = 0;
        const char** items = nullptr;
        // This split serves only for its error text, because reorder_priorities() splits the same
        // text again without an interpreter.
        if (Tcl_SplitList(interp, list_text, &count, &items) != TCL_OK)
            return TCL_ERROR;
        Tcl_Free(reinterpret_cast<char*>(items));
        return reorder_priorities(manager, list_text) ? TCL_OK : TCL_ERROR;
    });
}

int ztk_on_tcl_get_tessel_contents(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const TSU_REGION_MANAGER* manager = ztk_tcl_open_regions(interp);
    if (!manager)
        return TCL_ERROR;
    const TSU_REGION* region = chosen_region(*manager, args);
    // Reading without a region that can be found succeeds and leaves no list.
    // ztk_on_tcl_set_tessel_contents() fails in the same case.
    if (!region)
        return TCL_OK;
    // The entries repeat the option's text and not the region's own name, so for the root chosen
    // by its flag the last word is an empty {}.
    const std::string region_text = args.get_one_arg_option(ZTK_ARG_REGION);
    std::vector<std::string> texts;
    if (args.get_no_arg_option(ZTK_ARG_NODE_LOCATIONS)) {
        for (const auto& [node, location] : region->get_node_loc_map())
            texts.push_back(fmt::format("{{{}}} {{{}}} {{{}}}", node, location.get_loc_str(), region_text));
    } else {
        for (const auto& [name, member] : region->get_node_member_map())
            texts.push_back(fmt::format("{{}} {{{}}} {{{}}}", name, region_text));
    }
    Tcl_SetObjResult(interp, new_debugged_list(texts));
    return TCL_OK;
}

int ztk_on_tcl_set_tessel_contents(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    // The second option is read only when the first is empty; the two are not merged.
    std::string exceptions = args.get_one_arg_option(ZTK_ARG_EXCEPTIONS);
    if (exceptions.empty())
        exceptions = args.get_one_arg_option(ZTK_ARG_EXCLUDE_RESOURCES);
    const std::string from = args.get_one_arg_option(ZTK_ARG_FROM);
    const std::string to = args.get_one_arg_option(ZTK_ARG_TO);
    if (!from.empty() && !to.empty())
        return ztk_tcl_fail(interp, "ERROR: Support for path-based Tessel region members is deprecated.");
    const std::string priority = args.get_one_arg_option(ZTK_ARG_PRIORITY);
    // A missing priority passes, while "0" is refused and "1" accepted. The checks up to here come
    // before the regions are opened, so a refused call has no modification to undo.
    if (!priority.empty() && gen_atoi(priority) < 1)
        return ztk_tcl_fail(interp, "ERROR: Priority value must be greater than 0.");

    TSU_REGION_MANAGER* manager = ztk_tcl_open_regions(interp);
    if (!manager)
        return TCL_ERROR;
    const TSU_REGION* region = chosen_region(*manager, args);
    if (!region)
        return TCL_ERROR;
    const int region_id = region->get_id();
    ZTK_TCL_REGION_CHANGE change(interp, manager, true);
    if (!change.is_open())
        return TCL_ERROR;
    // Once the modification is open, both outcomes leave through finish(), whose status decides
    // whether the change is kept or undone.
    if (args.get_no_arg_option(ZTK_ARG_DELETE_MEMBER_OF))
        return change.finish(manager->delete_node_member(region_id, to) ? TCL_OK : TCL_ERROR);
    return change.finish(add_member(*manager, *region, args, exceptions) ? TCL_OK : TCL_ERROR);
}

int ztk_on_tcl_list_nodes(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    const bool exclude_from = args.get_no_arg_option(ZTK_ARG_EXCLUDE_FROM);
    const bool exclude_to = args.get_no_arg_option(ZTK_ARG_EXCLUDE_TO);
    const std::string exclude_node = args.get_one_arg_option(ZTK_ARG_EXCLUDE_NODE);
    if ((exclude_from || exclude_to || !exclude_node.empty()) &&
        std::string_view(args.get_one_arg_option(ZTK_ARG_FROM)).empty()) {
        ztk_tcl_debug_print("invalid syntax!");
        return TCL_ERROR;
    }
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    if (!project)
        return ztk_tcl_fail(interp, ZTK_TCL_NO_PROJECT_TEXT);
    // The revision is a plain pointer obtained from the project, so the shared pointer above is
    // held until the command returns.
    const PJC_REVISION* revision = project->get_active_revision();
    if (!revision)
        return ztk_tcl_fail(interp, "ERROR: Project has no active revision. Make sure there is an open, active "
                                    "revision.");

    const TSU_MEMBER_RESOLUTION resolution(revision->get_name());
    const TSU_MEMBER_RESOLUTION::MEMBER_DATA data{.from = "",
                                                  .to = args.get_one_arg_option(ZTK_ARG_TO),
                                                  .through = "",
                                                  .except = exclude_node,
                                                  .include_from = !exclude_from,
                                                  .include_to = !exclude_to};
    std::vector<std::string> nodes;
    if (!resolution.query_nodes(data, &nodes))
        return ztk_tcl_fail(interp, "ERROR: Command failed. Run the Timing Analyzer (palvor_tan) successfully "
                                    "before using this command.");
    // Each element is a node name in braces with a blank behind it, so a name that contains spaces
    // still reads as one word when the element is parsed as a list.
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& node : nodes)
        Tcl_ListObjAppendElement(nullptr, list, ztk_tcl_new_text(fmt::format("{{{}}} ", node)));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}
