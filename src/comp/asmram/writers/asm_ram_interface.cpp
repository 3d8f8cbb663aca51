// The control inputs of a block: the line that each selects, its inversion, and the circuits that it switches on.
#include "comp/asmram/writers/asm_ram.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/ids/acf_variable_type.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// Turns the routing and mode of a RAM block into setting values for its control inputs. The rules
// take one RAM_BLOCK and return a RAM_SETTINGS, and k_rows ties each rule to an arch group type
// and, where its index or family matters, to a check. The multiplexer rules ask the block for the
// node that drives an input and turn the type and line of that node into a multiplexer input
// number. The inversion and enable rules read flags of the block instead. The PIA writer stands
// outside the table because it walks over the used blocks itself and carries a flag from one block
// to the next.
constexpr const char* k_illegal_re_type = "Illegal RE type";

// A fast multiplexer has the block's PIA lines first, and the clock lines and fast inputs after them.
uint32_t get_pia_mux_bits(const RAM_BLOCK& block)
{
    return asm_ram_get_constant(ASMDB_DIRT_CONST_NUM_RAM_PIA_MUX_LINES, block.type);
}

uint32_t get_secondary_line(const RAM_BLOCK& block, const CDB_RE_NODE* source)
{
    const bool is_right = source->get_re_type() == CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM;
    return asm_ram_get_line(source) +
           (is_right ? asm_ram_get_constant(ASMDB_DIRT_CONST_RAM_RIGHT_SECONDARY_OFFSET, block.type) : 0);
}

bool is_fast_input(CDB_RE_TYPE type)
{
    return type == CDB_RE_FAST_INPUT_ENUM || type == CDB_RE_BLOCK_FAST_INPUT_ENUM;
}

// Read and write enables

uint32_t count_enable_lines(RAM_INPUT_PORT_TYPE enable, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return asm_ram_get_constant(enable == READ_ENABLE ? ASMDB_DIRT_CONST_NUM_RAM_READ_ENABLE_LINES
                                                      : ASMDB_DIRT_CONST_NUM_RAM_WRITE_ENABLE_LINES,
                                block_type);
}

// The group of a block's only such enable has no index.
template <RAM_INPUT_PORT_TYPE ENABLE>
void check_enable_index(const ASMDB_ARCH_GROUP_BASE& group)
{
    INTERNAL_ASSERT_TEXT(count_enable_lines(ENABLE, group.get_block_type()) >= 2 || group.get_index() == -1,
                         "m_asmdb_arch_group->get_index() == -1");
}

uint32_t get_enable_line(const RAM_BLOCK& block, RAM_INPUT_PORT_TYPE enable)
{
    return count_enable_lines(enable, block.type) >= 2 ? block.group_index : 0;
}

// Fast multiplexers

RAM_SETTINGS select_fast_line(const RAM_BLOCK& block, RAM_INPUT_PORT_TYPE input, const CDB_RE_NODE* source)
{
    const CDB_RE_TYPE type = source->get_re_type();
    // Secondary numbers are multiplexer inputs as they stand, so the count of PIA lines is not
    // added to them.
    if (is_secondary_input(type))
        return {get_secondary_line(block, source)};
    const uint32_t pia_mux_bits = get_pia_mux_bits(block);
    const bool is_read_control = input == CLEAR || input == READ_ENABLE;
    // Which PIA line it is makes no difference: the value is 0 for each, on condition that the
    // multiplexer has PIA lines. Clears and read enables accept the read control lines, clocks and
    // write enables the write control lines.
    if (is_common_pia(type) || (is_read_control ? is_read_control_pia(type) : is_write_control_pia(type)))
        return setting_if(pia_mux_bits != 0, 0);

    // Dedicated clocks are numbered after the fast inputs. With 1 PIA line and 4 fast inputs,
    // dedicated clock 2 gives 1 + 4 + 2 = 7, while fast input 2 gives 1 + 2 = 3.
    if (input == CLOCK && is_one_of(type, {CDB_RE_DEDICATED_CLOCK_ENUM, CDB_RE_BLOCK_DEDICATED_CLOCK_ENUM}))
        return {pia_mux_bits + asm_ram_get_constant(ASMDB_DIRT_CONST_NUM_FAST_INPUTS, BLOCK_DEVICE) +
                asm_ram_get_line(source)};
    // Clock feeds and fast inputs both start right after the PIA lines. For a clock, a fast input
    // must stay below the number of fast inputs, because the numbers from there on belong to the
    // dedicated clocks.
    if (is_clock_feed(type))
        asm_ram_require_line_below(source, ASMDB_DIRT_CONST_NUM_CLOCKS_PER_LAB);
    else if (input == CLOCK && is_fast_input(type))
        asm_ram_require_line_below(source, ASMDB_DIRT_CONST_NUM_FAST_INPUTS);
    else
        INTERNAL_ASSERT_TEXT(is_fast_input(type) || type == CDB_RE_GLOBAL_CONTROL_ENUM, k_illegal_re_type);
    return {pia_mux_bits + asm_ram_get_line(source)};
}

