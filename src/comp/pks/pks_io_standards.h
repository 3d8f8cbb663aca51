// The default I/O standard and the voltages of the banks, from the assignments and the current device.
#pragma once

#include "platform/ids/dev_family.h"

class CDB_CHIP_DB_ENTRY;
class HDB_OPTION_INTERFACE;
class HDB_STRING_OPTION;

// The option is the project's default standard, and may be null.
void init_default_io_standard(CDB_CHIP_DB_ENTRY* chip, DEV_FAMILY_ENUM internal_family,
                              const HDB_STRING_OPTION* option);
// For a family in which the user assigns the voltages of the two banks.
void init_chip_bank_voltages(CDB_CHIP_DB_ENTRY* chip, const HDB_OPTION_INTERFACE* chip_options);
// Pins that a previous fit has placed keep theirs.
void set_default_io_standard_on_pins(CDB_CHIP_DB_ENTRY* cdb_chip);
