#pragma once

#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/message.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/fmain_location_constraint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDB_ATOM_DKN_LCELL;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class DEV_PAD;
class FITCC_ENV;
class FITCC_FLR_PROPAGATE_UTIL;
class FITCC_IGNORED_ASSIGNMENTS_REPORT;
class FITCC_LCELL_ATOM_UTIL;
class FITCC_MSGR;
class FITCC_TLR_CONFLICT_REPORT;
class HDB_INSTANCE_NAME;
class HDB_LOCATION_OPTION;
struct FITCC_USER_CONSTRAINT;

enum FITCC_FAILED_LOCATION_CONSTRAINT_REASON {
    FITCC_LOCATION_CONSTRAINT_OK = 0,
    FITCC_LOCATION_CONSTRAINT_CONFLICT = 1,
    FITCC_LOCATION_CONSTRAINT_CLOCK_REGION_OVERFLOW = 2
};

// The fitter's model of the design: one record for each atom, under the atom's netlist id, with its location constraint
// and its range of unique pin ids. The members are defined in fitcc_design_*.cpp, one file for each group below.
class FITCC_DESIGN {
public:
    using PORT_PIN_DIRECTION = FITCC_DEVICE::PORT_PIN_DIRECTION;

    explicit FITCC_DESIGN(FITCC_ENV* env);
    virtual ~FITCC_DESIGN();
    FITCC_DESIGN(const FITCC_DESIGN&) = delete;
    FITCC_DESIGN& operator=(const FITCC_DESIGN&) = delete;

    FITCC_ENV* get_env() const { return m_env; }
    FITCC_FLR_PROPAGATE_UTIL* get_flr_propagate_util() const { return m_flr_propagate_util.get(); }
    FITCC_LCELL_ATOM_UTIL* get_lcell_atom_util() const { return m_lcell_atom_util; }
    void set_lcell_atom_util(FITCC_LCELL_ATOM_UTIL* utility) { m_lcell_atom_util = utility; }

    // ---- Loading

    // Gives every atom a fresh record without constraints, and reports the atoms that the device cannot hold.
    void load_basic_atom_information();
    // Once, before the first attempt: gives the atoms the constraints that the user assigned.
    bool load_atom_information_which_requires_basic_information_load();
    // The atom must have no constraint yet. False, after an error message, when its assignments are unusable.
    bool load_user_constraint_information_for_one_atom(const CDB_ATOM_NODE* atom_node, bool verbose);

    // While the fit is being prepared, messages about lost region assignments are gathered by kind.
    bool enter_fitter_preparation_mode();
    bool exit_fitter_preparation_mode();
    bool do_messages_exist() const { return m_in_fitter_preparation_mode; }

    // ---- Atoms, pins and names

    unsigned get_atom_id(const CDB_ATOM_NODE* atom_node) const;
    int get_num_atoms() const;
    std::vector<int> get_atom_ids() const; // ascending
    int get_max_atom_id(bool rescan = false) const;
    // Null where no atom has the id. This and the look-ups of a record are asked for millions of times in a fit, so
    // they are made here, and what fails their checks is told apart.
    CDB_ATOM_NODE* get_cdb_atom_node(int atom_id) const
    {
        if (!is_in_id_range(atom_id)) [[unlikely]]
            report_id_out_of_range();
        return m_atom_information_vector.atom_of(atom_id);
    }
    std::vector<CDB_ATOM_NODE*> get_atoms_in_id_order() const;
    const HDB_INSTANCE_NAME* get_hdb_instance_name(int atom_id) const;

    int get_max_assigned_unique_pin_id(PORT_PIN_DIRECTION port_direction) const;
    int get_unique_pin_id(int atom_id, PORT_PIN_DIRECTION direction, int port_type, int index) const;
    int get_unique_pin_id(int atom_id, DB_INPUT_PORT_TYPE port_type, int index) const;
    int get_unique_pin_id(int atom_id, DB_OUTPUT_PORT_TYPE port_type, int index) const;
    int get_unique_pin_id(const CDB_ATOM_ITERM* iterm) const;
    int get_unique_pin_id(const CDB_ATOM_OTERM* oterm) const;

