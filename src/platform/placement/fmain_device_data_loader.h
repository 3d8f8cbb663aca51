#pragma once

#include "platform/device/dev_types.h"

// Loads the kinds of data of the current device's die. Without a die, nothing is or can be loaded.
struct FMAIN_DEVICE_DATA_LOADER {
    static bool load_data(DEV_DIE_INFO_TYPE kind);
    static bool is_data_loaded(DEV_DIE_INFO_TYPE kind);
    static void destroy_data(DEV_DIE_INFO_TYPE kind);
};
