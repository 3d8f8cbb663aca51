// A design on a small device, which a test builds, places by hand and declares fitted.
#pragma once

#include "platform/netlist/cdb_dfp_result.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "support/compile/test_compile.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

// Twelve LABs of four logic elements at x = 1..4, y = 1..3; a memory block three rows high at (5, 1); a memory LAB at
// (6, 1); a DSP block at (7, 1).
struct SMALL_DEVICE : TEST_DEVICE {
    explicit SMALL_DEVICE(DEV_FAMILY_ENUM family) : TEST_DEVICE(family)
    {
        for (int x = 1; x <= 4; ++x) {
            for (int y = 1; y <= 3; ++y)
                add_lab(x, y);
        }
        add_ram(5, 1, 3);
        add_lab(6, 1, DEV_PHYS_IMPL_MEMLAB);
        add_dsp(7, 1, 2);
    }
};

struct FITTED_DESIGN {
    explicit FITTED_DESIGN(const std::string& settings = "", DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL)
        : device(family)
    {
        for (const ACF_ASSIGNMENT& assignment : parse_test_settings(settings).get_assignments())
            compile.assign(assignment);
    }
    ~FITTED_DESIGN() { bpm_drl_boundary_port_manager_delete(partitions); }

    // In the first free place of its kind at that location, and in the region if one is given.
    CDB_ATOM_NODE* place(CDB_ATOM_NODE* atom, int x, int y, int region = -1)
    {
        const DEV_ELEMENT_ENUM element = atom->get_default_dev_element();
        atoms.place(atom, device.place().get_blocks_at_coordinate(element, x, y).at(m_used[{element, x, y}]++));
        floorplan().add_atom_tlr_id(atom->get_id(), region);
        return atom;
    }

    void add_region(int id, const std::string& name, int x, int y, int width, int height)
    {
        CDB_DFP_RESULT_XR region;
        region.id = id;
        region.name = name;
        region.origin = fmt::format("X{}_Y{}", x, y);
        std::tie(region.origin_x, region.origin_y, region.width, region.height) = std::tuple(x, y, width, height);
        floorplan().add_dfp_result_xr(region);
    }

    void finish_fit()
    {
        atoms.route_all();
        compile.cap()->set_compile_status(HDB_STATUS_FITTED);
        compile.chip()->set_fit_successful(true);
    }

    void activate_partitions()
    {
        partitions = bpm_drl_boundary_port_manager_factory(compile.facade());
        partitions->initialize();
    }

    CDB_DFP_RESULT& floorplan() const { return *compile.chip()->get_dfp_result(); }

    SMALL_DEVICE device;
    TEST_COMPILE compile;
    TEST_NETLIST atoms{compile.cap()};
    BPM_BOUNDARY_PORT_MANAGER* partitions = nullptr;

private:
    std::map<std::tuple<DEV_ELEMENT_ENUM, int, int>, int> m_used;
};
