/*
 * Stores a package's pins by position, so that a pin's id is its index, and finds them by a
 * normalized name. Per-pin queries go through get_pin, which gives an empty pin for an id out of
 * range. The migration chain keeps one package and one pin mapping for each member.
 */
#include "platform/device/dev_pkg_info.h"

#include "platform/base/text.h"

#include <algorithm>

namespace {

// Insertion and lookup must both use this key: "pin_a3", "PIN_A3" and "a3" all become "A3".
std::string pin_key(std::string_view name)
{
    constexpr std::string_view k_prefix = "PIN_";
    const std::string key = gen_toupper(name);
    return key.starts_with(k_prefix) ? key.substr(k_prefix.size()) : key;
}

} // namespace

int DEV_PKG_INFO::get_pin_id_by_string(std::string_view name) const
{
    const auto found = m_pin_of_name.find(pin_key(name));
    return found == m_pin_of_name.end() ? DEV_ILLEGAL_PIN_ID : found->second;
}

const DEV_PIN& DEV_PKG_INFO::get_pin(int pin) const
{
    // Shared by all packages and never changed, so the returned reference stays valid and
    // DEV_ILLEGAL_PIN_ID can be passed on without a test.
    static const DEV_PIN s_no_pin;
    return pin >= 0 && pin < get_number_of_pins() ? m_pins[pin] : s_no_pin;
}

bool DEV_PKG_INFO::is_valid_pin_string_enum(int pin, DEV_PIN_STRING_DATA_ENUM id) const
{
    return get_pin(pin).is_valid_string_enum(id);
}

const std::string& DEV_PKG_INFO::get_pin_string_data(int pin, DEV_PIN_STRING_DATA_ENUM id) const
{
    return get_pin(pin).get_string_data(id);
}

bool DEV_PKG_INFO::is_valid_pin_vec_int_enum(int pin, DEV_PIN_VEC_INT_DATA_ENUM id) const
{
    return get_pin(pin).lists.contains(id);
}

const std::vector<int>& DEV_PKG_INFO::get_pin_vec_int_data(int pin, DEV_PIN_VEC_INT_DATA_ENUM id) const
{
    return get_pin(pin).lists.get(id);
}

int DEV_PKG_INFO::add_pin(const std::string& name)
{
    const int pin = get_number_of_pins();
    m_pins.emplace_back().set_string_data(DEV_PIN_STRING_USER_PIN_NAME, name);
    // If the key is already taken, the name keeps leading to the earlier pin; the new pin is
    // reachable by its id only.
    m_pin_of_name.try_emplace(pin_key(name), pin);
    return pin;
}

std::vector<DEV_PART_ENUM> DEV_MIGRATION_INFO::get_part_enum_list_in_migration_chain() const
{
    std::vector<DEV_PART_ENUM> parts;
    for (const MEMBER& member : m_members)
        parts.push_back(member.part);
    return parts;
}

int DEV_MIGRATION_INFO::get_pin_mapping(int index, int pin) const
{
    const std::vector<int>& mapping = m_members.at(index).pin_mapping;
    // A bad member index throws from at(), while a pin outside the mapping is an ordinary "none".
    return pin >= 0 && pin < std::ssize(mapping) ? mapping[pin] : DEV_ILLEGAL_PIN_ID;
}

bool DEV_MIGRATION_INFO::has_nonsocket_migration() const
{
    // front() is reached only when there is a member, so an empty chain gives false.
    return std::ranges::any_of(m_members, [this](const MEMBER& member) {
        return member.package.get_number_of_pins() != m_members.front().package.get_number_of_pins();
    });
}

void DEV_MIGRATION_INFO::add_part(DEV_PART_ENUM part, DEV_PKG_INFO package, std::vector<int> pin_mapping)
{
    // Adding at the end of a deque leaves the pointers given out by get_pkg_info_of valid.
    m_members.push_back({part, std::move(package), std::move(pin_mapping)});
}
