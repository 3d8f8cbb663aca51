/*
 * Holds the public face of one rapid-recompile run together with the setup, teardown, node
 * counting and lookup maps of its implementation object. Each outer method asserts that the
 * implementation exists and then forwards to it or reads its fields, so the run's state lives in
 * one place. Construction reads the switches into a bit mask and may open a cloud dump file;
 * destruction adds the report row first and closes that file last. The three map fillers walk the
 * previous fit's netlist and key its atoms by instance name id or by node pointer.
 */
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"

#include "db/ztk/rapid_recompile/ztk_rr_database.h"
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"
#include "db/ztk/rapid_recompile/ztk_rr_hssi_cloud_expander.h"
#include "db/ztk/rapid_recompile/ztk_rr_report.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db/ztk/ztk_debug.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/idu_partition.h"

#include <fmt/format.h>

namespace {

struct SWITCH_BIT {
    const char* name;
    bool default_value;
    ZTK_RR_FLAG flag;
};

// In the order in which the constructor reads them.
constexpr SWITCH_BIT k_switch_bits[] = {
    {"rr_debug", false, ZTK_RR_FLAG_DEBUG},
    {"rr_change_debug", false, ZTK_RR_FLAG_CHANGE_DEBUG},
    {"rr_expand_changes_to_cloud", true, ZTK_RR_FLAG_EXPAND_CHANGES_TO_CLOUD},
    {"rr_propagate_changes", true, ZTK_RR_FLAG_PROPAGATE_CHANGES},
    {"ztk_rr_dump_cloud_expansion_file", false, ZTK_RR_FLAG_DUMP_CLOUD_EXPANSION_FILE},
    {"ztk_rr_cloud_expansion_debug", false, ZTK_RR_FLAG_CLOUD_EXPANSION_DEBUG},
    {"ztk_rr_sweep_debug", false, ZTK_RR_FLAG_SWEEP_DEBUG},
};

// Folds the table into one mask. If every setting answers its default, the result is 16 | 32 =
// 0x30. The highest flag is 1 << 6, so a byte has room for one more.
std::uint8_t read_switch_bits()
{
    std::uint8_t flags = 0;
    for (const SWITCH_BIT& bit : k_switch_bits)
        if (cfg_is_on(bit.name, bit.default_value))
            flags |= bit.flag;
    return flags;
}

// The name maps must describe the previous fit; a database of another kind stops here before its
// atoms get in.
void assert_is_pfit(const ZTK_RR_DATABASE* pfit_db)
{
    INTERNAL_ASSERT_TEXT(pfit_db != nullptr, "pfit_db");
    INTERNAL_ASSERT_TEXT(pfit_db->get_db_type() == ZTK_RR_FIB_MANAGER::PFIT_NETLIST,
                         "pfit_db->get_db_type() == ZTK_RR_FIB_MANAGER::PFIT_NETLIST");
}

// Size of the per-type tally in count_netlist_nodes. An atom whose type number is not below it
// still counts in the total but gets no tally.
constexpr int k_num_atom_types = 720;

} // namespace

// Filters what populate_name_to_gid_map stores, so a kind added here also enters that map. The
// node is dereferenced unchecked and must not be null.
bool ztk_rr_is_hint_atom(const CDB_ATOM_NODE* node)
{
    return node->is_ff() || node->is_lcell_comb() || node->is_mac() || node->is_mac_mult() || node->is_mac_out();
}

ZTK_RR_UTILITY::ZTK_RR_UTILITY(const IDU_PARTITION* partition)
{
    INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
    m_impl = std::make_unique<ZTK_RR_UTILITY_IMPL>(partition, this);
}

ZTK_RR_UTILITY::~ZTK_RR_UTILITY()
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    // The row reads the counters through this object, so it is added while the run's state is still there.
    ZTK_RR_REPORT::add_row(this, m_impl->m_cloud_file);
    // The implementation's destructor closes the cloud file that add_row was just handed, so this
    // has to come last.
    m_impl.reset();
}

