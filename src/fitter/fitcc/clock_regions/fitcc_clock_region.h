#pragma once

#include "platform/base/flat_map.h"
#include "platform/placement/fmain_locked_constraint.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DDKN_CLOCK_REGION;
class FITCC_ENV;
class FITCC_MSGR;

// A global net id is the unique pin id of the signal's driver, or one of these.
inline constexpr int FITCC_VCC_NET_ID = -1;
inline constexpr int FITCC_GND_NET_ID = -2;

// One input's claim on a global signal.
struct FITCC_GLOBAL_INPUT {
    const CDB_ATOM_ITERM* iterm;
    int net_id;
};

// The ids of the global nets that one atom receives in a region, in order. An atom receives one or two, nearly always,
// which lie in place: the tens of thousands of atoms that take a clock in a recompile are then no allocation each.
class FITCC_ATOM_IDS {
public:
    /// False when the id is there already.
    bool insert(int id);
    void erase(int id);
    const int* begin() const { return m_more.empty() ? m_first.data() : m_more.data(); }
    const int* end() const { return begin() + m_count; }
    bool empty() const { return m_count == 0; }

private:
    static constexpr std::size_t k_in_place = 2;
    std::array<int, k_in_place> m_first{};
    std::vector<int> m_more; // all of them, once more than fit in place
    std::size_t m_count = 0;
};

// The atoms that receive one net in a region, in ascending order. The whole design's load gives a net its atoms in the
// order of their ids: a recompile's tens of thousands of clocked atoms are appended to a list, with no node each. The
// first edit of another kind, or the first look at them, makes them a tree, in which each later edit is a search, as
// when a restore of the design's constraints clears and loads each atom in turn.
class FITCC_RECEIVERS {
public:
    void insert(int atom_id);
    void erase(int atom_id);
    std::size_t size() const { return m_is_tree ? m_tree.size() : m_appended.size(); }
    bool empty() const { return size() == 0; }
    const std::set<int>& ids() const;

private:
    void make_tree() const;

    mutable std::vector<int> m_appended; // ascending, until the tree is made
    mutable std::set<int> m_tree;
    mutable bool m_is_tree = false;
};

// The inputs that a candidate constraint would bring into one region.
struct FITCC_CLOCK_REGION_BIN {
    std::vector<FITCC_GLOBAL_INPUT> global_inputs;
    std::vector<int> atom_ids; // of all its inputs, global or not
};

// One clock region, and which atoms receive which global signals in it.
class FITCC_CLOCK_REGION {
public:
    enum DUMP_LEVEL { DUMP_ANYTHING = 1, DUMP_USED_REGIONS = 10, DUMP_ALL_REGIONS = 100, DUMP_ATOMS = 1000 };

    FITCC_CLOCK_REGION(const FITCC_ENV* env, int id, const DDKN_CLOCK_REGION& device_region);

    // Whether what an incremental compile has locked may overfill a region.
    static void set_zic_aware(bool aware) { s_zic_aware = aware; }

    int get_id() const { return m_id; }
    const FMAIN_LOCKED_CONSTRAINT& get_bounds() const { return m_bounds; }
    int get_capacity() const { return m_capacity; }
    // Signals that share a global network count once.
    int get_usage() const;
    int get_num_receiving_atoms(int net_id) const;

    void add_input(const FITCC_GLOBAL_INPUT& input);
    // Answers the nets that no atom receives here any more.
    std::vector<int> remove_atom(int atom_id);
    void remove_net(int net_id);
    void clear();

    bool can_accept_iterms(const FITCC_CLOCK_REGION_BIN& bin, FITCC_MSGR* msgr) const;
    // The region has signals, and every atom that receives one is placed or locked by an incremental compile.
    bool is_locked_by_zic() const;
    void describe_usage(FITCC_MSGR* msgr_ptr) const;
    void dump(int level, std::ostream& file) const;

private:
    struct NET {
        const CDB_ATOM_OTERM* oterm; // null for VCC and GND
        FITCC_RECEIVERS atom_ids;
    };

    const std::set<int>& get_unique_global_net_ids() const;
    std::vector<FITCC_GLOBAL_INPUT> find_new_nets(std::span<const FITCC_GLOBAL_INPUT> inputs) const;
    std::vector<FITCC_GLOBAL_INPUT> find_new_roots(std::span<const FITCC_GLOBAL_INPUT> inputs) const;
    bool has_zic_lock(int atom_id) const;
    void explain_refusal(std::span<const FITCC_GLOBAL_INPUT> new_signals, FITCC_MSGR& msgr) const;
    void describe_net(int net_id, const std::string& name, FITCC_MSGR& msgr) const;
    void dump_drivers() const;
    void forget_roots() { m_roots_revision = NO_REVISION; }

    static constexpr std::uint64_t NO_REVISION = 0;
    static inline bool s_zic_aware = true;

    const FITCC_ENV* m_env;
    int m_id;
    FMAIN_LOCKED_CONSTRAINT m_bounds;
    int m_capacity;
    std::map<int, NET> m_nets; // by global net id; a net is here exactly while an atom receives it
    GEN_FLAT_MAP<int, FITCC_ATOM_IDS> m_nets_of_atom; // by atom id; only searched, never walked
    // The alias roots of the nets, as of that revision of the alias graph.
    mutable std::set<int> m_roots;
    mutable std::uint64_t m_roots_revision = NO_REVISION;
    // The serial number of the collector that last received the full explanation.
    mutable std::uint64_t m_described_to = 0;
};
