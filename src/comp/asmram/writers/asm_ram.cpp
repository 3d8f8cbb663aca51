/*
 * Picks the writer for an arch group and gives the writers their common base.
 * asmram_search_for_arch_groups looks the group's type up in the row tables first, and asks the
 * maker functions only when no row has it. A writer made from a row does its work at the end of
 * the phase: it builds a RAM_BLOCK for each block, hands it to the row's rule and writes every
 * value that the rule returns. The base reads the project's fill option once, at construction, and
 * holds the random generator that the fill bits draw on.
 */
#include "comp/asmram/writers/asm_ram.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmram_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/project/hdb_action_point.h"

namespace {

ACF_ENUM_VALUE_ENUM read_uninitialized_content_option()
{
    return HDB_ENUM_OPTION::get_value_or(ASM_MODEL::s_cap->find_section(ACF_SECTION_DEFAULT_LOGIC_OPTIONS),
                                         ACF_USE_CHECKERED_PATTERN_AS_UNINITIALIZED_RAM_CONTENT, ACF_VALUE_OFF);
}

// Each option listed here needs a case in uninitialized_content_bit, which ends in an internal
// error for any other, ACF_VALUE_OFF included.
bool is_fill_pattern(ACF_ENUM_VALUE_ENUM option)
{
    return is_one_of(option, {ACF_VALUE_ON, ACF_VALUE_CHECKERBOARD, ACF_VALUE_INVERTED_CHECKERBOARD, ACF_VALUE_ALL_ZERO,
                              ACF_VALUE_ALL_ONE, ACF_VALUE_RANDOM});
}

} // namespace

bool asm_ram_project_fills_uninitialized_content()
{
    return is_fill_pattern(read_uninitialized_content_option());
}

// Each group seeds its own generator, so its random bits depend on the seed and on how many it has
// drawn, not on other groups.
ASM_RAM_ARCH_GROUP::ASM_RAM_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASM_RAM_MODEL_BASE* ram_model)
    : ASM_ARCH_GROUP(arch_group), m_ram_model(ram_model),
      m_uninitialized_content_option(read_uninitialized_content_option()),
      m_pattern_random(cfg_get_int_value("asm_randomized_checkerboard_pattern_seed", 1))
{
    INTERNAL_ASSERT(m_ram_model != NULL);
}

uint32_t ASM_RAM_ARCH_GROUP::get_num_blocks() const
{
    return s_ddb_proxy->get_num_eab(m_asmdb_arch_group->get_block_type());
}

std::vector<uint32_t> ASM_RAM_ARCH_GROUP::get_used_blocks() const
{
    return m_ram_model->get_used_blocks(get_num_blocks());
}

void ASM_RAM_ARCH_GROUP::write(RAM_ENCODING encoding, uint32_t block, uint32_t value,
                               ASMDB_SETTING_STREAMS& streams) const
{
    if (encoding == RAM_ENCODING::CGA_ENUM)
        mux_select_cga_enum(block, value, streams);
    else
        mux_select(block, value, streams);
}

bool ASM_RAM_ARCH_GROUP::has_fill_pattern() const
{
    return is_fill_pattern(m_uninitialized_content_option);
}

// Call it only when has_fill_pattern is true. The caller alternates the argument: false, true,
// false gives 0, 1, 0 for the checkerboard and 1, 0, 1 for the inverted one. The random case
// ignores it and advances the generator, which is why the method is not const.
bool ASM_RAM_ARCH_GROUP::uninitialized_content_bit(bool checkerboard)
{
    switch (m_uninitialized_content_option) {
    case ACF_VALUE_ON:
    case ACF_VALUE_CHECKERBOARD: return checkerboard;
    case ACF_VALUE_INVERTED_CHECKERBOARD: return !checkerboard;
    case ACF_VALUE_ALL_ZERO: return false;
    case ACF_VALUE_ALL_ONE: return true;
    case ACF_VALUE_RANDOM: return m_pattern_random.get_rand() % 2 != 0;
    default: INTERNAL_ERROR("Unsupported USE_CHECKERED_PATTERN_AS_UNINITIALIZED_RAM_CONTENT assignment");
    }
}

void asm_ram_require_line_below(const CDB_RE_NODE* source, ASMDB_DIRT_TYPE count, const char* line_name)
{
    if (asm_ram_get_line(source) >= asm_ram_get_constant(count, BLOCK_DEVICE))
        INTERNAL_ERROR_FMT("{} < s_asm_const_cache->get_constant({}, BLOCK_DEVICE)", line_name,
                           asmdb_get_debug_string(count));
}

// The row is kept by reference, so it must outlive the writer.
ASM_RAM_BLOCK_WRITER::ASM_RAM_BLOCK_WRITER(const RAM_BLOCK_ROW& row, const ASMDB_ARCH_GROUP_BASE* arch_group,
                                           const ASM_RAM_MODEL_BASE* ram_model)
    : ASM_RAM_END_OF_PHASE_WRITER(arch_group, ram_model), m_row(row)
{
    if (row.check_at_construction)
        row.check_at_construction(*arch_group);
}

void ASM_RAM_BLOCK_WRITER::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const ASMDB_ARCH_GROUP_BASE& group = *m_asmdb_arch_group;
    if (m_row.check_at_end_of_phase)
        m_row.check_at_end_of_phase(group);
    const auto write_block = [&](uint32_t index) {
        const RAM_BLOCK block{*m_ram_model, index, group.get_block_type(), group.get_index(),
                              m_ram_model->get_ram_mode(index, m_row.port)};
        // A rule that returns no values leaves the block unwritten in this group.
        for (const uint32_t value : m_row.rule(block))
            write(m_row.encoding, index, value, streams);
    };
    if (!m_row.includes_unused_blocks) {
        for (const uint32_t index : get_used_blocks())
            write_block(index);
        return;
    }
    for (uint32_t index = 0, count = get_num_blocks(); index < count; ++index)
        write_block(index);
}

// The caller owns the writer returned. The result is null when the last maker does not take the
// group either.
ASM_ARCH_GROUP* asmram_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY*,
                                              const FIO_PATH* project_path, const ASM_RAM_MODEL_BASE* ram_model)
{
    // The spans are copied here, but the row found is an element of the table behind them, so the
    // writer's reference outlasts this loop.
    for (const auto rows : {asm_ram_get_mode_rows(), asm_ram_get_register_rows(), asm_ram_get_interface_rows(),
                            asm_ram_get_leim_input_rows()})
        if (const auto row = std::ranges::find(rows, arch_group->get_type(), &RAM_BLOCK_ROW::type); row != rows.end())
            return new ASM_RAM_BLOCK_WRITER(*row, arch_group, ram_model);

    for (const auto make :
         {asm_ram_make_option_writer, asm_ram_make_timing_writer, asm_ram_make_pia_writer, asm_ram_make_ms_writer})
        if (RAM_WRITER writer = make(arch_group, ram_model))
            return writer.release();
    if (RAM_WRITER writer = asm_ram_make_content_writer(arch_group, ram_model, project_path))
        return writer.release();
    return asm_ram_make_hram_writer(arch_group).release();
}
