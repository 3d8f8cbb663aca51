#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/timing/tapi_db_manager.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <vector>

namespace {

std::vector<int> delays_of(const std::vector<CDB_ATOM_ITERM*>& inputs)
{
    std::vector<int> delays;
    for (const CDB_ATOM_ITERM* input : inputs)
        delays.push_back(input->get_delay());
    return delays;
}

} // namespace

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
