/*
 * Turns the finished block models into settings at the end of a phase, written through mux_select.
 * The table-driven group walks blocks, models or output rows, has find_subject translate its index
 * into a row or line of the model, and passes that to the setting's read function, which may
 * answer with no value. Two further groups have walks of their own, one for the register that ends
 * a scan chain and one for the power setting of each block's tile.
 */
#include "comp/asmmac/groups/asmmac_arch_group.h"

#include "comp/asmmac/families/asmmac_arithmetic_stats.h"
#include "comp/h/asmcc_power_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_pwr_tile_setting_info.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* k_unexpected_family = "Unexpect MAC Family";

// In a mode with this shifting, 0 becomes 1 and 1 becomes 0, and anything larger is fatal; in
// other modes the index passes through unchecked.
uint32_t swap_paired_rows(const ASM_SINGLE_MAC_MODEL& model, uint32_t index, const char* range_text)
{
    if (!model.mode_has_cast_line_style_shifting())
        return index;
    INTERNAL_ASSERT_TEXT(index < 2, range_text);
    return 1 - index;
}

} // namespace

ASM_MAC_ARCH_GROUP::ASM_MAC_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASM_MAC_MODEL* mac_model)
    : ASM_ARCH_GROUP(arch_group), m_mac_model(mac_model)
{
    // The model is only pointed to, so it must outlive this group.
    INTERNAL_ASSERT(m_mac_model != NULL);
}

uint32_t ASM_MAC_ARCH_GROUP::get_data_row_for_input(uint32_t local_row, uint32_t input)
{
    const uint32_t input_num = input / asmmac_get_lines_per_row();
    // get_data_row limits the number only for families with one or two data rows, so with four a
    // number past the row's end has to be stopped here.
    if (asmmac_get_family(k_unexpected_family).data_rows_per_row == 4)
        INTERNAL_ASSERT(input_num < 4);
    return get_data_row(local_row, input_num);
}

// With one or two data rows, any larger number means the last.
uint32_t ASM_MAC_ARCH_GROUP::get_data_row(uint32_t local_row, uint32_t sub_row)
{
    const uint32_t data_rows = asmmac_get_family(k_unexpected_family).data_rows_per_row;
    // With 2 data rows, local row 3 and sub-row 5 give 2 * 3 + 1 = 7; with 4, local row 1 and
    // sub-row 2 give 4 * 1 + 2 = 6.
    return data_rows * local_row + (data_rows > 2 ? sub_row : std::min(sub_row, data_rows - 1));
}

uint32_t ASM_MAC_ARCH_GROUP::get_row_setting_index(uint32_t output_row)
{
    const MAC_FAMILY& family = asmmac_get_family(k_unexpected_family);
    INTERNAL_ASSERT_TEXT(!family.is_structured_asic(), k_unexpected_family);
    // Outside DKN, output rows 6 and 7 both map to 3, so the two rows of a pair write to the same
    // instance.
    return family.architecture == MAC_ARCHITECTURE::DKN ? output_row : output_row / 2;
}

namespace {

// The first of the blocks that holds no atom, whose model is the one without atoms; none where every block holds some.
std::optional<uint32_t> find_block_without_atoms(const ASM_MAC_MODEL& model, uint32_t blocks)
{
    // Relies on the models being ordered by block: keys 0, 1 and 3 stop the count at 2. With keys
    // 0 and 1 on a die of two blocks there is no gap, and the result is empty.
    uint32_t next = 0;
    for (auto at = model.get_single_mac_model_begin(); at != model.get_single_mac_model_end() && at->first == next;
         ++at)
        ++next;
    return next < blocks ? std::optional(next) : std::nullopt;
}

} // namespace

void ASM_MAC_SETTING_GROUP::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    using enum MAC_SETTING::WALK;
    switch (m_setting.walk) {
    case BLOCKS: {
        // Every block that no atom reached answers as one model without atoms, which is asked once: where it is not
        // used, as it never is, only the blocks that hold atoms are walked.
        const uint32_t blocks = s_ddb_proxy->get_num_elem(DEV_ELEMENT_MAC);
        const std::optional<uint32_t> unreached = find_block_without_atoms(*m_mac_model, blocks);
        // A die with a model for every block takes this branch too. The loop can end at the first
        // key out of range because the keys ascend.
        if (!unreached || !m_mac_model->get_single_mac_model(*unreached).is_used()) {
            for (auto at = m_mac_model->get_single_mac_model_begin();
                 at != m_mac_model->get_single_mac_model_end() && at->first < blocks; ++at)
                if (at->second->is_used())
                    write(at->first, *at->second, 0, streams);
            return;
        }
        for (uint32_t block = 0; block < blocks; ++block)
            if (const ASM_SINGLE_MAC_MODEL& model = m_mac_model->get_single_mac_model(block); model.is_used())
                write(block, model, 0, streams);
        return;
    }
    case MODELS:
    case IN_MODE:
        for (auto at = m_mac_model->get_single_mac_model_begin(); at != m_mac_model->get_single_mac_model_end(); ++at)
            if (const auto& [block, model] = *at;
                model->is_used() && (m_setting.walk == MODELS || model->is_mode(m_asmdb_arch_group->get_block_type())))
                write(block, *model, 0, streams);
        return;
    case ROWS:
    case ROW_PAIRS:
        // A row is written only for a block in use: a design without one walks none of the die's rows.
        if (std::none_of(m_mac_model->get_single_mac_model_begin(), m_mac_model->get_single_mac_model_end(),
                         [](const auto& block_and_model) { return block_and_model.second->is_used(); }))
            return;
        for (uint32_t row = 0, rows = s_ddb_proxy->get_num_elem(DEV_ELEMENT_MAC_OUT); row < rows; ++row) {
            // The lookup is given this to fill with the row's position inside its block, which
            // find_subject needs; the other walks pass 0.
            uint32_t local_row = 0;
            const ASM_SINGLE_MAC_MODEL& model = m_mac_model->map_row_index_to_single_mac_model(row, local_row);
            if (model.is_used())
                write(m_setting.walk == ROWS ? row : get_row_setting_index(row), model, local_row, streams);
        }
    }
}

