/*
 * Controls the life of the single utility instance and decides whether the compile is a
 * partial-reconfiguration one. Construction runs initialize(), which goes through the region
 * manager, project support, the environment and the partition managers, each step depending on the
 * one before. If PR or CVP partitions turn up, one pass over the netlist records which terminals
 * sit on boundary ports, and the queries answer from those records. clear_data() writes out the
 * debug text and drops the records, both on destruction and at the start of a reset.
 */
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"

#include "db/ztk/ztk_pr_boundary_names.h"
#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/idu_partition.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_clkbuf_util.h"

#include <fmt/format.h>

namespace {

std::unique_ptr<FITCC_PR_UTILITY> s_instance;

constexpr const char* k_debug_echo_file = "pr_debug.echo";
constexpr int k_no_core_clock = -1;

// Atom id decides first, then port type, then literal index: (5, 2, 9) sorts before (5, 3, 0). The
// order does not depend on memory addresses.
template <class TERM>
auto term_key(const TERM* term)
{
    return std::tuple(term->get_my_node()->get_id(), static_cast<int>(term->get_any_usage_as()),
                      term->get_literal_index());
}

} // namespace

// Both terminals are dereferenced, so null must not be put into a container ordered by this.
bool FITCC_PR_TERM_LESS::operator()(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) const
{
    return term_key(a) < term_key(b);
}

bool FITCC_PR_TERM_LESS::operator()(const CDB_ATOM_OTERM* a, const CDB_ATOM_OTERM* b) const
{
    return term_key(a) < term_key(b);
}

FITCC_PR_UTILITY* FITCC_PR_UTILITY::get_instance()
{
    if (!s_instance)
        s_instance = std::make_unique<FITCC_PR_UTILITY_IMPL>();
    return s_instance.get();
}

// The destructor runs clear_data(), so the debug text is appended to the echo file at this point.
void FITCC_PR_UTILITY::destroy()
{
    s_instance.reset();
}

FITCC_PR_UTILITY_IMPL::FITCC_PR_UTILITY_IMPL()
{
    initialize();
}

FITCC_PR_UTILITY_IMPL::~FITCC_PR_UTILITY_IMPL()
{
    clear_data();
}

// Sets the flags and pointers back to their defaults before looking at the project, so that after
// a reset an early failure leaves no pointer from the previous compile. m_is_pr_compile is then
// narrowed step by step and ends true only if each test passed.
void FITCC_PR_UTILITY_IMPL::initialize()
{
    m_debug_dump.reset();
    m_static_region_compiled = false;
    m_is_pr_compile = false;
    m_scrub_enabled = false;
    m_debug = false;
    m_env = nullptr;
    m_bp_manager = nullptr;
    m_partition_manager = nullptr;
    m_create_virtual_ios = cfg_is_on("fitcc_pr_create_virtual_ios");
    m_dump_count = 0;
    m_create_gnd_lut_and_or_gate = cfg_is_on("fitcc_pr_create_gnd_lut_and_or_gate");

    m_region_manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    if (m_region_manager) {
        m_is_pr_compile = m_region_manager->get_project_info()->get_support_level_for_feature(
                              TSU_FEATURE_PARTIAL_RECONFIGURATION) == TSU_SUPPORTED;
        if (m_is_pr_compile) {
            // The flag and the buffer are set together, which clear_data() relies on. Both stay
            // even if a later test clears m_is_pr_compile.
            m_debug = cfg_is_on("fitcc_pr_debug");
            if (m_debug)
                m_debug_dump = std::make_unique<std::ostringstream>();
        }
        if (m_is_pr_compile) {
            m_env = FITCC_ENV::get_env();
            INTERNAL_ASSERT_TEXT(m_env, "m_env");
            m_bp_manager = m_env->get_boundary_port_manager();
            m_is_pr_compile = m_bp_manager != nullptr;
            m_partition_manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
            m_is_pr_compile = m_is_pr_compile && m_partition_manager != nullptr;
        }
        if (m_is_pr_compile)
            m_is_pr_compile = find_pr_and_cvp_partitions();
        // Static logic counts as compiled here unless this is a persona revision;
        // is_modifiable_oterm() depends on it.
        if (m_is_pr_compile)
            m_static_region_compiled = !ZTK_PR_UTILITY::get_instance(false)->is_persona_revision();
    }
    m_empty_gid_info = FITCC_PR_GLOBAL_GID_INFO{};
}

