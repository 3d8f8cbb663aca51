// Loading the device, and the questions about its grid.
#include "fitter/fitcc/device/fitcc_device.h"

#include "fitter/fitcc/device/fitcc_expand_to_block_util.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/placement/fmain_device_data_loader.h"

#include <algorithm>

// Loads the target device's data through the platform's loader, keeps pointers to its tables and
// answers questions about the placement grid from them. The constructor's order matters:
// load_device_data sets the device pointer, the placement table and the grid size, and the three
// loaders after it read these. Questions about a location turn (x, y, z) into a global id at the
// site level and then into a block, and a missing block becomes a null or invalid answer. The two
// block expanders are made on first request under one mutex.
FITCC_DEVICE::FITCC_DEVICE(const FITCC_ENV* env)
    : m_env(env), m_device_name(env->get_chip_db_entry()->get_device_name())
{
    load_device_data();
    load_third_coordinate_kind();
    load_atom_type_information();
    load_io_information();
}

FITCC_DEVICE::~FITCC_DEVICE()
{
    // Placement data is released unconditionally, but the GID database only if this object was the
    // one that loaded it.
    FMAIN_DEVICE_DATA_LOADER::destroy_data(DEV_DIE_INFO_TYPE_PLACE);
    if (m_gid_database_loaded_here)
        FMAIN_DEVICE_DATA_LOADER::destroy_data(DEV_DIE_INFO_TYPE_GID_DATABASE);
}

void FITCC_DEVICE::load_device_data()
{
    INTERNAL_ASSERT_TEXT(FMAIN_DEVICE_DATA_LOADER::load_data(DEV_DIE_INFO_TYPE_PLACE), "loaded");
    // No engine will run to load the routing graph, which the checks after the fit need.
    if (m_env->get_cmp()->skips_fitting())
        INTERNAL_ASSERT_TEXT(FMAIN_DEVICE_DATA_LOADER::load_data(DEV_DIE_INFO_TYPE_ROUTE), "loaded");
    if (cfg_is_on("fitcc_load_gid_database", true)) {
        // This must be asked before the load below, after which the database is present in any
        // case and the destructor could no longer tell whether it was there beforehand.
        m_gid_database_loaded_here = !FMAIN_DEVICE_DATA_LOADER::is_data_loaded(DEV_DIE_INFO_TYPE_GID_DATABASE);
        INTERNAL_ASSERT_TEXT(FMAIN_DEVICE_DATA_LOADER::load_data(DEV_DIE_INFO_TYPE_GID_DATABASE),
                             "Failed to load GID info database");
    }

    m_loc_device = dloc_get_translator(m_env->get_cmp()->get_part());
    INTERNAL_ASSERT(m_loc_device != 0);
    m_dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(m_dev_device != 0);
    // Without this information the placement pointer keeps its initial null, and the assertion
    // after the block stops the load before the grid size is read.
    if (const DDKN_DIE_INFO* ddkn_info = m_dev_device->get_die_info()->get_ddkn_die_info()) {
        m_ddkn_place_info = ddkn_info->get_place_info();
        // The engine, or the checks after the fit where none runs, asks about the whole routing graph: the room of its
        // elements is faulted in meanwhile.
        ddkn_info->get_route_info()->fault_in_deferred_elements();
    }
    INTERNAL_ASSERT(m_ddkn_place_info != 0);
    m_nx = m_ddkn_place_info->get_nx();
    m_ny = m_ddkn_place_info->get_ny();
}

// Reads from the device whether the third coordinate of a location is a sub-location or a Z. Any
// other kind stops the load.
void FITCC_DEVICE::load_third_coordinate_kind()
{
    const DEV_BASIC_INFO* basic_info = m_dev_device->get_basic_info();
    INTERNAL_ASSERT(basic_info->is_valid_int_enum(DEV_BASIC_INFO_INT_THIRD_DIMENSION_ENUM));
    m_third_coordinate_enum =
        static_cast<DEV_LOCATION_ENUM>(basic_info->get_int_data(DEV_BASIC_INFO_INT_THIRD_DIMENSION_ENUM));
    INTERNAL_ASSERT(m_third_coordinate_enum == DEV_LOCATION_SUB_LOC || m_third_coordinate_enum == DEV_LOCATION_Z);
    INTERNAL_ASSERT(basic_info->get_location_by_enum(m_third_coordinate_enum) != 0);
}

