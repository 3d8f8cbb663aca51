// The parameters of transceiver atoms that follow from others. A value that cannot be had is posted as an error.
#pragma once

#include "platform/ids/dev_power_supply.h"
#include "platform/ids/dev_voltage.h"
#include "platform/netlist/cdb_types.h"

// The channels of the first generation, each with a clock multiplier of its own.
class CUT_ATOM_DKN_CDR_TX {
public:
    // A channel is 8, 10, 16 or 20 bits wide.
    static bool check_parameters(const CDB_ATOM_NODE* atom);
};

class CUT_ATOM_DKN_CDR_RX : public CUT_ATOM_DKN_CDR_TX {
public:
    // Unless the data rate is given, a word arrives with each cycle of the reference clock.
    static void set_parameters(CDB_ATOM_NODE* atom);
};

class CUT_PLL_SETTINGS_BUILDER_UTIL {
public:
    // Sets the dividers of a transceiver PLL from its two frequencies, when both are given, and its base data rate.
    static bool set_pll_parameters(CDB_ATOM_NODE* atom);
    // The dividers of all such PLLs, as debug lines.
    static void debug_dump(const CDB_CHIP_DB_ENTRY* chip);
};

class CUT_HALVERNV_HSSI_PMA_UTIL {
public:
    // An atom with a base data rate runs at that rate over its local divider, unless its own rate is given.
    static void set_derived_parameters(CDB_ATOM_NODE* atom);
    // The current part runs the supply at that voltage.
    static bool is_hardcoded_voltage_value_supported_by_part(DEV_POWER_SUPPLY_ENUM supply, DEV_VOLTAGE_ENUM voltage);
};

class CUT_HSSI_PARAMETER_SOLVER {
public:
    explicit CUT_HSSI_PARAMETER_SOLVER(const CDB_CHIP_DB_ENTRY* chip) : m_chip(chip) {}

    // Hands the base data rate on from each atom that has one to the PMA atoms that it drives, and so on.
    void solve() const;

private:
    const CDB_CHIP_DB_ENTRY* m_chip;
};
