/*
 * Holds what a compile knows about one revision: instance names by id, source files and components
 * by name, and assignments spread over sections. The maps and vectors own their objects and hand
 * out plain pointers, so destroying an object means first cutting the references to it. Settings
 * enter through assign(), which picks the section, and come back in order through
 * get_all_assignments(). Changes are noted as they are made, naming watchers are told before names
 * or settings go, and the last part keeps track of the written body and the file read, which let a
 * later save reuse that file.
 */
#include "platform/project/hdb_action_point.h"

#include "platform/base/change_watchers.h"
#include "platform/base/internal_error.h"
#include "platform/persist/pdb_segment.h"
#include "platform/project/hdb_assignment_binder.h"
#include "platform/project/hdb_name_mgr.h"

#include <algorithm>
#include <atomic>

namespace {

// The constructor makes one section of each of these types, so assign() finds them ready and does
// not put them on the root's source component.
constexpr ACF_SECTION_TYPE_ENUM k_own_sections[] = {ACF_SECTION_PROJECT_INFO, ACF_SECTION_DEFAULT_LOGIC_OPTIONS,
                                                    ACF_SECTION_DEFAULT_DEVICE_OPTIONS, ACF_SECTION_DEBUG_HUB};

// Looks a name up without adding it. The map keeps ownership; the answer is null when the name is
// missing.
template <typename MAP>
auto* find_owned(const MAP& map, std::string_view name)
{
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second.get();
}

} // namespace

// The base comes first because the chip is built with get_name(). m_names starts with k_root_id
// empty slots, so that the first name added lands in the slot of the root id.
HDB_CMP_ACTION_PT_INSTANCE::HDB_CMP_ACTION_PT_INSTANCE(std::string revision, std::string_view top_entity)
    : HDB_SECTION(this, ACF_SECTION_ACTION_POINT, std::move(revision)), m_names(k_root_id),
      m_chip(std::make_unique<HDB_CHIP>(this, get_name())), m_binder(std::make_unique<HDB_ASSIGNMENT_BINDER>(*this))
{
    // The root name and its component must exist before the defaults are assigned, since assign()
    // falls back to the root's component for a section that it does not find.
    add_name(top_entity)->set_source_component(create_source_component(top_entity));
    for (const ACF_SECTION_TYPE_ENUM type : k_own_sections)
        m_sections.push_back(std::make_unique<HDB_SECTION>(this, type, std::string()));
    assign_defaults();
}

HDB_CMP_ACTION_PT_INSTANCE::~HDB_CMP_ACTION_PT_INSTANCE()
{
    m_attachment.reset();
    // An action point that still keeps a write or a read file is counted in s_kept_writes, so it
    // has to leave that count before it goes.
    forget_written();
    HDB_NAME_MGR::forget(this);
}

HDB_INSTANCE_NAME* HDB_CMP_ACTION_PT_INSTANCE::add_name(std::string_view unit_name)
{
    note_change();
    return m_names.emplace_back(new HDB_INSTANCE_NAME(this, get_next_iname_id(), unit_name)).get();
}

// Destroys a name with everything below it. The root and names of another action point are
// refused.
void HDB_CMP_ACTION_PT_INSTANCE::destroy_name(HDB_INSTANCE_NAME* name)
{
    INTERNAL_ASSERT(name != nullptr && name->get_cap_inst() == this && name != get_rooted_at());
    // The watchers are told while the whole subtree and its ids are still in place.
    hdb_tell_naming_watchers(*this);
    note_tree_change();
    // Each recursive call detaches the child from this name, which shortens the list until the
    // loop ends. Taking the last child leaves the others where they are.
    while (!name->get_children().empty())
        destroy_name(name->get_children().back());
    for (const HDB_OPTION* option : name->get_source_options())
        option->get_assignment()->destroy_option(option);
    // Destroying an option takes it out of this list, so the last one is fetched afresh in each
    // round.
    while (!name->get_options().empty()) {
        const HDB_OPTION* option = name->get_options().back();
        option->get_assignment()->destroy_option(option);
    }
    name->detach();
    // The slot is emptied but not erased: ids are indexes into m_names, and erasing would shift
    // every later name to a wrong id.
    m_names[name->get_id()].reset();
}

