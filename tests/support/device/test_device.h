// A device of any family, made in memory:
//
//   TEST_DEVICE device(DEV_FAMILY_SORREL);        an empty 12 by 8 grid, installed and current
//   device.add_fabric();                          or single blocks: add_lab(2, 3), add_io(0, 1), add_block({...})
//   device.set_traits({DEV_FAMILY_TRAIT_HAS_VIRTUAL_PINS});
//   device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_BUS_HOLD);
//
// Everything may be changed at any time: whoever creates the part again gets the same object. While a TEST_DEVICE
// lives, the catalogue holds only test devices, so families have no traits but those that the test gives them.
#pragma once

#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dmgr_utility.h"

struct TEST_DEVICE_OPTIONS {
    int nx = 12;
    int ny = 8;
    DEV_LOCATION_ENUM third_coordinate = DEV_LOCATION_SUB_LOC;
    // By default the n-th test device is device n and part n, named "TESTDIEn" and "TESTPARTn".
    DEV_DEVICE_ENUM device = DEV_DEVICE_INVALID;
    std::string part_name = {};
    int les_per_lab = 4;
};

// The blocks of one I/O.
struct TEST_IO {
    DEV_GLOBAL_ID io, pad, input_buffer, output_buffer, input_register, output_register, enable_register;
    int pad_id;
    int pin_id;
};

class TEST_DEVICE {
public:
    // Has the I/O standards 2.5 V (the default), 3.3-V LVTTL, 1.8 V, SSTL-2 Class I and LVDS, two banks, and all its
    // die data loaded.
    explicit TEST_DEVICE(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options = {});
    ~TEST_DEVICE();
    TEST_DEVICE(const TEST_DEVICE&) = delete;
    TEST_DEVICE& operator=(const TEST_DEVICE&) = delete;

    // The newest test device is current until another is made so.
    void make_current() const;

    DEV_FAMILY_ENUM family() const { return m_basic_info->get_family_enum(); }
    DEV_DEVICE_ENUM device_enum() const { return m_basic_info->get_device_enum(); }
    DEV_PART_ENUM part() const { return m_basic_info->get_part_enum(); }
    const std::string& part_name() const { return part_record().name; }

    DEV_DEVICE& device() const { return *m_device; }
    DEV_BASIC_INFO& basic() const { return *m_basic_info; }
    DDKN_DIE_INFO& die() const { return *m_die; }
    DDKN_PLACE_INFO& place() const { return *m_die->get_place_info(); }
    DDKN_ROUTE_INFO& route() const { return *m_die->get_route_info(); }
    DEV_PAD_INFO& pads() const { return *m_device->get_pad_info(); }
    DEV_PKG_INFO& package() const { return *m_device->get_pkg_info(); }
    DEV_PAD& pad(const TEST_IO& io) const { return *pads().get_pad(io.pad_id); }
    DEV_GID_DATA& data(DEV_GLOBAL_ID gid) const { return m_die->edit_data(gid); }
    // For the base family, speed, package, variant, base device ...
    DEV_FAMILY_RECORD& family_record() const { return DEV_CATALOG::get().edit_family(family()); }
    DEV_DEVICE_RECORD& device_record() const { return DEV_CATALOG::get().edit_device(device_enum()); }
    DEV_PART_RECORD& part_record() const { return DEV_CATALOG::get().edit_part(part()); }

    // Of the family and of its base family.
    void set_traits(const std::set<DEV_FAMILY_TRAIT_ENUM>& traits) const;
    // Describes a kind, without adding instances. A count of -1 leaves the total count as it is.
    DEV_ELEMENT_DESC& element(DEV_ELEMENT_ENUM element, int count = -1, const std::string& user_name = {}) const;
    // Makes the kind the own block of a primitive, such as "lcell_comb".
    void set_primitive(DEV_ELEMENT_ENUM element, const std::string& name) const;

    // Any block or routing element. Its kind is described, counted and named as it is added.
    DEV_GLOBAL_ID add_block(const DDKN_BLOCK_SPEC& spec) const;
    DEV_GLOBAL_ID add_wire(const DDKN_ROUTE_SPEC& spec) const;
    // Adds an edge from each to the next.
    void connect(const std::vector<DEV_GLOBAL_ID>& path) const;

    // Look-up tables at the even sub-locations and registers at the odd ones.
    DEV_GLOBAL_ID add_lab(int x, int y, DEV_PHYS_IMPL_ENUM mode = DEV_PHYS_IMPL_DEFAULT) const;
    // A user I/O with six sub-locations, after those that the cell has. Its pin is named "P<number>", from 1; the
    // left half of the grid is bank 0.
    TEST_IO add_io(int x, int y, bool bonded = true);
    // One atom's place, at sub-location 0.
    DEV_GLOBAL_ID add_ram(int x, int y, int height = 1) const;
    // Multipliers at sub-locations 0 and 1 and outputs at 2 and 3; both pairs have z = 0 and 1.
    DEV_GLOBAL_ID add_dsp(int x, int y, int height = 1) const;
    DEV_GLOBAL_ID add_clock_buffer(int x, int y) const;

    // One I/O in each cell of the left and right edge but the corners; a RAM column at x = 3 and a DSP column at x = 6
    // of blocks two rows high; LABs in the other inner cells; four clock buffers at (1, 0); and a left and a right
    // clock region for two signals each. It has no wires.
    void add_fabric();
    // Those made by add_io, in order.
    const std::vector<TEST_IO>& ios() const { return m_ios; }

private:
    void add_io_standards() const;
    int next_sub_location(int x, int y) const { return place().get_max_third_coordinate(0, x, y) + 1; }

    int m_les_per_lab;
    std::shared_ptr<DEV_BASIC_INFO> m_basic_info;
    std::shared_ptr<DDKN_DIE_INFO> m_die;
    std::shared_ptr<DEV_DEVICE> m_device;
    std::vector<TEST_IO> m_ios;
};
