// A fitting environment over a device, a project and a netlist that are all made in memory:
//
//     TEST_FITTER fit;                                    // TEST_DEVICE::add_fabric(), with timing-driven compilation
//     CDB_ATOM_NODE* lut = fit.add_lut("core|sum");
//     const int region = fit.add_region("core", "X4_Y2_X5_Y4");
//     fit.compile.assign(ACF_LOCATION, "LAB_X4_Y2", "core|sum");
//     fit.start();                                        // builds the environment
//     fit.design()->...
//
// Whoever tests FITCC_EXPERT, which builds an environment of its own, does not call start(). TEST_PART_FITTER fits on
// an installed part instead.
#pragma once

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "support/compile/test_compile.h"
#include "support/device/test_device.h"

// What a fit made in memory has on any device: the compile, its messages and the environment.
class TEST_FIT {
public:
    // An atom of the type with that name in netlist files. Its first output, if it has any, bears the atom's name.
    CDB_ATOM_NODE* add_atom(const std::string& type, const std::string& name);
    CDB_ATOM_NODE* add_lut(const std::string& name) { return add_atom("lcell_comb", name); }
    CDB_ATOM_NODE* add_register(const std::string& name) { return add_atom("ff", name); }
    CDB_ATOM_NODE* add_pad(const std::string& name) { return add_atom("io_pad", name); }
    static CDB_ATOM_ITERM* connect(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port);

    // Answers the region's id. Without a rectangle such as "X4_Y2_X5_Y4", the region floats and has no size.
    int add_region(const std::string& name, const std::string& rectangle = {}, const std::string& parent = {});
    void set_region(const std::string& name, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value);
    void add_member(const std::string& region, const std::string& target);

    // Starting again ends the previous environment first.
    FITCC_ENV* start();
    void stop() { m_env.reset(); }
    FITCC_ENV* env() const { return m_env.get(); }
    FITCC_DESIGN* design() const { return m_env->get_design(); }
    FITCC_DEVICE* fitcc_device() const { return m_env->get_device(); }

    // These bypass the assignments; the region brings its soft lock along.
    void lock(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& area,
              FMAIN_CONSTRAINT_SOURCE source = CONSTRAINT_SOURCE_LOCATION_ASSIGNMENT) const;
    void put_in_region(const CDB_ATOM_NODE* atom, int region_id) const;
    const FMAIN_LOCATION_CONSTRAINT& constraint_of(const CDB_ATOM_NODE* atom) const;
    int region_of(const CDB_ATOM_NODE* atom) const;

    CAPTURED_MESSAGES messages;
    TEST_COMPILE compile;

private:
    int m_num_regions = 0;
    std::unique_ptr<FITCC_ENV> m_env;
};

// The device comes before the compile, which is set up for it.
struct TEST_FITTER_DEVICE {
    TEST_FITTER_DEVICE(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options) : device(family, options) {}

    TEST_DEVICE device;
};

class TEST_FITTER : public TEST_FITTER_DEVICE, public TEST_FIT {
public:
    enum FABRIC { WITH_FABRIC, EMPTY_GRID };

    explicit TEST_FITTER(FABRIC fabric = WITH_FABRIC, DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL,
                         const TEST_DEVICE_OPTIONS& options = {});
};

// Makes an installed part, such as "GT3KQ144C6", the current device.
struct TEST_INSTALLED_PART {
    explicit TEST_INSTALLED_PART(const std::string& part);
};

// A fit on an installed part, whose family has the traits that its description gives it.
class TEST_PART_FITTER : public TEST_INSTALLED_PART, public TEST_FIT {
public:
    explicit TEST_PART_FITTER(const std::string& part) : TEST_INSTALLED_PART(part) {}
};

void PrintTo(const FMAIN_LOCKED_CONSTRAINT& area, std::ostream* out);
