/*
 * Builds and edits the ownership chain that settings hang on: a source component owns sections, a
 * section owns assignments, and an assignment owns the options it yields at a target. Creating an
 * assignment first drops the ones it replaces; an option of the whole section comes at once, while
 * options for named targets are added later through create_option() or add_option(). Code that
 * reads or destroys an assignment's options runs the binder first. Setters report to the shared
 * action point before they alter data, and changes to a setting are reported once more afterwards.
 * Callers get borrowed pointers, which die with their owner.
 */
#include "platform/project/hdb_section.h"

#include "platform/base/internal_error.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_assignment_binder.h"
#include "platform/project/hdb_hpath.h"

#include <algorithm>

namespace {

// The catalogue's kind for the variable picks the class, so the typed look-ups can count on an
// option's class matching its variable.
std::unique_ptr<HDB_OPTION> make_option(HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target,
                                        HDB_INSTANCE_NAME* source)
{
    switch (acf_get_value_kind(assignment->get_acf_type())) {
    case ACF_VALUE_KIND::BOOL: return std::make_unique<HDB_BOOL_OPTION>(assignment, target, source);
    case ACF_VALUE_KIND::INT: return std::make_unique<HDB_INT_OPTION>(assignment, target, source);
    case ACF_VALUE_KIND::ENUM: return std::make_unique<HDB_ENUM_OPTION>(assignment, target, source);
    case ACF_VALUE_KIND::STRING: return std::make_unique<HDB_STRING_OPTION>(assignment, target, source);
    case ACF_VALUE_KIND::FILENAME: return std::make_unique<HDB_FILENAME_OPTION>(assignment, target, source);
    case ACF_VALUE_KIND::LOCATION: return std::make_unique<HDB_LOCATION_OPTION>(assignment, target, source);
    }
    INTERNAL_ERROR("Unknown kind of option");
}

// A snapshot in the owners' order. Owners added later do not show up in it, but they do not
// invalidate its pointers either, since the objects stay where they are on the heap.
template <typename T>
std::vector<T*> borrow_all(const std::vector<std::unique_ptr<T>>& owners)
{
    std::vector<T*> pointers;
    pointers.reserve(owners.size());
    for (const std::unique_ptr<T>& owner : owners)
        pointers.push_back(owner.get());
    return pointers;
}

} // namespace

HDB_ASSIGNMENT::HDB_ASSIGNMENT(HDB_SECTION* section, ACF_ASSIGNMENT setting, int sequence_number)
    : m_section(section), m_setting(std::move(setting)), m_sequence_number(sequence_number),
      // The members of regions and partitions are resolved by their own managers.
      m_binds_by_path(!m_setting.target.empty() && m_setting.section.empty())
{
    if (hdb_contains_wildcard(m_setting.target))
        set_flag(WILDCARD_TARGET);
    if (hdb_contains_wildcard(m_setting.source))
        set_flag(WILDCARD_SOURCE);
    // Without a target the option belongs to the section itself, so there is no name to wait for.
    if (m_setting.target.empty())
        add_option(section, nullptr);
}

HDB_ASSIGNMENT::~HDB_ASSIGNMENT() = default;

// The value is replaced in place: the sequence number and the options already made stay as they
// are.
void HDB_ASSIGNMENT::set_value(std::string value)
{
    hdb_tell_naming_watchers(*m_section->get_cap_inst());
    m_section->get_cap_inst()->note_assignment_change();
    m_setting.value = std::move(value);
    m_section->get_cap_inst()->note_settings_change();
}

// A look-up marks the assignment that it finds visited, which changes the action point only the first time.
void HDB_ASSIGNMENT::set_flag(FLAG_ENUM flag)
{
    if (test_flag(flag))
        return;
    m_section->get_cap_inst()->note_assignment_change();
    // The flag is a bit position, not a mask: a flag of 3 sets the bit worth 8.
    m_flags |= 1u << flag;
}

void HDB_ASSIGNMENT::clear_flag(FLAG_ENUM flag)
{
    if (!test_flag(flag))
        return;
    m_section->get_cap_inst()->note_assignment_change();
    m_flags &= ~(1u << flag);
}

std::vector<HDB_OPTION*> HDB_ASSIGNMENT::get_generated_options() const
{
    // An assignment with a target starts without options, so the binder has to run before the list
    // is read.
    m_section->get_cap_inst()->m_binder->bind();
    return borrow_all(m_options);
}

HDB_OPTION* HDB_ASSIGNMENT::create_option(HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source)
{
    INTERNAL_ASSERT(target != nullptr && (source == nullptr || !m_setting.source.empty()));
    // Applies only to assignments the binder has not reached: with m_assignments_bound at 5,
    // number 7 stops binding by path, while number 3 keeps its setting.
    if (m_sequence_number >= m_section->get_cap_inst()->m_assignments_bound && m_binds_by_path) {
        m_section->get_cap_inst()->note_assignment_change();
        m_binds_by_path = false;
    }
    return add_option(target, source);
}

// Gives back the existing option when this assignment already has one at the target with the same
// source, so repeated calls make no duplicates; another source at that target gets its own option.
// It reads held_options() because get_options() would first bring the options up to date.
HDB_OPTION* HDB_ASSIGNMENT::add_option(HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source)
{
    for (HDB_OPTION* option : target->held_options()) {
        if (option->get_assignment() == this && option->cast_source_to_iname() == source)
            return option;
    }
    m_section->get_cap_inst()->note_assignment_change();
    return m_options.emplace_back(make_option(this, target, source)).get();
}

