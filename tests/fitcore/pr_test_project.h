// A project with partial reconfiguration: partition "slot" in the reconfigurable region "r", partition "flex" that
// allows several personas, partition "plain" that is static, and an atom of each.
#pragma once

#include "db/ztk/ztk_pr_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "support/fitter/test_fitter.h"
#include "support/project/test_project.h"

// The constructor only describes the project. Regions and connections that a test needs from the
// outset go in before start(), which derives the partitions, starts the fit and returns the
// utility under test.
struct PR_TEST_PROJECT {
    // A family without reconfiguration is one without masks.
    // Without `with_region`, the test makes every region itself.
    explicit PR_TEST_PROJECT(bool family_has_reconfiguration = true, const std::string& more_settings = "",
                             bool with_region = true)
    {
        if (family_has_reconfiguration)
            fit.device.set_traits({DEV_FAMILY_TRAIT_HAS_PR_BITMASKS});
        // The extra settings follow the section of "plain" directly, so text meant for another
        // partition has to open its own section.
        for (const ACF_ASSIGNMENT& assignment : parse_test_settings("[partition slot]\nPARTITION_INSTANCE slot\n"
                                                                    "[partition flex]\nPARTITION_INSTANCE flex\n"
                                                                    "PARTITION_ALLOW_MULTIPLE_PERSONAS = ON\n"
                                                                    "[partition plain]\nPARTITION_INSTANCE plain\n" +
                                                                    more_settings)
                                                    .get_assignments())
            fit.compile.assign(assignment);
        if (with_region)
            region = add_pr_region("r", "X1_Y1_X2_Y2", "slot");
        slot_atom = fit.add_lut("slot|a");
        flex_atom = fit.add_lut("flex|b");
        plain_atom = fit.add_lut("plain|c");
    }
    ~PR_TEST_PROJECT()
    {
        // Both singletons go while the fit still runs, and the port manager that start() made goes
        // last.
        FITCC_PR_UTILITY::destroy();
        ZTK_PR_UTILITY::destroy();
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
    }

    // Returns the region's id. With an empty member the region is reconfigurable but holds no
    // partition.
    int add_pr_region(const std::string& name, const std::string& rectangle, const std::string& member)
    {
        const int id = fit.add_region(name, rectangle);
        fit.set_region(name, ACF_XR_RECONFIGURABLE, "ON");
        if (!member.empty())
            fit.add_member(name, member);
        return id;
    }

    FITCC_PR_UTILITY_IMPL* start()
    {
        // The port manager reads the assignments here, so a partition assigned after start() has
        // no id in it.
        partitions = bpm_drl_boundary_port_manager_factory(fit.compile.facade());
        partitions->initialize();
        fit.start();
        ZTK_PR_UTILITY::get_instance(true);
        // Drops an instance that may already exist, so that the one returned is created now, from
        // this project's state.
        FITCC_PR_UTILITY::destroy();
        return static_cast<FITCC_PR_UTILITY_IMPL*>(FITCC_PR_UTILITY::get_instance());
    }
    // Valid only after start(), since the port manager is null until then.
    int pid(const std::string& name) const { return partitions->get_partition_id(name); }

    TEST_FITTER fit;
    BPM_BOUNDARY_PORT_MANAGER* partitions = nullptr;
    // Stays -1 when the constructor is told to make no region.
    int region = -1;
    CDB_ATOM_NODE* slot_atom = nullptr;
    CDB_ATOM_NODE* flex_atom = nullptr;
    CDB_ATOM_NODE* plain_atom = nullptr;
};
