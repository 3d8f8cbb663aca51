// Which atom of a preserved partition claims which location while earlier placements become constraints. A second
// claim of a location is a conflict: it is filed in the report and in messages, and decides which atoms lose their
// earlier placement. Those lose it when the monitor goes, after every atom has had its turn.
#pragma once

#include "platform/base/flat_map.h"
#include "platform/base/message.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NODE;
class DEV_DIE_INFO;
class FITCC_ZIC_CONSTRAINTS;

class FITCC_ZIC_PLACEMENT_MONITOR {
public:
    // The constraints stay the caller's; the atoms that lose their placement are removed from them. The table of
    // locations makes room at once for the claims expected, one for each atom at most.
    FITCC_ZIC_PLACEMENT_MONITOR(const BPM_BOUNDARY_PORT_MANAGER* bp_manager, FITCC_ZIC_CONSTRAINTS* new_constraints,
                                std::size_t expected_claims = 0);
    ~FITCC_ZIC_PLACEMENT_MONITOR();
    FITCC_ZIC_PLACEMENT_MONITOR(const FITCC_ZIC_PLACEMENT_MONITOR&) = delete;
    FITCC_ZIC_PLACEMENT_MONITOR& operator=(const FITCC_ZIC_PLACEMENT_MONITOR&) = delete;

    static constexpr std::uint32_t CURRENT_LOCATION = 0xFFFFFFFF;

    // True when the atom may keep its earlier placement at that location, by default its current one.
    bool claim_location(CDB_ATOM_NODE* atom, std::uint32_t location = CURRENT_LOCATION);
    // The same, for a caller that has looked up whether the location is composite.
    bool claim_site(CDB_ATOM_NODE* atom, std::uint32_t location, bool is_composite);
    // Asks the memory for where the claim of a location will be looked for, for a caller that claims many locations
    // far apart.
    void fetch_claim(std::uint32_t location) const { m_location_to_atom.fetch_home(location); }
    // A conflict between two atoms of types that may float was an error: the fit cannot go on.
    bool made_error() const { return m_error_on_conflict && m_top_error; }

private:
    bool keeps_routing(int partition) const;
    void report_error(std::uint32_t location, const CDB_ATOM_NODE* atom, int partition, const CDB_ATOM_NODE* holder,
                      int holder_partition);
    bool settle_by_routing(std::uint32_t location, CDB_ATOM_NODE* atom, int partition, CDB_ATOM_NODE* holder,
                           int holder_partition);
    void add_conflict_row(std::uint32_t location, const CDB_ATOM_NODE* atom, const CDB_ATOM_NODE* holder) const;
    void discard_atom(const CDB_ATOM_NODE* atom);

    const BPM_BOUNDARY_PORT_MANAGER* m_bp_manager;
    FITCC_ZIC_CONSTRAINTS* m_new_constraints;
    MSG_PTR m_top_error;
    MSG_PTR m_top_warning;
    const DEV_DIE_INFO* m_die_info;
    bool m_error_on_conflict;
    // The atom that holds each location: a claim for every kept atom, in one array rather than a node each.
    GEN_FLAT_MAP<std::uint32_t, CDB_ATOM_NODE*> m_location_to_atom;
    std::vector<CDB_ATOM_NODE*> m_atoms_to_discard;
};
