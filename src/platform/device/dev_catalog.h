// The families, devices and parts that are installed. DEV_FAMILY_MANAGER and DEV_PART_MANAGER answer from it.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_family_trait.h"
#include "platform/ids/dev_part_kinds.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class DEV_DEVICE;

struct DEV_FAMILY_RECORD {
    std::string name;
    DEV_FAMILY_ENUM base_family = DEV_FAMILY_INVALID;
    unsigned generation = 0; // newer families have higher numbers
    bool has_new_ddb_support = false;
    std::set<DEV_FAMILY_TRAIT_ENUM> traits = {};
    DEV_PART_ENUM auto_default_part = DEV_PART_INVALID;
    DEV_FAMILY_ENUM cl_library_family = DEV_FAMILY_INVALID;
    std::vector<DEV_FAMILY_ENUM> tech_migration_families = {};
    // The texts of values of atom enumerations, by the enumeration's name, that the family's data gives beside those
    // that the netlist's registry knows.
    std::map<std::string, std::map<int, std::string>, std::less<>> enumeration_texts = {};
};

struct DEV_DEVICE_RECORD {
    std::string name;
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    DEV_DEVICE_ENUM base_device = DEV_DEVICE_INVALID; // the die that this one is cut down from
    std::set<DEV_DEVICE_TRAIT_ENUM> traits = {};
    int lcell_count = 0;
    bool is_soc = false; // it carries a hard processor system
    // What the die offers a design, as a derived device counts it (dev_capacity.h), so that a report's summary can
    // give it without deriving the die.
    int memory_bits = 0;
    int dsp_element_count = 0;
};

struct DEV_PART_RECORD {
    std::string name;
    DEV_DEVICE_ENUM device = DEV_DEVICE_INVALID;
    std::string package = {};
    int pin_count = 0;
    int io_count = 0; // the pins that take a user's signal, as the derived device's pads count them
    DEV_SPEED_ENUM speed = DEV_SPEED_INVALID;
    DEV_TEMPERATURE_ENUM temperature_grade = DEV_TEMPERATURE_COMMERCIAL;
    DEV_FAMILY_VARIANT_ENUM variant = DEV_FAMILY_VARIANT_BASE;
    int core_millivolts = 0;
    std::set<DEV_PART_TRAIT_ENUM> traits = {};
    // Empty for a part that is known but not installed.
    std::function<std::shared_ptr<DEV_DEVICE>()> make_device = {};
};

class DEV_CATALOG {
public:
    // On first use it reads the device descriptions of the installation.
    static DEV_CATALOG& get();
    // Forgets every device, part and trait and the current device. The catalogue then holds only what is added to it.
    static DEV_CATALOG& reset();
    // Likewise, but the next use reads the installation again.
    static void forget();

    // Reads every description in a folder. A faulty file is reported as an error and adds nothing.
    bool load_directory(const std::string& directory);
    bool load_file(const std::string& path);

    // The descriptions that could not be read which may be of the family: those that name it, and those whose family
    // can't be told; all of them for no family.
    std::vector<std::string> find_unreadable_descriptions(std::string_view family_name) const;
    // Those descriptions, as the end of a sentence that says why the family lacks something, beginning with ": ";
    // empty when there are none.
    std::string explain_unreadable_descriptions(std::string_view family_name) const;

    // An unknown value has an empty record.
    const DEV_FAMILY_RECORD& get_family(DEV_FAMILY_ENUM family) const;
    const DEV_DEVICE_RECORD& get_device(DEV_DEVICE_ENUM device) const;
    const DEV_PART_RECORD& get_part(DEV_PART_ENUM part) const;
    const std::map<DEV_FAMILY_ENUM, DEV_FAMILY_RECORD>& get_families() const { return m_families; }
    const std::map<DEV_DEVICE_ENUM, DEV_DEVICE_RECORD>& get_devices() const { return m_devices; }
    const std::map<DEV_PART_ENUM, DEV_PART_RECORD>& get_parts() const { return m_parts; }

    // These find a record or add an empty one.
    DEV_FAMILY_RECORD& edit_family(DEV_FAMILY_ENUM family) { return m_families[family]; }
    DEV_DEVICE_RECORD& edit_device(DEV_DEVICE_ENUM device) { return m_devices[device]; }
    DEV_PART_RECORD& edit_part(DEV_PART_ENUM part) { return m_parts[part]; }

private:
    DEV_CATALOG();
    static std::unique_ptr<DEV_CATALOG>& instance();

    std::map<DEV_FAMILY_ENUM, DEV_FAMILY_RECORD> m_families;
    std::map<DEV_DEVICE_ENUM, DEV_DEVICE_RECORD> m_devices;
    std::map<DEV_PART_ENUM, DEV_PART_RECORD> m_parts;

    struct UNREADABLE_DESCRIPTION {
        std::string path;
        std::string family_name; // empty when the file does not say
    };
    std::vector<UNREADABLE_DESCRIPTION> m_unreadable;
};
