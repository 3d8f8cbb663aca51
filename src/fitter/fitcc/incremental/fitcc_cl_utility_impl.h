#pragma once

#include "fitter/fitcc/messages/fitcc_msgr.h"

#include <map>
#include <string>

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class DEV_DEVICE;
class FITCC_DESIGN;
class FITCC_ENV;
class FITCC_INCREMENTAL_UTILITY;

// The tables of global clocks and MAC cluster regions are filled by no operation: the prototype information that
// they came from is no longer read, so every look-up answers that there is none.
class FITCC_CL_UTILITY_IMPL {
public:
    explicit FITCC_CL_UTILITY_IMPL(FITCC_ENV* env);
    ~FITCC_CL_UTILITY_IMPL();
    FITCC_CL_UTILITY_IMPL(const FITCC_CL_UTILITY_IMPL&) = delete;
    FITCC_CL_UTILITY_IMPL& operator=(const FITCC_CL_UTILITY_IMPL&) = delete;

    bool is_castline_prototype_compilation() const { return m_is_prototype_part; }
    bool is_castline_from_migrated_netlist() const { return m_is_castline_part && m_from_migrated_netlist; }
    bool is_castline_from_vzm() const { return m_is_castline_part && m_from_vzm; }
    bool read_castline_prototype_information();
    bool gclk_file_exists() const { return m_gclk_file_found; }
    bool macr_file_exists() const { return m_macr_file_found; }
    int num_gclks_used() const;
    int num_mac_regions() const { return m_num_mac_regions; }
    int find_gclk_index(const std::string& clock_name) const;
    std::string get_mac_cluster_region(const CDB_ATOM_NODE* mac_atom) const;
    std::string get_mac_cluster_region(const std::string& mac_atom_name) const;

    // The file "<output base name>.macr": five header lines, then "<region> <atom>" in the order of the atoms' names.
    bool write_mac_cluster_region_file();
    bool is_atom_nontrivial_clkbuf(const CDB_ATOM_NODE* atom) const;
    // The global clock that feeds the input; -1 for none.
    int get_global_clkbuf_used(const CDB_ATOM_ITERM* iterm) const;
    static void trim(std::string* text);

private:
    void cfg_settings_on_ini_variables();
    void initialization();
    std::string look_up_mac_region(const std::string& mac_atom_name) const;
    void post_fitcc_message(MSG_PTR msg);
    [[gnu::format(printf, 2, 3)]] void cl_msg_vdebug(const char* format, ...) const;

    FITCC_ENV* m_env;
    CDB_CHIP_DB_ENTRY* m_chip_db_entry = nullptr;
    CMP_FACADE* m_cmp = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    FITCC_DESIGN* m_design = nullptr;
    const DEV_DEVICE* m_dev_device = nullptr;
    FITCC_INCREMENTAL_UTILITY* m_incremental_utility = nullptr;
    FITCC_MSGR m_msgr;
    std::string m_action_point_name;
    std::string m_palvor_version;
    std::string m_legal_notice;
    bool m_is_prototype_part = false;
    std::map<std::string, std::string> m_mac_regions;
    std::map<std::string, int> m_gclks;
    bool m_is_castline_part = false;
    bool m_gclk_file_found = false;
    bool m_macr_file_found = false;
    bool m_from_migrated_netlist = false;
    bool m_from_vzm = false;
    int m_num_mac_regions = 0;
    bool m_debug = false;
};
