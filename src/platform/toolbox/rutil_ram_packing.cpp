/*
 * Judges whether memory atoms fit a device. The packager reduces an atom to its widths and modes,
 * and compares or hashes its control inputs so that like atoms can be grouped. The packing checker
 * works out how many data bits of a given depth a block holds. The resource checker uses that to
 * tell which types a group can take, then deals out the device's blocks among the groups.
 */
#include "platform/toolbox/rutil_ram_packing.h"

#include "platform/device/dev_basic_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_ram_util.h"

#include <algorithm>

namespace {

constexpr int k_bits_per_byte = 8;

// What drives one address or control input.
struct CONTROL_INPUT {
    int port;
    int index;
    const CDB_ATOM_OTERM* source;
    // Inversion and constant VCC share one flag: an inverted VCC gives false, the same as a plain
    // input that is not VCC.
    bool is_high_or_inverted;

    bool operator==(const CONTROL_INPUT&) const = default;
};

// The list keeps the atom's own input order, and the comparison of two lists depends on that
// order.
std::vector<CONTROL_INPUT> list_control_inputs(const CDB_ATOM_NODE* atom)
{
    constexpr DB_INPUT_PORT_TYPE data_ports[] = {DB_PORT_A_DATA_IN, DB_PORT_B_DATA_IN, DB_PORT_A_BYTE_ENABLE,
                                                 DB_PORT_B_BYTE_ENABLE};
    std::vector<CONTROL_INPUT> inputs;
    for (const CDB_ATOM_ITERM* input : atom->iterms())
        if (input->is_connected() && std::ranges::count(data_ports, input->get_port_type()) == 0)
            inputs.push_back({input->get_port_type(), input->get_literal_index(), input->get_source(),
                              input->is_inverted() != input->is_vcc()});
    return inputs;
}

int get_block_datum(const DEV_BASIC_INFO* basic_info, DEV_ELEMENT_ENUM element, DEV_ELEMENT_DESC_INT_DATA_ENUM datum)
{
    const DEV_ELEMENT_DESC* block = basic_info->get_element_by_enum(element);
    // A block type that the device lacks reads as 0 for every datum, so it offers neither room nor
    // blocks.
    return block ? block->get_int_data(datum) : 0;
}

} // namespace

void CUT_RAM_PACKING_GROUP_INFO::add_byte_enable_and_slice_count_info(const std::vector<const CDB_ATOM_ITERM*>& port_a,
                                                                      const std::vector<const CDB_ATOM_ITERM*>& port_b,
                                                                      int basic_slices)
{
    num_basic_slices += basic_slices;
    max_basic_slices = std::max(max_basic_slices, basic_slices);
    // Only driven enables count. With 2 driven on port A and 4 on port B, the maximum rises to at
    // least 4; the ports are not added together.
    for (const auto* enables : {&port_a, &port_b})
        max_byte_enables = std::max(max_byte_enables, static_cast<int>(std::ranges::count_if(*enables, cdb_is_driven)));
}

CUT_RAM_PACKING_CHECKER_SLICE_INFO CUT_RAM_CHECKER_ATOM_PACKAGER::package_atom_data(const CDB_ATOM_NODE* atom)
{
    CUT_RAM_PACKING_CHECKER_SLICE_INFO slice;
    slice.block_type = CUT_RAM_UTIL::get_block_type(atom);
    for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
        slice.address_width[port] = CUT_RAM_UTIL::get_address_width(atom, port);
        slice.data_width[port] = CUT_RAM_UTIL::get_data_width(atom, port);
        slice.mode[port] = CUT_RAM_UTIL::get_ram_mode(atom, port);
    }
    return slice;
}

bool CUT_RAM_CHECKER_ATOM_PACKAGER::all_non_datain_iterms_match(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b)
{
    return list_control_inputs(a) == list_control_inputs(b);
}

std::size_t CUT_RAM_CHECKER_ATOM_PACKAGER::hash_non_datain_iterms(const CDB_ATOM_NODE* atom)
{
    constexpr std::size_t multiplier = 1000003;
    std::size_t hash = 0;
    // Port and index are left out of the hash, so unequal atoms may share a value and a full
    // comparison must settle it. The arithmetic is unsigned and may wrap.
    for (const CONTROL_INPUT& input : list_control_inputs(atom))
        hash = (hash * multiplier + std::hash<const void*>()(input.source)) * multiplier + input.is_high_or_inverted;
    return hash;
}

bool RUTIL_SAC_RAM_PACKING_CHECKER::are_ram_slices_compatible(const CUT_RAM_PACKING_CHECKER_SLICE_INFO& a,
                                                              const CUT_RAM_PACKING_CHECKER_SLICE_INFO& b)
{
    // Data width and block type are not compared: slices of different widths can still be
    // compatible.
    return a.address_width == b.address_width && a.mode == b.mode;
}

