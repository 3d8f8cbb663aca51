// The chip entry: what a compile knows of its chip. It owns the netlists and the results of the fit.
#pragma once

#include "platform/base/zgl_forest.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_io_standard.h"
#include "platform/ids/dev_voltage.h"
#include "platform/netlist/cdb_dfp_result.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"
#include "platform/netlist/cdb_types.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Names are enough here because the entry holds these types through pointers. The shared_ptr
// members remember how to delete their objects, while the mask types must be complete wherever a
// unique_ptr deletes them.
class HDB_CHIP;
class MSF_MASKS;
class MSF_PR_MASKS;
class U2B_BCM_NETLIST;
class U2B_CONFIG_DB;

// The numbers do not follow the bus width or group the modes: active serial is 8, its x4 form 11
// and its x1 form 12. Compare with the names, not with ranges.
enum CDB_MGR_PROGRAMMING_MODE_ENUM : int {
    CDB_PROGRAMMING_PASSIVE_SERIAL = 0,
    CDB_PROGRAMMING_PASSIVE_PARALLEL_SYNCHRONOUS = 1,
    CDB_PROGRAMMING_PASSIVE_PARALLEL_ASYNCHRONOUS = 2,
    CDB_PROGRAMMING_ACTIVE_PARALLEL = 3,
    CDB_PROGRAMMING_JTAG = 4,
    CDB_PROGRAMMING_PASSIVE_PARALLEL_X8 = 5,
    CDB_PROGRAMMING_PASSIVE_PARALLEL_X16 = 6,
    CDB_PROGRAMMING_PASSIVE_PARALLEL_X32 = 7,
    CDB_PROGRAMMING_ACTIVE_SERIAL = 8,
    CDB_PROGRAMMING_INTERNAL = 9,
    CDB_PROGRAMMING_FAST_PASSIVE_PARALLEL = 10,
    CDB_PROGRAMMING_ACTIVE_SERIAL_X4 = 11,
    CDB_PROGRAMMING_ACTIVE_SERIAL_X1 = 12,
};

/// What one compile leaves for a later one that routes internal signals to spare pins.
struct CDB_BRACKWEN_INFO {
    /// Nothing until a fit has saved the list.
    std::optional<std::vector<std::string>> unused_pins;
    /// The output pins that were made bidirectional to serve as taps, sorted.
    std::vector<std::string> output_to_bidir_names;
    // Zero is both the initial and the cleared status.
    int flow_status = 0;
    // Stays invalid until someone fills it in; neither method below touches it.
    DEV_PART_ENUM part = DEV_PART_INVALID;

    /// -1 when no list was saved.
    int get_num_unused_pins() const { return unused_pins ? static_cast<int>(unused_pins->size()) : -1; }
    /// A list that is not saved is forgotten; a saved one starts empty unless names were filled in.
    void set_unused_pins_saved(bool saved)
    {
        // There are three states: no list (-1 pins), a saved empty list (0) and a saved list with
        // names. Saving over a list of 3 names keeps the 3; passing false and then true leaves a
        // saved list of 0.
        if (!saved)
            unused_pins.reset();
        else if (!unused_pins)
            unused_pins.emplace();
    }
    // Resets the status alone; the pin lists and the part remain.
    void clear_brackwen_status_info() { flow_status = 0; }
};

