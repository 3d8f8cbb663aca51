// The names under which the keypoints database knows the parts of a netlist: instance paths without entity names.
#pragma once

#include "platform/netlist/cdb_types.h"

#include <string>

class HDB_CMP_ACTION_PT_INSTANCE;

// Whether the project asks for the fitter's keypoints.
bool miu_is_kpt_database_enabled(const HDB_CMP_ACTION_PT_INSTANCE* cap_inst);

// Empty for a null name and for an atom without one.
std::string miu_get_kpt_instance_name(const HDB_INSTANCE_NAME* name);
std::string miu_get_kpt_instance_name(const CDB_ATOM_NODE* atom);
// The atom's primitive.
std::string miu_get_kpt_entity_name(const CDB_ATOM_NODE* atom);
// "pll|clk[1]"; the index is left out for a port of one bit.
std::string miu_get_kpt_pin_name(const CDB_ATOM_OTERM* output);
