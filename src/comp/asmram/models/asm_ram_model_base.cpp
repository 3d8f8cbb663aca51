// The model space and the list of blocks.
#include "comp/asmram/asm_ram_util.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmram_single_model_export.h"
#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"

#include <algorithm>
#include <sstream>

namespace {

// A row that ties a mode flag to the data width it stands for. The order of rows in a table is
// their priority: a mode with both CDB_RAM_BY16 and CDB_RAM_BY9 set has a write width of 16.
struct WIDTH_FLAG {
    CDB_RAM_FLAG_ENUM flag;
    uint32_t width;
};

// The first flag that is set counts.
constexpr WIDTH_FLAG k_write_widths[] = {
    {CDB_RAM_BY1, 1},   {CDB_RAM_BY2, 2},   {CDB_RAM_BY4, 4},     {CDB_RAM_BY8, 8},
    {CDB_RAM_BY16, 16}, {CDB_RAM_BY9, 9},   {CDB_RAM_BY18, 18},   {CDB_RAM_BY32, 32},
    {CDB_RAM_BY36, 36}, {CDB_RAM_BY72, 72}, {CDB_RAM_BY144, 144},
};
// Reading has flags of its own up to 16, while the flag for 32 is the one that the write table
// uses too.
constexpr WIDTH_FLAG k_read_widths[] = {{CDB_RAM_READ_BY1, 1}, {CDB_RAM_READ_BY2, 2},   {CDB_RAM_READ_BY4, 4},
                                        {CDB_RAM_READ_BY8, 8}, {CDB_RAM_READ_BY16, 16}, {CDB_RAM_BY32, 32}};
// Asked for either port, but only after the port's own table has found nothing.
constexpr WIDTH_FLAG k_common_widths[] = {{CDB_RAM_BY5, 5}, {CDB_RAM_BY10, 10}, {CDB_RAM_BY20, 20}, {CDB_RAM_BY40, 40}};

uint32_t find_width(const CDB_RAM_MODE& mode, std::span<const WIDTH_FLAG> widths)
{
    const auto found = std::ranges::find_if(widths, [&](const WIDTH_FLAG& row) { return mode.test(row.flag); });
    // No row has width 0, so 0 can only mean that no flag of the table is set. get_port_width
    // relies on this to go on to the common table.
    return found == widths.end() ? 0 : found->width;
}

// The lines of a side are single bits next to each other, so a connection number becomes a shift:
// from a first line of 8, connection 2 gives 32. Only 0 to 2 are allowed, as a larger shift would
// leave the side's bits.
uint32_t get_side_line(uint32_t first_line, uint32_t connection)
{
    constexpr uint32_t lines_per_side = 3;
    INTERNAL_ASSERT_TEXT(connection < lines_per_side, "Illegal connection");
    return first_line << connection;
}

} // namespace

ASM_RAM_MODEL_SPACE::ASM_RAM_MODEL_SPACE(bool dump_routing, bool dump_ms)
{
    // These settings are static and are joined with |=, so once one model has turned a setting on,
    // a later model cannot turn it off.
    s_default_on_ram_append_data_inputs |=
        base_family_is({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV}) || cfg_is_on("asm_ram_append_data_inputs");
    s_dump_ram_routing |= dump_routing;
    s_dump_ram_ms_mappings |= dump_ms;
    // The path contains the chip's name, so with this dump enabled the chip must be known before
    // any model is constructed.
    if (dump_ms)
        gen_write_developer_file(asm_ram_get_dump_path(k_ms_dump_suffix), "");
}

uint32_t ASM_RAM_MODEL_SPACE::get_port_width(const CDB_RAM_MODE& mode, PORT_TYPE type)
{
    if (type != READ_PORT && type != WRITE_PORT)
        return 0;
    // With CDB_RAM_BY8 and CDB_RAM_READ_BY2 set, the write width is 8 and the read width 2. With
    // only CDB_RAM_BY10 set, both own tables give 0 and the common one gives 10.
    const uint32_t width = type == WRITE_PORT ? find_width(mode, k_write_widths) : find_width(mode, k_read_widths);
    return width != 0 ? width : find_width(mode, k_common_widths);
}

