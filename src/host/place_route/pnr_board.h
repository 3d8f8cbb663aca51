// Which cluster lies in which block, and whether that is legal.
#pragma once

#include "host/place_route/pnr_design.h"

class PNR_BOARD {
public:
    explicit PNR_BOARD(const PNR_DESIGN& design);

    int block_of(int cluster) const { return m_block_of[cluster]; }
    int cluster_in(int block) const { return m_cluster_in[block]; }

    // Whether the cluster's constraints and I/O standard allow the block, whoever lies there now.
    bool suits(int cluster, int block) const;
    // The block must be free.
    void put(int cluster, int block);
    void lift(int cluster);
    // No clock region has more global signals than it can take, and no bank more than one VCCIO.
    bool is_within_capacity() const { return m_clocks.excess == 0 && m_supplies.excess == 0; }
    // The blocks of a macro that starts at `first`; false when they run out.
    bool list_blocks(const PNR_MACRO& macro, int first, std::vector<int>* blocks) const;

    // A clock pin that is free to go anywhere goes to a dedicated clock pad while one is free.
    bool is_clock_pin_on_clock_pad(int cluster) const;

    // Gives every cluster a legal block, the hardest first; answers why not.
    std::string place_all(unsigned seed);
    // The last failure of place_all was for blocks that others take, not for a place that the device lacks, so that
    // tighter packing may leave room.
    bool lacked_free_blocks() const { return m_lacked_free_blocks; }

private:
    // Areas, each of which can take a limited number of different things.
    struct SHARED_RESOURCE {
        std::vector<int> capacities;
        int kinds_of_things = 0;
        std::vector<int> users = {};    // by area and thing
        std::vector<int> distinct = {}; // by area
        int in_use = 0;
        int excess = 0;

        SHARED_RESOURCE(std::vector<int> area_capacities, int things);
        void change(int area, int thing, int step);
    };

    // Why a macro cannot lie somewhere, in the order in which that is found out.
    enum class OBSTACLE { NO_BLOCK, UNSUITABLE_PAD, OCCUPIED, BANK_VOLTAGE, CLOCK_CAPACITY, NONE };

    // The blocks of a kind that lie in one clock region and one bank, and so bring the same new clocks and voltages,
    // by their places in the kind's list, in its order. A block that place_all takes stays taken while it runs, so each
    // place points past the taken places that follow it, to the next one that may be free.
    struct LIKE_BLOCKS {
        std::vector<int> places;
        std::vector<int> blocks;    // by index in `places`
        std::vector<int> next_free; // by index in `places`, and one past the end
    };
    struct FOUND_BLOCK {
        int index; // in LIKE_BLOCKS::places
        int block;
    };

    void count_use(int cluster, int block, int step);
    int uses() const { return m_clocks.in_use + m_supplies.in_use; }
    OBSTACLE capacity_obstacle() const;
    std::vector<int> hardest_first() const;
    OBSTACLE place_macro(const PNR_MACRO& macro, unsigned random);
    OBSTACLE place_on_candidates(const PNR_MACRO& macro, const std::vector<int>& candidates, unsigned random);
    std::vector<LIKE_BLOCKS>& like_blocks_of(int kind);
    // The first free block of the group at an index in [from, end) that suits the cluster; `end` when there is none.
    FOUND_BLOCK find_free(LIKE_BLOCKS& group, int cluster, int from, int end);
    int find_block_of_kind(int cluster, std::size_t start);
    bool seeks_clock_pad(int cluster) const;
    OBSTACLE try_blocks(const PNR_MACRO& macro, const std::vector<int>& blocks, int* new_uses);
    std::string explain(const PNR_MACRO& macro, OBSTACLE obstacle) const;

    const PNR_DESIGN& m_design;
    const std::vector<PNR_BLOCK>& m_blocks;
    std::vector<int> m_block_of;
    std::vector<int> m_cluster_in;
    std::vector<int> m_vccio_of; // by cluster
    SHARED_RESOURCE m_clocks;
    SHARED_RESOURCE m_supplies;
    std::vector<bool> m_is_clock_pin;                    // by cluster
    std::vector<std::vector<LIKE_BLOCKS>> m_like_blocks; // by kind, while place_all runs, made when first needed
    bool m_lacked_free_blocks = false;
};
