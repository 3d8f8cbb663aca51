// How the lookup tables and registers of a netlist fill logic modules (ALEs) and LABs.
//
// An adaptive logic module has two halves, each with a lookup table and one or more registers. In the families built
// of logic elements the element is both the module and its only half.
#pragma once

#include "platform/ids/dev_family.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_types.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// Plain counts of the logic atoms. Virtual pins are left out.
class CUT_RPT_ATOM_STATS {
public:
    static constexpr int k_max_lut_inputs = 7;

    explicit CUT_RPT_ATOM_STATS(const CDB_ATOM_NETLIST* netlist);
    // Of some of a netlist's atoms, such as those of one partition, without a netlist that lists them.
    explicit CUT_RPT_ATOM_STATS(std::span<const CDB_ATOM_NODE* const> atoms);

    // Lookup tables of the design: neither the router's wires nor LUT RAM.
    int get_lut_count() const { return m_luts; }
    int get_nlut_count(int inputs) const { return m_luts_by_inputs.at(inputs); }
    int get_nlut_count_up_to(int inputs) const;
    int get_wire_lut_count() const { return m_wire_luts; }
    int get_lutram_count() const { return m_lutrams; }
    // LUT RAM cells with exactly that many address bits, and with at most that many.
    int get_lutram_depth_count(int address_bits) const;
    int get_lutram_depth_count_up_to(int address_bits) const;
    int get_total_used_alut_count() const { return m_luts + m_lutrams + m_lutreg_dffs; }

    int get_normal_mode_lut_count() const { return m_luts - m_extended - m_arithmetic - m_shared_arithmetic; }
    int get_extended_mode_lut_count() const { return m_extended; }
    int get_arithmetic_mode_lut_count() const { return m_arithmetic; }
    int get_shared_arithmetic_mode_lut_count() const { return m_shared_arithmetic; }

    int get_dff_count() const { return m_lab_dffs + m_lutreg_dffs + m_io_dffs; }
    int get_lab_dff_count() const { return m_lab_dffs; }
    int get_io_dff_count() const { return m_io_dffs; }
    // Registers that are built from the lookup tables of a module.
    int get_lutreg_dff_count() const { return m_lutreg_dffs; }
    int get_design_lab_ff_count() const { return m_lab_dffs - m_router_dffs; }
    int get_router_duplicated_lab_ff_count() const { return m_router_dffs; }

    // What one atom adds to the counts.
    struct ATOM_COUNTS;

private:
    void add(const ATOM_COUNTS& atom);
    // Kept apart from the others, which every atom adds to: designs have few LUT RAMs.
    void count_lutram(int address_bits);

    std::array<int, k_max_lut_inputs + 1> m_luts_by_inputs{};
    std::map<int, int> m_lutrams_by_address_bits;
    int m_luts = 0, m_wire_luts = 0, m_lutrams = 0;
    int m_extended = 0, m_arithmetic = 0, m_shared_arithmetic = 0;
    int m_lab_dffs = 0, m_io_dffs = 0, m_lutreg_dffs = 0, m_router_dffs = 0;
};

// A half of a logic module. LABs are numbered in any way that tells them apart.
struct CUT_RPT_LOGIC_SLOT {
    int lab = 0;
    int module = 0;
    int half = 0;

    auto operator<=>(const CUT_RPT_LOGIC_SLOT&) const = default;
};

namespace cut_rpt_slot_sort {

constexpr int k_most_digit_bits = 16;

// The offsets of a field's values from the least of them, and how far they reach.
struct FIELD_RANGE {
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    std::int64_t most = std::numeric_limits<std::int64_t>::min();

    void add(int value)
    {
        least = std::min<std::int64_t>(least, value);
        most = std::max<std::int64_t>(most, value);
    }
    std::uint64_t offset(int value) const { return static_cast<std::uint64_t>(value - least); }
    std::uint64_t reach() const { return static_cast<std::uint64_t>(most - least); } // the greatest offset
};

// An item's key, with its place among the items.
struct KEYED {
    std::uint64_t key;
    std::size_t item;
};

// Orders the keys stably, each at most `reach`, in passes that count one digit each, from the lowest. The digits are
// as narrow as the passes allow, so that keys of few values take one pass over few counters.
inline void stable_sort_keys(std::vector<KEYED>& keys, std::uint64_t reach)
{
    const int bits = std::bit_width(reach);
    if (bits == 0)
        return;
    const int passes = (bits + k_most_digit_bits - 1) / k_most_digit_bits;
    const int digit_bits = (bits + passes - 1) / passes;
    const std::uint64_t mask = (std::uint64_t{1} << digit_bits) - 1;
    std::vector<std::size_t> starts((std::size_t{1} << digit_bits) + 1);
    std::vector<KEYED> room(keys.size());
    for (int shift = 0; shift < bits; shift += digit_bits) {
        std::ranges::fill(starts, 0);
        for (const KEYED& keyed : keys)
            ++starts[(keyed.key >> shift & mask) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const KEYED& keyed : keys)
            room[starts[keyed.key >> shift & mask]++] = keyed;
        keys.swap(room);
    }
}

} // namespace cut_rpt_slot_sort

