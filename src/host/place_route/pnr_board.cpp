/*
 * Places the clusters of a design on the blocks of the device, so that every clock region stays
 * within its clock capacity and every bank within one supply voltage. place_all takes the macros
 * hardest first and hands each to place_macro, which picks the candidate blocks and leaves the
 * choice to place_on_candidates. Changes of position go through put and lift, which keep the two
 * maps between clusters and blocks in step with the usage counts. A position is tried by counting
 * it in, reading whether an area is over its capacity, and counting it out again. The first macro
 * that finds no position ends the run, and explain turns its obstacle into the message returned.
 */
#include "host/place_route/pnr_board.h"

#include "host/place_route/pnr_connections.h"

#include "platform/base/random.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dstr_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>

// The sizes of `users` and `distinct` come from the member `capacities`, since the parameter has
// been moved from. That member has to be declared ahead of them.
PNR_BOARD::SHARED_RESOURCE::SHARED_RESOURCE(std::vector<int> area_capacities, int things)
    : capacities(std::move(area_capacities)), kinds_of_things(things), users(capacities.size() * things),
      distinct(capacities.size())
{}

// Counts users for each pair of area and thing, and touches the totals only when a thing gets its
// first user in an area or loses its last. `step` must be 1 or -1, because it is also added to the
// totals. With capacity 1 and one thing in use, a second thing makes `distinct` 2 and `excess` 1;
// another user of that second thing returns early.
void PNR_BOARD::SHARED_RESOURCE::change(int area, int thing, int step)
{
    int& count = users[area * kinds_of_things + thing];
    const bool was_used = count > 0;
    count += step;
    if (was_used == (count > 0))
        return;
    // `excess` is the number of areas over capacity, not the sum of their overruns: the area's old
    // verdict is taken out here and its new one added after the change.
    excess -= distinct[area] > capacities[area];
    distinct[area] += step;
    in_use += step;
    excess += distinct[area] > capacities[area];
}

PNR_BOARD::PNR_BOARD(const PNR_DESIGN& design)
    : m_design(design), m_blocks(design.fabric.blocks()), m_block_of(design.clusters.size(), PNR_NONE),
      m_cluster_in(m_blocks.size(), PNR_NONE), m_clocks(design.fabric.clock_capacities(), design.global_signal_count),
      m_supplies(std::vector(design.fabric.device().get_pad_info()->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT), 1),
                 DEV_VOLTAGE_MAX)
{
    // Both lists get one entry for each cluster in the order of the design, so a cluster's index
    // serves for them too.
    for (const PNR_CLUSTER& cluster : design.clusters) {
        const DEV_IO_STANDARD_DESC* standard =
            design.fabric.device().get_pad_info()->get_default_desc_for_io_standard(cluster.io_standard);
        m_vccio_of.push_back(standard ? standard->get_voltage_enum() : DEV_VOLTAGE_INVALID);
        m_is_clock_pin.push_back(std::ranges::any_of(cluster.atoms, [&](int atom) {
            return atom != PNR_NONE && design.atoms[atom].node && pnr_is_clock_pin(design.atoms[atom].node);
        }));
    }
}

// A cluster with a fixed block has no choice of pad, so it seeks none.
bool PNR_BOARD::seeks_clock_pad(int cluster) const
{
    return m_is_clock_pin[cluster] && m_design.clusters[cluster].fixed_block == PNR_NONE;
}

bool PNR_BOARD::is_clock_pin_on_clock_pad(int cluster) const
{
    const int block = m_block_of[cluster];
    const DEV_PAD* pad = block == PNR_NONE ? nullptr : m_blocks[block].pad;
    return m_is_clock_pin[cluster] && pad && pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD);
}

// Tells whether the block could hold the cluster at all; whether it is occupied and whether
// capacities would be exceeded is left to the callers.
bool PNR_BOARD::suits(int index, int block_index) const
{
    const PNR_CLUSTER& cluster = m_design.clusters[index];
    const PNR_BLOCK& block = m_blocks[block_index];
    // A fixed block takes the place of the area and region tests, but a pad must still pass the
    // test below.
    if (cluster.fixed_block != PNR_NONE ? cluster.fixed_block != block_index
                                        : !m_design.allows(cluster.area, cluster.region, block))
        return false;
    return !block.pad || (pnr_is_user_io(*block.pad) && (cluster.io_standard == DEV_IO_STANDARD_INVALID ||
                                                         block.pad->get_io_standard_desc_by_enum(cluster.io_standard)));
}