// Null destroys all options of this assignment; a pointer it does not own destroys none.
void HDB_ASSIGNMENT::destroy_option(const HDB_OPTION* option)
{
    m_section->get_cap_inst()->m_binder->bind();
    m_section->get_cap_inst()->note_assignment_change();
    std::erase_if(m_options, [option](const auto& owned) { return !option || owned.get() == option; });
}

HDB_SECTION::HDB_SECTION(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, ACF_SECTION_TYPE_ENUM type, std::string name,
                         HDB_SOURCE_COMPONENT* entity)
    : m_cap_inst(cap_inst), m_type(type), m_name(std::move(name)), m_entity(entity)
{}

HDB_SECTION::~HDB_SECTION() = default;

std::vector<HDB_ASSIGNMENT*> HDB_SECTION::get_assignments() const
{
    return borrow_all(m_assignments);
}

// Searches from the newest back, so of two assignments to one variable the later is found. Targets
// are not compared.
HDB_ASSIGNMENT* HDB_SECTION::find_assignment(ACF_VARIABLE_TYPE_ENUM variable) const
{
    const auto found = std::find_if(m_assignments.rbegin(), m_assignments.rend(), [variable](const auto& assignment) {
        return assignment->get_acf_type() == variable;
    });
    return found == m_assignments.rend() ? nullptr : found->get();
}

HDB_ASSIGNMENT* HDB_SECTION::create_assignment(const ACF_ASSIGNMENT& setting)
{
    hdb_tell_naming_watchers(*m_cap_inst);
    m_cap_inst->note_assignment_change();
    // Made first: the setting may belong to an assignment that it replaces.
    std::unique_ptr<HDB_ASSIGNMENT> made(new HDB_ASSIGNMENT(this, setting, m_cap_inst->m_next_sequence_number++));
    // The new assignment is not in the list yet, so it cannot erase itself. Those erased take
    // their options with them.
    std::erase_if(m_assignments,
                  [&](const auto& earlier) { return made->get_setting().replaces(earlier->get_setting()); });
    HDB_ASSIGNMENT* assignment = m_assignments.emplace_back(std::move(made)).get();
    m_cap_inst->note_settings_change();
    // Comes last, so that an override sees the assignment already listed.
    on_assignment_created(*assignment);
    return assignment;
}

void HDB_SECTION::destroy_assignment(const HDB_ASSIGNMENT* assignment)
{
    hdb_tell_naming_watchers(*m_cap_inst);
    m_cap_inst->note_assignment_change();
    const size_t destroyed =
        std::erase_if(m_assignments, [assignment](const auto& owned) { return owned.get() == assignment; });
    // Null or another section's assignment matches nothing and fails here.
    INTERNAL_ASSERT(destroyed == 1);
    m_cap_inst->note_settings_change();
}

HDB_CHIP::HDB_CHIP(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string name)
    : HDB_SECTION(cap_inst, ACF_SECTION_CHIP, std::move(name)), m_device(cap_inst)
{}

void HDB_CHIP::set_has_short_name_db(bool has)
{
    get_cap_inst()->note_change();
    m_has_short_name_db = has;
}

void HDB_DEVICE::set_name(std::string name)
{
    // Reported as an assignment change, unlike the plain note_change() of the source file setters.
    m_cap_inst->note_assignment_change();
    m_name = std::move(name);
}

void HDB_SOURCE_FILE::set_flag(FLAG_ENUM flag)
{
    m_cap_inst->note_change();
    m_flags |= 1u << flag;
}

void HDB_SOURCE_FILE::set_type(int type)
{
    m_cap_inst->note_change();
    m_type = type;
}

void HDB_SOURCE_FILE::set_user_type(int type)
{
    m_cap_inst->note_change();
    m_user_type = type;
}

void HDB_SOURCE_FILE::set_time_stamp(std::int64_t seconds)
{
    m_cap_inst->note_change();
    m_time_stamp = seconds;
}

void HDB_SOURCE_FILE::set_md5_digest(std::string digest)
{
    m_cap_inst->note_change();
    m_md5_digest = std::move(digest);
}

// Creating device assignments "A" and then "B" leaves the device named "B".
void HDB_CHIP::on_assignment_created(const HDB_ASSIGNMENT& assignment)
{
    if (assignment.get_acf_type() == ACF_DEVICE)
        m_device.set_name(assignment.get_value_str());
}

HDB_SOURCE_COMPONENT::HDB_SOURCE_COMPONENT(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string name)
    : m_cap_inst(cap_inst), m_name(std::move(name))
{}

std::vector<HDB_SECTION*> HDB_SOURCE_COMPONENT::get_sections() const
{
    return borrow_all(m_sections);
}

// Type and name must both match, so one name may serve sections of different types.
HDB_SECTION* HDB_SOURCE_COMPONENT::find_section(ACF_SECTION_TYPE_ENUM type, std::string_view name) const
{
    const auto found = std::ranges::find_if(
        m_sections, [&](const auto& section) { return section->get_type() == type && section->get_name() == name; });
    return found == m_sections.end() ? nullptr : found->get();
}

void HDB_SOURCE_COMPONENT::set_file(HDB_SOURCE_FILE* file)
{
    m_cap_inst->note_change();
    m_file = file;
}

HDB_SECTION* HDB_SOURCE_COMPONENT::create_section(ACF_SECTION_TYPE_ENUM type, std::string_view name)
{
    // An existing section is returned without reporting a change.
    if (HDB_SECTION* section = find_section(type, name))
        return section;
    m_cap_inst->note_assignment_change();
    return m_sections.emplace_back(std::make_unique<HDB_SECTION>(m_cap_inst, type, std::string(name), this)).get();
}