// Puts the items in the order of their slots, keeping the order of those of one slot, in time that grows with their
// count. The slot's offsets from the least LAB, module and half make one key, in the order of the slots, which is
// worked out once for each item; the keys, with the items' places, are counted into order a digit at a time from the
// lowest, each pass with as many counters as the keys need, and the items are then moved once. A key that would take
// more than 64 bits is sorted by module and half first, then by LAB. A sort by comparisons grew faster than the
// design and reached its items in no order, and sorting the few items of each LAB by inserting them moved each one
// along its LAB.
template <class ITEM, class SLOT_OF>
void cut_rpt_stable_sort_by_slot(std::vector<ITEM>& items, SLOT_OF slot_of)
{
    constexpr std::size_t k_fewest_items_to_count = 1024; // fewer are sorted as they stand
    const auto by_slot = [&](const ITEM& item) -> const CUT_RPT_LOGIC_SLOT& { return std::invoke(slot_of, item); };
    if (items.size() < k_fewest_items_to_count) {
        std::ranges::stable_sort(items, std::less(), by_slot);
        return;
    }
    cut_rpt_slot_sort::FIELD_RANGE labs, modules, halves;
    for (const ITEM& item : items) {
        const CUT_RPT_LOGIC_SLOT& slot = by_slot(item);
        labs.add(slot.lab);
        modules.add(slot.module);
        halves.add(slot.half);
    }
    // Each offset is below 2^32, so the module and the half make one key of 64 bits in the order of the pair.
    const std::uint64_t halves_per_module = halves.reach() + 1;
    const std::uint64_t within_reach = modules.reach() * halves_per_module + halves.reach();
    const auto within_lab = [&](const CUT_RPT_LOGIC_SLOT& slot) {
        return modules.offset(slot.module) * halves_per_module + halves.offset(slot.half);
    };
    const int within_bits = std::bit_width(within_reach);
    std::vector<cut_rpt_slot_sort::KEYED> keys(items.size());
    const auto sort_by = [&](std::uint64_t reach, auto key_of) {
        for (cut_rpt_slot_sort::KEYED& keyed : keys)
            keyed.key = key_of(by_slot(items[keyed.item]));
        cut_rpt_slot_sort::stable_sort_keys(keys, reach);
    };
    for (std::size_t item = 0; item < items.size(); ++item)
        keys[item].item = item;
    if (within_bits + std::bit_width(labs.reach()) <= std::numeric_limits<std::uint64_t>::digits) {
        // Where the module and the half take all 64 bits, the items lie in one LAB, and the shift by 64, which the
        // language leaves undefined, is not made.
        const bool one_lab = within_bits == std::numeric_limits<std::uint64_t>::digits;
        sort_by((one_lab ? 0 : labs.reach() << within_bits) | within_reach, [&](const CUT_RPT_LOGIC_SLOT& slot) {
            return (one_lab ? 0 : labs.offset(slot.lab) << within_bits) | within_lab(slot);
        });
    } else {
        sort_by(within_reach, within_lab);
        sort_by(labs.reach(), [&](const CUT_RPT_LOGIC_SLOT& slot) { return labs.offset(slot.lab); });
    }
    std::vector<ITEM> sorted;
    sorted.reserve(items.size());
    for (const cut_rpt_slot_sort::KEYED& keyed : keys)
        sorted.push_back(items[keyed.item]);
    items.swap(sorted);
}

// The slot of each lookup table, LUT RAM and core register of a netlist on the current device.
class CUT_RPT_ATOM_LOCATIONS {
public:
    using SLOTS_BY_ATOM_ID = std::unordered_map<int, CUT_RPT_LOGIC_SLOT>;

    explicit CUT_RPT_ATOM_LOCATIONS(const CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}

    void get_locations_from_placed_netlist();
    void get_locations_from_clustered_netlist();
    // Packs as tightly as the device allows, with each register beside the lookup table that feeds it.
    void generate_fake_locations_for_estimation();
    // The first of the three that there is data for.
    void get_best_locations(bool is_placed);

