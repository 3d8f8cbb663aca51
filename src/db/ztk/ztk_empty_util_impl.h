// The empty-partition flow's implementation. Its parts live in their own units: the interface and the hide decision
// (ztk_empty_util.cpp), the keep set and its legality rules (ztk_empty_keep_set.cpp), the expansions that the
// previous routing drives (ztk_empty_routing_expansions.cpp), hiding and showing atoms (ztk_empty_hide.cpp), and the
// reserved routing and block information (ztk_empty_reserved.cpp).
#pragma once

#include "db/ztk/ztk_empty_util.h"
#include "db/ztk/ztk_rcf_util.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class CDB_ATOM_HIERARCHY;
class DEV_BASIC_INFO;
class DEV_DIE_INFO;
class DEV_LOCATION;
class HDB_CMP_ACTION_PT_INSTANCE;

/// Why an atom stays visible; reason n is bit n of an atom's reason set.
enum ZTK_KEEP_SET_REASON : int {
    ZTK_KEEP_SET_INITIAL = 0,
    ZTK_KEEP_SET_TIMING_CORRECTNESS = 1,
    ZTK_KEEP_SET_TIMING_CORRECTNESS_EXTRA_REG = 2,
    ZTK_KEEP_SET_NODE_HAS_UNCONSTRAINED_ROUTING = 3,
    ZTK_KEEP_SET_LAB_HAS_UNCONSTRAINED_ROUTING = 4,
    ZTK_KEEP_SET_FANIN_TO_LAB_WITH_UNCONSTRAINED_ROUTING = 5,
    ZTK_KEEP_SET_FANOUT_OF_LAB_WITH_UNCONSTRAINED_ROUTING = 6,
    ZTK_KEEP_SET_LEGALITY_UNSUPPORTED_NODE_TYPE = 7,
    ZTK_KEEP_SET_LEGALITY_MISSING_BCM = 8,
    ZTK_KEEP_SET_LEGALITY_CLK_DRIVER = 9,
    ZTK_KEEP_SET_LEGALITY_CHAINS = 10,
    ZTK_KEEP_SET_LEGALITY_EXTENDED_LUT = 11,
    ZTK_KEEP_SET_LEGALITY_SHARED_LUT = 12,
    ZTK_KEEP_SET_LEGALITY_RAM_FANIN = 13,
    ZTK_KEEP_SET_LEGALITY_RAM_FANOUT = 14,
    ZTK_KEEP_SET_LEGALITY_RAM_PACKED = 15,
    ZTK_KEEP_SET_LEGALITY_MAC_FANIN = 16,
    ZTK_KEEP_SET_LEGALITY_MAC_FANOUT = 17,
    ZTK_KEEP_SET_LEGALITY_MAC_PACKED = 18,
    ZTK_KEEP_SET_LEGALITY_PINS = 19,
    ZTK_KEEP_SET_LAB_CONTROL_SIGNAL = 20,
    ZTK_KEEP_SET_PARTIAL_LAB = 21,
    ZTK_KEEP_SET_FANIN_TO_TRMM = 22,
    ZTK_KEEP_SET_NUM_REASONS = 23,
};

/// The names of the reasons, in bit order, as the keep-set dump prints them.
extern const std::array<const char*, ZTK_KEEP_SET_NUM_REASONS> k_ztk_keep_set_reason_names;

/// Where the placed logic cells and registers of the netlist stand: their LABs and ALEs, each list in netlist order.
struct ZTK_EMPTY_BLOCK_INDEX {
    using ATOM_LISTS = std::unordered_map<ZTK_NODE_LOC, std::vector<CDB_ATOM_NODE*>, ZTK_NODE_LOC_OPS>;
    ATOM_LISTS labs;
    ATOM_LISTS ales;
};

/// A netlist that lists, without owning them, the atoms of `netlist` (bidirectional ones first, then outputs, inputs
/// and the rest) and then those of `extra`.
std::unique_ptr<CDB_ATOM_NETLIST> ztk_empty_make_combined_netlist(const CDB_ATOM_NETLIST& netlist,
                                                                  const std::vector<CDB_ATOM_NODE*>& extra);