    std::string get_atom_name(int atom_id) const;
    std::string get_oterm_name(int atom_id, DB_OUTPUT_PORT_TYPE port_type, unsigned short index) const;
    std::string get_atom_type_name_for_atom(int atom_id, bool debug) const;
    std::string get_atom_short_debug_name(int atom_id) const;
    std::string get_atom_debug_name(int atom_id) const;

    // A checksum over the atoms, their placement and their connections.
    std::uint64_t get_cookie() const;
    // The pad to which the atom is locked, or null.
    const DEV_PAD* get_pad_from_atom(const CDB_ATOM_NODE* atom) const;

    void clear_clock_region_usage_for_atom(const CDB_ATOM_NODE* atom);
    void load_clock_region_usage_for_atom(const CDB_ATOM_NODE* atom);
    void clear_fitcc_data_before_constraint_restore();

    // ---- Constraints

    const FMAIN_LOCATION_CONSTRAINT& get_atom_location_constraint(int atom_id) const
    {
        return information_of(atom_id).location_constraint;
    }
    // The atom's placement once it has one, else its constraint.
    void get_pre_or_post_fit_location_constraint(int atom_id, FMAIN_LOCATION_CONSTRAINT* constraint) const;
    bool may_add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                          FMAIN_CONSTRAINT_SOURCE source,
                                          FITCC_FAILED_LOCATION_CONSTRAINT_REASON* reason = nullptr) const;
    // An incompatible constraint is reported as an error and left out.
    void add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                      FMAIN_CONSTRAINT_SOURCE source);
    // The same, for a caller that has merged the two already: `merged` is what adding `constraint` to the atom's
    // constraint for this reason gave, with no conflict between them.
    void add_merged_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                             FMAIN_CONSTRAINT_SOURCE source, const FMAIN_LOCATION_CONSTRAINT& merged);
    void add_atom_locked_constraint_for_set(int atom_id, const FMAIN_LOCKED_CONSTRAINT& locked_constraint,
                                            FMAIN_LOCATION_CONSTRAINT::SET_ENUM which_set,
                                            FMAIN_CONSTRAINT_SOURCE source);
    // Sets the first constraint of an atom.
    void apply_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint);
    void expand_atom_location_constraint(int atom_id, const FITCC_EXPAND_TO_BLOCK_UTIL* expander_util);
    // Widens an inexact DSP or pin location to whole blocks.
    void expand_location_assignment(const CDB_ATOM_NODE* atom, FMAIN_LOCATION_CONSTRAINT* constraint,
                                    bool is_user_assignment) const;
    bool copy_atom_location_constraints(const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to, bool region_only,
                                        bool allow_exact);
    // These three check nothing and tell nobody.
    bool replace_this_atoms_constraints_in_a_dangerous_manner(int atom_id, FMAIN_LOCATION_CONSTRAINT constraint);
    void remove_this_atoms_constraint_in_a_dangerous_manner(int atom_id);
    void clear_atom_constraints(const CDB_ATOM_NODE* atom);

    // Unless `all` is set, only for the members of soft regions.
    void destroy_all_softlocked_constraints(bool all);
    bool propagate_floating_constraints();
    // The one atom type that all sites of the area take, or CDB_MAXIMUM_WYSIWYG_TYPE_ENUM.
    CDB_WYSIWYG_TYPE get_region_block_type(const FMAIN_LOCKED_CONSTRAINT* region) const;
    bool get_all_region_block_types(const FMAIN_LOCKED_CONSTRAINT* region,
                                    std::vector<FITCC_DEVICE::ATOM_TYPE_AND_MODE>* region_block_types) const;

    // ---- Regions: a carry chain, a cascade chain or a DSP block slice must lie in one

    bool must_i_call_set_atoms_to_common_tlr_id(const std::vector<int>& atom_ids, FMAIN_CONSTRAINT_SOURCE source) const;
    // `extra` becomes a sub-message of whatever is posted. False when the regions cannot agree.
    bool set_atoms_to_common_tlr_id(const std::vector<int>& atom_ids, FMAIN_CONSTRAINT_SOURCE source, MSG_PTR extra);

    // ---- Netlist edits, each of which tells the environment of the atoms that it touches

    void disconnect_iterm(CDB_ATOM_ITERM* iterm);
    void insert_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm);
    void delete_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm);
    void break_connection_between_iterm_and_oterm(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm);
    // Creates the terminals that are missing. An input that is in use is an internal error, unless `disconnect_dst`.
    void connect_atoms_at_specified_ports(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom,
                                          DB_OUTPUT_PORT_TYPE src_port, DB_INPUT_PORT_TYPE dst_port,
                                          bool disconnect_dst);
    // Moves the atom's inputs from one output to the other. This one tells nobody.
    void connect_oterm_based_on_path(const CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* atom, CDB_ATOM_OTERM* new_oterm);
    void swap_iterms_connected_to_ports(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE a, DB_INPUT_PORT_TYPE b);
    void set_oterm_name(CDB_ATOM_OTERM* oterm, const HDB_INSTANCE_NAME* name, bool is_user_name);
    void set_post_fit_atom_bit_info();

    // The netlist takes the atom over. False when its user constraints do not load; it is inserted all the same.
    bool insert_atom(CDB_ATOM_NODE* atom_node, bool load_user_constraints);
    // Without `remove_from_netlist` the atom stays there, flagged CDB_NODE_FLAG_DELETE.
    void delete_atom(CDB_ATOM_NODE* atom, bool remove_from_netlist);
    // A copy of the logic behind the output, which the caller inserts; null when the family cannot make one.
    CDB_ATOM_NODE* duplicate_oterm(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port_type, HDB_INSTANCE_NAME* name,
                                   bool family_option, bool fresh_names);
    // "<iname>~<ext>", or the first of "<iname>~<ext>_1" ... that is new or, with `reuse`, borne by no atom any more.
    HDB_INSTANCE_NAME* create_unique_synthesized_name(HDB_INSTANCE_NAME* iname, const char* ext, bool reuse);

    // Cuts the chain with two cells, or stretches it with pass-through cells. Answers the first new cell.
    CDB_ATOM_NODE* insert_in_carry_chain_after_atom(CDB_ATOM_NODE* preceding_atom, bool break_chain,
                                                    int num_dummy_lcells_to_insert);
    bool update_carry_chain_connections(int* num_updated);

    // ---- What may be merged or cascaded

    int get_max_fanout_requirement(const CDB_ATOM_OTERM* oterm, bool also_ask_atom) const; // 0 for none
    bool atom_output_port_has_single_global_fanout(const CDB_ATOM_NODE* src_atom, const CDB_ATOM_NODE* dst_atom,
                                                   DB_OUTPUT_PORT_TYPE src_atom_output_port) const;
    static bool atom_contains_register_loop_back(const CDB_ATOM_NODE* atom);
    bool are_atom_location_constraints_register_cascadable(int atom1_id, int atom2_id) const;
    // The last three are optional.
    bool are_atom_location_constraints_mergeable(unsigned num_old_atoms, const std::vector<int>* old_atom_ids,
                                                 FMAIN_CONSTRAINT_SOURCE source,
                                                 FITCC_FAILED_LOCATION_CONSTRAINT_REASON* reason,
                                                 FMAIN_LOCATION_CONSTRAINT* merged_constraint, FITCC_MSGR* msgr) const;
    bool are_atoms_mergeable(unsigned num_old_atoms, const std::vector<int>* old_atom_ids,
                             FMAIN_CONSTRAINT_SOURCE source) const;
    MSG_PTR get_msg_for_atom_location_constraint_and_sources(int atom_id) const;
    // The first atom merges into the second, which takes its constraint.
    void update_info_for_merging_atom(int atom1_id, int atom2_id, FMAIN_CONSTRAINT_SOURCE source);

    // ---- Reports

    FITCC_IGNORED_ASSIGNMENTS_REPORT* get_ignored_assignments_report() const
    {
        return m_ignored_assignments_report.get();
    }
    bool report_tlr_constraints() const;
    void write_user_location_constraints_to_db() const;

    // ---- Dumps

    void dump_user_location_constraints(const std::string& file_name) const;
    void dump_current_atom_netlist_to_atm_file(const std::string& file_name) const;
    void dump_locations_annotated_on_atoms(const char* file_name) const;
    void dump_atom_assignments(const CDB_ATOM_NODE* atom_node) const;

    // ---- Facts about the elements of the device of the latest design

    // The element's locations hold single atoms, as opposed to other blocks.
    static bool is_atom_level(DEV_ELEMENT_ENUM element) { return s_is_atom_level.at(element); }
    static bool uses_three_coordinates(DEV_ELEMENT_ENUM element) { return s_uses_three_coordinates.at(element); }
    static bool has_lut_ram_element() { return s_has_element_601; }

