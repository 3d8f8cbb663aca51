#include "platform/timing/tapi_root.h"

#include "platform/base/internal_error.h"
#include "platform/base/parts_ahead.h"
#include "platform/base/run_beside.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

namespace {

TAPI_WIRE_SOURCE wire_source_of(TAPI_INVOKE_MODE mode)
{
    switch (mode) {
    case TAPI_INVOKE_POST_SYNTHESIS: return TAPI_WIRE_SOURCE::FANOUT;
    case TAPI_INVOKE_POST_PLACEMENT: return TAPI_WIRE_SOURCE::PLACEMENT;
    default: return TAPI_WIRE_SOURCE::ROUTING;
    }
}

bool is_io(const CDB_ATOM_NODE* atom)
{
    return atom->is_pin() || atom->is_io_pad() || atom->is_io_buf();
}

// A pin's delay chain delays the inputs that the pin drives.
bool is_io_or_fed_by_io(const CDB_ATOM_NODE* atom)
{
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->get_source() && is_io(iterm->get_source_node()))
            return true;
    return is_io(atom);
}

bool is_pll(const CDB_ATOM_NODE* atom)
{
    return atom->is_pll();
}

bool is_any_atom(const CDB_ATOM_NODE*)
{
    return true;
}

// The routing of an atom's inputs is followed from the input terminals of the atom's routing node, which lie far from
// the atom, from each other and from the terminals that drive them, through each routing element to the next, which
// lies far from it, up to the node of the atom that drives the input. A pass over the atoms asks for each of these a
// few atoms before it asks for the next, once what leads to it has come: the node furthest ahead, then its terminals,
// then their drivers, then what lies beyond each driver. Asking further upstream gave no more speed for its work.
class ROUTING_AHEAD {
public:
    explicit ROUTING_AHEAD(std::span<CDB_ATOM_NODE* const> atoms) : m_atoms(atoms)
    {
        for (std::size_t stage = 0; stage < k_stages; ++stage)
            m_next[stage] = (k_stages - stage) * k_atoms_between_stages;
    }

    // Called once for each atom of the pass, before the atom is annotated.
    void fetch_and_move_on()
    {
        fetch(k_node_stage, [](const CDB_RE_NODE& node) { node.fetch_node_ahead(); });
        fetch(k_inputs_stage, [](const CDB_RE_NODE& node) { node.fetch_inputs_ahead(); });
        fetch(k_sources_stage, [](const CDB_RE_NODE& node) { node.fetch_input_sources_ahead(); });
        fetch(k_beyond_sources_stage, [](const CDB_RE_NODE& node) { node.fetch_beyond_input_sources_ahead(); });
    }

private:
    static constexpr std::size_t k_atoms_between_stages = 4;
    // The furthest ahead first.
    static constexpr std::size_t k_node_stage = 0;
    static constexpr std::size_t k_inputs_stage = 1;
    static constexpr std::size_t k_sources_stage = 2;
    static constexpr std::size_t k_beyond_sources_stage = 3;
    static constexpr std::size_t k_stages = 4;

    template <class FETCH>
    void fetch(std::size_t stage, FETCH fetch_node)
    {
        if (m_next[stage] >= m_atoms.size())
            return;
        if (const CDB_RE_NODE* node = m_atoms[m_next[stage]]->get_routing_element())
            fetch_node(*node);
        ++m_next[stage];
    }

    std::span<CDB_ATOM_NODE* const> m_atoms;
    std::array<std::size_t, k_stages> m_next; // the atom of each stage
};

// A pass over every atom's routing is made a part at a time by a few threads, each walking the routing of its part,
// which is most of the pass's time, while the caller keeps each part's delays in the atoms' order. So many atoms
// make a part that the threads seldom wait for each other, and so few parts are made ahead that they take little room.
constexpr std::size_t k_atoms_per_part = 2048;
constexpr int k_annotating_threads = 3;
constexpr int k_parts_ahead = 2 * k_annotating_threads;

// An estimate from placement asks for the device, which the first question derives when it was only chosen: the
// threads must find it derived, or find none.
bool threads_may_annotate()
{
    return DMGR_UTILITY::get_derived_device() || DMGR_UTILITY::get_current_part() == DEV_PART_INVALID;
}

