#include "platform/project/hdb_option.h"

#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_section.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace {

// A place of options is a name or a section. No class can derive from a name, whose constructor is private, so its
// exact type tells it: options are resolved for every atom, and a cast would search the bases of a name, which has
// two.
template <class PLACE>
auto* as_instance_name(PLACE* place)
{
    using NAME = std::conditional_t<std::is_const_v<PLACE>, const HDB_INSTANCE_NAME, HDB_INSTANCE_NAME>;
    return place && typeid(*place) == typeid(HDB_INSTANCE_NAME) ? static_cast<NAME*>(place) : nullptr;
}

HDB_OPTION* visit(HDB_OPTION* option)
{
    if (option)
        option->get_assignment()->set_flag(HDB_ASSIGNMENT::VISITED);
    return option;
}

void require_kind(ACF_VARIABLE_TYPE_ENUM variable, ACF_VALUE_KIND kind)
{
    if (acf_get_value_kind(variable) != kind)
        INTERNAL_ERROR_FMT("{} is read as the wrong kind of option", acf_variable_type_to_string(variable));
}

// One more than the largest variable of the catalogue, whose values ascend.
constexpr std::size_t k_catalogued_variables = [] {
    int largest = 0;
#define ID(name, value) largest = std::max(largest, static_cast<int>(value));
#include "platform/ids/acf_variable_type.def"
#undef ID
    return static_cast<std::size_t>(largest) + 1;
}();

// How many options of each variable instance names hold, in every action point. Most variables are held by no name,
// and a look-up of such a variable from a name need not ask each name up the hierarchy. Action points are read and
// destroyed on threads beside the tool's, so the counts are atomic; a variable outside the catalogue shares one count
// with every other such variable, which can only send a look-up up the hierarchy. The counts outlive every option,
// even those that static objects destroy at exit, as they need no destructor.
class OPTIONS_ON_NAMES {
public:
    std::atomic<int>& of(ACF_VARIABLE_TYPE_ENUM variable)
    {
        const auto index = static_cast<std::size_t>(variable);
        return index < m_catalogued.size() ? m_catalogued[index] : m_others;
    }

private:
    std::array<std::atomic<int>, k_catalogued_variables> m_catalogued{};
    std::atomic<int> m_others{0};
};

constinit OPTIONS_ON_NAMES s_options_on_names;

void count_option_on_name(const HDB_OPTION& option, const HDB_OPTION_INTERFACE* target, int change)
{
    if (as_instance_name(target))
        s_options_on_names.of(option.get_acf_type()).fetch_add(change, std::memory_order_relaxed);
}

bool some_name_holds(ACF_VARIABLE_TYPE_ENUM variable)
{
    return s_options_on_names.of(variable).load(std::memory_order_relaxed) > 0;
}

// What a name that holds none of a variable inherits: the option of the default logic options, which only
// assignments give or take away. It is kept by variable until the action point's settings change: every change gives
// an action point a stamp that no action point had before, and none has one before its first assignment, so an answer
// kept under a stamp is that of one action point as it stands. Options are looked up on one thread.
class ANSWERS_PAST_NAMES {
public:
    std::optional<HDB_OPTION*> find(std::uint64_t stamp, ACF_VARIABLE_TYPE_ENUM variable) const
    {
        const auto index = static_cast<std::size_t>(variable);
        if (stamp == 0 || index >= m_answers.size() || m_answers[index].stamp != stamp)
            return std::nullopt;
        return m_answers[index].option;
    }

    void keep(std::uint64_t stamp, ACF_VARIABLE_TYPE_ENUM variable, HDB_OPTION* option)
    {
        if (stamp == 0)
            return;
        const auto index = static_cast<std::size_t>(variable);
        if (index >= m_answers.size())
            m_answers.resize(index + 1);
        m_answers[index] = {stamp, option};
    }

private:
    struct ANSWER {
        std::uint64_t stamp = 0; // none kept
        HDB_OPTION* option = nullptr;
    };
    std::vector<ANSWER> m_answers; // by variable
};

ANSWERS_PAST_NAMES& answers_past_names()
{
    static auto* s_answers = new ANSWERS_PAST_NAMES();
    return *s_answers;
}

} // namespace

