/*
 * Follows an atom's output through the routing netlist to the DQS bus it drives, and returns that
 * bus with the multiplexers it feeds. The route is given as data: steps that name the element
 * types allowed at each point, then a table of the bus kinds that may end it. Each output before
 * the bus must have a single fan-out, while the bus may have several. An unconnected output gives
 * an empty result; a route that does not fit is an internal error.
 */
#include "comp/asmio/dqs/asmio_strobe_trace.h"

#include "comp/asmio/asmio_util.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_basic_info.h"

namespace {

// Demands exactly one fan-out, so that taking the first cannot hide a branch in the route.
const CDB_RE_NODE* get_only_fanout(const CDB_RE_OBJECT* re_oterm)
{
    INTERNAL_ASSERT(re_oterm != NULL);
    INTERNAL_ASSERT_TEXT(re_oterm->get_number_of_fanout() == 1, "re_oterm->has_fanout_exactly(1)");
    return re_oterm->get_first_fanout()->get_my_node();
}

} // namespace

// The order is that of the route, since the trace matches row by row as it moves on.
const ASMIO_STROBE_STEP k_asmio_steps_to_local_bus[4] = {
    {{CDB_RE_DQS_DELAY_CHAIN_OUTPUT_ENUM, CDB_RE_DELAY_CHAIN_OUTPUT_ENUM},
     "(re_type == CDB_RE_DQS_DELAY_CHAIN_OUTPUT_ENUM) || (re_type == CDB_RE_DELAY_CHAIN_OUTPUT_ENUM)"},
    {{CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM}, "re_type == CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM"},
    {{CDB_RE_DQS_LOGIC_RE_ENUM}, "re_type == CDB_RE_DQS_LOGIC_RE_ENUM"},
    {{CDB_RE_DQS_LOCAL_BUS_ENUM}, "re_type == CDB_RE_DQS_LOCAL_BUS_ENUM"},
};

std::vector<const CDB_RE_NODE*> asmio_get_fanout_nodes(const CDB_RE_OBJECT* re_oterm)
{
    INTERNAL_ASSERT(re_oterm != NULL);
    std::vector<const CDB_RE_NODE*> nodes;
    for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts())
        nodes.push_back(fanout->get_my_node());
    return nodes;
}

std::optional<ASMIO_STROBE_BUS> asmio_trace_strobe(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output_port,
                                                   std::span<const ASMIO_STROBE_STEP> steps,
                                                   std::span<const ASMIO_STROBE_BUS_KIND> kinds,
                                                   const char* unknown_bus)
{
    const auto* io_pad_desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_IO_PAD);
    INTERNAL_ASSERT(io_pad_desc != NULL);
    INTERNAL_ASSERT(atom->implements(output_port));
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(output_port);
    if (!asm_is_connected(oterm))
        return std::nullopt;

    const CDB_RE_NODE* node = get_only_fanout(oterm->get_equivalent_re_oterm());
    for (const ASMIO_STROBE_STEP& step : steps) {
        INTERNAL_ASSERT_TEXT(std::ranges::count(step.types, node->get_re_type()) != 0, step.wrong_type);
        // Moves on after the check, so the loop ends one node past the last step. With four steps,
        // nodes one to four are checked and the fifth is looked up as the bus; with none, the
        // first node is.
        node = get_only_fanout(node->get_single_oterm());
    }
    const auto kind = std::ranges::find(kinds, node->get_re_type(), &ASMIO_STROBE_BUS_KIND::type);
    INTERNAL_ASSERT_TEXT(kind != kinds.end(), unknown_bus);

    const bool is_ndqs = kind->is_ndqs;
    ASMIO_STROBE_BUS bus{node, is_ndqs, kind->mode, asmio_get_fanout_nodes(node->get_single_oterm())};
    // The multiplexers must match the polarity of the bus, and each needs a legal global id. A bus
    // that drives none passes with an empty list.
    for (const CDB_RE_NODE* mux : bus.muxes) {
        const CDB_RE_TYPE re_type = mux->get_re_type();
        INTERNAL_ASSERT(is_ndqs ? (re_type == CDB_RE_NDQS_LOCAL_BUS_MUX_ENUM)
                                : (re_type == CDB_RE_DQS_LOCAL_BUS_MUX_ENUM));
        const DEV_GLOBAL_ID gid = mux->get_global_id();
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    }
    return bus;
}
