/*
 * Sets up a netlist, assignments and a fitting environment for tests. Atoms and assignments go
 * into the compile, and start() then builds the environment over its facade. The functions that
 * lock atoms, put them in regions or read their constraints work on the environment's design, so
 * they need start() to have run. Regions and members are written as assignments and thus belong
 * before it.
 */
#include "support/fitter/test_fitter.h"

#include "platform/device/dstr_text.h"

TEST_FITTER::TEST_FITTER(FABRIC fabric, DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options)
    : TEST_FITTER_DEVICE(family, options)
{
    if (fabric == WITH_FABRIC)
        device.add_fabric();
    device.set_traits({DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION});
}

TEST_INSTALLED_PART::TEST_INSTALLED_PART(const std::string& part)
{
    INTERNAL_ASSERT_TEXT(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)), "no part " + part);
}

CDB_ATOM_NODE* TEST_FIT::add_atom(const std::string& type, const std::string& name)
{
    const CDB_ATOM_TYPE_INFO* info = cdb_find_atom_type_info(type);
    INTERNAL_ASSERT_TEXT(info, "no atom type " + type);
    CDB_ATOM_NODE* atom = compile.netlist()->create_node(info->type, compile.name(name));
    // The first output is the first in the port table of the type. A type without outputs gets no
    // output term.
    const auto output = std::ranges::find(info->ports, WYS_PORT::OUTPUT, &WYS_PORT::direction);
    if (output != info->ports.end())
        atom->create_output_term(output->get_output_type())->set_instance_name(compile.name(name));
    return atom;
}

CDB_ATOM_ITERM* TEST_FIT::connect(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port)
{
    CDB_ATOM_ITERM* input = to->create_input_term(port);
    input->insert_fanin(from->get_preferred_oterm());
    return input;
}

int TEST_FIT::add_region(const std::string& name, const std::string& rectangle, const std::string& parent)
{
    if (rectangle.empty())
        set_region(name, ACF_XR_STATE, "FLOATING");
    else
        set_region(name, ACF_XR_RECTANGLE, rectangle);
    if (!parent.empty())
        set_region(name, ACF_XR_PARENT, parent);
    // Ids are counted here, from 1, and not read back from the design. Call this once per region,
    // since set_region() does not advance the count.
    return ++m_num_regions;
}

void TEST_FIT::set_region(const std::string& name, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value)
{
    compile.assign({.variable = variable, .value = value, .section = name});
}

void TEST_FIT::add_member(const std::string& region, const std::string& target)
{
    compile.assign({.variable = ACF_XR_MEMBER, .value = "ALL", .target = target, .section = region});
}

FITCC_ENV* TEST_FIT::start()
{
    // Assigning the new environment alone would build it while the old one is still alive.
    stop();
    m_env = std::make_unique<FITCC_ENV>(compile.facade(), 0);
    return env();
}

void TEST_FIT::lock(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& area,
                    FMAIN_CONSTRAINT_SOURCE source) const
{
    const FMAIN_LOCATION_CONSTRAINT constraint(area, source);
    design()->add_atom_location_constraint(atom->get_id(), &constraint, source);
}

void TEST_FIT::put_in_region(const CDB_ATOM_NODE* atom, int region_id) const
{
    const FMAIN_LOCATION_CONSTRAINT membership(FMAIN_FLOATING_CONSTRAINT(region_id), CONSTRAINT_SOURCE_TESSEL_REGION);
    design()->add_atom_location_constraint(atom->get_id(), &membership, CONSTRAINT_SOURCE_TESSEL_REGION);
    // The constraint is put on one atom; this step carries floating constraints on through the
    // design.
    design()->propagate_floating_constraints();
}

const FMAIN_LOCATION_CONSTRAINT& TEST_FIT::constraint_of(const CDB_ATOM_NODE* atom) const
{
    return design()->get_atom_location_constraint(atom->get_id());
}

int TEST_FIT::region_of(const CDB_ATOM_NODE* atom) const
{
    return constraint_of(atom).get_floating_constraint().get_tessel_id();
}

void PrintTo(const FMAIN_LOCKED_CONSTRAINT& area, std::ostream* out)
{
    *out << area.get_descriptive_location_string();
}
