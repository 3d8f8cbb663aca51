/*
 * Answers questions about a part by following catalogue records: a part's record names its device,
 * and the device's record names its family. Nothing is cached here, so each answer reflects what
 * DEV_CATALOG holds at the time of the call. The migration queries all rest on migration_between,
 * which classifies one directed pair of parts; the members only combine its results over lists.
 * The operating conditions are derived from the core voltage and temperature grade in the same
 * part record.
 */
#include "platform/device/dev_part_manager.h"

#include "platform/base/text.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_device.h"
#include "platform/device/dstr_text.h"

#include <algorithm>

namespace {

// Read in both directions by linear search, so each voltage and each level may appear only once.
// The 0 V row makes 0 mV a known level, which callers that use 0 for "no value" must handle first.
constexpr std::pair<DEV_VOLTAGE_ENUM, int> k_millivolts[] = {
    {DEV_VOLTAGE_0_V, 0},      {DEV_VOLTAGE_0_6_V, 600},   {DEV_VOLTAGE_0_75_V, 750},  {DEV_VOLTAGE_0_85_V, 850},
    {DEV_VOLTAGE_0_9_V, 900},  {DEV_VOLTAGE_1_0_V, 1000},  {DEV_VOLTAGE_1_1_V, 1100},  {DEV_VOLTAGE_1_15_V, 1150},
    {DEV_VOLTAGE_1_2_V, 1200}, {DEV_VOLTAGE_1_25_V, 1250}, {DEV_VOLTAGE_1_35_V, 1350}, {DEV_VOLTAGE_1_4_V, 1400},
    {DEV_VOLTAGE_1_5_V, 1500}, {DEV_VOLTAGE_1_8_V, 1800},  {DEV_VOLTAGE_2_5_V, 2500},  {DEV_VOLTAGE_3_0_V, 3000},
    {DEV_VOLTAGE_3_3_V, 3300}, {DEV_VOLTAGE_5_0_V, 5000}};

const DEV_PART_RECORD& record_of(DEV_PART_ENUM part)
{
    return DEV_CATALOG::get().get_part(part);
}

const DEV_DEVICE_RECORD& record_of(DEV_DEVICE_ENUM device)
{
    return DEV_CATALOG::get().get_device(device);
}

// The whole text must match apart from case. Numbers arrive here as decimal text, so "484" matches
// a pin count of 484 but "0484" does not.
bool passes_filter(std::string_view filter, std::string_view value)
{
    return filter.empty() || gen_stricmp(filter, "Any") == 0 || gen_stricmp(filter, value) == 0;
}

// Classifies the step from one part to another. The direction matters: only the source's family
// record is asked which other families and which pin count changes it allows.
DEV_MIGRATION_STATUS migration_between(DEV_PART_ENUM from, DEV_PART_ENUM to)
{
    const DEV_PART_RECORD& source = record_of(from);
    const DEV_PART_RECORD& target = record_of(to);
    // Without the device test, an unknown part compared with itself would agree in package, family
    // and pin count and pass as a vertical migration.
    if (source.device == DEV_DEVICE_INVALID || target.device == DEV_DEVICE_INVALID || source.package != target.package)
        return DEV_MIGRATION_STATUS_INVALID;

    const DEV_FAMILY_RECORD& family = DEV_CATALOG::get().get_family(record_of(source.device).family);
    const DEV_FAMILY_ENUM target_family = record_of(target.device).family;
    const bool same_pins = source.pin_count == target.pin_count;
    // Across families the pin counts must be equal and the source's family must list the target's.
    // One family may list another without being listed by it, so swapping the arguments can change
    // the answer.
    if (target_family != record_of(source.device).family)
        return same_pins && std::ranges::count(family.tech_migration_families, target_family)
                   ? DEV_MIGRATION_STATUS_TECHNOLOGY
                   : DEV_MIGRATION_STATUS_INVALID;
    // A known part compared with itself also ends here; migration_is_valid relies on that.
    if (same_pins)
        return DEV_MIGRATION_STATUS_VERTICAL;
    // Same family and package but different pin counts, such as 484 and 672: allowed only where
    // the family has the trait.
    return family.traits.contains(DEV_FAMILY_TRAIT_HAS_TWINPAD_MIGRATION) ? DEV_MIGRATION_STATUS_TWINPAD
                                                                          : DEV_MIGRATION_STATUS_INVALID;
}

} // namespace

bool DEV_PART_MANAGER::exists_part_enum_by_string(std::string_view name) const
{
    return get_part_enum_by_string(name) != DEV_PART_INVALID;
}

