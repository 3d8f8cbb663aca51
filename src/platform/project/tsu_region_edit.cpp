// Edits of the project's regions: each one a change of the settings, which end_modify() writes.
#include "platform/project/tsu_region.h"

#include "platform/base/internal_error.h"
#include "platform/base/notify.h"
#include "platform/base/text.h"
#include "platform/project/acf_project_edit.h"
#include "platform/project/tsu_chip.h"

namespace {

bool is_region_assignment(const ACF_ASSIGNMENT& assignment, std::string_view name)
{
    return ACF_SETTINGS::is_in_section(assignment, ACF_SECTION_REGION, name);
}

// Sends the direct notification before the queued one. By then the caller must have settled the
// change list, since listeners may read it at once.
void broadcast(const char* message, const char* queued_message)
{
    ntf_broadcast_notify(ntf_get_registered_message(message));
    ntfq_broadcast_notify(ntf_get_registered_message(queued_message));
}

/// Sets a property of a region; an empty value takes it away.
void set_property(ACF_SETTINGS& settings, const std::string& region, ACF_VARIABLE_TYPE_ENUM variable,
                  const std::string& value, const std::string& target = {})
{
    // An empty value removes whatever this assignment would have replaced. ACF_XR_MEMBER is the
    // exception: there an empty value is a membership without a resource filter, so it has to be
    // stored like any other.
    const ACF_ASSIGNMENT assignment{.variable = variable, .value = value, .target = target, .section = region};
    if (value.empty() && variable != ACF_XR_MEMBER)
        settings.remove_if([&](const ACF_ASSIGNMENT& other) { return assignment.replaces(other); });
    else
        settings.set(assignment);
}

/// "X2_Y2_X5_Y4", as the settings write a rectangle: its corners.
std::string rect_text(const TSU_RECT& rect)
{
    // Both corners belong to the rectangle, hence the -1: x 2, y 2, width 4, height 3 ends at
    // X5_Y4.
    return fmt::format("X{}_Y{}_X{}_Y{}", rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1);
}

const char* on_off(bool value)
{
    return value ? "ON" : "OFF";
}

/// The rectangle that a region's origin and size give, as the settings would have them.
std::optional<TSU_RECT> box_with(const TSU_REGION& region, const TSU_BULK_EDIT_COMMAND& edit)
{
    // Starts from the present geometry, so that what the edit leaves out keeps its value. The
    // coordinates are absolute, as are those that an edit's origin replaces them with.
    TSU_RECT box = {{region.get_x(TSU_ORIGIN_ABSOLUTE), region.get_y(TSU_ORIGIN_ABSOLUTE), region.get_x_extent(),
                     region.get_y_extent()}};
    if (edit.has_origin) {
        const std::optional<TSU_RECT> origin = TSU_RECT::parse(edit.origin);
        // An origin must name a single location: "X3_Y4" parses as 1 by 1 and passes, while
        // "X3_Y4_X6_Y9" is 4 by 6 and is refused.
        if (!origin || origin->width != 1 || origin->height != 1)
            return std::nullopt;
        box.x = origin->x;
        box.y = origin->y;
    }
    // Only sizes given by the edit are checked. A region that has no size yet keeps its 0 and can
    // still have other properties changed.
    if ((edit.has_width && edit.width <= 0) || (edit.has_height && edit.height <= 0))
        return std::nullopt;
    box.width = edit.has_width ? edit.width : box.width;
    box.height = edit.has_height ? edit.height : box.height;
    return box;
}

} // namespace

bool TSU_REGION::set_is_pr_region(bool reconfigurable)
{
    TSU_REGION_MANAGER& manager = *m_manager;
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    if (!manager.is_modifying() || !settings || m_id == TSU_ROOT_ID)
        return false;
    set_property(*settings, m_name, ACF_XR_RECONFIGURABLE, on_off(reconfigurable));
    // Recorded before reload(), which may replace the region objects, this one included; no member
    // may be read after it.
    manager.note_change(m_id, TSU_CHANGE_RECONFIGURABLE);
    manager.reload();
    return true;
}

