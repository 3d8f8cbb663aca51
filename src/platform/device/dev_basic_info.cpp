/*
 * Holds the descriptions of a device's element kinds and coordinates, which are created on first
 * request. Kinds are found through a table of slots, coordinates by their enum value. A die may
 * leave some kinds for later, so lookups that could miss them first go through m_deferred, which
 * has the die describe them; even a const query can therefore add descriptions.
 */
#include "platform/device/dev_basic_info.h"

#include "platform/base/internal_error.h"

std::vector<DEV_LOCATION_ENUM> DEV_ELEMENT_DESC::get_location_enums() const
{
    std::vector<DEV_LOCATION_ENUM> coordinates;
    for (const auto& coordinate : m_coordinates)
        coordinates.push_back(coordinate->get_location_enum());
    return coordinates;
}

std::vector<const DEV_LOCATION_DESC*> DEV_ELEMENT_DESC::get_location_descs() const
{
    std::vector<const DEV_LOCATION_DESC*> coordinates;
    for (const auto& coordinate : m_coordinates)
        coordinates.push_back(coordinate.get());
    return coordinates;
}

// Shares the description with the device, so data set on the coordinate later shows here as well.
void DEV_ELEMENT_DESC::add_location_desc(std::shared_ptr<const DEV_LOCATION_DESC> coordinate)
{
    m_coordinates.push_back(std::move(coordinate));
}

DEV_BASIC_INFO::DEV_BASIC_INFO(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device, DEV_PART_ENUM part)
    : m_family(family), m_device(device), m_part(part)
{}

DEV_BASIC_INFO::DEFERRED& DEV_BASIC_INFO::DEFERRED::operator=(const DEFERRED& other)
{
    // Must run before the kinds and coordinates are assigned, which member order ensures. Both
    // sides describe what they deferred, then the target lets go of its die, since its contents
    // now come from elsewhere.
    other.add_all();
    add_all();
    kinds = nullptr;
    return *this;
}

void DEV_BASIC_INFO::DEFERRED::add_all() const
{
    if (kinds)
        kinds->describe_deferred_kinds();
}

void DEV_BASIC_INFO::DEFERRED::add_for(DEV_ELEMENT_ENUM element) const
{
    // Asking for one deferred kind describes all of them; other kinds cost just the test.
    if (kinds && kinds->is_deferred_kind(element))
        kinds->describe_deferred_kinds();
}

// Routing elements are numbered by index.
void DEV_BASIC_INFO::DEFERRED::add_for(DEV_LOCATION_ENUM coordinate) const
{
    if (coordinate == DEV_LOCATION_INDEX)
        add_all();
}

std::vector<DEV_ELEMENT_ENUM> DEV_BASIC_INFO::get_element_enums() const
{
    m_deferred.add_all();
    std::vector<DEV_ELEMENT_ENUM> elements;
    for (int element = 0; element < DEV_ELEMENT_MAX; ++element)
        if (m_slot_of_element[element])
            elements.push_back(static_cast<DEV_ELEMENT_ENUM>(element));
    return elements;
}

std::vector<const DEV_ELEMENT_DESC*> DEV_BASIC_INFO::get_placeable_elements() const
{
    std::vector<const DEV_ELEMENT_DESC*> elements;
    for (int element = 0; element < DEV_ELEMENT_MAX; ++element) {
        const std::uint16_t slot = m_slot_of_element[element];
        if (slot && m_elements[slot - 1].get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_PLACEABLE))
            elements.push_back(&m_elements[slot - 1]);
    }
    return elements;
}

const DEV_LOCATION_DESC* DEV_BASIC_INFO::get_location_by_enum(DEV_LOCATION_ENUM coordinate) const
{
    m_deferred.add_for(coordinate);
    // A value outside the array gives null, like a coordinate that was not described.
    return coordinate >= 0 && coordinate < std::ssize(m_coordinates) ? m_coordinates[coordinate].get() : nullptr;
}

DEV_LOCATION_ENUM DEV_BASIC_INFO::get_third_coordinate_enum() const
{
    return static_cast<DEV_LOCATION_ENUM>(
        get_int_data_or(DEV_BASIC_INFO_INT_THIRD_DIMENSION_ENUM, DEV_LOCATION_SUB_LOC));
}

DEV_ELEMENT_DESC& DEV_BASIC_INFO::describe_element(DEV_ELEMENT_ENUM element)
{
    INTERNAL_ASSERT(element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX);
    // Comes before the slot is read, so that a deferred kind is found with its data rather than
    // added a second time, empty.
    m_deferred.add_for(element);
    std::uint16_t& slot = m_slot_of_element[element];
    if (!slot) {
        // The first kind goes to m_elements[0] and gets slot 1. Growing a deque at its end leaves
        // references to its elements valid, so descriptions handed out earlier survive this.
        m_elements.emplace_back(element);
        slot = static_cast<std::uint16_t>(m_elements.size());
    }
    return m_elements[slot - 1];
}

DEV_LOCATION_DESC& DEV_BASIC_INFO::describe_location(DEV_LOCATION_ENUM coordinate)
{
    m_deferred.add_for(coordinate);
    // Unlike get_location_by_enum, at() throws for a coordinate outside the array.
    std::shared_ptr<DEV_LOCATION_DESC>& description = m_coordinates.at(coordinate);
    if (!description)
        description = std::make_shared<DEV_LOCATION_DESC>(coordinate);
    return *description;
}

void DEV_BASIC_INFO::add_element_coordinate(DEV_ELEMENT_ENUM element, DEV_LOCATION_ENUM coordinate)
{
    // Called first for its effect: it checks the range and makes sure that the pointer shared on
    // the next line isn't null. Repeating a coordinate lists it twice.
    describe_location(coordinate);
    describe_element(element).add_location_desc(m_coordinates[coordinate]);
}
