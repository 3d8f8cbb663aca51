// Checks of a whole netlist. Each posts an error for every fault that it finds, and answers whether it found none.
#pragma once

#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <string>
#include <vector>

bool cut_check_duplicate_atom_names(const CDB_ATOM_NETLIST* netlist);
bool cut_check_duplicate_oterm_names(const CDB_ATOM_NETLIST* netlist);
// Every atom has a name, and every connection stays inside the netlist.
bool cut_legality_check_atom_netlist(const CDB_ATOM_NETLIST* netlist);
// Every atom that is marked as a latch is a look-up table that reads its own output.
bool cut_sanity_check_latch_info(const CDB_ATOM_NETLIST* netlist);
// The errors that it posts, in its order, for a caller that checks beside other work and posts them later: the check
// only reads the netlist.
std::vector<std::string> cut_find_insane_latches(const CDB_ATOM_NETLIST* netlist);

// For trying the first check out: gives the second atom the name of the first.
void cut_create_duplicate_atom_names(CDB_ATOM_NETLIST* netlist);

// Flags the names of the atom and of its outputs, and the groups that they belong to.
void cut_add_flag_to_all_atom_names(const CDB_ATOM_NODE* atom, std::uint32_t flag);
// The same for one name that the caller has, which may be null.
void cut_add_flag_to_name_and_group(HDB_INSTANCE_NAME* name, std::uint32_t flag);
