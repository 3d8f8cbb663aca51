// A generated design placed and routed on the Halvern V die whose clock buffers lie in a cluster.
#pragma once

#include "host/place_route/pnr_placer.h"
#include "host/place_route/pnr_router.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"
#include "support/design/test_design.h"

struct CLUSTER_DIE_FIT {
    explicit CLUSTER_DIE_FIT(const TEST_DESIGN_SHAPE& shape)
    {
        EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string("HV4KTB256C2")));
        test_generate_design(design, shape);
    }

    static const DEV_DIE_INFO& die() { return *DMGR_UTILITY::get_current_device()->get_die_info(); }

    // Places and routes; empty on success, else why not.
    std::string fit()
    {
        PNR_PROBLEM problem{.netlist = design.netlist(), .effort = 0.1};
        const PNR_PLACEMENT placement = pnr_place(*DMGR_UTILITY::get_current_device(), problem);
        if (!placement.succeeded())
            return placement.failure;
        for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
            TEST_NETLIST::place(atom, placement.sites.at(atom->get_id()));
        return route();
    }

    // Routes the placed design again under `rules`.
    std::string route()
    {
        design.routing()->clear_all_data();
        return pnr_route(*DMGR_UTILITY::get_current_device(), *design.netlist(), *design.routing(), rules).failure;
    }

    TEST_NETLIST design;
    PNR_ROUTING_RULES rules;
};