// The index in the answer is the name's id, so slots without a name stay in it as null.
std::vector<HDB_INSTANCE_NAME*> HDB_CMP_ACTION_PT_INSTANCE::get_name_vector() const
{
    std::vector<HDB_INSTANCE_NAME*> names(m_names.size());
    for (HDB_NAME_ID id = 0; id < names.size(); ++id)
        names[id] = get_instance_name(id);
    return names;
}

// Takes names out of view without destroying them. An entry must be null or the very name that
// already has that id. If entry 7 of get_name_vector() is set to null and the vector passed back,
// name 7 is marked as taken out but still owned; passing it again with the name in place clears
// the mark. Ids past the end of a shorter vector keep the mark they had.
void HDB_CMP_ACTION_PT_INSTANCE::set_name_vector(const std::vector<HDB_INSTANCE_NAME*>& names)
{
    INTERNAL_ASSERT(names.size() <= m_names.size());
    note_tree_change();
    m_taken_out.resize(m_names.size());
    for (HDB_NAME_ID id = 0; id < names.size(); ++id) {
        INTERNAL_ASSERT(!names[id] || names[id] == m_names[id].get());
        // A slot whose name was destroyed has nothing to take out, so it is not marked.
        m_taken_out[id] = !names[id] && m_names[id];
    }
    INTERNAL_ASSERT_TEXT(!is_taken_out(k_root_id), "the root stays in the name vector");
}

std::vector<HDB_SOURCE_FILE*> HDB_CMP_ACTION_PT_INSTANCE::get_source_files() const
{
    std::vector<HDB_SOURCE_FILE*> files;
    for (const auto& [name, file] : m_source_files)
        files.push_back(file.get());
    return files;
}

void HDB_CMP_ACTION_PT_INSTANCE::destroy_source_file(HDB_SOURCE_FILE* file)
{
    INTERNAL_ASSERT(file && find_source_file(file->get_name()) == file);
    note_change();
    // The dependency sets and the components hold plain pointers to the file, so both let go of it
    // before the map destroys it.
    m_file_dependencies.remove_file(file);
    for (const auto& [name, component] : m_source_components) {
        if (component->get_file() == file)
            component->set_file(nullptr);
    }
    m_source_files.erase(file->get_name());
}

const HDB_CMP_ACTION_PT_INSTANCE::PARTITION_MD5*
HDB_CMP_ACTION_PT_INSTANCE::get_raw_partition_md5(HDB_PARTITION_STAGE stage) const
{
    // Null stands for a stage without any digests, so callers need not tell an empty table from a
    // missing one.
    return m_partition_md5[stage].empty() ? nullptr : &m_partition_md5[stage];
}

void HDB_CMP_ACTION_PT_INSTANCE::set_partition_md5(HDB_PARTITION_STAGE stage, const std::string& key,
                                                   const std::string& digest)
{
    note_change();
    m_partition_md5[stage][key] = digest;
}

HDB_FILE_DEPENDENCIES::FILE_SET HDB_FILE_DEPENDENCIES::files_of(const DEPENDENTS& dependents, HDB_NAME_ID name)
{
    const auto found = dependents.find(name);
    return found == dependents.end() ? FILE_SET() : found->second;
}

// Takes one file from a name's set, or the whole set when the file is null. A set that becomes
// empty goes too: removing A from {A, B} leaves {B}, and removing B then drops the name.
void HDB_FILE_DEPENDENCIES::remove(DEPENDENTS& dependents, HDB_NAME_ID name, HDB_SOURCE_FILE* file)
{
    const auto found = dependents.find(name);
    if (found == dependents.end())
        return;
    if (file)
        found->second.erase(file);
    if (!file || found->second.empty())
        dependents.erase(found);
}

void HDB_FILE_DEPENDENCIES::remove_file(const HDB_SOURCE_FILE* file)
{
    for (DEPENDENTS* dependents : {&m_dependents, &m_secure_dependents}) {
        for (auto entry = dependents->begin(); entry != dependents->end();) {
            // The sets hold non-const pointers, hence the cast; the file is compared by address
            // and not changed.
            entry->second.erase(const_cast<HDB_SOURCE_FILE*>(file));
            // Erasing invalidates the iterator, so the loop goes on from the one that erase()
            // answers.
            entry = entry->second.empty() ? dependents->erase(entry) : std::next(entry);
        }
    }
}

std::vector<HDB_SOURCE_COMPONENT*> HDB_CMP_ACTION_PT_INSTANCE::get_source_components() const
{
    std::vector<HDB_SOURCE_COMPONENT*> components;
    for (const auto& [name, component] : m_source_components)
        components.push_back(component.get());
    return components;
}

