// How the atoms of an I/O are wired to each other and to the core.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// Which of the two connection tests can ask for a usage.
enum TESTS : unsigned { DIRECT = 1, VIA_BLC = 2, BOTH = DIRECT | VIA_BLC };

// Describes what must stand at the far end of a connection for a usage. The two tests share the
// table but read different columns.
struct DESTINATION_ROW {
    ASMIO_IO_USAGE_ENUM usage;
    TESTS tests;
    CDB_ATOM_BASIC_TYPE kind;
    // How the direct test tells this atom from others of its kind; the other test classifies it.
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    // DEV_PHYS_IMPL_ANY, like DEV_ELEMENT_INVALID above, means that the column is not tested.
    DEV_PHYS_IMPL_ENUM phys_impl = DEV_PHYS_IMPL_ANY;
};

// The element comes before the implementation in the row, so this fills it with the value that
// switches its test off.
constexpr DESTINATION_ROW by_implementation(ASMIO_IO_USAGE_ENUM usage, TESTS tests, CDB_ATOM_BASIC_TYPE kind,
                                            DEV_PHYS_IMPL_ENUM phys_impl)
{
    return {usage, tests, kind, DEV_ELEMENT_INVALID, phys_impl};
}

// A usage may have one row per test. ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA has two because the tests
// expect different kinds of atom.
constexpr DESTINATION_ROW k_destinations[] = {
    {ASMIO_PAD, BOTH, CDB_KIND_IO_PAD},
    {ASMIO_OBUF, BOTH, CDB_KIND_IO_OBUF},
    {ASMIO_IBUF, BOTH, CDB_KIND_IO_IBUF},
    {ASMIO_DDIO_IN, BOTH, CDB_KIND_DDIO_IN},
    {ASMIO_DQS_DELAY_CHAIN, BOTH, CDB_KIND_DQS_DELAY_CHAIN},
    {ASMIO_DQS_ENABLE, BOTH, CDB_KIND_DQS_ENABLE},
    {ASMIO_DQS_ENABLE_CTRL, BOTH, CDB_KIND_DQS_ENABLE_CTRL},
    {ASMIO_IO_CLOCK_DIVIDER, BOTH, CDB_KIND_IO_CLOCK_DIVIDER},
    {ASMIO_DQS_CONFIG, BOTH, CDB_KIND_DQS_CONFIG},
    {ASMIO_HALF_RATE_INPUT, BOTH, CDB_KIND_HALF_RATE_INPUT},
    {ASMIO_IO_CONFIG, BOTH, CDB_KIND_IO_CONFIG},
    {ASMIO_OUT_FF, BOTH, CDB_KIND_FF, DEV_ELEMENT_MP_DDIO_OUT},
    {ASMIO_IN_FF, BOTH, CDB_KIND_FF, DEV_ELEMENT_MP_DDIO_IN},
    {ASMIO_OE_FF, BOTH, CDB_KIND_FF, DEV_ELEMENT_MP_DDIO_OE},
    {ASMIO_DQS_FF_RTENA, BOTH, CDB_KIND_FF, DEV_ELEMENT_MP_DDIO_OCT},
    {ASMIO_OCT_2X_FF, VIA_BLC, CDB_KIND_FF},
    {ASMIO_DQS_FF_MRANK, VIA_BLC, CDB_KIND_FF},
    {ASMIO_MRANK_2X_FF, VIA_BLC, CDB_KIND_FF},
    {ASMIO_DDIO_OE, BOTH, CDB_KIND_DDIO_OE, DEV_ELEMENT_MP_DDIO_OE},
    {ASMIO_DQS_DDIO_OE_RTENA, BOTH, CDB_KIND_DDIO_OE, DEV_ELEMENT_MP_DDIO_OCT},
    {ASMIO_DQS_DDIO_OE_MRANK, VIA_BLC, CDB_KIND_DDIO_OE},
    {ASMIO_DDIO_OUT, BOTH, CDB_KIND_DDIO_OUT, DEV_ELEMENT_MP_DDIO_OUT},
    by_implementation(ASMIO_DQS_DDIO_OUT_DQSENA, BOTH, CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_DQS_ENABLE),
    by_implementation(ASMIO_DQS_DDIO_OUT_RTENA, BOTH, CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OCT),
    by_implementation(ASMIO_DDIO_OUT_HR_OE, BOTH, CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OE),
    by_implementation(ASMIO_DDIO_OUT_HR_LO, BOTH, CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OUT_LO),
    by_implementation(ASMIO_DDIO_OUT_HR_HI, BOTH, CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OUT_HI),
    {ASMIO_OUTPUT_PHASE_ALIGN_OE, BOTH, CDB_KIND_OUTPUT_PHASE_ALIGNMENT, DEV_ELEMENT_MP_DDIO_OE},
    {ASMIO_OUTPUT_PHASE_ALIGN_OUT, BOTH, CDB_KIND_OUTPUT_PHASE_ALIGNMENT, DEV_ELEMENT_MP_DDIO_OUT},
    {ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA, DIRECT, CDB_KIND_OUTPUT_PHASE_ALIGNMENT, DEV_ELEMENT_MP_DDIO_OCT},
    {ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA, VIA_BLC, CDB_KIND_OUTPUT_ALIGNMENT},
    {ASMIO_DQS_OUTPUT_PHASE_ALIGN_MRANK, VIA_BLC, CDB_KIND_OUTPUT_ALIGNMENT},
    by_implementation(ASMIO_INPUT_PHASE_ALIGN_LO, BOTH, CDB_KIND_INPUT_PHASE_ALIGNMENT,
                      DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_LO),
    by_implementation(ASMIO_INPUT_PHASE_ALIGN_HI, BOTH, CDB_KIND_INPUT_PHASE_ALIGNMENT,
                      DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_HI),
    by_implementation(ASMIO_T1_DELAY, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T1),
    by_implementation(ASMIO_DQS_T7_DELAY_CHAIN, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T7),
    by_implementation(ASMIO_T9_DELAY_OUT, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T9_OUT),
    by_implementation(ASMIO_T9_DELAY_OE, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T9_OE),
    by_implementation(ASMIO_DQS_T9_DELAY_RTENA, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T9_OCT),
    by_implementation(ASMIO_T10_DELAY_OUT, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T10_OUT),
    by_implementation(ASMIO_T10_DELAY_OE, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T10_OE),
    by_implementation(ASMIO_DQS_T10_DELAY_RTENA, BOTH, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T10_OCT),
    by_implementation(ASMIO_DQS_T11_DELAY_CHAIN, DIRECT, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T11),
    by_implementation(ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN, VIA_BLC, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T11),
    by_implementation(ASMIO_DQS_T11_ENABLE_DELAY_CHAIN, VIA_BLC, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T11),
    {ASMIO_DQS_T9_DELAY_MRANK, VIA_BLC, CDB_KIND_DELAY_CHAIN},
    {ASMIO_DQS_T10_DELAY_MRANK, VIA_BLC, CDB_KIND_DELAY_CHAIN},
};