const char* asm_ram_input_port_type_name(ASM_RAM_MODEL_SPACE::RAM_INPUT_PORT_TYPE type)
{
    // Indexed by the enumerator's value, so the names must keep the order of RAM_INPUT_PORT_TYPE.
    // The assertion below catches a value past the end, but not two names that are swapped.
    static constexpr const char* s_names[] = {
        "CLEAR",          "CLOCK",        "CLOCK_ENABLE",  "DATA",          "DATA_B",         "ADDRESS",
        "ADDRESS_B",      "READ_ADDRESS", "READ_ENABLE",   "READ_ENABLE_B", "WRITE_ADDRESS",  "WRITE_ENABLE",
        "WRITE_ENABLE_B", "BYTE_ENABLE",  "BYTE_ENABLE_B", "ADDRESS_STALL", "ADDRESS_STALL_B"};
    INTERNAL_ASSERT_TEXT(static_cast<size_t>(type) < std::size(s_names), "unknown ram port type");
    return s_names[type];
}

// The list gets one empty slot for every block of this type that the device has. A slot is filled
// when the first atom reaches its block, so s_ddb_proxy must be set by now but no block is built
// yet.
ASM_RAM_MODEL_BASE::ASM_RAM_MODEL_BASE(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
    : ASM_RAM_MODEL_SPACE(cfg_is_on("asm_dump_ram_routing"), cfg_is_on("asm_dump_ram_ms_mappings")),
      m_ram_model_list(s_ddb_proxy->get_num_eab(block_type)), m_block_type(block_type)
{
    s_dump_ram_flags_in_short_form = !cfg_is_on("asm_dump_ram_model_full_ram_flags");
    s_dump_ram_data_logical_to_physical_maps = cfg_is_on("asm_dump_ram_model_data_maps");
}

ASM_RAM_MODEL_BASE::~ASM_RAM_MODEL_BASE() = default;

void ASM_RAM_MODEL_BASE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    hand_to_block(s_eab_index, "s_eab_index", atom, streams);
}

// Passes the atom to the model of its block and builds that model on first use. The index is a
// parameter so that a caller can choose which one counts; index_name serves only the error text.
void ASM_RAM_MODEL_BASE::hand_to_block(int32_t eab_index, const char* index_name, CDB_ATOM_NODE* atom,
                                       ASMDB_SETTING_STREAMS& streams)
{
    // The atom lies in no block of this kind, which is no error. This test must come before the
    // cast below, which turns any negative index into a huge one and so reports it as out of
    // range.
    if (eab_index == -1)
        return;
    if (static_cast<uint32_t>(eab_index) >= m_ram_model_list.size())
        INTERNAL_ERROR_FMT("static_cast<DWORD>({}) < m_ram_model_list.size()", index_name);
    // A reference to the slot itself, so that the new block is stored in the list.
    std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE>& block = m_ram_model_list[eab_index];
    if (!block) {
        block = make_block();
        const uint32_t reached = static_cast<uint32_t>(eab_index);
        // Keeps the reached indexes in ascending order, on which get_used_blocks relies: 5 goes
        // between 2 and 9. An index is entered once only, since its slot is empty just the first
        // time.
        m_reached_blocks.insert(std::ranges::upper_bound(m_reached_blocks, reached), reached);
    }
    block->process_atom(atom, streams);
}

// A derived class that lets atoms reach hand_to_block must override this, as the base has no block
// model to build.
std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE> ASM_RAM_MODEL_BASE::make_block() const
{
    INTERNAL_ERROR("Implement function in derived class");
}

// A block that no atom reached has nothing to check.
void ASM_RAM_MODEL_BASE::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    for (const auto& block : m_ram_model_list)
        if (block)
            block->process_end_of_phase(streams);
}

// Where the blocks that no atom reached are unused, only the reached ones are asked: the writers ask for the used
// blocks of each of their groups, and the largest die has thousands of memory blocks of each size, few of them used.
std::vector<uint32_t> ASM_RAM_MODEL_BASE::get_used_blocks(uint32_t count) const
{
    const bool unreached_are_unused = m_unused_block && m_unused_block->get_ram_usage() == NOT_USED;
    std::vector<uint32_t> used;
    const auto add_if_used = [&](uint32_t block) {
        if (get_ram_usage(block) != NOT_USED)
            used.push_back(block);
    };
    if (!unreached_are_unused) {
        for (uint32_t block = 0; block < count; ++block)
            add_if_used(block);
        return used;
    }
    const auto listed = std::min(count, static_cast<uint32_t>(m_ram_model_list.size()));
    for (const uint32_t block : m_reached_blocks) {
        // The indexes ascend, so none of those that follow can be below the limit either.
        if (block >= listed)
            break;
        add_if_used(block);
    }
    // Indexes past the list cannot be among the reached ones, so they are asked one by one, as in
    // the full walk. With a list of 100, a count of 102 and blocks 3 and 40 reached, the blocks
    // asked are 3, 40, 100 and 101. The result is ascending either way.
    for (uint32_t block = listed; block < count; ++block)
        add_if_used(block);
    return used;
}

