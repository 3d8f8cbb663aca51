// The state of one selection, and its steps. Each group of steps has a source file of its own.
#pragma once

#include "comp/pks/pks_common.h"
#include "platform/base/environment.h"
#include "platform/device/dev_basic_info.h"
#include "platform/toolbox/cut_atom_counter.h"

#include <optional>
#include <span>

class CMP_FACADE;
class DEV_PAD_INFO;
class HDB_CHIP;
class HDB_SECTION;

inline constexpr const char* k_pks_profile_switch = "pks_profile_timing";
inline constexpr const char* k_pks_user_as_auto_switch = "pks_test_user_as_auto";

// The constraints that are no kind of element. They go on where the numbers of the elements end.
enum PKS_CONSTRAINT : int {
    PKS_CONSTRAINT_RAM = 1804,
    PKS_CONSTRAINT_DEEP_RAM = 1807,
    PKS_CONSTRAINT_UFM = 1809,
    PKS_CONSTRAINT_IO_STANDARDS = 1812,
    PKS_CONSTRAINT_PCI_CLAMP_DIODE = 1813,
    PKS_CONSTRAINT_EXTERNAL_CLOCK_OUTPUTS = 1815,
    PKS_CONSTRAINT_SERDES_PER_PLL = 1816,
    PKS_CONSTRAINT_DQ_PER_DQS = 1817,
    PKS_CONSTRAINT_ENHANCED_PLLS = 1819,
    PKS_CONSTRAINT_SHORT_CHAIN_PLLS = 1820,
    PKS_CONSTRAINT_LONG_CHAIN_PLLS = 1821,
    PKS_CONSTRAINT_FAST_PLLS = 1822,
    PKS_CONSTRAINT_CDR_PLLS = 1823,
    PKS_CONSTRAINT_GPLLS = 1824,
    PKS_CONSTRAINT_MPLLS = 1825,
    PKS_CONSTRAINT_CARRY_CHAIN = 1826,
};

// Why the design does not fit the device under test.
struct PKS_SHORTAGE {
    static constexpr int k_uncounted = -1;

    int cause; // a DEV_ELEMENT_ENUM or a PKS_CONSTRAINT
    int needed = k_uncounted;
    int available = k_uncounted;
};

// Nothing when the constraint is met.
using PKS_VERDICT = std::optional<PKS_SHORTAGE>;

// A count that is compared without a reserve.
struct PKS_LIMIT {
    const char* display_name;
    int cause;
    int needed;
    int available;
};

int get_element_capacity(DEV_ELEMENT_ENUM element, const DEV_BASIC_INFO* basic_info);
// Records the outcome when the regression harness has asked for it.
void pks_record_selected_device(const std::string& name);
// The name that a pin's assignments go by; null when it has none.
const HDB_INSTANCE_NAME* pks_get_pin_name(const CDB_ATOM_NODE* pin);

class PKS_DEV_SELECTOR_PRIVATE {
public:
    explicit PKS_DEV_SELECTOR_PRIVATE(CMP_FACADE* facade) : m_facade(facade) {}

    DEV_PART_ENUM select_part(bool silent);

private:
    using CHECK = PKS_VERDICT (PKS_DEV_SELECTOR_PRIVATE::*)() const;

    // pks_part_selection.cpp
    void get_chip_entries();
    bool settle_device_name() const;
    DEV_PART_ENUM select_automatically();
    DEV_PART_ENUM select_named_part(const std::string& name);
    DEV_PART_ENUM check_user_part(DEV_PART_ENUM part);
    void announce(DEV_PART_ENUM part, bool is_automatic) const;
    void dump_resource_summary();

    // pks_auto_selection.cpp
    DEV_PART_ENUM auto_select_part();
    void count_required_elements();
    void read_small_ram_block_restriction();
    DEV_PART_ENUM test_device(DEV_DEVICE_ENUM device, const DEV_PART_LIST& parts);
    DEV_PART_ENUM select_part_of_device(DEV_DEVICE_ENUM device, const DEV_PART_LIST& parts);

