// What a fit of design partitions found of an earlier compile's routing and of the logic that it could hide, for the
// usage data of the run. A value stays until a fit sets it again.
#pragma once

#include <array>
#include <vector>

class CUT_TV2_ZIC_INFO {
public:
    enum BOOL_ITEM : int {
        HAS_HARD_BLOCK_PARTITION = 0, ///< an atom of a hard-block partition was seen
        NUM_BOOL_ITEMS
    };
    enum INT_ITEM : int {
        // The empty-partition flow's measures: the shares of the design kept visible before and after the hide set was
        // chosen and the share of the visible logic's room that hidden logic takes, in percent; and the fullness of
        // the room that remains.
        EMPTY_INITIAL_KEEP_PERCENTAGE = 0,
        EMPTY_FINAL_KEEP_PERCENTAGE = 1,
        EMPTY_FULLNESS = 2,
        EMPTY_UNFLOORPLANNED_PERCENTAGE = 3,
        TOTAL_PLLS = 4,
        TOTAL_CLKBUFS = 5,
        MOVED_PLLS = 6,    ///< whose earlier routing does not fit where they stand now
        MOVED_CLKBUFS = 7, ///< the same of the clock buffers
        NUM_INT_ITEMS
    };
    enum PARTITION_ITEM : int {
        NODES = 0,
        NODES_WITH_PLACEMENT = 1,
        LOGIC_ELEMENTS = 2,
        DSP_BLOCKS = 3,
        MEMORY_BLOCKS = 4,
        NUM_PARTITION_ITEMS
    };

    static CUT_TV2_ZIC_INFO* get_instance();

    void set_bool(BOOL_ITEM item, bool value) { m_bools.at(item) = value; }
    bool get_bool(BOOL_ITEM item) const { return m_bools.at(item); }
    void set_int(INT_ITEM item, int value) { m_ints.at(item) = value; }
    int get_int(INT_ITEM item) const { return m_ints.at(item); }
    /// The partitions below the new count keep their values; new ones start at 0.
    void set_num_partitions(int count) { m_partitions.resize(static_cast<std::size_t>(count)); }
    int get_num_partitions() const { return static_cast<int>(m_partitions.size()); }
    void set_partition_int(int partition, PARTITION_ITEM item, int value)
    {
        m_partitions.at(static_cast<std::size_t>(partition)).at(item) = value;
    }
    int get_partition_int(int partition, PARTITION_ITEM item) const
    {
        return m_partitions.at(static_cast<std::size_t>(partition)).at(item);
    }

private:
    std::array<bool, NUM_BOOL_ITEMS> m_bools{};
    std::array<int, NUM_INT_ITEMS> m_ints{};
    std::vector<std::array<int, NUM_PARTITION_ITEMS>> m_partitions;
};
