// What the assembler takes for granted of the fit that it reads: its atoms stand on elements of the part that are of
// their kind, and its routing uses the part's own elements and connections. A database whose contents were changed
// behind a valid checksum need not hold to that.
#pragma once

#include <optional>
#include <string>

class CDB_CHIP_DB_ENTRY;
class DEV_DIE_INFO;

// The first thing that the part cannot hold, as a sentence; none when the fit is sound.
std::optional<std::string> asmdrv_find_fit_fault(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip);
