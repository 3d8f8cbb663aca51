/*
 * Estimates signal activity and clock domains by walking the timing graph in order, so that a
 * signal's sources are normally handled before it. initialize_for_pdc() must run first, because it
 * stores the netlist and the clocks that load_sa_data() needs. The results are keyed by the
 * netlist's output terminals and are lost to this object once get_sa_data() moves them out. One
 * shared instance holds everything until destroy_instance().
 */
#include "platform/power_analyser/pan_utility.h"

#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/power_analyser/pan_drl.h"
#include "platform/report/rdb_object.h"
#include "platform/timing/tdb_netlist.h"
#include "platform/timing/tdc_accessories.h"

namespace {

// One transition in eight cycles, high half of the time.
constexpr PUTIL_OUTPUT_SIGNAL_DATA k_default_activity{0.125f, 0.5f};
// A clock rises and falls once in a cycle, hence 2. This rate is also the ceiling for LUT outputs.
constexpr PUTIL_OUTPUT_SIGNAL_DATA k_clock_activity{2, 0.5f};
constexpr float k_picoseconds_per_microsecond = 1e6f;

std::unique_ptr<PAN_UTILITY> s_instance;

PUTIL_OUTPUT_SIGNAL_DATA activity_at(const CDB_ATOM_ITERM* iterm, const PUTIL_SA_DATA& known)
{
    // An undriven input is constant: it does not toggle, and is high only when tied to logical
    // VCC.
    if (!cdb_is_driven(iterm))
        return {0, iterm && iterm->is_logical_vcc() ? 1.0f : 0.0f};
    const PUTIL_OUTPUT_SIGNAL_DATA* source = known.get_output_signal_data(iterm->get_source());
    PUTIL_OUTPUT_SIGNAL_DATA activity = source ? *source : k_default_activity; // no data yet inside a loop
    // Inversion turns a probability of 0.3 into 0.7 but leaves the number of transitions as it is.
    if (iterm->is_inverted())
        activity.static_probability = 1 - activity.static_probability;
    return activity;
}

// With independent inputs: a change at one input shows at the output whenever the function is sensitive to it.
PUTIL_OUTPUT_SIGNAL_DATA activity_of_lut(const CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, const PUTIL_SA_DATA& known)
{
    std::vector<PUTIL_OUTPUT_SIGNAL_DATA> inputs;
    for (int i = 0; i < mask.get_input_count(); ++i)
        inputs.push_back(
            activity_at(atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + i)), known));

    PUTIL_OUTPUT_SIGNAL_DATA output{0, 0};
    // Bit i of the row is the value of input i. For a two-input AND with default inputs, each row
    // has probability 0.25. Only row 3 is high, so the output probability is 0.25. Rows 1 and 2
    // are sensitive to one input and row 3 to both, so the toggle rate is 0.25 * (0.125 + 0.125 +
    // 0.25) = 0.125.
    for (unsigned row = 0; row < 1u << inputs.size(); ++row) {
        float probability = 1;
        float toggles = 0;
        for (unsigned i = 0; i < inputs.size(); ++i) {
            probability *= (row >> i) & 1 ? inputs[i].static_probability : 1 - inputs[i].static_probability;
            if (mask.evaluate(row) != mask.evaluate(row ^ (1u << i)))
                toggles += inputs[i].toggle_rate;
        }
        output.static_probability += mask.evaluate(row) ? probability : 0;
        output.toggle_rate += probability * toggles;
    }
    output.toggle_rate = std::min(output.toggle_rate, k_clock_activity.toggle_rate);
    return output;
}

PUTIL_OUTPUT_SIGNAL_DATA activity_of(const TDB_NODE& node, const PUTIL_SA_DATA& known)
{
    const CDB_ATOM_NODE* atom = node.get_oterm()->get_my_node();
    const std::optional<CDB_LUTMASK> mask = atom->get(CGA_LUTMASK_SUM);
    // The mask alone describes the output only for the combinational output and without a driven
    // carry-in. Other outputs copy their single fan-in, or take the default when they have none or
    // several.
    const bool is_plain_lut =
        mask && node.get_oterm()->is_used_as(DB_COMB_OUT) && !cdb_is_driven(atom->get_input_term_by_type(DB_CARRY_IN));
    if (is_plain_lut)
        return activity_of_lut(atom, *mask, known);
    const bool is_buffer = node.get_fanins().size() == 1;
    return is_buffer ? activity_at(node.get_fanins().front()->get_iterm(), known) : k_default_activity;
}

