#include "platform/timing/tapi_db_manager.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>

namespace {

// At the slow corner.
constexpr int k_local_wire_delay = 150;
constexpr int k_delay_per_fanout_doubling = 60;
constexpr int k_delay_per_cell = 45;
constexpr int k_delay_per_routing_element = 75;
constexpr int k_delay_chain_step = 250;

std::optional<int> delay_from_routing(const CDB_ATOM_ITERM* iterm)
{
    const CDB_RE_OBJECT* routing_term = iterm->get_equivalent_re_iterm();
    if (!routing_term || !routing_term->get_source())
        return std::nullopt;
    int delay = 0;
    for (const CDB_RE_NODE* node = routing_term->get_source_node(); node && node->is_routing_resource();
         node = node->get_source_node())
        delay += k_delay_per_routing_element;
    return delay;
}

std::optional<int> delay_from_placement(const CDB_ATOM_ITERM* iterm)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const CDB_ATOM_NODE* source = iterm->get_source_node();
    const CDB_ATOM_NODE* destination = iterm->get_my_node();
    if (!device || !device->get_die_info() || !source->is_placed() || !destination->is_placed())
        return std::nullopt;
    const DEV_LOCATION from = device->get_die_info()->get_location(source->get_location_index());
    const DEV_LOCATION to = device->get_die_info()->get_location(destination->get_location_index());
    const int distance =
        std::abs(from[DEV_LOCATION_X] - to[DEV_LOCATION_X]) + std::abs(from[DEV_LOCATION_Y] - to[DEV_LOCATION_Y]);
    return k_local_wire_delay + distance * k_delay_per_cell;
}

int delay_from_fanout(const CDB_ATOM_ITERM* iterm)
{
    const auto fanout = static_cast<unsigned>(iterm->get_source()->get_number_of_fanout());
    return k_local_wire_delay + static_cast<int>(std::bit_width(fanout)) * k_delay_per_fanout_doubling;
}

int estimate_wire_delay(const CDB_ATOM_ITERM* iterm, TAPI_WIRE_SOURCE source)
{
    std::optional<int> delay;
    if (source == TAPI_WIRE_SOURCE::ROUTING)
        delay = delay_from_routing(iterm);
    if (!delay && source != TAPI_WIRE_SOURCE::FANOUT)
        delay = delay_from_placement(iterm);
    const int chain_steps = iterm->get_delay_chain_index(DB_PAD_TO_CORE_DELAY) + 1;
    return delay.value_or(delay_from_fanout(iterm)) + chain_steps * k_delay_chain_step;
}

bool is_meant(dat_timing_models model, dat_timing_models request)
{
    return request == DAT_ALL_MODELS || request == model;
}

} // namespace

TAPI_TIMING_MANAGER::ITERM_KEY TAPI_TIMING_MANAGER::key_of(const CDB_ATOM_ITERM* iterm)
{
    return {iterm->get_my_node()->get_id(), iterm->get_port_type(), iterm->get_literal_index()};
}

const DTM_ATOM_NODE* TAPI_TIMING_MANAGER::get_dtm_node(const CDB_ATOM_NODE* atom) const
{
    const std::optional<DTM_ATOM_NODE>* node = m_nodes.find(atom->get_id());
    return node && *node ? &**node : nullptr;
}

bool TAPI_TIMING_MANAGER::has_model(const CDB_ATOM_NODE* atom)
{
    return !atom->get(CGA_INT_CELL_ID);
}

int TAPI_TIMING_MANAGER::wire_delay_of(const CDB_ATOM_ITERM* iterm, TAPI_WIRE_SOURCE source) const
{
    return dtm_scale_to_corner(estimate_wire_delay(iterm, source), m_model);
}