// Checks neither occupancy nor capacity. The block must be free and the cluster unplaced, or the
// maps stop mirroring each other; exceeding a capacity is allowed, and shows in the counts.
void PNR_BOARD::put(int cluster, int block)
{
    m_block_of[cluster] = block;
    m_cluster_in[block] = cluster;
    count_use(cluster, block, 1);
}

// The cluster must be on a block, since that block is used as an index.
void PNR_BOARD::lift(int cluster)
{
    const int block = std::exchange(m_block_of[cluster], PNR_NONE);
    m_cluster_in[block] = PNR_NONE;
    count_use(cluster, block, -1);
}

// Changes the counts alone and leaves the maps as they are, so that find_block_of_kind can use it
// to probe a block without putting anything there. A cluster without a known voltage puts no
// demand on its bank.
void PNR_BOARD::count_use(int cluster, int index, int step)
{
    const PNR_BLOCK& block = m_blocks[index];
    if (block.clock_region != PNR_NONE)
        for (const int signal : m_design.clusters[cluster].global_signals)
            m_clocks.change(block.clock_region, signal, step);
    if (block.bank != PNR_NONE && m_vccio_of[cluster] != DEV_VOLTAGE_INVALID)
        m_supplies.change(block.bank, m_vccio_of[cluster], step);
}

// Follows the chain of `next` from the first block. It returns false when the chain ends too soon:
// a macro of 3 on a block with one successor gets 2 blocks, which the caller must not use.
bool PNR_BOARD::list_blocks(const PNR_MACRO& macro, int first, std::vector<int>* blocks) const
{
    blocks->clear();
    for (int block = first; block != PNR_NONE && blocks->size() < macro.size(); block = m_blocks[block].next)
        blocks->push_back(block);
    return blocks->size() == macro.size();
}

std::string PNR_BOARD::place_all(unsigned seed)
{
    // One empty entry for each kind, which like_blocks_of fills when the kind is first needed.
    m_like_blocks.assign(m_design.fabric.kinds().size(), {});
    std::string failure;
    GEN_RAND random(seed);
    for (const int macro : hardest_first()) {
        if (const OBSTACLE obstacle = place_macro(m_design.macros[macro], random.get_rand());
            obstacle != OBSTACLE::NONE) {
            // Packing changes neither the height of a chain nor the blocks, pads and banks of the device.
            m_lacked_free_blocks = obstacle == OBSTACLE::OCCUPIED || obstacle == OBSTACLE::CLOCK_CAPACITY;
            failure = explain(m_design.macros[macro], obstacle);
            break;
        }
    }
    // Blocks are lifted again from now on.
    m_like_blocks.clear();
    return failure;
}

// Clusters with the same clocks and voltage follow each other, so that they fill an area before they open another.
std::vector<int> PNR_BOARD::hardest_first() const
{
    // Sorts by room to move: fixed macros get 0, and a single cluster with an area 2 wide and 3
    // high gets 6, a chain of 4 with that area 12. Ties go to the longer macro, then by voltage,
    // then to the one with more global signals. The sizes are signed because negating an unsigned
    // 0 would put an empty list first instead of last.
    std::vector<int> order(m_design.macros.size());
    std::iota(order.begin(), order.end(), 0);
    const GEN_RECT grid = m_design.fabric.grid();
    std::ranges::stable_sort(order, {}, [&](int index) {
        const PNR_MACRO& macro = m_design.macros[index];
        const PNR_CLUSTER& head = m_design.clusters[macro.front()];
        const GEN_RECT area = pnr_intersect(head.area, grid);
        const bool is_fixed = head.fixed_block != PNR_NONE || m_design.clusters[macro.back()].fixed_block != PNR_NONE;
        // The key holds the cluster's global signals by reference: a sort compares keys many times a macro.
        return std::make_tuple(is_fixed ? 0 : area.width * (area.height + std::ssize(macro) - 1), -std::ssize(macro),
                               m_vccio_of[macro.front()], -std::ssize(head.global_signals),
                               std::cref(head.global_signals));
    });
    return order;
}