void TSU_REGION_MANAGER::reload()
{
    // Called for its effect, not its result: get_instance() brings the regions in line with the
    // settings. Region pointers and references taken earlier must not be used afterwards, which is
    // why the edits here reload as their last step or look the region up again.
    get_instance(m_storage);
}

void TSU_REGION_MANAGER::note_change(int id, e_TSU_CHANGE_KIND kind)
{
    // The list grows over the whole modification, nested ones included, and is what end_modify()
    // looks at to decide whether there is anything to write.
    m_changes.push_back({id, kind});
}

bool TSU_REGION_MANAGER::begin_modify(const std::string& name)
{
    if (m_storage != TSU_STORAGE_TYPE_PROJECT)
        return false;
    // Only the outermost call takes a snapshot and clears the previous change list. The name of a
    // nested call is not kept, so undo shows the outer one.
    if (m_modify_depth == 0) {
        SNAPSHOT snapshot{.name = name};
        if (!ACF_PROJECT_EDIT::begin(&snapshot.settings_text))
            return false;
        m_open_snapshot = std::move(snapshot);
        m_changes.clear();
        reload();
    }
    // Raised only after everything above has worked, so a failed begin leaves no modification open
    // and must not be paired with end_modify().
    ++m_modify_depth;
    return true;
}

bool TSU_REGION_MANAGER::end_modify(bool discard)
{
    INTERNAL_ASSERT_TEXT(m_modify_depth > 0, "end_modify without begin_modify");
    // An inner call just lowers the depth and answers true; its `discard` has no effect, as only
    // the outermost call decides between writing and going back.
    if (--m_modify_depth > 0)
        return true;
    // Takes the snapshot out and leaves the member empty in one step. It is there because
    // begin_modify() filled it when the depth was 0.
    SNAPSHOT snapshot = std::move(*std::exchange(m_open_snapshot, std::nullopt));
    if (discard) {
        // Cleared so that the change list does not describe edits that no longer hold. Nothing
        // goes on the undo stack, and no notification is sent from here.
        m_changes.clear();
        const bool restored = ACF_PROJECT_EDIT::restore(snapshot.settings_text, false);
        reload();
        return restored;
    }
    // No recorded change means no undo step and no announcement, so each edit must call
    // note_change() or its work is not committed here.
    if (m_changes.empty())
        return true;
    const bool written = ACF_PROJECT_EDIT::commit();
    // The snapshot is kept and the listeners are told even when the commit failed; only the return
    // value shows the failure.
    m_undo_stack.push_back(std::move(snapshot));
    broadcast(TSU_NOTIFY_CHANGE_LIST_UPDATED, NTFQ_MSG_TSU_CHANGE_LIST_UPDATED);
    return written;
}

bool TSU_REGION_MANAGER::can_undo(std::string* name) const
{
    // `name` is written only when the answer is true. An open modification blocks undo, because
    // its own snapshot is not on the stack yet.
    if (m_undo_stack.empty() || m_modify_depth > 0)
        return false;
    *name = m_undo_stack.back().name;
    return true;
}

bool TSU_REGION_MANAGER::undo()
{
    if (m_undo_stack.empty() || m_modify_depth > 0)
        return false;
    const bool restored = ACF_PROJECT_EDIT::restore(m_undo_stack.back().settings_text, true);
    // The snapshot leaves the stack only once it has been restored, so a failed undo can be tried
    // again. Each success uncovers the modification before it.
    if (restored)
        m_undo_stack.pop_back();
    // The recorded changes describe the modification being undone and cannot tell listeners what
    // to update, hence the empty list and the request for a full refresh, which goes out even
    // after a failure.
    m_changes.clear();
    reload();
    broadcast(TSU_NOTIFY_REQUIRE_FULL_REFRESH, NTFQ_MSG_TSU_REQUIRE_FULL_REFRESH);
    return restored;
}

