// The routing resources that global signals keep from the previous compile: the single-point choices of the nets
// whose constraints the fitter wrote with alternatives, and every pinned-down step of the other nets.
#include "db/ztk/ztk_rcf_util.h"
#include "db/ztk/ztk_reserved_rr_node.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <algorithm>

namespace {

// Both bounds are inclusive. An element type outside 1 to 1800 is passed over before the cast to
// DEV_ELEMENT_ENUM.
constexpr int k_min_element_type = 1;
constexpr int k_max_element_type = 1800;

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

// A choice carries a range in four dimensions and names one resource only when both ends agree in
// each. With X 5 and X2 5 the first test passes; with X2 6 the choice spans two columns and is
// rejected, whatever the other pairs hold.
bool is_single_point(const CHOICE& choice)
{
    return choice.get_value(CHOICE::X) == choice.get_value(CHOICE::X2) &&
           choice.get_value(CHOICE::Y) == choice.get_value(CHOICE::Y2) &&
           choice.get_value(CHOICE::SUB_LOCATION) == choice.get_value(CHOICE::SUB_LOCATION2) &&
           choice.get_value(CHOICE::INDEX) == choice.get_value(CHOICE::INDEX2);
}

} // namespace

// Walks the steps of each net in order and appends a node for each usable alternative, taking them
// back if a later destination step shows that the net does not qualify. On return, names holds the
// nets that the appended nodes belong to, which get_global_signal_rr_nodes() uses to settle which
// source wins for a net. The caller owns the nodes.
void FITCC_PR_UTILITY_IMPL::get_original_fhv_resources(const RCF_INTERFACE_WRAPPER* rcf,
                                                       std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>* nodes,
                                                       std::unordered_set<std::string>& names) const
{
    INTERNAL_ASSERT(rcf);
    int total = 0;
    for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* constraint : rcf->get_signal_constraints()) {
        if (!constraint)
            continue;
        const std::string net_name(constraint->get_name());
        bool multi = false;
        // Number of entries at the tail of the vector that belong to this net. The rollback below
        // relies on it, so it has to change together with each push and pop.
        int count = 0;
        for (const STEP& step : constraint->steps()) {
            if (!step.get_bool_data(STEP::IS_DESTINATION)) {
                // A step with one choice or none offers no alternatives, so it neither marks the
                // net nor yields a node here.
                if (step.choices().size() <= 1)
                    continue;
                // Set before the choices are filtered, so a net counts as multi-choice even when
                // none of its alternatives turns out usable.
                multi = true;
                for (const CHOICE& choice : step.choices()) {
                    const int element = choice.get_int_data(CHOICE::ELEMENT_TYPE);
                    if (element < k_min_element_type || element > k_max_element_type || !is_single_point(choice))
                        continue;
                    // With no vector to fill, the choices are only counted.
                    if (nodes) {
                        auto* res = new ZTK_EMPTY_UTIL_RESERVED_RR_NODE(
                            static_cast<DEV_ELEMENT_ENUM>(element), choice.get_value(CHOICE::X),
                            choice.get_value(CHOICE::Y), choice.get_value(CHOICE::SUB_LOCATION),
                            choice.get_value(CHOICE::INDEX), net_name);
                        nodes->push_back(res);
                        names.insert(net_name);
                        ++count;
                    }
                }
            } else if (multi && !step.get_bool_data(STEP::ALL_DESTINATIONS)) {
                // Not a constraint that the fitter wrote: its choices are no resources of a global signal.
                for (int i = 0; i < count && nodes && !nodes->empty(); ++i) {
                    // Popping from the back is enough because the nodes of this net were pushed
                    // last. If the vector held 10 nodes and this net added 3, three pops bring it
                    // back to 10 and leave the earlier nets untouched.
                    delete nodes->back();
                    nodes->pop_back();
                }
                count = 0;
                names.erase(net_name);
                DEBUG_PRINTF("FITCC_PR_UTILITY_IMPL::get_original_fhv_resources found net %s had a multi-choice step "
                             "with no all_dests after it.  This must be a user RCF",
                             net_name.c_str());
            }
        }
        // A net that was rolled back adds zero here; the total serves only the message below.
        total += count;
    }
    DEBUG_PRINTF("FITCC_PR_UTILITY_IMPL::get_original_fhv_resources found %d rr_nodes from previous FHV run all dest "
                 "lists",
                 total);
}

// Merges two readings of the same constraints: the nodes of the reserved steps, and the
// alternatives of multi-choice nets. For a net found in both, the alternatives replace the
// reserved steps.
void FITCC_PR_UTILITY_IMPL::get_global_signal_rr_nodes(std::vector<ZTK_EMPTY_UTIL_RESERVED_RR_NODE*>* vec)
{
    // The test after get_original_fhv_resources() reads an empty vector as no alternatives found,
    // which holds only if nothing was in it beforehand.
    INTERNAL_ASSERT(vec->empty());
    const FITCC_ENV* fitcc_env = FITCC_ENV::get_env();
    INTERNAL_ASSERT(fitcc_env);
    const FITCC_INCREMENTAL_UTILITY* incr_util = fitcc_env->get_netlist_reuse_utility();
    INTERNAL_ASSERT(incr_util);
    const RCF_INTERFACE_WRAPPER* top_rcf = incr_util->get_raw_rcf();
    INTERNAL_ASSERT(top_rcf);

    ZTK_RESERVED_RR_NODE_VEC all;
    ZTK_RCF_UTIL::reserve_rcf_steps(top_rcf, &all, nullptr);
    if (all.empty())
        DEBUG_PRINTF("FITCC_PR_UTILITY_IMPL - It seems like there are no global signals!");
    std::unordered_set<std::string> names;
    get_original_fhv_resources(top_rcf, vec, names);
    if (vec->empty())
        DEBUG_PRINTF("FITCC_PR_UTILITY_IMPL - It seems like there are no global signals on any PR region!");
    // Each node is either deleted or handed to the caller, so the local vector leaves nothing
    // behind that still needs an owner. With nodes for nets A, A and B and names holding A, the
    // two A nodes are deleted and B is appended.
    for (ZTK_EMPTY_UTIL_RESERVED_RR_NODE* node : all) {
        if (names.contains(node->get_net_name()))
            delete node;
        else
            vec->push_back(node);
    }
}
