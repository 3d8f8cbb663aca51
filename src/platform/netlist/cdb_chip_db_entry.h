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

class HDB_CHIP;
class MSF_MASKS;
class MSF_PR_MASKS;
class U2B_BCM_NETLIST;
class U2B_CONFIG_DB;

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
    int flow_status = 0;
    DEV_PART_ENUM part = DEV_PART_INVALID;

    /// -1 when no list was saved.
    int get_num_unused_pins() const { return unused_pins ? static_cast<int>(unused_pins->size()) : -1; }
    /// A list that is not saved is forgotten; a saved one starts empty unless names were filled in.
    void set_unused_pins_saved(bool saved)
    {
        if (!saved)
            unused_pins.reset();
        else if (!unused_pins)
            unused_pins.emplace();
    }
    void clear_brackwen_status_info() { flow_status = 0; }
};

class CDB_CHIP_DB_ENTRY {
public:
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
        UNUSED_PAD_DEFAULT = 0,
        UNUSED_PAD_TRI_STATED = 1,
        UNUSED_PAD_WEAK_PULL_UP = 2,
        UNUSED_PAD_DRIVEN = 3,
    };

    /// Has no atom netlist yet.
    CDB_CHIP_DB_ENTRY();
    CDB_CHIP_DB_ENTRY(const CDB_CHIP_DB_ENTRY&) = delete;
    CDB_CHIP_DB_ENTRY& operator=(const CDB_CHIP_DB_ENTRY&) = delete;
    ~CDB_CHIP_DB_ENTRY();

    /// Both throw PDB_DATABASE_EXCEPTION. A loaded entry has no chip until it is given one.
    static std::unique_ptr<CDB_CHIP_DB_ENTRY> load(const std::string& path);
    void save(const std::string& path) const;

    // The device. The user family is the internal family under another name.
    DEV_FAMILY_ENUM get_base_family_enum() const { return m_base_family; }
    DEV_FAMILY_ENUM get_internal_family_enum() const { return m_internal_family; }
    DEV_FAMILY_ENUM get_user_family_enum() const { return m_internal_family; }
    DEV_FAMILY_ENUM get_external_family_enum() const { return m_external_family; }
    void set_base_family_enum(DEV_FAMILY_ENUM family) { m_base_family = family; }
    void set_internal_family_enum(DEV_FAMILY_ENUM family) { m_internal_family = family; }
    void set_user_family_enum(DEV_FAMILY_ENUM family) { m_internal_family = family; }
    void set_external_family_enum(DEV_FAMILY_ENUM family) { m_external_family = family; }
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    void set_part_enum(DEV_PART_ENUM part) { m_part = part; }
    /// The part's name; empty until there is a real part.
    std::string get_device_name() const;
    /// The chip's section of the action point, which holds its options.
    HDB_CHIP* get_chip() const { return m_chip; }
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
    bool is_re_netlist_empty() const;
    /// The assembler's block netlist and configurations, which may be null and are not stored.
    U2B_BCM_NETLIST* get_bcm_netlist() const { return m_bcm_netlist.get(); }
    void set_bcm_netlist(std::shared_ptr<U2B_BCM_NETLIST> netlist) { m_bcm_netlist = std::move(netlist); }
    /// The chip entry no longer holds it.
    std::shared_ptr<U2B_BCM_NETLIST> release_bcm_netlist() { return std::move(m_bcm_netlist); }
    /// The trees of routing elements that join the ports of hard blocks through block connections, the configurable
    /// routing fabric and fixed connections, as forests of node ids of the whole routing graph. They are made with
    /// the block-configuration model and, like it, not stored with the entry.
    ZGL::FOREST<ZGL::UID32>* get_blc_re_network() { return &m_re_networks[0]; }
    ZGL::FOREST<ZGL::UID32>* get_crf_re_network() { return &m_re_networks[1]; }
    ZGL::FOREST<ZGL::UID32>* get_fcd_re_network() { return &m_re_networks[2]; }
    U2B_CONFIG_DB* get_u2b_config_db() const { return m_u2b_config_db.get(); }
    void set_u2b_config_db(std::shared_ptr<U2B_CONFIG_DB> configs) { m_u2b_config_db = std::move(configs); }

    // Results of the fit. The first two are never null.
    CDB_DFP_RESULT* get_dfp_result() const { return m_dfp_result.get(); }
    CDB_PWR_TILE_SETTING_INFO* get_pwr_tile_setting_info() const { return m_power_tiles.get(); }
    void delete_pwr_tile_setting_info_data() { m_power_tiles->init_tiles(0); }
    CDB_BRACKWEN_INFO* get_brackwen_info() const { return m_brackwen_info.get(); }
    /// Creates the record when there is none.
    CDB_BRACKWEN_INFO* initialize_brackwen_info();
    /// Drops the record unless a fit has saved its unused pins there.
    void clear_brackwen_info();
    void pdb_delete_brackwen_info() { m_brackwen_info.reset(); }
    /// The region bit masks of partial reconfiguration and of error-detection regions, which the entry takes over and
    /// stores. Null until a fit commits them.
    MSF_PR_MASKS* get_pr_masks() const { return m_pr_masks.get(); }
    void set_pr_masks(MSF_PR_MASKS* masks);
    MSF_MASKS* get_asd_masks() const { return m_asd_masks.get(); }
    void set_asd_masks(MSF_MASKS* masks);

    // Device options and marks.