void FITCC_DEVICE::load_io_information()
{
    const DEV_ELEMENT_DESC* io_elem_desc = m_dev_device->get_basic_info()->get_element_by_enum(DEV_ELEMENT_IO);
    INTERNAL_ASSERT(io_elem_desc != 0);
    const DEV_DIE_INFO* die_info = m_dev_device->get_die_info();
    const int nelem = die_info->get_num_elements(io_elem_desc);
    INTERNAL_ASSERT(nelem >= 1);

    // One flag per grid cell, stored column by column: with m_ny = 10, cell (2, 3) has index 2 *
    // 10 + 3 = 23. Several I/O elements in one cell set the same flag.
    m_io_location_mask.assign(static_cast<std::size_t>(m_nx) * m_ny, false);
    for (const DEV_GLOBAL_ID gid : die_info->get_global_ids(DEV_ELEMENT_IO)) {
        const DEV_LOCATION location = die_info->get_location(gid);
        m_io_location_mask.at(location[DEV_LOCATION_X] * m_ny + location[DEV_LOCATION_Y]) = true;
    }
}

// The base class raises an internal error instead of returning null, so a call cannot serve as a
// test for the kind of device.
FSAC_DEVICE* FITCC_DEVICE::cast_to_fsac_device()
{
    INTERNAL_ERROR("Illegal cast to FSAC_DEVICE");
}

// A region wholly outside the grid comes out empty, not moved to the edge: with m_nx = 10, columns
// 12 to 15 become 12 to 9, and a loop from minimum to maximum does nothing.
FITCC_DEVICE::GRID_RECT FITCC_DEVICE::clamp_to_grid(const FMAIN_LOCKED_CONSTRAINT& region) const
{
    return {std::max(region.get_xmin(), 0), std::max(region.get_ymin(), 0), std::min(region.get_xmax(), m_nx - 1),
            std::min(region.get_ymax(), m_ny - 1)};
}

int FITCC_DEVICE::get_num_sub_locations(int x, int y) const
{
    // Third coordinates count from 0, so a highest one of 15 gives 16. Numbers below the highest
    // are counted whether or not a site uses them.
    return m_ddkn_place_info->get_max_third_coordinate(SITE_LEVEL, x, y) + 1;
}

bool FITCC_DEVICE::is_structured_asic_family(DEV_FAMILY_ENUM family) const
{
    if (family == DEV_FAMILY_INVALID) {
        const CMP_FACADE* facade = m_env->get_cmp();
        INTERNAL_ASSERT(facade);
        family = facade->get_base_family();
    }
    return family == DEV_FAMILY_MERROW || family == DEV_FAMILY_CLX || family == DEV_FAMILY_CLXIV;
}

// The atom plays no part here: the id follows from the coordinates alone.
unsigned FITCC_DEVICE::get_gid_for_atom(const CDB_ATOM_NODE*, int x, int y, int z) const
{
    return m_ddkn_place_info->get_global_id(SITE_LEVEL, x, y, z);
}

// The result can be null, and the callers in this file test it before they use it.
const DDKN_PLACE_BLOCK* FITCC_DEVICE::block_at(int x, int y, int z) const
{
    return m_ddkn_place_info->get_place_block(m_ddkn_place_info->get_global_id(SITE_LEVEL, x, y, z));
}

const DEV_PAD* FITCC_DEVICE::get_pad_from_location(int x, int y, int z) const
{
    const DDKN_PLACE_BLOCK* block = block_at(x, y, z);
    const DEV_PAD_INFO* pad_info = m_dev_device->get_pad_info();
    // Null both for a location without a block and for a device without pad information.
    return block && pad_info ? pad_info->get_pad_by_global_id(block->get_global_id()) : nullptr;
}

DEV_PHYS_IMPL_ENUM FITCC_DEVICE::get_phys_impl_enum(int x, int y, int z) const
{
    const DDKN_PLACE_BLOCK* block = block_at(x, y, z);
    return block ? block->get_phys_impl_enum() : DEV_PHYS_IMPL_INVALID;
}

DEV_ELEMENT_ENUM FITCC_DEVICE::get_element_enum(int x, int y, int z) const
{
    const DDKN_PLACE_BLOCK* block = block_at(x, y, z);
    return block ? block->get_element_enum() : DEV_ELEMENT_INVALID;
}

