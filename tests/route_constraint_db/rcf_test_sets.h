// Small routing constraint sets, the shape that a test compares them by, and a filter given by tables, for the tests
// of the sets and of their databases.
#pragma once

#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
using SIGNAL = RCF_INTERFACE_SIGNAL_CONSTRAINT;

// A net from `name` through one wire of its own to each destination.
SIGNAL fanout(const std::string& name, int row, const std::vector<std::string>& destinations);

// Each net as its name and its destinations, with a "!" after a demoted one and a "~" after a wildcard.
using SHAPE = std::map<std::string, std::vector<std::string>>;

SHAPE shape_of(const RCF_INTERFACE_WRAPPER& set);

RCF_INTERFACE_WRAPPER three_nets();

// More destinations than most nets have, each reached through a wire of its own.
std::vector<std::string> many_destinations();

// Keeps the named nets; a destination passes when it is listed for its net or the net lists none. Renames as told.
class TABLE_FILTER : public RCF_FILTER {
public:
    std::map<std::string, std::set<std::string>> nets;
    std::map<std::string, std::string> renames;
    std::set<std::string> wildcards;
    bool one_hops = true;

    bool keep_net(RCF_FILTER_NAME& name) override
    {
        rename(name);
        m_net = name.get();
        return nets.contains(m_net);
    }
    bool accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state) override
    {
        rename(name);
        const std::string destination(name.get());
        if (state && wildcards.contains(destination))
            *state = RCF_CONNECTION_WILDCARD;
        const std::set<std::string>& destinations = nets.at(m_net);
        return destinations.empty() || destinations.contains(destination);
    }
    bool keep_one_hops() const override { return one_hops; }

private:
    void rename(RCF_FILTER_NAME& name) const
    {
        if (const auto renamed = renames.find(std::string(name.get())); renamed != renames.end())
            name.rename(renamed->second);
    }

    std::string m_net;
};