class ZTK_EMPTY_UTIL_BP_IMPL final : public ZTK_EMPTY_UTIL {
public:
    ZTK_EMPTY_UTIL_BP_IMPL(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family);
    ZTK_EMPTY_UTIL_BP_IMPL(const ZTK_EMPTY_UTIL_BP_IMPL&) = delete;
    ZTK_EMPTY_UTIL_BP_IMPL& operator=(const ZTK_EMPTY_UTIL_BP_IMPL&) = delete;
    ~ZTK_EMPTY_UTIL_BP_IMPL();

    bool is_flow_supported() override;
    bool determine_hide_set(ZTK_EMPTY_FILTER* filter, RCF_INTERFACE_WRAPPER* vpr_rcf, RCF_INTERFACE_WRAPPER* re_rcf,
                            U2B_BCM_NETLIST* bcm_netlist, NODE_VECTOR* hidden_out) override;
    bool apply_hide_set(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec) override;
    bool restore_hidden_nodes(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec, bool routed) override;
    NODE_VECTOR* get_hidden_nodes() override { return m_hidden_nodes.get(); }
    RESERVED_LOCS* get_reserved_locs() override { return m_reserved_locs.get(); }
    RESERVED_RR_NODES* get_reserved_rr_nodes() override { return m_reserved_rr_nodes.get(); }
    RESERVED_RR_EDGES* get_reserved_rr_edges() override { return m_reserved_rr_edges.get(); }
    bool is_iterm_routing_constrained(const CDB_ATOM_ITERM* iterm, int* last_hop_value_0,
                                      int* last_hop_value_1) override;
    CDB_ATOM_OTERM* get_iterm_source(CDB_ATOM_ITERM* iterm) override;
    void resynchronize_hidden_information() override;
    bool drives_hidden_nodes(CDB_ATOM_OTERM* oterm) override;
    bool is_lab_reserved(int x, int y) override;
    bool is_ale_reserved(int x, int y, int sub_loc) override;
    bool is_leim_reserved(int x, int y, int leim_index, std::string* net_name) override;
    RCF_INTERFACE_WRAPPER* get_re_rcf() override { return m_re_rcf; }

    /// Whether the flow marks the atom hidden.
    static bool is_hidden(const CDB_ATOM_NODE* node);

private:
    using LOC_BITS = std::unordered_map<ZTK_NODE_LOC, int, ZTK_NODE_LOC_OPS>;
    using KEEP_SET = std::unordered_map<int, std::uint64_t>;
    using EXPANSION = bool (ZTK_EMPTY_UTIL_BP_IMPL::*)();
    struct EXPANSION_ROW;
    struct BLOCK_RULE;

    // The keep set.
    bool add_to_keep_set(const CDB_ATOM_NODE* node, ZTK_KEEP_SET_REASON reason);
    bool is_in_keep_set(const CDB_ATOM_NODE* node) const;
    int keep_set_size() const { return m_keep_set ? static_cast<int>(m_keep_set->size()) : 0; }
    bool add_drivers(const CDB_ATOM_NODE* node, ZTK_KEEP_SET_REASON reason);
    bool add_fanouts(const CDB_ATOM_NODE* node, ZTK_KEEP_SET_REASON reason, const char* missing_atom);
    bool build_keep_set(ZTK_EMPTY_FILTER* filter, int* excluded, int* kept);
    bool expand_keep_set();
    void dump_keep_set() const;
    bool build_hidden_ids(int excluded, int kept, NODE_VECTOR* hidden);

