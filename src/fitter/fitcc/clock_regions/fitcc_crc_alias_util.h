#pragma once

#include "platform/placement/fmain_location_constraint.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CDB_ATOM_OTERM;
class FITCC_DESIGN;

// Which signals share one global network: a forest over global net ids, in which a tree counts once in a clock region.
class FITCC_CRC_ALIAS_UTIL {
public:
    static FITCC_CRC_ALIAS_UTIL& get_instance();
    static void destroy_instance() { s_instance.reset(); }
    // Null until a link has been asked for, so that signals are counted plainly.
    static FITCC_CRC_ALIAS_UTIL* get_graph()
    {
        return s_instance && s_instance->m_has_graph ? s_instance.get() : nullptr;
    }
    // Changes whenever any signal may have got another root.
    static std::uint64_t get_revision() { return get_graph() ? s_instance->m_revision : 0; }

    int find_root(int net_id);
    void add_link(const CDB_ATOM_OTERM* the_child, const CDB_ATOM_OTERM* the_parent);
    // Links each clock-control block that only passes its one clock on to that clock's source.
    void load_clkctrl_aliases();

    // Where the clock-control blocks of the output's tree must lie.
    FMAIN_LOCATION_CONSTRAINT get_alias_location(const CDB_ATOM_OTERM* oterm);
    std::string get_alias_name(int net_id) const;

private:
    FITCC_CRC_ALIAS_UTIL();

    void merge_location(int net_id, FMAIN_LOCATION_CONSTRAINT& gathered);
    void compress_path(int net_id, int root);
    void join_trees(const CDB_ATOM_OTERM* lower, int lower_root, const CDB_ATOM_OTERM* upper, int upper_root);
    bool link_clkctrl(const CDB_ATOM_NODE* atom);

    static std::unique_ptr<FITCC_CRC_ALIAS_UTIL> s_instance;

    std::map<int, int> m_id_to_parent_map; // a root has no entry
    std::map<int, std::uint32_t> m_id_to_name_id_map;
    std::map<int, FMAIN_LOCATION_CONSTRAINT> m_id_to_loc_map;
    const FITCC_DESIGN* m_design;
    std::uint64_t m_revision = 0;
    bool m_has_graph = false;
    bool m_track_locations = false;
    bool m_debug;
};
