/*
 * Abstract view of the running fitter for placement code: it hands out the device, netlist and
 * family data of the current fit and translates between exact sites and wider areas. Which queries
 * apply depends on the flow, so a caller that serves both flows has to read the flow first.
 */
#pragma once

#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_atom_type.h"

#include <string>

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class DDB_DIE;
class DEV_DEVICE;
class DLOC_TRANSLATOR;
class FMAIN_LOCKED_CONSTRAINT;
class HDB_CMP_ACTION_PT_INSTANCE;
class TDB_NETLIST;

// What the placement layer asks of the fitter that drives it.
class FMAIN_INTERFACE {
public:
    // The two flows do not offer the same queries: the accessors marked for one flow must stay
    // behind a test of this value.
    enum FITTER_FLOW_ENUM { FIT_FLOW = 0, FITCC_FLOW = 1 };

    virtual ~FMAIN_INTERFACE() = default;

    virtual FITTER_FLOW_ENUM get_fitter_flow_enum() const = 0;
    virtual const DLOC_TRANSLATOR* get_loc_device() const = 0; // FIT_FLOW only
    virtual const DLOC_TRANSLATOR* get_loc_base_device() const = 0;
    virtual TDB_NETLIST* get_tdb_netlist() = 0;
    virtual void remove_tdb_netlist() = 0;
    virtual DEV_FAMILY_ENUM get_base_family_enum() const = 0;
    virtual DEV_FAMILY_ENUM get_internal_family_enum() const = 0;
    virtual CDB_CHIP_DB_ENTRY* get_cdb_chip_db_entry() const = 0;
    virtual HDB_CMP_ACTION_PT_INSTANCE* get_cap() const = 0;
    virtual DDB_DIE* get_ddb_die() const = 0; // FIT_FLOW only
    virtual DEV_DEVICE* get_dev_device() const = 0;
    // The text comes back through the pointer, so the caller supplies the string.
    virtual void get_atom_real_name(const CDB_ATOM_NODE* atom, std::string* name) const = 0;
    virtual void get_atom_debug_name(const CDB_ATOM_NODE* atom, std::string* name) const = 0;
    // Gives two results: the element as the return value and the area through the second pointer,
    // while the site is only read.
    virtual DEV_ELEMENT_ENUM fitcc_device_demote_subloc_to_composite(const FMAIN_LOCKED_CONSTRAINT* site,
                                                                     FMAIN_LOCKED_CONSTRAINT* composite) const = 0;
    virtual bool fitcc_device_is_atom_type_valid_for_packing_in_region(CDB_WYSIWYG_TYPE type,
                                                                       const FMAIN_LOCKED_CONSTRAINT* area) const = 0;
    virtual CDB_WYSIWYG_TYPE fitcc_device_get_corresponding_atom_type(DEV_ELEMENT_ENUM element) const = 0;
};
