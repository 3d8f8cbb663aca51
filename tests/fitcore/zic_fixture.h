// A fit of a design with one partition "core" beside the top partition, whose atoms a test places as an earlier fit
// left them before it sets the partition's netlist type and preservation level.
#pragma once

#include "platform/device/dev_part_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "support/fitter/test_fitter.h"
#include "support/project/test_project.h"

#include <map>
#include <optional>
#include <tuple>

struct ZIC_FIXTURE {
    // The settings are those of the partition "core".
    explicit ZIC_FIXTURE(const std::string& core_settings = "")
    {
        for (const ACF_ASSIGNMENT& assignment :
             parse_test_settings("[partition core]\nPARTITION_INSTANCE core\n" + core_settings).get_assignments())
            fit.compile.assign(assignment);
    }
    ~ZIC_FIXTURE()
    {
        // These fits never reach the post operations that flush a refit's report: it ends with the fit.
        fit.stop();
        bpm_drl_boundary_port_manager_delete(partitions);
    }

    // In the next free site of its kind at (x, y).
    CDB_ATOM_NODE* place(CDB_ATOM_NODE* atom, int x, int y)
    {
        const DEV_ELEMENT_ENUM element = atom->get_default_dev_element();
        atom->set_location(element,
                           fit.device.place().get_blocks_at_coordinate(element, x, y).at(m_used[{element, x, y}]++));
        return atom;
    }

    FITCC_ENV* start_without_partitions()
    {
        fit.start();
        fit.messages.clear();
        return fit.env();
    }
    // The earlier fit was on the current device unless another is given.
    FITCC_ENV* start(BPM_PARTITION_SOURCE source, BPM_PRESERVATION_LEVEL level,
                     DEV_DEVICE_ENUM previous_device = DEV_DEVICE_INVALID)
    {
        if (previous_device == DEV_DEVICE_INVALID)
            previous_device = DEV_PART_MANAGER().get_device_of(fit.compile.chip()->get_part_enum());
        partitions = bpm_drl_boundary_port_manager_factory(fit.compile.facade());
        partitions->initialize();
        BPM_PARTITION& partition = partitions->edit_partition(core());
        partition.source = source;
        partition.level = level;
        partition.post_fit_device = previous_device;
        if (top_level) {
            BPM_PARTITION& top = partitions->edit_partition(BPM_TOP_PARTITION);
            top.source = source;
            top.level = *top_level;
            top.post_fit_device = previous_device;
        }
        fit.start();
        fit.messages.clear();
        return fit.env();
    }
    int core() const { return partitions->get_partition_id("core"); }

    TEST_FITTER fit;
    BPM_BOUNDARY_PORT_MANAGER* partitions = nullptr;
    // Set before start(), the top partition's level; its netlist type is then that of "core".
    std::optional<BPM_PRESERVATION_LEVEL> top_level;

private:
    std::map<std::tuple<DEV_ELEMENT_ENUM, int, int>, int> m_used;
};