#define FLAG(name)                                                                                                     \
    bool is_##name() const                                                                                             \
    {                                                                                                                  \
        return m_options.name;                                                                                         \
    }                                                                                                                  \
    void set_##name(bool value = true)                                                                                 \
    {                                                                                                                  \
        m_options.name = value;                                                                                        \
    }                                                                                                                  \
    void clear_##name()                                                                                                \
    {                                                                                                                  \
        m_options.name = false;                                                                                        \
    }
#define VALUE(type, name, initial)                                                                                     \
    type get_##name() const                                                                                            \
    {                                                                                                                  \
        return m_options.name;                                                                                         \
    }                                                                                                                  \
    void set_##name(type value)                                                                                        \
    {                                                                                                                  \
        m_options.name = value;                                                                                        \
    }
#include "platform/netlist/cdb_chip_options.def"
#undef FLAG
#undef VALUE
    bool netlist_initialized_by_pks() const
    {
        return is_netlist_initialized_by_pks();
    }
    bool netlist_is_good() const
    {
        return is_netlist_good();
    }

    // I/O. A voltage that was never set reads as 0, which is no voltage.
    DEV_IO_STANDARD_ENUM get_default_io_standard() const
    {
        return m_default_io_standard;
    }
    /// Also gives every bank the voltage.
    void set_default_io_standard(DEV_IO_STANDARD_ENUM standard, int bank_count, DEV_VOLTAGE_ENUM voltage);
    int get_num_iobanks() const
    {
        return static_cast<int>(m_bank_voltages.size());
    }
    DEV_VOLTAGE_ENUM get_dev_voltage_at_iobank(int bank) const
    {
        return find(m_bank_voltages, bank);
    }
    void set_dev_voltage_at_iobank(int bank, DEV_VOLTAGE_ENUM voltage)
    {
        m_bank_voltages[bank] = voltage;
    }
    DEV_VOLTAGE_ENUM get_voltage_at_pin(int pin) const
    {
        return find(m_pin_voltages, pin);
    }
    void set_voltage_at_pin(int pin, DEV_VOLTAGE_ENUM voltage)
    {
        m_pin_voltages[pin] = voltage;
    }
    DEV_VOLTAGE_ENUM get_voltage_at_vref_pad(int pad) const
    {
        return find(m_vref_voltages, pad);
    }
    void set_voltage_at_vref_pad(int pad, DEV_VOLTAGE_ENUM voltage)
    {
        m_vref_voltages[pad] = voltage;
    }
    UNUSED_PAD_CONFIG get_config_at_unused_pad(int pad) const
    {
        return find(m_unused_pads, pad);
    }
    void set_config_at_unused_pad(int pad, UNUSED_PAD_CONFIG config)
    {
        m_unused_pads[pad] = config;
    }

    /// The names of the parts that the design is to migrate to.
    const std::set<std::string>& get_dev_mig_targeted_device() const
    {
        return m_migration_targets;
    }
    void set_dev_mig_targeted_device(std::set<std::string> names)
    {
        m_migration_targets = std::move(names);
    }

private:
    friend class CDB_ARCHIVER;

    struct OPTIONS {
#define FLAG(name) bool name = false;
#define VALUE(type, name, initial) type name = initial;
#include "platform/netlist/cdb_chip_options.def"
#undef FLAG
#undef VALUE
    };

    template <class VALUE_TYPE>
    static VALUE_TYPE find(const std::map<int, VALUE_TYPE>& values, int key)
    {
        const auto found = values.find(key);
        return found == values.end() ? VALUE_TYPE{} : found->second;
    }

    DEV_FAMILY_ENUM m_base_family{};
    DEV_FAMILY_ENUM m_internal_family{};
    DEV_FAMILY_ENUM m_external_family{};
    DEV_PART_ENUM m_part = DEV_PART_INVALID;
    HDB_CHIP* m_chip = nullptr;
    OPTIONS m_options;
    DEV_IO_STANDARD_ENUM m_default_io_standard = DEV_IO_STANDARD_NONE;
    std::map<int, DEV_VOLTAGE_ENUM> m_bank_voltages;
    std::map<int, DEV_VOLTAGE_ENUM> m_pin_voltages;
    std::map<int, DEV_VOLTAGE_ENUM> m_vref_voltages;
    std::map<int, UNUSED_PAD_CONFIG> m_unused_pads;
    std::set<std::string> m_migration_targets;

    std::unique_ptr<CDB_ATOM_NETLIST> m_atom_netlist;
    std::unique_ptr<CDB_RE_NETLIST> m_re_netlist;
    std::shared_ptr<U2B_BCM_NETLIST> m_bcm_netlist;
    ZGL::FOREST<ZGL::UID32> m_re_networks[3]; // BLC, CRF, FCD
    std::shared_ptr<U2B_CONFIG_DB> m_u2b_config_db;
    std::unique_ptr<CDB_DFP_RESULT> m_dfp_result;
    std::unique_ptr<CDB_PWR_TILE_SETTING_INFO> m_power_tiles;
    std::unique_ptr<CDB_BRACKWEN_INFO> m_brackwen_info;
    std::unique_ptr<MSF_PR_MASKS> m_pr_masks;
    std::unique_ptr<MSF_MASKS> m_asd_masks;
};
