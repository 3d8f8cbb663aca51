// The current device: the one part that the process is compiling for.
#pragma once

#include "platform/device/dev_part_manager.h"

#include <memory>
#include <optional>

class DEV_BASIC_INFO;
class DEV_DEVICE;
class DTM_NODE;

class DMGR_UTILITY {
public:
    // Null when there is none. A device that was only chosen is derived here, when first asked for.
    static DEV_DEVICE* get_current_device();
    // Null too while the current device has only been chosen.
    static DEV_DEVICE* get_derived_device();
    // The part and the family of the current device, chosen or derived; invalid when there is none. Neither derives it.
    static DEV_PART_ENUM get_current_part();
    static DEV_FAMILY_ENUM get_current_family();
    // Replaces the current device. False, leaving none, for a part that is not installed.
    static bool create_device(DEV_PART_ENUM part);
    // The same for the family's installed part with the lowest number.
    static bool create_typical_device(DEV_FAMILY_ENUM family);
    // As those, but the device is derived only when get_current_device is first asked for it, so that a tool that
    // asks only which part it compiles for, and what the catalogue says of it, derives no die.
    static bool choose_device(DEV_PART_ENUM part);
    static bool choose_typical_device(DEV_FAMILY_ENUM family);
    // A device of the part, made as create_device makes one but left to the caller, current to nobody: a thread of
    // its own may derive what the device will be asked while the process goes on, and set_current_device then makes
    // it the current one. Null for a part that is not installed.
    static std::shared_ptr<DEV_DEVICE> make_device(DEV_PART_ENUM part);
    // Replaces the current device with one that make_device made.
    static void set_current_device(std::shared_ptr<DEV_DEVICE> device);
    static void destroy_device();
    // Leaves no device, as destroy_device, but hands the current one to the caller instead of freeing it.
    static std::shared_ptr<DEV_DEVICE> release_device();

    // A record of the caller's own for a device of the family, or for its typical one when `device` is not of the
    // family. Null when the family has no installed part.
    static std::unique_ptr<DEV_BASIC_INFO> create_basic_info(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device);
    static bool initialize_basic_info_to(DEV_BASIC_INFO* basic_info, DEV_DEVICE_ENUM device);
    static bool initialize_basic_info_to(DEV_BASIC_INFO* basic_info, DEV_PART_ENUM part);

    // Narrows the current device to the I/O pins that all of `parts` share, and records them as its migration chain.
    // False when a part is not installed.
    static bool migrate_device_to(const DEV_PART_LIST& parts);

    // The slow model is taken hot and the fast one cold. A voltage of 0 stands for the part's own.
    static DEV_TIMING_CORNER get_timing_corner_for_operating_conditions(DEV_PART_ENUM part, DEV_TIMING_MODEL_ENUM model,
                                                                        int millivolts, int min_celsius,
                                                                        int max_celsius);
    // Both are false without a current device. The first loads the default slow corner unless a corner is loaded.
    static bool load_timing_info();
    static bool load_timing_info_for_model(DEV_TIMING_MODEL_ENUM model, const DEV_TIMING_CORNER& corner);
    static std::optional<DEV_TIMING_CORNER> get_loaded_timing_corner(DEV_TIMING_MODEL_ENUM model);
    // Null without a current device.
    static const DTM_NODE* retrieve_dtm_root_node(bool fast_model = false);
    static const DTM_NODE* retrieve_dtm_root_node_for_model(DEV_TIMING_MODEL_ENUM model);
};
