// The fixed interface boundary nodes of a rapid-recompile run: nodes that the current and previous post-map netlists
// and the previous fit share, at which the change is cut out and stitched in. Where a netlist offers no such node,
// the manager inserts a dummy one, a pass-through boundary port, and takes it out again.
#pragma once

#include "db/ztk/rapid_recompile/ztk_rr_ordered_set.h"
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "platform/base/flat_map.h"
#include "platform/ids/db_input_port_type.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;
class ZTK_RR_DATABASE;

/// FIB candidates by instance-name id: found in a flat table, as a run asks for tens of thousands of them and adds as
/// many, and walked in the order of the ids, so that what a run pairs and stitches repeats from run to run.
class ZTK_RR_FIB_MAP {
public:
    using ENTRY = std::pair<std::uint32_t, CDB_ATOM_NODE*>;

    /// False when the id has a candidate already.
    bool emplace(std::uint32_t name_id, CDB_ATOM_NODE* node)
    {
        if (!m_by_id.try_emplace(name_id, node))
            return false;
        m_ids.push_back(name_id);
        return true;
    }
    /// The id's entry; null when it has none.
    CDB_ATOM_NODE* const* find(std::uint32_t name_id) const { return m_by_id.find(name_id); }
    bool contains(std::uint32_t name_id) const { return m_by_id.find(name_id) != nullptr; }
    void erase(std::uint32_t name_id) { m_by_id.erase(name_id); }
    void reserve(std::size_t count)
    {
        m_by_id.reserve(count);
        m_ids.reserve(count);
    }
    std::size_t size() const { return m_by_id.size(); }
    /// Every entry, by rising id; the map may change while the list is walked.
    std::vector<ENTRY> in_order() const;

private:
    GEN_FLAT_MAP<std::uint32_t, CDB_ATOM_NODE*> m_by_id;
    std::vector<std::uint32_t> m_ids; // of every entry ever added, some erased since
};

class ZTK_RR_FIB_MANAGER {
public:
    /// The netlists of a run. The hybrid kind stands for the current post-map netlist and the previous fit together.
    enum NETLIST_KIND : int {
        CMAP_NETLIST = 0,
        PFIT_NETLIST = 1,
        PMAP_NETLIST = 2,
        HYBRID_NETLIST = 3,
    };
    static constexpr int NUM_NETLISTS = 3;

    using FIB_MAP = ZTK_RR_FIB_MAP;
    using NODE_SET = ZTK_RR_ORDERED_SET<CDB_ATOM_NODE*>;
    using ITERM_PAIRS = std::vector<std::pair<CDB_ATOM_ITERM*, CDB_ATOM_ITERM*>>;
    using OTERM_PAIRS = std::vector<std::pair<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>>;
    using ITERM_MAP = std::vector<std::pair<CDB_ATOM_ITERM*, CDB_ATOM_ITERM*>>;

    explicit ZTK_RR_FIB_MANAGER(std::FILE* dump_file);
    /// Takes every dummy that is still inserted out of its netlist.
    ~ZTK_RR_FIB_MANAGER();
    ZTK_RR_FIB_MANAGER(const ZTK_RR_FIB_MANAGER&) = delete;
    ZTK_RR_FIB_MANAGER& operator=(const ZTK_RR_FIB_MANAGER&) = delete;

    /// Stage 2 for one netlist: its candidates, and dummies where it has no boundary of its own.
    void collect_fibs_in_netlist(ZTK_RR_DATABASE* db);
    /// Stage 3: the number of valid boundary nodes of the current post-map netlist.
    unsigned validate_fibs();
    /// Without `remove_valid`, the dummies that validation made valid stay.
    void remove_all_inserted_dummy_fibs(bool remove_valid);

    const FIB_MAP& get_fibs(int db_type) const { return m_fibs[db_type]; }
    const NODE_SET& get_valid_fibs(int db_type) const { return m_valid_fibs[db_type]; }
    /// For each valid pair, the corresponding inputs and outputs of the current netlist's node and the fit's.
    const ITERM_PAIRS* get_fib_inputs() const { return &m_fib_inputs; }
    const OTERM_PAIRS* get_fib_outputs() const { return &m_fib_outputs; }
    bool is_valid_fib(const CDB_ATOM_NODE* node, int db_type) const;
    bool is_dummy_fib(const CDB_ATOM_NODE* node, int db_type, bool also_valid) const;
    bool is_any_dummy_fib(const CDB_ATOM_NODE* node, bool also_valid) const;
    /// Whether some netlist holds a dummy: most partitions have none at all.
    bool has_dummy_fibs() const;
    /// A dummy on a duplicated output belongs to the group of the dummy on the original.
    CDB_ATOM_NODE* get_parent_dummy_fib(CDB_ATOM_NODE* child, int db_type) const;
    const NODE_SET* get_dummy_fib_children(const CDB_ATOM_NODE* parent, int db_type) const;
    const NODE_SET* get_dummy_fib_siblings(CDB_ATOM_NODE* dummy, int db_type) const;
    /// Forgets the nodes as valid boundaries and as dummies, before the caller deletes them.
    void clear_nodes_from_internal_caches(const NODE_SET& nodes);

