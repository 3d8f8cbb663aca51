// Orders and filters that the incremental and region-partitioned flows hand to their sorts and scans.
#pragma once

class CDB_ATOM_ITERM;

// Orders the periphery placer's bounding boxes by their lower left corners alone.
struct MY_LESS_FPP_BBOX {
    template <class BOX>
    bool operator()(const BOX& a, const BOX& b) const
    {
        return a.x0 < b.x0 || (a.x0 == b.x0 && a.y0 < b.y0);
    }
};

// A location whose reused placement may be given up.
struct FITCC_CANDIDATE_LOCATION {
    int x = 0;
    int y = 0;
    float score = 0;
};

inline bool fitcc_has_higher_score(const FITCC_CANDIDATE_LOCATION& a, const FITCC_CANDIDATE_LOCATION& b)
{
    return a.score > b.score;
}

// A clock or an enable of a register, or a clock, a clear or an enable of a memory.
bool fitcc_is_control_input(const CDB_ATOM_ITERM* input);
