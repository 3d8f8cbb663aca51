#include "fitter/fitcc/timing/fitcc_tdc_utility.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/hdb_action_point.h"
#include "platform/timing/clt_merrow_timing.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_atom_netlist_taint_manager.h"
#include "platform/toolbox/cut_atom_dumper.h"

#include <future>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr int k_default_iterm_delay = 800;
constexpr TDC_BUILD_SETTINGS k_flash_logic_settings{.default_tpd = 2000, .default_tsu = 1000, .default_tco = 1000};

bool family_has(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait)
{
    return DEV_FAMILY_MANAGER().test_trait_of(family, trait);
}

} // namespace

FMAIN_CONNECTION FITCC_TDB_EDGE_UTILITY::get_cell_and_port_info(const TDB_EDGE* edge) const
{
    const CDB_ATOM_ITERM* iterm = edge ? edge->get_iterm() : nullptr;
    if (!iterm)
        return {};
    return {iterm->get_my_node()->get_id(), iterm->get_any_usage_as(), iterm->get_literal_index()};
}

FITCC_TIMING_AHEAD::FITCC_TIMING_AHEAD(const CDB_ATOM_NETLIST& atoms, const TDC_BUILD_SETTINGS& settings,
                                       const std::vector<dat_timing_models>& models)
    : m_atoms(atoms), m_settings(settings), m_change_count(atoms.get_change_count()),
      m_made(gen_start_beside(
          [&atoms, settings] { return TDC_ACCESSORIES::make_timing_netlist_without_delays(atoms, settings); })),
      m_annotation(atoms, models)
{}

std::future<std::unique_ptr<TDB_NETLIST>>
FITCC_TIMING_AHEAD::take_netlist_if_made_of(const CDB_ATOM_NETLIST& atoms, const TDC_BUILD_SETTINGS& settings)
{
    if (&atoms != &m_atoms || settings != m_settings || atoms.get_change_count() != m_change_count)
        return {};
    return std::move(m_made);
}

FITCC_TDC_UTILITY::FITCC_TDC_UTILITY(const FITCC_ENV* env, TAPI_INVOKE_MODE mode, dat_timing_models model,
                                     OPTIONS options)
    : m_env(env)
{
    const GEN_PROFILER profile("TDB", "Creating FITCC_TDC_UTILITY");
    const CMP_FACADE* cmp_facade = m_env->get_cmp();
    INTERNAL_ASSERT(cmp_facade != 0);
    m_fall_delay_used_by_fitter = family_has(m_env->get_internal_family_code(), DEV_FAMILY_TRAIT_USES_FALL_DELAY);
    m_multicorner_optimization_on = multicorner_optimization_is_on(*m_env);
    if (m_env->tdc_is_on() || options.force_utility_creation)
        setup_tdc_utility(mode, model, options);
}

// An index still being made reads the timing netlist, which the clean-up lets go. A failure of it is not thrown from
// here, where an exception may be on its way already: whoever needed the index has been told of it.
FITCC_TDC_UTILITY::~FITCC_TDC_UTILITY()
{
    if (m_index_made.valid())
        m_index_made.wait();
    cleanup_tdc_utility(m_reset_tdb_netlist_on_deletion);
}

