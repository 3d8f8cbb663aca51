#include "platform/project/hdb_instance_name.h"

#include "platform/base/internal_error.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_assignment_binder.h"
#include "platform/project/hdb_hpath.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

// A name's children by their unit names. The keys are the children's own names, so the index is an open table of the
// children alone, each slot a child and the hash of its unit name; a design has about as many names as atoms, and most
// are the children of a few instances. A search compares hashes before it reads a child, and the table grows by the
// hashes it holds, so that a unit name is hashed once for each search and once when its child is indexed. A few
// children are found by looking at each. The index is made at the first search of a name's children rather than as
// they come: a name tree read from a file is mostly walked or let go whole, and of a tree that is searched, most names
// are never asked for a child.
struct HDB_INSTANCE_NAME::CHILDREN {
public:
    const std::vector<HDB_INSTANCE_NAME*>& in_order() const { return m_in_order; }
    HDB_INSTANCE_NAME* find(std::string_view unit_name) const;
    bool has_distinct_unit_names() const;
    /// The first child with a unit name is the one found, as long as it stays. Inlined into the reading of a file,
    /// which adds every name of a tree.
    [[gnu::always_inline]] void add(HDB_INSTANCE_NAME* child)
    {
        m_in_order.push_back(child);
        if (is_indexed()) [[unlikely]]
            index(child, hash(child->get_unit_name()));
    }
    /// The child with the unit name, or else the one that `make` creates, which is then added; with whether it was.
    template <class MAKE>
    std::pair<HDB_INSTANCE_NAME*, bool> find_or_add(std::string_view unit_name, MAKE make);
    void remove(HDB_INSTANCE_NAME* child);

private:
    struct SLOT {
        HDB_INSTANCE_NAME* child = nullptr;
        std::size_t hash = 0;
    };

    // Up to this many children the index is not needed.
    static constexpr std::size_t k_most_without_index = 8;
    // The table grows when it would be more than this share full, so that a search soon meets an empty slot.
    static constexpr std::size_t k_fullness_numerator = 3;
    static constexpr std::size_t k_fullness_denominator = 4;
    static constexpr std::size_t k_smallest_table = 32;

