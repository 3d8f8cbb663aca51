/*
 * Widens the site of each RAM atom to an area and adds that area as a lock. work() walks the
 * netlist once: it reads the atom's exact site, moves it from the sublocation to the composite
 * element, lets an expander for that element widen it, and checks the area against the atom's
 * existing constraint before adding it. The input must therefore be an exact site.
 */
#include "fitter/fitcc/placement/fitcc_expand_ec_loc_constraints_op.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_expand_to_block_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP::FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP(FITCC_ENV* env)
    : m_env(env), m_debug(cfg_is_on("fitcc_expand_ec_loc_constraints_debug"))
{}

bool FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP::work()
{
    DEBUG_PRINTF("Starting FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP_BODY . . .");
    // Expanders are shared between atoms of the same element and live only for this run.
    std::map<DEV_ELEMENT_ENUM, FITCC_EXPAND_TO_BLOCK_UTIL> expanders;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        if (!atom->is_ram())
            continue;
        FMAIN_LOCKED_CONSTRAINT area = get_locked_for_atom(atom);
        // The area is both input and output, here and in the expansion, so each step works on the
        // result of the one before.
        const DEV_ELEMENT_ENUM element = m_env->get_device()->demote_subloc_to_composite(&area, &area);
        // Builds an expander only for the first atom of an element; later atoms get the existing
        // one back from try_emplace.
        expanders.try_emplace(element, m_env, element).first->second.expand(&area, &area);
        add_atom_locked_constraint(atom, area);
        if (m_debug)
            m_env->get_design()->dump_atom_assignments(atom);
    }
    DEBUG_PRINTF("Finished FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP_BODY . . .");
    return true;
}

FMAIN_LOCKED_CONSTRAINT FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP::get_locked_for_atom(const CDB_ATOM_NODE* atom) const
{
    FMAIN_LOCATION_CONSTRAINT placement;
    m_env->get_design()->get_pre_or_post_fit_location_constraint(atom->get_id(), &placement);
    const FMAIN_LOCKED_CONSTRAINT site = placement.get_locked_constraint();
    // The widening starts from one site, so a constraint that is only an area is no valid start.
    INTERNAL_ASSERT_TEXT(site.is_specified_exactly(), "The post-placement location must be specified exactly");
    return site;
}

void FITCC_EXPAND_EC_LOC_CONSTRAINTS_OP::add_atom_locked_constraint(const CDB_ATOM_NODE* atom,
                                                                    const FMAIN_LOCKED_CONSTRAINT& area) const
{
    // The check and the addition must use the same source, so that the check speaks for the lock
    // that is then added.
    constexpr FMAIN_CONSTRAINT_SOURCE k_source = CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING;
    FITCC_DESIGN* design = m_env->get_design();
    const FMAIN_LOCATION_CONSTRAINT lock(area, k_source);
    INTERNAL_ASSERT_TEXT(design->get_atom_location_constraint(atom->get_id()).check_constraint(lock, k_source),
                         "Atom appears to be placed outside of its valid area");
    design->add_atom_location_constraint(atom->get_id(), &lock, k_source);
}
