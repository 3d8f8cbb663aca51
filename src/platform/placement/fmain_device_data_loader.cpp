/*
 * Forwards each request to the die of the current device, which is looked up afresh on every call,
 * so a change of device takes effect at once.
 */
#include "platform/placement/fmain_device_data_loader.h"

#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"

// Null when there is no current device or when the device gives no die.
static DEV_DIE_INFO* current_die()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_die_info() : nullptr;
}

bool FMAIN_DEVICE_DATA_LOADER::load_data(DEV_DIE_INFO_TYPE kind)
{
    return current_die() && current_die()->load_data(kind);
}

bool FMAIN_DEVICE_DATA_LOADER::is_data_loaded(DEV_DIE_INFO_TYPE kind)
{
    return current_die() && current_die()->is_data_loaded(kind);
}

void FMAIN_DEVICE_DATA_LOADER::destroy_data(DEV_DIE_INFO_TYPE kind)
{
    if (DEV_DIE_INFO* die = current_die())
        die->destroy_data(kind);
}
