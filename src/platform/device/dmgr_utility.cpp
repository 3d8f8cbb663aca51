/*
 * Holds the one current device of the process in a function-local static, together with a part
 * that is only chosen, one spare device and the loaded timing corners. Choosing stores just the
 * part, and get_current_device turns it into a device at the first request. Questions about
 * another part go through look_at_device, which leaves its device as the spare, so that creating
 * the same part next takes it over instead of deriving it again. Replacing the current device
 * resets the whole state, loaded corners included, so corners are loaded after the device is in
 * place.
 */
#include "platform/device/dmgr_utility.h"

#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_device.h"
#include "platform/device/dloc_translator.h"

namespace {

// At most one of `current` and `chosen` is set, because each function that sets either one goes
// through destroy_device first.
struct DEVICES {
    std::shared_ptr<DEV_DEVICE> current;
    DEV_PART_ENUM chosen = DEV_PART_INVALID; // the part of a current device that is yet to be derived
    std::shared_ptr<DEV_DEVICE> spare;       // the last one that was asked about without being current
    // Indexed by the timing model; access is through at(), which throws for a model beyond the two
    // slots.
    std::array<std::optional<DEV_TIMING_CORNER>, 2> loaded_corners;
};

DEVICES& devices()
{
    static DEVICES s_devices;
    return s_devices;
}

// A null device matches no part, not even DEV_PART_INVALID.
bool is_part(const std::shared_ptr<DEV_DEVICE>& device, DEV_PART_ENUM part)
{
    return device && device->get_basic_info()->get_part_enum() == part;
}

bool is_installed(DEV_PART_ENUM part)
{
    return static_cast<bool>(DEV_CATALOG::get().get_part(part).make_device);
}

// Deriving a large die takes a while, and part selection asks about a part just before it creates it.
const std::shared_ptr<DEV_DEVICE>& look_at_device(DEV_PART_ENUM part)
{
    // The chosen part is derived into `current` here; otherwise it would be made as the spare and
    // the choice would still be pending. With nothing chosen, `chosen` is DEV_PART_INVALID, which
    // the first test keeps from matching.
    if (part != DEV_PART_INVALID && devices().chosen == part)
        DMGR_UTILITY::get_current_device();
    if (is_part(devices().current, part))
        return devices().current;
    if (!is_part(devices().spare, part))
        devices().spare = DMGR_UTILITY::make_device(part);
    // The reference is to the slot itself, so a later look at another part changes what it reads.
    // Copy the pointer to keep the device.
    return devices().spare;
}

DEV_PART_ENUM first_installed_part(auto accepts_device)
{
    // The order of get_parts decides which part counts as typical when several are accepted.
    for (const auto& [part, record] : DEV_CATALOG::get().get_parts())
        if (record.make_device && accepts_device(record.device))
            return part;
    return DEV_PART_INVALID;
}

DEV_PART_ENUM first_part_of(DEV_DEVICE_ENUM device)
{
    return first_installed_part([&](DEV_DEVICE_ENUM other) { return other == device; });
}

DEV_PART_ENUM first_part_of(DEV_FAMILY_ENUM family)
{
    return first_installed_part(
        [&](DEV_DEVICE_ENUM device) { return DEV_PART_MANAGER().get_family_of(device) == family; });
}

} // namespace

DEV_DEVICE* DMGR_UTILITY::get_current_device()
{
    // The part is passed by value, so it survives the reset in create_device. That reset also
    // clears the choice, so a derivation that yields null is not tried again.
    if (devices().chosen != DEV_PART_INVALID) [[unlikely]]
        create_device(devices().chosen);
    return devices().current.get();
}

DEV_DEVICE* DMGR_UTILITY::get_derived_device()
{
    return devices().current.get();
}

DEV_PART_ENUM DMGR_UTILITY::get_current_part()
{
    if (devices().chosen != DEV_PART_INVALID)
        return devices().chosen;
    return devices().current ? devices().current->get_basic_info()->get_part_enum() : DEV_PART_INVALID;
}

DEV_FAMILY_ENUM DMGR_UTILITY::get_current_family()
{
    if (devices().chosen != DEV_PART_INVALID)
        return DEV_PART_MANAGER().get_family_of(devices().chosen);
    return devices().current ? devices().current->get_basic_info()->get_family_enum() : DEV_FAMILY_INVALID;
}

bool DMGR_UTILITY::create_device(DEV_PART_ENUM part)
{
    // Taken out before destroy_device, which would clear it. Looking at a part and then creating
    // it therefore makes one device, not two.
    std::shared_ptr<DEV_DEVICE> spare = std::move(devices().spare);
    destroy_device();
    devices().current = is_part(spare, part) ? std::move(spare) : DMGR_UTILITY::make_device(part);
    return devices().current != nullptr;
}

std::shared_ptr<DEV_DEVICE> DMGR_UTILITY::make_device(DEV_PART_ENUM part)
{
    const DEV_PART_RECORD& record = DEV_CATALOG::get().get_part(part);
    return record.make_device ? record.make_device() : nullptr;
}

void DMGR_UTILITY::set_current_device(std::shared_ptr<DEV_DEVICE> device)
{
    // The parameter holds its own share, so the reset can't free the device even if it was the
    // current one.
    destroy_device();
    devices().current = std::move(device);
}

bool DMGR_UTILITY::create_typical_device(DEV_FAMILY_ENUM family)
{
    return create_device(first_part_of(family));
}

