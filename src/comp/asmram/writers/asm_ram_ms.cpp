/*
 * Writes the select settings of the multiplexers in front of a RAM block's address, data,
 * byte-enable and stall inputs. asm_ram_make_ms_writer() picks the bank that fits the arch group
 * and creates a writer for one multiplexer of it. At the end of the phase the writer asks its
 * mapper, for each used block, which netlist node the multiplexer must pass on, and the bank's
 * select function turns that node into a number. The mapper gets there by way of the block's
 * explicit mode and a table of (mode, multiplexer) to (input, line). Writers with the same bank
 * and block type share one mapper.
 */
#include "comp/asmram/writers/asm_ram_ms.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/developer_file.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <sstream>

namespace {

// UNUSED in either column means that the width has no such mode.
struct WIDTH_ROW {
    uint32_t width;
    RAM_EXPLICIT_MODE plain;
    RAM_EXPLICIT_MODE true_dual;
};

constexpr WIDTH_ROW k_widths[] = {
    {1, X1, TRUE_DUAL_X1},    {2, X2, TRUE_DUAL_X2},    {4, X4, TRUE_DUAL_X4},    {8, X8, TRUE_DUAL_X8},
    {9, X9, TRUE_DUAL_X9},    {16, X16, TRUE_DUAL_X16}, {18, X18, TRUE_DUAL_X18}, {32, X32, TRUE_DUAL_X32},
    {36, X36, TRUE_DUAL_X36}, {72, X72, TRUE_DUAL_X72}, {144, X144, UNUSED},
};

// An unknown width, such as 5, is no error. It comes back with UNUSED in both columns, for which
// the input tables have no entries, so the multiplexer gets no setting.
WIDTH_ROW find_width(uint32_t width)
{
    const auto row = std::ranges::find(k_widths, width, &WIDTH_ROW::width);
    return row == std::end(k_widths) ? WIDTH_ROW{width, UNUSED, UNUSED} : *row;
}

// The setting that selects a source. The multiplexers of the older families number their lines in bands.

uint32_t count_pia_lines()
{
    // The size of the lowest band, and therefore the number at which the next band starts.
    return ASM_MODEL::s_ddb_proxy->get_num_pia_lines_per_eab(BLOCK_NO_TYPE);
}

// The last resort of the other select functions, so a node of a type that none of them knows ends
// in this internal error.
uint32_t select_lab_line(const CDB_RE_NODE* source)
{
    INTERNAL_ASSERT_TEXT(source->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM, "Illegal RE type");
    return asm_ram_get_line(source);
}

uint32_t select_data_b_line(const CDB_RE_NODE* source)
{
    if (is_upper_pia(source->get_re_type()))
        return count_pia_lines() + asm_ram_get_line(source);
    return is_lower_pia(source->get_re_type()) ? asm_ram_get_line(source) : select_lab_line(source);
}

// A far-side line keeps its own number, just as a lower one does.
uint32_t select_address_line(const CDB_RE_NODE* source)
{
    return source->get_re_type() == CDB_RE_FAR_SIDE_PIA_ENUM ? asm_ram_get_line(source) : select_data_b_line(source);
}

uint32_t select_data_line(const CDB_RE_NODE* source)
{
    constexpr ASMDB_DIRT_TYPE extra_lines = ASMDB_DIRT_CONST_NUM_EXTRA_RAMPIA_LINES_PER_EAB;
    const CDB_RE_TYPE type = source->get_re_type();
    if (type == CDB_RE_EXTRA_RAM_PIA_ENUM) {
        // A line beyond the extra band would take a number that belongs to the band after it.
        asm_ram_require_line_below(source, extra_lines);
        return count_pia_lines() + asm_ram_get_line(source);
    }
    // Upper lines must be caught before the call of select_data_b_line(), which would place them
    // without room for the extra band.
    if (type == CDB_RE_RAM_PIA_ENUM || is_upper_pia(type))
        return count_pia_lines() + asm_ram_get_constant(extra_lines, BLOCK_DEVICE) + asm_ram_get_line(source);
    return type == CDB_RE_PIA_ENUM ? asm_ram_get_line(source) : select_data_b_line(source);
}

// The port is the one whose mode and width decide what the bank carries; the function numbers the
// sources of that bank.
struct BANK_ROW {
    ASMDB_ARCH_GROUP_TYPE type;
    const char* name;
    PORT_NAME port;
    uint32_t (*select)(const CDB_RE_NODE* source);
};

constexpr BANK_ROW k_banks[] = {
    {ASMDB_AT_RAM_MS_READ_ADDRESS_INPUT, "ASM_RAM_MS_READ_ADDRESS_INPUT", PORT_B, select_address_line},
    {ASMDB_AT_RAM_MS_WRITE_ADDRESS_INPUT, "ASM_RAM_MS_WRITE_ADDRESS_INPUT", PORT_A, select_address_line},
    {ASMDB_AT_RAM_MS_ADDRESS_STALL_INPUT, "ASM_RAM_MS_ADDRESS_STALL_INPUT", PORT_A, select_lab_line},
    {ASMDB_AT_RAM_MS_ADDRESS_STALL_INPUT_B, "ASM_RAM_MS_ADDRESS_STALL_INPUT_B", PORT_B, select_lab_line},
    {ASMDB_AT_RAM_MS_DATA_INPUT, "ASM_RAM_MS_DATA_INPUT", PORT_A, select_data_line},
    {ASMDB_AT_RAM_MS_DATA_INPUT_B, "ASM_RAM_MS_DATA_INPUT_B", PORT_B, select_data_b_line},
    {ASMDB_AT_RAM_MS_BYTE_ENABLE_INPUT, "ASM_RAM_MS_BYTE_ENABLE_INPUT", PORT_A, select_lab_line},
    {ASMDB_AT_RAM_MS_BYTE_ENABLE_INPUT_B, "ASM_RAM_MS_BYTE_ENABLE_INPUT_B", PORT_B, select_lab_line},
};

// The writer of one multiplexer, whose number in its bank is the index of the arch group.
class ASM_RAM_MS_INPUT : public ASM_RAM_END_OF_PHASE_WRITER {
public:
    ASM_RAM_MS_INPUT(const BANK_ROW& bank, const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model)
        : ASM_RAM_END_OF_PHASE_WRITER(group, model), m_bank(bank), m_mapper(get_shared_mapper())
    {}

