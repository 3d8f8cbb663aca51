// The voltage options of a design: the supply level that its assignments choose where a device offers two.
#pragma once

#include <unordered_map>

class CMP_FACADE;

enum DEV_VOLTAGE_OPTION_TYPE_ENUM : int {
    DEV_VOLTAGE_OPTION_TYPE_LEFT_TRANSCEIVERS = 0,
    DEV_VOLTAGE_OPTION_TYPE_RIGHT_TRANSCEIVERS = 1,
};

enum DEV_VOLTAGE_OPTION_ENUM : int {
    DEV_VOLTAGE_OPTION_LOW = 0,
    DEV_VOLTAGE_OPTION_HIGH = 1,
};

class CUT_VOLTAGE_UTIL {
public:
    // Adds the option of each type that the design assigns. False when there is no design to ask, or when an
    // assignment names no option; the options read before it stay.
    static bool
    read_voltage_options_from_acf(const CMP_FACADE* facade,
                                  std::unordered_map<DEV_VOLTAGE_OPTION_TYPE_ENUM, DEV_VOLTAGE_OPTION_ENUM>* options);
};
