// The state of a Brackwen compile and the pin and signal checks behind FITCC_BRACKWEN. The family fitter reaches the
// checks through FITCC_BRACKWEN::get_impl(); the fitter itself only through the front.
#pragma once

#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_io_standard.h"

#include <map>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class CDB_RE_NODE;
class CMP_FACADE;
class DEV_PAD;
class FITCC_BRACKWEN_ASSIGNMENT;
class FITCC_DESIGN;
class FITCC_ENV;
class FITCC_INCREMENTAL_UTILITY;
class HDB_CHIP;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_INSTANCE_NAME;

// The state of one Brackwen assignment; convert_status_to_report_string gives each value's text.
enum BW_ASSIGN_STATUS : int {
    BW_ASSIGN_NOT_INITIALIZED = 0,
    BW_ASSIGN_INITIALIZED = 1,
    BW_ASSIGN_READY_TO_CONNECT = 2,
    BW_ASSIGN_NO_PIN_RESERVATION_REQUIRED = 3,
    BW_ASSIGN_PIN_RESERVED_WITHOUT_SOURCE = 4,
    BW_ASSIGN_CONNECTED = 5,
    BW_ASSIGN_OTERM_NOT_FOUND = 7,
    BW_ASSIGN_UNSUPPORTED_PORT_TYPE = 8,
    BW_ASSIGN_NOT_TAPPABLE = 9,
    BW_ASSIGN_INPUT_PIN_PAD = 10,
    BW_ASSIGN_NEGATIVE_DIFFERENTIAL_OUTPUT = 11,
    BW_ASSIGN_DQS_PIN = 12,
    BW_ASSIGN_DDIO_OUTPUT_PAD = 13,
    BW_ASSIGN_HSSI_OR_VREF_PIN = 14,
    BW_ASSIGN_OUTPUT_WITHOUT_DATA_IN = 15,
    BW_ASSIGN_FEEDS_PLL = 16,
    BW_ASSIGN_OUTPUT_FED_BY_PLL = 17,
    BW_ASSIGN_DDIO_COMB_OUT = 18,
    BW_ASSIGN_DEDICATED_CLOCK = 19,
    BW_ASSIGN_NO_FANOUT = 20,
    BW_ASSIGN_CREATED_FOR_BRACKWEN = 21,
    BW_ASSIGN_GROUP_OR_BUS = 22,
    BW_ASSIGN_CLOAKED = 23,
    BW_ASSIGN_PIN_NAME_NOT_UNIQUE = 24,
    BW_ASSIGN_NO_LOCATION_ASSIGNMENT = 25,
    BW_ASSIGN_LOCATION_NOT_USABLE = 26,
    BW_ASSIGN_LOCATION_TAKEN = 27,
    BW_ASSIGN_LOCATION_REFUSED_BY_IO_MANAGER = 28,
    BW_ASSIGN_SINK_NOT_FOR_INTERNAL_NODES = 29,
    BW_ASSIGN_ROUTING_FAILED = 30,
    BW_ASSIGN_LOCATION_NOT_PARSED = 31,
    BW_ASSIGN_LOCATION_NOT_IOC = 32,
    BW_ASSIGN_SWITCHED_TO_COMB_OUT = 33,
    BW_ASSIGN_TAPWELL_TARGET_NOT_FOUND = 34,
    BW_ASSIGN_TAPWELL_TARGET_PIN_NOT_VALID = 35,
    BW_ASSIGN_TAPWELL_TARGET_PIN_NOT_RESERVED = 36,
    BW_ASSIGN_TAPWELL_TARGET_PIN_WITHOUT_LOCATION = 37,
    BW_ASSIGN_TAPWELL_TARGET_NOT_A_PIN = 38,
    BW_ASSIGN_TAPWELL_NO_TARGET_ITERM = 39,
    BW_ASSIGN_TAPWELL_LUT_MASK_SET = 40,
    BW_ASSIGN_TAPWELL_SOURCE_NOT_FOUND = 41,
    BW_ASSIGN_TAPWELL_SOURCE_WITHOUT_FANIN = 42,
    BW_ASSIGN_TAPWELL_SOURCE_WITH_MANY_FANINS = 43,
    BW_ASSIGN_ILLEGAL_CLOCK = 44,
    BW_ASSIGN_REGISTERS_WITHOUT_CLOCK = 45,
    BW_ASSIGN_CLOCK_WITHOUT_REGISTERS = 46,
    BW_ASSIGN_PIN_RESERVED_WITHOUT_CLOCK = 47,
    BW_ASSIGN_UNKNOWN_ERROR = 48,
};

class FITCC_BRACKWEN_IMPL {
public:
    explicit FITCC_BRACKWEN_IMPL(FITCC_ENV* env);
    ~FITCC_BRACKWEN_IMPL();
    FITCC_BRACKWEN_IMPL(const FITCC_BRACKWEN_IMPL&) = delete;
    FITCC_BRACKWEN_IMPL& operator=(const FITCC_BRACKWEN_IMPL&) = delete;

    // The kind of compile, fixed by the construction.
    bool is_brackwen_compile() const { return m_brackwen_compilation; }
    bool is_smart_compile() const { return m_smart_compile; }
    bool is_brackwen_overuse_allowed() const { return m_overuse_allowed; }
    bool is_brackwen_as_part_of_normal() const { return m_brackwen_as_part_of_normal; }
    bool is_tapwell_in_operation() const { return m_tapwell_in_operation; }
    bool is_post_syn_netlist_used() const { return m_post_syn_netlist_used; }
    bool is_device_family_supported() const { return m_is_device_family_supported; }
    bool is_save_to_database() const { return m_save_to_database; }
    bool is_debug_msg() const { return m_debug; }
    bool is_verbose_debug_msg() const { return m_verbose_debug; }
    void turn_brackwen_info_saving_off() { m_info_saving = false; }