const std::vector<HDB_OPTION*>& HDB_OPTION_INTERFACE::get_options() const
{
    refresh_options();
    return held_options();
}

const std::vector<HDB_OPTION*>& HDB_OPTION_INTERFACE::held_options() const
{
    static const std::vector<HDB_OPTION*> s_none;
    return m_options ? *m_options : s_none;
}

void HDB_OPTION_INTERFACE::hold_option(HDB_OPTION* option)
{
    if (!m_options)
        m_options = std::make_unique<std::vector<HDB_OPTION*>>();
    m_options->push_back(option);
}

void HDB_OPTION_INTERFACE::release_option(const HDB_OPTION* option)
{
    if (m_options)
        std::erase(*m_options, option);
}

HDB_OPTION::HDB_OPTION(HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source)
    : m_assignment(assignment)
{
    move_to(target, source);
}

HDB_OPTION::~HDB_OPTION()
{
    move_to(nullptr, nullptr);
}

void HDB_OPTION::move_to(HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source)
{
    m_source = source;
    if (target == m_target)
        return;
    if (m_target) {
        m_target->release_option(this);
        count_option_on_name(*this, m_target, -1);
    }
    m_target = target;
    if (m_target) {
        m_target->hold_option(this);
        count_option_on_name(*this, m_target, +1);
    }
}

bool HDB_OPTION::outranks(const HDB_OPTION& other) const
{
    const auto rank = [](const HDB_OPTION& option) {
        const HDB_ASSIGNMENT& assignment = *option.m_assignment;
        const HDB_INSTANCE_NAME* name = option.cast_target_to_iname();
        const bool through_bus =
            name && name->get_unit_name().ends_with(']') && hdb_get_bus_path(assignment.get_target_str()).empty();
        return std::tuple(!assignment.test_flag(HDB_ASSIGNMENT::WILDCARD_TARGET),
                          !through_bus || assignment.test_flag(HDB_ASSIGNMENT::WILDCARD_TARGET),
                          assignment.get_sequence_number());
    };
    return rank(*this) > rank(other);
}

HDB_OPTION* HDB_OPTION::resolve(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable, bool inherit)
{
    // Binding the assignments may give names options, so the count is read after it. Where no name holds the
    // variable, the walk up the names would end where the hierarchy ends, at the default logic options, or at the
    // first name for a variable that is not inherited.
    std::uint64_t past_names_of = 0; // the stamp of the action point whose answer past the names this is
    if (const HDB_INSTANCE_NAME* name = as_instance_name(place)) {
        place->refresh_options();
        if (!some_name_holds(variable)) {
            if (!inherit)
                return nullptr;
            const HDB_CMP_ACTION_PT_INSTANCE& cap_inst = *name->get_cap_inst();
            past_names_of = cap_inst.get_settings_stamp();
            if (const std::optional<HDB_OPTION*> known = answers_past_names().find(past_names_of, variable))
                return *known;
            place = acf_variable_is_inherited(variable) ? cap_inst.find_section(ACF_SECTION_DEFAULT_LOGIC_OPTIONS)
                                                        : nullptr;
        }
    }
    HDB_OPTION* best = nullptr;
    while (place) {
        for (HDB_OPTION* option : place->get_options()) {
            if (option->get_acf_type() == variable && (!best || option->outranks(*best)))
                best = option;
        }
        if (best)
            break;
        // A section's fallback is not inheritance: it is where the section keeps the variable. Most lookups inherit,
        // and they need not ask what the place is.
        const bool follows_fallback = inherit || !as_instance_name(place);
        place = follows_fallback ? place->get_fallback(variable) : nullptr;
    }
    answers_past_names().keep(past_names_of, variable, best);
    return best;
}

HDB_OPTION* HDB_OPTION::get_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable, bool inherit)
{
    return visit(resolve(place, variable, inherit));
}

HDB_OPTION* HDB_OPTION::find(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable, bool inherit,
                             ACF_VALUE_KIND kind)
{
    require_kind(variable, kind);
    return get_option(place, variable, inherit);
}

