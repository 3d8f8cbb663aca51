// The fixed interface boundary nodes of a rapid-recompile run: nodes that the current and previous post-map netlists
// and the previous fit share, at which the change is cut out and stitched in.
#pragma once

class ZTK_RR_FIB_MANAGER {
public:
    /// The netlists of a run. The hybrid kind stands for the current post-map netlist or the previous fit.
    enum NETLIST_KIND : int {
        CMAP_NETLIST = 0,
        PFIT_NETLIST = 1,
        PMAP_NETLIST = 2,
        HYBRID_NETLIST = 3,
    };
};