TSU_REGION* TSU_REGION_MANAGER::create_region(const std::string& name)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    // A region comes into being through an assignment in its section. Enabling it serves as that
    // first assignment, as a region is enabled by default anyway.
    const ACF_ASSIGNMENT enabled{.variable = ACF_XR_ENABLED, .value = "ON", .section = name};
    if (!is_modifying() || !settings || name.empty() || get_region_by_name(name) || !enabled.check().empty())
        return nullptr;
    settings->set(enabled);
    reload();
    TSU_REGION* region = get_region_by_name(name);
    // Unlike in the other edits, the change is noted after reload(), because the new region has no
    // id before that.
    note_change(region->get_id(), TSU_CHANGE_REGION_CREATED);
    return region;
}

bool TSU_REGION_MANAGER::delete_region(int id)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(id);
    if (!is_modifying() || !settings || !region || id == TSU_ROOT_ID)
        return false;
    // A copy, so that the name does not depend on the region object while its assignments are
    // being removed.
    const std::string name = region->get_name();
    const TSU_REGION* parent = get_region_by_id(region->get_parent_id());
    // The children are moved up before the region's section goes. Under a region "top", they get
    // "top" as parent; under the root, the empty value takes their parent assignment away. The
    // lookups by id rely on there having been no reload() yet.
    for (const int child : region->get_child_id_set())
        set_property(*settings, get_region_by_id(child)->get_name(), ACF_XR_PARENT,
                     parent->get_id() == TSU_ROOT_ID ? "" : parent->get_name());
    settings->remove_if([&](const ACF_ASSIGNMENT& assignment) { return is_region_assignment(assignment, name); });
    // The id is the one from before the deletion; after reload() the same number may belong to
    // another region.
    note_change(id, TSU_CHANGE_REGION_DELETED);
    reload();
    return true;
}

bool TSU_REGION_MANAGER::rename_region(int id, const std::string& new_name)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(id);
    if (!is_modifying() || !settings || !region || id == TSU_ROOT_ID || new_name.empty() ||
        get_region_by_name(new_name))
        return false;
    const std::string name = region->get_name();
    if (!settings->rename_section(ACF_SECTION_REGION, name, new_name))
        return false;
    // Children name their parent in their own sections, which rename_section() is not asked to
    // touch. Without this loop they would still point to the old name.
    for (const int child : region->get_child_id_set())
        set_property(*settings, get_region_by_id(child)->get_name(), ACF_XR_PARENT, new_name);
    note_change(id, TSU_CHANGE_REGION_RENAMED);
    reload();
    return true;
}

bool TSU_REGION_MANAGER::set_region_parent(int id, int parent_id)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(id);
    const TSU_REGION* parent = get_region_by_id(parent_id);
    if (!is_modifying() || !settings || !region || !parent || id == TSU_ROOT_ID)
        return false;
    // Walks from the proposed parent up to the root, starting with the parent itself, so a region
    // is refused both as its own parent and as a child of something inside it.
    for (const TSU_REGION* above = parent; above; above = get_region_by_id(above->get_parent_id())) {
        if (above == region)
            return false;
    }
    // Containment is tested only when both regions have an origin and a width, and never against
    // the root, which has no rectangles to compare with. The test uses bounding boxes, so a parent
    // made of several rectangles accepts a region that lies in one of its gaps.
    const auto is_placed = [](const TSU_REGION* r) { return r->has_origin() && r->get_x_extent() > 0; };
    if (parent_id != TSU_ROOT_ID && is_placed(region) && is_placed(parent) &&
        !parent->get_polygon(TSU_POLYGON_REGION)
             ->get_bounding_box()
             .contains(region->get_polygon(TSU_POLYGON_REGION)->get_bounding_box()))
        return false;
    set_property(*settings, region->get_name(), ACF_XR_PARENT, parent_id == TSU_ROOT_ID ? "" : parent->get_name());
    note_change(id, TSU_CHANGE_PARENT);
    reload();
    return true;
}