    // Terminal matching of two candidates.
    bool compare_fib_oterms(const CDB_ATOM_NODE* cfib, const CDB_ATOM_NODE* pfib, bool check_only);
    bool compare_fib_iterms(const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta, bool allow_permuted_inputs,
                            ITERM_MAP* map, std::string* port) const;
    bool are_iterms_equivalent(const CDB_ATOM_ITERM* alpha_iterm, const CDB_ATOM_ITERM* beta_iterm) const;
    const CDB_ATOM_ITERM* get_core_iterm(const CDB_ATOM_ITERM* iterm) const;

private:
    using OTERM_TO_NODE = std::unordered_map<const CDB_ATOM_OTERM*, CDB_ATOM_NODE*>;
    using OTERM_TO_OTERM = std::unordered_map<const CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>;
    using ITERM_SET = ZTK_RR_ORDERED_SET<CDB_ATOM_ITERM*>;
    using REASSIGNMENTS = std::vector<std::pair<CDB_ATOM_ITERM*, CDB_ATOM_OTERM*>>;

    // Collection and dummies.
    bool add_fib(CDB_ATOM_NODE* node, int db_type);
    void collect_node(CDB_ATOM_NODE* node, int db_type);
    void build_duplicate_oterm_map(const CDB_ATOM_NETLIST* netlist, OTERM_TO_OTERM* map, bool debug, int db_type) const;
    CDB_ATOM_NODE* insert_dummy_fib(CDB_ATOM_OTERM* oterm, int db_type, bool register_as_duplicate);
    bool register_dummy_fib_child(CDB_ATOM_NODE* child, CDB_ATOM_NODE* parent, int db_type);
    CDB_ATOM_OTERM* get_or_insert_dummy_fib(CDB_ATOM_OTERM* oterm, int db_type, bool* inserted = nullptr);
    static CDB_ATOM_ITERM* get_dummy_fib_input(const CDB_ATOM_OTERM* fib_oterm);
    void place_dummy_fib_on_oterm(CDB_ATOM_OTERM* oterm, int db_type);
    static void collect_connected_iterms(const CDB_ATOM_NODE* node, ITERM_SET* iterm_set);
    void reassign_iterms_to_dummy_fibs(const ITERM_SET* iterms, int db_type);
    void apply_reassignments(const REASSIGNMENTS* reassignments, bool debug) const;
    void place_dummy_fibs_around_periphery(const CDB_ATOM_NODE* node, int db_type);
    void place_dummy_fibs_on_ram(const CDB_ATOM_NODE* node, int db_type);
    void place_dummy_fibs_on_all_oterms(const CDB_ATOM_NODE* node, int db_type);
    bool disconnect_dummy_fib(CDB_ATOM_NODE* dummy, int db_type) const;
    void forget_dummy_fib(CDB_ATOM_NODE* dummy, int db_type);

    // Validation.
    void remove_fitter_retimed_fibs();
    void get_synthesized_parent_name_ids(const HDB_INSTANCE_NAME* name, std::vector<std::uint32_t>* ids) const;
    bool is_simple_duplicate_of_parents(const CDB_ATOM_NODE* pfit_fib, const std::vector<std::uint32_t>* ids,
                                        const FIB_MAP* pfit_fibs);
    bool is_simple_duplicate(const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta);
    static void get_equivalent_port_types(const CDB_ATOM_NODE* node, const CDB_ATOM_ITERM* iterm,
                                          std::vector<DB_INPUT_PORT_TYPE>* types);
    void print_diagnostics() const;
    bool validate_common_fib(CDB_ATOM_NODE* cfib, CDB_ATOM_NODE* pfit_fib);
    /// A line to the dump file, and with the switch to the debug print.
    [[gnu::format(printf, 2, 3)]] void report(const char* format, ...) const;

    std::FILE* m_dump_file;
    std::array<FIB_MAP, NUM_NETLISTS> m_fibs;
    std::array<NODE_SET, NUM_NETLISTS> m_dummy_fib_list;
    std::array<NODE_SET, NUM_NETLISTS + 1> m_valid_fibs;
    std::array<OTERM_TO_NODE, NUM_NETLISTS> m_dummy_fib_by_oterm;
    std::array<CDB_ATOM_NETLIST*, NUM_NETLISTS> m_netlists_by_db{};
    ITERM_PAIRS m_fib_inputs;
    OTERM_PAIRS m_fib_outputs;
    std::array<OTERM_TO_OTERM, NUM_NETLISTS> m_duplicate_oterm_map;
    std::array<std::unordered_map<const CDB_ATOM_NODE*, CDB_ATOM_NODE*>, NUM_NETLISTS> m_dummy_fib_parent;
    // The room of the comparisons of the inputs of a boundary node that the netlists share, two for each of tens of
    // thousands of nodes: each list is emptied and kept from one comparison to the next, where each made its own.
    struct COMPARISON_ROOM {
        ITERM_MAP cmap_to_pmap;
        ITERM_MAP pmap_to_pfit;
        std::vector<const CDB_ATOM_ITERM*> matched;
        std::vector<CDB_ATOM_ITERM*> left_over;
        std::vector<const CDB_ATOM_OTERM*> seen_sources;
    };
    mutable COMPARISON_ROOM m_comparison_room;
    std::array<std::unordered_map<const CDB_ATOM_NODE*, NODE_SET>, NUM_NETLISTS> m_dummy_fib_children;
    /// Names do not change while the candidates are validated.
    mutable ZTK_RR_SYNTHESIS_INDEX m_synthesis_index;
    bool m_fib_debug;
    bool m_dummy_fib_debug;
    bool m_place_fibs_around_periphery;
    bool m_place_fibs_after_fanout_free_nodes;
};