// The entry is the sole owner of the atom netlist, the routing netlist and the fit records, shares
// the assembler's data with other holders, and merely points to the chip. The routing netlist, the
// fit result and the power tiles are made in the constructor; the other pointers start null, so
// callers must test them. Most remaining methods read or write one option and do not check it
// against the others.
class CDB_CHIP_DB_ENTRY {
public:
    // Zero is a real reservation, as a tri-stated input, so a mode must not be tested as if it
    // were a boolean. A pin that stays a regular I/O needs the explicit value 5.
    enum RESERVED_MODE : int {
        RESERVED_AS_INPUT_TRI_STATED = 0,
        RESERVED_AS_OUTPUT_DRIVING_GROUND = 1,
        RESERVED_AS_OUTPUT_DRIVING_UNSPECIFIED = 2,
        RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD = 3,
        RESERVED_AS_INPUT_TRI_STATED_WITH_WEAK_PULL_UP = 4,
        NOT_RESERVED = 5, ///< the pin is a regular I/O
        RESERVED_BY_COMPILER = 6,
    };
    enum UPDATE_MODE : int { UPDATE_STANDARD = 0, UPDATE_REMOTE = 1, UPDATE_LOCAL = 2 };
    enum CVP_MODE : int { CVP_OFF = 0, CVP_CORE_INITIALIZATION = 1, CVP_CORE_UPDATE = 2 };
    enum INITIALIZATION_CLOCK : int { INIT_INTERNAL_OSCILLATOR = 0, INIT_CLKUSR = 1, INIT_DCLK = 2 };
    // These are codes and not frequencies: 12.5 MHz is 1 and 100 MHz is 6. AS_CLOCK_USER names no
    // rate.
    enum ACTIVE_SERIAL_CLOCK : int {
        AS_CLOCK_USER = 0,
        AS_CLOCK_12_5_MHZ = 1,
        AS_CLOCK_20_MHZ = 2,
        AS_CLOCK_25_MHZ = 3,
        AS_CLOCK_40_MHZ = 4,
        AS_CLOCK_50_MHZ = 5,
        AS_CLOCK_100_MHZ = 6,
    };
    /// What the fitter asks of one unused pad, whatever the mode of the unused pins is.
    enum UNUSED_PAD_CONFIG : int {
        // Must stay 0, because a pad without an entry in m_unused_pads reads as the zero value.
        UNUSED_PAD_DEFAULT = 0,
        UNUSED_PAD_TRI_STATED = 1,
        UNUSED_PAD_WEAK_PULL_UP = 2,
        UNUSED_PAD_DRIVEN = 3,
    };

    /// Has no atom netlist yet.
    CDB_CHIP_DB_ENTRY();
    // set_atom_netlist() hands this entry's address to the netlist, so the entry has to stay where
    // it is. Deleting the copy operations also keeps the compiler from supplying moves.
    CDB_CHIP_DB_ENTRY(const CDB_CHIP_DB_ENTRY&) = delete;
    CDB_CHIP_DB_ENTRY& operator=(const CDB_CHIP_DB_ENTRY&) = delete;
    ~CDB_CHIP_DB_ENTRY();

    /// Both throw PDB_DATABASE_EXCEPTION. A loaded entry has no chip until it is given one.
    static std::unique_ptr<CDB_CHIP_DB_ENTRY> load(const std::string& path);
    void save(const std::string& path) const;

    // The device. The user family is the internal family under another name.
    DEV_FAMILY_ENUM get_base_family_enum() const { return m_base_family; }
    // Internal and user family share one field, so setting either changes what both getters
    // return. The base and external families are fields of their own and must be set separately.
    DEV_FAMILY_ENUM get_internal_family_enum() const { return m_internal_family; }
    DEV_FAMILY_ENUM get_user_family_enum() const { return m_internal_family; }
    DEV_FAMILY_ENUM get_external_family_enum() const { return m_external_family; }
    void set_base_family_enum(DEV_FAMILY_ENUM family) { m_base_family = family; }
    void set_internal_family_enum(DEV_FAMILY_ENUM family) { m_internal_family = family; }
    void set_user_family_enum(DEV_FAMILY_ENUM family) { m_internal_family = family; }
    void set_external_family_enum(DEV_FAMILY_ENUM family) { m_external_family = family; }
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    // Changes the part alone. The families, operating conditions and bank voltages are not derived
    // from it, so the caller must update them too.
    void set_part_enum(DEV_PART_ENUM part) { m_part = part; }
    /// The part's name; empty until there is a real part.
    std::string get_device_name() const;
    /// The chip's section of the action point, which holds its options.
    HDB_CHIP* get_chip() const { return m_chip; }
    // The entry does not take ownership: the chip must outlive its use through this pointer, and
    // null detaches it.
    void set_chip(HDB_CHIP* chip) { m_chip = chip; }

