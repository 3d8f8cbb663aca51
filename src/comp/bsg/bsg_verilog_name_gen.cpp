/*
 * Gives pins, nodes and nets identifiers that do not clash within one Verilog module. Pin names
 * are recorded as they are, while nodes and nets share one path: look in the cache, strip the
 * entity parts, claim a free name, and copy it into the pools. Both kinds of name are checked
 * against each other, which works only if the pins come first.
 */
#include "comp/bsg/bsg_verilog_name_gen.h"

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "platform/base/internal_error.h"

#include <algorithm>

namespace {

constexpr char k_escape = '\\';

// "top|ent:inst|leaf" gives "top|inst|leaf".
std::string without_entity_parts(const std::string& name)
{
    // Bars after the last colon separate parts without an entity, so they must not start another
    // skip. In "top|ent:inst|leaf" the bar at 3 starts skipping, the colon at 7 ends it, and the
    // bar at 12 is simply copied.
    const size_t last_colon = name.rfind(':');
    if (last_colon == std::string::npos)
        return name;

    std::string result;
    result.reserve(name.size());
    // A name whose first colon comes before any bar begins with an entity. This also holds without
    // a bar, as npos is greater than any position: "ent:inst" gives "inst".
    bool in_entity = name.find('|') > name.find(':');
    for (size_t i = 0; i < name.size(); ++i) {
        if (!in_entity)
            result += name[i];
        if (name[i] == ':')
            in_entity = false;
        else if (name[i] == '|' && i < last_colon)
            in_entity = true;
    }
    return result;
}

} // namespace

std::string_view BSG_VERILOG_NAME_GEN::get_plain_net_name(const BSG_NET* net)
{
    const std::string_view name = get_net_name(net);
    return name.starts_with(k_escape) ? name.substr(1) : name;
}

std::string_view BSG_CDB_ATOM_VERILOG_NAME_GEN::get_pin_name(const BSG_PIN* pin)
{
    INTERNAL_ASSERT_TEXT(pin, "bsg_obj");
    const std::string& result = pin->get_name();
    // The set holds escaped names; the assertion keeps its text.
    INTERNAL_ASSERT_TEXT(!m_name_used_map.contains(k_escape + result),
                         "m_name_used_map.find(result) == m_name_used_map.end()");
    // Asking for the same pin again is harmless, since the set ignores the repeated name.
    m_pin_names.insert(result);
    return result;
}

std::string_view BSG_CDB_ATOM_VERILOG_NAME_GEN::get_node_name(const BSG_NODE* node)
{
    return escaped_name(node, "_n");
}

std::string_view BSG_CDB_ATOM_VERILOG_NAME_GEN::get_net_name(const BSG_NET* net)
{
    return escaped_name(net, "_w");
}

void BSG_CDB_ATOM_VERILOG_NAME_GEN::reserve(size_t count)
{
    m_name_used_map.reserve(count);
    m_cache.reserve(count);
}

template <class T>
std::string_view BSG_CDB_ATOM_VERILOG_NAME_GEN::escaped_name(const T* bsg_obj, std::string_view clash_suffix)
{
    INTERNAL_ASSERT(bsg_obj);
    // The new entry is empty until the name is claimed. claim_unique does not touch the cache, so
    // the entry stays valid meanwhile.
    const auto [entry, is_new] = m_cache.try_emplace(bsg_obj);
    if (is_new)
        entry->second = claim_unique(without_entity_parts(bsg_obj->get_name()), clash_suffix);
    return entry->second;
}

std::string_view BSG_CDB_ATOM_VERILOG_NAME_GEN::claim_unique(const std::string& base, std::string_view clash_suffix)
{
    if (std::string name = k_escape + base; is_free(name))
        return keep(name);

    // Names are never given back, so the search can go on from where it last ended.
    const std::string stem = k_escape + base + std::string(clash_suffix);
    // A new stem starts at 0. Three nodes with the base name "a" become "\a", "\a_n0" and "\a_n1".
    for (int& number = m_next_number[stem];;) {
        if (std::string name = stem + std::to_string(number++); is_free(name))
            return keep(name);
    }
}

bool BSG_CDB_ATOM_VERILOG_NAME_GEN::is_free(const std::string& escaped) const
{
    // Verilog takes "\a" and "a" for the same identifier, so the pin names, which are stored
    // unescaped, are compared without the leading character.
    return !m_name_used_map.contains(escaped) && !m_pin_names.contains(std::string_view(escaped).substr(1));
}

// Copies a name that is free into the pools and marks it used.
std::string_view BSG_CDB_ATOM_VERILOG_NAME_GEN::keep(std::string_view name)
{
    char* text = static_cast<char*>(m_pools.allocate(name.size(), alignof(char)));
    std::ranges::copy(name, text);
    // The set must hold a view of the pooled copy, because the argument refers to a string that is
    // local to claim_unique.
    return *m_name_used_map.insert(std::string_view(text, name.size())).first;
}
