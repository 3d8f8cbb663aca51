// The shared state of one rapid-recompile run, which every stage reads and writes.
#pragma once

#include "db/ztk/rapid_recompile/ztk_rr_ordered_set.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "platform/base/flat_map.h"
#include "platform/project/hdb_name_id_map.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class HDB_INSTANCE_NAME;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class ZTK_RR_DATABASE;
class ZTK_RR_FIB_MANAGER;
class ZTK_RR_HSSI_CLOUD_EXPANDER;

/// A PFIT node with its worst input slack and the slack ratio of that input.
struct ZTK_RR_NODE_AND_TIMING_INFO {
    CDB_ATOM_NODE* node = nullptr;
    int slack = 0;
    double slack_ratio = 0;
};

/// The changed FIB inputs, in the order in which they were found, so that every run stitches alike.
using ZTK_RR_ITERM_SET = ZTK_RR_ORDERED_SET<CDB_ATOM_ITERM*>;
using ZTK_RR_NODE_SET = ZTK_RR_ORDERED_SET<CDB_ATOM_NODE*>;

/// Switch bits, read once by the constructor.
enum ZTK_RR_FLAG : std::uint8_t {
    ZTK_RR_FLAG_DEBUG = 1 << 0,
    ZTK_RR_FLAG_CHANGE_DEBUG = 1 << 1,
    ZTK_RR_FLAG_CLOUD_EXPANSION_DEBUG = 1 << 2,
    ZTK_RR_FLAG_DUMP_CLOUD_EXPANSION_FILE = 1 << 3,
    ZTK_RR_FLAG_EXPAND_CHANGES_TO_CLOUD = 1 << 4,
    ZTK_RR_FLAG_PROPAGATE_CHANGES = 1 << 5,
    ZTK_RR_FLAG_SWEEP_DEBUG = 1 << 6,
};

/// The changed mark of rapid recompile in an atom's flag word.
inline constexpr std::uint32_t ZTK_RR_CHANGED_MARK = 0x10;

/// The atoms whose place in the previous fit is worth offering to the fitter again.
bool ztk_rr_is_hint_atom(const CDB_ATOM_NODE* node);

class ZTK_RR_UTILITY_IMPL {
public:
    ZTK_RR_UTILITY_IMPL(const IDU_PARTITION* partition, ZTK_RR_UTILITY* api);
    ~ZTK_RR_UTILITY_IMPL();
    ZTK_RR_UTILITY_IMPL(const ZTK_RR_UTILITY_IMPL&) = delete;
    ZTK_RR_UTILITY_IMPL& operator=(const ZTK_RR_UTILITY_IMPL&) = delete;

    bool diff_and_write_hybrid_netlist();

    /// The nodes of the netlist that are not dummy boundaries.
    unsigned count_netlist_nodes(const CDB_ATOM_NETLIST* netlist, int netlist_kind) const;
    bool has_flag(ZTK_RR_FLAG flag) const { return (m_flags & flag) != 0; }
    bool wants_timing_info() const { return m_cloud_file || has_flag(ZTK_RR_FLAG_CHANGE_DEBUG); }

    // Stage 1 and the names it rests on.
    bool update_name_ids(ZTK_RR_DATABASE* pfit, ZTK_RR_DATABASE* other);
    unsigned flag_changed_nodes(ZTK_RR_DATABASE* ref_db, ZTK_RR_DATABASE* mod_db);
    int apply_force_recompile_assignment(ZTK_RR_DATABASE* db, bool placement);
    std::string get_parent_cap_string_option(int option) const;

    // The previous fit's locations, by name, and the maps of stage 3.
    void populate_name_to_gid_map(const ZTK_RR_DATABASE* pfit_db);
    void populate_name_id_to_node_map(const ZTK_RR_DATABASE* pfit_db);
    void populate_node_to_timing_info_map(const ZTK_RR_DATABASE* pfit_db);

    // Cloud expansion (stages 4 and 5).
    void expand_changed_nodes_to_fib_boundaries(ZTK_RR_DATABASE* db);
    void propagate_changed_fibs(ZTK_RR_DATABASE* db, ZTK_RR_ITERM_SET* changed_fib_inputs, bool clear_after);
    /// Grows only from the inputs after the first `num_seeded`, which it moves to the end of the set.
    void propagate_new_changed_fibs(ZTK_RR_DATABASE* db, ZTK_RR_ITERM_SET* changed_fib_inputs, std::size_t* num_seeded);
    void expand_from_changed_fib_inputs(ZTK_RR_DATABASE* cmap, const ZTK_RR_ITERM_SET* changed_fib_inputs);
    void sanity_check_changed_fibs(ZTK_RR_DATABASE* cmap, ZTK_RR_ITERM_SET* changed_fibs);
    static void collect_changed_nodes(const CDB_ATOM_NETLIST* netlist, ZTK_RR_NODE_SET* changed_nodes);

