// The pin-out file, which tells the board designer what to do with each package pin, and the table of the same rows.
#pragma once

#include "comp/rpt/pins/rpt_pins.h"

// The bits of RPT_DEVICE_INFO::pin_out_option_bits().
enum class RPT_PIN_OUT_OPTION {
    // An enumerator's position is its bit number, from 0 here to 7 for opt_rref_sides, so a new
    // name in the middle would shift the meaning of those after it. The eight of them fill the
    // std::uint8_t of m_options.
    opt_vccpgm_3v0,
    opt_vccpgm_3v3,
    opt_vccint_power_supply,
    opt_rref_pins,
    opt_jwb_vcc_legend,
    opt_jwb_unused_output,
    opt_jwb_unused_input,
    opt_rref_sides,
};

// One line of the report as plain text. A field left unset shows its default: blank, RDB_NONE or
// "--". The order of the fields binds the designated initializers that build rows.
struct RPT_PIN_ROW {
    std::string pad_id{}, usage{}, location{}, migration_location{}, direction{}, io_standard{}, voltage{};
    std::string bank = RDB_NONE;
    std::string user_assignment{};
    std::string location_type = RDB_NONE, termination = RDB_NONE, bus_hold = RDB_NONE, weak_pull_up = RDB_NONE;
    std::string package_delay = "--";
    std::string prefix{}; // marks the usage in the table
};

std::string rpt_get_pin_file_path(const CMP_FACADE& facade);
// "VREFB3N1" becomes "VREFB3".
std::string rpt_strip_vrefb_suffix(const std::string& usage);

// Holds references to the collector and to parts of its device, which therefore have to outlive
// the writer.
class RPT_PIN_FILE_WRITER {
public:
    // Leaves the file alone.
    explicit RPT_PIN_FILE_WRITER(const RPT_COLLECTOR& collector);

    // Writes the file, or removes it in a run that has none, and answers the table. To be called once.
    RPT_TABLE write_pin_file();
    std::string get_unused_pad_usage(const DEV_PIN& pin, const DEV_PAD& pad) const;
    const RPT_PAD_ATOMS& get_pad_atoms() const { return m_pad_atoms; }

private:
    using enum RPT_PIN_OUT_OPTION;
    bool has(RPT_PIN_OUT_OPTION option) const;
    bool has_sided_pads() const;

    // The file
    void write_heading();
    // With to_file false the row goes into the table alone.
    void write_pin_row(const RPT_PIN_ROW& row, bool to_file = true);
    void save() const;
    std::vector<int> collect_package_pins() const;

    // The legend
    void write_legend();
    void write_core_supply_legend();
    void write_vccio_legend();
    void write_ground_legend();
    void write_transceiver_legend();
    void write_notes();
    bool has_user_transceiver_pins() const;
    bool needs_core_voltage_note() const;

    // The rows
    RPT_PIN_ROW get_pin_names(const DEV_PIN& pin) const;
    void write_io_pin_rows(int pin_id);
    void describe_pad(RPT_PIN_ROW& row, int pin_id, const DEV_PAD& pad) const;
    void describe_vref_pad(RPT_PIN_ROW& row, int pin_id, const DEV_PAD& pad) const;
    void describe_resistors(RPT_PIN_ROW& row, const DEV_PAD& pad) const;
    std::string get_pad_io_standard(const DEV_PAD& pad) const;
    std::string get_pad_prefix(const DEV_PAD& pad) const;
    std::string get_supply_pad_voltage(const DEV_PAD& pad) const;
    std::string get_option_voltage_text(const std::string& default_text) const;
    void write_power_pin_row(int pin_id);
    DEV_VOLTAGE_ENUM find_supply_voltage(int pin_id, RPT_PIN_ROW& row) const;
    std::string get_supply_voltage_text(const DEV_PIN& pin, const std::string& usage, DEV_VOLTAGE_ENUM voltage) const;
    DEV_VOLTAGE_ENUM get_bank_voltage(const DEV_PIN& pin) const;
    void write_other_pin_row(int pin_id);
    bool grounds_temperature_diode() const;
    bool is_lost_to_migration(int pin_id) const;
    void find_powered_rref_sides(const std::vector<int>& pin_ids);
    std::string apply_rref_rule(const std::string& usage) const;

    // Members are initialized in the order declared here, whatever the constructor's list says,
    // and later ones are computed from earlier ones: m_pad_info and m_pkg_info from m_device,
    // m_default_voltage from m_part, m_pad_atoms from m_pad_info. Moving a source below its user
    // would read it before it is set.
    const RPT_COLLECTOR& m_collector;
    const DEV_DEVICE& m_device;
    const DEV_PAD_INFO& m_pad_info;
    const DEV_PKG_INFO& m_pkg_info;
    const CDB_CHIP_DB_ENTRY& m_cdb_chip;
    DEV_FAMILY_ENUM m_base_device_family;
    DEV_FAMILY_ENUM m_user_device_family;
    DEV_PART_ENUM m_part;
    DEV_VOLTAGE_ENUM m_default_voltage;
    RPT_PAD_ATOMS m_pad_atoms;
    std::string m_unused_pin_text;
    std::uint8_t m_options;

    // Migration and package delay add a column to both the file and the table, the other flags to
    // the table alone.
    bool m_show_migration;
    bool m_show_location_type;
    bool m_show_termination;
    bool m_show_bus_hold;
    bool m_show_weak_pull_up;
    // Starts as false because the constructor's body collects it from the pins with |=.
    bool m_show_package_delay = false;
    bool m_left_rref_is_powered = false;
    bool m_right_rref_is_powered = false;

    RPT_TABLE m_table;
    // The whole file, gathered in memory and written in one go by save().
    std::string m_text;
};