bool TSU_REGION_MANAGER::flip_region_horizontal(int id, bool vertical)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(id);
    if (!is_modifying() || !settings || !region || id == TSU_ROOT_ID || !region->has_origin() ||
        region->get_x_extent() <= 0)
        return false;

    // The span to mirror in: the parent's, or the device's for a region of the root.
    const TSU_REGION* parent = get_region_by_id(region->get_parent_id());
    TSU_RECT span;
    // A parent without an origin has no place to mirror in, so its children are mirrored inside
    // the device as well.
    if (parent->get_id() != TSU_ROOT_ID && parent->has_origin()) {
        span = parent->get_polygon(TSU_POLYGON_REGION)->get_bounding_box();
    } else {
        TSU_CHIP* chip = TSU_CHIP::get_instance(m_storage);
        const TSU_CHIP_MAP* map = chip ? chip->get_chip_map() : nullptr;
        if (!map)
            return false;
        span = {{0, 0, map->get_width(), map->get_height()}};
    }
    // Keeps the size and swaps the gaps at the two sides. In a span that starts at 10 and is 20
    // wide, a rectangle at 12 of width 5 moves to 10 + 20 - 2 - 5 = 23: it had 2 free locations on
    // the left and now has 2 on the right.
    const auto mirror = [&](TSU_RECT rect) {
        if (vertical)
            rect.y = span.y + span.height - (rect.y - span.y) - rect.height;
        else
            rect.x = span.x + span.width - (rect.x - span.x) - rect.width;
        return rect;
    };

    const std::string& name = region->get_name();
    const TSU_RECT box = mirror(region->get_polygon(TSU_POLYGON_REGION)->get_bounding_box());
    // Every rectangle is mirrored in the same span, not in the region's own box, so the pieces
    // keep their places relative to one another. The new ones are worked out first, and the old
    // assignments are removed before they are written, so the two shapes do not mix.
    if (!region->is_rectangular()) {
        std::vector<TSU_RECT> rects;
        for (const TSU_RECT& rect : region->get_polygon(TSU_POLYGON_REGION)->get_rects())
            rects.push_back(mirror(rect));
        settings->remove_if([&](const ACF_ASSIGNMENT& assignment) {
            return assignment.variable == ACF_XR_RECTANGLE && is_region_assignment(assignment, name);
        });
        for (const TSU_RECT& rect : rects)
            set_property(
                *settings, name, ACF_XR_RECTANGLE,
                fmt::format("X{}_Y{}_X{}_Y{}", rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1));
    }
    // Still the old region, as nothing has been reloaded. Mirroring leaves width and height alone,
    // so only the origin is written.
    if (region->is_rectangular())
        set_property(*settings, name, ACF_XR_ORIGIN, fmt::format("X{}_Y{}", box.x, box.y));
    note_change(id, TSU_CHANGE_FLIPPED);
    reload();
    return true;
}

