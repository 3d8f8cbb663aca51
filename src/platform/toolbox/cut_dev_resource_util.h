// Questions about the resources of the current device.
#pragma once

#include "platform/ids/dev_voltage.h"

#include <set>
#include <string>

enum CDB_MGR_PROGRAMMING_MODE_ENUM : int;

class CUT_DEV_RESOURCE_UTIL {
public:
    // Users count banks from 1.
    static std::string get_user_io_bank_name(int bank) { return std::to_string(bank + 1); }
    // The voltages at which a configuration device of that scheme can run.
    static std::set<DEV_VOLTAGE_ENUM> find_configuration_device_support_voltage(CDB_MGR_PROGRAMMING_MODE_ENUM mode);
};