    // The boundary part of stitching.
    void determine_changed_fibs_based_on_changed_nodes(const ZTK_RR_DATABASE* db, ZTK_RR_ITERM_SET* changed_fibs) const;
    void add_dummy_fib_group_inputs(ZTK_RR_ITERM_SET* changed_fibs, int db_type) const;
    void merge_new_fanout_free_nodes(const ZTK_RR_DATABASE* db, std::vector<CDB_ATOM_NODE*>* nodes_to_merge,
                                     std::vector<CDB_ATOM_NODE*>* cmap_fibs_to_preserve) const;
    void swap_secondary_signals(CDB_ATOM_NETLIST* pfit, CDB_ATOM_NETLIST* cmap) const;
    void stitch_fib_inputs(const CDB_ATOM_NETLIST* pfit, const ZTK_RR_ITERM_SET* changed_inputs) const;
    void stitch_fib_outputs(const CDB_ATOM_NETLIST* pfit, std::vector<CDB_ATOM_NODE*>* nodes_to_merge,
                            std::vector<CDB_ATOM_NODE*>* cmap_fibs_to_preserve,
                            std::vector<CDB_ATOM_NODE*>* pfit_fibs_to_preserve, std::uint64_t* cmap_wins,
                            std::uint64_t* pfit_wins) const;

    // The sweep and the merge.
    void sweep_unused_nodes(ZTK_RR_DATABASE* cmap, ZTK_RR_DATABASE* pfit,
                            std::vector<CDB_ATOM_NODE*>* cmap_fibs_to_preserve,
                            std::vector<CDB_ATOM_NODE*>* pfit_fibs_to_preserve,
                            std::vector<CDB_ATOM_NODE*>* nodes_to_merge, const ZTK_RR_NODE_SET* fanout_free_nodes,
                            unsigned* cmap_removed, unsigned* pfit_removed);
    struct MERGE_STATS {
        std::uint64_t merged = 0;
        std::uint64_t duplicates = 0;
        std::uint64_t legal_duplicates = 0;
        std::uint64_t lcell_comb_duplicates = 0;
    };
    void merge_cmap_nodes_into_pfit(CDB_CHIP_DB_ENTRY* pfit_chip, CDB_ATOM_NETLIST* pfit, CDB_ATOM_NETLIST* cmap,
                                    std::vector<CDB_ATOM_NODE*>* nodes_to_merge, MERGE_STATS* stats,
                                    std::vector<HDB_INSTANCE_NAME*>* post_map_node_names) const;
    void delete_fitter_created_assignments(const std::vector<HDB_INSTANCE_NAME*>* names) const;
    void replace_changed_nodes(ZTK_RR_DATABASE* pfit, ZTK_RR_DATABASE* cmap, const ZTK_RR_ITERM_SET* changed_inputs);

    // Stitching helpers.
    bool check_unique_names(const CDB_ATOM_NETLIST* netlist, const char* label) const;
    void register_fanout_free_nodes(ZTK_RR_NODE_SET* nodes, const CDB_ATOM_NETLIST* cmap, const CDB_ATOM_NETLIST* pfit,
                                    bool debug) const;
    void fix_port_pad_buf_connections(ZTK_RR_DATABASE* db) const;
    void add_location_hints(ZTK_RR_DATABASE* hybrid_db);

    // The run's tables of the fit's atoms are only searched, by name id or by atom, each for thousands of atoms.
    GEN_FLAT_MAP<std::uint32_t, std::uint32_t> m_name_to_gid_map;
    HDB_CMP_ACTION_PT_INSTANCE* m_parent_cap_inst = nullptr;
    ZTK_RR_UTILITY* m_api;
    std::unique_ptr<ZTK_RR_HSSI_CLOUD_EXPANDER> m_hssi_cloud_expander;
    const IDU_PARTITION* m_partition;
    std::unique_ptr<ZTK_RR_FIB_MANAGER> m_fib_manager;
    std::array<int, ZTK_RR_UTILITY::RR_NUM_INT_DATA> m_int_data{};
    std::vector<ZTK_RR_CALLBACK*> m_callbacks;
    GEN_FLAT_MAP<const CDB_ATOM_NODE*, ZTK_RR_NODE_AND_TIMING_INFO, GEN_POINTER_HASH<const CDB_ATOM_NODE*>>
        m_node_to_timing_info_map;
    GEN_FLAT_MAP<std::uint32_t, CDB_ATOM_NODE*> m_name_id_to_node_map;
    ZTK_RR_NODE_SET m_added_nodes;
    ZTK_RR_NODE_SET m_changed_nodes;
    std::uint64_t m_cloud_count = 0;
    std::FILE* m_cloud_file = nullptr;
    std::uint8_t m_flags = 0;
    bool m_has_unreadable_database = false;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> m_hybrid_names; // the written tree, until the host takes it
    std::optional<CDB_STORED_PLACES> m_hybrid_places;           // of the written netlist, until the host takes them
    // The last merge of a tree's names into the last fit's, and whether it left that tree as it was read.
    struct NAME_MERGE {
        const HDB_CMP_ACTION_PT_INSTANCE* into = nullptr;
        const ZTK_RR_DATABASE* from = nullptr;
        HDB_NAME_ID_MAP old_to_new;
        bool has_changed_nothing = false;
    };
    NAME_MERGE m_last_name_merge;

private:
    class STAGES;
    struct CLOUD;
    using SIGNAL_RULES = std::unordered_map<const CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>;
    using INVERSION_RULES = std::unordered_map<const CDB_ATOM_OTERM*, bool>;
    using CRITICAL_NODES = std::vector<ZTK_RR_NODE_AND_TIMING_INFO>;
    struct DELETED_ATOM;
    using DELETED_ATOMS = GEN_FLAT_MAP<const CDB_ATOM_NODE*, DELETED_ATOM, GEN_POINTER_HASH<const CDB_ATOM_NODE*>>;