void TAPI_TIMING_MANAGER::annotate_atom(CDB_ATOM_NODE* atom, TAPI_WIRE_SOURCE source, TAPI_INPUT_DELAYS input_delays)
{
    if (has_model(atom))
        m_nodes[atom->get_id()].emplace(atom, m_model);
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (!iterm->get_source())
            continue;
        const int delay = wire_delay_of(iterm, source);
        if (input_delays == TAPI_INPUT_DELAYS::GIVEN)
            iterm->set_delay(delay);
        add_iterm_delay(key_of(iterm), delay);
    }
}

void TAPI_TIMING_MANAGER::annotate_inputs(CDB_ATOM_NODE* atom, TAPI_WIRE_SOURCE source, ANNOTATIONS& annotations,
                                          TAPI_INPUT_DELAYS input_delays) const
{
    if (has_model(atom))
        annotations.m_nodes.emplace_back(atom->get_id(), DTM_ATOM_NODE(atom, m_model));
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (!iterm->get_source())
            continue;
        const int delay = wire_delay_of(iterm, source);
        if (input_delays == TAPI_INPUT_DELAYS::GIVEN)
            iterm->set_delay(delay);
        annotations.m_delays.emplace_back(key_of(iterm), delay);
    }
}

// The models and the delays are kept apart, so keeping all of one and then all of the other leaves what annotating
// the atoms one by one leaves.
void TAPI_TIMING_MANAGER::keep(const ANNOTATIONS& annotations)
{
    for (const auto& [atom_id, node] : annotations.m_nodes)
        m_nodes[atom_id].emplace(node);
    keep_iterm_delays(annotations.m_delays);
}

// Delays that come in the order of their inputs, each input once and after every one held while those are all sorted,
// are appended at once: add_iterm_delay() would append each in turn, as none finds its input held. An annotation that
// starts afresh gives them so, in the order of the atoms and their inputs.
void TAPI_TIMING_MANAGER::keep_iterm_delays(std::span<const ITERM_DELAY> delays)
{
    const auto comes_before = [](const ITERM_DELAY& earlier, const ITERM_DELAY& later) {
        return earlier.first < later.first;
    };
    const bool extends_sorted = !delays.empty() && m_sorted_iterm_delays == m_iterm_delays.size() &&
                                (m_iterm_delays.empty() || comes_before(m_iterm_delays.back(), delays.front())) &&
                                std::ranges::adjacent_find(delays, std::not_fn(comes_before)) == delays.end();
    if (!extends_sorted) {
        for (const auto& [key, delay] : delays)
            add_iterm_delay(key, delay);
        return;
    }
    m_iterm_delays.insert(m_iterm_delays.end(), delays.begin(), delays.end());
    m_sorted_iterm_delays = m_iterm_delays.size();
}

// An annotation that does not start afresh gives every input a delay again, in the order in which the sorted delays
// came: the next after the one found last is tried first. One that starts afresh gives them in the order of their keys,
// each after every delay so far, which no search of the sorted delays would find.
void TAPI_TIMING_MANAGER::add_iterm_delay(const ITERM_KEY& key, int delay)
{
    if (m_next_sorted_iterm_delay < m_sorted_iterm_delays && m_iterm_delays[m_next_sorted_iterm_delay].first == key) {
        m_iterm_delays[m_next_sorted_iterm_delay++].second = delay;
        return;
    }
    const bool stays_sorted =
        m_sorted_iterm_delays == m_iterm_delays.size() && (m_iterm_delays.empty() || m_iterm_delays.back().first < key);
    if (!stays_sorted)
        if (ITERM_DELAY* sorted = find_sorted_iterm_delay(key)) {
            sorted->second = delay; // what appending it and keeping the last of the input would leave
            return;
        }
    m_iterm_delays.emplace_back(key, delay);
    if (stays_sorted)
        m_sorted_iterm_delays = m_iterm_delays.size();
    else if (m_iterm_delays.size() - m_sorted_iterm_delays > m_sorted_iterm_delays)
        compact_iterm_delays();
}

