// The package of a part, and the packages of the parts that a design migrates to.
#pragma once

#include "platform/device/dev_data.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_pkg_data.h"

#include <deque>
#include <string_view>

struct DEV_PIN : DEV_BOOL_DATA<DEV_PIN_BOOL_DATA_ENUM>,
                 DEV_INT_DATA<DEV_PIN_INT_DATA_ENUM>,
                 DEV_STRING_DATA<DEV_PIN_STRING_DATA_ENUM> {
    DEV_DATA_MAP<DEV_PIN_VEC_INT_DATA_ENUM, std::vector<int>> lists;
    std::vector<int> pad_ids;
};

// A pin id that the package lacks has no valid data and no pads.
class DEV_PKG_INFO : public DEV_BOOL_DATA<DEV_PKG_INFO_BOOL_DATA_ENUM>,
                     public DEV_INT_DATA<DEV_PKG_INFO_INT_DATA_ENUM> {
public:
    int get_number_of_pins() const { return static_cast<int>(m_pins.size()); }
    // Finds a pin by its name, with or without "PIN_" and in any case; DEV_ILLEGAL_PIN_ID when there is none.
    int get_pin_id_by_string(std::string_view name) const;
    const DEV_PIN& get_pin(int pin) const;
    const std::vector<int>& get_list_of_pad_ids(int pin) const { return get_pin(pin).pad_ids; }

    bool is_valid_pin_bool_enum(int pin, DEV_PIN_BOOL_DATA_ENUM id) const
    {
        return get_pin(pin).is_valid_bool_enum(id);
    }
    bool get_pin_bool_data(int pin, DEV_PIN_BOOL_DATA_ENUM id) const { return get_pin(pin).get_bool_data(id); }
    bool is_valid_pin_int_enum(int pin, DEV_PIN_INT_DATA_ENUM id) const { return get_pin(pin).is_valid_int_enum(id); }
    int get_pin_int_data(int pin, DEV_PIN_INT_DATA_ENUM id) const { return get_pin(pin).get_int_data(id); }
    bool is_valid_pin_string_enum(int pin, DEV_PIN_STRING_DATA_ENUM id) const;
    const std::string& get_pin_string_data(int pin, DEV_PIN_STRING_DATA_ENUM id) const;
    bool is_valid_pin_vec_int_enum(int pin, DEV_PIN_VEC_INT_DATA_ENUM id) const;
    const std::vector<int>& get_pin_vec_int_data(int pin, DEV_PIN_VEC_INT_DATA_ENUM id) const;

    // Answers the new pin's id.
    int add_pin(const std::string& name);
    DEV_PIN& edit_pin(int pin) { return m_pins.at(pin); }

private:
    std::deque<DEV_PIN> m_pins;
    std::map<std::string, int> m_pin_of_name;
};

// The migration chain of a device. It is empty until DMGR_UTILITY::migrate_device_to.
class DEV_MIGRATION_INFO {
public:
    int get_number_of_migratable_parts() const { return static_cast<int>(m_members.size()); }
    std::vector<DEV_PART_ENUM> get_part_enum_list_in_migration_chain() const;
    DEV_PART_ENUM get_part_enum_of(int index) const { return m_members.at(index).part; }
    const DEV_PKG_INFO* get_pkg_info_of(int index) const { return &m_members.at(index).package; }
    // The pin of member `index` that stands for `pin` of the merged package; DEV_ILLEGAL_PIN_ID when none does.
    int get_pin_mapping(int index, int pin) const;
    // True when the members differ in their pin counts, so that they do not fit one socket.
    bool has_nonsocket_migration() const;

    void add_part(DEV_PART_ENUM part, DEV_PKG_INFO package, std::vector<int> pin_mapping);

private:
    struct MEMBER {
        DEV_PART_ENUM part;
        DEV_PKG_INFO package;
        std::vector<int> pin_mapping;
    };

    std::deque<MEMBER> m_members;
};
