// Derives the pads of a die and bonds them to the pins of a package. The role of a pin depends on the package alone, so
// that dies in the same package can stand in for each other.
#include "platform/device/description/dev_description.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pkg_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace {

// Only pins with the role IO can be bonded to a pad, and those left over when the pads run out
// become unconnected. The other roles are fixed by position and never reach a pad.
enum class PIN_ROLE { VCCIO, GROUND, VCCINT, CONFIGURATION, IO };

// Each run of this many pins starts with the bank's supply and a ground, and ends with a core supply.
constexpr int k_supply_period = 16;

struct IO_RULE_ROW {
    DEV_IO_RULE_ENUM rule;
    DEV_IO_RULE_CATEGORY_ENUM category;
    const char* description;
};

constexpr IO_RULE_ROW k_io_rules[] = {
    {DEV_IO_RULE_PIN_CAPACITY, DEV_IO_RULE_CATEGORY_CAPACITY,
     "Number of pins should not exceed the number of user I/O pads available."},
    {DEV_IO_RULE_ONE_PIN_PER_LOCATION, DEV_IO_RULE_CATEGORY_LOCATION, "A pad can have only one pin assigned to it."},
    {DEV_IO_RULE_LOCATION_SUPPORTS_PIN, DEV_IO_RULE_CATEGORY_LOCATION,
     "The location should be a user I/O, and the positive pad of a pair for a differential pin."},
    {DEV_IO_RULE_STANDARD_SUPPORTED, DEV_IO_RULE_CATEGORY_IO_PROPERTIES,
     "The device should support the requested I/O standard."},
    {DEV_IO_RULE_ONE_VCCIO_PER_BANK, DEV_IO_RULE_CATEGORY_VOLTAGE_COMPATIBILITY,
     "An I/O bank should not have competing VCCIO values."},
};

// Indexed by side number, so the entries must stay in the order left, bottom, right, top used for
// the sides.
constexpr DEV_PAD_BOOL_DATA_ENUM k_side_flags[DEV_NUM_SIDES] = {DEV_PAD_BOOL_IS_LEFT, DEV_PAD_BOOL_IS_BOTTOM,
                                                                DEV_PAD_BOOL_IS_RIGHT, DEV_PAD_BOOL_IS_TOP};

// The configuration pins take the last I/O positions of the last side.
std::vector<PIN_ROLE> roles_of_side(const DEV_FAMILY_DESCRIPTION& family, const DEV_PACKAGE_DESCRIPTION& package,
                                    int side)
{
    // Integer division drops a remainder: 146 pins on four sides give 36 positions each, and the
    // last two pins are never created.
    std::vector<PIN_ROLE> roles(package.pin_count / DEV_NUM_SIDES, PIN_ROLE::IO);
    std::size_t configuration_pins = side == DEV_SIDE_TOP ? family.configuration_pins.size() : 0;
    // Walking backwards lets the configuration pins claim the highest free positions first. With
    // 36 positions and a period of 16, supplies and grounds sit at 0, 1, 15, 16, 17, 31, 32 and
    // 33, so five configuration pins land on 35, 34, 30, 29 and 28. If the side has too few free
    // positions, the rest get no role.
    for (int position = static_cast<int>(roles.size()) - 1; position >= 0; --position) {
        const int phase = position % k_supply_period;
        if (phase <= 1 || phase == k_supply_period - 1) {
            roles[position] = phase == 0 ? PIN_ROLE::VCCIO : phase == 1 ? PIN_ROLE::GROUND : PIN_ROLE::VCCINT;
        } else if (configuration_pins > 0) {
            roles[position] = PIN_ROLE::CONFIGURATION;
            --configuration_pins;
        }
    }
    return roles;
}

// Shared by add_pins() and dev_count_user_ios(), so that the count given without a device agrees
// with the pins that are really bonded.
int count_bonded_pads(const std::vector<PIN_ROLE>& roles, int pad_count)
{
    return std::min(static_cast<int>(std::ranges::count(roles, PIN_ROLE::IO)), pad_count);
}

