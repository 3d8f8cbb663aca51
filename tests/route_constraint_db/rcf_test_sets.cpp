/*
 * Builds the small nets and sets that the tests share, and reduces a set to a SHAPE for comparing.
 * Nets built on different rows have no wire in common, which three_nets() relies on to be free of
 * conflicts.
 */
#include "route_constraint_db/rcf_test_sets.h"

SIGNAL fanout(const std::string& name, int row, const std::vector<std::string>& destinations)
{
    SIGNAL signal(name);
    const int trunk = signal.add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, row, CHOICE::ANY, 0)}, -1);
    int index = 1;
    for (const std::string& destination : destinations) {
        // Each hop is driven from the trunk, not from the step before it, so every destination
        // after the first starts a branch. The index counts from 1 and keeps the input lines
        // apart.
        const int hop =
            signal.add_step({CHOICE::element(DEV_ELEMENT_BLOCK_INPUT_LINE, 2, row, CHOICE::ANY, index++)}, trunk);
        signal.add_destination(CHOICE::destination(destination, "DATAA", 0), hop);
    }
    return signal;
}

SHAPE shape_of(const RCF_INTERFACE_WRAPPER& set)
{
    SHAPE shape;
    for (const SIGNAL* signal : set.get_signal_constraints()) {
        // Makes the entry before looking at the steps, so a net without destinations still shows,
        // with an empty list.
        std::vector<std::string>& destinations = shape[std::string(signal->get_name())];
        for (const STEP& step : signal->steps())
            if (step.is_destination())
                destinations.push_back(std::string(step.get_first_choice()->get_dest_instance_name()) +
                                       (step.get_bool_data(STEP::IS_DEMOTED) ? "!" : "") +
                                       (step.get_bool_data(STEP::IS_WILDCARD) ? "~" : ""));
    }
    return shape;
}

RCF_INTERFACE_WRAPPER three_nets()
{
    RCF_INTERFACE_WRAPPER set;
    set.add_signal_constraint(fanout("a", 1, {"x", "y"}));
    set.add_signal_constraint(fanout("b", 2, {"x", "z"}));
    set.add_signal_constraint(fanout("c", 3, {"y"}));
    return set;
}

std::vector<std::string> many_destinations()
{
    constexpr int k_count = 40;
    std::vector<std::string> names;
    for (int destination = 0; destination < k_count; ++destination)
        names.push_back("m" + std::to_string(destination));
    return names;
}