// The queries below find their block here. All blocks that no atom reached share the one
// m_unused_block, so a model that may be asked about such a block must have set it; otherwise the
// assertion stops the query.
const ASM_SINGLE_RAM_MODEL_BASE& ASM_RAM_MODEL_BASE::get_block(uint32_t eab_index) const
{
    INTERNAL_ASSERT(eab_index < m_ram_model_list.size());
    const std::unique_ptr<ASM_SINGLE_RAM_MODEL_BASE>& block = m_ram_model_list[eab_index];
    if (block)
        return *block;
    INTERNAL_ASSERT_TEXT(m_unused_block, "m_ram_model_list[eab_index]");
    return *m_unused_block;
}

const std::vector<DB_BIT_SETTING>& ASM_RAM_MODEL_BASE::get_content(uint32_t eab_index) const
{
    return get_block(eab_index).get_content();
}

auto ASM_RAM_MODEL_BASE::get_data_out_physical_to_logical_map(uint32_t eab_index, PORT_NAME port) const
    -> const DATA_MAP&
{
    return get_block(eab_index).get_data_out_physical_to_logical_map(port);
}

CDB_RAM_MODE ASM_RAM_MODEL_BASE::get_ram_mode(uint32_t eab_index, PORT_NAME port) const
{
    return get_block(eab_index).get_ram_mode(port);
}

auto ASM_RAM_MODEL_BASE::get_ram_usage(uint32_t eab_index) const -> RAM_USAGE_TYPE
{
    return get_block(eab_index).get_ram_usage();
}

// Turns a connection number from 0 to 2 into the line bit that the block's own lookup expects,
// counted from LPIA0. The right side does the same from RPIA0.
const CDB_RE_NODE* ASM_RAM_MODEL_BASE::look_up_left_pia_connection(uint32_t eab_index, uint32_t connection) const
{
    return get_block(eab_index).look_up_pia_connection(get_side_line(LPIA0, connection));
}

const CDB_RE_NODE* ASM_RAM_MODEL_BASE::look_up_right_pia_connection(uint32_t eab_index, uint32_t connection) const
{
    return get_block(eab_index).look_up_pia_connection(get_side_line(RPIA0, connection));
}

// Ends in an internal error, so a model whose callers use this form has to supply its own.
const CDB_RE_NODE* ASM_RAM_MODEL_BASE::look_up_pia_connection(uint32_t, uint32_t) const
{
    INTERNAL_ERROR("Illegal call to base class function");
}

// Like the other queries down to the end, this checks only the block index. The port, type and
// atom go on to the block as they are, and for an unreached block the answer is that of
// m_unused_block.
int32_t ASM_RAM_MODEL_BASE::look_up_port_index(uint32_t eab_index, DB_INPUT_PORT_TYPE port, RAM_INPUT_PORT_TYPE type,
                                               CDB_ATOM_NODE* atom) const
{
    return get_block(eab_index).look_up_port_index(port, type, atom);
}

const CDB_RE_NODE* ASM_RAM_MODEL_BASE::look_up_port_source(uint32_t eab_index, RAM_INPUT_PORT_TYPE type,
                                                           uint32_t line_index, uint32_t* pia_slot) const
{
    return get_block(eab_index).look_up_port_source(type, line_index, pia_slot);
}

bool ASM_RAM_MODEL_BASE::port_is_inverted(uint32_t eab_index, RAM_INPUT_PORT_TYPE type, uint32_t line_index) const
{
    return get_block(eab_index).port_is_inverted(type, line_index);
}

bool ASM_RAM_MODEL_BASE::port_is_used(uint32_t eab_index, RAM_INPUT_PORT_TYPE type, uint32_t line_index) const
{
    return get_block(eab_index).port_is_used(type, line_index);
}

CDB_ATOM_ITERM* ASM_RAM_MODEL_BASE::look_up_physical_iterm(uint32_t eab_index, DB_INPUT_PORT_TYPE port, uint32_t index,
                                                           RAM_INPUT_PORT_TYPE type, CDB_ATOM_NODE* atom) const
{
    return get_block(eab_index).look_up_physical_iterm(port, index, type, atom);
}

// The row clock index is not checked here, so its range is a matter for the block's model. The
// same holds for the index in get_leim_lab_line.
uint32_t ASM_RAM_MODEL_BASE::get_rowclk_line(uint32_t eab_index, uint32_t rowclk_index) const
{
    return get_block(eab_index).get_rowclk_line(rowclk_index);
}

uint32_t ASM_RAM_MODEL_BASE::get_leim_lab_line(uint32_t eab_index, uint32_t leim_index) const
{
    return get_block(eab_index).get_leim_lab_line(leim_index);
}