// Looks at the fixed block of the head only. Where just a later cluster of a chain is fixed, the
// scan runs over all blocks of the kind, and suits turns down each start that would put that
// cluster elsewhere.
PNR_BOARD::OBSTACLE PNR_BOARD::place_macro(const PNR_MACRO& macro, unsigned random)
{
    const PNR_CLUSTER& head = m_design.clusters[macro.front()];
    if (head.fixed_block != PNR_NONE)
        return place_on_candidates(macro, {head.fixed_block}, random);
    const std::vector<int>& blocks = m_design.fabric.kinds()[head.kind].blocks;
    // Clock pads are a preference: when none of them works, that obstacle is dropped and the whole
    // kind is tried.
    if (macro.size() == 1 && seeks_clock_pad(macro.front())) {
        std::vector<int> clock_pads;
        std::ranges::copy_if(blocks, std::back_inserter(clock_pads), [&](int block) {
            return m_blocks[block].pad && m_blocks[block].pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD);
        });
        // An empty list must not be passed on for a single cluster, as the start is taken modulo
        // its size.
        if (!clock_pads.empty() && place_on_candidates(macro, clock_pads, random) == OBSTACLE::NONE)
            return OBSTACLE::NONE;
    }
    return place_on_candidates(macro, blocks, random);
}

// Takes the free position that brings the fewest new clocks and voltages into an area.
PNR_BOARD::OBSTACLE PNR_BOARD::place_on_candidates(const PNR_MACRO& macro, const std::vector<int>& candidates,
                                                   unsigned random)
{
    // Long macros are stacked from one end, because scattered ones would leave only short gaps.
    const std::size_t start = macro.size() > 1 ? 0 : random % candidates.size();
    // Compares addresses, not contents: the groups of like blocks cover exactly the kind's whole
    // list, so a list of clock pads or a fixed block takes the scan instead.
    if (macro.size() == 1 && &candidates == &m_design.fabric.kinds()[m_design.clusters[macro.front()].kind].blocks) {
        if (const int block = find_block_of_kind(macro.front(), start); block != PNR_NONE) {
            put(macro.front(), block);
            return OBSTACLE::NONE;
        }
        // The scan below finds nothing either, and tells why.
    }

    // The highest obstacle met is returned, so the order of the enumerators matters. NONE has to
    // rank above the others, because one good position makes the search a success whatever the
    // other candidates met.
    OBSTACLE furthest = OBSTACLE::NO_BLOCK;
    std::vector<int> blocks, best;
    int fewest_uses = std::numeric_limits<int>::max();
    // Goes round the list once: with 5 candidates and start 3 it visits 3, 4, 0, 1, 2. A position
    // without new uses can't be bettered and ends the scan.
    for (std::size_t i = 0; i < candidates.size() && fewest_uses > 0; ++i) {
        const int first = candidates[(start + i) % candidates.size()];
        if (!list_blocks(macro, first, &blocks)) {
            if (m_blocks[first].pad)
                furthest = std::max(furthest, OBSTACLE::UNSUITABLE_PAD);
            continue;
        }
        int new_uses = 0;
        const OBSTACLE obstacle = try_blocks(macro, blocks, &new_uses);
        furthest = std::max(furthest, obstacle);
        // Strictly fewer, so that of equal positions the first one met wins; find_block_of_kind
        // follows the same rule.
        if (obstacle == OBSTACLE::NONE && new_uses < fewest_uses) {
            fewest_uses = new_uses;
            best = blocks;
        }
    }
    for (std::size_t i = 0; i < best.size(); ++i)
        put(macro[i], best[i]);
    return furthest;
}

