// What the assembler takes for granted of the fit that it reads: its atoms stand on elements of the part that are of
// their kind, a pin's I/O standard is one that its pad supports, and its routing uses the part's own elements and
// connections and brings each routed signal from its driver. A database whose contents were changed behind a valid
// checksum need not hold to that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CDB_CHIP_DB_ENTRY;
class DEV_DIE_INFO;
class DEV_PAD_INFO;
struct ASMH_ROUTING_IN_USE;

// The check of a routing that reaches more than a few of the die's cells finds the drivers' places in one walk over the
// die's edges, for which a die that defers its routing elements adds them all, from the plan that an earlier question
// made of them. A routing of more nodes than the die has cells has the die add them before anything asks about one,
// which costs less than planning them and then adding the plan. The answers are the same either way.
void asmdrv_prepare_die_for_routing(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip);
// The same ahead of the fit's read, from the size of its netlist file alone, for a die that nothing else asks about
// meanwhile: a file large for the die, as that of a routing that reaches most of its cells is, has it add its routing
// elements and the edges that the check's walk wants added (DDKN_ROUTE_INFO::prepare_fanin_places).
void asmdrv_prepare_die_for_netlist_file(const DEV_DIE_INFO& die, std::uint64_t file_bytes);

// The first thing that the part cannot hold, as a sentence; none when the fit is sound. Without the pads, the I/O
// standards go unchecked.
std::optional<std::string> asmdrv_find_fit_fault(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip,
                                                 const DEV_PAD_INFO* pads = nullptr);
// The same, and of a sound fit whose drivers' places the walk found, the routing's elements in use for the routing
// selects; they are left empty otherwise.
std::optional<std::string> asmdrv_find_fit_fault(const DEV_DIE_INFO& die, const CDB_CHIP_DB_ENTRY& chip,
                                                 const DEV_PAD_INFO* pads, ASMH_ROUTING_IN_USE& in_use);