bool ZTK_RR_UTILITY::diff_and_write_hybrid_netlist()
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    return m_impl->diff_and_write_hybrid_netlist();
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> ZTK_RR_UTILITY::take_hybrid_names()
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    // Moving out leaves the member null, which is what a second call returns.
    return std::move(m_impl->m_hybrid_names);
}

std::optional<CDB_STORED_PLACES> ZTK_RR_UTILITY::take_hybrid_places()
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    // A moved-from optional would still report a value, so nullopt is put in its place to make a
    // second call answer none.
    return std::exchange(m_impl->m_hybrid_places, std::nullopt);
}

void ZTK_RR_UTILITY::register_callback(ZTK_RR_CALLBACK* callback)
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    // Keeps the bare pointer, so the callback must stay alive for as long as the run uses it.
    // Registering one twice lists it twice.
    m_impl->m_callbacks.push_back(callback);
}

const IDU_PARTITION* ZTK_RR_UTILITY::get_partition() const
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    return m_impl->m_partition;
}

bool ZTK_RR_UTILITY::has_unreadable_database() const
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    return m_impl->m_has_unreadable_database;
}

int ZTK_RR_UTILITY::get_int_data(ZTK_RR_INT_DATA data) const
{
    INTERNAL_ASSERT_TEXT(m_impl != nullptr, "m_impl");
    // The value indexes a fixed array, and a cast could bring in a number outside the enumerators.
    INTERNAL_ASSERT(data >= 0 && data < RR_NUM_INT_DATA);
    return m_impl->m_int_data[data];
}

ZTK_RR_UTILITY_IMPL::ZTK_RR_UTILITY_IMPL(const IDU_PARTITION* partition, ZTK_RR_UTILITY* api)
    : m_api(api), m_partition(partition)
{
    INTERNAL_ASSERT_TEXT(partition != nullptr, "p");
    INTERNAL_ASSERT_TEXT(api != nullptr, "api");
    // Must precede the has_flag test below, since the mask is zero until now.
    m_flags = read_switch_bits();
    // Partition id 3 gives rr_clouds_p3.txt. If the open fails the pointer stays null, and the run
    // goes on without the dump.
    if (has_flag(ZTK_RR_FLAG_DUMP_CLOUD_EXPANSION_FILE))
        m_cloud_file = std::fopen(fmt::format("rr_clouds_p{}.txt", partition->get_id()).c_str(), "w");
}

ZTK_RR_UTILITY_IMPL::~ZTK_RR_UTILITY_IMPL()
{
    // Members are otherwise destroyed after this body, when the file would already be closed;
    // resetting both here ends them while it is still open.
    m_fib_manager.reset();
    m_hssi_cloud_expander.reset();
    if (m_cloud_file)
        std::fclose(m_cloud_file);
}

unsigned ZTK_RR_UTILITY_IMPL::count_netlist_nodes(const CDB_ATOM_NETLIST* netlist, int netlist_kind) const
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "prev_netlist");
    const bool counts_types = has_flag(ZTK_RR_FLAG_CLOUD_EXPANSION_DEBUG);
    // Without dummies every atom counts, and the netlist knows how many it lists.
    if (!counts_types && !(m_fib_manager && m_fib_manager->has_dummy_fibs()))
        return static_cast<unsigned>(netlist->size());
    // Left empty when types are not tallied; the counts_types test in the loop keeps it from being
    // indexed then.
    std::vector<unsigned> count_of_type(counts_types ? k_num_atom_types : 0);
    unsigned count = 0;
    for (const CDB_ATOM_NODE* node : netlist->nodes()) {
        // Dummies are skipped before either count: ten nodes with two dummies give 8.
        if (m_fib_manager && m_fib_manager->is_any_dummy_fib(node, false))
            continue;
        ++count;
        if (counts_types && node->get_atom_type() < k_num_atom_types)
            ++count_of_type[node->get_atom_type()];
    }
    if (counts_types) {
        for (int type = 0; type < k_num_atom_types; ++type)
            if (count_of_type[type] != 0)
                ztk_debug_print("count_netlist_nodes: db = %d: Found %d nodes of type %d in the netlist", netlist_kind,
                                count_of_type[type], type);
        ztk_debug_print("count_netlist_nodes: db = %d: Found %d nodes total in  the netlist", netlist_kind, count);
    }
    return count;
}

