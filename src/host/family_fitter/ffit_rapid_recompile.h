// The host's share of rapid recompile. After a fit the flow keeps each partition's synthesis beside its fit; before
// the next fit the new synthesis is compared with that one, partition by partition, and the change is merged into
// the previous fit as the partition's hybrid netlist, from which the fit takes the places and routing of all that
// the change left alone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class CMP_FACADE;
struct CDB_STORED_PLACES;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;

// Whether the project fits by rapid recompile.
bool ffit_is_rapid_recompile();

// Name trees that the host has read before the synthesis is stored, as the first partition's files hold them: of its
// last fit, which the first run that changes that tree takes, and of the synthesis that the fit was made from, which
// the runs share. Either may be null, and the runs read their own.
struct FFIT_READ_NAME_TREES {
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> fitted;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> previous_synthesis;
};
// Takes a partition's hybrid netlist as soon as it is written, with the name tree that it was written from, which
// stays only for the call, or for the next partitions' runs where the run left it as it was read, and the places of
// the netlist as it was written, which the call may take; either is null where the run kept none.
using FFIT_TAKE_HYBRID_NETLIST =
    std::function<void(const IDU_PARTITION&, const HDB_CMP_ACTION_PT_INSTANCE*, CDB_STORED_PLACES*)>;

// Stores the synthesis that is to be fitted as the partitions' post-synthesis databases, and writes the hybrid
// netlist of each of the partitions in turn, which `take` is given. False when the synthesis could not be stored, or
// a partition's databases are there but cannot be read, which the user is told.
bool ffit_write_hybrid_netlists(CMP_FACADE& facade, const std::vector<const IDU_PARTITION*>& partitions,
                                FFIT_READ_NAME_TREES read, const FFIT_TAKE_HYBRID_NETLIST& take);
