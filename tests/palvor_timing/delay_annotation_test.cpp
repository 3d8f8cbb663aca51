#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/tapi_db_manager.h"
#include "platform/timing/tapi_root.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<int> delays_of(const std::vector<CDB_ATOM_ITERM*>& inputs)
{
    std::vector<int> delays;
    for (const CDB_ATOM_ITERM* input : inputs)
        delays.push_back(input->get_delay());
    return delays;
}

// An annotation that does not start afresh gives inputs their delays again: each keeps the last that it was given,
// those of inputs added since included, whether they come in order or not.
TEST(DelayAnnotation, AnInputAnnotatedAgainKeepsItsLastDelay)
{
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    CDB_ATOM_OTERM* source = design.out(design.lut("source"));
    std::vector<CDB_ATOM_NODE*> sinks;
    std::vector<CDB_ATOM_ITERM*> inputs;
    for (const char* name : {"s0", "s1", "s2"}) {
        sinks.push_back(design.lut(name, {source}));
        inputs.push_back(*sinks.back()->iterms().begin());
    }
    TAPI_TIMING_MANAGER manager(DAT_DEFAULT_MODEL);
    for (CDB_ATOM_NODE* sink : sinks)
        manager.annotate_atom(sink, TAPI_WIRE_SOURCE::FANOUT);
    const std::vector<int> first = delays_of(inputs);

    // More loads on the source give every input a longer delay; the sinks come back out of order.
    for (const char* name : {"s3", "s4", "s5", "s6"}) {
        sinks.push_back(design.lut(name, {source}));
        inputs.push_back(*sinks.back()->iterms().begin());
    }
    for (CDB_ATOM_NODE* sink : {sinks[2], sinks[0], sinks[5], sinks[1], sinks[3], sinks[6], sinks[4]})
        manager.annotate_atom(sink, TAPI_WIRE_SOURCE::FANOUT);
    const std::vector<int> last = delays_of(inputs);
    ASSERT_GT(last.front(), first.front());

    for (CDB_ATOM_ITERM* input : inputs)
        input->set_delay(0);
    manager.update_iterms(design.netlist());
    EXPECT_EQ(delays_of(inputs), last);
}

// A chain of several thousand atoms, each also fed by one shared source, some of whose inputs are routed; its inputs
// in the netlist's order.
std::vector<CDB_ATOM_ITERM*> make_partly_routed_chain(TEST_NETLIST& design)
{
    constexpr int k_atoms = 5000;
    constexpr int k_routed_every = 7;
    CDB_ATOM_OTERM* shared = design.out(design.lut("shared"));
    CDB_ATOM_OTERM* previous = design.out(design.lut("first"));
    for (int atom = 0; atom < k_atoms; ++atom) {
        CDB_ATOM_NODE* next = design.lut("chain" + std::to_string(atom), {previous, shared});
        if (atom % k_routed_every == 0)
            design.route(next->get_input_term_by_type(DB_DATA_A),
                         std::vector<TEST_HOP>(1 + atom % 3, {CDB_RE_DKN_LAB_LINE_ENUM}));
        previous = design.out(next);
    }
    std::vector<CDB_ATOM_ITERM*> inputs;
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
        for (CDB_ATOM_ITERM* input : atom->iterms())
            inputs.push_back(input);
    return inputs;
}

} // namespace

// A pass over a design of several thousand atoms gives every input and the model what annotating the atoms one by one
// gives: from the fan-out, and from the routing where an input has some, which a pass takes a part at a time.
TEST(DelayAnnotation, APassOverManyAtomsGivesWhatAnnotatingThemOneByOneGives)
{
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    const std::vector<CDB_ATOM_ITERM*> inputs = make_partly_routed_chain(design);

    for (const auto& [mode, source] : {std::pair(TAPI_INVOKE_POST_SYNTHESIS, TAPI_WIRE_SOURCE::FANOUT),
                                       std::pair(TAPI_INVOKE_POST_ROUTING, TAPI_WIRE_SOURCE::ROUTING)}) {
        TAPI_TIMING_MANAGER one_by_one(DAT_DEFAULT_MODEL);
        for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
            one_by_one.annotate_atom(atom, source);
        const std::vector<int> expected = delays_of(inputs);
        ASSERT_NE(std::ranges::count(expected, expected.front()), std::ssize(expected)) << "the delays differ";

        for (CDB_ATOM_ITERM* input : inputs)
            input->set_delay(0);
        ASSERT_TRUE(TAPI_ROOT(compile.facade(), false).start(mode, false, DAT_DEFAULT_MODEL, false));
        EXPECT_EQ(delays_of(inputs), expected) << mode;

        for (CDB_ATOM_ITERM* input : inputs)
            input->set_delay(0);
        const TAPI_TIMING_MANAGER* manager = tapi_get_db_manager()->get_timing_manager(DAT_DEFAULT_MODEL);
        manager->update_iterms(design.netlist());
        EXPECT_EQ(delays_of(inputs), expected) << mode;
        for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
            ASSERT_NE(manager->get_dtm_node(atom), nullptr) << atom->get_string_hpath();
    }
}

// A pass from the routing that does not start afresh, after one from the fan-out, gives the inputs that it finds held
// the routing's delays, and the model keeps those and no others.
TEST(DelayAnnotation, APassThatDoesNotStartAfreshReplacesTheDelaysHeld)
{
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    const std::vector<CDB_ATOM_ITERM*> inputs = make_partly_routed_chain(design);
    TAPI_TIMING_MANAGER one_by_one(DAT_DEFAULT_MODEL);
    for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
        one_by_one.annotate_atom(atom, TAPI_WIRE_SOURCE::ROUTING);
    const std::vector<int> expected = delays_of(inputs);

    ASSERT_TRUE(TAPI_ROOT(compile.facade(), false).start(TAPI_INVOKE_POST_SYNTHESIS, false, DAT_DEFAULT_MODEL, false));
    ASSERT_NE(delays_of(inputs), expected) << "the fan-out's delays differ from the routing's";
    ASSERT_TRUE(TAPI_ROOT(compile.facade(), true).start(TAPI_INVOKE_POST_ROUTING, false, DAT_DEFAULT_MODEL, false));
    for (CDB_ATOM_ITERM* input : inputs)
        input->set_delay(0);
    tapi_get_db_manager()->get_timing_manager(DAT_DEFAULT_MODEL)->update_iterms(design.netlist());
    EXPECT_EQ(delays_of(inputs), expected);
}