DEV_PART_ENUM DEV_PART_MANAGER::get_part_enum_by_string(std::string_view name) const
{
    // The first record whose name matches wins.
    for (const auto& [part, record] : DEV_CATALOG::get().get_parts())
        if (gen_stricmp(record.name, name) == 0)
            return part;
    return DEV_PART_INVALID;
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_device_of(DEV_PART_ENUM part) const
{
    // The generic part is answered without a catalogue lookup. get_family_of does the same for the
    // generic device, so the generic part leads to the generic family without any record.
    return part == DEV_PART_GENERIC ? DEV_DEVICE_GENERIC : record_of(part).device;
}

DEV_FAMILY_ENUM DEV_PART_MANAGER::get_family_of(DEV_PART_ENUM part) const
{
    return get_family_of(get_device_of(part));
}

DEV_FAMILY_ENUM DEV_PART_MANAGER::get_family_of(DEV_DEVICE_ENUM device) const
{
    return device == DEV_DEVICE_GENERIC ? DEV_FAMILY_GENERIC : record_of(device).family;
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_base_device_of(DEV_DEVICE_ENUM device) const
{
    return record_of(device).base_device;
}

DEV_FAMILY_VARIANT_ENUM DEV_PART_MANAGER::get_family_variant_of(DEV_PART_ENUM part) const
{
    return record_of(part).variant;
}

DEV_SPEED_ENUM DEV_PART_MANAGER::get_speed_of(DEV_PART_ENUM part) const
{
    return record_of(part).speed;
}

DEV_TEMPERATURE_ENUM DEV_PART_MANAGER::get_temperature_grade_of(DEV_PART_ENUM part) const
{
    return record_of(part).temperature_grade;
}

int DEV_PART_MANAGER::get_lcell_count_of(DEV_PART_ENUM part) const
{
    // The cell count belongs to the die, hence the second lookup through the part's device; the
    // I/O count is stored with the part itself.
    return record_of(record_of(part).device).lcell_count;
}

int DEV_PART_MANAGER::get_io_count_of(DEV_PART_ENUM part) const
{
    return record_of(part).io_count;
}

bool DEV_PART_MANAGER::is_soc_device(DEV_DEVICE_ENUM device) const
{
    return record_of(device).is_soc;
}

bool DEV_PART_MANAGER::device_is_installed(DEV_DEVICE_ENUM device, DEV_PART_ENUM part) const
{
    // The flag sits on the part's record, so it says something about the device only when the part
    // is really made from that device.
    return record_of(part).device == device && record_of(part).make_device;
}

bool DEV_PART_MANAGER::test_part_trait_of(DEV_PART_ENUM part, DEV_PART_TRAIT_ENUM trait) const
{
    return record_of(part).traits.contains(trait);
}

bool DEV_PART_MANAGER::test_device_trait_of(DEV_DEVICE_ENUM device, DEV_DEVICE_TRAIT_ENUM trait) const
{
    return record_of(device).traits.contains(trait);
}

bool DEV_PART_MANAGER::trait_matches_test_value_for_all_parts_in_list(DEV_PART_TRAIT_ENUM trait, bool value,
                                                                      const DEV_PART_LIST& parts) const
{
    // An empty list gives true for either test value.
    return std::ranges::all_of(parts, [&](DEV_PART_ENUM part) { return test_part_trait_of(part, trait) == value; });
}

// Matches are added behind whatever the list already holds, and only the new ones are counted:
// with 2 entries present and 3 matches, the list ends with 5 and the answer is 3.
int DEV_PART_MANAGER::filter_part_list(DEV_PART_LIST* parts, std::string_view family, std::string_view package,
                                       std::string_view pin_count, std::string_view speed_grade, bool installed_only,
                                       bool usable_only) const
{
    // The family is compared as an enumerator and does not go through passes_filter, so the
    // wildcard rule of the other filters does not apply to it.
    const DEV_FAMILY_ENUM wanted_family = dstr_get_dev_family_enum_by_string(family);
    int count = 0;
    for (const auto& [part, record] : DEV_CATALOG::get().get_parts()) {
        if (get_family_of(part) != wanted_family || (installed_only && !record.make_device) ||
            (usable_only && record.traits.contains(DEV_PART_TRAIT_NOT_USABLE)))
            continue;
        // Pin count and speed grade are turned into text so that all three filters share one
        // comparison; a speed of 6 is matched by "6", not by "-6".
        if (passes_filter(package, record.package) && passes_filter(pin_count, gen_itoa(record.pin_count)) &&
            passes_filter(speed_grade, gen_itoa(record.speed))) {
            parts->push_back(part);
            ++count;
        }
    }
    return count;
}

int DEV_PART_MANAGER::get_uninstalled_migration_path(DEV_PART_ENUM part, DEV_PART_LIST* uninstalled) const
{
    // Unlike filter_part_list, this replaces the former contents, so the list's size is the
    // answer.
    uninstalled->clear();
    for (const auto& [target, record] : DEV_CATALOG::get().get_parts())
        if (!record.make_device && migration_between(part, target) != DEV_MIGRATION_STATUS_INVALID)
            uninstalled->push_back(target);
    return static_cast<int>(uninstalled->size());
}

bool DEV_PART_MANAGER::migration_is_valid(DEV_PART_ENUM part, const DEV_PART_LIST& targets, DEV_PART_LIST* illegal,
                                          DEV_PART_LIST* conflicting) const
{
    // Both outputs are emptied before the targets are read, so neither may be the same list as
    // `targets`.
    illegal->clear();
    conflicting->clear();
    DEV_PART_LIST legal;
    // The conditional selects the list to append to. Illegal targets are kept out of the second
    // pass, so no target is reported as both illegal and conflicting.
    for (const DEV_PART_ENUM target : targets)
        (migration_between(part, target) == DEV_MIGRATION_STATUS_INVALID ? *illegal : legal).push_back(target);

    for (const DEV_PART_ENUM target : legal) {
        const auto is_unrelated = [&](DEV_PART_ENUM other) {
            // The negation works because the invalid status is 0. One working direction is enough
            // for two targets to be compatible, as technology migration may be listed on one side
            // only.
            return !migration_between(target, other) && !migration_between(other, target);
        };
        // Each target also meets itself here, which never counts as a conflict because a legal
        // part migrates vertically to itself. If A and B are unrelated but C goes with both, A and
        // B are listed and C is not.
        if (std::ranges::any_of(legal, is_unrelated))
            conflicting->push_back(target);
    }
    return illegal->empty() && conflicting->empty();
}

unsigned DEV_PART_MANAGER::get_migration_status(DEV_PART_ENUM part, const DEV_PART_LIST& targets) const
{
    // The invalid status is 0 and so a neutral start for the OR below. An empty target list
    // therefore gives the same answer as an illegal target.
    unsigned status = DEV_MIGRATION_STATUS_INVALID;
    for (const DEV_PART_ENUM target : targets) {
        const DEV_MIGRATION_STATUS kind = migration_between(part, target);
        // One illegal target discards the bits gathered so far.
        if (kind == DEV_MIGRATION_STATUS_INVALID)
            return kind;
        // A vertical and a twinpad target together give 1 | 4 = 5.
        status |= kind;
    }
    return status;
}

DEV_VOLTAGE_ENUM DEV_OPERATING_CONDITIONS::get_default_voltage(DEV_PART_ENUM part)
{
    const int millivolts = record_of(part).core_millivolts;
    // A core voltage of 0 means that none is recorded. It has to be caught here, since the table
    // would turn it into DEV_VOLTAGE_0_V.
    return millivolts == 0 ? DEV_VOLTAGE_INVALID : voltage_mv_to_enum(millivolts);
}

std::pair<int, int> DEV_OPERATING_CONDITIONS::get_temperature_range(DEV_PART_ENUM part)
{
    switch (record_of(part).temperature_grade) {
    case DEV_TEMPERATURE_INDUSTRIAL: return {-40, 100};
    case DEV_TEMPERATURE_EXTENDED: return {-40, 125};
    // Every other grade gets this range, including the invalid grade of an unknown part.
    default: return {0, 85};
    }
}

DEV_TIMING_CORNER DEV_OPERATING_CONDITIONS::get_default_slow_timing_corner(DEV_PART_ENUM part)
{
    // Takes the hot end of the range, so an industrial part gives 100 degrees. The voltage comes
    // straight from the record, which keeps a level that has no enumerator.
    return {DEV_TIMING_MODEL_SLOW, record_of(part).core_millivolts, get_temperature_range(part).second};
}

DEV_VOLTAGE_ENUM DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(int millivolts)
{
    // Only exact levels match, without rounding: 1150 is found, 1120 is not.
    for (const auto& [voltage, level] : k_millivolts)
        if (level == millivolts)
            return voltage;
    return DEV_VOLTAGE_INVALID;
}

int DEV_OPERATING_CONDITIONS::voltage_enum_to_mv(DEV_VOLTAGE_ENUM voltage)
{
    for (const auto& [known, level] : k_millivolts)
        if (known == voltage)
            return level;
    // DEV_VOLTAGE_0_V also gives 0, so the result alone does not tell it from an unknown value.
    return 0;
}

int DEV_VOLTAGE_INFO::get_voltage(const DEV_PART_INFO* part_info, DEV_POWER_SUPPLY_ENUM supply)
{
    return part_info->get_millivolts(supply);
}