private:
    // Adds what `constraint` merged into the atom's constraint gave; `merges` says whether the two had no conflict.
    void take_merged_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                         FMAIN_CONSTRAINT_SOURCE source, const FMAIN_LOCATION_CONSTRAINT& merged,
                                         bool merges);

    struct ATOM_INFORMATION {
        CDB_ATOM_NODE* atom = nullptr;
        FMAIN_LOCATION_CONSTRAINT location_constraint;
        std::array<int, FITCC_DEVICE::NUM_PORT_PIN_DIRECTIONS> first_unique_pin_id{-1, -1};
        // The pins of the ports that the atom's type does not number, after those that it does. Most atoms have none
        // and the rest a few, so they are a short list rather than a tree in each of a million records.
        struct OWN_PIN {
            PORT_PIN_DIRECTION direction;
            int port_type;
            int index;  // of the bus
            int offset; // from the first pin id of the direction
        };
        std::vector<OWN_PIN> own_pins;

        const OWN_PIN* find_own_pin(PORT_PIN_DIRECTION direction, int port_type, int index) const
        {
            const auto pin = std::ranges::find_if(own_pins, [&](const OWN_PIN& own) {
                return own.direction == direction && own.port_type == port_type && own.index == index;
            });
            return pin == own_pins.end() ? nullptr : &*pin;
        }
    };

    // The records by atom id, as a vector of one slot for each id below its size would hold them, null where no atom
    // has the id. The size grows as a vector's would, but only the atoms' records take room: the ids of a folder's
    // netlist start wherever its earlier compiles left off, and a table of every id below the largest would grow with
    // each compile. A record stays where it was made, so that what callers hold of it lasts while the atom lives.
    class ATOM_INFORMATION_TABLE {
    public:
        std::size_t size() const { return m_size; }
        /// Ids from the size up are made valid; a smaller size is no change, as no record may be dropped by it.
        void resize(std::size_t size) { m_size = std::max(m_size, size); }
        /// Makes room for about that many atoms at once.
        void reserve(std::size_t atoms)
        {
            m_place_by_id.reserve(atoms);
            m_atoms.reserve(atoms);
            m_blocks.reserve(atoms / k_block_size + 1);
        }
        /// Null where no atom has the id.
        ATOM_INFORMATION* operator[](int atom_id) const
        {
            const std::uint32_t place = m_place_by_id.at(atom_id);
            return place != k_no_place ? &record(place - 1) : nullptr;
        }
        /// The atom of the id's record; null where no atom has the id.
        CDB_ATOM_NODE* atom_of(int atom_id) const
        {
            const std::uint32_t place = m_place_by_id.at(atom_id);
            return place != k_no_place ? m_atoms[place - 1].atom : nullptr;
        }
        /// The atom's id's slot must be valid and empty. The record's information names the atom.
        ATOM_INFORMATION& create(CDB_ATOM_NODE* atom);
        void erase(int atom_id);
        /// The atoms of the records in the order of their ids.
        std::vector<CDB_ATOM_NODE*> atoms_in_id_order() const;
        /// The ids of the records, ascending.
        std::vector<int> ids_in_id_order() const;

    private:
        // The id and the atom of each record, in the order made: the walks in the order of the ids and the look-ups
        // of an id's atom, which the preparation makes for every atom several times, read these alone rather than the
        // records, which fill more than a hundred megabytes at a million atoms.
        struct ATOM {
            int atom_id; // k_erased once the record is erased
            CDB_ATOM_NODE* atom;
        };
        static constexpr int k_erased = -1;
        // One member of each record's entry, in the order of the ids.
        template <class MEMBER>
        std::vector<MEMBER> in_id_order(MEMBER ATOM::*member) const;
        static constexpr std::uint32_t k_no_place = 0;
        // The records lie in blocks of a fixed size, a power of two, so that finding one takes a shift and a mask.
        static constexpr unsigned k_block_bits = 10;
        static constexpr std::size_t k_block_size = std::size_t{1} << k_block_bits;

        ATOM_INFORMATION& record(std::size_t place) const
        {
            return m_blocks[place >> k_block_bits][place & (k_block_size - 1)];
        }

        // An erased record keeps its place until the table is made anew, as the atoms are loaded again; a fit erases
        // few. The blocks hold the records in the order made, one for each entry of the list below, and callers
        // change what they find.
        std::vector<std::unique_ptr<ATOM_INFORMATION[]>> m_blocks;
        std::vector<ATOM> m_atoms;                             // of the records, in the same order
        CDB_ATOM_MAP<std::uint32_t> m_place_by_id{k_no_place}; // one past the place of the id's record
        std::size_t m_size = 0;
    };

    void read_switches();
    void load_element_tables() const;
    void free_atom_information();
    // Enters the atom, whose id must lie within the vector, and gives it its pin ids. False when the device has no site
    // for its type; it then has a record but no pin ids.
    bool create_atom_information(CDB_ATOM_NODE* atom_node);
    void number_own_pins(ATOM_INFORMATION& information, PORT_PIN_DIRECTION direction);
    void report_unsupported_atoms(const std::vector<const CDB_ATOM_NODE*>& atoms) const;
    bool is_in_id_range(int atom_id) const { return atom_id >= 0 && atom_id < std::ssize(m_atom_information_vector); }
    // The id is in range and the netlist has atoms.
    bool is_valid_atom_id(int atom_id) const
    {
        return is_in_id_range(atom_id) && m_env->get_atom_netlist()->size() > 0;
    }
    void check_atom_id(int atom_id) const;
    ATOM_INFORMATION& information_of(int atom_id) const
    {
        ATOM_INFORMATION* information = is_valid_atom_id(atom_id) ? m_atom_information_vector[atom_id] : nullptr;
        if (!information) [[unlikely]]
            report_no_information_of(atom_id);
        return *information;
    }
    // The internal errors of the look-ups above.
    [[noreturn, gnu::cold]] void report_id_out_of_range() const;
    [[noreturn, gnu::cold]] void report_no_information_of(int atom_id) const;
    std::string get_atom_type_name(const CDB_ATOM_NODE* atom, bool debug) const;
    // Formats into a buffer that the next call reuses, cutting what does not fit.
    [[gnu::format(printf, 1, 2)]] static const char* printf_string_to_cstr(const char* format, ...);

    FMAIN_LOCATION_CONSTRAINT* get_atom_loc_ptr(int atom_id) { return &information_of(atom_id).location_constraint; }
    int get_atom_region_id(int atom_id) const;
    void clear_clock_usage_of_inputs(int atom_id);
    void load_clock_usage_of_inputs(int atom_id);
    bool may_join_region_of(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& constraint) const;
    bool load_constraints_from_placed_atoms();
    bool copy_atom_region(const CDB_ATOM_NODE* from, const CDB_ATOM_NODE* to, FMAIN_CONSTRAINT_SOURCE source);

    void mark_modified(const CDB_ATOM_NODE* atom) const;
    void trace_netlist_change(const std::string& event) const;
    void check_partition_is_assigned(const CDB_ATOM_NODE* atom_node) const;
    void report_merged_region(int atom1_id, int atom2_id, FMAIN_CONSTRAINT_SOURCE source);
    static std::vector<CDB_ATOM_ITERM*> get_list_of_iterms_driven_by_oterm_on_node(const CDB_ATOM_OTERM* oterm,
                                                                                   const CDB_ATOM_NODE* atom);
    static CDB_ATOM_ITERM* create_new_input_term(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_type);
    // Named below the atom's name with the extension.
    CDB_ATOM_OTERM* create_new_output_term(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port_type, const char* ext);
    CDB_ATOM_DKN_LCELL* create_new_lcell(const CDB_ATOM_NODE* ref_atom, const char* ext);
    struct CARRY_LINK;
    static CARRY_LINK find_carry_link(const CDB_ATOM_NODE* atom);
    void take_carry_from(CDB_ATOM_NODE* atom, const CARRY_LINK& link, CDB_ATOM_NODE* cell);
    void pass_carry_on(CDB_ATOM_NODE* cell, CDB_ATOM_NODE* atom, const CARRY_LINK& link);
    void enter_carry_cells(const CDB_ATOM_NODE* atom, std::initializer_list<CDB_ATOM_NODE*> cells);
    CDB_ATOM_NODE* insert_carry_chain_break_after_node(CDB_ATOM_NODE* atom);
    CDB_ATOM_NODE* insert_trivial_carry_cell_after_node(CDB_ATOM_NODE* atom);

    struct GROUP_REGIONS;
    GROUP_REGIONS survey_group_regions(const std::vector<int>& atom_ids, FMAIN_CONSTRAINT_SOURCE source) const;
    MSG_PTR move_group_to_region(const std::vector<int>& atom_ids, int region_id, FMAIN_CONSTRAINT_SOURCE source);
    void remove_group_regions(const std::vector<int>& atom_ids, FMAIN_CONSTRAINT_SOURCE source, bool after_failed_move,
                              MSG_POST* top);
    MSG_PTR list_group_regions(const std::vector<int>& atom_ids) const;
    MSG_PTR located_at(MSG_PTR msg, int atom_id) const;

    static MSG_PTR get_removed_tlr_for_locked_constraint_msg(FMAIN_CONSTRAINT_SOURCE source);
    static MSG_PTR get_changed_tlr_constraint_msg(FMAIN_CONSTRAINT_SOURCE source);
    static MSG_PTR get_nocommon_tlr_constraint_msg(FMAIN_CONSTRAINT_SOURCE source);
    MSG_PTR get_atom_tlr_changed_msg(int atom_id, int old_region_id, int new_region_id) const;
    MSG_PTR get_atom_tlr_removed_msg(int atom_id, int region_id) const;
    MSG_PTR get_atom_tlr_info_msg(int atom_id, int region_id) const;
    void post_atom_tlr_removed_for_new_constraint_msg(const CDB_ATOM_NODE* atom, int region_id,
                                                      const FMAIN_LOCATION_CONSTRAINT* new_constraint,
                                                      FMAIN_CONSTRAINT_SOURCE source);
    void report_multiple_user_locations_give_nofit(const CDB_ATOM_NODE* atom, FITCC_MSGR* msgr) const;

    struct LOCATION_CANDIDATE;
    bool load_and_reconcile_user_constraints();
    bool load_user_constraints();
    bool load_both_kinds_of_assignment(const CDB_ATOM_NODE* atom, const std::vector<LOCATION_CANDIDATE>& candidates);
    bool is_out_of_reach_of_assignments(const CDB_ATOM_NODE* atom,
                                        const std::vector<LOCATION_CANDIDATE>& candidates) const;
    void add_soft_lock_of_region(int atom_id);
    void copy_user_constraints_based_on_created_from();

    // These answer false only for a text that is no location; any other fault makes the side invalid.
    bool load_atom_user_location_constraint(const CDB_ATOM_NODE* atom,
                                            const std::vector<LOCATION_CANDIDATE>& candidates,
                                            FITCC_USER_CONSTRAINT* side) const;
    bool load_location_candidates(const CDB_ATOM_NODE* atom, const std::vector<LOCATION_CANDIDATE>& candidates,
                                  int min_score, FITCC_USER_CONSTRAINT* side) const;
    bool load_atom_user_xacto_constraint(const CDB_ATOM_NODE* atom, FITCC_USER_CONSTRAINT* side) const;
    bool load_pin_location_in_region(const CDB_ATOM_NODE* atom, const std::string& location,
                                     FITCC_USER_CONSTRAINT* side) const;
    bool load_atom_location_option(const CDB_ATOM_NODE* atom, const HDB_LOCATION_OPTION* location_opt,
                                   FITCC_USER_CONSTRAINT* side) const;
    bool load_atom_location_string(const CDB_ATOM_NODE* atom, const std::string& text, int region_id,
                                   FMAIN_CONSTRAINT_SOURCE source, bool add, FITCC_USER_CONSTRAINT* side) const;

    std::vector<LOCATION_CANDIDATE> find_location_candidates(const CDB_ATOM_NODE* atom) const;
    int score_atom_location_option(const HDB_INSTANCE_NAME* name, const HDB_LOCATION_OPTION* option) const;
    bool demote_user_location_assignment(const CDB_ATOM_NODE* atom, FMAIN_LOCATION_CONSTRAINT* atom_loc,
                                         const std::string& name, FITCC_MSGR* msgr) const;

    bool apply_esf_and_csf_location_constraints(const CDB_ATOM_NODE* atom, FITCC_USER_CONSTRAINT* location,
                                                FITCC_USER_CONSTRAINT* region);
    bool apply_location_inside_region(int atom_id, const FMAIN_LOCATION_CONSTRAINT& location,
                                      const FMAIN_LOCATION_CONSTRAINT& region);
    bool report_secured_region_conflict(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& location,
                                        const FMAIN_LOCATION_CONSTRAINT& region) const;
    bool apply_user_constraint(const CDB_ATOM_NODE* atom, FITCC_USER_CONSTRAINT* winner,
                               const FMAIN_LOCATION_CONSTRAINT& loser);
    bool merge_region_into_location(int atom_id, const FMAIN_LOCATION_CONSTRAINT& location,
                                    FITCC_USER_CONSTRAINT* region);

    static std::vector<bool> s_is_atom_level;
    static std::vector<bool> s_uses_three_coordinates;
    static bool s_has_element_601;

    FITCC_ENV* m_env;
    ATOM_INFORMATION_TABLE m_atom_information_vector;
    std::array<int, FITCC_DEVICE::NUM_PORT_PIN_DIRECTIONS> m_next_unique_pin_id{};
    bool m_in_fitter_preparation_mode = false;
    std::map<unsigned, MSG_PTR> m_fitter_preparation_messages; // the group messages by number
    std::unique_ptr<FITCC_FLR_PROPAGATE_UTIL> m_flr_propagate_util;
    std::unique_ptr<FITCC_TLR_CONFLICT_REPORT> m_tlr_rpt_panel;
    std::unique_ptr<FITCC_IGNORED_ASSIGNMENTS_REPORT> m_ignored_assignments_report;
    FITCC_LCELL_ATOM_UTIL* m_lcell_atom_util = nullptr;

    // Developer switches, read at construction.
    bool m_netlist_change_debug = false;
    bool m_atom_assign_debug = false;
    bool m_verbose_debug = false;
    bool m_dump_user_location_constraints = false;
    bool m_tessel_old_style = false;
    bool m_always_enforce_compatible_location_constraints = false;
    bool m_flr_propagate_debug = false;
    bool m_no_demote_ec_assignments = false;
    bool m_prefer_absolute_asgns = true;
    bool m_merge_tlr_and_csf_location_constraints = false;
    bool m_merge_locked_tlr_and_location = true;
    bool m_always_use_third = false;
    bool m_dump_netlist_cookie = false;
    bool m_consider_max_fanout_requirements = false;
};