    static std::size_t hash(std::string_view unit_name) { return std::hash<std::string_view>{}(unit_name); }
    std::size_t home_slot(std::size_t hash) const { return hash & (m_slots.size() - 1); }
    std::size_t next_slot(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
    // The slot that holds a child of this unit name, or the empty one where the search ends.
    std::size_t find_slot(std::string_view unit_name, std::size_t hash) const;
    bool is_full_for_one_more() const
    {
        return (m_indexed + 1) * k_fullness_denominator > m_slots.size() * k_fullness_numerator;
    }
    bool is_indexed() const { return !m_slots.empty(); }
    bool needs_index() const { return m_in_order.size() > k_most_without_index; }
    void index(HDB_INSTANCE_NAME* child, std::size_t hash) const;
    void index_in_order() const;
    void grow() const;

    std::vector<HDB_INSTANCE_NAME*> m_in_order;
    // Empty until the first search among more children than are looked at one by one, which makes it; else a power
    // of two of slots. Making it changes no answer, so a search that is const may.
    mutable std::vector<SLOT> m_slots;
    mutable std::size_t m_indexed = 0;
};

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::CHILDREN::find(std::string_view unit_name) const
{
    if (!is_indexed()) {
        if (!needs_index()) {
            const auto found = std::ranges::find(m_in_order, unit_name, &HDB_INSTANCE_NAME::get_unit_name);
            return found == m_in_order.end() ? nullptr : *found;
        }
        index_in_order();
    }
    return m_slots[find_slot(unit_name, hash(unit_name))].child;
}

// Many children are told apart by the index, which holds one of each unit name and which the first search would make.
bool HDB_INSTANCE_NAME::CHILDREN::has_distinct_unit_names() const
{
    if (!is_indexed() && !needs_index()) {
        for (auto child = m_in_order.begin(); child != m_in_order.end(); ++child)
            if (std::ranges::find(std::next(child), m_in_order.end(), (*child)->get_unit_name(),
                                  &HDB_INSTANCE_NAME::get_unit_name) != m_in_order.end())
                return false;
        return true;
    }
    if (!is_indexed())
        index_in_order();
    return m_indexed == m_in_order.size();
}

std::size_t HDB_INSTANCE_NAME::CHILDREN::find_slot(std::string_view unit_name, std::size_t hash) const
{
    std::size_t slot = home_slot(hash);
    while (m_slots[slot].child && (m_slots[slot].hash != hash || m_slots[slot].child->get_unit_name() != unit_name))
        slot = next_slot(slot);
    return slot;
}

template <class MAKE>
std::pair<HDB_INSTANCE_NAME*, bool> HDB_INSTANCE_NAME::CHILDREN::find_or_add(std::string_view unit_name, MAKE make)
{
    if (!is_indexed() && needs_index())
        index_in_order();
    if (!is_indexed()) {
        if (HDB_INSTANCE_NAME* child = find(unit_name))
            return {child, false};
        HDB_INSTANCE_NAME* child = make();
        add(child);
        return {child, true};
    }
    const std::size_t unit_hash = hash(unit_name);
    std::size_t slot = find_slot(unit_name, unit_hash);
    if (HDB_INSTANCE_NAME* child = m_slots[slot].child)
        return {child, false};
    HDB_INSTANCE_NAME* child = make();
    m_in_order.push_back(child);
    if (is_full_for_one_more()) {
        grow();
        slot = find_slot(unit_name, unit_hash);
    }
    m_slots[slot] = {child, unit_hash};
    ++m_indexed;
    return {child, true};
}

void HDB_INSTANCE_NAME::CHILDREN::index(HDB_INSTANCE_NAME* child, std::size_t hash) const
{
    if (is_full_for_one_more())
        grow();
    const std::size_t slot = find_slot(child->get_unit_name(), hash);
    if (!m_slots[slot].child) {
        m_slots[slot] = {child, hash};
        ++m_indexed;
    }
}

// Indexes the children in their order, so that the first of a unit name is the one kept, in a table that holds them
// all without growing.
void HDB_INSTANCE_NAME::CHILDREN::index_in_order() const
{
    std::size_t size = k_smallest_table;
    while (m_in_order.size() * k_fullness_denominator > size * k_fullness_numerator)
        size *= 2;
    m_slots.assign(size, SLOT{});
    m_indexed = 0;
    for (HDB_INSTANCE_NAME* child : m_in_order)
        index(child, hash(child->get_unit_name()));
}

// The table holds one child of each unit name, so its entries move to a table twice the size in any order.
void HDB_INSTANCE_NAME::CHILDREN::grow() const
{
    std::vector<SLOT> old = std::exchange(m_slots, std::vector<SLOT>(2 * m_slots.size()));
    for (const SLOT& entry : old) {
        if (!entry.child)
            continue;
        std::size_t slot = home_slot(entry.hash);
        while (m_slots[slot].child)
            slot = next_slot(slot);
        m_slots[slot] = entry;
    }
}

void HDB_INSTANCE_NAME::CHILDREN::remove(HDB_INSTANCE_NAME* child)
{
    // From the back: short-lived names are the youngest.
    m_in_order.erase(std::prev(std::find(m_in_order.rbegin(), m_in_order.rend(), child).base()));
    if (!is_indexed())
        return;
    std::size_t hole = find_slot(child->get_unit_name(), hash(child->get_unit_name()));
    if (m_slots[hole].child != child)
        return;
    // Each entry after the hole, up to the next empty slot, moves into it unless its search starts beyond the hole.
    --m_indexed;
    for (std::size_t slot = next_slot(hole); m_slots[slot].child; slot = next_slot(slot)) {
        const std::size_t home = home_slot(m_slots[slot].hash);
        const bool reaches_hole = hole <= slot ? (home <= hole || home > slot) : (home <= hole && home > slot);
        if (reaches_hole) {
            m_slots[hole] = m_slots[slot];
            hole = slot;
        }
    }
    m_slots[hole] = SLOT{};
}

namespace {

bool lies_in_file_with(const HDB_INSTANCE_NAME* name, HDB_SOURCE_FILE::FLAG_ENUM first,
                       HDB_SOURCE_FILE::FLAG_ENUM second)
{
    for (name = name->get_parent(); name; name = name->get_parent()) {
        const HDB_SOURCE_COMPONENT* entity = name->get_source_component();
        const HDB_SOURCE_FILE* file = entity ? entity->get_file() : nullptr;
        if (file && file->test_flag(first) && file->test_flag(second))
            return true;
    }
    return false;
}

// The name, then each level above it up to the ancestor or the root, neither of which is a level.
template <class VISIT>
void visit_levels_upwards(const HDB_INSTANCE_NAME* name, const HDB_INSTANCE_NAME* ancestor, VISIT visit)
{
    visit(*name);
    for (const HDB_INSTANCE_NAME* parent = name->get_parent(); parent != ancestor && parent->get_parent();
         parent = parent->get_parent())
        visit(*parent);
}

const std::string* entity_of(const HDB_INSTANCE_NAME& level, HDB_HPATH_FORMAT_TYPE format)
{
    const HDB_SOURCE_COMPONENT* component = level.get_source_component();
    return component && format != HDB_HPATH_NO_ENTITIES ? &component->get_name() : nullptr;
}

// The levels from below the ancestor, or below the root, down to the name, each as "entity:unit" or "unit", with a bar
// between them. Paths are made for most atoms and terminals in several steps, so the text is measured first and then
// written from its end, in one allocation.
void append_path(std::string& path, const HDB_INSTANCE_NAME* name, const HDB_INSTANCE_NAME* ancestor,
                 HDB_HPATH_FORMAT_TYPE format)
{
    constexpr char k_level_separator = '|';
    constexpr char k_entity_separator = ':';
    std::size_t size = 0;
    std::size_t levels = 0;
    visit_levels_upwards(name, ancestor, [&](const HDB_INSTANCE_NAME& level) {
        const std::string* entity = entity_of(level, format);
        size += level.get_unit_name().size() + (entity ? entity->size() + 1 : 0);
        ++levels;
    });
    size += levels - 1; // the separators
    const std::size_t start = path.size();
    path.resize(start + size);
    char* end = path.data() + path.size();
    const auto put_before = [&](std::string_view text) { end = std::copy_backward(text.begin(), text.end(), end); };
    bool is_lowest = true;
    visit_levels_upwards(name, ancestor, [&](const HDB_INSTANCE_NAME& level) {
        if (!std::exchange(is_lowest, false))
            *--end = k_level_separator;
        put_before(level.get_unit_name());
        if (const std::string* entity = entity_of(level, format)) {
            *--end = k_entity_separator;
            put_before(*entity);
        }
    });
    INTERNAL_ASSERT(end == path.data() + start);
}

// The unit name of a name's variant beside it: "<unit name>~<suffix>".
std::string synthesized_unit_name(std::string_view unit_name, std::string_view suffix)
{
    std::string name;
    name.reserve(unit_name.size() + 1 + suffix.size());
    return name.append(unit_name).append(1, '~').append(suffix);
}

} // namespace

std::string HDB_INSTANCE_NAME_FLAG::to_string() const
{
    static constexpr std::pair<FLAG, const char*> k_names[] = {
        {REUSABLE, "REUSABLE"},
        {PIN, "PIN"},
        {PORT, "PORT"},
        {MEMORY, "MEMORY"},
        {REGISTER, "REGISTER"},
        {POST_FITTING, "POST_FITTING"},
        {FITTER_GENERATED, "FITTER_GENERATED"},
        {BOUNDARY_PORT, "BOUNDARY_PORT"},
        {COMBINATIONAL, "COMBINATIONAL"},
        {VISITED, "VISITED"},
        {TAPPABLE, "TAPPABLE"},
    };
    std::string text;
    for (const auto& [flag, name] : k_names) {
        if (test_flag(flag))
            text.append(text.empty() ? "" : "|").append(name);
    }
    return text.empty() ? "NONE" : text;
}

HDB_INSTANCE_NAME::HDB_INSTANCE_NAME(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, HDB_NAME_ID id, std::string_view unit_name)
    : m_cap_inst(cap_inst), m_unit_name(cap_inst->m_unit_names.add(unit_name)), m_id(id)
{}

HDB_INSTANCE_NAME::~HDB_INSTANCE_NAME() = default;

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_name(HDB_INSTANCE_NAME* parent, std::string_view path,
                                                  HDB_INSTANCE_NAME_FLAG flags)
{
    INTERNAL_ASSERT(parent != nullptr);
    int level_count = 0;
    const bool is_legal = hdb_for_each_hlevel(path, [&level_count](const HDB_HLEVEL& level) {
        ++level_count;
        return !level.instance.empty();
    });
    if (!is_legal || level_count == 0 || level_count + parent->get_hierarchy_depth() > MAX_LEVELS)
        return nullptr;

    HDB_INSTANCE_NAME* name = parent;
    hdb_for_each_hlevel(path, [&name](const HDB_HLEVEL& level) {
        name = name->create_child(level.instance);
        if (!level.entity.empty() && !name->get_source_component())
            name->set_source_component(name->m_cap_inst->create_source_component(level.entity));
        return true;
    });
    name->set_flags(flags.get_word());
    return name;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_child(std::string_view unit_name, HDB_INSTANCE_NAME_FLAG flags)
{
    const auto [child, is_new] =
        make_children().find_or_add(unit_name, [&] { return m_cap_inst->add_name(unit_name); });
    if (is_new)
        child->m_parent = this;
    child->set_flags(flags.get_word());
    return child;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::create_synthesized_name(std::string_view suffix)
{
    HDB_INSTANCE_NAME* name = find_synthesized_name(suffix);
    if (!name)
        name = (m_parent ? m_parent : this)->create_child(synthesized_unit_name(get_unit_name(), suffix));
    name->set_link(&RARE::synthesis_source_id, m_id);
    return name;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_synthesized_name(std::string_view suffix) const
{
    return (m_parent ? m_parent : this)->find_unit(synthesized_unit_name(get_unit_name(), suffix));
}

bool HDB_INSTANCE_NAME::is_from_encrypted_file() const
{
    return lies_in_file_with(this, HDB_SOURCE_FILE::ENCRYPTED, HDB_SOURCE_FILE::ENCRYPTED);
}

bool HDB_INSTANCE_NAME::is_from_encrypted_corvani_ip() const
{
    return lies_in_file_with(this, HDB_SOURCE_FILE::ENCRYPTED, HDB_SOURCE_FILE::CORVANI_IP);
}

int HDB_INSTANCE_NAME::get_hierarchy_depth() const
{
    int depth = 0;
    for (const HDB_INSTANCE_NAME* name = m_parent; name; name = name->m_parent)
        ++depth;
    return depth;
}

bool HDB_INSTANCE_NAME::is_within(const HDB_INSTANCE_NAME* ancestor) const
{
    const HDB_INSTANCE_NAME* name = this;
    while (name && name != ancestor)
        name = name->m_parent;
    return name != nullptr;
}

const std::vector<HDB_INSTANCE_NAME*>& HDB_INSTANCE_NAME::get_children() const
{
    static const std::vector<HDB_INSTANCE_NAME*> k_none;
    const CHILDREN* held = children();
    return held ? held->in_order() : k_none;
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_unit(std::string_view unit_name) const
{
    const CHILDREN* held = children();
    return held ? held->find(unit_name) : nullptr;
}

bool HDB_INSTANCE_NAME::has_distinct_children() const
{
    const CHILDREN* held = children();
    return !held || held->has_distinct_unit_names();
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_in_children(std::string_view level) const
{
    HDB_INSTANCE_NAME* literal = find_unit(level);
    return literal ? literal : find_unit(HDB_HLEVEL::parse(level).instance);
}

HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::find_in_descendants(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    HDB_INSTANCE_NAME* name = m_cap_inst->get_instance_name(m_id);
    hdb_for_each_hlevel(path, [&name](const HDB_HLEVEL& level) {
        name = name->find_unit(level.instance);
        return name != nullptr;
    });
    return name;
}

bool HDB_INSTANCE_NAME::insert_child(HDB_INSTANCE_NAME* child)
{
    INTERNAL_ASSERT(child != nullptr && child->m_cap_inst == m_cap_inst);
    if (child->m_parent == this)
        return true;
    if (is_within(child) || find_unit(child->get_unit_name()))
        return false;
    m_cap_inst->note_tree_change();
    child->detach();
    child->attach_to(this);
    return true;
}

bool HDB_INSTANCE_NAME::remove_child(HDB_INSTANCE_NAME* child)
{
    if (!child || child->m_parent != this)
        return false;
    m_cap_inst->note_tree_change();
    child->detach();
    return true;
}

// Only insert_child() and the reading of a file link names, and the first tells the action point itself.
void HDB_INSTANCE_NAME::attach_to(HDB_INSTANCE_NAME* parent)
{
    // A read links every name of a tree here, most of them to a parent that has children already.
    CHILDREN* held = parent->children();
    (held ? *held : parent->make_children()).add(this);
    m_parent = parent;
}

void HDB_INSTANCE_NAME::detach()
{
    if (!m_parent)
        return;
    m_parent->children()->remove(this);
    m_parent = nullptr;
}

void HDB_INSTANCE_NAME::tell_of_change() const
{
    m_cap_inst->note_change();
}

HDB_INSTANCE_NAME::RARE& HDB_INSTANCE_NAME::rare()
{
    if (!m_rare)
        m_rare = std::make_unique<RARE>();
    return *m_rare;
}

HDB_INSTANCE_NAME::RARE::RARE() = default;
HDB_INSTANCE_NAME::RARE::~RARE() = default;

const HDB_INSTANCE_NAME::RARE HDB_INSTANCE_NAME::s_no_rare;

HDB_INSTANCE_NAME::CHILDREN& HDB_INSTANCE_NAME::make_children()
{
    RARE& held = rare();
    if (!held.children)
        held.children = std::make_unique<CHILDREN>();
    return *held.children;
}

int HDB_INSTANCE_NAME::get_next_suffix_number()
{
    m_cap_inst->note_change();
    return ++rare().last_suffix_number;
}

void HDB_INSTANCE_NAME::set_source_component(HDB_SOURCE_COMPONENT* component)
{
    if (component == get_source_component())
        return;
    m_cap_inst->note_change();
    rare().source_component = component;
}

void HDB_INSTANCE_NAME::set_link(HDB_NAME_ID RARE::*link, HDB_NAME_ID id)
{
    if (rare_or_none().*link == id)
        return;
    m_cap_inst->note_change();
    rare().*link = id;
}

void HDB_INSTANCE_NAME::set_group(HDB_INSTANCE_NAME* group)
{
    set_link(&RARE::group_id, group ? group->m_id : HDB_NO_NAME_ID);
}

void HDB_INSTANCE_NAME::set_alternate_name(HDB_INSTANCE_NAME* name)
{
    set_link(&RARE::alternate_id, name ? name->m_id : HDB_NO_NAME_ID);
}

// No name has the id that stands for none, so a link to none needs no look-up.
HDB_INSTANCE_NAME* HDB_INSTANCE_NAME::name_of_id(HDB_NAME_ID id) const
{
    return m_cap_inst->get_instance_name(id);
}

std::string HDB_INSTANCE_NAME::get_short_hpath(HDB_HPATH_FORMAT_TYPE format) const
{
    std::string path;
    append_short_hpath(path, format);
    return path;
}

void HDB_INSTANCE_NAME::append_short_hpath(std::string& text, HDB_HPATH_FORMAT_TYPE format) const
{
    const HDB_INSTANCE_NAME* root = m_cap_inst->get_rooted_at();
    if (!m_parent)
        text += '|';
    else if (!root)
        text += get_hpath_to_root(format);
    else if (root != this)
        append_path(text, this, root, format);
}

std::string HDB_INSTANCE_NAME::get_hpath_to_root(HDB_HPATH_FORMAT_TYPE format) const
{
    const std::string root = '|' + std::string(m_cap_inst->get_rooted_at()->get_unit_name());
    return m_parent ? root + '|' + get_short_hpath(format) : root;
}

std::string HDB_INSTANCE_NAME::get_hierarchy_path(const HDB_INSTANCE_NAME* ancestor, HDB_HPATH_FORMAT_TYPE format) const
{
    if (!ancestor)
        return get_hpath_to_root(format);
    std::string path;
    if (ancestor != this && m_parent)
        append_path(path, this, ancestor, format);
    return path;
}

int HDB_INSTANCE_NAME::compare(const HDB_INSTANCE_NAME* other) const
{
    return other == this ? 0 : get_short_hpath().compare(other->get_short_hpath());
}

void HDB_INSTANCE_NAME::refresh_options() const
{
    m_cap_inst->m_binder->bind();
}

const HDB_OPTION_INTERFACE* HDB_INSTANCE_NAME::get_fallback(ACF_VARIABLE_TYPE_ENUM variable) const
{
    if (!acf_variable_is_inherited(variable))
        return nullptr;
    if (const HDB_INSTANCE_NAME* group = get_group())
        return group;
    if (m_parent)
        return m_parent;
    return m_cap_inst->find_section(ACF_SECTION_DEFAULT_LOGIC_OPTIONS);
}

std::vector<HDB_OPTION*> HDB_INSTANCE_NAME::get_source_options() const
{
    std::vector<HDB_OPTION*> options = m_cap_inst->m_binder->get_connection_options();
    std::erase_if(options, [this](const HDB_OPTION* option) { return option->cast_source_to_iname() != this; });
    return options;
}

void HDB_INSTANCE_NAME::duplicate_option(const HDB_OPTION* option)
{
    option->get_assignment()->create_option(this, option->cast_source_to_iname());
}

void HDB_INSTANCE_NAME::duplicate_options_of(const HDB_INSTANCE_NAME* original)
{
    if (original == this)
        return;
    for (const HDB_OPTION* option : original->get_options())
        duplicate_option(option);
}

void HDB_INSTANCE_NAME::adopt_option(HDB_OPTION* option)
{
    m_cap_inst->note_change();
    option->move_to(this, option->m_source);
}

void HDB_INSTANCE_NAME::adopt_source_option(HDB_OPTION* option)
{
    INTERNAL_ASSERT(!option->get_assignment()->get_source_str().empty());
    m_cap_inst->note_change();
    option->move_to(option->m_target, this);
}
