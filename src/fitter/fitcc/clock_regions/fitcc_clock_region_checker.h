// Each clock region of a device takes only so many globally routed signals. The checker knows which of them reach which
// atoms in each region, and answers whether a constraint, a merge or the whole design stays within the limits.
#pragma once

#include "fitter/fitcc/design/fitcc_design.h"

#include <memory>
#include <utility>
#include <vector>

class FITCC_CLOCK_REGION_CHECKER_BODY;

inline constexpr int FITCC_CLOCK_REGION_ILLEGAL_ID = -1;

// What the family knows about which inputs use up a region's signals. It stays registered from run to run.
class FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL {
public:
    // An input for which the family holds a signal free at the cell (x, y), before its atom is placed.
    using RESERVATION = std::pair<std::pair<int, int>, const CDB_ATOM_ITERM*>;

    virtual ~FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL() = default;
    virtual bool counts_for_clock_region(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_type) const = 0;
    virtual std::vector<RESERVATION> get_tentative_reservations() const { return {}; }

    // One at a time. Null withdraws it; only destroy_atom_util deletes it.
    static void set_atom_util(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* atom_util);
    static FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* get_atom_util() { return s_atom_util; }
    static void destroy_atom_util();

private:
    static FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* s_atom_util;
};

// Asked at every full load to link, with set_oterm_alias, the signals that share a global network in its family.
class FITCC_CRC_ALIAS_LOADER_INTERFACE {
public:
    virtual ~FITCC_CRC_ALIAS_LOADER_INTERFACE() = default;
    virtual void load_aliases() = 0;
};

class FITCC_CLOCK_REGION_CHECKER {
public:
    FITCC_CLOCK_REGION_CHECKER(FITCC_ENV* env, bool load_usage);
    ~FITCC_CLOCK_REGION_CHECKER();

    // The loader stays the caller's.
    static void register_alias_loader(FITCC_CRC_ALIAS_LOADER_INTERFACE* alias_loader);
    static void unregister_alias_loader(FITCC_CRC_ALIAS_LOADER_INTERFACE* alias_loader);
    // The two signals count once in a region, until the aliases are cleared or the whole usage is loaded again.
    static void set_oterm_alias(const CDB_ATOM_OTERM* child, const CDB_ATOM_OTERM* parent);
    static void clear_oterm_aliases();

    int get_num_regions() const;
    int get_region_id_by_index(int index) const;
    int get_region_id_by_location(int x, int y) const; // FITCC_CLOCK_REGION_ILLEGAL_ID for a cell of no region
    int get_capacity(int region_id) const;
    int get_usage(int region_id) const;

    // Loading replaces what was recorded for the terminals before.
    void load_usage_for_entire_design();
    void clear_usage_for_entire_design();
    // Forgets the usage, but not the aliases.
    void uncache_clock_region_checker_data();
    void load_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom);
    void clear_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom);
    void load_usage_for_all_oterms_on_atom(const CDB_ATOM_NODE* atom);
    void clear_usage_for_all_oterms_on_atom(const CDB_ATOM_NODE* atom);
    void load_usage_for_oterm_fanout(const CDB_ATOM_OTERM* oterm);

    // A refusal is explained to the collector, if one is given.
    bool may_add_atom_location_constraint(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                          const FMAIN_CONSTRAINT_SOURCE* source, FITCC_MSGR* msgr) const;
    bool can_merge_atoms_without_overflowing_region(const std::vector<int>* atom_ids,
                                                    const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                    const FMAIN_CONSTRAINT_SOURCE* source, FITCC_MSGR* msgr) const;
    // Counts the atom as if it had the constraint, until its usage is next cleared. A refusal changes nothing.
    bool add_temporary_atom_location_constraint(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                const FMAIN_CONSTRAINT_SOURCE* source,
                                                FITCC_FAILED_LOCATION_CONSTRAINT_REASON* reason);
    // Where the periphery placer has put the atom; the first such constraint stays.
    bool add_fpp_atom_location_constraint(const CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT* constraint,
                                          const FMAIN_CONSTRAINT_SOURCE* source);
    // When messages are asked for, the newer families get a warning in place of the error, and the answer true.
    bool are_all_regions_within_capacity(FITCC_MSGR* msgr) const;
    bool are_all_regions_within_capacity(bool post_messages) const;

    void dump(const char* title, int level) const;

private:
    std::unique_ptr<FITCC_CLOCK_REGION_CHECKER_BODY> m_body;
};