const CDB_ATOM_OTERM* first_clock_of(const CDB_ATOM_NODE* atom)
{
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->get_source() && dtm_is_clock_input(iterm))
            return iterm->get_source();
    return nullptr;
}

} // namespace

const PUTIL_OUTPUT_SIGNAL_DATA* PUTIL_SA_DATA::get_output_signal_data(const CDB_ATOM_OTERM* oterm) const
{
    const auto signal = m_signals.find(oterm);
    return signal != m_signals.end() ? &signal->second : nullptr;
}

PAN_UTILITY::PAN_UTILITY() = default;
PAN_UTILITY::~PAN_UTILITY() = default;

PAN_UTILITY* PAN_UTILITY::get_instance()
{
    // After destroy_instance() this builds a fresh object, so pointers obtained earlier must not
    // be kept.
    if (!s_instance)
        s_instance.reset(new PAN_UTILITY);
    return s_instance.get();
}

void PAN_UTILITY::destroy_instance()
{
    s_instance.reset();
}

void PAN_UTILITY::initialize_for_pdc(CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade && facade->get_chip_entry());
    m_netlist = facade->get_chip_entry()->get_atom_netlist();
    m_domain_of_clock.clear();
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes())
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (iterm->get_source() && dtm_is_clock_input(iterm))
                m_domain_of_clock.try_emplace(iterm->get_source(), static_cast<int>(m_domain_of_clock.size()));

    // Clocks are entered first, and try_emplace() below does not overwrite them. A clock made by a
    // register thus keeps its own domain instead of taking that of the register's clock.
    m_domain_of = m_domain_of_clock;
    const TDB_NETLIST graph(*m_netlist, 0);
    for (const TDB_NODE* node : graph.nodes_in_order()) {
        if (!node->get_oterm())
            continue;
        int domain = NO_CLOCK_DOMAIN;
        // The atom's own clock takes precedence. at() finds it because the loop above entered
        // sources by the same test.
        if (const CDB_ATOM_OTERM* clock = first_clock_of(node->get_oterm()->get_my_node()))
            domain = m_domain_of_clock.at(clock);
        // Otherwise the first fan-in with a known domain decides. A source inside a loop that has
        // no entry yet is passed over.
        for (const TDB_EDGE* edge : node->get_fanins())
            if (domain == NO_CLOCK_DOMAIN)
                domain = get_clock_domain_id_for_oterm(edge->get_source()->get_oterm());
        m_domain_of.try_emplace(node->get_oterm(), domain);
    }
}

void PAN_UTILITY::load_sa_data()
{
    INTERNAL_ASSERT(m_netlist != nullptr);
    m_sa_data = std::make_unique<PUTIL_SA_DATA>();
    const TDB_NETLIST graph(*m_netlist, 0);
    for (const TDB_NODE* node : graph.nodes_in_order())
        if (const CDB_ATOM_OTERM* oterm = node->get_oterm())
            m_sa_data->set_output_signal_data(
                oterm, m_domain_of_clock.contains(oterm) ? k_clock_activity : activity_of(*node, *m_sa_data));
}

void PAN_UTILITY::initialize_clock_domain_calculator_for_pdc(CMP_FACADE* facade)
{
    initialize_for_pdc(facade);
    load_sa_data();
}

int PAN_UTILITY::get_clock_domain_id_for_oterm(const CDB_ATOM_OTERM* oterm) const
{
    const auto domain = m_domain_of.find(oterm);
    return domain != m_domain_of.end() ? domain->second : NO_CLOCK_DOMAIN;
}

float PAN_UTILITY::get_clock_fmax_requirement(const CDB_ATOM_OTERM* oterm) const
{
    if (get_clock_domain_id_for_oterm(oterm) == NO_CLOCK_DOMAIN)
        return 0;
    // The same default period serves all domains: 10000 picoseconds give 100 MHz.
    return k_picoseconds_per_microsecond / tdc_get_accessories()->get_build_settings().default_clock_period;
}

void PAN_UTILITY::create_and_store_files_read_panel()
{
    m_files_read_panel.reset();
}

std::unique_ptr<RDB_OBJECT> PAN_UTILITY::get_files_read_panel()
{
    return std::move(m_files_read_panel);
}

RDB_OBJECT* pan_drl_get_files_read_panel()
{
    // Does not create an instance just to ask. release() passes ownership to the caller.
    return s_instance ? s_instance->get_files_read_panel().release() : nullptr;
}
