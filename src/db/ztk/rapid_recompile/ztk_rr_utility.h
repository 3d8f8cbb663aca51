// Rapid recompile: one design partition rebuilt after a small change by merging the changed logic into the previous
// fit, so that everything else keeps its place and routing.
#pragma once

#include "platform/netlist/cdb_stored_places.h"

#include <memory>
#include <optional>

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class HDB_CMP_ACTION_PT_INSTANCE;
class IDU_PARTITION;
class RCF_INTERFACE_WRAPPER;
class ZTK_RR_UTILITY_IMPL;

/// A transformation of the merged netlist that a host registers before the run. The utility never deletes one.
class ZTK_RR_CALLBACK {
public:
    /// Used in debug lines and dump names.
    virtual const char* get_name() const = 0;
    /// Whether the callback wants the routing constraints of the previous fit.
    virtual bool need_rcf() const = 0;
    virtual void cache_rcf(RCF_INTERFACE_WRAPPER* rcf) = 0;
    virtual bool perform_final_transformations(const IDU_PARTITION* partition, CDB_CHIP_DB_ENTRY* chip,
                                               HDB_CMP_ACTION_PT_INSTANCE* cap) = 0;

protected:
    ~ZTK_RR_CALLBACK() = default;
};

/// One rapid-recompile run of one partition. Destroying it adds the partition's row to the rapid-recompile report.
class ZTK_RR_UTILITY {
public:
    /// The outcome counters of a run.
    enum ZTK_RR_INT_DATA : int {
        RR_NUM_NODES = 0,
        RR_NUM_PRESERVED_NODES = 1,
        RR_NUM_FIBS = 2,
        RR_NUM_VALID_FIBS = 3,
        RR_NUM_CHANGED_NODES = 4,
        RR_NUM_ADDED_NODES = 5,
        RR_NUM_REMOVED_NODES = 6,
    };
    static constexpr int RR_NUM_INT_DATA = 7;

    explicit ZTK_RR_UTILITY(const IDU_PARTITION* partition);
    ~ZTK_RR_UTILITY();
    ZTK_RR_UTILITY(const ZTK_RR_UTILITY&) = delete;
    ZTK_RR_UTILITY& operator=(const ZTK_RR_UTILITY&) = delete;

    /// Writes the partition's rapid-recompile database: the previous fit with the change merged in, or the current
    /// post-map netlist when the change cannot be merged. False when nothing could be written.
    bool diff_and_write_hybrid_netlist();
    /// The name tree that the hybrid netlist was written with, for a host that takes the netlist's atoms by name next
    /// rather than read the tree back; null when nothing was written. The first call alone answers it.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> take_hybrid_names();
    /// The places of the hybrid netlist as it was written, with its chip entry, for a host that takes them next rather
    /// than read them back; none when nothing was written. The first call alone answers them.
    std::optional<CDB_STORED_PLACES> take_hybrid_places();
    /// Whether the run found a database of the partition's last fit or synthesis, or of its current synthesis, that is
    /// there but cannot be read. The error names the file; the fit must not go on without it.
    bool has_unreadable_database() const;
    /// Callbacks run in the order of registration, on an engaged partition only.
    void register_callback(ZTK_RR_CALLBACK* callback);
    const IDU_PARTITION* get_partition() const;
    int get_int_data(ZTK_RR_INT_DATA data) const;

    /// The project's setting.
    static bool is_fitter_rapid_recompile_enabled();
    /// The developer switches of the physical-synthesis and hold fix-up flows, read once.
    static bool is_fitter_rapid_recompile_fsyn_flow_enabled();
    static bool is_fitter_rapid_recompile_hold_fixup_flow_enabled();
    /// Whether the previous fit placed the atom.
    static bool is_post_fit_atom(const CDB_ATOM_NODE* atom);
    /// Whether incremental synthesis runs, and whether its databases must be written anyway. Each is computed once.
    static bool is_llis_enabled();
    static bool is_llis_compatibility_required();

private:
    std::unique_ptr<ZTK_RR_UTILITY_IMPL> m_impl;
};

/// While one stands, the runs of the partitions read each action point of the last and of the current synthesis once
/// for every partition whose file of it is the same file, as the split of a stage writes them, and share it: a run
/// only walks those trees of names and merges from them. They go with the scope, which must not outlive the name
/// manager, and no file that they were read from may be rewritten while it stands.
class ZTK_RR_SHARED_NAME_TREES_SCOPE {
public:
    ZTK_RR_SHARED_NAME_TREES_SCOPE();
    ~ZTK_RR_SHARED_NAME_TREES_SCOPE();
    /// The runs take `names` for the partition's file of the stage, which was written from it, rather than read it.
    void share(const IDU_PARTITION* partition, const char* stage, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names);
    /// The runs take `names`, which the scope holds for another file already, for the partition's file of the stage
    /// too, which holds the same names, as the two syntheses' files do where the split took the last one's tree for
    /// the current one's.
    void share_also(const IDU_PARTITION* partition, const char* stage, HDB_CMP_ACTION_PT_INSTANCE* names);
    /// The first run that changes the tree of the partition's file of the stage takes `names`, which were read from
    /// that file, as its own rather than read the file; the runs after it read theirs.
    void hand_over(const IDU_PARTITION* partition, const char* stage,
                   std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names);
    /// Takes `names` where nothing has changed them since they were read, as a run that found nothing to merge into
    /// its tree leaves it, and hands them over as that file's tree; leaves any other tree with the caller.
    void hand_over_unchanged(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& names);
    ZTK_RR_SHARED_NAME_TREES_SCOPE(const ZTK_RR_SHARED_NAME_TREES_SCOPE&) = delete;
    ZTK_RR_SHARED_NAME_TREES_SCOPE& operator=(const ZTK_RR_SHARED_NAME_TREES_SCOPE&) = delete;
};
