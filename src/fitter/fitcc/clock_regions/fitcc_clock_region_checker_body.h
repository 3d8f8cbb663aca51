#pragma once

#include "fitter/fitcc/clock_regions/fitcc_clock_region.h"
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_node.h"

#include <optional>
#include <unordered_map>

// Does the work of FITCC_CLOCK_REGION_CHECKER. The members are defined in one file for each group below.
class FITCC_CLOCK_REGION_CHECKER_BODY {
public:
    // A constraint that is tried on an atom in place of its temporary one. By default there is none.
    struct CANDIDATE {
        const FMAIN_LOCATION_CONSTRAINT* additional_constraint;
        const FMAIN_CONSTRAINT_SOURCE* additional_source;
    };

    static inline FITCC_CRC_ALIAS_LOADER_INTERFACE* s_alias_loader = nullptr;

    // ---- Regions and their usage: fitcc_clock_region_usage.cpp

    explicit FITCC_CLOCK_REGION_CHECKER_BODY(FITCC_ENV* env);
    ~FITCC_CLOCK_REGION_CHECKER_BODY();

    FITCC_ENV* get_env() const { return m_env; }
    int get_num_regions() const { return static_cast<int>(m_regions.size()); }
    const FITCC_CLOCK_REGION& get_region(int region_id) const;
    int get_region_id_by_location(int x, int y) const;

    void load_usage_for_entire_design();
    void clear_usage_for_entire_design();
    void uncache_clock_region_checker_data();
    void load_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom, CANDIDATE candidate = {});
    void clear_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom);
    void load_usage_for_oterm_fanout(const CDB_ATOM_OTERM* oterm);
    void clear_usage_for_oterm_fanout(const CDB_ATOM_OTERM* oterm);

    // ---- Capacity tests: fitcc_clock_region_capacity.cpp

    bool may_add_atom_location_constraint(const CDB_ATOM_NODE* atom, CANDIDATE candidate, FITCC_MSGR* msgr) const;
    bool can_merge_atoms_without_overflowing_region(const std::vector<int>& atom_ids, CANDIDATE candidate,
                                                    FITCC_MSGR* msgr) const;
    FITCC_FAILED_LOCATION_CONSTRAINT_REASON add_temporary_atom_location_constraint(const CDB_ATOM_NODE* atom,
                                                                                   CANDIDATE candidate);
    void add_fpp_atom_location_constraint(const CDB_ATOM_NODE* atom, CANDIDATE candidate);
    bool are_all_regions_within_capacity(FITCC_MSGR* msgr) const;

    // ---- Dumps: fitcc_clock_region_dump.cpp

    void dump(const char* title, int level) const;