    // pks_capacity.cpp
    const HDB_SECTION* get_default_logic_options() const;
    bool is_register_packing_on() const;
    void compute_reserves();
    int count_reserved_pins() const;
    int get_capacity(DEV_ELEMENT_ENUM element) const { return get_element_capacity(element, m_basic_info.get()); }
    int get_reserve_percent(DEV_ELEMENT_ENUM element) const;
    bool check_element_requirement(DEV_ELEMENT_ENUM elem_enum, int required, int available, int base,
                                   std::string display_name = {}) const;
    PKS_VERDICT check_element(DEV_ELEMENT_ENUM element, int required, int available) const;
    PKS_VERDICT check_limit(const PKS_LIMIT& limit) const;
    PKS_VERDICT check_element_counts() const;
    // Stops at the first shortage, which it reports if the device is the last hope.
    bool passes(std::initializer_list<CHECK> checks) const;
    void report_failed_constraint(const PKS_SHORTAGE& shortage) const;
    std::string name_cause(int cause) const;

    // The special constraints of a die and of a package, each known by its number, are checked in the order of their
    // numbers.
    struct NUMBERED_CONSTRAINT {
        int number;
        CHECK check;
    };
    // Stops at the first shortage, which it reports if the device is the last hope. A number without a row fails.
    bool passes_numbered(std::span<const NUMBERED_CONSTRAINT> rows, int first, int last,
                         const char* unknown_format) const;

    // pks_die_constraints.cpp and pks_ram_packing.cpp
    static const NUMBERED_CONSTRAINT k_die_constraints[];
    bool check_die_constraints() const;
    bool has_new_ddb_support() const;
    PKS_VERDICT check_cle_count() const;
    PKS_VERDICT check_ram_packing() const;
    PKS_VERDICT check_mac_blocks() const;
    PKS_VERDICT check_eab_blocks() const;
    PKS_VERDICT check_deep_ram() const;
    PKS_VERDICT check_output_enables() const;
    PKS_VERDICT check_ufm() const;
    PKS_VERDICT check_carry_chains() const;

    // pks_package_constraints.cpp, pks_pll_constraints.cpp and pks_serdes_constraints.cpp. The part under test is the
    // current device's.
    static const NUMBERED_CONSTRAINT k_package_constraints[];
    bool check_package_constraints() const;
    static const DEV_DEVICE& get_device_under_test();
    static DEV_PART_ENUM get_part_under_test() { return get_device_under_test().get_basic_info()->get_part_enum(); }
    static const DEV_PAD_INFO& get_pads_under_test();
    PKS_VERDICT check_user_io() const;
    PKS_VERDICT check_io_standards() const;
    PKS_VERDICT check_pci_clamp_diode() const;
    PKS_VERDICT check_plls() const;
    PKS_VERDICT check_pll_external_clock_outputs() const;
    PKS_VERDICT check_serdes() const;
    PKS_VERDICT check_dq_per_dqs() const;

    CMP_FACADE* m_facade;
    HDB_CHIP* m_hdb_chip = nullptr;
    const CDB_CHIP_DB_ENTRY* m_cdb_chip = nullptr;
    const CDB_ATOM_NETLIST* m_netlist = nullptr;  // a check of the I/O assignments may have none
    std::unique_ptr<DEV_BASIC_INFO> m_basic_info; // of the device under test
    CUT_ATOM_COUNTER m_atom_counter;
    // What is kept back of each kind of element. A negative reserve lets the design need more than there is.
    std::map<DEV_ELEMENT_ENUM, int> m_reserve_percent;
    bool m_testing_largest_device = false;
    bool m_first_candidate_fits = true;
    bool m_silent = false;
    bool m_avoid_small_ram_blocks = false;
};