// The group index serves directly as the line of the input here; the enables need get_enable_line
// instead. An input without a source gets no setting.
template <RAM_INPUT_PORT_TYPE INPUT>
RAM_SETTINGS fast_mux(const RAM_BLOCK& block)
{
    const CDB_RE_NODE* source = block.source(INPUT, block.group_index);
    return source ? select_fast_line(block, INPUT, source) : RAM_SETTINGS{};
}

// Any non-null option value counts as migration, whatever it says. Only the first chip entry is
// consulted.
bool migrates_to_another_technology()
{
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(ASM_MODEL::s_cap);
    INTERNAL_ASSERT(db_entries != NULL);
    const CDB_CHIP_DB_ENTRY* chip = db_entries->get_chip_db_entry(0);
    INTERNAL_ASSERT(chip != NULL);
    return asmcc_get_string_option(ASM_MODEL::s_cap, chip->get_chip(), ACF_TECHNOLOGY_MIGRATION_DEVICES) != nullptr;
}

template <RAM_INPUT_PORT_TYPE ENABLE>
RAM_SETTINGS enable_fast_mux(const RAM_BLOCK& block)
{
    constexpr bool reads = ENABLE == READ_ENABLE;
    // The parking line is a complete multiplexer input number, to which no count of PIA lines is
    // added. It differs between reads and writes, so an idle read enable and an idle write enable
    // do not park on the same line.
    constexpr uint32_t parking_line = reads ? 8 : 9;
    const uint32_t line = get_enable_line(block, ENABLE);
    if (const CDB_RE_NODE* source = block.source(ENABLE, line))
        return select_fast_line(block, ENABLE, source);
    // An unrouted enable is parked only if its counterpart on the same line is routed from
    // something other than a secondary input and the design migrates. For example, a write enable
    // on a fast input with no read enable then puts 8 in the read multiplexer. The migration test
    // comes last, so its database lookups run only when the routing calls for them.
    const CDB_RE_NODE* other = block.source(reads ? WRITE_ENABLE : READ_ENABLE, line);
    return setting_if(other && !is_secondary_input(other->get_re_type()) && migrates_to_another_technology(),
                      parking_line);
}

// The combined rule finds both enables under the line of the write enable, which works only if
// there are as many read lines as write lines. Given that, checking the index for writes covers
// reads too.
void check_combined_enables(const ASMDB_ARCH_GROUP_BASE& group)
{
    const uint32_t read_enable_lines = count_enable_lines(READ_ENABLE, group.get_block_type());
    const uint32_t write_enable_lines = count_enable_lines(WRITE_ENABLE, group.get_block_type());
    INTERNAL_ASSERT(read_enable_lines == write_enable_lines);
    check_enable_index<WRITE_ENABLE>(group);
}

// One multiplexer brings a global line to both enables. An enable on a PIA line does not pass it.
RAM_SETTINGS combined_enable_fast_mux(const RAM_BLOCK& block)
{
    RAM_SETTINGS lines;
    for (const RAM_INPUT_PORT_TYPE enable : {WRITE_ENABLE, READ_ENABLE}) {
        const CDB_RE_NODE* source = block.source(enable, get_enable_line(block, WRITE_ENABLE));
        if (!source)
            continue;
        const CDB_RE_TYPE type = source->get_re_type();
        // These sources reach their enable by another way and leave the shared multiplexer free,
        // so they must not take part in the comparison of lines below.
        if (is_common_pia(type) || is_write_control_pia(type) || is_secondary_input(type))
            continue;
        if (is_clock_feed(type))
            asm_ram_require_line_below(source, ASMDB_DIRT_CONST_NUM_CLOCKS_PER_LAB,
                                       enable == READ_ENABLE ? "line_index_re" : "line_index_we");
        else
            INTERNAL_ASSERT_TEXT(is_fast_input(type) || type == CDB_RE_GLOBAL_CONTROL_ENUM, k_illegal_re_type);
        lines.push_back(asm_ram_get_line(source));
        INTERNAL_ASSERT_TEXT(lines.front() == lines.back(), "!set_bits_we || (line_index_re == line_index_we)");
    }
    return lines;
}