private:
    struct STORED_CONSTRAINT {
        FMAIN_LOCATION_CONSTRAINT constraint;
        FMAIN_CONSTRAINT_SOURCE source;
    };
    // The cells that an atom is locked to.
    struct BLOCK_RECTANGLE {
        FMAIN_LOCKED_CONSTRAINT rectangle;
        // Set when the block is so large that each input lies in the region of its own pin.
        const DDKN_PLACE_BLOCK* multi_cell_block = nullptr;
    };
    struct LOCATED_INPUT {
        const CDB_ATOM_ITERM* iterm;
        int region_id;
    };
    // The regions in which an atom's inputs have been recorded, each once, in ascending order. The inputs of nearly
    // every atom lie in one region, which is held in place, so that a table of these by atom id needs no room of its
    // own for most atoms and is freed at once.
    class RECORDED_REGIONS {
    public:
        void insert(int region_id);
        template <class VISIT>
        void for_each(const VISIT& visit) const
        {
            if (m_lowest == FITCC_CLOCK_REGION_ILLEGAL_ID)
                return;
            visit(m_lowest);
            for (const int region_id : m_higher)
                visit(region_id);
        }

    private:
        int m_lowest = FITCC_CLOCK_REGION_ILLEGAL_ID;
        std::vector<int> m_higher; // ascending
    };
    using BINS = std::map<int, FITCC_CLOCK_REGION_BIN>; // by region id
    using CELL = std::pair<int, int>;

    void load_clock_regions();
    std::size_t index_of_cell(int x, int y) const;
    int get_global_net_id(const CDB_ATOM_ITERM* iterm) const;
    static bool is_monitored_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type);
    // The types for which is_monitored_global_type() answers false.
    static bool is_unmonitored_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type);
    static bool may_feed_a_monitored_network(const CDB_ATOM_NODE* atom);
    bool counts_for_clock_region(const CDB_ATOM_ITERM* iterm) const;
    bool is_driven_by_unplaced_clock_divider(const CDB_ATOM_ITERM* iterm) const;
    // What the load of the whole design recorded last. Its atoms' clock inputs, in the order of their ids, take a few
    // clocks in long runs, and nothing edits the netlist while it loads them: an input of the last input's source takes
    // the net found for that source, and a net already recorded in the region is not recorded there again.
    struct LOAD_RUN {
        const CDB_ATOM_OTERM* source = nullptr;
        int net_id = FITCC_CLOCK_REGION_ILLEGAL_ID;
        int region_id = FITCC_CLOCK_REGION_ILLEGAL_ID;
    };
    void load_usage_for_iterm(const CDB_ATOM_ITERM* iterm, int region_id, CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type,
                              LOAD_RUN* run = nullptr);
    int global_net_id_in_run(const CDB_ATOM_ITERM* iterm, LOAD_RUN& run) const;
    void load_tentative_reservations();
    void remove_monitored_region(int net_id, int region_id);

    void bin_atom_iterms(const CDB_ATOM_NODE* atom, CANDIDATE candidate, BINS& bins) const;
    bool check_bins(const BINS& bins, FITCC_MSGR* msgr) const;
    bool is_overfilled(const FITCC_CLOCK_REGION& region) const;
    void report_overfilled_region(const FITCC_CLOCK_REGION& region, FITCC_MSGR& msgr) const;
    bool demotes_overfill_to_warning() const;

    void dump_atom_constraints_on_error() const;
    void dump_netlist_before_error() const;
    void write_monitor_log() const;

    // ---- Where atoms and their inputs fall in the grid: fitcc_clock_region_placement.cpp

    FMAIN_LOCATION_CONSTRAINT get_effective_location_constraint(const CDB_ATOM_NODE* atom,
                                                                bool include_temporary) const;
    FMAIN_LOCKED_CONSTRAINT get_locked_area(const CDB_ATOM_NODE* atom, CANDIDATE candidate) const;
    const DDKN_PLACE_BLOCK* get_locked_block(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& site) const;
    BLOCK_RECTANGLE get_atom_block_rectangle(const CDB_ATOM_NODE* atom, CANDIDATE candidate = {}) const;
    // Calls visit(LOCATED_INPUT) for the inputs that count and that fall in some region, in the order of the atom's
    // inputs. A visit may record usage, which no input's place depends on; the whole design's load locates every
    // clocked atom, and a list of them each would cost more than the rest of locating them.
    template <class VISIT>
    void visit_located_inputs(const CDB_ATOM_NODE* atom, CANDIDATE candidate, VISIT visit) const;
    // These three answer a region id, or FITCC_CLOCK_REGION_ILLEGAL_ID.
    int get_region_containing(const FMAIN_LOCKED_CONSTRAINT& rectangle) const;
    int get_region_of_iterm_pin(const CDB_ATOM_ITERM* iterm, const DDKN_PLACE_BLOCK& place_block) const;
    int get_interface_region_of_iterm(const CDB_ATOM_ITERM* iterm, CANDIDATE candidate) const;
    void fix_clock_port_offset(CELL block, CELL& offset, const CDB_ATOM_NODE* atom) const;
    void cache_pin_offsets();

    FITCC_ENV* m_env;
    const FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* m_atom_util;
    DEV_FAMILY_ENUM m_base_family_enum{};
    bool m_enable_dump;
    const DDKN_DIE_INFO* m_die_info = nullptr;
    std::optional<DDKN_COMPLEX_INTERFACE_LOCATOR> m_interface_locator;
    int m_nx = -1;
    int m_ny = -1;
    std::vector<int> m_x_y_to_region_id;
    std::vector<FITCC_CLOCK_REGION> m_regions;
    std::map<CELL, CELL> m_pin_offsets;               // from a block to the global clock-mux pin that feeds it
    std::map<int, std::set<int>> m_monitored_nets;    // from a global net id to the regions that it reaches
    CDB_ATOM_MAP<RECORDED_REGIONS> m_regions_of_atom; // where an atom's inputs have been recorded
    std::unordered_map<int, STORED_CONSTRAINT> m_temporary_constraints;
    std::unordered_map<int, STORED_CONSTRAINT> m_fpp_constraints;
    std::optional<std::set<std::string>> m_monitor_paths;
};

template <class VISIT>
void FITCC_CLOCK_REGION_CHECKER_BODY::visit_located_inputs(const CDB_ATOM_NODE* atom, CANDIDATE candidate,
                                                           VISIT visit) const
{
    const auto [rectangle, multi_cell_block] = get_atom_block_rectangle(atom, candidate);
    int region_id = get_region_containing(rectangle);
    if (region_id == FITCC_CLOCK_REGION_ILLEGAL_ID && !multi_cell_block)
        return;

    for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (multi_cell_block)
            region_id = get_region_of_iterm_pin(iterm, *multi_cell_block);
        // A transceiver input without an interface of its own enters where the one before it did.
        if (const int interface_region = get_interface_region_of_iterm(iterm, candidate);
            interface_region != FITCC_CLOCK_REGION_ILLEGAL_ID)
            region_id = interface_region;
        if (region_id != FITCC_CLOCK_REGION_ILLEGAL_ID && counts_for_clock_region(iterm))
            visit(LOCATED_INPUT{iterm, region_id});
    }
}