bool FITCC_DEVICE::has_block_type_at_location(DEV_ELEMENT_ENUM element, int x, int y) const
{
    return !m_ddkn_place_info->get_blocks_at_coordinate(element, x, y).empty();
}

// Searches the direct children of an I/O block, or of one of its path blocks, for the one with the
// given element and mode. DEV_PHYS_IMPL_ANY accepts any mode, and DEV_ILLEGAL_GLOBAL_ID is
// returned when no child fits.
unsigned FITCC_DEVICE::get_io_subblock_gid(unsigned io_gid, DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM mode) const
{
    INTERNAL_ASSERT(m_ddkn_place_info->is_data_loaded());
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = m_ddkn_place_info->get_hierarchy_info();
    INTERNAL_ASSERT_TEXT(hierarchy, "DDKN block hierarchy information is not loaded.");
    const DDKN_PLACE_BLOCK* io_place_blk = m_ddkn_place_info->get_place_block(io_gid);
    INTERNAL_ASSERT(io_place_blk != 0);
    INTERNAL_ASSERT((io_place_blk->get_element_enum() == DEV_ELEMENT_IO) ||
                    (io_place_blk->get_element_enum() == DEV_ELEMENT_IO_OUTPUT_PATH) ||
                    (io_place_blk->get_element_enum() == DEV_ELEMENT_IO_INPUT_PATH) ||
                    (io_place_blk->get_element_enum() == DEV_ELEMENT_IO_OUTPUT_ENABLE_PATH));

    DEV_GLOBAL_ID match = DEV_ILLEGAL_GLOBAL_ID;
    // The walk goes on after a match so that a second one is noticed: a caller that passes
    // DEV_PHYS_IMPL_ANY must know that only one child has the element.
    for (DEV_GLOBAL_ID gid = hierarchy->get_first_child(io_gid); gid != DEV_ILLEGAL_GLOBAL_ID;
         gid = hierarchy->get_next_sibling(gid)) {
        const DDKN_PLACE_BLOCK* child = m_ddkn_place_info->get_place_block(gid);
        if (child->get_element_enum() != element || (mode != DEV_PHYS_IMPL_ANY && mode != child->get_phys_impl_enum()))
            continue;
        INTERNAL_ASSERT_TEXT(match == DEV_ILLEGAL_GLOBAL_ID, "Multiple matching subblocks found!");
        match = gid;
    }
    return match;
}

const FITCC_EXPAND_TO_BLOCK_UTIL* FITCC_DEVICE::get_mac_expander_util() const
{
    // The lock covers the test as well as the making, so two simultaneous first requests make one
    // expander. Both getters share this mutex, which is not recursive, so making an expander must
    // not ask for either one again. The device keeps ownership of what is returned.
    const std::scoped_lock made(m_expanders_made);
    if (!m_mac_expander_util)
        m_mac_expander_util = std::make_unique<FITCC_EXPAND_TO_BLOCK_UTIL>(m_env, DEV_ELEMENT_MAC);
    return m_mac_expander_util.get();
}

const FITCC_EXPAND_TO_BLOCK_UTIL* FITCC_DEVICE::get_io_expander_util() const
{
    const std::scoped_lock made(m_expanders_made);
    if (!m_io_expander_util)
        m_io_expander_util = std::make_unique<FITCC_EXPAND_TO_BLOCK_UTIL>(m_env, DEV_ELEMENT_IO);
    return m_io_expander_util.get();
}

std::string FITCC_DEVICE::get_dev_element_string(DEV_ELEMENT_ENUM element, bool debug) const
{
    INTERNAL_ASSERT(element != DEV_ELEMENT_INVALID);
    // An enum can carry any integer after a cast, so the range is checked before the value is used
    // for a lookup.
    INTERNAL_ASSERT((element >= 0) && (element < DEV_ELEMENT_MAX));
    if (debug)
        return dstr_get_debug_string(element);
    // Outside debugging the text is the user name from the device's own description, which must be
    // present.
    const DEV_ELEMENT_DESC* dev_element_desc = m_dev_device->get_basic_info()->get_element_by_enum(element);
    INTERNAL_ASSERT(dev_element_desc != 0);
    INTERNAL_ASSERT(dev_element_desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME));
    return dev_element_desc->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
}