void ZTK_RR_UTILITY_IMPL::populate_name_to_gid_map(const ZTK_RR_DATABASE* pfit_db)
{
    // Entries are never overwritten below, so leftovers from an earlier fill would win over this
    // database's locations.
    INTERNAL_ASSERT_TEXT(m_name_to_gid_map.empty(), "name_to_gid_map->empty()");
    assert_is_pfit(pfit_db);
    m_name_to_gid_map.reserve(static_cast<std::size_t>(pfit_db->get_netlist()->size()));
    for (const CDB_ATOM_NODE* node : pfit_db->get_netlist()->nodes()) {
        // Other kinds are left out silently; only a hint atom without a location is worth a debug
        // line.
        if (!ztk_rr_is_hint_atom(node))
            continue;
        // An atom without a location gets no entry, so a name found in the map has a usable
        // location. If two atoms share a name id, the first one visited keeps the entry.
        if (node->get_location_index() != CDB_NO_LOCATION)
            m_name_to_gid_map.try_emplace(node->get_instance_name_id(), node->get_location_index());
        else
            ztk_debug_print("RR_HINTS: Invalid location ID for post fit atom ID=%d, type=%d, name=%s", node->get_id(),
                            node->get_atom_type(), node->get_string_hpath().c_str());
    }
}

void ZTK_RR_UTILITY_IMPL::populate_name_id_to_node_map(const ZTK_RR_DATABASE* pfit_db)
{
    GEN_PROFILER profile("populate_name_id_to_node_map");
    INTERNAL_ASSERT_TEXT(m_name_id_to_node_map.empty(), "name_to_node_map->empty()");
    assert_is_pfit(pfit_db);
    const CDB_ATOM_NETLIST* netlist = pfit_db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    m_name_id_to_node_map.reserve(static_cast<std::size_t>(netlist->size()));
    // Takes every atom, not just the hint kinds. On a repeated name id the first node stays.
    for (CDB_ATOM_NODE* node : netlist->nodes())
        m_name_id_to_node_map.try_emplace(node->get_instance_name_id(), node);
}

void ZTK_RR_UTILITY_IMPL::populate_node_to_timing_info_map(const ZTK_RR_DATABASE* pfit_db)
{
    GEN_PROFILER profile("populate_node_to_timing_info_map");
    INTERNAL_ASSERT_TEXT(pfit_db != nullptr, "db");
    const CDB_ATOM_NETLIST* netlist = pfit_db->get_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    AMM_ATOM_MOD_MANAGER* amm = pfit_db->get_amm();
    // Slack is looked up only when a cloud file or change debugging will use it and the timing
    // manager has input data; otherwise nodes keep the neutral values.
    const bool has_timing = wants_timing_info() && amm && amm->has_iterm_info();
    m_node_to_timing_info_map.reserve(static_cast<std::size_t>(netlist->size()));
    for (CDB_ATOM_NODE* node : netlist->nodes()) {
        // Starts from no slack and ratio 1.0, so an input replaces this only with a ratio below
        // 1.0.
        ZTK_RR_NODE_AND_TIMING_INFO info{node, AMM_ITERM_INFO::k_no_slack, 1.0};
        // Keeps the input with the smallest ratio and the slack of that same input. Ratios 0.8,
        // 0.3, 0.5 end at 0.3; on a tie the earlier input stays. Inputs without a record are
        // passed over.
        if (has_timing)
            for (const CDB_ATOM_ITERM* iterm : node->iterms())
                if (const AMM_ITERM_INFO* record = amm->get_iterm_info(iterm);
                    record && record->slack_ratio < info.slack_ratio) {
                    info.slack_ratio = record->slack_ratio;
                    info.slack = record->slack;
                }
        // Nodes without timing are entered too, so a lookup still finds them.
        m_node_to_timing_info_map.try_emplace(node, info);
    }
}
