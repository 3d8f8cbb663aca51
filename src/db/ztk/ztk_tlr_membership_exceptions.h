// The atoms that the fitter may rightly place without regard to their region membership.
#pragma once

#include <unordered_set>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
enum DEV_FAMILY_ENUM : int;

/// Those that a location, a carry chain or a packing assignment ties to something else.
std::unordered_set<const CDB_ATOM_NODE*> identify_ignore_membership_nodes(const CDB_ATOM_NETLIST* atom_netlist,
                                                                          DEV_FAMILY_ENUM base_family);
/// For an atom that the fit has put in the region `result_id`, or in none, against its membership.
bool is_known_ts_member_exception(const CDB_ATOM_NODE* atom, int result_id, DEV_FAMILY_ENUM base_family);
