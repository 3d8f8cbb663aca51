// Whether the terminals of two boundary candidates correspond. The two usually lie in different netlists, so drivers
// are compared by name, not by address.
#include "db/ztk/rapid_recompile/ztk_rr_fib_manager.h"

#include "db/ztk/rapid_recompile/ztk_rr_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int k_max_iteration_count = 1000;

// The terminals of one atom that a comparison of its inputs has met, looked for one by one: an atom has few inputs,
// and a table of its own for each of the atoms compared cost more than the look-ups. They lie in room that the
// comparisons share, which a new list empties.
template <class T>
class MET_TERMINALS {
public:
    explicit MET_TERMINALS(std::vector<T>& room) : m_terminals(room) { m_terminals.clear(); }

    bool contains(T terminal) const { return std::ranges::find(m_terminals, terminal) != m_terminals.end(); }
    /// False when the terminal was met already.
    bool insert(T terminal)
    {
        if (contains(terminal))
            return false;
        m_terminals.push_back(terminal);
        return true;
    }

private:
    std::vector<T>& m_terminals;
};

// The input through which a cell passes its one signal on unchanged, or null for any other cell.
const CDB_ATOM_ITERM* get_transparent_input(const CDB_ATOM_NODE* node)
{
    if (CUT_CLKBUF_UTIL::is_pure_clkbuf(node))
        return node->get_input_term_by_type(DB_IN_CLOCK);
    if (CUT_LCELL_UTIL::atom_is_wire_lut(node))
        return CUT_LCELL_UTIL::get_wire_lut_iterm(node);
    if (node->is_hssi_refclk_divider())
        return node->get_input_term_by_type(DB_REF_CLOCK_IN);
    if (node->is_io_ibuf())
        return node->get_input_term_by_type(DB_BUFFER_IN);
    if (const CDB_ATOM_BOUNDARY_PORT* port = node->is_port() ? node->cast_to_boundary_port() : nullptr;
        port && port->is_pass_through()) {
        const CDB_ATOM_ITERM* first = port->iterms().empty() ? nullptr : *port->iterms().begin();
        return first && first->is_connected() && first->get_source() ? first : nullptr;
    }
    return nullptr;
}

// Whether the signal reaches the atom inverted, counting the inversion at the core input as well.
bool inversion_parity(const CDB_ATOM_ITERM* iterm, const CDB_ATOM_ITERM* core)
{
    return core == iterm ? iterm->is_inverted() : iterm->is_inverted() != core->is_inverted();
}

template <class RANGE>
int count_connected(const RANGE& iterms)
{
    return static_cast<int>(
        std::count_if(iterms.begin(), iterms.end(), [](const CDB_ATOM_ITERM* iterm) { return iterm->is_connected(); }));
}

// A register may have its port-31 input tied to supply where the other has none.
bool has_extra_tied_input(const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta)
{
    if (!beta->is_ff() || !beta->implements(DB_SLOAD))
        return false;
    if (alpha->implements(DB_SLOAD) && alpha->get_input_term_by_type(DB_SLOAD))
        return false;
    const CDB_ATOM_ITERM* tied = beta->get_input_term_by_type(DB_SLOAD);
    return tied && tied->is_vcc();
}

} // namespace

bool ZTK_RR_FIB_MANAGER::compare_fib_oterms(const CDB_ATOM_NODE* cfib, const CDB_ATOM_NODE* pfib, bool check_only)
{
    INTERNAL_ASSERT_TEXT(cfib != nullptr, "cfib");
    INTERNAL_ASSERT_TEXT(pfib != nullptr, "pfib");
    const int num_pfib = static_cast<int>(pfib->oterms().size());
    int num_cfib = 0;
    for (CDB_ATOM_OTERM* oterm : cfib->oterms()) {
        ++num_cfib;
        const DB_OUTPUT_PORT_TYPE usage = oterm->get_any_usage_as();
        CDB_ATOM_OTERM* partner =
            pfib->implements(usage) ? pfib->get_output_term_by_type(usage, oterm->get_literal_index()) : nullptr;
        if (check_only) {
            if (!partner)
                return false;
            continue;
        }
        INTERNAL_ASSERT_TEXT(partner != nullptr, "pfib_oterm");
        m_fib_outputs.emplace_back(oterm, partner);
    }
    return num_cfib == num_pfib;
}