    // Nothing for an atom that has no slot.
    std::optional<CUT_RPT_LOGIC_SLOT> get_slot(const CDB_ATOM_NODE* atom) const;

    // A clusterer leaves its result here, so that a fit which fails before placement can still be reported.
    static void store_clustered_block_locations(SLOTS_BY_ATOM_ID slots, bool from_pre_checker);
    static bool did_clustering_store_block_locations();
    static bool did_clustering_store_block_locations_come_from_pre_checker();

private:
    void clear_slots();
    void set_slot(int atom_id, CUT_RPT_LOGIC_SLOT slot);
    bool has_slot(int atom_id) const;

    const CDB_ATOM_NETLIST* m_netlist;
    CDB_ATOM_MAP<std::optional<CUT_RPT_LOGIC_SLOT>> m_slots; // by atom id
};

// The best locations of a netlist's logic, which several panels of the reports ask and whose finding reads where
// every atom lies. While a memo stands, the locations of a netlist are kept from the first panel that asks them, for
// the same answer of whether it is placed, until a netlist is edited. Nothing may move an atom, or change what it
// holds or whether a register is secondary, while a memo stands.
// Memos nest: the innermost keeps.
class CUT_RPT_ATOM_LOCATIONS_MEMO {
public:
    CUT_RPT_ATOM_LOCATIONS_MEMO();
    ~CUT_RPT_ATOM_LOCATIONS_MEMO();
    CUT_RPT_ATOM_LOCATIONS_MEMO(const CUT_RPT_ATOM_LOCATIONS_MEMO&) = delete;
    CUT_RPT_ATOM_LOCATIONS_MEMO& operator=(const CUT_RPT_ATOM_LOCATIONS_MEMO&) = delete;

    /// CUT_RPT_ATOM_LOCATIONS::get_best_locations() of the netlist, made afresh without a memo.
    static std::shared_ptr<const CUT_RPT_ATOM_LOCATIONS> best_locations(const CDB_ATOM_NETLIST* netlist,
                                                                        bool is_placed);

    // The placed logic of the whole netlist, in the order of the slots, which the counts of its parts pick from.
    struct NETLIST_LOGIC;
    /// The placed logic of the netlist whose locations these are, while the innermost memo keeps them; null otherwise.
    /// The panels change no atom's kind, so it is found once for them all.
    static const NETLIST_LOGIC* netlist_logic(const CUT_RPT_ATOM_LOCATIONS& locations);

    // An atom that has a slot, with its slot.
    struct PLACED_ATOM {
        const CDB_ATOM_NODE* atom;
        CUT_RPT_LOGIC_SLOT slot;
    };
    /// The atoms of the netlist that have a slot among these locations, in the order of their slots and, within a
    /// slot, in the netlist's order, where the innermost memo keeps the placed logic of the netlist as found from them:
    /// the panels that come after the summary find them so without a sort of their own. None otherwise.
    static std::optional<std::vector<PLACED_ATOM>> found_atoms_by_slot(const CUT_RPT_ATOM_LOCATIONS& locations,
                                                                       const CDB_ATOM_NETLIST& netlist);

    // What each atom of a netlist adds to its plain counts (CUT_RPT_ATOM_STATS), kept from the count of the whole
    // netlist while the innermost memo keeps, until a netlist is edited: the counts of its parts, such as those of each
    // partition, look the atoms up rather than read each one again.
    struct NETLIST_COUNTS;
    static bool stands() { return s_memo != nullptr; }
    /// Keeps the counts of the netlist's atoms in the innermost memo, which must stand.
    static void keep_counts(std::shared_ptr<const NETLIST_COUNTS> counts);
    /// The counts that the innermost memo keeps, while no netlist has been edited since; null otherwise.
    static const NETLIST_COUNTS* kept_counts();

private:
    bool holds(const CDB_ATOM_NETLIST* netlist, bool is_placed) const;

    inline static CUT_RPT_ATOM_LOCATIONS_MEMO* s_memo = nullptr;

    std::shared_ptr<const CUT_RPT_ATOM_LOCATIONS> m_locations;
    std::shared_ptr<const NETLIST_LOGIC> m_logic; // of m_locations, found when first asked
    std::shared_ptr<const NETLIST_COUNTS> m_counts;
    const CDB_ATOM_NETLIST* m_netlist = nullptr;
    bool m_is_placed = false;
    std::uint64_t m_netlist_changes = 0;
    CUT_RPT_ATOM_LOCATIONS_MEMO* m_outer;
};

// Used modules or halves, by what they hold.
struct CUT_RPT_FILL_COUNT {
    int comb_only = 0;
    int reg_only = 0;
    int comb_with_reg = 0;
    int memory = 0;