std::string pin_name(const DEV_PACKAGE_DESCRIPTION& package, int pin)
{
    // Zero ball columns means the pins are simply numbered, starting at 1.
    if (package.ball_columns == 0)
        return std::to_string(pin + 1);
    constexpr std::string_view k_row_letters = "ABCDEFGHJKLMNPRTUVWY"; // without those that look like digits
    // The 20 letters name rows 0 to 19, and each later round puts one more letter in front. With
    // 22 columns, pin 445 is in row 20, column 5: rounds is 1 and the row letter starts over,
    // which gives AA6. A single prefix letter reaches up to row 419.
    const std::size_t row = pin / package.ball_columns, rounds = row / k_row_letters.size();
    return fmt::format("{}{}{}", rounds ? k_row_letters.substr(rounds - 1, 1) : "",
                       k_row_letters[row % k_row_letters.size()], pin % package.ball_columns + 1);
}

using PAD_FLAGS = DEV_PAD_FLAGS;

// The flags that a pad of the side starts with, the positive pad of a pair or the other.
PAD_FLAGS starting_flags(int side, bool is_positive)
{
    PAD_FLAGS flags;
    for (const auto flag :
         {k_side_flags[side], DEV_PAD_BOOL_IS_USER_IO, DEV_PAD_BOOL_IS_IO_PAD, DEV_PAD_BOOL_IS_GENERAL_PURPOSE,
          DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_IN_BUFFER, DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_OUT_BUFFER,
          DEV_PAD_BOOL_IS_LVDS_RX, DEV_PAD_BOOL_IS_LVDS_TX})
        flags.set_bool_data(flag);
    // These start out false; bond() turns the bonded flag on for the pads that get a pin.
    for (const auto flag : {DEV_PAD_BOOL_IS_BONDED, DEV_PAD_BOOL_IS_OCTRUP_PAD, DEV_PAD_BOOL_IS_OCTRDN_PAD})
        flags.set_bool_data(flag, false);
    flags.set_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE, is_positive);
    return flags;
}

// Keeps references to the descriptions and to the device's pad and package data, so all of them
// must outlive the builder.
class PACKAGE_BUILDER {
public:
    PACKAGE_BUILDER(const DEV_FAMILY_DESCRIPTION& family, const DEV_PACKAGE_DESCRIPTION& package, DEV_DEVICE& device)
        : m_family(family), m_description(package), m_pads(*device.get_pad_info()), m_package(*device.get_pkg_info())
    {
        for (int side = 0; side < DEV_NUM_SIDES; ++side)
            for (const bool is_positive : {false, true})
                m_starting_flags[side][is_positive] = starting_flags(side, is_positive);
    }

    void build(const DEV_IO_RING& ring)
    {
        add_standards_and_rules();
        for (int side = 0; side < DEV_NUM_SIDES; ++side) {
            // Taken before the side's pads are added, so it is the id of the side's first pad.
            // add_pins() counts on the ids following each other from there, and on the pads
            // existing before they are bonded.
            const int first_pad = m_pads.get_number_of_pads();
            for (const DEV_GLOBAL_ID io : ring.blocks[side])
                add_pad(io, ring.site_offsets, side);
            add_pins(side, first_pad, static_cast<int>(ring.blocks[side].size()));
        }
    }

private:
    void add_standards_and_rules();
    void add_pad(DEV_GLOBAL_ID io, const std::vector<DEV_GLOBAL_ID>& site_offsets, int side);
    void add_pins(int side, int first_pad, int pad_count);
    void bond(int pin_id, DEV_PAD& pad);
    void give_functions(DEV_PAD& pad, int side, int position) const;

    const DEV_FAMILY_DESCRIPTION& m_family;
    const DEV_PACKAGE_DESCRIPTION& m_description;
    DEV_PAD_INFO& m_pads;
    DEV_PKG_INFO& m_package;
    // Copied into each pad whole: each flag set on its own searches the pad's tree and balances it again.
    std::array<std::array<PAD_FLAGS, 2>, DEV_NUM_SIDES> m_starting_flags;
};

void PACKAGE_BUILDER::add_standards_and_rules()
{
    m_pads.set_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT, DEV_NUM_SIDES);
    m_pads.set_int_data(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD, m_family.default_io_standard);
    for (const DEV_IO_STANDARD_DESC& standard : m_family.io_standards)
        m_pads.describe_io_standard(standard.get_io_standard_enum()) = standard;

    for (const IO_RULE_ROW& row : k_io_rules) {
        DEV_IO_RULE& rule = m_pads.add_io_rule(row.rule);
        // The unary plus turns the enum into an integer that fmt can pad to three digits, so a
        // value of 7 gives IO_007.
        rule.set_string_data(DEV_IO_RULE_STRING_ID, fmt::format("IO_{:03}", +row.rule));
        rule.set_string_data(DEV_IO_RULE_STRING_DESCRIPTION, row.description);
        rule.set_int_data(DEV_IO_RULE_INT_CATEGORY, row.category);
        rule.set_int_data(DEV_IO_RULE_INT_SEVERITY, DEV_IO_RULE_SEVERITY_CRITICAL);
        rule.set_int_data(DEV_IO_RULE_INT_AREA, DEV_IO_RULE_AREA_IO);
    }
}