// The multiplexer of a clock enable that is not routed must still keep off the line of its partner.
struct IDLE_ENABLE {
    enum PARTNER {
        NONE,
        FIRST_TWO_ENABLES, // the other of enables 0 and 1
        FIRST_TWO_CLOCKS,  // likewise
        OTHER_OF_PAIR,     // of enables 0 and 1, or 2 and 3; the line is chosen even for an unused enable
    };
    // The line to rest on, unless a routed partner already has it; then the alternate is taken.
    uint32_t preferred;
    uint32_t alternate;
    PARTNER partner;
};

// Besides choosing the lines, this rejects families, block types and, where the choice goes by
// index, indices that have no entry. check_clock_enable_group relies on that.
IDLE_ENABLE get_idle_enable(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, int32_t index)
{
    using enum IDLE_ENABLE::PARTNER;
    const auto require_block = [&](std::initializer_list<ASMDB_ARCH_GROUP_BLOCK_TYPE> types) {
        INTERNAL_ASSERT_TEXT(is_one_of(block_type, types), "unknown block type for RAM_CE_FAST_MUX");
    };
    const auto by_index = [&](std::initializer_list<IDLE_ENABLE> rows) {
        INTERNAL_ASSERT_TEXT(index >= 0 && index < std::ssize(rows), "unknown MRAM arch index for RAM_CE_FAST_MUX");
        return std::data(rows)[index];
    };
    switch (ASM_MODEL::s_base_family) {
    case DEV_FAMILY_LOWBECK:
        if (block_type == BLOCK_MRAM)
            return by_index({{2, 2, NONE}, {3, 3, NONE}, {2, 2, NONE}, {3, 3, NONE}});
        require_block({BLOCK_SEAB, BLOCK_MEAB});
        return {2, 3, FIRST_TWO_ENABLES};
    case DEV_FAMILY_PENDROWII: require_block({BLOCK_MEAB}); return {2, 3, FIRST_TWO_ENABLES};
    case DEV_FAMILY_SORREL:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_QUILLON:
    case DEV_FAMILY_WJW:
    case DEV_FAMILY_BORELL:
        require_block({BLOCK_MEAB, BLOCK_MRAM});
        // Both members of a pair have the same row, so what separates them is the lookup of the
        // partner's line in idle_clock_enable_line.
        return by_index({{2, 3, OTHER_OF_PAIR}, {2, 3, OTHER_OF_PAIR}, {4, 5, OTHER_OF_PAIR}, {4, 5, OTHER_OF_PAIR}});
    case DEV_FAMILY_DASKIN:
        // Each enable has its own two lines and avoids the clock of the other index: enable 0
        // looks at clock 1, and enable 1 at clock 0.
        if (block_type == BLOCK_MRAM)
            return by_index({{2, 3, FIRST_TWO_CLOCKS}, {0, 1, FIRST_TWO_CLOCKS}});
        require_block({BLOCK_SEAB, BLOCK_MEAB});
        return {block_type == BLOCK_SEAB ? 6u : 3u, 7, FIRST_TWO_ENABLES};
    default: INTERNAL_ERROR("unknown family for RAM_CE_FAST_MUX");
    }
}

// Called for its assertions alone, so an unsupported group fails when its writer is constructed
// and not when a block is written.
void check_clock_enable_group(const ASMDB_ARCH_GROUP_BASE& group)
{
    get_idle_enable(group.get_block_type(), group.get_index());
}