// The block that the scan of the kind's list from `start` in place_on_candidates takes, found without looking at
// each block in between: of the free blocks that suit the cluster and bring the fewest new clocks and voltages, the
// first from `start` on. PNR_NONE when there is none.
int PNR_BOARD::find_block_of_kind(int cluster, std::size_t start)
{
    const int count = static_cast<int>(m_design.fabric.kinds()[m_design.clusters[cluster].kind].blocks.size());
    const int first = static_cast<int>(start);
    int fewest_uses = std::numeric_limits<int>::max();
    int nearest = std::numeric_limits<int>::max(); // places after `first`, going round the end of the list
    int best = PNR_NONE;
    for (LIKE_BLOCKS& group : like_blocks_of(m_design.clusters[cluster].kind)) {
        // Every block of the group counts alike.
        const int uses_before = uses();
        // One block stands for its group, as its members share clock region and bank. The probe
        // must be undone before the next group is measured.
        count_use(cluster, group.blocks.front(), 1);
        const int new_uses = uses() - uses_before;
        const OBSTACLE obstacle = capacity_obstacle();
        count_use(cluster, group.blocks.front(), -1);
        if (obstacle != OBSTACLE::NONE || new_uses > fewest_uses)
            continue;

        const int size = static_cast<int>(group.places.size());
        // `places` is in ascending order, which the binary search needs. The group is searched
        // from `split` to its end, then from its beginning to `split`. With 10 blocks in the kind,
        // `first` 7 and places 2, 5 and 8, place 8 is 1 away; if it is taken, place 2 follows at 2
        // + 10 - 7 = 5.
        const int split = static_cast<int>(std::ranges::lower_bound(group.places, first) - group.places.begin());
        FOUND_BLOCK found = find_free(group, cluster, split, size);
        int distance = found.index < size ? group.places[found.index] - first : 0;
        if (found.index == size) {
            found = find_free(group, cluster, 0, split);
            if (found.index == split)
                continue;
            distance = group.places[found.index] + count - first;
        }
        // Groups with more new uses were skipped above, so a nearer block wins only among equals.
        if (new_uses < fewest_uses || distance < nearest) {
            fewest_uses = new_uses;
            nearest = distance;
            best = found.block;
        }
    }
    return best;
}

// Built once for each kind and kept until place_all clears it. The groups don't depend on the
// cluster, so all clusters of the kind share them.
std::vector<PNR_BOARD::LIKE_BLOCKS>& PNR_BOARD::like_blocks_of(int kind)
{
    std::vector<LIKE_BLOCKS>& groups = m_like_blocks[kind];
    if (!groups.empty())
        return groups;
    const std::vector<int>& blocks = m_design.fabric.kinds()[kind].blocks;
    std::map<std::pair<int, int>, std::size_t> group_of; // by clock region and bank
    for (int place = 0; place < std::ssize(blocks); ++place) {
        const PNR_BLOCK& block = m_blocks[blocks[place]];
        // A new pair gets the index of the group about to be added, which is how the next test
        // recognizes it.
        const auto entry = group_of.try_emplace({block.clock_region, block.bank}, groups.size()).first;
        if (entry->second == groups.size())
            groups.emplace_back();
        groups[entry->second].places.push_back(place);
        groups[entry->second].blocks.push_back(blocks[place]);
    }
    for (LIKE_BLOCKS& group : groups) {
        // An entry that points to itself is not known to be occupied. The extra one at the end
        // stays that way, and stops every chain.
        group.next_free.resize(group.places.size() + 1);
        std::iota(group.next_free.begin(), group.next_free.end(), 0);
    }
    return groups;
}

// Returns the first free block that suits within [from, end), or `end` itself when there is none,
// even if the links lead past it. Links skip occupied blocks for good: once the first two of three
// are taken, 0 leads straight to 2. This holds only while no placed block is freed between calls;
// the trials of try_blocks are undone before the next call.
PNR_BOARD::FOUND_BLOCK PNR_BOARD::find_free(LIKE_BLOCKS& group, int cluster, int from, int end)
{
    std::vector<int>& next = group.next_free;
    for (int index = from;; ++index) {
        // Halving the path on the way keeps the chains short.
        while (next[index] != index)
            index = next[index] = next[next[index]];
        if (index >= end)
            return {end, PNR_NONE};
        const int block = group.blocks[index];
        // Only occupied blocks are linked past. One that merely doesn't suit this cluster may suit
        // the next.
        if (m_cluster_in[block] != PNR_NONE)
            next[index] = index + 1;
        else if (suits(cluster, block))
            return {index, block};
    }
}

