// Part selection as the Tcl-driven fitter uses it: always silent.
#pragma once

#include "comp/pks/pks_main.h"
#include "platform/device/dev_types.h"

class PKS_INTERFACE {
public:
    // The whole stage.
    bool select_device_and_init_cdb_chip(CMP_FACADE* cmp);
    // Only the choice of the part; DEV_PART_INVALID when there is none.
    DEV_PART_ENUM select_device(CMP_FACADE* cmp);

private:
    PKS_ROOT m_root;
};