// A usage that the given test does not support is an error, not a failed match.
// ASMIO_DQS_T11_DELAY_CHAIN is marked DIRECT, so asking for it with VIA_BLC gives 1 & 2 = 0 and
// ends in the error below.
const DESTINATION_ROW& find_destination(ASMIO_IO_USAGE_ENUM usage, TESTS test)
{
    for (const DESTINATION_ROW& row : k_destinations)
        if (row.usage == usage && (row.tests & test))
            return row;
    INTERNAL_ERROR("unknown asmio usage");
}

bool is_at_place(const CDB_ATOM_NODE* atom, const DESTINATION_ROW& row)
{
    return atom->is_kind(row.kind) &&
           (row.element == DEV_ELEMENT_INVALID || atom->get_location_element() == row.element) &&
           (row.phys_impl == DEV_PHYS_IMPL_ANY || asmio_get_phys_impl(atom) == row.phys_impl);
}

// Accepts a null atom and one without the port. Both connection tests read a null result as not
// connected.
const CDB_ATOM_OTERM* find_output(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t index)
{
    return atom && atom->implements(port) ? atom->get_output_term_by_type(port, index) : nullptr;
}

bool is_input(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port, uint16_t index, ASMIO_INVERSION_STATUS inversion)
{
    // The inversion is tested by exclusion: an inverted input rejects ASMIO_INV_POS and one that
    // is not inverted rejects ASMIO_INV_NEG. A value that is neither of the two accepts both.
    return iterm->is_used_as(port) && iterm->get_literal_index() == index &&
           inversion != (iterm->is_inverted() ? ASMIO_INV_POS : ASMIO_INV_NEG);
}

} // namespace

// True if the output has a single fanout, reached directly, that is the given input of an atom at
// the place of the usage.
bool ASMIO_MODULAR_IO_PIN_MODEL::is_single_direct_connect(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE out_port,
                                                          uint16_t out_index, ASMIO_IO_USAGE_ENUM usage,
                                                          DB_INPUT_PORT_TYPE in_port, uint16_t in_index,
                                                          ASMIO_INVERSION_STATUS inversion) const
{
    const CDB_ATOM_OTERM* output = find_output(atom, out_port, out_index);
    if (!output || !output->has_fanout_exactly(1))
        return false;
    const CDB_ATOM_ITERM* iterm = output->get_first_fanout();
    // The table is consulted last, so a usage without a direct row raises its error only if the
    // connection and the input have already fitted.
    return asm_is_direct_connection(atom, iterm) && is_input(iterm, in_port, in_index, inversion) &&
           is_at_place(iterm->get_my_node(), find_destination(usage, DIRECT));
}