bool ZTK_RR_FIB_MANAGER::compare_fib_iterms(const CDB_ATOM_NODE* alpha, const CDB_ATOM_NODE* beta,
                                            bool allow_permuted_inputs, ITERM_MAP* map, std::string* port) const
{
    INTERNAL_ASSERT_TEXT(alpha != nullptr, "alpha");
    INTERNAL_ASSERT_TEXT(beta != nullptr, "beta");
    MET_TERMINALS<const CDB_ATOM_ITERM*> matched(m_comparison_room.matched);
    std::vector<CDB_ATOM_ITERM*>& left_over = m_comparison_room.left_over;
    left_over.clear();
    bool ok = true;
    int num_beta = count_connected(beta->iterms());
    int num_alpha = 0;

    // First pass: the same port and index, where the fitter may not have permuted the input. The two atoms mostly
    // list their inputs alike, so each is looked for first at its own place in the other's list.
    const ZTK_RR_SETTINGS& settings = ZTK_RR_SETTINGS::get_instance();
    std::size_t place = 0;
    for (CDB_ATOM_ITERM* a : alpha->iterms()) {
        if (!ok)
            break;
        const std::size_t a_place = place++;
        if (!a->is_connected())
            continue;
        ++num_alpha;
        const DB_INPUT_PORT_TYPE usage = a->get_any_usage_as();
        CDB_ATOM_ITERM* b = beta->implements(usage)
                                ? CUT_UTIL::get_input_at_place(beta, usage, a->get_literal_index(), a_place)
                                : nullptr;
        const bool may_be_permuted = allow_permuted_inputs && !alpha->is_port() && !settings.is_secondary_signal(usage);
        if (may_be_permuted) {
            if (!(b && are_iterms_equivalent(b, a))) {
                left_over.push_back(a);
                continue;
            }
            matched.insert(b);
        } else if (!b || !b->is_connected()) {
            ok = false;
            continue;
        }
        if (map)
            map->emplace_back(a, b);
    }

    // Second pass: any one input of beta that carries the same signal.
    MET_TERMINALS<const CDB_ATOM_OTERM*> seen_sources(m_comparison_room.seen_sources);
    for (CDB_ATOM_ITERM* a : left_over) {
        if (!ok)
            break;
        INTERNAL_ASSERT_TEXT(a != nullptr, "alpha_iterm");
        INTERNAL_ASSERT_TEXT(a->is_connected(), "alpha_iterm->is_connected()");
        // Two such inputs driven by one signal cannot be told apart.
        if (a->get_source() && !seen_sources.insert(a->get_source()))
            ok = false;
        CDB_ATOM_ITERM* candidate = nullptr;
        int num_candidates = 0;
        for (CDB_ATOM_ITERM* b : beta->iterms()) {
            if (!ok || num_candidates > 1)
                break;
            if (b->is_connected() && !matched.contains(b) && are_iterms_equivalent(b, a)) {
                candidate = b;
                ++num_candidates;
            }
        }
        ok = ok && num_candidates == 1;
        if (!ok) {
            if (port)
                *port = a->get_wysiwyg_port_name();
            break;
        }
        matched.insert(candidate);
        if (a->get_source() && map) {
            INTERNAL_ASSERT_TEXT(candidate->get_source() != nullptr, "beta_iterm->get_source()");
            map->emplace_back(a, candidate);
        }
    }

    if (num_alpha < num_beta && has_extra_tied_input(alpha, beta))
        --num_beta;
    return ok && num_alpha == num_beta;
}

bool ZTK_RR_FIB_MANAGER::are_iterms_equivalent(const CDB_ATOM_ITERM* alpha_iterm,
                                               const CDB_ATOM_ITERM* beta_iterm) const
{
    INTERNAL_ASSERT_TEXT(alpha_iterm != nullptr, "alpha_iterm");
    INTERNAL_ASSERT_TEXT(beta_iterm != nullptr, "beta_iterm");
    const CDB_ATOM_ITERM* alpha_core = get_core_iterm(alpha_iterm);
    INTERNAL_ASSERT_TEXT(alpha_core != nullptr, "alpha_core_iterm");
    const CDB_ATOM_ITERM* beta_core = get_core_iterm(beta_iterm);
    INTERNAL_ASSERT_TEXT(beta_core != nullptr, "beta_core_iterm");
    // An input tied to one constant never carries the other, and tied inputs have no source to tell them apart.
    if ((alpha_core->is_vcc() && beta_core->is_gnd()) || (alpha_core->is_gnd() && beta_core->is_vcc()))
        return false;
    const CDB_ATOM_OTERM* alpha_source = alpha_core->get_source();
    const CDB_ATOM_OTERM* beta_source = beta_core->get_source();
    if ((alpha_core->is_vcc() && beta_core->is_vcc()) || (alpha_core->is_gnd() && beta_core->is_gnd()) ||
        alpha_source == beta_source)
        return true;
    if (!alpha_source || !beta_source)
        return false;
    if (inversion_parity(alpha_iterm, alpha_core) != inversion_parity(beta_iterm, beta_core))
        return false;
    return alpha_source->get_instance_name_id() == beta_source->get_instance_name_id();
}

const CDB_ATOM_ITERM* ZTK_RR_FIB_MANAGER::get_core_iterm(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
    const CDB_ATOM_ITERM* current = iterm;
    int steps = 0;
    while (current->get_source()) {
        INTERNAL_ASSERT_TEXT(steps < k_max_iteration_count, "iteration_count < max_iteration_count");
        ++steps;
        const CDB_ATOM_ITERM* next = get_transparent_input(current->get_source()->get_my_node());
        if (!next || next == current)
            break;
        current = next;
    }
    INTERNAL_ASSERT_TEXT(steps < k_max_iteration_count, "iteration_count < max_iteration_count");
    return current;
}