bool TSU_REGION_MANAGER::bulk_edit(const std::map<int, TSU_BULK_EDIT_COMMAND>& edits)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    if (!is_modifying() || !settings)
        return false;
    // The first pass checks all edits and works out their boxes without touching the settings. One
    // unknown id, the root or a bad value therefore refuses the whole set, including edits that
    // were fine.
    std::map<int, TSU_RECT> boxes;
    for (const auto& [id, edit] : edits) {
        const TSU_REGION* region = get_region_by_id(id);
        const std::optional<TSU_RECT> box = region && id != TSU_ROOT_ID ? box_with(*region, edit) : std::nullopt;
        if (!box)
            return false;
        boxes[id] = *box;
    }
    for (const auto& [id, edit] : edits) {
        const std::string name = get_region_by_id(id)->get_name();
        const TSU_RECT& box = boxes[id];
        struct PROPERTY {
            bool is_given;
            ACF_VARIABLE_TYPE_ENUM variable;
            std::string value;
            e_TSU_CHANGE_KIND kind;
        };
        // Values are filled in for every row, but only rows marked as given are written. With both
        // width and height given, two TSU_CHANGE_SIZE entries are recorded.
        const PROPERTY properties[] = {
            {edit.has_auto_size, ACF_XR_AUTOSIZE, on_off(edit.auto_size), TSU_CHANGE_AUTO_SIZE},
            {edit.has_floating, ACF_XR_STATE, edit.floating ? "FLOATING" : "LOCKED", TSU_CHANGE_STATE},
            {edit.has_width, ACF_XR_WIDTH, std::to_string(box.width), TSU_CHANGE_SIZE},
            {edit.has_height, ACF_XR_HEIGHT, std::to_string(box.height), TSU_CHANGE_SIZE},
            {edit.has_origin, ACF_XR_ORIGIN, fmt::format("X{}_Y{}", box.x, box.y), TSU_CHANGE_ORIGIN},
            {edit.has_reserved, ACF_XR_RESERVED, on_off(edit.reserved), TSU_CHANGE_RESERVED},
            {edit.has_enabled, ACF_XR_ENABLED, on_off(edit.enabled), TSU_CHANGE_ENABLED},
        };
        for (const PROPERTY& property : properties) {
            if (!property.is_given)
                continue;
            set_property(*settings, name, property.variable, property.value);
            note_change(id, property.kind);
        }
        // A size or an origin makes a region of one rectangle, the box, which keeps what the edit does not give.
        if (edit.has_width || edit.has_height || edit.has_origin) {
            // Has to be asked before the removal below, which destroys the answer.
            const bool had_rectangles = std::ranges::any_of(settings->get_assignments(), [&](const ACF_ASSIGNMENT& a) {
                return a.variable == ACF_XR_RECTANGLE && is_region_assignment(a, name);
            });
            settings->remove_if([&](const ACF_ASSIGNMENT& assignment) {
                return assignment.variable == ACF_XR_RECTANGLE && is_region_assignment(assignment, name);
            });
            // A shape made of rectangles may have no origin or size assignments, so all three are
            // written from the box. For rectangles that span X2_Y2 to X5_Y4, an edit of the width
            // to 6 gives origin X2_Y2, width 6 and the old height 3.
            if (had_rectangles && !box.is_empty()) {
                set_property(*settings, name, ACF_XR_ORIGIN, fmt::format("X{}_Y{}", box.x, box.y));
                set_property(*settings, name, ACF_XR_WIDTH, std::to_string(box.width));
                set_property(*settings, name, ACF_XR_HEIGHT, std::to_string(box.height));
            }
        }
    }
    reload();
    return true;
}

