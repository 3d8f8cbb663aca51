// A first-fit placer. The most constrained groups of cells go first, each into the first place that takes all of it.
#pragma once

#include "platform/periphery/fpp_design.h"

// Where the search for a free location starts.
void fpp_set_seed(unsigned seed);

// Gives every cell that belongs to a pin its pad. False, with an error, when a buffer belongs to two.
bool fpp_group_cells_by_pad(FPP_DESIGN& design);

// Places the groups that have only one possible place. False when a group has none, which is an error if `report`.
bool fpp_propagate_constraints(FPP_DESIGN* design, const FPP_DEVICE* device, bool report);

class FPP_PLACER {
public:
    enum MODE {
        KEEP_PREVIOUS_PLACEMENT = 0, // fails when a cell cannot have its previous location
        FRESH_PLACEMENT = 1,
        REPEAT_PLACEMENT = 3, // the cells are locked already, and find their places again
    };

    FPP_PLACER(FPP_DESIGN* design, const FPP_DEVICE* device) : m_design(design), m_device(device) {}

    static void suppress_error_msgs(bool suppress);

    // Cells that are placed already stay.
    bool place(MODE mode);

private:
    FPP_DESIGN* m_design;
    const FPP_DEVICE* m_device;
};