std::vector<HDB_OPTION*> HDB_OPTION::get_multi_options(const HDB_OPTION_INTERFACE* place,
                                                       ACF_VARIABLE_TYPE_ENUM variable, bool mark_visited)
{
    std::vector<HDB_OPTION*> options;
    if (!place)
        return options;
    for (HDB_OPTION* option : place->get_options()) {
        if (option->get_acf_type() == variable)
            options.push_back(mark_visited ? visit(option) : option);
    }
    return options;
}

HDB_OPTION* HDB_OPTION::generic_placement_resolution(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable,
                                                     bool mark_visited)
{
    HDB_OPTION* option = resolve(name, variable, true);
    return mark_visited ? visit(option) : option;
}

ACF_VARIABLE_TYPE_ENUM HDB_OPTION::get_acf_type() const
{
    return m_assignment->get_acf_type();
}

const char* HDB_OPTION::get_name() const
{
    return m_assignment->get_name();
}

const std::string& HDB_OPTION::get_value_str() const
{
    return m_assignment->get_value_str();
}

int HDB_OPTION::get_int_value() const
{
    return gen_parse_int(get_value_str()).value_or(0);
}

bool HDB_OPTION::parse_on_off_value() const
{
    return acf_parse_on_off_value(get_value_str()).value_or(false);
}

HDB_INSTANCE_NAME* HDB_OPTION::cast_target_to_iname() const
{
    return as_instance_name(m_target);
}

HDB_BOOL_OPTION* HDB_BOOL_OPTION::get_bool_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                                  bool inherit)
{
    return static_cast<HDB_BOOL_OPTION*>(find(place, variable, inherit, ACF_VALUE_KIND::BOOL));
}

bool HDB_BOOL_OPTION::is_on(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable)
{
    const HDB_BOOL_OPTION* option = get_bool_option(place, variable);
    return option && option->get_value();
}

HDB_INT_OPTION* HDB_INT_OPTION::get_int_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                               bool inherit)
{
    return static_cast<HDB_INT_OPTION*>(find(place, variable, inherit, ACF_VALUE_KIND::INT));
}

HDB_ENUM_OPTION* HDB_ENUM_OPTION::get_enum_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                                  bool inherit)
{
    return static_cast<HDB_ENUM_OPTION*>(find(place, variable, inherit, ACF_VALUE_KIND::ENUM));
}

ACF_ENUM_VALUE_ENUM HDB_ENUM_OPTION::get_value_or(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                                  ACF_ENUM_VALUE_ENUM absent)
{
    const HDB_ENUM_OPTION* option = get_enum_option(place, variable);
    return option ? option->get_value() : absent;
}

ACF_ENUM_VALUE_ENUM HDB_ENUM_OPTION::get_value() const
{
    return acf_string_to_enum_type(get_value_str());
}

HDB_STRING_OPTION* HDB_STRING_OPTION::get_string_option(const HDB_OPTION_INTERFACE* place,
                                                        ACF_VARIABLE_TYPE_ENUM variable, bool inherit)
{
    return static_cast<HDB_STRING_OPTION*>(find(place, variable, inherit, ACF_VALUE_KIND::STRING));
}

std::vector<HDB_STRING_OPTION*> HDB_STRING_OPTION::get_multi_string_options(const HDB_OPTION_INTERFACE* place,
                                                                            ACF_VARIABLE_TYPE_ENUM variable,
                                                                            bool mark_visited)
{
    require_kind(variable, ACF_VALUE_KIND::STRING);
    std::vector<HDB_STRING_OPTION*> options;
    for (HDB_OPTION* option : get_multi_options(place, variable, false)) {
        if (!option->cast_source_to_iname())
            options.push_back(static_cast<HDB_STRING_OPTION*>(mark_visited ? visit(option) : option));
    }
    return options;
}

HDB_FILENAME_OPTION* HDB_FILENAME_OPTION::get_filename_option(const HDB_OPTION_INTERFACE* place,
                                                              ACF_VARIABLE_TYPE_ENUM variable)
{
    return static_cast<HDB_FILENAME_OPTION*>(find(place, variable, true, ACF_VALUE_KIND::FILENAME));
}

HDB_LOCATION_OPTION* HDB_LOCATION_OPTION::get_option(const HDB_OPTION_INTERFACE* name, bool inherit)
{
    return static_cast<HDB_LOCATION_OPTION*>(resolve(name, ACF_LOCATION, inherit));
}
