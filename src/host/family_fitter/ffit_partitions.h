// The host's share of incremental compiles with design partitions. A fit of a design with partitions leaves its
// routing where the partitions' databases take their copy of it; the next fit gives the atoms of each partition that
// takes its fitted netlist the places of that fit, and hands the partitions' routing to the fitter as the earlier
// routing. What a partition keeps of all that is the fitter's decision. A design without partitions is left alone.
#pragma once

class CMP_FACADE;

// Before the fit. False, and the user is told, when a stored database cannot be read or the routing not written.
bool ffit_merge_fitted_partitions(CMP_FACADE& facade);
// After a fit that succeeded, before the partitions' databases are written.
bool ffit_store_fitted_routing(CMP_FACADE& facade);