// The pad is the block's first site. Its sites are found from their offsets, as the die makes a repeated block's
// copies when first asked about them.
void PACKAGE_BUILDER::add_pad(DEV_GLOBAL_ID io, const std::vector<DEV_GLOBAL_ID>& site_offsets, int side)
{
    // The first offset decides which site the pad stands for, and front() on an empty vector is
    // undefined.
    INTERNAL_ASSERT(!site_offsets.empty());
    DEV_PAD& pad = m_pads.add_pad(io + site_offsets.front());
    const int id = pad.get_id();
    // The block and every one of its sites lead to the same pad. For block 100 with offsets 1 and
    // 2, the pad is created at 101, and 100, 101 and 102 are all attached to it.
    m_pads.attach_to_pad(io, id);
    for (const DEV_GLOBAL_ID offset : site_offsets)
        m_pads.attach_to_pad(io + offset, id);

    // Polarity and partner come from the id alone, and the arithmetic takes cells of two: pad 6 is
    // positive with partner 7, and 7 points back to 6. Ids run on from side to side, so each side
    // needs whole cells to keep a pair within one bank.
    const bool is_positive = id % DEV_IOS_PER_CELL == 0;
    // Replaces the pad's flags as a whole, so it has to come before any flag is set singly, as
    // bond() and give_functions() do later.
    static_cast<PAD_FLAGS&>(pad) = m_starting_flags[side][is_positive];
    pad.set_int_data(DEV_PAD_INT_PARTNER_PAD_ID, is_positive ? id + 1 : id - 1);
    pad.set_int_data(DEV_PAD_INT_IO_BANK_ID, side);
    // Pads that the package has no pin for keep this value; bond() overwrites it for the others.
    pad.set_int_data(DEV_PAD_INT_PIN_ID, DEV_ILLEGAL_PIN_ID);
    pad.set_string_data(DEV_PAD_STRING_TYPE_NAME, "IO");
    pad.set_string_data(DEV_PAD_STRING_ICD_NAME, fmt::format("PAD{}", id));
}

void PACKAGE_BUILDER::add_pins(int side, int first_pad, int pad_count)
{
    const std::vector<PIN_ROLE> roles = roles_of_side(m_family, m_description, side);
    const int bonded_pads = count_bonded_pads(roles, pad_count);
    // Rounded up, so that an odd number of bonded pads still has a cell for its last, single pad.
    const int cells = pad_count / DEV_IOS_PER_CELL, bonded_cells = (bonded_pads + 1) / DEV_IOS_PER_CELL;
    int ios = 0, configuration_pins = 0;
    for (const PIN_ROLE role : roles) {
        // The number of pins so far is the index of the new one, so names run on across the sides.
        const int pin_id = m_package.add_pin(pin_name(m_description, m_package.get_number_of_pins()));
        DEV_PIN& pin = m_package.edit_pin(pin_id);
        const auto make_pin = [&](const std::string& type, std::initializer_list<DEV_PIN_BOOL_DATA_ENUM> flags,
                                  bool in_bank) {
            pin.set_string_data(DEV_PIN_STRING_TYPE_NAME, type);
            for (const DEV_PIN_BOOL_DATA_ENUM flag : flags)
                pin.set_bool_data(flag);
            if (in_bank)
                pin.set_int_data(DEV_PIN_INT_IO_BANK_ID, side);
        };

        // Bank names count from 1 while the bank id is the side itself: side 0 has VCCIO1 and bank
        // id 0.
        if (role == PIN_ROLE::VCCIO) {
            make_pin(fmt::format("VCCIO{}", side + 1), {DEV_PIN_BOOL_IS_VCC, DEV_PIN_BOOL_IS_VCCIO}, true);
        } else if (role == PIN_ROLE::GROUND) {
            make_pin("GND", {DEV_PIN_BOOL_IS_GND}, false);
        } else if (role == PIN_ROLE::VCCINT) {
            make_pin("VCCINT", {DEV_PIN_BOOL_IS_VCC}, false);
        } else if (role == PIN_ROLE::CONFIGURATION) {
            // roles_of_side() hands out at most as many of these roles as there are names, so the
            // index stays in range. Names are used in ascending pin order, the first at the lowest
            // position.
            make_pin(m_family.configuration_pins[configuration_pins++], {DEV_PIN_BOOL_IS_DEDICATED_PROGRAMMING}, true);
        } else if (ios == bonded_pads) {
            make_pin("NC", {}, false);
        } else {
            // A small package takes whole pairs, spread evenly along the side.
            const int cell = ios / DEV_IOS_PER_CELL * cells / bonded_cells;
            DEV_PAD& pad = *m_pads.get_pad(first_pad + cell * DEV_IOS_PER_CELL + ios % DEV_IOS_PER_CELL);
            make_pin("IO", {DEV_PIN_BOOL_IS_BONDED_TO_IO}, true);
            bond(pin_id, pad);
            // The position passed on counts the side's bonded I/O pins, not its pads, so a
            // function stays on the same package pin whichever pad the die puts there.
            give_functions(pad, side, ios++);
        }
    }
}