RAM_SETTINGS idle_clock_enable_line(const RAM_BLOCK& block)
{
    const IDLE_ENABLE idle = get_idle_enable(block.type, block.group_index);
    const bool is_paired = idle.partner == IDLE_ENABLE::OTHER_OF_PAIR;
    const bool may_collide_with_clock = idle.partner == IDLE_ENABLE::FIRST_TWO_CLOCKS;
    // An unused enable needs no line of its own, except in a pair, where the routed partner must
    // still be kept clear of.
    if (!is_paired && !block.uses(CLOCK_ENABLE, block.group_index))
        return {};
    if (idle.partner == IDLE_ENABLE::NONE)
        return {idle.preferred};

    // Flipping the lowest bit pairs 0 with 1 and 2 with 3. In the other cases the comparison gives
    // 1 for enable 0, and 0 for any other index.
    const CDB_RE_NODE* partner = block.source(may_collide_with_clock ? CLOCK : CLOCK_ENABLE,
                                              is_paired ? block.group_index ^ 1 : block.group_index == 0);
    // Only a routed partner counts. When neither enable of a pair is routed, both rest on the
    // preferred line.
    if (!partner)
        return {idle.preferred};
    const CDB_RE_TYPE type = partner->get_re_type();
    // A clock feed does not occupy a secondary line, so the preferred line is free. This can arise
    // only where the partner is a clock; a clock enable fed this way is rejected.
    if (!is_paired && is_clock_feed(type)) {
        INTERNAL_ASSERT_TEXT(may_collide_with_clock, "this->m_default_may_collide_with_clock");
        return {idle.preferred};
    }
    INTERNAL_ASSERT_TEXT(is_secondary_input(type) && !(is_paired && type == CDB_RE_MEAB_SEC_RIGHT_INPUT_ENUM),
                         "unknown shared RE for CE FAST MUX archgroup");
    const uint32_t shared = get_secondary_line(block, partner);
    // The partner must be on one of the two candidate lines, or the swap below would have no
    // meaning. With 2 preferred and 3 as the alternate, a partner on 2 moves this enable to 3, and
    // a partner on 3 leaves it on 2.
    INTERNAL_ASSERT_TEXT(shared == idle.preferred || shared == idle.alternate,
                         "(shared_line_index == this->m_unused_index_preferred) || "
                         "(shared_line_index == this->m_unused_index_alternate)");
    return {shared == idle.preferred ? idle.alternate : idle.preferred};
}

RAM_SETTINGS clock_enable_fast_mux(const RAM_BLOCK& block)
{
    const CDB_RE_NODE* source = block.source(CLOCK_ENABLE, block.group_index);
    if (!source)
        return idle_clock_enable_line(block);
    const CDB_RE_TYPE type = source->get_re_type();
    if (is_secondary_input(type))
        return {get_secondary_line(block, source)};
    if (type == CDB_RE_BLOCK_FAST_INPUT_ENUM)
        return {get_pia_mux_bits(block) + asm_ram_get_line(source)};
    // What remains must be a PIA line, which selects input 0 as in select_fast_line. Here a
    // multiplexer without PIA lines is an error and not a reason to leave the setting out.
    INTERNAL_ASSERT_TEXT(is_lower_pia(type) || is_upper_pia(type), k_illegal_re_type);
    INTERNAL_ASSERT_TEXT(get_pia_mux_bits(block) != 0, "line_index < pia_mux_bits");
    return {0};
}

// The LAB line that feeds one PIA line of each block.
class ASM_RAM_PIA_TO_INPUT_DKN : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    using ASM_RAM_END_OF_PHASE_WRITER::ASM_RAM_END_OF_PHASE_WRITER;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        bool is_clock_fed = false; // from the first such block on
        for (const uint32_t block : get_used_blocks()) {
            const CDB_RE_NODE* node = m_ram_model->look_up_pia_connection(block, m_asmdb_arch_group->get_index());
            if (!node)
                continue;
            INTERNAL_ASSERT_TEXT(is_clock_feed(node->get_re_type()) || is_secondary_input(node->get_re_type()),
                                 "Unknown RE type encountered for secondary signals");
            // The flag is never cleared, so the order of the blocks matters. If three used blocks
            // are fed by a secondary input, a clock and a secondary input, only the first gets a
            // selection; the third is still checked for its type but then skipped.
            is_clock_fed |= is_clock_feed(node->get_re_type());
            if (is_clock_fed)
                continue;
            // The secondary node is not itself an input of this multiplexer. Its driver, which
            // must be a LAB line, supplies the number to select.
            const CDB_RE_NODE* pia_re = asm_ram_get_driver(node);
            INTERNAL_ASSERT(pia_re->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM);
            mux_select(block, asm_ram_get_line(pia_re), streams);
        }
    }
};

// Inversions

template <RAM_INPUT_PORT_TYPE INPUT>
RAM_SETTINGS invert(const RAM_BLOCK& block)
{
    return {block.inverts(INPUT, block.group_index)};
}