// Where the fitter sets the delays, the edges start without any, and the timing netlist, which then reads nothing that
// the annotation and the default delays change, is made on a thread of its own while they are given, unless it was
// made ahead.
void FITCC_TDC_UTILITY::setup_tdc_utility(TAPI_INVOKE_MODE mode, dat_timing_models model, OPTIONS options)
{
    const bool fitter_sets_delays = mode != TAPI_INVOKE_KEEP_DELAYS && !options.skip_dat;
    const TDC_BUILD_SETTINGS settings = choose_build_settings(*m_env);
    TDC_ACCESSORIES* accessories = tdc_get_accessories();
    const CDB_ATOM_NETLIST* atoms = m_env->get_atom_netlist();
    std::future<std::unique_ptr<TDB_NETLIST>> timing_netlist_made;
    if (fitter_sets_delays && atoms) {
        // The last timing netlist goes before the next is made, as a build lets it go.
        accessories->delete_nodes_and_assignments();
        if (options.timing_ahead)
            timing_netlist_made = options.timing_ahead->take_netlist_if_made_of(*atoms, settings);
        if (!timing_netlist_made.valid())
            timing_netlist_made = gen_start_beside(
                [atoms, settings] { return TDC_ACCESSORIES::make_timing_netlist_without_delays(*atoms, settings); });
    }
    const bool connected_inputs_keep_delays = options.connected_inputs_keep_delays && fitter_sets_delays;
    if (!options.skip_dat)
        initialize_dat(mode, model, options.force_post_map_routing, options.incremental_rebuild, false,
                       connected_inputs_keep_delays ? TAPI_INPUT_DELAYS::LEFT : TAPI_INPUT_DELAYS::GIVEN,
                       options.timing_ahead ? &options.timing_ahead->get_annotation() : nullptr);
    if (fitter_sets_delays)
        set_default_iterm_delays(/*connected_inputs_too=*/!connected_inputs_keep_delays);
    dump_atom_netlist_if_asked();

    {
        const GEN_PROFILER profile("TDB", "Initialize TDB netlist");
        const auto& changed_atom_ids = tdc_get_atom_netlist_taint_manager()->get_tainted_atom_ids();
        if (timing_netlist_made.valid()) {
            // A rebuild makes the whole graph again, as this does, but only where some atom has changed.
            INTERNAL_ASSERT(!options.incremental_rebuild || !changed_atom_ids.empty());
            accessories->take_timing_netlist(timing_netlist_made.get(), settings);
        } else {
            m_had_tdc_init_errors = options.incremental_rebuild
                                        ? !accessories->rebuild_timing_netlist(atoms, changed_atom_ids, settings)
                                        : !accessories->build_timing_netlist(atoms, settings);
        }
    }
    m_fmain_tdc.emplace(&m_fmain_tdb_edge_util);
    // Set-up stops after a failed build, where it would otherwise go on to index the edges: the timing netlist is then
    // unfinished, and no query should read a connection of it. The index stays empty, so every terminal has no record;
    // callers learn of the failure through get_had_tdc_init_errors.
    if (m_had_tdc_init_errors)
        return;
    // The index reads the edges' inputs and the design's pins, which an analysis leaves as they are.
    if (options.index_beside)
        m_index_made = gen_start_beside([this] { index_connected_iterms(); }).share();
    else
        index_connected_iterms();
}

void FITCC_TDC_UTILITY::wait_for_connection_index() const
{
    if (!m_index_made.valid() || m_index_is_made.load(std::memory_order_acquire))
        return;
    m_index_made.get();
    m_index_is_made.store(true, std::memory_order_release);
}

void FITCC_TDC_UTILITY::set_default_iterm_delays(bool connected_inputs_too) const
{
    const DEV_FAMILY_ENUM family = m_env->get_internal_family_code();
    if (family_has(family, DEV_FAMILY_TRAIT_IS_STRUCTURED_ASIC) && family != DEV_FAMILY_CASTLINE)
        return;
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes())
        for (CDB_ATOM_ITERM* iterm : atom->iterms())
            if (connected_inputs_too || !iterm->get_source())
                iterm->set_delay(k_default_iterm_delay);
}

bool FITCC_TDC_UTILITY::multicorner_optimization_is_on(const FITCC_ENV& env)
{
    return HDB_BOOL_OPTION::is_on(env.get_cmp()->get_cap_instance(), ACF_MULTICORNER_OPTIMIZATION);
}

TDC_BUILD_SETTINGS FITCC_TDC_UTILITY::choose_build_settings(const FITCC_ENV& env)
{
    const DEV_FAMILY_ENUM family = env.get_internal_family_code();
    if (env.get_base_family_code() == DEV_FAMILY_DASKIN &&
        (family == DEV_FAMILY_FLASH_LOGIC || family == DEV_FAMILY_FLASH_LOGIC_II))
        return k_flash_logic_settings;

    const HDB_ENUM_OPTION* effort = HDB_ENUM_OPTION::get_enum_option(env.get_cap(), ACF_FITTER_EFFORT);
    const bool is_auto_fit =
        effort && effort->get_value() == ACF_VALUE_AUTO_FIT && family_has(family, DEV_FAMILY_TRAIT_HAS_AUTO_FIT);
    return {.optimize_beyond_requirements = !is_auto_fit};
}

bool FITCC_TDC_UTILITY::dumps_atom_netlist()
{
    return cfg_is_on("fitcc_tdc_utility_dump_atom_netlist_every_tan_initialization");
}

void FITCC_TDC_UTILITY::dump_atom_netlist_if_asked() const
{
    static int s_dump_number = 0;
    if (dumps_atom_netlist())
        CUT_ATOM_DUMPER(m_env->get_chip_db_entry())
            .dump_current_atom_netlist(
                fmt::format("{}.abo_for_tdb_{}", m_env->get_cmp()->get_output_base_name(), s_dump_number++));
}

