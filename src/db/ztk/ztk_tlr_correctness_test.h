// A self-test of a finished fit against the region assignments: each region has the size, origin and parent that were
// asked for, and each atom lies in its own region and in no unrelated reserved one. Findings go to the debug channel.
#pragma once

#include "platform/project/tsu_region.h"

class ZTK_TLR_CORRECTNESS_TEST {
public:
    /// True when the test passes, or cannot be made.
    bool work() const;

    /// Without `relative`, whether the region overlaps the atom. With it, whether the region covers all of the atom,
    /// or all of it that lies in the parent when there is one.
    static bool check_atom_tlr_pair(const TSU_RECT& atom, const TSU_RECT& region, const std::optional<TSU_RECT>& parent,
                                    bool relative);
    /// Whether the reserved region is the atom's region or encloses it.
    static bool is_in_allowed_reserved_list(const TSU_REGION_MANAGER& regions, int atom_region, int reserved_region);
    /// The same for a reservation that keeps out only the logic of the reserved region's parent.
    static bool is_in_allowed_lim_reserved_list(const TSU_REGION_MANAGER& regions, int atom_region,
                                                int reserved_region);
};
