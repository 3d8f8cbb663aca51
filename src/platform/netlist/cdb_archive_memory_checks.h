// The checks of the memories' parameters that a netlist's database must keep sound as it is read. Each refuses a
// damaged file with the error of its kind. Each is handed the parameters that the file gives an atom, which hold none
// of its type's defaults.
#pragma once

#include "platform/netlist/cdb_atom_netlist.h"

#include <span>

// The slices of one logical memory agree on its size. The ports of a memory of two widths see it in words of their
// own, so across ports only the number of bits is the same.
void cdb_check_logical_memories(std::span<const CGA_PARAMETERS::ENTRIES* const> memories);

// Whether the checks of memories have anything of the atom's to look at: the slices of a port, or a parameter of its
// ports. Most atoms are no memory, and this is asked of each as soon as it is read, while its few parameters are still
// in the cache, so that the checks pass over the memories alone rather than over every atom of a netlist that has long
// left the cache.
bool cdb_stores_memory_parameters(const CGA_PARAMETERS::ENTRIES& stored);

// What the assembler reads of a memory's ports: the words of each lie in order, the contents hold each bit of each
// word of the port that they are seen through, and each address bit is on a pin of the address, which counts the
// bits of a 32-bit number.
void cdb_check_memory_ports(const CDB_ATOM_NODE& atom, const CGA_PARAMETERS::ENTRIES& stored);