// The pin ids are dense and bounded, so the edges are dealt out by a count of each pin's edges rather than sorted. The
// edges of a pin keep the order of the timing netlist. This is the fitter's largest moment, so the edges are walked
// twice, with only the pin of each edge kept between the walks.
void FITCC_TDC_UTILITY::index_connected_iterms()
{
    const FITCC_DESIGN* design = m_env->get_design();
    const int max_assigned_unique_pin_id = design->get_max_assigned_unique_pin_id(FITCC_DEVICE::RECEIVER);
    const int pin_count = max_assigned_unique_pin_id + 1;
    TDB_BLOCK_LIST<TDB_EDGE>& edges = tdc_get_accessories()->get_timing_netlist()->edges();
    std::vector<int> pin_of_edge;
    pin_of_edge.reserve(edges.size());
    m_first_edge_of_pin.assign(pin_count + 1, 0);
    for (const TDB_EDGE& edge : edges) {
        if (!edge.is_for_tdc())
            continue;
        const int input_pin_id = design->get_unique_pin_id(edge.get_iterm());
        INTERNAL_ASSERT(input_pin_id >= 0 && input_pin_id <= max_assigned_unique_pin_id);
        pin_of_edge.push_back(input_pin_id);
        ++m_first_edge_of_pin[input_pin_id + 1];
    }
    std::partial_sum(m_first_edge_of_pin.begin(), m_first_edge_of_pin.end(), m_first_edge_of_pin.begin());
    std::vector<int> next_of_pin(m_first_edge_of_pin.begin(), m_first_edge_of_pin.end() - 1);
    m_all_connected_iterm_tdb_edges.resize(pin_of_edge.size());
    auto input_pin_id = pin_of_edge.begin();
    for (TDB_EDGE& edge : edges)
        if (edge.is_for_tdc())
            m_all_connected_iterm_tdb_edges[next_of_pin[*input_pin_id++]++] = &edge;
}

FITCC_TDC_UTILITY::CONNECTION_EDGES FITCC_TDC_UTILITY::get_edges_of_connection(const CDB_ATOM_NODE* atom_node,
                                                                               DB_INPUT_PORT_TYPE input_port_type,
                                                                               int bus_index) const
{
    INTERNAL_ASSERT(atom_node != 0);
    INTERNAL_ASSERT(input_port_type >= 0 && input_port_type < DB_MAX_INPUT_PORT_TYPE);
    INTERNAL_ASSERT(bus_index >= 0);
    if (!m_env->tdc_is_on())
        return {};
    wait_for_connection_index();

    const int atom_id = atom_node->get_id();
    INTERNAL_ASSERT(atom_id >= 0 && atom_id <= m_env->get_design()->get_max_atom_id());
    const int input_pin_id = m_env->get_design()->get_unique_pin_id(atom_id, input_port_type, bus_index);
    INTERNAL_ASSERT(input_pin_id >= 0 &&
                    input_pin_id <= m_env->get_design()->get_max_assigned_unique_pin_id(FITCC_DEVICE::RECEIVER));
    // Without a timing netlist no edge is indexed, and an atom added since the index was built has pins beyond it.
    if (std::cmp_greater_equal(input_pin_id + 1, m_first_edge_of_pin.size()))
        return {};
    const int first = m_first_edge_of_pin[input_pin_id];
    return std::span(m_all_connected_iterm_tdb_edges).subspan(first, m_first_edge_of_pin[input_pin_id + 1] - first);
}

// The edges are held by the pin of their input, and an input's pin is its own, so the edges that follow `next` with
// the input's own are all of them: `next` is always where a pin's edges start. Any other input is found by its pin,
// which the index of the edges is searched by.
FITCC_TDC_UTILITY::CONNECTION_EDGES FITCC_TDC_UTILITY::get_edges_of_connection_after(const CDB_ATOM_ITERM* input,
                                                                                     std::size_t& next) const
{
    if (!m_env->tdc_is_on())
        return {};
    wait_for_connection_index();
    const CONNECTION_EDGES all(m_all_connected_iterm_tdb_edges);
    std::size_t end = next;
    while (end < all.size() && all[end]->get_iterm() == input)
        ++end;
    if (end > next) {
        const std::size_t first = std::exchange(next, end);
        return all.subspan(first, end - first);
    }
    const CONNECTION_EDGES edges =
        get_edges_of_connection(input->get_my_node(), input->get_any_usage_as(), input->get_literal_index());
    if (!edges.empty())
        next = static_cast<std::size_t>(edges.data() - all.data()) + edges.size();
    return edges;
}

