// What the assembler takes for granted of the fit that it reads: its atoms stand on elements of the part that are of
// their kind, a pin's I/O standard is one that its pad supports, and its routing uses the part's own elements and
// connections and brings each routed signal from its driver. A database whose contents were changed behind a valid
// checksum need not hold to that.
#pragma once

#include <optional>
#include <string>

class CDB_CHIP_DB_ENTRY;
class DEV_DIE_INFO;
class DEV_PAD_INFO;

// The first thing that the part cannot hold, as a sentence; none when the fit is sound. Without the pads, the I/O
// standards go unchecked.
std::optional<std::string> asmdrv_find_fit_fault(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip,
                                                 const DEV_PAD_INFO* pads = nullptr);