    // The legality rules, repeated until the keep set stops growing.
    static bool is_hideable_node_type(const CDB_ATOM_NODE* node);
    bool expand_unsupported();
    bool expand_syn_preserve_ffs();
    bool expand_clock_drivers();
    bool expand_iterm_by_type(const std::unordered_set<int>* ports_to_expand);
    bool expand_ios(bool keep_pins);
    bool expand_io_pins();
    bool expand_rams();
    bool expand_macs();
    bool expand_packed_blocks(const BLOCK_RULE& rule);
    bool expand_trmm();
    bool expand_trmm_fanin(const CDB_ATOM_NODE* node, int logic_depth, int register_depth,
                           std::unordered_set<std::uint64_t>* walked);
    bool expand_chains();
    bool expand_extended_luts();
    bool expand_shared_luts();
    bool expand_lab_control_signals();

    // The expansions that the previous routing drives, run once before the rules.
    bool expand_keep_set_for_timing_paths();
    bool expand_keep_set_for_unconstrained_routes();
    bool expand_partial_labs();

    // Hiding and showing.
    int hide_nodes();
    bool show_nodes(NODE_VECTOR* add_vec, NODE_VECTOR* del_vec);
    static void repair_node_hierarchy(CDB_ATOM_NODE* node, CDB_ATOM_HIERARCHY* default_hierarchy,
                                      const std::unordered_set<const CDB_ATOM_HIERARCHY*>& live);
    void free_shown_state();

    // Reserved routing and block information.
    bool hide_rr_nodes();
    bool build_reserved_block_info();
    bool show_rr_nodes(NODE_VECTOR* add_vec);
    bool show_bcm_nodes(NODE_VECTOR* add_vec);
    bool restore_vpr_rcf();
    std::string get_saved_vpr_rcf_name() const;
    int get_lab_info(int x, int y) const;
    bool is_reserved_bits(int bits) const;

    // The device.
    struct GEOMETRY {
        const DEV_DIE_INFO* die_info;
        const DEV_BASIC_INFO* basic_info;
        int ale_size;
    };
    static GEOMETRY get_geometry(bool need_ale_size);
    static ZTK_NODE_LOC lab_of(const DEV_LOCATION& location);
    static ZTK_NODE_LOC ale_of(const GEOMETRY& geometry, const DEV_LOCATION& location);
    ZTK_EMPTY_BLOCK_INDEX build_block_index(const GEOMETRY& geometry) const;
    bool has_family_trait_150() const { return m_needs_bcm; }

    DEV_FAMILY_ENUM m_family;
    std::unique_ptr<KEEP_SET> m_keep_set;
    RCF_INTERFACE_WRAPPER* m_vpr_rcf = nullptr;
    bool m_needs_bcm;
    CDB_ATOM_NETLIST* m_netlist;
    std::unique_ptr<std::unordered_set<int>> m_hidden_ids;
    std::unique_ptr<NODE_VECTOR> m_hidden_nodes;
    std::unique_ptr<std::unordered_map<int, CDB_ATOM_ITERM*>> m_iterm_bpids;
    std::unique_ptr<std::unordered_map<int, CDB_ATOM_OTERM*>> m_oterm_bpids;
    std::unique_ptr<std::unordered_map<const CDB_ATOM_ITERM*, CDB_ATOM_OTERM*>> m_hidden_iterm_to_oterm_map;
    std::unique_ptr<ZTK_RCF_UTIL> m_rcf_util;
    RCF_INTERFACE_WRAPPER* m_re_rcf = nullptr;
    U2B_BCM_NETLIST* m_bcm_netlist = nullptr;
    std::unique_ptr<RESERVED_LOCS> m_reserved_locs;
    std::unique_ptr<RESERVED_RR_NODES> m_reserved_rr_nodes;
    std::unique_ptr<RESERVED_RR_EDGES> m_reserved_rr_edges;
    int m_ale_size = 0;
    std::unique_ptr<LOC_BITS> m_lab_info;
    std::unique_ptr<LOC_BITS> m_ale_info;
    std::unique_ptr<LOC_BITS> m_leim_info;
    /// The placer's constraints were saved before they were filtered, so the whole set can come back.
    bool m_vpr_rcf_saved = false;

    // Only while expand_keep_set runs: where the logic stands.
    const ZTK_EMPTY_BLOCK_INDEX* m_block_index = nullptr;
};