    /// The ids of the names of `from` in `into`, where the names that `into` lacks are made.
    const HDB_NAME_ID_MAP& merge_names(HDB_CMP_ACTION_PT_INSTANCE* into, const ZTK_RR_DATABASE& from);
    bool is_from_previous_fit(const CDB_ATOM_NODE* node) const;
    static int count_fanout(const CDB_ATOM_NODE* node);
    void report_kept_debug_node(CDB_ATOM_NETLIST* cmap, CDB_ATOM_NETLIST* pfit,
                                const std::vector<CDB_ATOM_NODE*>& cmap_fibs,
                                const std::vector<CDB_ATOM_NODE*>& pfit_fibs);
    bool trace_fanin_path(const CDB_ATOM_NODE* node, int id, std::unordered_set<const CDB_ATOM_NODE*>* visited) const;
    /// Answers the boundaries dropped.
    std::vector<CDB_ATOM_NODE*> remove_fibs_losing_all_fanout(std::vector<CDB_ATOM_NODE*>* pfit_fibs_to_preserve,
                                                              const ZTK_RR_NODE_SET* fanout_free_nodes) const;
    static ZTK_RR_NODE_SET collect_marked_nodes(const CDB_ATOM_NETLIST* netlist);
    bool delete_cones_of_dropped_fibs(const std::vector<CDB_ATOM_NODE*>& dropped,
                                      const std::vector<CDB_ATOM_NODE*>& cmap_fibs_to_preserve,
                                      const std::vector<CDB_ATOM_NODE*>& pfit_fibs_to_preserve, ZTK_RR_DATABASE* cmap,
                                      ZTK_RR_DATABASE* pfit, unsigned* cmap_removed, unsigned* pfit_removed,
                                      DELETED_ATOMS* deleted);
    void keep_used_nodes(const std::vector<CDB_ATOM_NODE*>& starts) const;
    bool delete_marked_nodes(ZTK_RR_DATABASE* db, const ZTK_RR_NODE_SET& doomed, unsigned* removed,
                             DELETED_ATOMS* deleted, bool can_remove_cmap_nodes);
    int remove_deleted_references(std::vector<CDB_ATOM_NODE*>* nodes, const DELETED_ATOMS& deleted) const;
    int rename_duplicate(CDB_ATOM_NODE* atom) const;

    /// True when the copy moved the target to another source.
    bool copy_iterm_connection(const CDB_ATOM_ITERM* from, CDB_ATOM_ITERM* to, bool* inversion_applied) const;
    CDB_ATOM_OTERM* choose_secondary_signal_source(CDB_ATOM_OTERM* a, CDB_ATOM_OTERM* b) const;
    CDB_ATOM_NODE* follow_port_to_driver(CDB_ATOM_NODE* node) const;
    void rewire_secondary_signal_loads(CDB_ATOM_NETLIST* netlist, const SIGNAL_RULES* rules,
                                       const INVERSION_RULES* inversions) const;

    std::uint64_t grow_clouds(const ZTK_RR_DATABASE* db, std::vector<CDB_ATOM_NODE*>* seeds);
    class SECONDARY_SOURCES;
    void grow_cloud(CDB_ATOM_NODE* node, std::vector<CDB_ATOM_NODE*>* working_set,
                    SECONDARY_SOURCES* secondary_sources);
    void offer_critical_node(CRITICAL_NODES* queue, CDB_ATOM_NODE* node, int netlist_kind) const;
    void print_critical_nodes(CRITICAL_NODES* queue, int netlist_kind, const char* change) const;
    unsigned traverse_changes(const ZTK_RR_DATABASE* db, const char* label, std::vector<CDB_ATOM_NODE*>* seeds);
};
