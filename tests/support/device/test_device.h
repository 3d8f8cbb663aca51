// A device of any family, made in memory:
//
//   TEST_DEVICE device(DEV_FAMILY_SORREL);        an empty 12 by 8 grid, installed and current
//   device.add_fabric();                          or single blocks: add_lab(2, 3), add_io(0, 1), add_block({...})
//   device.set_traits({DEV_FAMILY_TRAIT_HAS_VIRTUAL_PINS});
//   device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_BUS_HOLD);
//   device.add_transceivers(14, 2, 2);           quads or triplets, as the family has them; add_fractional_pll_block,
//                                                add_clock_buffer_cluster, add_pl_aux and add_pcie_hard_ip as well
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

// One channel of a transceiver quad: the blocks of channel `number` (0 to 3) lie in row y + number of the quad, the
// PLL at z 0, the receiver and transmitter PMA at z 2 and 3, the receiver and transmitter PCS at z 4 and 5.
struct TEST_QUAD_CHANNEL {
    DEV_GLOBAL_ID rx_pcs, rx_pma, tx_pcs, tx_pma, divider, pll;
};

// A quad of the older transceivers, four rows high.
struct TEST_QUAD {
    DEV_GLOBAL_ID quad, cmu, cmu_pll, cmu_divider;
    std::vector<TEST_QUAD_CHANNEL> channels;
    std::vector<DEV_GLOBAL_ID> segments; // IQTXRX clock lines: two segments of each line, line by line
    DEV_GLOBAL_ID iqcmu;                 // drives the first segment of each line
    int number;
};

// A 28-nm PMA triplet, three rows high: a PMA channel in each row, named "CHANNEL<n>" and holding its receive buffer
// and transmit clock generator, and a PCS channel beside it.
struct TEST_TRIPLET {
    DEV_GLOBAL_ID triplet;
    std::vector<DEV_GLOBAL_ID> pma_channels, rx_buffers, tx_clock_generators, pcs_channels;
};

// The transceivers of one column, and what serves them there.
struct TEST_TRANSCEIVERS {
    std::vector<TEST_QUAD> quads;       // of the older families
    std::vector<TEST_TRIPLET> triplets; // of the 28-nm ones
    DEV_GLOBAL_ID calibration_block = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID lc_block = DEV_ILLEGAL_GLOBAL_ID; // older families: contains the transceiver PLL
    DEV_GLOBAL_ID transceiver_pll = DEV_ILLEGAL_GLOBAL_ID;
};

// A fractional-PLL block, two rows high: a fractional PLL in each row and nine output counters beside each.
struct TEST_FRACTIONAL_PLL_BLOCK {
    DEV_GLOBAL_ID block;
    std::vector<DEV_GLOBAL_ID> plls;           // "pll_l" and "pll_r"
    std::vector<DEV_GLOBAL_ID> counters;       // the first nine in the lower row
    std::vector<DEV_GLOBAL_ID> refclk_selects; // one in each row, after the counters
};

// A clock-buffer cluster with its clock buffers and the named routing elements that select their inputs.
struct TEST_CLOCK_CLUSTER {
    DEV_GLOBAL_ID cluster;
    std::vector<DEV_GLOBAL_ID> clock_buffers;
    std::vector<DEV_GLOBAL_ID> selects;      // type-795 elements, "<name>[<index>]" as their port
    std::vector<DEV_GLOBAL_ID> global_wires; // the one that each buffer drives, numbered after the die's clock buffers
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

    // Transceivers in column x from row y up, for each family as its generation has them: `count` quads of four rows
    // (families 6, 32, 42, 44, 50) or triplets of three rows (8, 17, 48), a calibration block below them at (x, y - 1)
    // and, for quads, an LC block with the transceiver PLL at (x, y - 1) as well. Channels are numbered up the
    // column; the triplets of the left half of the grid are named "PMA_L<n>" (element name "pma_l<n>"), the others
    // "PMA_R<n>", and each two of a column from the bottom make up a six-pack.
    TEST_TRANSCEIVERS add_transceivers(int x, int y, int count) const;
    TEST_QUAD add_transceiver_quad(int x, int y, int number) const;
    TEST_TRIPLET add_transceiver_triplet(int x, int y, int number) const;
    // Named "pll_l<n>" or "pll_r<n>" by the half of the grid, its kind (get_ff_pll_type) 1 or 2 as given.
    TEST_FRACTIONAL_PLL_BLOCK add_fractional_pll_block(int x, int y, int ff_pll_type = 1) const;
    // `selects` elements "<name>_RE[<n>]" that drive each other in a chain towards the first clock buffer; each
    // buffer drives a global wire.
    TEST_CLOCK_CLUSTER add_clock_buffer_cluster(int x, int y, int clock_buffers, const std::string& name,
                                                int selects) const;
    DEV_GLOBAL_ID add_pl_aux(int x, int y) const;
    // The PCI Express hard IP, one block of `height` rows.
    DEV_GLOBAL_ID add_pcie_hard_ip(int x, int y, int height = 4) const;
    // A routing element with that port name, such as "X_MUXSEL_3_RE[5]" for ("X_MUXSEL_3_RE", 5).
    DEV_GLOBAL_ID add_named_wire(const DDKN_ROUTE_SPEC& spec, const std::string& name, int index) const;

    // One I/O in each cell of the left and right edge but the corners; a RAM column at x = 3 and a DSP column at x = 6
    // of blocks two rows high; LABs in the other inner cells; four clock buffers at (1, 0); and a left and a right
    // clock region for two signals each. It has no wires.
    void add_fabric();
    // Those made by add_io, in order.
    const std::vector<TEST_IO>& ios() const { return m_ios; }

private:
    void add_io_standards() const;
    // A block in the cell's next sub-location.
    DEV_GLOBAL_ID add_hard_block(DDKN_BLOCK_SPEC spec) const;
    const char* side_letter(int x) const { return x < place().get_nx() / 2 ? "l" : "r"; }
    int next_sub_location(int x, int y) const { return place().get_max_third_coordinate(0, x, y) + 1; }

    int m_les_per_lab;
    std::shared_ptr<DEV_BASIC_INFO> m_basic_info;
    std::shared_ptr<DDKN_DIE_INFO> m_die;
    std::shared_ptr<DEV_DEVICE> m_device;
    std::vector<TEST_IO> m_ios;
};