RAM_SETTINGS clock_invert(const RAM_BLOCK& block)
{
    // On these blocks an unused clock is written as inverted, so the setting is 1 both for an
    // inverted clock and for one that is not used.
    const bool inverts_unused_clock = base_family_is(k_lowbeck_families) && block.type == BLOCK_MRAM;
    return {block.inverts(CLOCK, block.group_index) || (inverts_unused_clock && !block.uses(CLOCK, block.group_index))};
}

void require_read_enable_family(const ASMDB_ARCH_GROUP_BASE&)
{
    INTERNAL_ASSERT_TEXT(base_family_is(k_read_write_address_families) || base_family_is(k_deep_meab_families),
                         "Unexpected family");
}

// Where a block has only one read enable, port B of a true dual-port RAM takes it as its write enable.
RAM_SETTINGS read_enable_invert(const RAM_BLOCK& block)
{
    const uint32_t line = get_enable_line(block, READ_ENABLE);
    const bool enables_writing = base_family_is(k_read_write_address_families) && block.has(CDB_RAM_BIDIR_DUAL_PORT) &&
                                 is_one_of(block.type, {BLOCK_MEAB, BLOCK_MRAM});
    // The comparison acts as an exclusive or. When the line enables writing, its sense is
    // reversed: a plain enable gives 1 and an inverted one gives 0. Otherwise the inversion passes
    // unchanged. An unused enable is left without this setting.
    return setting_if(block.uses(READ_ENABLE, line), block.inverts(READ_ENABLE, line) != enables_writing);
}

RAM_SETTINGS write_enable_invert(const RAM_BLOCK& block)
{
    const uint32_t line = get_enable_line(block, WRITE_ENABLE);
    return setting_if(block.uses(WRITE_ENABLE, line), block.inverts(WRITE_ENABLE, line));
}

// The circuits of the enables and clears

RAM_SETTINGS enable_clock_enable(const RAM_BLOCK& block)
{
    // A group index of -1 becomes a huge unsigned value, so the assertion below catches it along
    // with indices that are too high.
    const auto enable = static_cast<size_t>(block.group_index);
    INTERNAL_ASSERT_TEXT(enable < k_input_enable_flags.size(), "Unexpected CE Index");
    const CDB_RAM_MODE either = block.mode_of(PORT_A) | block.mode_of(PORT_B);
    bool is_needed = false;
    // The lists may differ in length, so the index is compared with each size before the flag is
    // read. One register of either port that uses this enable is enough.
    for (const RAM_FLAG_LIST flags : {k_input_enable_flags, k_core_enable_flags, k_output_enable_flags})
        is_needed |= enable < flags.size() && either.test(std::data(flags)[enable]);
    return setting_if(is_needed, 1);
}

// The address and output registers choose their clear; the others have that of their port.
template <bool LINE>
RAM_SETTINGS enable_clear(const RAM_BLOCK& block)
{
    const auto chooses_line = [&](PORT_NAME port) {
        return any_names_clear({k_address_register, k_data_out_register}, block.mode_of(port), LINE);
    };
    // The registers with a choice are looked up in both ports and count only if they name LINE.
    // The flags tested here come from block.mode alone, and LINE plays no part in them.
    return setting_if(chooses_line(PORT_A) || chooses_line(PORT_B) ||
                          has_any(block.mode, {k_write_enable_register.has_clear, k_byte_enable_register.has_clear,
                                               k_data_in_register.has_clear, k_read_enable_register.has_clear}),
                      1);
}

// 1 for one of the first two enables of the group's port, 2 for one of the others, and 0 for none.
template <const RAM_FLAG_LIST& ENABLES>
RAM_SETTINGS stage0_select(const RAM_BLOCK& block)
{
    if (!is_one_of(block.group_index, {PORT_A, PORT_B}))
        return {0};
    const CDB_RAM_MODE mode = block.mode_of(static_cast<PORT_NAME>(block.group_index));
    // The lowest enable set decides. Enables 0 and 1 give 1 + 0 = 1, and enables 2 and 3 give 1 +
    // 1 = 2.
    for (uint32_t enable = 0; enable < ENABLES.size(); ++enable)
        if (mode.test(std::data(ENABLES)[enable]))
            return {1 + enable / 2};
    return {0};
}