// The atoms of one part, each behind the asking ahead for their routing.
TAPI_TIMING_MANAGER::ANNOTATIONS annotate_part(const TAPI_TIMING_MANAGER& manager,
                                               std::span<CDB_ATOM_NODE* const> atoms, TAPI_INPUT_DELAYS input_delays)
{
    ROUTING_AHEAD routing_ahead(atoms);
    TAPI_TIMING_MANAGER::ANNOTATIONS annotations;
    for (CDB_ATOM_NODE* atom : atoms) {
        routing_ahead.fetch_and_move_on();
        manager.annotate_inputs(atom, TAPI_WIRE_SOURCE::ROUTING, annotations, input_delays);
    }
    return annotations;
}

} // namespace

TAPI_ANNOTATION_AHEAD::TAPI_ANNOTATION_AHEAD(const CDB_ATOM_NETLIST& atoms,
                                             const std::vector<dat_timing_models>& models)
    : m_atoms(atoms), m_change_count(atoms.get_change_count()), m_making(gen_start_beside([&atoms, models] {
          MADE made;
          for (const dat_timing_models model : models) {
              const TAPI_TIMING_MANAGER manager(model);
              TAPI_TIMING_MANAGER::ANNOTATIONS& annotations =
                  made.emplace_back(model, TAPI_TIMING_MANAGER::ANNOTATIONS{}).second;
              for (CDB_ATOM_NODE* atom : atoms.nodes())
                  manager.annotate_inputs(atom, TAPI_WIRE_SOURCE::FANOUT, annotations, TAPI_INPUT_DELAYS::LEFT);
          }
          return made;
      }))
{}

std::optional<TAPI_TIMING_MANAGER::ANNOTATIONS> TAPI_ANNOTATION_AHEAD::take_if_made_of(const CDB_ATOM_NETLIST& atoms,
                                                                                       dat_timing_models model)
{
    if (&atoms != &m_atoms || atoms.get_change_count() != m_change_count)
        return std::nullopt;
    if (!m_made)
        m_made = m_making.get();
    for (auto& [made_for, annotations] : *m_made)
        if (made_for == model)
            return std::exchange(annotations, {});
    return std::nullopt;
}

CDB_ATOM_NETLIST* TAPI_ROOT::get_netlist() const
{
    const CDB_CHIP_DB_ENTRY* chip = m_facade ? m_facade->get_chip_entry() : nullptr;
    return chip ? chip->get_atom_netlist() : nullptr;
}

void TAPI_ROOT::annotate_atoms(dat_timing_models model, TAPI_WIRE_SOURCE source, ATOM_TEST is_wanted,
                               TAPI_INPUT_DELAYS input_delays)
{
    INTERNAL_ASSERT(get_netlist() != nullptr);
    TAPI_TIMING_MANAGER& manager = tapi_get_db_manager()->get_or_create_timing_manager(model);
    // A pass over a few atoms, as over the pins, would ask for the routing of the many that it passes by; and one that
    // estimates from the fan-outs or the placement reads little beside the atoms, which threads would slow.
    if (is_wanted == is_any_atom && source == TAPI_WIRE_SOURCE::ROUTING) {
        annotate_every_atom_from_routing(manager, input_delays);
        return;
    }
    for (CDB_ATOM_NODE* atom : get_netlist()->nodes())
        if (is_wanted(atom))
            manager.annotate_atom(atom, source, input_delays);
}

void TAPI_ROOT::annotate_every_atom_from_routing(TAPI_TIMING_MANAGER& manager, TAPI_INPUT_DELAYS input_delays)
{
    const std::vector<CDB_ATOM_NODE*> atoms(get_netlist()->begin(), get_netlist()->end());
    const std::span<CDB_ATOM_NODE* const> all(atoms);
    const int parts = static_cast<int>((atoms.size() + k_atoms_per_part - 1) / k_atoms_per_part);
    const auto part_of = [&](int part) {
        const std::size_t first = static_cast<std::size_t>(part) * k_atoms_per_part;
        return all.subspan(first, std::min(k_atoms_per_part, atoms.size() - first));
    };
    GEN_PARTS_AHEAD<TAPI_TIMING_MANAGER::ANNOTATIONS> annotated(
        parts, threads_may_annotate() ? k_annotating_threads : 0, k_parts_ahead,
        [&](int part) { return annotate_part(manager, part_of(part), input_delays); });
    for (int part = 0; part < parts; ++part)
        manager.keep(annotated.take(part));
}

