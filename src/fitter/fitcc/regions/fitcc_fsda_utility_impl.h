// The separation flow's one implementation, with the classification of the signals that cross secured boundaries.
#pragma once

#include "fitter/fitcc/regions/fitcc_fsda_utility.h"
#include "platform/base/message.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>

class FITCC_DESIGN;
class FITCC_ENV;
class RDB_TABLE_OBJECT;

// Terminals in netlist order (their atom's id, then port and bit), so that whatever follows the order of a set of
// terminals does not follow their addresses.
struct FITCC_FSDA_TERM_ORDER {
    template <class TERM>
    bool operator()(const TERM* a, const TERM* b) const
    {
        return key(a) < key(b);
    }
    template <class TERM>
    static std::tuple<int, int, int> key(const TERM* term)
    {
        return {term->get_my_node()->get_id(), static_cast<int>(term->get_port_type()), term->get_literal_index()};
    }
};

// The region id of unsecured logic in the classified records.
inline constexpr int FITCC_FSDA_UNSECURED_REGION_ID = -1;

// What the flow knows of one destination of a crossing signal.
struct FITCC_FSDA_ITERM_INFO {
    // The level that the signal carries here; 0 until the level check accepts the destination.
    std::uint32_t m_classified_level = 0;
    // The routing interface of the connection; -1 while none is chosen.
    int m_classified_interface_region_id = -1;
    // The secured region that holds the destination; -1 for unsecured logic.
    int m_classified_dest_region_id = FITCC_FSDA_UNSECURED_REGION_ID;
};

// What the flow knows of one signal whose destinations lie across a secured boundary from its source.
struct FITCC_FSDA_OTERM_PROPERTIES {
    bool m_net_topology_is_valid = true;
    // The secured region of the source; -1 for unsecured logic.
    int m_classified_source_region_id = FITCC_FSDA_UNSECURED_REGION_ID;
    std::uint32_t m_classified_source_level = 0;
    // The crossing destinations only.
    std::map<const CDB_ATOM_ITERM*, FITCC_FSDA_ITERM_INFO, FITCC_FSDA_TERM_ORDER> m_iterm_info_hash;
    // By name of the signal, the level that an assignment gives it.
    std::map<std::string, e_TSU_FSDA_LEVEL> m_level_asgmt_by_name_hash;
    // By name of the signal, the routing interfaces that its assignments name.
    std::map<std::string, std::set<int>> m_interface_asgmt_by_name_hash;
    // By destination region (-1 for unsecured logic), the first delay-chain index met there.
    std::map<int, int> m_delay_chain_index_by_region_hash;
};

using FITCC_FSDA_OTERM_MAP = std::map<const CDB_ATOM_OTERM*, FITCC_FSDA_OTERM_PROPERTIES, FITCC_FSDA_TERM_ORDER>;
using FITCC_FSDA_TERM_SET = std::set<const CDB_ATOM_OTERM*, FITCC_FSDA_TERM_ORDER>;

// The counters of the security report for one region or interface.
struct FITCC_FSDA_REGION_COUNTS {
    std::uint32_t input_fanout = 0;
    std::uint32_t output_fanout = 0;
    std::uint32_t input_signals = 0;
    std::uint32_t output_signals = 0;
    std::uint32_t a_to_b_fanout = 0;
    std::uint32_t b_to_a_fanout = 0;
    std::uint32_t a_to_b_signals = 0;
    std::uint32_t b_to_a_signals = 0;
};

class FITCC_FSDA_UTILITY_IMPL final : public FITCC_FSDA_UTILITY {
public:
    FITCC_FSDA_UTILITY_IMPL();
    ~FITCC_FSDA_UTILITY_IMPL();
    FITCC_FSDA_UTILITY_IMPL(const FITCC_FSDA_UTILITY_IMPL&) = delete;
    FITCC_FSDA_UTILITY_IMPL& operator=(const FITCC_FSDA_UTILITY_IMPL&) = delete;

    bool is_fsda_compile() const override { return m_is_fsda_compile; }
    e_TSU_FSDA_LEVEL get_fsda_level_for_node(const CDB_ATOM_NODE* node) const override;
    std::uint32_t get_tsu_region_id_for_node(const CDB_ATOM_NODE* node) const override;
    bool check_all_assignments(bool report_warnings) override;
    bool check_and_fixup_tlr_assignments(bool fixup) override;
    void get_classified_interface_and_level(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm,
                                            std::uint32_t* interface_region_id, std::uint32_t* level) const override;
    void create_security_report() override;
    bool move_io_group_to_secure_region(const std::vector<CDB_ATOM_NODE*>& group, bool move,
                                        FITCC_PLACEMENT_DIRECTOR* director) override;

    // What the last check left for the report and the template.
    const FITCC_FSDA_OTERM_MAP& get_oterm_properties() const { return m_oterm_properties_hash; }
    const std::map<int, std::set<int>>& get_interface_abutting_regions() const { return m_interface_abutting_regions; }

    // The separation-verification template; false when the file cannot be written.
    bool write_ksv_template() const;