bool DMGR_UTILITY::choose_device(DEV_PART_ENUM part)
{
    // Unlike create_device, this puts the spare back for the later derivation. A part that is not
    // installed loses the spare along with the current device.
    std::shared_ptr<DEV_DEVICE> spare = std::move(devices().spare);
    destroy_device();
    if (!is_installed(part))
        return false;
    devices().spare = std::move(spare);
    devices().chosen = part;
    return true;
}

bool DMGR_UTILITY::choose_typical_device(DEV_FAMILY_ENUM family)
{
    return choose_device(first_part_of(family));
}

void DMGR_UTILITY::destroy_device()
{
    devices() = {};
}

std::shared_ptr<DEV_DEVICE> DMGR_UTILITY::release_device()
{
    // A device that was only chosen is not derived for this: the result is null and the choice is
    // dropped.
    std::shared_ptr<DEV_DEVICE> device = std::move(devices().current);
    destroy_device();
    return device;
}

std::unique_ptr<DEV_BASIC_INFO> DMGR_UTILITY::create_basic_info(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device)
{
    auto basic_info = std::make_unique<DEV_BASIC_INFO>(family, device);
    const bool is_of_family = DEV_PART_MANAGER().get_family_of(device) == family;
    // A device of the family without an installed part gives DEV_PART_INVALID; the family's
    // typical part is not tried in its place.
    const DEV_PART_ENUM part = is_of_family ? first_part_of(device) : first_part_of(family);
    return initialize_basic_info_to(basic_info.get(), part) ? std::move(basic_info) : nullptr;
}

bool DMGR_UTILITY::initialize_basic_info_to(DEV_BASIC_INFO* basic_info, DEV_DEVICE_ENUM device)
{
    return initialize_basic_info_to(basic_info, first_part_of(device));
}

bool DMGR_UTILITY::initialize_basic_info_to(DEV_BASIC_INFO* basic_info, DEV_PART_ENUM part)
{
    const std::shared_ptr<DEV_DEVICE>& device = look_at_device(part);
    // The caller's record is left as it was when there is no device to copy from.
    if (device)
        *basic_info = *device->get_basic_info();
    return device != nullptr;
}

bool DMGR_UTILITY::migrate_device_to(const DEV_PART_LIST& parts)
{
    DEV_DEVICE* current = get_current_device();
    if (!current || !current->get_pkg_info())
        return false;
    // There is only one spare slot, so looking at the second part would free the first part's
    // device while `members` still points to it. These shares keep all of them until migrate_to
    // returns.
    std::vector<std::shared_ptr<DEV_DEVICE>> kept_alive;
    std::vector<const DEV_DEVICE*> members;
    for (const DEV_PART_ENUM part : parts) {
        const DEV_DEVICE* member = kept_alive.emplace_back(look_at_device(part)).get();
        // Leaving here comes before migrate_to, so one unusable part leaves the current device as
        // it was.
        if (!member || !member->get_pkg_info())
            return false;
        members.push_back(member);
    }
    current->migrate_to(members);
    return true;
}

DEV_TIMING_CORNER DMGR_UTILITY::get_timing_corner_for_operating_conditions(DEV_PART_ENUM part,
                                                                           DEV_TIMING_MODEL_ENUM model, int millivolts,
                                                                           int min_celsius, int max_celsius)
{
    // For a part with core_millivolts of 1100, the slow model with 0 mV and a range of 0 to 85
    // gives 1100 mV at 85 degrees; the fast model gives 1100 mV at 0 degrees.
    return {model, millivolts > 0 ? millivolts : DEV_CATALOG::get().get_part(part).core_millivolts,
            model == DEV_TIMING_MODEL_SLOW ? max_celsius : min_celsius};
}

bool DMGR_UTILITY::load_timing_info()
{
    const DEV_DEVICE* device = get_current_device();
    if (!device)
        return false;
    const DEV_PART_ENUM part = device->get_basic_info()->get_part_enum();
    // A slow corner that was loaded explicitly is kept; a loaded fast corner doesn't count.
    return get_loaded_timing_corner(DEV_TIMING_MODEL_SLOW) ||
           load_timing_info_for_model(DEV_TIMING_MODEL_SLOW,
                                      DEV_OPERATING_CONDITIONS::get_default_slow_timing_corner(part));
}

bool DMGR_UTILITY::load_timing_info_for_model(DEV_TIMING_MODEL_ENUM model, const DEV_TIMING_CORNER& corner)
{
    // This also derives a chosen device before the corner is stored. Stored earlier, the corner
    // would be wiped by the reset in create_device.
    if (!get_current_device())
        return false;
    devices().loaded_corners.at(model) = corner;
    return true;
}

std::optional<DEV_TIMING_CORNER> DMGR_UTILITY::get_loaded_timing_corner(DEV_TIMING_MODEL_ENUM model)
{
    return devices().loaded_corners.at(model);
}

const DTM_NODE* DMGR_UTILITY::retrieve_dtm_root_node(bool fast_model)
{
    return retrieve_dtm_root_node_for_model(fast_model ? DEV_TIMING_MODEL_FAST : DEV_TIMING_MODEL_SLOW);
}

const DTM_NODE* DMGR_UTILITY::retrieve_dtm_root_node_for_model(DEV_TIMING_MODEL_ENUM model)
{
    const DEV_DEVICE* device = get_current_device();
    // The loaded corner plays no part here; the model alone picks the delays.
    return device ? &device->get_delays(model) : nullptr;
}

const DLOC_TRANSLATOR* dloc_get_translator(DEV_PART_ENUM part)
{
    // The device may be the spare, which the next look at another part replaces.
    const std::shared_ptr<DEV_DEVICE>& device = look_at_device(part);
    return device ? device->get_translator() : nullptr;
}