    // The netlists.
    CDB_ATOM_NETLIST* get_atom_netlist() const { return m_atom_netlist.get(); }
    /// Destroys the previous netlist and its routing. If that was the current netlist, the new one is.
    CDB_ATOM_NETLIST* set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST> netlist);
    /// Takes the netlist over, unless it is the entry's own already.
    void set_atom_netlist(CDB_ATOM_NETLIST* netlist);
    /// Hands the netlist to the caller and drops its routing.
    std::unique_ptr<CDB_ATOM_NETLIST> release_atom_netlist();
    /// Never null; empty until the design is routed.
    CDB_RE_NETLIST* get_re_netlist() const { return m_re_netlist.get(); }
    // Looks for nodes rather than for a null pointer, since the routing netlist object exists from
    // construction on.
    bool is_re_netlist_empty() const;
    /// The assembler's block netlist and configurations, which may be null and are not stored.
    U2B_BCM_NETLIST* get_bcm_netlist() const { return m_bcm_netlist.get(); }
    // Ownership is shared: a caller that keeps its own shared_ptr still has the netlist after it
    // is replaced here, whereas the plain pointer from get_bcm_netlist() keeps nothing alive.
    void set_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist) { m_bcm_netlist = std::move(netlist); }
    /// The chip entry no longer holds it.
    std::shared_ptr<U2B_BCM_NETLIST> release_bcm_netlist() { return std::move(m_bcm_netlist); }
    /// The trees of routing elements that join the ports of hard blocks through block connections, the configurable
    /// routing fabric and fixed connections, as forests of node ids of the whole routing graph. They are made with
    /// the block-configuration model and, like it, not stored with the entry.
    ZGL::FOREST<ZGL::UID32>* get_blc_re_network() { return &m_re_networks[0]; }
    // Like its two neighbours, returns the address of a member, so it is not null and callers
    // change the forest in place. The pointer is good for as long as the entry lives.
    ZGL::FOREST<ZGL::UID32>* get_crf_re_network() { return &m_re_networks[1]; }
    ZGL::FOREST<ZGL::UID32>* get_fcd_re_network() { return &m_re_networks[2]; }
    U2B_CONFIG_DB* get_u2b_config_db() const { return m_u2b_config_db.get(); }
    // Drops the entry's share of the previous configurations, which are destroyed if nobody else
    // holds them. Null is a valid way to let go of them.
    void set_u2b_config_db(std::shared_ptr<U2B_CONFIG_DB> configs) { m_u2b_config_db = std::move(configs); }

    // Results of the fit. The first two are never null.
    CDB_DFP_RESULT* get_dfp_result() const { return m_dfp_result.get(); }
    CDB_PWR_TILE_SETTING_INFO* get_pwr_tile_setting_info() const { return m_power_tiles.get(); }
    // Resets the object in place instead of destroying it, which keeps pointers from
    // get_pwr_tile_setting_info() valid and the getter free of null.
    void delete_pwr_tile_setting_info_data() { m_power_tiles->init_tiles(0); }
    // Null until initialize_brackwen_info() has made the record, and again after it has been
    // dropped.
    CDB_BRACKWEN_INFO* get_brackwen_info() const { return m_brackwen_info.get(); }
    /// Creates the record when there is none.
    CDB_BRACKWEN_INFO* initialize_brackwen_info();
    /// Drops the record unless a fit has saved its unused pins there.
    void clear_brackwen_info();
    // Drops the record even when it holds a saved pin list, unlike clear_brackwen_info(). Pointers
    // from get_brackwen_info() dangle afterwards.
    void pdb_delete_brackwen_info() { m_brackwen_info.reset(); }
    /// The region bit masks of partial reconfiguration and of error-detection regions, which the entry takes over and
    /// stores. Null until a fit commits them.
    MSF_PR_MASKS* get_pr_masks() const { return m_pr_masks.get(); }
    // The masks must come from new and have no other owner. The previous masks are deleted, so do
    // not pass the pointer that get_pr_masks() returned; null just drops them.
    void set_pr_masks(MSF_PR_MASKS* masks);
    MSF_MASKS* get_asd_masks() const { return m_asd_masks.get(); }
    // Follows the same ownership rule as set_pr_masks(), for a separate object: replacing one kind
    // of mask leaves the other alone.
    void set_asd_masks(MSF_MASKS* masks);

    // Device options and marks, stored in the order of cdb_chip_options.def. Configuration:
    bool is_user_start_up_clock() const { return m_options.user_start_up_clock; }
    // The flag setters with a default argument turn the option on when called without one. The
    // matching clear method has the same effect as passing false.
    void set_user_start_up_clock(bool value = true) { m_options.user_start_up_clock = value; }
    void clear_user_start_up_clock() { m_options.user_start_up_clock = false; }
    bool is_auto_restart() const { return m_options.auto_restart; }
    void set_auto_restart(bool value = true) { m_options.auto_restart = value; }
    void clear_auto_restart() { m_options.auto_restart = false; }
    bool is_release_clears_first() const { return m_options.release_clears_first; }
    void set_release_clears_first(bool value = true) { m_options.release_clears_first = value; }
    void clear_release_clears_first() { m_options.release_clears_first = false; }
    bool is_dev_clr() const { return m_options.dev_clr; }
    void set_dev_clr(bool value = true) { m_options.dev_clr = value; }
    void clear_dev_clr() { m_options.dev_clr = false; }
    bool is_dev_oe() const { return m_options.dev_oe; }
    void set_dev_oe(bool value = true) { m_options.dev_oe = value; }
    void clear_dev_oe() { m_options.dev_oe = false; }
    bool is_init_done() const { return m_options.init_done; }
    void set_init_done(bool value = true) { m_options.init_done = value; }
    void clear_init_done() { m_options.init_done = false; }
    // Independent of the init_done option: clearing that one leaves this mark as it was, so code
    // that configures the pin has to look at both.
    bool is_init_done_open_drain() const { return m_options.init_done_open_drain; }
    void set_init_done_open_drain(bool value = true) { m_options.init_done_open_drain = value; }
    void clear_init_done_open_drain() { m_options.init_done_open_drain = false; }
    bool is_pr_pins() const { return m_options.pr_pins; }
    void set_pr_pins(bool value = true) { m_options.pr_pins = value; }
    void clear_pr_pins() { m_options.pr_pins = false; }
    // This mark and the three for error, ready and done are stored apart. Setting it does not set
    // them, and none of them turns on pr_pins.
    bool is_pr_pins_open_drain() const { return m_options.pr_pins_open_drain; }
    void set_pr_pins_open_drain(bool value = true) { m_options.pr_pins_open_drain = value; }
    void clear_pr_pins_open_drain() { m_options.pr_pins_open_drain = false; }
    bool is_pr_error_open_drain() const { return m_options.pr_error_open_drain; }
    void set_pr_error_open_drain(bool value = true) { m_options.pr_error_open_drain = value; }
    void clear_pr_error_open_drain() { m_options.pr_error_open_drain = false; }
    bool is_pr_ready_open_drain() const { return m_options.pr_ready_open_drain; }
    void set_pr_ready_open_drain(bool value = true) { m_options.pr_ready_open_drain = value; }
    void clear_pr_ready_open_drain() { m_options.pr_ready_open_drain = false; }
    bool is_pr_done_open_drain() const { return m_options.pr_done_open_drain; }
    void set_pr_done_open_drain(bool value = true) { m_options.pr_done_open_drain = value; }
    void clear_pr_done_open_drain() { m_options.pr_done_open_drain = false; }
    bool is_tri_state_spi_pins() const { return m_options.tri_state_spi_pins; }
    void set_tri_state_spi_pins(bool value = true) { m_options.tri_state_spi_pins = value; }
    void clear_tri_state_spi_pins() { m_options.tri_state_spi_pins = false; }
    bool is_cvp_confdone() const { return m_options.cvp_confdone; }
    void set_cvp_confdone(bool value = true) { m_options.cvp_confdone = value; }
    void clear_cvp_confdone() { m_options.cvp_confdone = false; }
    // Says how the pin would be driven, not whether it is used; is_cvp_confdone() answers that.
    bool is_cvp_confdone_open_drain() const { return m_options.cvp_confdone_open_drain; }
    void set_cvp_confdone_open_drain(bool value = true) { m_options.cvp_confdone_open_drain = value; }
    void clear_cvp_confdone_open_drain() { m_options.cvp_confdone_open_drain = false; }
    bool is_nceo_open_drain() const { return m_options.nceo_open_drain; }
    void set_nceo_open_drain(bool value = true) { m_options.nceo_open_drain = value; }
    void clear_nceo_open_drain() { m_options.nceo_open_drain = false; }
    bool is_crc_error() const { return m_options.crc_error; }
    void set_crc_error(bool value = true) { m_options.crc_error = value; }
    void clear_crc_error() { m_options.crc_error = false; }
    // Can be set while crc_error is off, as the two setters know nothing of each other.
    bool is_crc_error_open_drain() const { return m_options.crc_error_open_drain; }
    void set_crc_error_open_drain(bool value = true) { m_options.crc_error_open_drain = value; }
    void clear_crc_error_open_drain() { m_options.crc_error_open_drain = false; }
    bool is_internal_scrubbing() const { return m_options.internal_scrubbing; }
    void set_internal_scrubbing(bool value = true) { m_options.internal_scrubbing = value; }
    void clear_internal_scrubbing() { m_options.internal_scrubbing = false; }
    bool is_pll_lock() const { return m_options.pll_lock; }
    void set_pll_lock(bool value = true) { m_options.pll_lock = value; }
    void clear_pll_lock() { m_options.pll_lock = false; }
    bool is_enable_vref_a() const { return m_options.enable_vref_a; }
    void set_enable_vref_a(bool value = true) { m_options.enable_vref_a = value; }
    void clear_enable_vref_a() { m_options.enable_vref_a = false; }
    // Separate from the A option, so either, both or neither may be on.
    bool is_enable_vref_b() const { return m_options.enable_vref_b; }
    void set_enable_vref_b(bool value = true) { m_options.enable_vref_b = value; }
    void clear_enable_vref_b() { m_options.enable_vref_b = false; }
    bool is_jtag_bst_support() const { return m_options.jtag_bst_support; }
    void set_jtag_bst_support(bool value = true) { m_options.jtag_bst_support = value; }
    void clear_jtag_bst_support() { m_options.jtag_bst_support = false; }
    /// -1 leaves it to the device.
    int get_crc_clock_divisor() const { return m_options.crc_clock_divisor; }
    // The value is kept as given, without a range check. A reader must handle -1 before using it
    // as a divisor.
    void set_crc_clock_divisor(int value) { m_options.crc_clock_divisor = value; }
    // Unsigned, so a code with its top bit set stays positive: 0xFFFFFFFF reads as 4294967295 and
    // not as -1.
    std::uint32_t get_jtag_code() const { return m_options.jtag_code; }
    void set_jtag_code(std::uint32_t value) { m_options.jtag_code = value; }
    // The level is stored whether or not it is enforced, so a reader needs both values. Setting a
    // level does not switch enforcement on.
    bool get_enforce_configuration_vccio() const { return m_options.enforce_configuration_vccio; }
    void set_enforce_configuration_vccio(bool value) { m_options.enforce_configuration_vccio = value; }
    DEV_VOLTAGE_ENUM get_configuration_vccio_level() const { return m_options.configuration_vccio_level; }
    void set_configuration_vccio_level(DEV_VOLTAGE_ENUM value) { m_options.configuration_vccio_level = value; }
    CDB_MGR_PROGRAMMING_MODE_ENUM get_programming_mode() const { return m_options.programming_mode; }
    void set_programming_mode(CDB_MGR_PROGRAMMING_MODE_ENUM value) { m_options.programming_mode = value; }
    // Update mode, programming mode and CvP mode are three separate options, and no combination of
    // them is refused here.
    UPDATE_MODE get_update_mode() const { return m_options.update_mode; }
    void set_update_mode(UPDATE_MODE value) { m_options.update_mode = value; }
    CVP_MODE get_cvp_mode() const { return m_options.cvp_mode; }
    void set_cvp_mode(CVP_MODE value) { m_options.cvp_mode = value; }
    INITIALIZATION_CLOCK get_initialization_clock() const { return m_options.initialization_clock; }
    void set_initialization_clock(INITIALIZATION_CLOCK value) { m_options.initialization_clock = value; }
    // Keeps its value under every programming mode, so it says nothing about whether an active
    // serial mode is selected; ask get_programming_mode() for that.
    ACTIVE_SERIAL_CLOCK get_active_serial_clock() const { return m_options.active_serial_clock; }
    void set_active_serial_clock(ACTIVE_SERIAL_CLOCK value) { m_options.active_serial_clock = value; }

    // What becomes of unused and dual-purpose pins after configuration.
    RESERVED_MODE get_unused_pins_reserved_mode() const { return m_options.unused_pins_reserved_mode; }
    void set_unused_pins_reserved_mode(RESERVED_MODE value) { m_options.unused_pins_reserved_mode = value; }
    RESERVED_MODE get_nceo_reserved_mode() const { return m_options.nceo_reserved_mode; }
    void set_nceo_reserved_mode(RESERVED_MODE value) { m_options.nceo_reserved_mode = value; }
    RESERVED_MODE get_nws_reserved_mode() const { return m_options.nws_reserved_mode; }
    void set_nws_reserved_mode(RESERVED_MODE value) { m_options.nws_reserved_mode = value; }
    RESERVED_MODE get_rdynbusy_reserved_mode() const { return m_options.rdynbusy_reserved_mode; }
    void set_rdynbusy_reserved_mode(RESERVED_MODE value) { m_options.rdynbusy_reserved_mode = value; }
    // Data pin 0 has a mode of its own and lies in none of the ranges below.
    RESERVED_MODE get_data0_reserved_mode() const { return m_options.data0_reserved_mode; }
    void set_data0_reserved_mode(RESERVED_MODE value) { m_options.data0_reserved_mode = value; }
    RESERVED_MODE get_data1_reserved_mode() const { return m_options.data1_reserved_mode; }
    void set_data1_reserved_mode(RESERVED_MODE value) { m_options.data1_reserved_mode = value; }
    // The data ranges overlap: pin 5 falls in 7to1, 7to2 and 7to5, and pin 1 in both data1 and
    // 7to1. Each range is a separate value and the setters do not keep them in step, so a reader
    // must know which one applies to its device.
    RESERVED_MODE get_data7to1_reserved_mode() const { return m_options.data7to1_reserved_mode; }
    void set_data7to1_reserved_mode(RESERVED_MODE value) { m_options.data7to1_reserved_mode = value; }
    RESERVED_MODE get_data7to2_reserved_mode() const { return m_options.data7to2_reserved_mode; }
    void set_data7to2_reserved_mode(RESERVED_MODE value) { m_options.data7to2_reserved_mode = value; }
    RESERVED_MODE get_data7to5_reserved_mode() const { return m_options.data7to5_reserved_mode; }
    void set_data7to5_reserved_mode(RESERVED_MODE value) { m_options.data7to5_reserved_mode = value; }
    // The upper data pins come in two ranges, 15 to 8 and 31 to 16, which overlap neither each
    // other nor the lower ones.
    RESERVED_MODE get_data15to8_reserved_mode() const { return m_options.data15to8_reserved_mode; }
    void set_data15to8_reserved_mode(RESERVED_MODE value) { m_options.data15to8_reserved_mode = value; }
    RESERVED_MODE get_data31to16_reserved_mode() const { return m_options.data31to16_reserved_mode; }
    void set_data31to16_reserved_mode(RESERVED_MODE value) { m_options.data31to16_reserved_mode = value; }
    RESERVED_MODE get_flash_nce_reserved_mode() const { return m_options.flash_nce_reserved_mode; }
    void set_flash_nce_reserved_mode(RESERVED_MODE value) { m_options.flash_nce_reserved_mode = value; }
    RESERVED_MODE get_other_apf_reserved_mode() const { return m_options.other_apf_reserved_mode; }
    void set_other_apf_reserved_mode(RESERVED_MODE value) { m_options.other_apf_reserved_mode = value; }
    // Concerns the pin's reservation only; choosing INIT_DCLK as the initialization clock does not
    // change it.
    RESERVED_MODE get_dclk_reserved_mode() const { return m_options.dclk_reserved_mode; }
    void set_dclk_reserved_mode(RESERVED_MODE value) { m_options.dclk_reserved_mode = value; }
    RESERVED_MODE get_sdo_reserved_mode() const { return m_options.sdo_reserved_mode; }
    void set_sdo_reserved_mode(RESERVED_MODE value) { m_options.sdo_reserved_mode = value; }

    // Operating conditions: millivolts, 0 until they are known, and degrees Celsius.
    int get_nominal_core_voltage() const { return m_options.nominal_core_voltage; }
    // Whole millivolts avoid fractions: 1.1 V is stored as 1100. Test for 0 before calculating
    // with the value.
    void set_nominal_core_voltage(int value) { m_options.nominal_core_voltage = value; }
    // Zero degrees is a real temperature, so unlike the voltage this value cannot show by itself
    // that it is unknown. Negative limits such as -40 are ordinary.
    int get_min_junction_temperature() const { return m_options.min_junction_temperature; }
    void set_min_junction_temperature(int value) { m_options.min_junction_temperature = value; }
    int get_max_junction_temperature() const { return m_options.max_junction_temperature; }
    // The two limits are stored separately and not compared, so the caller must keep the minimum
    // at or below the maximum.
    void set_max_junction_temperature(int value) { m_options.max_junction_temperature = value; }

    // Migration.
    bool get_dev_mig_base_pin_twinpad() const { return m_options.dev_mig_base_pin_twinpad; }
    void set_dev_mig_base_pin_twinpad(bool value) { m_options.dev_mig_base_pin_twinpad = value; }

    // What the compile has done.
    bool netlist_initialized_by_pks() const { return m_options.netlist_initialized_by_pks; }
    // The marks in this group are plain notes left by the steps of a compile. set_atom_netlist()
    // does not reset them, so whoever replaces the netlist must also bring the marks up to date.
    void set_netlist_initialized_by_pks(bool value = true) { m_options.netlist_initialized_by_pks = value; }
    bool netlist_is_good() const { return m_options.netlist_good; }
    void set_netlist_good(bool value = true) { m_options.netlist_good = value; }
    // Success and completion are separate marks, which lets a reader tell a fit that ended without
    // success from one that has not ended. Read both before using the results.
    bool get_fit_successful() const { return m_options.fit_successful; }
    void set_fit_successful(bool value) { m_options.fit_successful = value; }
    bool get_fit_finished() const { return m_options.fit_finished; }
    void set_fit_finished(bool value) { m_options.fit_finished = value; }
    bool get_fit_ran_early_timing_estimate() const { return m_options.fit_ran_early_timing_estimate; }
    void set_fit_ran_early_timing_estimate(bool value) { m_options.fit_ran_early_timing_estimate = value; }
    bool get_fit_ran_check_ios() const { return m_options.fit_ran_check_ios; }
    void set_fit_ran_check_ios(bool value) { m_options.fit_ran_check_ios = value; }
    // Not cleared when the netlist is replaced, so the code that invalidates the delays has to
    // clear it.
    bool get_min_delays_annotated() const { return m_options.min_delays_annotated; }
    void set_min_delays_annotated(bool value) { m_options.min_delays_annotated = value; }

    // I/O. A voltage that was never set reads as 0, which is no voltage.
    DEV_IO_STANDARD_ENUM get_default_io_standard() const { return m_default_io_standard; }
    /// Also gives every bank the voltage.
    void set_default_io_standard(DEV_IO_STANDARD_ENUM standard, int bank_count, DEV_VOLTAGE_ENUM voltage);
    // Counts the banks that have an entry, not the highest bank number. With banks 0 to 7 filled
    // in, setting a voltage for bank 9 makes this 9, although bank 8 has none.
    int get_num_iobanks() const { return static_cast<int>(m_bank_voltages.size()); }
    DEV_VOLTAGE_ENUM get_dev_voltage_at_iobank(int bank) const { return find(m_bank_voltages, bank); }
    // Adds the bank if it has no entry yet. A later set_default_io_standard() discards this
    // voltage along with all other bank voltages.
    void set_dev_voltage_at_iobank(int bank, DEV_VOLTAGE_ENUM voltage) { m_bank_voltages[bank] = voltage; }
    // Looks only at voltages set for the pin itself. There is no fallback to the pin's bank, so a
    // result of 0 leaves that step to the caller.
    DEV_VOLTAGE_ENUM get_voltage_at_pin(int pin) const { return find(m_pin_voltages, pin); }
    // Pin voltages live in their own map and survive set_default_io_standard(), which rebuilds the
    // bank voltages only.
    void set_voltage_at_pin(int pin, DEV_VOLTAGE_ENUM voltage) { m_pin_voltages[pin] = voltage; }
    // The key is a pad number, not the pin number that get_voltage_at_pin() takes, and the two
    // maps are not linked.
    DEV_VOLTAGE_ENUM get_voltage_at_vref_pad(int pad) const { return find(m_vref_voltages, pad); }
    void set_voltage_at_vref_pad(int pad, DEV_VOLTAGE_ENUM voltage) { m_vref_voltages[pad] = voltage; }
    // A pad nobody asked about reads as UNUSED_PAD_DEFAULT, the same as one set to it explicitly.
    UNUSED_PAD_CONFIG get_config_at_unused_pad(int pad) const { return find(m_unused_pads, pad); }
    void set_config_at_unused_pad(int pad, UNUSED_PAD_CONFIG config) { m_unused_pads[pad] = config; }

    /// The names of the parts that the design is to migrate to.
    const std::set<std::string>& get_dev_mig_targeted_device() const { return m_migration_targets; }
    // Replaces the whole set rather than adding to it. As a std::set it holds each name once and
    // in sorted order, whatever order the caller used.
    void set_dev_mig_targeted_device(std::set<std::string> names) { m_migration_targets = std::move(names); }

