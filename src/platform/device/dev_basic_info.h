// What a device has: its numbered data, its kinds of element and its coordinates.
#pragma once

#include "platform/device/dev_data.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_basic_info_data.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_location.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

// One coordinate of a device's locations: its extent and its display name.
class DEV_LOCATION_DESC : public DEV_INT_DATA<DEV_LOCATION_DESC_INT_DATA_ENUM>,
                          public DEV_STRING_DATA<DEV_LOCATION_DESC_STRING_DATA_ENUM> {
public:
    explicit DEV_LOCATION_DESC(DEV_LOCATION_ENUM coordinate) : m_coordinate(coordinate) {}
    DEV_LOCATION_ENUM get_location_enum() const { return m_coordinate; }

private:
    DEV_LOCATION_ENUM m_coordinate;
};

// One kind of block or routing element. A kind may be described although the die has no instance of it.
class DEV_ELEMENT_DESC : public DEV_BOOL_DATA<DEV_ELEMENT_DESC_BOOL_DATA_ENUM>,
                         public DEV_INT_DATA<DEV_ELEMENT_DESC_INT_DATA_ENUM>,
                         public DEV_STRING_DATA<DEV_ELEMENT_DESC_STRING_DATA_ENUM>,
                         public DEV_2D_INT_DATA<DEV_ELEMENT_DESC_2D_INT_DATA_ENUM> {
public:
    explicit DEV_ELEMENT_DESC(DEV_ELEMENT_ENUM element) : m_element(element) {}
    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }

    // The coordinates that name an instance, in display order.
    std::vector<DEV_LOCATION_ENUM> get_location_enums() const;
    std::vector<const DEV_LOCATION_DESC*> get_location_descs() const;
    bool has_location_descs() const { return !m_coordinates.empty(); }
    void add_location_desc(std::shared_ptr<const DEV_LOCATION_DESC> coordinate);

private:
    DEV_ELEMENT_ENUM m_element;
    std::vector<std::shared_ptr<const DEV_LOCATION_DESC>> m_coordinates;
};

// The kinds of element that a die describes only as it plans their instances, which it leaves until they are needed.
class DEV_DEFERRED_KINDS {
public:
    virtual bool is_deferred_kind(DEV_ELEMENT_ENUM element) const = 0;
    virtual void describe_deferred_kinds() const = 0;

protected:
    ~DEV_DEFERRED_KINDS() = default;
};

class DEV_BASIC_INFO : public DEV_BOOL_DATA<DEV_BASIC_INFO_BOOL_DATA_ENUM>,
                       public DEV_INT_DATA<DEV_BASIC_INFO_INT_DATA_ENUM>,
                       public DEV_STRING_DATA<DEV_BASIC_INFO_STRING_DATA_ENUM> {
public:
    DEV_BASIC_INFO(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device, DEV_PART_ENUM part = DEV_PART_GENERIC);

    DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
    DEV_DEVICE_ENUM get_device_enum() const { return m_device; }
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    void set_device_enum(DEV_DEVICE_ENUM device) { m_device = device; }
    void set_part_enum(DEV_PART_ENUM part) { m_part = part; }

    // Null when the device lacks the kind.
    const DEV_ELEMENT_DESC* get_element_by_enum(DEV_ELEMENT_ENUM element) const
    {
        if (m_deferred.kinds) [[unlikely]]
            m_deferred.add_for(element);
        const int slot = element > DEV_ELEMENT_INVALID && element < DEV_ELEMENT_MAX ? m_slot_of_element[element] : 0;
        return slot ? &m_elements[slot - 1] : nullptr;
    }
    // The described kinds, ascending.
    std::vector<DEV_ELEMENT_ENUM> get_element_enums() const;
    // The described kinds that are placeable (DEV_ELEMENT_DESC_BOOL_IS_PLACEABLE), ascending. A kind is placeable when
    // its description says so or its first instance is a block, so the routing elements that a die has still to add
    // change nothing here, and it adds none.
    std::vector<const DEV_ELEMENT_DESC*> get_placeable_elements() const;
    // Null when the device lacks the coordinate.
    const DEV_LOCATION_DESC* get_location_by_enum(DEV_LOCATION_ENUM coordinate) const;
    // DEV_LOCATION_Z or DEV_LOCATION_SUB_LOC: the coordinate that tells the blocks of one cell apart.
    DEV_LOCATION_ENUM get_third_coordinate_enum() const;

    // These find a description or add an empty one.
    DEV_ELEMENT_DESC& describe_element(DEV_ELEMENT_ENUM element);
    DEV_LOCATION_DESC& describe_location(DEV_LOCATION_ENUM coordinate);
    // Appends a coordinate to those that name an instance of the element.
    void add_element_coordinate(DEV_ELEMENT_ENUM element, DEV_LOCATION_ENUM coordinate);

    // While its die has elements of such kinds still to add, it adds them before this answers for such a kind, for
    // the coordinate of their index or for all kinds.
    void defer_kinds(const DEV_DEFERRED_KINDS* kinds) { m_deferred.kinds = kinds; }

private:
    // A copy has no die: the die of the original first adds what it deferred. Declared before the kinds and the
    // coordinates, which are copied after that.
    struct DEFERRED {
        const DEV_DEFERRED_KINDS* kinds = nullptr;

        DEFERRED() = default;
        DEFERRED(const DEFERRED& other) { other.add_all(); }
        DEFERRED& operator=(const DEFERRED& other);
        void add_all() const;
        void add_for(DEV_ELEMENT_ENUM element) const;
        void add_for(DEV_LOCATION_ENUM coordinate) const;
    };

    DEV_FAMILY_ENUM m_family;
    DEV_DEVICE_ENUM m_device;
    DEV_PART_ENUM m_part;
    DEFERRED m_deferred;
    // In the order in which they were described; a kind's slot is its position plus one, 0 for none.
    std::deque<DEV_ELEMENT_DESC> m_elements;
    std::vector<std::uint16_t> m_slot_of_element = std::vector<std::uint16_t>(DEV_ELEMENT_MAX);
    std::array<std::shared_ptr<DEV_LOCATION_DESC>, DEV_LOCATION_SUB_LOC + 1> m_coordinates; // by coordinate
};