HDB_SOURCE_COMPONENT* HDB_CMP_ACTION_PT_INSTANCE::find_source_component(std::string_view name) const
{
    return find_owned(m_source_components, name);
}

// Answers the component of that name, made on first use. An existing one comes back as it is and
// does not count as a change.
HDB_SOURCE_COMPONENT* HDB_CMP_ACTION_PT_INSTANCE::create_source_component(std::string_view name)
{
    std::unique_ptr<HDB_SOURCE_COMPONENT>& component = m_source_components[std::string(name)];
    if (!component) {
        note_change();
        component = std::make_unique<HDB_SOURCE_COMPONENT>(this, std::string(name));
    }
    return component.get();
}

HDB_SOURCE_FILE* HDB_CMP_ACTION_PT_INSTANCE::find_source_file(std::string_view name) const
{
    return find_owned(m_source_files, name);
}

HDB_SOURCE_FILE* HDB_CMP_ACTION_PT_INSTANCE::create_source_file(std::string_view name)
{
    std::unique_ptr<HDB_SOURCE_FILE>& file = m_source_files[std::string(name)];
    if (!file) {
        note_change();
        file = std::make_unique<HDB_SOURCE_FILE>(this, std::string(name));
    }
    return file.get();
}

// The action point is itself a section and the chip is held apart, so neither is in m_sections.
// Types that belong to source components give null, which assign() takes as the sign to create the
// section there.
HDB_SECTION* HDB_CMP_ACTION_PT_INSTANCE::find_section(ACF_SECTION_TYPE_ENUM type) const
{
    if (type == ACF_SECTION_ACTION_POINT)
        return get_cap_inst();
    if (type == ACF_SECTION_CHIP)
        return get_chip();
    const auto found = std::ranges::find(m_sections, type, &HDB_SECTION::get_type);
    return found == m_sections.end() ? nullptr : found->get();
}

std::vector<HDB_SECTION*> HDB_CMP_ACTION_PT_INSTANCE::get_all_sections() const
{
    std::vector<HDB_SECTION*> sections = {get_cap_inst(), get_chip()};
    for (const std::unique_ptr<HDB_SECTION>& section : m_sections)
        sections.push_back(section.get());
    for (const auto& [name, component] : m_source_components) {
        for (const std::unique_ptr<HDB_SECTION>& section : component->m_sections)
            sections.push_back(section.get());
    }
    return sections;
}

// Where to look for a project-wide value when this section has none. The answer is null when the
// home section is the action point itself, since the search would otherwise come back to where it
// started.
const HDB_OPTION_INTERFACE* HDB_CMP_ACTION_PT_INSTANCE::get_fallback(ACF_VARIABLE_TYPE_ENUM variable) const
{
    const HDB_SECTION* home = find_section(acf_get_home_section(variable, false));
    return home == this ? nullptr : home;
}

HDB_ASSIGNMENT* HDB_CMP_ACTION_PT_INSTANCE::assign(const ACF_ASSIGNMENT& setting)
{
    // Just the form is checked here, so a setting with an unacceptable value still gets past this
    // point.
    if (const std::string fault = setting.check_form(); !fault.empty())
        INTERNAL_ERROR(fault);
    const ACF_SECTION_TYPE_ENUM type = acf_get_home_section(setting.variable, !setting.target.empty());
    HDB_SECTION* section = find_section(type);
    // Sections of the remaining types hang on the root's source component and are told apart by
    // the setting's section name.
    if (!section)
        section = get_rooted_at()->get_source_component()->create_section(type, setting.section);
    return section->create_assignment(setting);
}

void HDB_CMP_ACTION_PT_INSTANCE::assign_defaults()
{
    for (const ACF_VARIABLE_TYPE_ENUM variable : acf_get_variables()) {
        // A null default means that the variable has none, and no assignment is made for it. The
        // flag marks the others as not coming from the user.
        if (const char* value = acf_get_default_value(variable))
            assign({variable, value})->set_flag(HDB_ASSIGNMENT::DEFAULT);
    }
}

