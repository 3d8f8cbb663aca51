#pragma once

class CDB_CHIP_DB_ENTRY;
class FPP_DESIGN;
class FPP_DEVICE;

namespace CIO {

// Gives each bank the voltage of the I/O standards of its placed pins. Two pins that disagree are an error.
bool set_chip_voltages(CDB_CHIP_DB_ENTRY* chip, const FPP_DESIGN* design, const FPP_DEVICE* device);

} // namespace CIO
