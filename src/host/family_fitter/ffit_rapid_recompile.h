// The host's share of rapid recompile. After a fit the flow keeps each partition's synthesis beside its fit; before
// the next fit the new synthesis is compared with that one, partition by partition, and the change is merged into
// the previous fit as the partition's hybrid netlist, from which the fit takes the places and routing of all that
// the change left alone.
#pragma once

#include <vector>

class CMP_FACADE;
class IDU_PARTITION;

// Whether the project fits by rapid recompile.
bool ffit_is_rapid_recompile();
// Stores the synthesis that is to be fitted as the partitions' post-synthesis databases, and writes the hybrid
// netlist of each of the partitions. Answers those whose hybrid netlist was written; false when the synthesis could
// not be stored, or a partition's databases are there but cannot be read, which the user is told.
bool ffit_write_hybrid_netlists(CMP_FACADE& facade, const std::vector<const IDU_PARTITION*>& partitions,
                                std::vector<const IDU_PARTITION*>* written);