void FITCC_TDC_UTILITY::annotate_delay_of_connection(const CDB_ATOM_NODE* atom_node, DB_INPUT_PORT_TYPE input_port_type,
                                                     int bus_index, int delay) const
{
    const std::span<TDB_EDGE* const> edges = get_edges_of_connection(atom_node, input_port_type, bus_index);
    INTERNAL_ASSERT(delay >= FITCC_TDC_UTILITY_ASSERTED_MIN_DELAY);
    for (TDB_EDGE* edge : edges)
        tdc_get_accessories()->set_ic_delay(edge, delay, delay);
}

// The edges that the index holds, those with an input, are each written once from their own input, with no search for
// the edges of each connection by its pin: in the order of the timing netlist, which needs no index, so that this
// may come while the index is made beside it.
void FITCC_TDC_UTILITY::annotate_delays_carried_by_inputs() const
{
    TDB_NETLIST* timing_netlist = tdc_get_accessories()->get_timing_netlist();
    if (!m_env->tdc_is_on() || m_had_tdc_init_errors || !timing_netlist)
        return;
    for (TDB_EDGE& edge : timing_netlist->edges()) {
        if (!edge.is_for_tdc())
            continue;
        const int delay = edge.get_iterm()->get_delay();
        INTERNAL_ASSERT(delay >= FITCC_TDC_UTILITY_ASSERTED_MIN_DELAY);
        tdc_get_accessories()->set_ic_delay(&edge, delay, delay);
    }
}

void FITCC_TDC_UTILITY::perform_timing_analysis(bool)
{
    INTERNAL_ASSERT(m_env->tdc_utility_reflects_atom_netlist_exactly());
    if (!m_env->tdc_is_on())
        return;
    tdc_get_accessories()->perform_timing_analysis(false);
    m_answers_hold_slacks = false;
    note_setup_analysis();
}

void FITCC_TDC_UTILITY::note_setup_analysis()
{
    // The engines work with slacks. To those that still ask for path delays, a path of 0 means "use the slacks".
    m_longest_path_delay = 0;
    m_longest_critical_path_delay = 0;
    DEBUG_PRINTF("Longest path delay is %d ps.", m_longest_path_delay);
    DEBUG_PRINTF("Longest critical path delay is %d ps.", m_longest_critical_path_delay);
}

void FITCC_TDC_UTILITY::perform_min_timing_analysis()
{
    INTERNAL_ASSERT(m_env->tdc_utility_reflects_atom_netlist_exactly());
    if (!m_env->tdc_is_on())
        return;
    tdc_get_accessories()->perform_timing_analysis(true);
    m_answers_hold_slacks = true;
}

void FITCC_TDC_UTILITY::perform_setup_and_hold_analysis()
{
    INTERNAL_ASSERT(m_env->tdc_utility_reflects_atom_netlist_exactly());
    if (!m_env->tdc_is_on())
        return;
    tdc_get_accessories()->perform_setup_and_hold_analysis();
    note_setup_analysis();
    m_answers_hold_slacks = true;
}

int FITCC_TDC_UTILITY::get_figure_of_merit_from_tan() const
{
    return m_env->tdc_is_on() ? tdc_get_accessories()->get_figure_of_merit() : 0;
}

int FITCC_TDC_UTILITY::get_longest_path_delay() const
{
    return m_env->tdc_is_on() ? m_longest_path_delay : NEUTRAL_SLACK;
}

int FITCC_TDC_UTILITY::get_longest_critical_path_delay() const
{
    return m_env->tdc_is_on() ? m_longest_critical_path_delay : NEUTRAL_SLACK;
}

void FITCC_TDC_UTILITY::print_tan_critical_path_summary() const
{
    if (tdc_get_accessories()->get_timing_netlist())
        tdc_get_accessories()->print_critical_path_summary();
}

void FITCC_TDC_UTILITY::copy_tan_timing_assignments(HDB_INSTANCE_NAME* from, HDB_INSTANCE_NAME* to)
{
    tdc_get_accessories()->copy_timing_assignments(from, to);
}

void FITCC_TDC_UTILITY::cleanup_tdc_utility(bool reset)
{
    DEBUG_PRINTF("TDC utility is being cleaned up...");
    TDC_ACCESSORIES* accessories = tdc_get_accessories();
    if (accessories->get_timing_netlist() && reset) {
        DEBUG_PRINTF("TDC utility: resetting TAN utility nodes and assignments");
        accessories->reset_nodes_and_assignments();
    } else if (accessories->get_timing_netlist()) {
        DEBUG_PRINTF("TDC utility: deleting TAN utility nodes and assignments");
        accessories->delete_nodes_and_assignments();
    }
    DEBUG_PRINTF("Finished cleaning up TDC utility.");
}