bool FITCC_PR_UTILITY_IMPL::find_pr_and_cvp_partitions()
{
    // Both searches run before either result is tested, because each fills its own set of ids; a
    // short-circuit would leave the CVP set unfilled whenever a PR region exists.
    const bool found_regions = find_pr_regions();
    const bool found_cvp = find_cvp_partitions();
    if (!found_regions && !found_cvp)
        return false;
    record_boundary_ports();
    return true;
}

// Needs m_bp_manager to be set. A port can gather many inputs but holds one driver.
void FITCC_PR_UTILITY_IMPL::record_boundary_ports()
{
    for (CDB_ATOM_NODE* atom : CDB_ATOM_NODE::get_netlist()->nodes()) {
        INTERNAL_ASSERT_TEXT(atom, "atom");
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            if (!input)
                continue;
            const int port = m_bp_manager->get_iterm_boundary_port(input);
            if (port != BPM_OPEN)
                add_boundary_port_iterm(port, input);
        }
        for (CDB_ATOM_OTERM* output : atom->oterms()) {
            if (!output)
                continue;
            const int port = m_bp_manager->get_oterm_boundary_port(output);
            if (port == BPM_OPEN)
                continue;
            m_boundary_port_drivers[port] = output;
            // An output is global if its atom is a clock buffer or if it requires a core clock
            // type, that is, a value other than -1.
            if (atom->is_clkbuf() || CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(output) != k_no_core_clock)
                m_global_boundary_oterms.insert(output);
        }
    }
}

void FITCC_PR_UTILITY_IMPL::clear_partition_data()
{
    m_pr_region_ids.clear();
    m_pr_partition_ids.clear();
    m_pid_to_tsu_id.clear();
    m_global_boundary_oterms.clear();
    m_boundary_port_iterms.clear();
    m_boundary_port_drivers.clear();
}

// m_debug stays set although the buffer is gone, so initialize() has to run before this can be
// called again in debug mode.
void FITCC_PR_UTILITY_IMPL::clear_data()
{
    if (m_debug) {
        // The echo of each compile goes after those of the earlier ones.
        INTERNAL_ASSERT_TEXT(m_debug_dump, "m_debug_dump");
        gen_append_developer_file(k_debug_echo_file, m_debug_dump->str());
        m_debug_dump.reset();
    }
    m_pid_to_tsu_id.clear();
    m_boundary_port_iterms.clear();
    m_boundary_port_drivers.clear();
    m_global_boundary_oterms.clear();
    m_atom_id_to_loc_map.clear();
    m_location_to_global_oterm.clear();
    m_oterm_to_global_signal_id_map.clear();
    // Swapping with an empty vector also releases the memory, which clear() would keep. It must be
    // emptied together with the map above, since get_global_signal_id() asserts that their sizes
    // match.
    std::vector<FITCC_PR_OTERM_DESCRIPTOR>().swap(m_global_signal_id_to_oterm_map);
    m_tsu_id_to_polygon.clear();
    m_gid_to_region_info.clear();
}

// The order matters: initialize() discards the debug buffer, so running it first would lose the
// text that clear_data() writes.
void FITCC_PR_UTILITY_IMPL::reset()
{
    clear_data();
    initialize();
}

void FITCC_PR_UTILITY_IMPL::dump_netlist_after_pr_operation()
{
    if (!m_debug)
        return;
    const CMP_FACADE* facade = m_env->get_cmp();
    INTERNAL_ASSERT_TEXT(facade, "facade != NULL");
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade->get_cap_instance();
    INTERNAL_ASSERT_TEXT(cap_inst, "cap_inst != NULL");
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap_inst);
    INTERNAL_ASSERT_TEXT(db_entries, "db_entries != NULL");
    // The counter keeps successive dumps apart: the first ends in .post_PR_op_0, the next in
    // .post_PR_op_1. initialize() starts it again from 0.
    const std::string suffix = fmt::format(".post_PR_op_{}", m_dump_count++);
    CUT_ATOM_DUMPER(db_entries->get_chip_db_entry(0))
        .dump_current_atom_netlist(facade->get_output_base_name() + suffix);
}
