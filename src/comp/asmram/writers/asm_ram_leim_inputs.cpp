// The inputs of Halvern V's medium block. A control input takes a row clock or one of its LEIM lines:
//
//     block input <- global/local select <- row-clock select, or [LEIM select <-] LEIM
#include "comp/asmram/writers/asm_ram.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

enum : uint32_t {
    LEIM12 = 12,
    LEIM13,
    LEIM14,
    LEIM15,
    LEIM16,
    LEIM17,
    LEIM32 = 32,
    LEIM33,
    LEIM34,
    LEIM35,
    LEIM36,
    LEIM37
};
constexpr uint32_t k_row_clock = ASM_RAM_NONE;

struct CONTROL_INPUT {
    RAM_INPUT_PORT_TYPE type;
    // By the number of the input: its sources in the order of their values. The first is its own LEIM, and the inverted
    // forms follow the last.
    std::vector<std::vector<uint32_t>> sources;
    // The pairs of LEIMs that two inputs share through LEIM selects.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // The errors for any other LEIM, at the input and at its partner.
    const char* leim_condition;
    const char* partner_condition = nullptr;
};

const CONTROL_INPUT k_read_enable{READ_ENABLE,
                                  {{LEIM14, LEIM34, k_row_clock}, {LEIM34, LEIM14, k_row_clock}},
                                  {{LEIM14, LEIM34}},
                                  "leim_index==LEIM14 || leim_index==LEIM34",
                                  "leim_index_2==LEIM34 || leim_index_2==LEIM14"};
const CONTROL_INPUT k_write_enable{WRITE_ENABLE,
                                   {{LEIM15, LEIM35, k_row_clock}, {LEIM35, LEIM15, k_row_clock}},
                                   {{LEIM15, LEIM35}},
                                   "leim_index==LEIM35 || leim_index==LEIM15",
                                   "leim_index_2==LEIM35 || leim_index_2==LEIM15"};
const CONTROL_INPUT k_clock_enable{
    CLOCK_ENABLE,
    {{LEIM16, LEIM17}, {LEIM16, LEIM17}, {LEIM36, LEIM37}, {LEIM36, LEIM37}},
    {{LEIM16, LEIM17}, {LEIM36, LEIM37}},
    "(leim_index==LEIM17 || leim_index==LEIM16) || (leim_index==LEIM37 || leim_index==LEIM36)",
    "(leim_index_2==LEIM17 || leim_index_2==LEIM16) || (leim_index_2==LEIM37 || leim_index_2==LEIM36)"};
const CONTROL_INPUT k_clear{
    CLEAR, {{LEIM12, k_row_clock}, {LEIM32, k_row_clock}}, {}, "leim_index==LEIM32 || leim_index==LEIM12"};
const CONTROL_INPUT k_clock{
    CLOCK, {{LEIM13, k_row_clock}, {LEIM33, k_row_clock}}, {}, "leim_index==LEIM13 || leim_index==LEIM33"};

// A walk from the block's input towards the source of its signal.
class CHAIN {
public:
    // The errors of a partner's chain say "type_2".
    CHAIN(const CDB_RE_NODE* start, bool is_partner) : m_node(start), m_variable(is_partner ? "type_2" : "type") {}

    bool is_at(CDB_RE_TYPE type) const { return m_node->get_re_type() == type; }
    void pass(CDB_RE_TYPE type)
    {
        require(type);
        m_node = asm_ram_get_driver(m_node);
    }
    // Answers whether there was one; a LEIM select may also feed the input directly.
    bool pass_optional_global_select()
    {
        if (is_at(CDB_RE_LEIMSEL))
            return false;
        if (!is_at(CDB_RE_GLOBAL_LOCAL_SEL))
            INTERNAL_ERROR_FMT("{0}==CDB_RE_GLOBAL_LOCAL_SEL || {0}==CDB_RE_LEIMSEL", m_variable);
        pass(CDB_RE_GLOBAL_LOCAL_SEL);
        return true;
    }
    uint32_t get_leim() const
    {
        require(CDB_RE_LEIM_ENUM);
        return asm_ram_get_line(m_node);
    }

private:
    void require(CDB_RE_TYPE type) const
    {
        if (!is_at(type))
            INTERNAL_ERROR_FMT("{}=={}", m_variable, id_text(type));
    }

    const CDB_RE_NODE* m_node;
    const char* m_variable;
};

uint32_t find_own_source(const CONTROL_INPUT& input, const CDB_RE_NODE* block_input)
{
    CHAIN chain(block_input, false);
    chain.pass(CDB_RE_MEDIUM_RAM_INPUT);
    if (input.type == CLOCK_ENABLE) {
        chain.pass_optional_global_select();
    } else {
        chain.pass(CDB_RE_GLOBAL_LOCAL_SEL);
        if (chain.is_at(CDB_RE_ROWCLKSEL))
            return k_row_clock;
    }
    if (!input.pairs.empty())
        chain.pass(CDB_RE_LEIMSEL);
    const uint32_t leim = chain.get_leim();
    const auto has_leim = [&](const std::vector<uint32_t>& sources) { return std::ranges::count(sources, leim) != 0; };
    INTERNAL_ASSERT_TEXT(std::ranges::any_of(input.sources, has_leim), input.leim_condition);
    return leim;
}

