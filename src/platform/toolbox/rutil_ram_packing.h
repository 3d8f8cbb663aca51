// Whether the memory atoms of a design fit the blocks of a device. A basic slice is one data bit at the atom's depth.
#pragma once

#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_ram_info.h"

#include <array>
#include <vector>

class DEV_BASIC_INFO;

inline constexpr std::array k_rutil_block_types{CDB_RAM_BLOCK_TYPE_SMALL, CDB_RAM_BLOCK_TYPE_MEDIUM,
                                                CDB_RAM_BLOCK_TYPE_LARGE};

struct CUT_RAM_PACKING_CHECKER_SLICE_INFO {
    CDB_RAM_BLOCK_TYPE_ENUM block_type = CDB_RAM_BLOCK_TYPE_AUTO;
    // By port.
    std::array<unsigned, 2> address_width{};
    std::array<unsigned, 2> data_width{};
    std::array<CDB_RAM_MODE, 2> mode{};
};

// Atoms that differ only in their data and byte enables, and so are alike in the blocks that they can take.
struct CUT_RAM_PACKING_GROUP_INFO {
    CUT_RAM_PACKING_CHECKER_SLICE_INFO slice;
    int group_index = 0;
    std::vector<int> atom_ids = {};
    int num_basic_slices = 0; // of all the atoms together
    // The most that one atom has.
    int max_basic_slices = 0;
    int max_byte_enables = 0;

    // For one more atom; its byte enables are those of the port that has more.
    void add_byte_enable_and_slice_count_info(const std::vector<const CDB_ATOM_ITERM*>& port_a,
                                              const std::vector<const CDB_ATOM_ITERM*>& port_b, int basic_slices);
};

// The groups with the most slices first.
struct RUTIL_RAM_GROUP_COMPARE2 {
    bool operator()(const CUT_RAM_PACKING_GROUP_INFO& a, const CUT_RAM_PACKING_GROUP_INFO& b) const
    {
        return a.num_basic_slices != b.num_basic_slices ? a.num_basic_slices > b.num_basic_slices
                                                        : a.group_index < b.group_index;
    }
};

// The blocks that a group needs if it is built of one type, by block type.
struct RUTIL_EAB_USAGE {
    static constexpr int k_not_usable = -1;

    std::array<int, k_rutil_block_types.size()> blocks{};
    int group_index = 0;
};

class CUT_RAM_CHECKER_ATOM_PACKAGER {
public:
    static CUT_RAM_PACKING_CHECKER_SLICE_INFO package_atom_data(const CDB_ATOM_NODE* atom);
    // Whether the atoms have the same addresses and controls.
    static bool all_non_datain_iterms_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b);
    // Equal for atoms that match.
    static std::size_t hash_non_datain_iterms(const CDB_ATOM_NODE* atom);
};

class RUTIL_SAC_RAM_PACKING_CHECKER {
public:
    explicit RUTIL_SAC_RAM_PACKING_CHECKER(const DEV_BASIC_INFO* basic_info) : m_basic_info(basic_info) {}

    static bool are_ram_slices_compatible(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& a,
                                          const CUT_RAM_PACKING_CHECKER_SLICE_INFO& b);
    static int get_num_basic_slices_occupied_by_ram_slice(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice);
    // How many basic slices of that depth one block holds; 0 when the device has no such block or the atom is too deep
    // or too wide for it. Without `with_width`, the atom's width is not held against it.
    int get_num_basic_slices_in_ram(DEV_ELEMENT_ENUM element, const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice,
                                    bool with_width = true) const;

private:
    const DEV_BASIC_INFO* m_basic_info;
};

class RUTIL_SAC_DEVICE_RAM_RESOURCE_CHECKER {
public:
    // Must come first; the record must outlive the checker.
    void read_dev_eab_info(const DEV_BASIC_INFO* basic_info) { m_basic_info = basic_info; }

    // The placer merges no atoms, so a group needs a block for each. k_not_usable when they do not fit the type, or
    // ask for another.
    int calc_eab_blocks(CDB_RAM_BLOCK_TYPE_ENUM type, const CUT_RAM_PACKING_GROUP_INFO& group) const;
    // Gives each atom the smallest type that has room, starting with the groups that have the least choice. The usage
    // records are in the order of the group indexes.
    bool ram_resource_satisfied(const std::vector<CUT_RAM_PACKING_GROUP_INFO>& groups,
                                const std::vector<RUTIL_EAB_USAGE>& usage) const;

private:
    const DEV_BASIC_INFO* m_basic_info = nullptr;
};