    // A null source means that the mode leaves this multiplexer idle or that nothing drives its
    // input, and then nothing is written for the block.
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override
    {
        for (const uint32_t block : get_used_blocks())
            if (const CDB_RE_NODE* source = m_mapper->look_up_source(block, m_asmdb_arch_group->get_index()))
                mux_select(block, m_bank.select(source), streams);
    }

private:
    using MAPPER = std::shared_ptr<const ASM_RAM_MS_INPUT_MAPPER>;

    // The writers of a bank have one mapper, which goes with the last of them.
    MAPPER get_shared_mapper() const
    {
        // Weak pointers let the map find a mapper without keeping it alive. An entry whose mapper
        // is gone stays and is filled again on the next request.
        static std::map<std::pair<ASMDB_ARCH_GROUP_TYPE, ASMDB_ARCH_GROUP_BLOCK_TYPE>, MAPPER::weak_type> s_mappers;
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = m_asmdb_arch_group->get_block_type();
        MAPPER::weak_type& slot = s_mappers[{m_bank.type, block_type}];
        if (MAPPER existing = slot.lock())
            return existing;

        // Both ports are measured by the width of their write side, the bank of read addresses
        // included.
        MAPPER mapper = std::make_shared<ASM_RAM_MS_INPUT_MAPPER_DKN>(
            m_ram_model, m_bank.port, ASM_RAM_MODEL_SPACE::WRITE_PORT, asm_ram_make_input_map(m_bank.type, block_type));
        slot = mapper;
        // This point is reached only when a mapper is created, so its table is dumped once and not
        // once per multiplexer.
        if (ASM_RAM_MODEL_SPACE::s_dump_ram_ms_mappings)
            mapper->dump_mappings(asm_ram_get_dump_path(k_ms_dump_suffix));
        return mapper;
    }

    // Must be declared before m_mapper: members are initialised in this order, and
    // get_shared_mapper() reads the bank. The reference stays valid because the rows are static.
    const BANK_ROW& m_bank;
    MAPPER m_mapper;
};

} // namespace