private:
    // Lets the archiver reach the private fields directly, so a change to them has to be matched
    // there.
    friend class CDB_ARCHIVER;

    // The members come from the included list, which is expanded here with the two macros below. A
    // new option is added in that list and not here; since the list's order is also the stored
    // order, inserting or moving a line changes the stored layout.
    struct OPTIONS {
// Turns FLAG(x) into "bool x = false;", so an option declared this way starts off.
#define FLAG(name) bool name = false;
// For options that need another type or start value: VALUE(int, n, 5) becomes "int n = 5;". A type
// with a comma in it would be split into two macro arguments and needs an alias.
#define VALUE(type, name, initial) type name = initial;
#include "platform/netlist/cdb_chip_options.def"
#undef FLAG
#undef VALUE
    };

    // Serves the voltage maps and the pad map alike. A missing key gives the value-initialized
    // type, which for these enumerations is 0.
    template <class VALUE_TYPE>
    static VALUE_TYPE find(const std::map<int, VALUE_TYPE>& values, int key)
    {
        // Uses a lookup that does not insert. With operator[] a mere query for bank 12 would
        // create an entry and raise get_num_iobanks() from 8 to 9, besides not compiling for a
        // const map.
        const auto found = values.find(key);
        return found == values.end() ? VALUE_TYPE{} : found->second;
    }

    // The braces start each family at the enumeration's zero value, so a new entry has no
    // indeterminate family before the setters run.
    DEV_FAMILY_ENUM m_base_family{};
    DEV_FAMILY_ENUM m_internal_family{};
    DEV_FAMILY_ENUM m_external_family{};
    DEV_PART_ENUM m_part = DEV_PART_INVALID;
    // Not owned, so the destructor leaves the chip alone.
    HDB_CHIP* m_chip = nullptr;
    OPTIONS m_options;
    DEV_IO_STANDARD_ENUM m_default_io_standard = DEV_IO_STANDARD_NONE;
    // These maps are sparse: a number without an entry means that nothing was set for it, and keys
    // need not be contiguous.
    std::map<int, DEV_VOLTAGE_ENUM> m_bank_voltages;
    std::map<int, DEV_VOLTAGE_ENUM> m_pin_voltages;
    std::map<int, DEV_VOLTAGE_ENUM> m_vref_voltages;
    std::map<int, UNUSED_PAD_CONFIG> m_unused_pads;
    std::set<std::string> m_migration_targets;

    // Keep this before m_re_netlist. Members are destroyed in reverse order, so the routing
    // netlist goes first, while the atom netlist it is associated with still exists.
    std::unique_ptr<CDB_ATOM_NETLIST> m_atom_netlist;
    // Made once in the constructor and then kept: replacing the atom netlist clears its data and
    // links it anew instead of making another object, so its address stays the same.
    std::unique_ptr<CDB_RE_NETLIST> m_re_netlist;
    std::shared_ptr<U2B_BCM_NETLIST> m_bcm_netlist;
    // The three accessors use fixed indexes into this array, so its order must match theirs.
    ZGL::FOREST<ZGL::UID32> m_re_networks[3]; // BLC, CRF, FCD
    std::shared_ptr<U2B_CONFIG_DB> m_u2b_config_db;
    std::unique_ptr<CDB_DFP_RESULT> m_dfp_result;
    std::unique_ptr<CDB_PWR_TILE_SETTING_INFO> m_power_tiles;
    // Null means that there is no record at all, which differs from a record whose pin list was
    // not saved.
    std::unique_ptr<CDB_BRACKWEN_INFO> m_brackwen_info;
    std::unique_ptr<MSF_PR_MASKS> m_pr_masks;
    std::unique_ptr<MSF_MASKS> m_asd_masks;
};
