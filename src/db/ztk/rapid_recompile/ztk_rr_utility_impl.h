// The shared state of one rapid-recompile run, which every stage reads and writes.
#pragma once

#include "db/ztk/rapid_recompile/ztk_rr_ordered_set.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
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

    // Stitching helpers.
    bool check_unique_names(const CDB_ATOM_NETLIST* netlist, const char* label) const;
    void register_fanout_free_nodes(ZTK_RR_NODE_SET* nodes, const CDB_ATOM_NETLIST* cmap, const CDB_ATOM_NETLIST* pfit,
                                    bool debug) const;
    void fix_port_pad_buf_connections(ZTK_RR_DATABASE* db) const;
    void add_location_hints(ZTK_RR_DATABASE* hybrid_db);

    std::map<std::uint32_t, std::uint32_t> m_name_to_gid_map;
    HDB_CMP_ACTION_PT_INSTANCE* m_parent_cap_inst = nullptr;
    ZTK_RR_UTILITY* m_api;
    std::unique_ptr<ZTK_RR_HSSI_CLOUD_EXPANDER> m_hssi_cloud_expander;
    const IDU_PARTITION* m_partition;
    std::unique_ptr<ZTK_RR_FIB_MANAGER> m_fib_manager;
    std::array<int, ZTK_RR_UTILITY::RR_NUM_INT_DATA> m_int_data{};
    std::vector<ZTK_RR_CALLBACK*> m_callbacks;
    std::unordered_map<const CDB_ATOM_NODE*, ZTK_RR_NODE_AND_TIMING_INFO> m_node_to_timing_info_map;
    std::unordered_map<std::uint32_t, CDB_ATOM_NODE*> m_name_id_to_node_map;
    ZTK_RR_NODE_SET m_added_nodes;
    ZTK_RR_NODE_SET m_changed_nodes;
    std::uint64_t m_cloud_count = 0;
    std::FILE* m_cloud_file = nullptr;
    std::uint8_t m_flags = 0;

private:
    class STAGES;
};