// The LEIM that the partner leaves free; nothing when it takes the row clock.
std::optional<uint32_t> find_free_leim(const CONTROL_INPUT& input, const CDB_RE_NODE* partner_input)
{
    CHAIN chain(partner_input, true);
    chain.pass(CDB_RE_MEDIUM_RAM_INPUT);
    if (chain.pass_optional_global_select() && input.type != CLOCK_ENABLE) {
        if (chain.is_at(CDB_RE_ROWCLKSEL))
            return std::nullopt;
        INTERNAL_ASSERT_TEXT(chain.is_at(CDB_RE_LEIMSEL), "type_2==CDB_RE_LEIMSEL || type_2 == CDB_RE_ROWCLKSEL");
    }
    chain.pass(CDB_RE_LEIMSEL);
    const uint32_t taken = chain.get_leim();
    for (const auto& [first, second] : input.pairs)
        if (taken == first || taken == second)
            return taken == first ? second : first;
    INTERNAL_ERROR(input.partner_condition);
}

// Without a source, the input's own LEIM. A source that the input does not have gives 0.
uint32_t get_value(const CONTROL_INPUT& input, uint32_t number, std::optional<uint32_t> source, bool is_inverted)
{
    if (number >= input.sources.size())
        return 0;
    const std::vector<uint32_t>& sources = input.sources[number];
    const auto found = source ? std::ranges::find(sources, *source) : sources.begin();
    return found == sources.end() ? 0 : (found - sources.begin()) + (is_inverted ? sources.size() : 0);
}

template <const CONTROL_INPUT& INPUT>
RAM_SETTINGS control_input(const RAM_BLOCK& block)
{
    const uint32_t number = block.group_index;
    const bool is_write_enable = INPUT.type == WRITE_ENABLE;
    if (!block.uses(INPUT.type, number) && !is_write_enable)
        return {};

    std::optional<uint32_t> source;
    if (const CDB_RE_NODE* own = block.source(INPUT.type, number)) {
        source = find_own_source(INPUT, own);
    } else if (!INPUT.pairs.empty()) {
        constexpr uint32_t write_disabled = 3;
        if (const CDB_RE_NODE* partner = block.source(INPUT.type, number < INPUT.sources.size() ? number ^ 1 : 0))
            source = find_free_leim(INPUT, partner);
        else if (is_write_enable && (block.mode_of(PORT_A) | block.mode_of(PORT_B)).test(CDB_RAM_ROM))
            return {write_disabled};
    }
    return {get_value(INPUT, number, source, block.inverts(INPUT.type, number))};
}

void check_control_group(const ASMDB_ARCH_GROUP_BASE& group)
{
    INTERNAL_ASSERT_TEXT(group.get_index() != -1, "m_asmdb_arch_group->get_index()!= -1");
    INTERNAL_ASSERT_TEXT(group.get_block_type() == BLOCK_MEAB, "block_type==BLOCK_MEAB");
}

template <const CONTROL_INPUT& INPUT>
constexpr RAM_BLOCK_ROW control_row(ASMDB_ARCH_GROUP_TYPE type, const char* name)
{
    return {.type = type,
            .name = name,
            .rule = control_input<INPUT>,
            .encoding = RAM_ENCODING::CGA_ENUM,
            .check_at_end_of_phase = check_control_group};
}

template <uint32_t (ASM_RAM_MODEL_BASE::*GET_LINE)(uint32_t, uint32_t) const>
RAM_SETTINGS traced_line(const RAM_BLOCK& block)
{
    const uint32_t line = (block.model.*GET_LINE)(block.eab_index, block.group_index);
    return setting_if(line != ASM_RAM_NONE, line);
}

constexpr RAM_BLOCK_ROW k_rows[] = {
    control_row<k_read_enable>(ASMDB_AT_RAM_RE_INPUT, "ASMRAM_RAM_RE_INPUT"),
    control_row<k_write_enable>(ASMDB_AT_RAM_WE_INPUT, "ASMRAM_RAM_WE_INPUT"),
    control_row<k_clock_enable>(ASMDB_AT_RAM_CE_INPUT, "ASMRAM_RAM_CE_INPUT"),
    control_row<k_clear>(ASMDB_AT_RAM_CLEAR_INPUT, "ASMRAM_RAM_CLEAR_INPUT"),
    control_row<k_clock>(ASMDB_AT_RAM_CLOCK_INPUT, "ASMRAM_RAM_CLOCK_INPUT"),
    {ASMDB_AT_H5_MEAB_ROWCLK, "ASMRAM_H5_MEAB_ROWCLK", traced_line<&ASM_RAM_MODEL_BASE::get_rowclk_line>},
    {ASMDB_AT_H5_MEAB_LEIM, "ASMRAM_H5_MEAB_LEIM", traced_line<&ASM_RAM_MODEL_BASE::get_leim_lab_line>},
};

} // namespace

std::span<const RAM_BLOCK_ROW> asm_ram_get_leim_input_rows()
{
    return k_rows;
}