bool TSU_REGION_MANAGER::add_node_member(const TSU_NODE_MEMBER& member, bool priority_given)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(member.region_id);
    const ACF_ASSIGNMENT assignment{.variable = ACF_XR_MEMBER,
                                    .value = TSU_NODE_MEMBER::get_resource_filter_string(member.resource_filter),
                                    .target = member.target,
                                    .section = region ? region->get_name() : ""};
    // The assignment above is built before the region is known to exist, hence its empty section;
    // this line turns such a call away before anything is used.
    if (!is_modifying() || !settings || !region || member.target.empty() || !assignment.check_form().empty())
        return false;
    // Points into the loaded regions, not the settings, so it stays valid while lines are deleted
    // below and still shows the old filter when the change kind is chosen. It must not be used
    // after reload().
    const TSU_NODE_MEMBER* existing = get_node_member(member.target);
    // Clears the target from all other regions, which keeps the rule that a target belongs to one
    // region.
    for (const auto& [id, other] : m_regions) {
        if (id != member.region_id)
            delete_member_lines(*settings, other->get_name(), member.target);
    }
    if (existing && existing->region_id != member.region_id)
        note_change(existing->region_id, TSU_CHANGE_MEMBER_REMOVED);
    settings->set(assignment);
    const bool is_wildcard = TSU_UTIL::contains_wildcard_characters(member.target);
    // An empty value drops any stored priority. That happens for spelt-out targets, which have
    // none, and for wildcards whose caller gave none.
    set_property(*settings, region->get_name(), ACF_XR_MEMBER_PRIORITY,
                 is_wildcard && priority_given ? std::to_string(member.priority) : "", member.target);
    const bool is_same_region = existing && existing->region_id == member.region_id;
    // Moving a target from region 2 to region 5 records a removal for 2 and then an addition for
    // 5. Within one region a different filter counts as a filter change, and anything else is
    // reported as a priority change.
    note_change(member.region_id, !is_same_region                                       ? TSU_CHANGE_MEMBER_ADDED
                                  : existing->resource_filter != member.resource_filter ? TSU_CHANGE_MEMBER_FILTER
                                                                                        : TSU_CHANGE_MEMBER_PRIORITY);
    reload();
    return true;
}

bool TSU_REGION_MANAGER::delete_node_member(int region_id, const std::string& target)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(region_id);
    // The target must be spelt exactly as the membership has it; a node that a wildcard merely
    // covers is not found here.
    if (!is_modifying() || !settings || !region || !region->get_node_member(target))
        return false;
    delete_member_lines(*settings, region->get_name(), target);
    note_change(region_id, TSU_CHANGE_MEMBER_REMOVED);
    reload();
    return true;
}

void TSU_REGION_MANAGER::delete_member_lines(ACF_SETTINGS& settings, const std::string& region,
                                             const std::string& target)
{
    settings.remove_if([&](const ACF_ASSIGNMENT& assignment) {
        // The priority goes with the membership, or it would stay behind and apply to a later
        // membership with the same target. Targets are compared as text, so "a*" removes only the
        // line for "a*", not one for "ab".
        return (assignment.variable == ACF_XR_MEMBER || assignment.variable == ACF_XR_MEMBER_PRIORITY) &&
               assignment.target == target && is_region_assignment(assignment, region);
    });
}

bool TSU_REGION_MANAGER::set_node_location(int region_id, const std::string& node, const std::string& location)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(region_id);
    const ACF_ASSIGNMENT assignment{.variable = ACF_XR_NODE_LOCATION,
                                    .value = location,
                                    .target = node,
                                    .section = region ? region->get_name() : ""};
    if (!is_modifying() || !settings || !region || node.empty() || !assignment.check_form().empty())
        return false;
    // An empty location removes the assignment through set_property(). The change is recorded even
    // if the node had no location to take away.
    set_property(*settings, region->get_name(), ACF_XR_NODE_LOCATION, location, node);
    note_change(region_id, TSU_CHANGE_NODE_LOCATION);
    reload();
    return true;
}

bool TSU_REGION_MANAGER::set_last_fit(int region_id, const TSU_RECT& box)
{
    ACF_SETTINGS* settings = ACF_PROJECT_EDIT::get_settings();
    const TSU_REGION* region = get_region_by_id(region_id);
    // The root, negative coordinates and empty boxes are refused, as a start at (-1, -1) without a
    // size is how a region says that no fit has placed it.
    if (!is_modifying() || !settings || !region || region_id == TSU_ROOT_ID || box.x < 0 || box.y < 0 || box.is_empty())
        return false;
    set_property(*settings, region->get_name(), ACF_XR_LAST_FIT, rect_text(box));
    note_change(region_id, TSU_CHANGE_LAST_FIT);
    reload();
    return true;
}
