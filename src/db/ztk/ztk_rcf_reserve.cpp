// The routing elements that a set of routing constraints pins down, as reserved records.
#include "db/ztk/ztk_debug.h"
#include "db/ztk/ztk_rcf_util.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

/// Element types beyond this one are no routing elements.
constexpr int k_highest_routing_element = 1800;

/// A choice pins one element down when it names a routing element and both of its corners are the same.
bool pins_one_element(const CHOICE& choice)
{
    const int type = choice.get_element_type();
    if (type < 1 || type > k_highest_routing_element)
        return false;
    return choice.get_value(CHOICE::X) == choice.get_value(CHOICE::X2) &&
           choice.get_value(CHOICE::Y) == choice.get_value(CHOICE::Y2) &&
           choice.get_value(CHOICE::SUB_LOCATION) == choice.get_value(CHOICE::SUB_LOCATION2) &&
           choice.get_value(CHOICE::INDEX) == choice.get_value(CHOICE::INDEX2);
}

void print_edge(const std::string& net, const ZTK_EMPTY_UTIL_RESERVED_RR_NODE& to,
                const ZTK_EMPTY_UTIL_RESERVED_RR_NODE& from)
{
    DEV_ELEMENT_ENUM type[2];
    short x[2], y[2], sub_loc[2], ptc[2];
    to.get_data(&type[0], &x[0], &y[0], &sub_loc[0], &ptc[0]);
    from.get_data(&type[1], &x[1], &y[1], &sub_loc[1], &ptc[1]);
    ztk_debug_print("%s: %d_%d_%d_%d_%d -> %d_%d_%d_%d_%d", net.c_str(), type[0], x[0], y[0], sub_loc[0], ptc[0],
                    type[1], x[1], y[1], sub_loc[1], ptc[1]);
}

/// Walks the steps of one net. Records of branch points are kept by step id, so that a branch goes on from them.
class NET_RESERVER {
public:
    NET_RESERVER(ZTK_RESERVED_RR_NODE_VEC* rr_nodes, ZTK_RESERVED_RR_EDGE_VEC* rr_edges, bool debug_edges)
        : m_rr_nodes(rr_nodes), m_rr_edges(rr_edges), m_debug_edges(debug_edges)
    {}

    void reserve(const RCF_INTERFACE_SIGNAL_CONSTRAINT& net)
    {
        std::map<int, ZTK_EMPTY_UTIL_RESERVED_RR_NODE*> by_step;
        ZTK_EMPTY_UTIL_RESERVED_RR_NODE* previous = nullptr;
        const std::string net_name(net.get_name());
        for (const STEP& step : net.steps()) {
            if (step.is_destination()) {
                previous = nullptr;
                continue;
            }
            if (step.get_bool_data(STEP::IS_BRANCH)) {
                const int from = step.get_int_data(STEP::SOURCE_STEP_ID);
                if (from == STEP::NO_SOURCE_STEP)
                    continue;
                INTERNAL_ASSERT_TEXT(net.get_step(from), "branch_step");
                if (const auto found = by_step.find(from); found != by_step.end())
                    previous = found->second;
            }
            for (const CHOICE& choice : step.choices()) {
                if (!pins_one_element(choice))
                    continue;
                auto* record = new ZTK_EMPTY_UTIL_RESERVED_RR_NODE(
                    choice.get_element_type(), choice.get_value(CHOICE::X), choice.get_value(CHOICE::Y),
                    choice.get_value(CHOICE::SUB_LOCATION), choice.get_value(CHOICE::INDEX), net_name);
                if (step.get_bool_data(STEP::IS_BRANCH_POINT))
                    by_step.try_emplace(step.get_id(), record);
                keep_node(record);
                if (previous)
                    keep_edge(net_name, record, previous);
                previous = record;
            }
        }
    }

    /// Records that only an edge holds go to the caller with the edge.
    void hand_over_edge_records()
    {
        if (!m_rr_edges)
            return;
        std::set<const ZTK_EMPTY_UTIL_RESERVED_RR_NODE*> in_edges;
        for (const auto& [to, from] : *m_rr_edges)
            in_edges.insert({to, from});
        for (std::unique_ptr<ZTK_EMPTY_UTIL_RESERVED_RR_NODE>& record : m_unowned) {
            if (in_edges.contains(record.get()))
                record.release();
        }
    }

    int num_nodes() const { return m_num_nodes; }
    int num_edges() const { return m_num_edges; }

private:
    void keep_node(ZTK_EMPTY_UTIL_RESERVED_RR_NODE* record)
    {
        ++m_num_nodes;
        if (m_rr_nodes)
            m_rr_nodes->push_back(record);
        else
            m_unowned.emplace_back(record);
    }

    void keep_edge(const std::string& net, ZTK_EMPTY_UTIL_RESERVED_RR_NODE* to, ZTK_EMPTY_UTIL_RESERVED_RR_NODE* from)
    {
        ++m_num_edges;
        if (m_rr_edges)
            m_rr_edges->emplace_back(to, from);
        if (m_debug_edges)
            print_edge(net, *to, *from);
    }

    ZTK_RESERVED_RR_NODE_VEC* m_rr_nodes;
    ZTK_RESERVED_RR_EDGE_VEC* m_rr_edges;
    bool m_debug_edges;
    int m_num_nodes = 0;
    int m_num_edges = 0;
    // Records that the caller gave no list for are counted only; they live as long as the walk needs them.
    std::vector<std::unique_ptr<ZTK_EMPTY_UTIL_RESERVED_RR_NODE>> m_unowned;
};

} // namespace

void ZTK_RCF_UTIL::reserve_rcf_steps(const RCF_INTERFACE_WRAPPER* rcf, ZTK_RESERVED_RR_NODE_VEC* rr_nodes,
                                     ZTK_RESERVED_RR_EDGE_VEC* rr_edges)
{
    INTERNAL_ASSERT_TEXT(rcf, "rcf");
    NET_RESERVER reserver(rr_nodes, rr_edges, cfg_is_on("zic_empty_debug_rr_edges"));
    for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* net : rcf->get_signal_constraints()) {
        if (net)
            reserver.reserve(*net);
    }
    reserver.hand_over_edge_records();
    ztk_debug_print("ZTK_EMPTY: hide reserved %d rr_nodes and %d rr_edges", reserver.num_nodes(), reserver.num_edges());
}