bool TAPI_ROOT::start(INVOKE_MODE mode, bool physical, dat_timing_models model, bool post_map_routing,
                      TAPI_INPUT_DELAYS input_delays, TAPI_ANNOTATION_AHEAD* ahead)
{
    if (!get_netlist() || (model != DAT_DEFAULT_MODEL && model != DAT_FAST_MODEL))
        return false;
    TAPI_TIMING_MANAGER& manager = tapi_get_db_manager()->get_or_create_timing_manager(model);
    if (!m_incremental)
        manager.clear();

    TAPI_WIRE_SOURCE source = physical ? TAPI_WIRE_SOURCE::ROUTING : wire_source_of(mode);
    if (post_map_routing)
        source = TAPI_WIRE_SOURCE::FANOUT;
    // Each connected input gets a delay.
    std::size_t connections = 0;
    for (const CDB_ATOM_NODE* atom : get_netlist()->nodes())
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            connections += input->get_source() != nullptr;
    manager.reserve(static_cast<std::size_t>(get_netlist()->size()), connections);
    std::optional<TAPI_TIMING_MANAGER::ANNOTATIONS> made;
    if (ahead && source == TAPI_WIRE_SOURCE::FANOUT && input_delays == TAPI_INPUT_DELAYS::LEFT)
        made = ahead->take_if_made_of(*get_netlist(), model);
    if (made)
        manager.keep(*made);
    else
        annotate_atoms(model, source, is_any_atom, input_delays);
    tapi_get_db_manager()->set_current_timing_manager(&manager);
    return true;
}

void TAPI_ROOT::update_cdb_iterms_with_timing_model_database(dat_timing_models model)
{
    TAPI_TIMING_MANAGER* manager = tapi_get_db_manager()->get_timing_manager(model);
    INTERNAL_ASSERT(manager != nullptr && get_netlist() != nullptr);
    manager->update_iterms(get_netlist());
    tapi_get_db_manager()->set_current_timing_manager(manager);
}

void TAPI_ROOT::incremental_atom_annotation_setup_and_set_cdb_timing_manager(dat_timing_models model, INVOKE_MODE mode)
{
    TAPI_DB_MANAGER* db_manager = tapi_get_db_manager();
    m_incremental_source = wire_source_of(mode);
    m_manager_before_setup = db_manager->get_current_timing_manager();
    db_manager->set_current_timing_manager(&db_manager->get_or_create_timing_manager(model));
}

void TAPI_ROOT::run_parallel_aiot()
{
    annotate_atoms(tapi_get_db_manager()->get_current_timing_manager()->get_model(), m_incremental_source, is_io);
}

void TAPI_ROOT::incremental_annotate_single_atom(CDB_ATOM_NODE* atom)
{
    tapi_get_db_manager()->get_current_timing_manager()->annotate_atom(atom, m_incremental_source);
}

void TAPI_ROOT::incremental_atom_annotation_cleanup_and_restore_cdb_timing_manager()
{
    tapi_get_db_manager()->set_current_timing_manager(m_manager_before_setup);
}

void TAPI_ROOT::update_io_atoms_delay_chain_timing(dat_timing_models model)
{
    annotate_atoms(model, TAPI_WIRE_SOURCE::ROUTING, is_io_or_fed_by_io);
}

void TAPI_ROOT::update_pll_atoms_delay_chain_timing(dat_timing_models model)
{
    annotate_atoms(model, TAPI_WIRE_SOURCE::ROUTING, is_pll);
}

void TAPI_ROOT::update_io_atoms_delay_pre_route()
{
    annotate_atoms(DAT_DEFAULT_MODEL, TAPI_WIRE_SOURCE::PLACEMENT, is_io_or_fed_by_io);
}

void TAPI_ROOT::update_pll_atoms_delay_pre_route()
{
    annotate_atoms(DAT_DEFAULT_MODEL, TAPI_WIRE_SOURCE::PLACEMENT, is_pll);
}
