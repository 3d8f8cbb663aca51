/*
 * Maps a RAM block type to its device element through a table, and looks up a memory slice's name
 * through the name manager by the id that the slice keeps.
 */
#include "platform/netlist/cdb_ram_info.h"

#include "platform/base/internal_error.h"
#include "platform/ids/dev_element.h"
#include "platform/project/hdb_name_mgr.h"

DEV_ELEMENT_ENUM cdb_get_ram_element(CDB_RAM_BLOCK_TYPE_ENUM type)
{
    static constexpr DEV_ELEMENT_ENUM elements[] = {DEV_ELEMENT_SMALL_EAB, DEV_ELEMENT_MEDIUM_EAB,
                                                    DEV_ELEMENT_LARGE_EAB};
    // The automatic type, 3, has no entry in the table of three.
    INTERNAL_ASSERT(type >= CDB_RAM_BLOCK_TYPE_SMALL && type <= CDB_RAM_BLOCK_TYPE_LARGE);
    return elements[type];
}

HDB_INSTANCE_NAME* CDB_RAM_SLICE_INFO::get_logical_name() const
{
    return HDB_NAME_MGR::get_iname(logical_name_id);
}

std::string CDB_RAM_SLICE_INFO::get_logical_name_str() const
{
    const HDB_INSTANCE_NAME* name = get_logical_name();
    return name ? name->get_short_hpath() : std::string();
}