// Replaces the assignments with the defaults and the given settings, apart from those that the
// compiler made, which stay.
void HDB_CMP_ACTION_PT_INSTANCE::set_settings(const ACF_SETTINGS& settings)
{
    hdb_tell_naming_watchers(*this);
    note_assignment_change();
    for (HDB_SECTION* section : get_all_sections()) {
        std::erase_if(section->m_assignments,
                      [](const auto& assignment) { return !assignment->test_flag(HDB_ASSIGNMENT::FROM_COMPILER); });
    }
    // The device keeps its name apart from the assignments, so a name left from the earlier
    // settings would outlast them if the new ones name no device.
    m_chip->get_device()->set_name(HDB_DEVICE::k_automatic);
    note_settings_change();
    // The defaults go in first so that the user's settings are the later ones; in the other order
    // a default would follow the setting meant to replace it.
    assign_defaults();
    for (const ACF_ASSIGNMENT& setting : settings.get_assignments())
        assign(setting);
}

std::vector<HDB_ASSIGNMENT*> HDB_CMP_ACTION_PT_INSTANCE::get_all_assignments() const
{
    std::vector<HDB_ASSIGNMENT*> assignments;
    for (const HDB_SECTION* section : get_all_sections()) {
        for (const std::unique_ptr<HDB_ASSIGNMENT>& assignment : section->m_assignments)
            assignments.push_back(assignment.get());
    }
    // The assignments were gathered section by section, so sorting by sequence number restores the
    // order in which they were made. The wildcard table relies on this to tell which is the
    // latest.
    std::ranges::sort(assignments, {}, &HDB_ASSIGNMENT::get_sequence_number);
    return assignments;
}

// Options of the variable on the target whose source is one of the given names; an option whose
// source is no instance name is dropped. Although the method is const, it marks the assignments
// behind the answer as VISITED.
std::vector<HDB_OPTION*>
HDB_CMP_ACTION_PT_INSTANCE::get_pt_to_pt_assignments(ACF_VARIABLE_TYPE_ENUM variable,
                                                     const std::vector<HDB_INSTANCE_NAME*>& sources,
                                                     const HDB_INSTANCE_NAME* target) const
{
    std::vector<HDB_OPTION*> options = HDB_OPTION::get_multi_options(target, variable, false);
    std::erase_if(options, [&](const HDB_OPTION* option) {
        const HDB_INSTANCE_NAME* source = option->cast_source_to_iname();
        return !source || std::ranges::find(sources, source) == sources.end();
    });
    for (const HDB_OPTION* option : options)
        option->get_assignment()->set_flag(HDB_ASSIGNMENT::VISITED);
    return options;
}

// Lists, by variable and name id, the wildcard assignments that reach the same name with different
// values. Going backwards puts the one in force at the front of each list. If "a*" sets ON and a
// later "*b" sets OFF, the entry for the name "ab" is the OFF assignment followed by the ON one.
HDB_CMP_ACTION_PT_INSTANCE::WILDCARD_CONFLICTS HDB_CMP_ACTION_PT_INSTANCE::get_wildcard_conflicts_table() const
{
    WILDCARD_CONFLICTS table;
    const std::vector<HDB_ASSIGNMENT*> assignments = get_all_assignments();
    // Among wildcards the latest is in force.
    for (auto latest = assignments.rbegin(); latest != assignments.rend(); ++latest) {
        HDB_ASSIGNMENT* assignment = *latest;
        // Point-to-point assignments are passed over: they depend on the source as well, so two of
        // them on one target need not compete.
        if (!assignment->test_flag(HDB_ASSIGNMENT::WILDCARD_TARGET) || !assignment->get_source_str().empty())
            continue;
        for (const HDB_OPTION* option : assignment->get_generated_options())
            table[assignment->get_acf_type()][option->cast_target_to_iname()->get_id()].push_back(assignment);
    }

    // A list with a single assignment agrees with itself, so names that just one wildcard reaches
    // drop out here as well.
    const auto agree = [](const auto& entry) {
        return std::ranges::all_of(entry.second, [&](const HDB_ASSIGNMENT* assignment) {
            return assignment->get_value_str() == entry.second.front()->get_value_str();
        });
    };
    for (auto& [variable, by_name] : table)
        std::erase_if(by_name, agree);
    // This has to follow the loop above, which may have emptied the table of a variable.
    std::erase_if(table, [](const auto& entry) { return entry.second.empty(); });
    return table;
}

namespace {

// Made once and never destroyed, so that a watcher that stops watching at exit still finds it.
GEN_CHANGE_WATCHERS& naming_watchers()
{
    static GEN_CHANGE_WATCHERS* const s_watchers = new GEN_CHANGE_WATCHERS;
    return *s_watchers;
}

} // namespace

