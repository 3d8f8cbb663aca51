// The device as regions see it: a grid with at most one resource at each location.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"
#include "platform/project/tsu_region.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class DDKN_DIE_INFO;
class DEV_DEVICE;

/// A top-level block. All the locations of a large block give the same object.
struct TSU_CHIP_RESOURCE {
    DEV_ELEMENT_ENUM element;
    TSU_RECT box;

    bool is_multi_location() const { return box.width > 1 || box.height > 1; }
};

enum e_TSU_BLOCK_COUNT : int {
    TSU_LES_PER_LAB = 1,
    TSU_COMB_CELLS_PER_LAB = 2,
    TSU_LCELL_FFS_PER_LAB = 3,
    TSU_ELEMENTS_PER_DSP_BLOCK = 4,
    TSU_FFS_PER_LAB = 5,
    TSU_COMB_CELLS_PER_LOGIC_LAB = 7,
    TSU_COMB_CELLS_PER_MEMORY_LAB = 8,
    TSU_DSP_COUNTS_IN_ELEMENTS = 12, ///< 1 when DSP use is stated in elements instead of blocks
};

class TSU_CHIP_MAP {
public:
    /// The device must have a die with its graphs; the map keeps nothing of it.
    explicit TSU_CHIP_MAP(const DEV_DEVICE& device);
    static bool is_part_supported(DEV_PART_ENUM part);

    DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    /// Null for an empty location and outside the map. Of several blocks at one location it is the first.
    const TSU_CHIP_RESOURCE* get_resource(int x, int y) const;
    int get_block_count(e_TSU_BLOCK_COUNT kind) const;

private:
    void count_sub_blocks(const DEV_DEVICE& device, const DDKN_DIE_INFO& die);

    DEV_FAMILY_ENUM m_family;
    int m_width = 0;
    int m_height = 0;
    std::map<DEV_GLOBAL_ID, TSU_CHIP_RESOURCE> m_resources;
    std::vector<const TSU_CHIP_RESOURCE*> m_grid;
    std::map<e_TSU_BLOCK_COUNT, int> m_block_counts;
};

/// The part that the regions of a storage lie on.
class TSU_CHIP {
public:
    /// Null when the storage has no settings.
    static TSU_CHIP* get_instance(e_TSU_STORAGE_TYPE storage);

    DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    /// Built on the first request, for which the part becomes the current device unless it is; it lasts until the
    /// storage gets another part. Null for a part without a map.
    const TSU_CHIP_MAP* get_chip_map();

private:
    DEV_FAMILY_ENUM m_family = {};
    DEV_PART_ENUM m_part = DEV_PART_INVALID;
    std::unique_ptr<TSU_CHIP_MAP> m_chip_map;
    std::uint64_t m_run = 0; // the run that the map was made in (see cfg_read_once_generation)
};
