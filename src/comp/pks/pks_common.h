// What every step of part selection needs.
#pragma once

#include "comp/pks/pks_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <functional>

// Neither the invalid part nor the one that stands for automatic selection.
constexpr bool pks_is_real_part(DEV_PART_ENUM part)
{
    return part > DEV_PART_INVALID && part < DEV_PART_GENERIC;
}

inline bool pks_family_has(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait)
{
    return DEV_FAMILY_MANAGER().test_trait_of(family, trait);
}

// The pads of the current device, which must exist; `no_device` is the internal error when it does not.
inline const DEV_PAD_INFO&
pks_get_pad_info(const char* no_device = "Must select the device before checking default IO!")
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device, no_device);
    const DEV_PAD_INFO* pad_info = device->get_pad_info();
    INTERNAL_ASSERT(pad_info != 0);
    return *pad_info;
}

// The atoms that pass the test, in the netlist's order; none without a netlist.
template <class TEST>
std::vector<CDB_ATOM_NODE*> pks_gather_atoms(const CDB_ATOM_NETLIST* netlist, TEST test)
{
    std::vector<CDB_ATOM_NODE*> atoms;
    if (netlist)
        for (CDB_ATOM_NODE* atom : netlist->nodes())
            if (std::invoke(test, atom))
                atoms.push_back(atom);
    return atoms;
}
