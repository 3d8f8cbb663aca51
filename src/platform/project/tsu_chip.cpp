/*
 * Turns a device's placement data into a grid of top-level blocks and keeps one map for the
 * compiled storage and one for the project. TSU_CHIP::get_instance compares the storage's part,
 * family and run with those it saw last and drops a map that no longer fits; get_chip_map then
 * builds a new one when asked. Callers should therefore start from get_instance each time, and a
 * map pointer is good only until such a change.
 */
#include "platform/project/tsu_chip.h"

#include "platform/base/ini_settings.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

constexpr std::pair<e_TSU_BLOCK_COUNT, DEV_ELEMENT_ENUM> k_lab_contents[] = {
    {TSU_LES_PER_LAB, DEV_ELEMENT_LE},
    {TSU_COMB_CELLS_PER_LAB, DEV_ELEMENT_LCELL_COMB},
    {TSU_LCELL_FFS_PER_LAB, DEV_ELEMENT_LCELL_FF},
    {TSU_FFS_PER_LAB, DEV_ELEMENT_FF},
    {TSU_COMB_CELLS_PER_LOGIC_LAB, DEV_ELEMENT_LAB_COMB},
    {TSU_COMB_CELLS_PER_MEMORY_LAB, DEV_ELEMENT_MEMLAB_COMB},
};

const DDKN_DIE_INFO* die_of(const DEV_DEVICE* device)
{
    // A missing device, a missing die and a die without this data all give null, so get_chip_map
    // needs one test.
    return device && device->get_die_info() ? device->get_die_info()->get_ddkn_die_info() : nullptr;
}

// Gives 0 both for an element that the device lacks and for one that states no total.
int count_on_device(const DEV_DEVICE& device, DEV_ELEMENT_ENUM element)
{
    const DEV_ELEMENT_DESC* description = device.get_basic_info()->get_element_by_enum(element);
    return description && description->is_valid_int_enum(DEV_ELEMENT_DESC_INT_TOTAL_COUNT)
               ? description->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT)
               : 0;
}

} // namespace

TSU_CHIP_MAP::TSU_CHIP_MAP(const DEV_DEVICE& device) : m_family(device.get_basic_info()->get_family_enum())
{
    // Dereferenced at once: get_chip_map constructs a map only after die_of has found a die.
    const DDKN_DIE_INFO& die = *die_of(&device);
    const DDKN_PLACE_INFO& place_info = *die.get_place_info();
    m_width = place_info.get_nx();
    m_height = place_info.get_ny();
    // Rows are stored one after another with x running fastest, as get_resource expects: in a map
    // 10 wide, location (3, 2) is entry 23.
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const DDKN_PLACE_BLOCK* block = place_info.get_place_block(place_info.get_global_id(x, y, -1));
            if (!block) {
                // Empty locations need an entry too, or all later ones would shift.
                m_grid.push_back(nullptr);
                continue;
            }
            const TSU_CHIP_RESOURCE resource = {
                block->get_element_enum(), {{block->get_x(), block->get_y(), block->get_width(), block->get_height()}}};
            // try_emplace keeps the resource already made for this id, so the locations of a large
            // block share one pointer. Elements of a std::map stay in place while others are
            // inserted, which keeps the grid's pointers valid.
            m_grid.push_back(&m_resources.try_emplace(block->get_global_id(), resource).first->second);
        }
    }
    count_sub_blocks(device, die);
}

void TSU_CHIP_MAP::count_sub_blocks(const DEV_DEVICE& device, const DDKN_DIE_INFO& die)
{
    // Every LAB that has cells of a kind has as many as the first that does.
    const DDKN_PLACE_INFO& place_info = *die.get_place_info();
    for (const auto& [kind, element] : k_lab_contents) {
        // A kind that the device lacks gets no entry, and get_block_count then gives 0.
        if (const DDKN_PLACE_BLOCK* first = place_info.get_place_block(die.get_global_id(element, 0))) {
            m_block_counts[kind] =
                static_cast<int>(place_info.get_blocks_at_coordinate(element, first->get_x(), first->get_y()).size());
        }
    }
    // The test also guards the division. With 40 MAC and 80 MAC_MULT elements, 2 elements per
    // block are stored and the flag becomes 1; with no MAC_MULT both values are 0.
    if (const int dsp_blocks = count_on_device(device, DEV_ELEMENT_MAC); dsp_blocks > 0) {
        m_block_counts[TSU_ELEMENTS_PER_DSP_BLOCK] = count_on_device(device, DEV_ELEMENT_MAC_MULT) / dsp_blocks;
        m_block_counts[TSU_DSP_COUNTS_IN_ELEMENTS] = m_block_counts[TSU_ELEMENTS_PER_DSP_BLOCK] > 0;
    }
}

bool TSU_CHIP_MAP::is_part_supported(DEV_PART_ENUM part)
{
    // The two special values are ruled out first, so the family lookup is not made for them.
    return part != DEV_PART_INVALID && part != DEV_PART_GENERIC &&
           DEV_FAMILY_MANAGER().has_new_ddb_support(DEV_PART_MANAGER().get_family_of(part));
}

const TSU_CHIP_RESOURCE* TSU_CHIP_MAP::get_resource(int x, int y) const
{
    // Each axis is checked by itself, since x equal to the width would otherwise land on the next
    // row.
    return x >= 0 && x < m_width && y >= 0 && y < m_height ? m_grid[y * m_width + x] : nullptr;
}

int TSU_CHIP_MAP::get_block_count(e_TSU_BLOCK_COUNT kind) const
{
    const auto found = m_block_counts.find(kind);
    return found == m_block_counts.end() ? 0 : found->second;
}

TSU_CHIP* TSU_CHIP::get_instance(e_TSU_STORAGE_TYPE storage)
{
    static TSU_CHIP s_of_project;
    static TSU_CHIP s_of_compile;
    const TSU_REGION_MANAGER* manager = TSU_REGION_MANAGER::get_instance(storage);
    if (!manager)
        return nullptr;

    TSU_CHIP& chip = storage == TSU_STORAGE_TYPE_COMPILED ? s_of_compile : s_of_project;
    const TSU_PROJECT_INFO& info = *manager->get_project_info();
    // A new run (a new test of a test program) draws its device anew, and the map with it.
    if (chip.m_part != info.get_part_enum() || chip.m_family != info.get_family_enum() ||
        chip.m_run != cfg_read_once_generation())
        chip.m_chip_map.reset();
    // Taken over after the comparison; done earlier, a change would go unnoticed and the old map
    // would stay.
    chip.m_run = cfg_read_once_generation();
    chip.m_family = info.get_family_enum();
    chip.m_part = info.get_part_enum();
    return &chip;
}

const TSU_CHIP_MAP* TSU_CHIP::get_chip_map()
{
    if (m_chip_map || !TSU_CHIP_MAP::is_part_supported(m_part))
        return m_chip_map.get();
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    if (!current || current->get_basic_info()->get_part_enum() != m_part)
        DMGR_UTILITY::create_device(m_part);
    // The current device is fetched again because create_device may have changed it. Without a die
    // the map stays null, and the next call tries again.
    if (die_of(DMGR_UTILITY::get_current_device()))
        m_chip_map = std::make_unique<TSU_CHIP_MAP>(*DMGR_UTILITY::get_current_device());
    return m_chip_map.get();
}
