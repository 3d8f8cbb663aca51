/*
 * Declares the adapter that lets shared placement code work on this flow without knowing its
 * environment class. The object has no state but a pointer to the environment, so it is cheap to
 * make and its answers change as the environment changes.
 */
#pragma once

#include "platform/placement/fmain_interface.h"

class FITCC_ENV;

// Answers the placement layer's questions from the environment and its device and design models.
class FITCC_FMAIN_INTERFACE : public FMAIN_INTERFACE {
public:
    explicit FITCC_FMAIN_INTERFACE(FITCC_ENV* env) : m_env(env) {}

    // A fixed answer, by which shared code can tell which flow it is serving.
    FITTER_FLOW_ENUM get_fitter_flow_enum() const override { return FITCC_FLOW; }
    const DLOC_TRANSLATOR* get_loc_device() const override;
    const DLOC_TRANSLATOR* get_loc_base_device() const override;
    TDB_NETLIST* get_tdb_netlist() override;
    void remove_tdb_netlist() override;
    DEV_FAMILY_ENUM get_base_family_enum() const override;
    DEV_FAMILY_ENUM get_internal_family_enum() const override;
    CDB_CHIP_DB_ENTRY* get_cdb_chip_db_entry() const override;
    HDB_CMP_ACTION_PT_INSTANCE* get_cap() const override;
    DDB_DIE* get_ddb_die() const override;
    DEV_DEVICE* get_dev_device() const override;
    void get_atom_real_name(const CDB_ATOM_NODE* atom, std::string* name) const override;
    void get_atom_debug_name(const CDB_ATOM_NODE* atom, std::string* name) const override;
    DEV_ELEMENT_ENUM fitcc_device_demote_subloc_to_composite(const FMAIN_LOCKED_CONSTRAINT* site,
                                                             FMAIN_LOCKED_CONSTRAINT* composite) const override;
    bool fitcc_device_is_atom_type_valid_for_packing_in_region(CDB_WYSIWYG_TYPE type,
                                                               const FMAIN_LOCKED_CONSTRAINT* area) const override;
    CDB_WYSIWYG_TYPE fitcc_device_get_corresponding_atom_type(DEV_ELEMENT_ENUM element) const override;

private:
    // Borrowed: it is set once by the constructor, used without a null test and not deleted here,
    // so the environment must outlive this object.
    FITCC_ENV* m_env;
};
