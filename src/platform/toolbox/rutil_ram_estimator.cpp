/*
 * Estimates block usage from the netlist's memory atoms. The set-up reads the device's block sizes
 * and records one result for each logical memory; the queries read only those records, so they
 * answer zeros until it has succeeded.
 */
#include "platform/toolbox/rutil_ram_estimator.h"

#include "platform/device/dev_basic_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/toolbox/cut_ram_util.h"

namespace {

// The bits in each type of block that the device has, smallest first.
using BLOCK_SIZES = std::map<CDB_RAM_BLOCK_TYPE_ENUM, std::int64_t>;

BLOCK_SIZES get_block_sizes(const DEV_BASIC_INFO& basic_info)
{
    BLOCK_SIZES sizes;
    for (const auto type : {CDB_RAM_BLOCK_TYPE_SMALL, CDB_RAM_BLOCK_TYPE_MEDIUM, CDB_RAM_BLOCK_TYPE_LARGE}) {
        const DEV_ELEMENT_DESC* block = basic_info.get_element_by_enum(cdb_get_ram_element(type));
        // Types that are missing or have no bits stay out of the map, so the later division never
        // meets a zero size.
        if (const int bits = block ? block->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS) : 0; bits > 0)
            sizes[type] = bits;
    }
    return sizes;
}

CUT_RAM_BLOCK_COUNTS estimate_blocks(std::int64_t bits, CDB_RAM_BLOCK_TYPE_ENUM wanted, const BLOCK_SIZES& sizes)
{
    auto block = sizes.find(wanted);
    // The sizes must not be empty, or std::prev has no element to step to. The search leaves out
    // the last entry and returns it when nothing smaller fits, which makes the largest block the
    // fallback. A named type that the device lacks is treated the same way.
    if (block == sizes.end())
        block = std::find_if(sizes.begin(), std::prev(sizes.end()), [&](auto size) { return size.second >= bits; });
    CUT_RAM_BLOCK_COUNTS counts{};
    // Rounds up: 2500 bits in blocks of 1000 give (2500 + 999) / 1000 = 3.
    counts[block->first] = static_cast<int>((bits + block->second - 1) / block->second);
    return counts;
}

} // namespace

bool RUTIL_RAM_ESTIMATOR::works_on_this_family(DEV_FAMILY_ENUM family)
{
    return CUT_RAM_UTIL::family_uses_cut_ram_util(family);
}

RUTIL_RAM_ESTIMATOR::RUTIL_RAM_ESTIMATOR(const DEV_BASIC_INFO* basic_info, const CDB_ATOM_NETLIST* netlist)
    : m_basic_info(basic_info), m_netlist(netlist)
{}

bool RUTIL_RAM_ESTIMATOR::set_up_rutil_estimator()
{
    const BLOCK_SIZES sizes = m_basic_info ? get_block_sizes(*m_basic_info) : BLOCK_SIZES();
    if (sizes.empty())
        return false;
    for (const CDB_ATOM_NODE* atom : m_netlist->nodes()) {
        if (!atom->is_ram())
            continue;
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            if (!output->is_used_as(DB_PORT_A_DATA_OUT) && !output->is_used_as(DB_PORT_B_DATA_OUT))
                continue;
            const CDB_RAM_SLICE_INFO slice = CUT_RAM_UTIL::get_slice_info(atom, output);
            // Widened before the multiplication, so a deep and wide memory does not overflow an
            // int.
            const std::int64_t bits = std::int64_t{slice.logical_depth} * slice.logical_width;
            // Slices of one memory share a name, and emplace keeps the first entry, so the memory
            // is counted once however many slices it has.
            m_blocks.emplace(slice.logical_name_id,
                             estimate_blocks(bits, CUT_RAM_UTIL::get_target_block_type(atom), sizes));
        }
    }
    m_initialized = true;
    return true;
}

CUT_RAM_BLOCK_COUNTS RUTIL_RAM_ESTIMATOR::get_memory_block_counts() const
{
    CUT_RAM_BLOCK_COUNTS total{};
    for (const auto& [name, counts] : m_blocks)
        std::ranges::transform(total, counts, total.begin(), std::plus());
    return total;
}

CUT_RAM_BLOCK_COUNTS RUTIL_RAM_ESTIMATOR::get_eab_count(const CDB_RAM_SLICE_INFO& slice) const
{
    const auto found = m_blocks.find(slice.logical_name_id);
    return found == m_blocks.end() ? CUT_RAM_BLOCK_COUNTS{} : found->second;
}