PNR_BOARD::OBSTACLE PNR_BOARD::capacity_obstacle() const
{
    return m_supplies.excess ? OBSTACLE::BANK_VOLTAGE : m_clocks.excess ? OBSTACLE::CLOCK_CAPACITY : OBSTACLE::NONE;
}

// Tests the cheap conditions first and leaves the board as it found it. `new_uses` is set only if
// the trial is reached, so the caller reads it only after NONE.
PNR_BOARD::OBSTACLE PNR_BOARD::try_blocks(const PNR_MACRO& macro, const std::vector<int>& blocks, int* new_uses)
{
    for (std::size_t i = 0; i < macro.size(); ++i) {
        const PNR_BLOCK& block = m_blocks[blocks[i]];
        // A pad inside the cluster's area that refuses it is told apart from a block in the wrong
        // place, for the sake of the message.
        if (!suits(macro[i], blocks[i]))
            return block.pad && pnr_overlap(block.area, m_design.clusters[macro[i]].area) ? OBSTACLE::UNSUITABLE_PAD
                                                                                          : OBSTACLE::NO_BLOCK;
    }
    // Must come before the trial: put would overwrite the occupant's entry, and lift would then
    // leave the block marked free.
    if (std::ranges::any_of(blocks, [this](int block) { return m_cluster_in[block] != PNR_NONE; }))
        return OBSTACLE::OCCUPIED;

    // The whole macro is put down before counting, so that a clock shared by its clusters counts
    // once in each region: 4 clusters with one signal in one region make 1 new use.
    const int uses_before = uses();
    for (std::size_t i = 0; i < macro.size(); ++i)
        put(macro[i], blocks[i]);
    *new_uses = uses() - uses_before;
    // Has to be read before the clusters are lifted, which takes their uses out of the counts.
    const OBSTACLE obstacle = capacity_obstacle();
    for (const int cluster : macro)
        lift(cluster);
    return obstacle;
}

// Describes the macro by its first cluster. The place is named by the tightest constraint: the
// fixed block, then the region, then the area.
std::string PNR_BOARD::explain(const PNR_MACRO& macro, OBSTACLE obstacle) const
{
    const PNR_CLUSTER& cluster = m_design.clusters[macro.front()];
    const PNR_FABRIC& fabric = m_design.fabric;
    const std::string node = fmt::format("node \"{}\"", m_design.name_of(cluster));
    const std::string kind = fabric.name_of(fabric.kinds()[cluster.kind].element);
    const std::string standard = dstr_get_user_string(cluster.io_standard);
    const bool is_free = cluster.area.width == PNR_ANYWHERE.width;
    const std::string where = cluster.fixed_block != PNR_NONE ? "at " + fabric.name_of(m_blocks[cluster.fixed_block])
                              : cluster.region != PNR_NONE    ? fmt::format("in placement region \"{}\"",
                                                                            m_design.problem.regions[cluster.region]->name)
                              : is_free                       ? "on the device"
                                                              : "where it is assigned";
    // A macro with an I/O standard is not called a carry chain, even when it has several clusters.
    const std::string need =
        macro.size() > 1 && cluster.io_standard == DEV_IO_STANDARD_INVALID
            ? fmt::format("the carry chain of {} needs a column of {} locations", node, macro.size())
            : node + " needs a location";
    switch (obstacle) {
    case OBSTACLE::NO_BLOCK: return fmt::format("{} of type {}, but there is none {}", need, kind, where);
    case OBSTACLE::OCCUPIED: return fmt::format("{} of type {}, but none is left {}", need, kind, where);
    case OBSTACLE::UNSUITABLE_PAD:
        return fmt::format("no pad {} can take {} with I/O standard {}", where, node, standard);
    case OBSTACLE::BANK_VOLTAGE:
        return fmt::format("{} has I/O standard {}, but every free pad {} is in a bank with another VCCIO", node,
                           standard, where);
    default: return fmt::format("the clock regions {} can't take the global signals of {} as well", where, node);
    }
}