// Records the link on both ends, and the pin's list of pads is replaced by this one pad. The pin
// must already have its name, since the pad's user name is built from it.
void PACKAGE_BUILDER::bond(int pin_id, DEV_PAD& pad)
{
    DEV_PIN& pin = m_package.edit_pin(pin_id);
    pin.pad_ids = {pad.get_id()};
    pad.set_bool_data(DEV_PAD_BOOL_IS_BONDED);
    pad.set_int_data(DEV_PAD_INT_PIN_ID, pin_id);
    pad.set_string_data(DEV_PAD_STRING_USER_NAME, "PIN_" + pin.get_string_data(DEV_PIN_STRING_USER_PIN_NAME));
}

void PACKAGE_BUILDER::give_functions(DEV_PAD& pad, int side, int position) const
{
    // The search goes on after a match: flags of several functions at one position add up, while
    // the last one's name remains.
    for (const DEV_PAD_FUNCTION& function : m_family.pad_functions) {
        if (function.bank != side || function.position != position)
            continue;
        pad.set_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME, function.name);
        for (const DEV_PAD_BOOL_DATA_ENUM flag : function.flags)
            pad.set_bool_data(flag);
        // Runs after the function's own flags are set, so the flags cleared here stay cleared even
        // if the function lists them.
        if (function.is_vref()) {
            pad.set_string_data(DEV_PAD_STRING_VREF_NAME, function.name);
            pad.set_int_data(DEV_PAD_INT_FORCED_VREF, 1);
            // A reference voltage is no I/O, so its pad is no half of a differential pair either.
            for (const auto flag : {DEV_PAD_BOOL_IS_USER_IO, DEV_PAD_BOOL_IS_IO_PAD, DEV_PAD_BOOL_IS_GENERAL_PURPOSE,
                                    DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE})
                pad.set_bool_data(flag, false);
        }
    }
}

} // namespace

// Pads and pins are added to what the device holds, so this is meant to run once for a device.
void dev_derive_pads_and_package(const DEV_FAMILY_DESCRIPTION& family, const DEV_PACKAGE_DESCRIPTION& package,
                                 const DEV_IO_RING& ring, DEV_DEVICE& device)
{
    PACKAGE_BUILDER(family, package, device).build(ring);
}

// Works from the descriptions alone, without building a device. It matches the built result as
// long as the die's pad count for a side equals the number of blocks in that side of the ring.
int dev_count_user_ios(const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die,
                       const DEV_PACKAGE_DESCRIPTION& package)
{
    int count = 0;
    for (int side = 0; side < DEV_NUM_SIDES; ++side) {
        const int bonded_pads = count_bonded_pads(roles_of_side(family, package, side), die.get_pad_count(side));
        count += bonded_pads;
        // The condition counts as 0 or 1. With 28 bonded pads, a reference voltage at position 5
        // lowers the side to 27, while one at position 30 is never bonded and takes nothing away.
        // Two such entries at the same position would be subtracted twice.
        for (const DEV_PAD_FUNCTION& function : family.pad_functions)
            count -= function.bank == side && function.position < bonded_pads && function.is_vref();
    }
    return count;
}
