// The assignments that join one signal of the netlist to another.
#pragma once

#include "platform/ids/acf_variable_type.h"
#include "platform/netlist/cdb_types.h"

#include <span>
#include <unordered_map>
#include <vector>

class HDB_OPTION;

class CUT_ACF_ASSIGNMENT_UTIL {
public:
    struct ASSIGNMENT {
        const CDB_ATOM_OTERM* source; // null unless it is one of the candidates
        const HDB_OPTION* option;
    };

    // The outputs among which the sources of assignments are looked for.
    explicit CUT_ACF_ASSIGNMENT_UTIL(std::span<const CDB_ATOM_OTERM* const> candidates);

    std::vector<ASSIGNMENT> get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, const CDB_ATOM_OTERM* target) const;

private:
    std::unordered_map<const HDB_INSTANCE_NAME*, const CDB_ATOM_OTERM*> m_candidate_by_name;
};
