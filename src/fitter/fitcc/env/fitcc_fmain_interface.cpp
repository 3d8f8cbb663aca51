/*
 * Forwards the placement layer's questions to the environment and to the device and design models
 * reached through it. Nothing is cached here, so an answer reflects what the environment holds at
 * the moment of the call. Two of the queries do not apply to this flow and end in an internal
 * error, and the current device comes from a global utility instead of the environment. The timing
 * netlist has a lifetime to watch: asking for it may create the timing utility, and removing it
 * deletes that utility.
 */
#include "fitter/fitcc/env/fitcc_fmain_interface.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/internal_error.h"
#include "platform/device/dmgr_utility.h"
#include "platform/timing/tdc_accessories.h"

const DLOC_TRANSLATOR* FITCC_FMAIN_INTERFACE::get_loc_device() const
{
    // No return follows, so the function relies on INTERNAL_ERROR not coming back.
    INTERNAL_ERROR("Should be in get_loc_base_device() for FITCC flow");
}

const DLOC_TRANSLATOR* FITCC_FMAIN_INTERFACE::get_loc_base_device() const
{
    return m_env->get_device()->get_loc_device();
}

TDB_NETLIST* FITCC_FMAIN_INTERFACE::get_tdb_netlist()
{
    // Called for its effect; the result is dropped. It has to come first, because the netlist is
    // then fetched through the global accessories and not from the utility returned here.
    m_env->get_tdc_utility_or_create_if_necessary(MUST_REFLECT_NETLIST, TAPI_INVOKE_POST_SYNTHESIS, DAT_ALL_MODELS,
                                                  /*skip_dat=*/false, /*force_post_map_routing=*/false,
                                                  /*force_utility_creation=*/true);
    return tdc_get_accessories()->get_timing_netlist();
}

void FITCC_FMAIN_INTERFACE::remove_tdb_netlist()
{
    // Deletes the timing utility as a whole, not just its netlist. A later get_tdb_netlist asks
    // for a utility again.
    m_env->delete_tdc_utility_completely();
}

DEV_FAMILY_ENUM FITCC_FMAIN_INTERFACE::get_base_family_enum() const
{
    return m_env->get_base_family_code();
}

DEV_FAMILY_ENUM FITCC_FMAIN_INTERFACE::get_internal_family_enum() const
{
    return m_env->get_internal_family_code();
}

CDB_CHIP_DB_ENTRY* FITCC_FMAIN_INTERFACE::get_cdb_chip_db_entry() const
{
    return m_env->get_chip_db_entry();
}

HDB_CMP_ACTION_PT_INSTANCE* FITCC_FMAIN_INTERFACE::get_cap() const
{
    return m_env->get_cap();
}

DDB_DIE* FITCC_FMAIN_INTERFACE::get_ddb_die() const
{
    INTERNAL_ERROR("FITCC_FMAIN_INTERFACE::get_ddb_die() for FIT_FLOW only");
}

DEV_DEVICE* FITCC_FMAIN_INTERFACE::get_dev_device() const
{
    return DMGR_UTILITY::get_current_device();
}

void FITCC_FMAIN_INTERFACE::get_atom_real_name(const CDB_ATOM_NODE* atom, std::string* name) const
{
    // Names are kept by atom id, so the atom is first turned into its id. The caller's string is
    // overwritten and must not be null.
    const FITCC_DESIGN* design = m_env->get_design();
    *name = design->get_atom_name(design->get_atom_id(atom));
}

void FITCC_FMAIN_INTERFACE::get_atom_debug_name(const CDB_ATOM_NODE* atom, std::string* name) const
{
    const FITCC_DESIGN* design = m_env->get_design();
    *name = design->get_atom_debug_name(design->get_atom_id(atom));
}

DEV_ELEMENT_ENUM
FITCC_FMAIN_INTERFACE::fitcc_device_demote_subloc_to_composite(const FMAIN_LOCKED_CONSTRAINT* site,
                                                               FMAIN_LOCKED_CONSTRAINT* composite) const
{
    return m_env->get_device()->demote_subloc_to_composite(site, composite);
}

bool FITCC_FMAIN_INTERFACE::fitcc_device_is_atom_type_valid_for_packing_in_region(
    CDB_WYSIWYG_TYPE type, const FMAIN_LOCKED_CONSTRAINT* area) const
{
    return m_env->get_device()->is_atom_type_valid_for_packing_in_region(type, area);
}

CDB_WYSIWYG_TYPE FITCC_FMAIN_INTERFACE::fitcc_device_get_corresponding_atom_type(DEV_ELEMENT_ENUM element) const
{
    return m_env->get_device()->get_corresponding_atom_type(element);
}
