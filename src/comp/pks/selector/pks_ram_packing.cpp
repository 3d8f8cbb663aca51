// Whether the memories fit the blocks of a die.
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/toolbox/cut_ram_util.h"
#include "platform/toolbox/rutil_ram_packing.h"

#include <fmt/ranges.h>

namespace {

using GROUP = CUT_RAM_PACKING_GROUP_INFO;
using PACKAGER = CUT_RAM_CHECKER_ATOM_PACKAGER;
using CHECKER = RUTIL_SAC_RAM_PACKING_CHECKER;

std::vector<const CDB_ATOM_ITERM*> list_byte_enables(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port,
                                                     DB_INPUT_PORT_TYPE type)
{
    std::vector<const CDB_ATOM_ITERM*> enables(CUT_RAM_UTIL::get_byte_enable_mask_width(atom, port));
    for (std::uint16_t bit = 0; bit < enables.size(); ++bit)
        enables[bit] = atom->get_input_term_by_type(type, bit);
    return enables;
}

// An atom joins the first group that it matches. Only groups with the same hash of their control inputs can.
std::vector<GROUP> build_ram_packing_groups(const CDB_ATOM_NETLIST* netlist)
{
    struct SAMPLE {
        const CDB_ATOM_NODE* atom;
        int group_index;
    };
    std::vector<GROUP> groups;
    std::unordered_map<std::size_t, std::vector<SAMPLE>> buckets;
    for (const CDB_ATOM_NODE* atom : pks_gather_atoms(netlist, &CDB_ATOM_NODE::is_ram)) {
        const CUT_RAM_PACKING_CHECKER_SLICE_INFO slice = PACKAGER::package_atom_data(atom);
        std::vector<SAMPLE>& bucket = buckets[PACKAGER::hash_non_datain_iterms(atom)];
        auto sample = std::ranges::find_if(bucket, [&](const SAMPLE& candidate) {
            const CUT_RAM_PACKING_CHECKER_SLICE_INFO& other = groups[candidate.group_index].slice;
            return other.block_type == slice.block_type && CHECKER::are_ram_slices_compatible(other, slice) &&
                   PACKAGER::all_non_datain_iterms_match(candidate.atom, atom);
        });
        if (sample == bucket.end()) {
            sample = bucket.insert(sample, {atom, static_cast<int>(groups.size())});
            groups.push_back({slice, sample->group_index});
        }
        GROUP& group = groups[sample->group_index];
        group.atom_ids.push_back(atom->get_id());
        group.add_byte_enable_and_slice_count_info(list_byte_enables(atom, CDB_RAM_PORT_A, DB_PORT_A_BYTE_ENABLE),
                                                   list_byte_enables(atom, CDB_RAM_PORT_B, DB_PORT_B_BYTE_ENABLE),
                                                   CHECKER::get_num_basic_slices_occupied_by_ram_slice(slice));
    }
    return groups;
}

RUTIL_EAB_USAGE compute_usage(const RUTIL_SAC_DEVICE_RAM_RESOURCE_CHECKER& device, const GROUP& group,
                              bool avoid_small_blocks)
{
    RUTIL_EAB_USAGE usage{.group_index = group.group_index};
    for (const CDB_RAM_BLOCK_TYPE_ENUM type : k_rutil_block_types)
        usage.blocks[type] = device.calc_eab_blocks(type, group);
    const bool has_a_choice = std::ranges::count_if(usage.blocks, [](int blocks) { return blocks > 0; }) > 1;
    if (avoid_small_blocks && has_a_choice)
        usage.blocks[CDB_RAM_BLOCK_TYPE_SMALL] = RUTIL_EAB_USAGE::k_not_usable;
    return usage;
}

// For each type of block: the slices that one holds, and in brackets those that it would if the atoms were narrow
// enough.
void print_groups(const std::vector<GROUP>& groups, const std::vector<RUTIL_EAB_USAGE>& usage, const CHECKER& checker)
{
    for (const GROUP& group : groups) {
        const auto slices = [&](DEV_ELEMENT_ENUM element, bool with_width) {
            return checker.get_num_basic_slices_in_ram(element, group.slice, with_width);
        };
        const auto [small, medium, large] = usage[group.group_index].blocks;
        DEBUG_PRINTF("Test:Gid %d: S:%d, M:%d, L:%d, S2:%d[%d], M2:%d[%d], L2:%d[%d]", group.group_index, small, medium,
                     large, slices(DEV_ELEMENT_SMALL_EAB, true), slices(DEV_ELEMENT_SMALL_EAB, false),
                     slices(DEV_ELEMENT_MEDIUM_EAB, true), slices(DEV_ELEMENT_MEDIUM_EAB, false),
                     slices(DEV_ELEMENT_LARGE_EAB, true), slices(DEV_ELEMENT_LARGE_EAB, false));
    }
    for (const GROUP& group : groups)
        DEBUG_PRINTF("Test:Gid %d: nodes: %s", group.group_index,
                     fmt::format("{}", fmt::join(group.atom_ids, " ")).c_str());
}

} // namespace

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_ram_packing() const
{
    if (!has_new_ddb_support() || cfg_is_on("PKS_CHECK_RAM_SKIP"))
        return std::nullopt;
    RUTIL_SAC_DEVICE_RAM_RESOURCE_CHECKER device;
    device.read_dev_eab_info(m_basic_info.get());

    std::vector<GROUP> groups = build_ram_packing_groups(m_netlist);
    std::vector<RUTIL_EAB_USAGE> usage;
    for (const GROUP& group : groups)
        usage.push_back(compute_usage(device, group, m_avoid_small_ram_blocks));
    if (cfg_is_on("pks_test_rutil_ram_selection"))
        print_groups(groups, usage, CHECKER(m_basic_info.get()));
    std::ranges::sort(groups, RUTIL_RAM_GROUP_COMPARE2());
    DEBUG_PRINTF("Vec Size %d", static_cast<int>(groups.size()));

    const bool is_satisfied = device.ram_resource_satisfied(groups, usage);
    DEBUG_PRINTF("RAM check -> %s", is_satisfied ? "satisfied" : "exceeded");
    return is_satisfied ? PKS_VERDICT() : PKS_SHORTAGE{PKS_CONSTRAINT_RAM};
}