TAPI_TIMING_MANAGER::ITERM_DELAY* TAPI_TIMING_MANAGER::find_sorted_iterm_delay(const ITERM_KEY& key)
{
    const auto sorted = std::span(m_iterm_delays).first(m_sorted_iterm_delays);
    const auto place = std::ranges::lower_bound(sorted, key, std::less<>(), &ITERM_DELAY::first);
    if (place == sorted.end() || place->first != key)
        return nullptr;
    m_next_sorted_iterm_delay = static_cast<std::size_t>(place - sorted.begin()) + 1;
    return &*place;
}

void TAPI_TIMING_MANAGER::compact_iterm_delays() const
{
    if (m_sorted_iterm_delays == m_iterm_delays.size())
        return;
    std::ranges::stable_sort(m_iterm_delays, std::less<>(), &ITERM_DELAY::first);
    std::size_t kept = 0;
    for (std::size_t next = 0; next < m_iterm_delays.size(); ++next)
        if (next + 1 == m_iterm_delays.size() || m_iterm_delays[next + 1].first != m_iterm_delays[next].first)
            m_iterm_delays[kept++] = m_iterm_delays[next];
    m_iterm_delays.resize(kept);
    m_sorted_iterm_delays = kept;
}

bool TAPI_TIMING_MANAGER::needs_physical_pass(const CDB_ATOM_NODE* atom)
{
    return atom->is_placed();
}

void TAPI_TIMING_MANAGER::run_physical_pass(CDB_CHIP_DB_ENTRY* chip)
{
    for (CDB_ATOM_NODE* atom : chip->get_atom_netlist()->nodes())
        if (!atom->test_flags(CDB_NODE_FLAG_SEEN))
            annotate_atom(atom, TAPI_WIRE_SOURCE::ROUTING);
}

void TAPI_TIMING_MANAGER::update_iterms(CDB_ATOM_NETLIST* netlist) const
{
    compact_iterm_delays();
    for (CDB_ATOM_NODE* atom : netlist->nodes())
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const ITERM_KEY key = key_of(iterm);
            const auto delay = std::ranges::lower_bound(m_iterm_delays, key, std::less<>(), &ITERM_DELAY::first);
            if (delay != m_iterm_delays.end() && delay->first == key)
                iterm->set_delay(delay->second);
        }
}

void TAPI_TIMING_MANAGER::clear()
{
    m_nodes.clear();
    m_iterm_delays.clear();
    m_sorted_iterm_delays = 0;
    m_next_sorted_iterm_delay = 0;
}

TAPI_TIMING_MANAGER* TAPI_DB_MANAGER::get_timing_manager(dat_timing_models model) const
{
    const auto manager = m_managers.find(model);
    return manager != m_managers.end() ? manager->second.get() : nullptr;
}

TAPI_TIMING_MANAGER& TAPI_DB_MANAGER::get_or_create_timing_manager(dat_timing_models model)
{
    std::unique_ptr<TAPI_TIMING_MANAGER>& manager = m_managers[model];
    if (!manager)
        manager = std::make_unique<TAPI_TIMING_MANAGER>(model);
    return *manager;
}

void TAPI_DB_MANAGER::invalidate()
{
    for (const auto& [model, manager] : m_managers)
        manager->clear();
}

void TAPI_DB_MANAGER::discard(dat_timing_models model)
{
    if (m_current && is_meant(m_current->get_model(), model))
        m_current = nullptr;
    std::erase_if(m_managers, [&](const auto& entry) { return is_meant(entry.first, model); });
}

void TAPI_DB_MANAGER::commit(dat_timing_models model) const
{
    if (CDB_ATOM_NETLIST* netlist = CDB_ATOM_NODE::get_netlist())
        for (const auto& [annotated_model, manager] : m_managers)
            if (is_meant(annotated_model, model))
                manager->update_iterms(netlist);
}

TAPI_DB_MANAGER* tapi_get_db_manager()
{
    static TAPI_DB_MANAGER s_manager;
    return &s_manager;
}