    int total() const { return comb_only + reg_only + comb_with_reg + memory; }
};

class CUT_RPT_ALE_COUNT {
public:
    // The netlist may be a part of the one that the locations were taken from.
    void update_ale_counts_from_placement(const CDB_ATOM_NETLIST* netlist, const CUT_RPT_ATOM_LOCATIONS& locations);
    void update_ale_counts_from_placement(std::span<const CDB_ATOM_NODE* const> atoms,
                                          const CUT_RPT_ATOM_LOCATIONS& locations);
    // Records on each register whether it is a secondary one, so that the counts of the parts of a design add up.
    static void mark_secondary_registers(const CDB_ATOM_NETLIST* netlist, const CUT_RPT_ATOM_LOCATIONS& locations);

    const CUT_RPT_FILL_COUNT& get_ales() const { return m_ales; }
    int get_ale_count() const { return m_ales.total(); }
    int get_half_ale_count() const { return m_halves.total(); }
    // LUT RAM counts as combinational here.
    int get_comb_only_half_ale_count() const { return m_halves.comb_only + m_halves.memory; }
    int get_reg_only_half_ale_count() const { return m_halves.reg_only; }
    int get_comb_with_reg_half_ale_count() const { return m_halves.comb_with_reg; }
    int get_logic_lab_count() const { return m_labs.total() - m_labs.memory; }
    int get_memory_lab_count() const { return m_labs.memory; }
    // The first register of a half is primary; of a module, where a half has only one.
    int get_primary_register_count() const { return m_primary_registers; }
    int get_secondary_register_count() const { return m_secondary_registers; }

private:
    template <class ATOMS>
    void count_placed(const ATOMS& atoms, std::size_t count, const CUT_RPT_ATOM_LOCATIONS& locations);

    CUT_RPT_FILL_COUNT m_halves, m_ales, m_labs;
    int m_primary_registers = 0;
    int m_secondary_registers = 0;
};

// In halves of modules.
struct CUT_ALE_UTILIZATION_STATISTICS {
    int needed = 0;
    int unavailable = 0; // the sum of the causes below
    int memory_labs = 0;
    int partial_logic = 0;
    int unpartnered_7_luts = 0;
    int unpartnered_6_luts = 0;
    int unpartnered_5_luts = 0;
    int lab_wide_signal_conflicts = 0;
    int lab_input_limits = 0;
    int virtual_ios = 0;
    int location_constrained = 0;
    int miscellaneous_conflicts = 0;
    int recoverable = 0; // by denser packing; zero or negative
};

// In whole modules.
struct CUT_RPT_LOGIC_UTILIZATION {
    void collect_counts(const CUT_RPT_ALE_COUNT& ale_count, const CUT_ALE_UTILIZATION_STATISTICS& statistics);

    int final_alms = 0;
    int lut_and_register_alms = 0;
    int lut_only_alms = 0;
    int register_only_alms = 0;
    int memory_alms = 0;
    int unavailable_alms = 0;
    int location_constrained_alms = 0;
    int lab_wide_signal_conflict_alms = 0;
    int lab_input_limit_alms = 0;
    int virtual_io_alms = 0;
    int recoverable_alms = 0;
    int needed_alms = 0;
};

// Keeps what a clusterer has said about the room that its packing wastes. Until one has, none is wasted.
class CUT_RPT_WHITESPACE {
public:
    enum DIFFICULTY : int { LOW = 0, MEDIUM = 1, HIGH = 2, NO_FIT = 3 };

    // `losses` gives the causes and what is recoverable; the two sums are computed here.
    void store_logic_utilization_statistics(const CUT_ALE_UTILIZATION_STATISTICS& losses, DIFFICULTY difficulty);
    // Also forgets the clusterer's locations.
    void invalidate_stored_logic_utilization_statistics();

    DIFFICULTY get_clustering_difficulty_of_atoms() const { return m_difficulty; }
    // A design that the clusterer could not fit has nothing to recover. Losses are known only for the whole design.
    CUT_ALE_UTILIZATION_STATISTICS get_logic_utilization_stats(const CUT_RPT_ALE_COUNT& ale_count,
                                                               bool no_fit_from_clusterer,
                                                               bool is_part_of_design) const;
    // Posts information messages that say how full the LABs are.
    void print_detailed_packing_details(const CDB_ATOM_NETLIST* netlist, bool is_placed) const;

private:
    CUT_ALE_UTILIZATION_STATISTICS m_losses;
    DIFFICULTY m_difficulty = LOW;
};

extern CUT_RPT_WHITESPACE cut_rpt_whitespace_tracker;