void ASM_MAC_SETTING_GROUP::write(uint32_t instance, const ASM_SINGLE_MAC_MODEL& model, uint32_t local_row,
                                  ASMDB_SETTING_STREAMS& streams) const
{
    // The test is for the presence of a value, so a 0 that was read is still written.
    if (const MAC_SETTING::VALUE value = m_setting.read(find_subject(model, local_row)))
        mux_select(instance, *value, streams);
}

MAC_SETTING::SUBJECT ASM_MAC_SETTING_GROUP::find_subject(const ASM_SINGLE_MAC_MODEL& model, uint32_t local_row) const
{
    using enum MAC_SETTING::INDEX_RULE;
    const uint32_t index = m_asmdb_arch_group->get_index();
    switch (m_setting.index_rule) {
    case AS_IS: break;
    case DOUBLED: return {model, 2 * index};
    // The marker for a missing index has to be caught before the doubling, which would turn it
    // into some other number.
    case MODE_ROW: return {model, index == k_mac_none ? 0 : 2 * index};
    case SWAPPED_SIGNAL: return {model, swap_paired_rows(model, index, "signal_index < 2")};
    case SWAPPED_ROW: return {model, swap_paired_rows(model, index, "model_row_local_index < 2")};
    case LOCAL_ROW: return {model, local_row, index};
    case DATA_ROW: return {model, get_data_row(local_row, index)};
    case DATA_INPUT: return {model, get_data_row_for_input(local_row, index), index % asmmac_get_lines_per_row()};
    case BLOCK_DATA_LINE: return {model, index / asmmac_get_lines_per_row(), index % asmmac_get_lines_per_row()};
    }
    return {model, index};
}

ASM_MAC_CASCADE_DELAY::ASM_MAC_CASCADE_DELAY(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASM_MAC_MODEL* mac_model)
    : ASM_MAC_ARCH_GROUP(arch_group, mac_model)
{
    using enum MAC_ARCHITECTURE;
    constexpr const char* k_text = "Unexpected MAC Family";
    const MAC_ARCHITECTURE architecture = asmmac_get_family(k_text).architecture;
    INTERNAL_ASSERT_TEXT(architecture != DKN && architecture != MERROW, k_text);
    // On CLX the tap-out delay may be on together with the chain's end register; elsewhere
    // process_end_of_phase rejects that pair.
    m_check_tapout_delay = architecture != CLX;
}

void ASM_MAC_CASCADE_DELAY::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const uint32_t half = m_asmdb_arch_group->get_index();
    for (auto at = m_mac_model->get_single_mac_model_begin(); at != m_mac_model->get_single_mac_model_end(); ++at) {
        const auto& [block, model] = *at;
        if (!model->is_used())
            continue;
        const ASM_MAC_ARITHMETIC_STATS& stats = model->get_arithmetic_stats();
        const MAC_CASCADE_STATS& chain = stats.look_up_cascade_stats(half);
        // Without the end register the setting is left alone and none of the conditions below has
        // to hold. With it, chain output and cascade must be on and the register must have a
        // clock.
        if (!chain.scanouta_reg.is(1))
            continue;
        INTERNAL_ASSERT_TEXT(stats.look_up_chainout(half).is(1), "is_chainout_used && (chainout==1)");
        INTERNAL_ASSERT_TEXT(chain.cascade.is(1), "is_cascade_used && (cascade==1)");
        INTERNAL_ASSERT_TEXT(chain.scanouta_clock.value != k_mac_none, "is_scanouta_clock_set && (scanouta_clock!=-1)");
        INTERNAL_ASSERT_TEXT(!m_check_tapout_delay || !chain.cascade_tapout.is(1),
                             "Using Delay Reg on the Scanout to Core path");
        mux_select(block, 1, streams);
    }
}

void ASM_MAC_HIGH_SPEED_LOW_POWER::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const DEV_ELEMENT_DESC* mac_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_MAC);
    INTERNAL_ASSERT(mac_desc != NULL);
    const uint32_t num_blocks = s_ddb_proxy->get_num_elem(DEV_ELEMENT_MAC);
    const ASM_HSLP_UTIL tiles;
    INTERNAL_ASSERT_TEXT(num_blocks <= tiles.get_num_tiles(), "NUM_MACS <= hslp_util->get_num_tiles()");

    const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
    for (uint32_t block = 0; block < num_blocks; ++block) {
        const DEV_GLOBAL_ID gid = die.get_global_id(mac_desc, block);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_LOCATION location = die.get_location(gid);
        const auto setting = tiles.get_tile_setting(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]);
        // This comes before the low-power filter below, so a used block on a low-power tile fails
        // instead of being passed over.
        INTERNAL_ASSERT_TEXT(!m_mac_model->get_single_mac_model(block).is_used() ||
                                 setting == CDB_PWR_TILE_SETTING_HIGH_SPEED,
                             "Used MAC blocks must be high speed");
        // Low power is not written, so those blocks keep the default.
        if (setting != CDB_PWR_TILE_SETTING_LOW_POWER)
            mux_select(block, setting, streams);
    }
}
