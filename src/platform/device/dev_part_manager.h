#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_part_kinds.h"
#include "platform/ids/dev_power_supply.h"
#include "platform/ids/dev_voltage.h"

#include <string_view>
#include <vector>

class DEV_PART_INFO;

using DEV_PART_LIST = std::vector<DEV_PART_ENUM>;

// Bits of DEV_PART_MANAGER::get_migration_status.
enum DEV_MIGRATION_STATUS : unsigned {
    DEV_MIGRATION_STATUS_INVALID = 0,
    DEV_MIGRATION_STATUS_VERTICAL = 1,   // another die in the same package
    DEV_MIGRATION_STATUS_TECHNOLOGY = 2, // a part of another family
    DEV_MIGRATION_STATUS_TWINPAD = 4     // the same kind of package with another pin count
};

// Questions about parts and devices. It has no state of its own; an unknown part has invalid values and no traits.
class DEV_PART_MANAGER {
public:
    // Names are compared without regard to case.
    bool exists_part_enum_by_string(std::string_view name) const;
    DEV_PART_ENUM get_part_enum_by_string(std::string_view name) const;

    DEV_DEVICE_ENUM get_device_of(DEV_PART_ENUM part) const;
    DEV_FAMILY_ENUM get_family_of(DEV_PART_ENUM part) const;
    DEV_FAMILY_ENUM get_family_of(DEV_DEVICE_ENUM device) const;
    // DEV_DEVICE_INVALID for a device that is its own base.
    DEV_DEVICE_ENUM get_base_device_of(DEV_DEVICE_ENUM device) const;
    DEV_FAMILY_VARIANT_ENUM get_family_variant_of(DEV_PART_ENUM part) const;
    DEV_SPEED_ENUM get_speed_of(DEV_PART_ENUM part) const;
    DEV_TEMPERATURE_ENUM get_temperature_grade_of(DEV_PART_ENUM part) const;
    int get_lcell_count_of(DEV_PART_ENUM part) const;
    int get_io_count_of(DEV_PART_ENUM part) const;
    bool is_soc_device(DEV_DEVICE_ENUM device) const;
    bool device_is_installed(DEV_DEVICE_ENUM device, DEV_PART_ENUM part) const;

    bool test_part_trait_of(DEV_PART_ENUM part, DEV_PART_TRAIT_ENUM trait) const;
    bool test_device_trait_of(DEV_DEVICE_ENUM device, DEV_DEVICE_TRAIT_ENUM trait) const;
    bool trait_matches_test_value_for_all_parts_in_list(DEV_PART_TRAIT_ENUM trait, bool value,
                                                        const DEV_PART_LIST& parts) const;

    // Appends the family's parts that match the three filters ("Any" matches all), ascending; answers their number.
    int filter_part_list(DEV_PART_LIST* parts, std::string_view family, std::string_view package,
                         std::string_view pin_count, std::string_view speed_grade, bool installed_only = true,
                         bool usable_only = true) const;

    // Lists the parts that `part` could migrate to if they were installed, and answers their number.
    int get_uninstalled_migration_path(DEV_PART_ENUM part, DEV_PART_LIST* uninstalled) const;
    // A target is illegal when `part` cannot migrate to it; targets conflict when they cannot migrate to each other.
    bool migration_is_valid(DEV_PART_ENUM part, const DEV_PART_LIST& targets, DEV_PART_LIST* illegal,
                            DEV_PART_LIST* conflicting) const;
    // The DEV_MIGRATION_STATUS bits of all targets together; none when one of them is illegal.
    unsigned get_migration_status(DEV_PART_ENUM part, const DEV_PART_LIST& targets) const;
};

// The conditions under which delays are taken.
struct DEV_TIMING_CORNER {
    DEV_TIMING_MODEL_ENUM model = DEV_TIMING_MODEL_SLOW;
    int millivolts = 0;
    int celsius = 0;

    bool operator==(const DEV_TIMING_CORNER&) const = default;
};

class DEV_OPERATING_CONDITIONS {
public:
    static DEV_VOLTAGE_ENUM get_default_voltage(DEV_PART_ENUM part);
    // The lowest and highest junction temperature of the part's grade, in degrees Celsius.
    static std::pair<int, int> get_temperature_range(DEV_PART_ENUM part);
    static DEV_TIMING_CORNER get_default_slow_timing_corner(DEV_PART_ENUM part);
    // DEV_VOLTAGE_INVALID for a voltage that has no enumerator.
    static DEV_VOLTAGE_ENUM voltage_mv_to_enum(int millivolts);
    // 0 for a value that is no fixed voltage.
    static int voltage_enum_to_mv(DEV_VOLTAGE_ENUM voltage);
};

class DEV_VOLTAGE_INFO {
public:
    // In millivolts. A supply has one voltage on the whole die.
    static int get_voltage(const DEV_PART_INFO* part_info, DEV_POWER_SUPPLY_ENUM supply);
};
