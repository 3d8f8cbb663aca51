// What the placer is asked and what it answers. Nothing here knows the fitter layer.
#pragma once

#include "platform/base/geometry.h"
#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_atom_map.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;

inline constexpr int PNR_NONE = -1;
inline constexpr GEN_RECT PNR_ANYWHERE{0, 0, 1 << 15, 1 << 15};

// Takes per cent of the step at hand.
using PNR_PROGRESS = std::function<void(int)>;

// Where one atom may go. Its block must overlap the area and the region.
struct PNR_CONSTRAINT {
    GEN_RECT area = PNR_ANYWHERE;
    int sub_location = PNR_NONE; // with an area of one cell
    int region = PNR_NONE;
    std::optional<GEN_COORD> offset = {}; // from the region's origin; z is a sub-location or PNR_NONE
};

struct PNR_REGION {
    std::string name;
    int parent = PNR_NONE;
    GEN_RECT bounds{PNR_NONE, PNR_NONE, 0, 0}; // as far as they are given
    bool is_floating = false;
    bool is_auto_size = false;
    bool is_soft = false;     // members may leave it when the design is packed tighter
    bool is_reserved = false; // others must keep out
    // The nets between its members take only the wires within it, which the placer must let them reach.
    bool confines_routing = false;
};

struct PNR_PROBLEM {
    static constexpr int MAX_TIGHTNESS = 2;

    const CDB_ATOM_NETLIST* netlist = nullptr;
    CDB_ATOM_MAP<PNR_CONSTRAINT> constraints = {}; // by atom id; atoms without one are free
    std::vector<std::optional<PNR_REGION>> regions = {};
    bool periphery_only = false;
    int seed = 1;
    // 0 leaves room in every LAB, which routes best; each step packs unrelated logic closer.
    int tightness = 0;
    double effort = 1; // scales the number of moves that are tried
    PNR_PROGRESS report_progress = {};
};

struct PNR_PLACEMENT {
    CDB_ATOM_MAP<DEV_GLOBAL_ID> sites{DEV_ILLEGAL_GLOBAL_ID}; // by atom id
    std::vector<GEN_RECT> regions;
    std::string failure; // a sentence for the user; empty on success
    bool tighter_packing_may_help = false;

    bool succeeded() const { return failure.empty(); }
};

inline GEN_RECT pnr_intersect(const GEN_RECT& a, const GEN_RECT& b)
{
    return GEN_RECT::from_corners(std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.xmax(), b.xmax()),
                                  std::min(a.ymax(), b.ymax()));
}

inline bool pnr_overlap(const GEN_RECT& a, const GEN_RECT& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