int RUTIL_SAC_RAM_PACKING_CHECKER::get_num_basic_slices_occupied_by_ram_slice(
    const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice)
{
    // Port A alone sets the count, and a slice without data there still occupies one.
    return std::max(1, static_cast<int>(slice.data_width[CDB_RAM_PORT_A]));
}

int RUTIL_SAC_RAM_PACKING_CHECKER::get_num_basic_slices_in_ram(DEV_ELEMENT_ENUM element,
                                                               const CUT_RAM_PACKING_CHECKER_SLICE_INFO& slice,
                                                               bool with_width) const
{
    const auto limit = [&](DEV_ELEMENT_DESC_INT_DATA_ENUM datum) {
        return static_cast<unsigned>(get_block_datum(m_basic_info, element, datum));
    };
    std::array<unsigned, 2> room{};
    for (const CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
        // This also bounds the shift below by the device's own address limit.
        if (slice.address_width[port] > limit(DEV_ELEMENT_DESC_INT_MAX_RAM_ADDRESS_WIDTH))
            return 0;
        // With 8192 bits and a data width limit of 40, an address width of 9 leaves 8192 >> 9 = 16
        // bits; an address width of 7 would leave 64 and is capped at 40.
        room[port] = std::min(limit(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS) >> slice.address_width[port],
                              limit(DEV_ELEMENT_DESC_INT_MAX_RAM_DATA_WIDTH));
        if (with_width && slice.data_width[port] > room[port])
            return 0;
    }
    // Port B can rule the block out above, but the answer is port A's room.
    return static_cast<int>(room[CDB_RAM_PORT_A]);
}

int RUTIL_SAC_DEVICE_RAM_RESOURCE_CHECKER::calc_eab_blocks(CDB_RAM_BLOCK_TYPE_ENUM type,
                                                           const CUT_RAM_PACKING_GROUP_INFO& group) const
{
    const int room =
        RUTIL_SAC_RAM_PACKING_CHECKER(m_basic_info).get_num_basic_slices_in_ram(cdb_get_ram_element(type), group.slice);
    // A room of 20 gives 2 lanes. A room of 4 would give 0 and is raised to 1, so a narrow block
    // still takes an atom with one byte enable.
    const int byte_lanes = std::max(1, room / k_bits_per_byte);
    const bool is_wanted = group.slice.block_type == CDB_RAM_BLOCK_TYPE_AUTO || group.slice.block_type == type;
    const bool fits = group.max_basic_slices <= room && group.max_byte_enables <= byte_lanes;
    return is_wanted && fits ? static_cast<int>(group.atom_ids.size()) : RUTIL_EAB_USAGE::k_not_usable;
}

bool RUTIL_SAC_DEVICE_RAM_RESOURCE_CHECKER::ram_resource_satisfied(
    const std::vector<CUT_RAM_PACKING_GROUP_INFO>& groups, const std::vector<RUTIL_EAB_USAGE>& usage) const
{
    // Indexed by the block type itself, as are the usage records, so the three types must be
    // numbered from 0 without gaps.
    std::array<int, k_rutil_block_types.size()> free_blocks{};
    for (const CDB_RAM_BLOCK_TYPE_ENUM type : k_rutil_block_types)
        free_blocks[type] = get_block_datum(m_basic_info, cdb_get_ram_element(type), DEV_ELEMENT_DESC_INT_TOTAL_COUNT);

    std::vector<const CUT_RAM_PACKING_GROUP_INFO*> order;
    for (const CUT_RAM_PACKING_GROUP_INFO& group : groups)
        order.push_back(&group);
    // Counts the types open to a group; k_not_usable is negative and so is not counted. The stable
    // sort keeps the caller's order among equals.
    std::ranges::stable_sort(order, {}, [&](const CUT_RAM_PACKING_GROUP_INFO* group) {
        return std::ranges::count_if(usage.at(group->group_index).blocks, [](int blocks) { return blocks > 0; });
    });

    // Take one small and two medium blocks, a pair of atoms that fits both types and a single atom
    // that fits only small. The single atom goes first and takes the small block, and the pair
    // takes the medium ones. In the other order the pair would use up the small block and the
    // single atom would fail.
    for (const CUT_RAM_PACKING_GROUP_INFO* group : order) {
        int unplaced = static_cast<int>(group->atom_ids.size());
        for (const CDB_RAM_BLOCK_TYPE_ENUM type : k_rutil_block_types) {
            // The usage figure serves only as a yes or no here. A group may be split over several
            // types, since it takes what is free and carries the rest to the next type.
            const int taken = usage[group->group_index].blocks[type] > 0 ? std::min(unplaced, free_blocks[type]) : 0;
            free_blocks[type] -= taken;
            unplaced -= taken;
        }
        if (unplaced > 0)
            return false;
    }
    return true;
}