// Like the direct test, but for connections through a BLC, and with the destination judged by its
// classified usage in most cases.
bool ASMIO_MODULAR_IO_PIN_MODEL::is_single_or_2_fanout(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE out_port,
                                                       uint16_t out_index, ASMIO_IO_USAGE_ENUM usage,
                                                       DB_INPUT_PORT_TYPE in_port, uint16_t in_index,
                                                       ASMIO_INVERSION_STATUS inversion) const
{
    // The two usages of the T11 pair may share one output, so two fanouts are allowed for them.
    // Their rows hold the same kind and implementation, so the place test does not tell one from
    // the other.
    const bool is_t11_pair = usage == ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN || usage == ASMIO_DQS_T11_ENABLE_DELAY_CHAIN;
    const CDB_ATOM_OTERM* output = find_output(atom, out_port, out_index);
    // An output without fanouts passes this check, but the loop then finds nothing and the answer
    // is false.
    if (!output || output->has_fanout_greater_than(is_t11_pair ? 2 : 1))
        return false;

    bool found = false;
    for (const CDB_ATOM_ITERM* iterm : output->fanouts()) {
        // A fanout that is wired differently or enters another input is skipped and does not spoil
        // the result.
        if (!asm_two_atoms_connected_via_blc(atom, iterm) || !is_input(iterm, in_port, in_index, inversion))
            continue;
        const CDB_ATOM_NODE* dest_atom = iterm->get_my_node();
        const DESTINATION_ROW& row = find_destination(usage, VIA_BLC);
        // Only the earlier families classify a DQS enable.
        const bool is_known_by_place = is_t11_pair || usage == ASMIO_DQS_ENABLE;
        // A fanout on the right input but with the wrong atom behind it ends the test, even if an
        // earlier one fitted. For the usages not known by place, get_io_type classifies the
        // destination and keeps the answer.
        if (!(is_known_by_place ? is_at_place(dest_atom, row)
                                : dest_atom->is_kind(row.kind) && get_io_type(dest_atom) == usage))
            return false;
        found = true;
    }
    return found;
}

// Starts one search for each routed fanout of the output. Results are appended, so whatever the
// two vectors already hold stays in them.
void ASMIO_MODULAR_IO_PIN_MODEL::find_res_from_output(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                      uint16_t port_index, std::vector<CDB_RE_NODE*>& feeders,
                                                      std::vector<CDB_RE_NODE*>& atom_feeders)
{
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(port, port_index);
    if (!cdb_is_connected(output))
        return;
    const CDB_RE_OBJECT* re_oterm = output->get_equivalent_re_oterm();
    INTERNAL_ASSERT(re_oterm != 0);
    for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts())
        search_for_nodes(fanout->get_my_node(), re_oterm->get_my_node(), feeders, atom_feeders);
}

// Follows the routing depth first with its own stack instead of recursion. A branch ends at a
// source or destination node, or at a core driver or LEIM node.
void ASMIO_MODULAR_IO_PIN_MODEL::search_for_nodes(CDB_RE_NODE* element, CDB_RE_NODE* predecessor,
                                                  std::vector<CDB_RE_NODE*>& feeders,
                                                  std::vector<CDB_RE_NODE*>& atom_feeders)
{
    // Carries the last two nodes of the path, because the results are nodes that lie before the
    // one where a branch ends.
    struct STEP {
        CDB_RE_NODE* node;
        CDB_RE_NODE* driver;
        CDB_RE_NODE* driver_of_driver;
    };
    // A start that is itself an end point is dropped, as no second node before it is known. Past
    // this line the entries made at end points have a real predecessor.
    if (element->is_src_or_dest())
        return;
    for (std::vector<STEP> pending = {{element, predecessor, nullptr}}; !pending.empty();) {
        const STEP step = pending.back();
        pending.pop_back();
        if (step.node->is_src_or_dest()) {
            // Records the node two steps back. On a path predecessor, element, node, atom, the
            // step for the atom has node as its driver and element as driver_of_driver, so element
            // is entered.
            atom_feeders.push_back(step.driver_of_driver);
            continue;
        }
        const CDB_RE_OBJECT* re_oterm = step.node->get_single_oterm();
        // A node in the middle of a route must have exactly one output to follow; a node without
        // it stops the search with an error.
        INTERNAL_ASSERT(re_oterm != 0);
        if (asmio_is_one_of(step.node->get_re_type(),
                            {CDB_RE_IO_CORE_DRIVER_A_ENUM, CDB_RE_IO_CORE_DRIVER_B_ENUM, CDB_RE_LEIM_ENUM})) {
            // Records the node that drives this one, not this one. No list of visited nodes is
            // kept, so a node driving two such nodes is entered twice.
            feeders.push_back(step.driver);
        } else {
            const std::span<CDB_RE_OBJECT* const> fanouts = re_oterm->fanouts();
            // The stack returns the last entry first. Pushing the fanouts in reverse makes them
            // come out in their own order, which fixes the order of the results.
            for (auto fanout = fanouts.rbegin(); fanout != fanouts.rend(); ++fanout)
                pending.push_back({(*fanout)->get_my_node(), step.node, step.driver});
        }
    }
}