// Rows without designators are filled in field order, so one that gives an encoding must also
// spell out its port. The index checks belong with the rules that call get_enable_line, which
// depend on -1 appearing only where there is a single line.
constexpr RAM_BLOCK_ROW k_rows[] = {
    {ASMDB_AT_RAM_CLEAR_FAST_MUX, "ASM_RAM_CLEAR_FAST_MUX", fast_mux<CLEAR>},
    {ASMDB_AT_RAM_CLOCK_FAST_MUX, "ASM_RAM_CLOCK_FAST_MUX", fast_mux<CLOCK>},
    {.type = ASMDB_AT_RAM_CE_FAST_MUX,
     .name = "ASM_RAM_CE_FAST_MUX",
     .rule = clock_enable_fast_mux,
     .check_at_construction = check_clock_enable_group},
    {.type = ASMDB_AT_RAM_RE_FAST_MUX,
     .name = "ASM_RAM_RE_FAST_MUX",
     .rule = enable_fast_mux<READ_ENABLE>,
     .check_at_end_of_phase = check_enable_index<READ_ENABLE>},
    {.type = ASMDB_AT_RAM_WE_FAST_MUX,
     .name = "ASM_RAM_WE_FAST_MUX",
     .rule = enable_fast_mux<WRITE_ENABLE>,
     .check_at_end_of_phase = check_enable_index<WRITE_ENABLE>},
    {.type = ASMDB_AT_RAM_WERE_FAST_MUX,
     .name = "ASM_RAM_WERE_FAST_MUX",
     .rule = combined_enable_fast_mux,
     .check_at_end_of_phase = check_combined_enables},

    {ASMDB_AT_RAM_CE_INVERT, "ASM_RAM_CE_INVERT", invert<CLOCK_ENABLE>},
    {ASMDB_AT_RAM_CLEAR_INVERT, "ASM_RAM_CLEAR_INVERT", invert<CLEAR>},
    {ASMDB_AT_RAM_CLOCK_INVERT, "ASM_RAM_CLOCK_INVERT", clock_invert},
    {.type = ASMDB_AT_RAM_READ_ENABLE_INVERT,
     .name = "ASM_RAM_READ_ENABLE_INVERT",
     .rule = read_enable_invert,
     .port = PORT_B,
     .check_at_construction = require_read_enable_family,
     .check_at_end_of_phase = check_enable_index<READ_ENABLE>},
    {.type = ASMDB_AT_RAM_WRITE_ENABLE_INVERT,
     .name = "ASM_RAM_WRITE_ENABLE_INVERT",
     .rule = write_enable_invert,
     .check_at_end_of_phase = check_enable_index<WRITE_ENABLE>},

    {ASMDB_AT_RAM_ENABLE_CE, "ASM_RAM_ENABLE_CE", enable_clock_enable},
    {ASMDB_AT_RAM_ENABLE_CLEAR, "ASM_RAM_ENABLE_CLEAR", enable_clear<false>},
    {ASMDB_AT_RAM_ENABLE_CLEAR_B, "ASM_RAM_ENABLE_CLEAR_B", enable_clear<true>, PORT_B},
    {ASMDB_AT_RAM_CORECLK_STAGE0_SEL, "ASMRAM_RAM_CORECLK_STAGE0_SEL", stage0_select<k_core_enable_flags>, PORT_A,
     RAM_ENCODING::CGA_ENUM},
    {ASMDB_AT_RAM_INCLK_STAGE0_SEL, "ASMRAM_RAM_INCLK_STAGE0_SEL", stage0_select<k_input_enable_flags>, PORT_A,
     RAM_ENCODING::CGA_ENUM},
    {ASMDB_AT_RAM_OUTCLK_STAGE0_SEL, "ASMRAM_RAM_OUTCLK_STAGE0_SEL", stage0_select<k_output_enable_flags>, PORT_A,
     RAM_ENCODING::CGA_ENUM},
};

} // namespace

// The span refers to a constant array with static lifetime, so callers may keep it.
std::span<const RAM_BLOCK_ROW> asm_ram_get_interface_rows()
{
    return k_rows;
}

// Returns null for any other group type, so the caller must test the result before using it.
RAM_WRITER asm_ram_make_pia_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model)
{
    if (group->get_type() != ASMDB_AT_RAM_PIA_TO_INPUT_DKN)
        return nullptr;
    return std::make_unique<ASM_RAM_PIA_TO_INPUT_DKN>(group, model);
}
