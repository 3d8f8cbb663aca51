#pragma once

#include <vector>

class CDB_ATOM_NODE;
class FITCC_PLACEMENT_DIRECTOR;

// The separation flow, which keeps secured placement regions physically and electrically apart. A project that has such
// regions cannot be fitted so far.
class FITCC_FSDA_UTILITY {
public:
    // Made for the live environment, which destroys it.
    static FITCC_FSDA_UTILITY* get_instance(bool recreate);
    static void destroy();

    bool is_fsda_compile() const { return m_is_fsda_compile; }

    // Checks the assignments of the secured regions and their partitions, and with `fixup` mends what it can.
    bool check_and_fixup_tlr_assignments(bool fixup) const;
    // Keeps the atoms of one I/O in one secured region; false when they lie in several. The director may be null.
    bool move_io_group_to_secure_region(const std::vector<CDB_ATOM_NODE*>& group, bool move,
                                        FITCC_PLACEMENT_DIRECTOR* director) const;

private:
    FITCC_FSDA_UTILITY();

    bool m_is_fsda_compile = false;
};
