/*
 * Turns JSON elements into flat fields and hands property members on to a property set. The read
 * functions take an element tree, look up each known member and copy its scalar or its kind, so
 * the fields hold no reference into the tree. The clear functions and value_at also serve a reader
 * that fills the same fields piece by piece and reuses them. Kinds are kept beside the values
 * because a wrong kind reads as empty or 0 here, while load_properties refuses it.
 */
#include "comp/bsg/bsg_json_fields.h"

#include "comp/bsg/bsg_json.h"

#include "comp/bsg/bsg_property_set_export.h"
#include "platform/base/internal_error.h"

#include <algorithm>

namespace bsg_json {

bool VALUE::is_number() const
{
    return kind == BSG_JSON::value_t::number_integer || kind == BSG_JSON::value_t::number_unsigned ||
           kind == BSG_JSON::value_t::number_float;
}

const std::string& VALUE::as_string() const
{
    static const std::string empty;
    return kind == BSG_JSON::value_t::string ? text : empty;
}

// The number 3e9 gives the largest int, -2.7 gives -2, and the string "7" gives 0.
int VALUE::as_int() const
{
    return saturated_int(is_number() ? number : 0.0);
}

void VALUE::clear()
{
    kind = BSG_JSON::value_t::null;
    text.clear();
    number = 0;
}

VALUE value_of(const BSG_JSON& element)
{
    VALUE value;
    value.kind = element.type();
    if (element.is_string())
        value.text = element.get_ref<const BSG_JSON::string_t&>();
    else if (element.is_number())
        value.number = element.get<double>();
    return value;
}

void MEMBER::clear()
{
    key.clear();
    value.clear();
}

// A known key answers its old value uncleared, so the caller must overwrite it: a=1, b=2, a=3 ends
// as a=3, b=2. The reference holds only until the next new key, which may move the items.
VALUE& MEMBERS::value_at(std::string_view key)
{
    const auto found = std::find_if(begin(), end(), [key](const MEMBER& member) { return member.key == key; });
    if (found != end())
        return found->value;
    MEMBER& member = add();
    member.key = key;
    return member.value;
}

void END_POINT_FIELDS::clear()
{
    properties.clear();
    for (VALUE* value : {&direction, &name, &bus_index, &net, &connection_type})
        value->clear();
}

void NODE_FIELDS::clear()
{
    properties.clear();
    type.clear();
    name.clear();
    parameters.clear();
    ports.clear();
}

void read_members(const BSG_JSON* object, MEMBERS& members)
{
    members.clear();
    // A null pointer or an element that is no object yields no members.
    for (const auto& [key, value] : as_object(object))
        members.value_at(key) = value_of(value);
}

namespace {

// Null for an absent member, as for a null one.
VALUE member_value(const BSG_JSON& element, std::string_view key)
{
    const BSG_JSON* member = find_member(element, key);
    return member ? value_of(*member) : VALUE();
}

} // namespace

void read_fields(const BSG_JSON& element, END_POINT_FIELDS& fields)
{
    // Each field is assigned, present or not, so nothing stays from an earlier use.
    read_members(find_member(element, "m_properties"), fields.properties);
    fields.direction = member_value(element, "m_direction");
    fields.name = member_value(element, "m_name");
    fields.bus_index = member_value(element, "m_bus_index");
    fields.net = member_value(element, "m_net");
    fields.connection_type = member_value(element, "m_connection_type");
}

void read_fields(const BSG_JSON& element, NODE_FIELDS& fields)
{
    read_members(find_member(element, "m_properties"), fields.properties);
    fields.type = member_value(element, "m_type");
    fields.name = member_value(element, "m_name");
    read_members(find_member(element, "m_parameters"), fields.parameters);
    fields.ports.clear();
    // An item that is no object still adds a port, with every field null.
    for (const BSG_JSON& port_element : as_array(find_member(element, "m_ports")))
        read_fields(port_element, fields.ports.add());
}

namespace {

// A property holds a number or a string; a value of any other kind is refused.
const char* unexpected_property_text(BSG_JSON::value_t kind)
{
    switch (kind) {
    case BSG_JSON::value_t::boolean: return "Unexpected object - json::Boolean";
    case BSG_JSON::value_t::object: return "Unexpected object - json::Object";
    case BSG_JSON::value_t::array: return "Unexpected object - json::Array";
    // Only null is expected here, since load_properties takes numbers and strings first.
    default: return "Unexpected object - json::Null";
    }
}

} // namespace

// A null value is refused too, unlike a null member elsewhere, which counts as absent. Properties
// set before the refused one stay set.
void load_properties(const MEMBERS& members, BSG_PROPERTY_SET& properties)
{
    for (const auto& [key, value] : members) {
        if (value.is_number())
            properties.set_int(key, value.as_int());
        else if (value.kind == BSG_JSON::value_t::string)
            properties.set_string(key, value.text);
        else
            INTERNAL_ERROR(unexpected_property_text(value.kind));
    }
}

} // namespace bsg_json