    // Filled and owned by the family fitter.
    std::vector<FITCC_BRACKWEN_ASSIGNMENT*>* get_brackwen_assignments() { return &m_assignments; }
    // The family fitter keeps it sorted.
    std::vector<std::string>* get_io_manager_refused_pin_list() { return &m_refused_pins; }

    // After a fit, when is_save_to_database.
    bool save_brackwen_required_info();
    bool load_brackwen_required_info() const;
    bool io_standard_ok_for_incremental_debug_pin(DEV_IO_STANDARD_ENUM io_standard) const;
    void add_to_unconnected_design_pins_list(std::string first, std::string second);
    const std::map<std::string, std::string>& get_unconnected_design_pins() const { return m_unconnected_design_pins; }

    // The spare pins. After a fit, `post_fitting` removes those that the fit uses.
    void build_unused_pin_list(bool post_fitting);
    const std::vector<std::string>& get_unused_pins() const { return m_unused_pins; }
    void save_usable_pin_list();
    void dump_unused_pin_list() const;
    bool find_unused_pin(const std::string& name) const;
    bool find_io_manager_refused_pin(const std::string& name) const;
    bool find_user_reserved_brackwen_pin(const std::string& name) const;
    bool find_output_to_bidir(const std::string& name) const;

    // The outputs that can be tapped.
    void update_oterm_hdb_instance_tappable_flags() const;
    void clear_all_atom_oterm_tappable_flags() const;
    bool is_incremental_route_possible(const CDB_RE_NODE* node) const;
    bool is_atom_oterm_probeable(const CDB_ATOM_NODE* atom_node, const CDB_ATOM_OTERM* atom_oterm) const;
    bool catch_tappable_mistakes_in_wysiwyg(const CDB_ATOM_NODE* atom_node, const CDB_ATOM_OTERM* atom_oterm) const;
    BW_ASSIGN_STATUS check_tappable_flag_for_pins(CDB_ATOM_NODE* atom_node, const CDB_ATOM_OTERM* atom_oterm);
    static bool element_supported_as_brackwen_sink(DEV_ELEMENT_ENUM element);
    static const char* convert_status_to_report_string(BW_ASSIGN_STATUS status);

    void brackwen_seed_random(int seed) { m_random_seed = seed; }
    [[gnu::format(printf, 2, 3)]] void bw_msg_vdebug(const char* format, ...) const;
    [[gnu::format(printf, 2, 3)]] void bw_verbose_msg_vdebug(const char* format, ...) const;

private:
    struct TAP_COUNTS;
    struct PIN_FACTS;

    void cfg_settings_on_ini_variables();
    void set_is_device_family_supported();
    void initialization();
    void initialize_brackwen_compilation();
    void initialize_full_compilation();
    void post_fitcc_message(MSG_PTR msg);

    // The steps of building the pin list.
    bool take_saved_unused_pins(bool post_fitting);
    void construct_unused_pin_list();
    std::string find_reason_to_refuse(const DEV_PAD* pad, std::string* name) const;
    void remove_used_pins();

    // The steps of a tappable flag.
    bool is_tappable(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const;
    BW_ASSIGN_STATUS find_tap_status(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const;
    BW_ASSIGN_STATUS route_check(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, TAP_COUNTS* counts) const;

    // The steps of a pin's source check.
    PIN_FACTS find_pin_facts(const CDB_ATOM_NODE* atom) const;
    BW_ASSIGN_STATUS input_pin_status(const CDB_ATOM_OTERM* oterm, const PIN_FACTS& facts) const;
    BW_ASSIGN_STATUS output_pad_status(const CDB_ATOM_NODE* atom, const PIN_FACTS& facts) const;
    BW_ASSIGN_STATUS convert_output_to_bidir(CDB_ATOM_NODE* atom, const std::string& name);
    BW_ASSIGN_STATUS bidir_pin_status(const CDB_ATOM_NODE* atom, int port, const PIN_FACTS& facts,
                                      const std::string& name) const;
    void report_pin_source_check(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, BW_ASSIGN_STATUS status,
                                 const std::string& name) const;

    FITCC_ENV* m_env;
    FITCC_INCREMENTAL_UTILITY* m_incremental_utility = nullptr;
    FITCC_DESIGN* m_design = nullptr;
    CMP_FACADE* m_cmp = nullptr;
    CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    CDB_CHIP_DB_ENTRY* m_chip_db_entry = nullptr;
    HDB_CHIP* m_hdb_chip = nullptr;
    HDB_CMP_ACTION_PT_INSTANCE* m_cmp_action_pt = nullptr;
    std::vector<std::string> m_refused_pins;
    std::map<std::string, std::string> m_unconnected_design_pins;
    std::vector<std::string> m_unused_pins;
    std::vector<std::string> m_user_reserved_pins;
    std::vector<FITCC_BRACKWEN_ASSIGNMENT*> m_assignments;
    bool m_brackwen_compilation = false;
    bool m_brackwen_as_part_of_normal = false;
    bool m_smart_compile = false;
    bool m_overuse_allowed = false;
    bool m_allow_probing_all_signals = false;
    bool m_save_to_database = false;
    bool m_verbose_debug = false;
    bool m_debug = false;
    bool m_is_device_family_supported = false;
    bool m_tapwell_in_operation = false;
    bool m_incremental_compile = false;
    bool m_brackwen_compile = false;
    FITCC_MSGR m_msgr;
    int m_random_seed = 0;
    bool m_info_saving = true;
    bool m_post_syn_netlist_used = false;
    std::vector<std::string>* m_output_to_bidir_names = nullptr;
};