void hdb_watch_next_naming_change(void (*watcher)(void* context, const void* unused), void* context)
{
    naming_watchers().watch(watcher, context);
}

void hdb_stop_watching_naming_changes(const void* context)
{
    naming_watchers().stop_watching(context);
}

// Ids resolve in the open action point alone, so a change of another, one that is being made among them, is no
// change of what the ids of netlists stand for.
void hdb_tell_naming_watchers(const HDB_CMP_ACTION_PT_INSTANCE& changed)
{
    if (&changed == HDB_NAME_MGR::get_cap_inst())
        hdb_tell_naming_watchers();
}

void hdb_tell_naming_watchers()
{
    if (!naming_watchers().empty())
        naming_watchers().tell();
}

void HDB_CMP_ACTION_PT_INSTANCE::keep_written(std::unique_ptr<PDB_SEGMENT_WRITER> body) const
{
    // s_kept_writes counts action points that keep something, not the things kept. Keeping a body
    // and then a read file raises it once, and forgetting both lowers it once, so the test must
    // come before the member is set.
    if (!m_written && !m_read_from)
        ++HDB_INSTANCE_NAME::s_kept_writes;
    m_written = std::move(body);
}

void HDB_CMP_ACTION_PT_INSTANCE::keep_read_from(READ_FROM file)
{
    if (!m_written && !m_read_from)
        ++HDB_INSTANCE_NAME::s_kept_writes;
    // This copy must be made before the next line moves the file's record away.
    m_names_read_from = file;
    m_read_from = std::move(file);
}

void HDB_CMP_ACTION_PT_INSTANCE::forget_written()
{
    forget_written_but_names();
    m_names_read_from.reset();
}

// Lets go of the body and the file but leaves m_names_read_from, so where the names were read from
// is still known afterwards.
void HDB_CMP_ACTION_PT_INSTANCE::forget_written_but_names()
{
    if (m_written || m_read_from)
        --HDB_INSTANCE_NAME::s_kept_writes;
    m_written.reset();
    m_read_from.reset();
}

// A file that is still the one that was read holds what it held then: files are replaced whole, never written in
// place. The binder's matches of the assignments against names made since come first, as a write has them.
bool HDB_CMP_ACTION_PT_INSTANCE::shares_read_file(const std::string& path, const PDB_STAMP& netlist) const
{
    if (!m_read_from || m_read_from->netlist != netlist)
        return false;
    m_binder->bind();
    // Binding can change the action point and thereby make it forget the file, so m_read_from is
    // tested again before it is followed.
    return m_read_from && FIO_FILE_SYSTEM::get_identity(m_read_from->path) == m_read_from->identity &&
           FIO_FILE_SYSTEM::share_in_turn(m_read_from->path, path);
}

// The identity of the file that was read, provided that its path still leads to that same file;
// nothing once it has been replaced or forgotten.
std::optional<FIO_FILE_IDENTITY> HDB_CMP_ACTION_PT_INSTANCE::get_unchanged_file() const
{
    if (!m_read_from || FIO_FILE_SYSTEM::get_identity(m_read_from->path) != m_read_from->identity)
        return std::nullopt;
    return m_read_from->identity;
}

std::optional<std::string> HDB_CMP_ACTION_PT_INSTANCE::path_to_read_file(const std::string& path) const
{
    return path_to_file(m_read_from, path);
}

// Looks for the file by identity, first at the given path and then where it was read. A project
// moved elsewhere can thus still find its file at the new path, while a different file at either
// place is passed over.
std::optional<std::string> HDB_CMP_ACTION_PT_INSTANCE::path_to_file(const std::optional<READ_FROM>& read,
                                                                    const std::string& path)
{
    if (!read)
        return std::nullopt;
    for (const std::string* candidate : {&path, &read->path})
        if (FIO_FILE_SYSTEM::get_identity(*candidate) == read->identity)
            return *candidate;
    return std::nullopt;
}

// Action points are read on threads beside the tool's, each with assignments of its own, so the last stamp is atomic:
// two that took theirs at once would otherwise share one.
void HDB_CMP_ACTION_PT_INSTANCE::note_settings_change()
{
    static std::atomic<std::uint64_t> s_last_stamp{0};
    // fetch_add answers the value before the addition, so the first stamp is 1. Relaxed order is
    // enough because the stamps need to be distinct and order no other data.
    m_settings_stamp = s_last_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
    m_binder->note_assignments_changed();
}