// The name is found by the value of the enumerator, so the list must keep the order of
// RAM_EXPLICIT_MODE, where X16 comes before X9.
const char* asm_ram_explicit_mode_name(RAM_EXPLICIT_MODE mode)
{
    static constexpr const char* s_names[] = {"UNUSED",
                                              "X1",
                                              "X2",
                                              "X4",
                                              "X8",
                                              "X16",
                                              "TRUE_DUAL_X1",
                                              "TRUE_DUAL_X2",
                                              "TRUE_DUAL_X4",
                                              "TRUE_DUAL_X8",
                                              "X9",
                                              "X18",
                                              "X32",
                                              "X36",
                                              "X72",
                                              "X144",
                                              "TRUE_DUAL_X9",
                                              "TRUE_DUAL_X16",
                                              "TRUE_DUAL_X18",
                                              "TRUE_DUAL_X32",
                                              "TRUE_DUAL_X36",
                                              "TRUE_DUAL_X72",
                                              "ECC"};
    // The cast turns a negative value into a huge one, so this single comparison covers both ends.
    INTERNAL_ASSERT_TEXT(static_cast<size_t>(mode) < std::size(s_names), "unknown ram explicit mode");
    return s_names[mode];
}

CDB_RAM_MODE ASM_RAM_MS_INPUT_MAPPER::get_ram_mode(uint32_t eab_index) const
{
    INTERNAL_ASSERT_TEXT(m_ram_model->get_ram_usage(eab_index) == ASM_RAM_MODEL_SPACE::RAM_OR_ROM,
                         "Unsupported RAM usage");
    return m_ram_model->get_ram_mode(eab_index, m_port_name);
}

// The plain rule: no true dual modes, and a word of more than two bytes counts as UNUSED.
RAM_EXPLICIT_MODE ASM_RAM_MS_INPUT_MAPPER::get_explicit_mode(uint32_t eab_index) const
{
    const uint32_t width = get_width(get_ram_mode(eab_index));
    return width <= 2 * k_byte_lines ? find_width(width).plain : UNUSED;
}

// Error correction goes before the width and demands a dual-port RAM. Otherwise packed and
// bidirectional RAMs are true dual, and the remaining kinds are so unless built as simple
// dual-port. A dual-port RAM of width 18 is thus TRUE_DUAL_X18 without that flag and X18 with it.
RAM_EXPLICIT_MODE ASM_RAM_MS_INPUT_MAPPER_DKN::get_explicit_mode(uint32_t eab_index) const
{
    const CDB_RAM_MODE ram_mode = get_ram_mode(eab_index);
    if (ram_mode.test(CDB_RAM_ENABLE_ECC)) {
        INTERNAL_ASSERT(ram_mode.test(CDB_RAM_DUAL_PORT));
        return ECC;
    }
    const bool is_true_dual = has_any(ram_mode, {CDB_RAM_PACKED, CDB_RAM_BIDIR_DUAL_PORT}) ||
                              (has_any(ram_mode, {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT, CDB_RAM_DUAL_PORT}) &&
                               !ram_mode.test(k_built_as_dual_port));
    const WIDTH_ROW row = find_width(get_width(ram_mode));
    return is_true_dual ? row.true_dual : row.plain;
}

// Goes from the multiplexer to the RAM input it carries in the block's current mode, then to the
// driver of that input's line.
const CDB_RE_NODE* ASM_RAM_MS_INPUT_MAPPER::look_up_source(uint32_t eab_index, uint32_t physical_index) const
{
    const auto row = m_input_map.find({get_explicit_mode(eab_index), physical_index});
    if (row == m_input_map.end())
        return nullptr;
    const auto [input, line] = row->second;
    return m_ram_model->look_up_port_source(eab_index, input, line);
}

// The map is sorted, so the lines come out by mode and then by multiplexer.
void ASM_RAM_MS_INPUT_MAPPER::dump_mappings(const std::string& path) const
{
    std::ostringstream dump;
    dump << "PORT_" << (m_port_name == PORT_A ? "A" : "B") << " : "
         << (m_port_type == ASM_RAM_MODEL_SPACE::READ_PORT ? "READ" : "WRITE") << "_PORT\n";
    for (const auto& [multiplexer, input] : m_input_map)
        dump << fmt::format("\t{}, {} : {}, {}\n", asm_ram_explicit_mode_name(multiplexer.first), multiplexer.second,
                            asm_ram_input_port_type_name(input.first), input.second);
    dump << '\n';
    gen_append_developer_file(path, dump.str());
}

// Returns null for a group that is no bank of input multiplexers, which lets the caller tell such
// groups apart.
RAM_WRITER asm_ram_make_ms_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model)
{
    const auto bank = std::ranges::find(k_banks, group->get_type(), &BANK_ROW::type);
    return bank == std::end(k_banks) ? nullptr : std::make_unique<ASM_RAM_MS_INPUT>(*bank, group, model);
}