    // Region kinds and levels.
    e_TSU_FSDA_LEVEL get_fsda_level_for_region_id(std::uint32_t region_id) const;
    static bool is_secured_fsda_level(e_TSU_FSDA_LEVEL level);
    void classify_oterm_net_topology(const CDB_ATOM_OTERM* oterm, FITCC_FSDA_OTERM_PROPERTIES* props) const;
    // "Unsecured Logic" for -1, else the region's name.
    void get_region_display_name(int region_id, std::string* name) const;

    // The checks of the regions themselves.
    void check_region_overlaps();
    void check_interface_abutment();
    void check_region_properties();
    bool is_pin_name(const std::string& name);

    // The checks of the signals.
    void classify_signals(bool report_warnings);
    void resolve_signal_level_assignments(const CDB_ATOM_OTERM* oterm, FITCC_FSDA_OTERM_PROPERTIES* props,
                                          bool report_warnings);
    void check_signal_feeds_lower_level(FITCC_FSDA_OTERM_PROPERTIES* props);
    void collect_interface_assignments(const CDB_ATOM_OTERM* oterm, FITCC_FSDA_OTERM_PROPERTIES* props);
    static void add_interface_assignment(const std::string& name, int interface_region_id,
                                         FITCC_FSDA_OTERM_PROPERTIES* props);
    void choose_routing_interfaces(FITCC_FSDA_OTERM_PROPERTIES* props);
    void check_delay_chain_settings();
    static void record_delay_chain_index(FITCC_FSDA_OTERM_PROPERTIES* props, int region_id, int index,
                                         std::map<int, std::set<int>>* conflicts);

    // Error collection and the checks beside it.
    void add_error_message(MSG_PTR message);
    void post_error_messages();
    void clear_check_scratch();
    void check_fence_violations();
    void warn_unused_assignments() const;
    void report_delay_chain_conflicts(const CDB_ATOM_OTERM* oterm, const std::map<int, std::set<int>>& conflicts);

    // The partitions of the secured regions.
    bool check_secure_partitions_are_leaves() const;
    bool check_secure_partition_atoms_in_region() const;
    void check_secure_pins_reach_top();
    bool insert_wire_cells(bool fixup) const;
    bool check_io_groups(bool fixup);

    // The security report.
    void count_region_signals(std::vector<FITCC_FSDA_REGION_COUNTS>* counts) const;
    std::unique_ptr<RDB_TABLE_OBJECT>
    create_region_summary_table(const std::vector<FITCC_FSDA_REGION_COUNTS>& counts) const;
    std::unique_ptr<RDB_TABLE_OBJECT> create_interface_table(const std::vector<FITCC_FSDA_REGION_COUNTS>& counts) const;
    // The crossing connections of the last check, by each secured region that they enter or leave.
    using CONNECTION = std::pair<const CDB_ATOM_OTERM*, const CDB_ATOM_ITERM*>;
    std::map<int, std::vector<CONNECTION>> get_connections_by_region() const;
    std::unique_ptr<RDB_TABLE_OBJECT> create_region_signal_table(const TSU_REGION* region,
                                                                 const std::vector<CONNECTION>& connections) const;

    // The template's parts.
    void write_ksv_signal_line(std::ostream& out, const std::string& keyword, const FITCC_FSDA_TERM_SET& oterms) const;
    static void write_ksv_region_blocks(std::ostream& out, const TSU_REGION* region);

private:
    // Routing interfaces and secured regions, in region-map order; others are unsecured.
    enum class REGION_KIND { ROUTING_INTERFACE, SECURED, UNSECURED };
    static REGION_KIND kind_of(const TSU_REGION& region);
    static bool is_secured_or_interface(const TSU_REGION& region) { return kind_of(region) != REGION_KIND::UNSECURED; }
    const TSU_REGION& region_by_id(int region_id) const;
    // Where the assignments of one pass are found by name: levels and routing interfaces, read once per pass.
    void index_signal_assignments();
    std::vector<std::string> signal_names(const CDB_ATOM_OTERM* oterm) const;
    std::vector<std::string> signal_names(const CDB_ATOM_ITERM* iterm) const;

    TSU_REGION_MANAGER* m_region_manager = nullptr;
    FITCC_ENV* m_env = nullptr;
    FITCC_DESIGN* m_design = nullptr;
    std::vector<MSG_PTR> m_all_error_messages;
    bool m_is_fsda_compile = false;
    bool m_all_assignments_ok = true;
    bool m_pin_names_loaded = false;
    std::set<std::string> m_used_level_assignment_names;
    std::set<std::string> m_used_interface_assignment_names;
    std::set<int> m_invalid_region_ids;
    std::unordered_set<std::string> m_pin_names;
    FITCC_FSDA_OTERM_MAP m_oterm_properties_hash;
    std::map<int, std::set<int>> m_interface_abutting_regions;

    // The level assignments by canonical name: the region they were made for and the level, first region first.
    std::map<std::string, std::pair<int, e_TSU_FSDA_LEVEL>, std::less<>> m_level_assignments;
    // The routing interfaces whose members name a signal, by canonical name.
    std::map<std::string, std::set<int>, std::less<>> m_routing_members;
};
