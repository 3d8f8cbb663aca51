/*
 * Turns the contents of the RAM atoms, or the project's fill pattern, into bits of the content
 * setting of their blocks. For each atom, process_atom decides whether there is anything to write,
 * and read_content gathers the geometry. Then either the row layout answers the bits of one group,
 * or write_words asks a RAM_LAYOUT for the cell of every bit that is read and writes them all in
 * one call. asmram_find_content_fault looks for widths that no layout supports and answers with a
 * message, where making the layout would end in an internal error. It derives the width through
 * the same helpers as the writer, so the two must stay in step.
 */
#include "comp/asmram/writers/asm_ram_content.h"

#include "comp/h/asmram_mem_registrar_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/regtest_values.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_ram_util.h"

#include <set>
#include <sstream>

namespace {

struct CONTENT_ROW {
    ASMDB_ARCH_GROUP_TYPE type;
    const char* name;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
};

// The table serves both the making of writers and the fault check, so a type added here is also
// checked for its widths.
constexpr CONTENT_ROW k_rows[] = {
    {ASMDB_AT_RAM_CONTENT_DKN_SEAB, "ASM_RAM_CONTENT_DKN_SEAB", BLOCK_SEAB},
    {ASMDB_AT_RAM_CONTENT_DKN_MEAB, "ASM_RAM_CONTENT_DKN_MEAB", BLOCK_MEAB},
    {ASMDB_AT_RAM_CONTENT_BORELL_MRAM, "ASM_RAM_CONTENT_BORELL_MRAM", BLOCK_MRAM},
};

constexpr const char* k_pattern_bit_key = "DUMP_CHECKERBOARD_PATTERN_BIT";

bool regtest_asks_for_bits()
{
    return tst_is_regtest_mode() && gen_stricmp(tst_get_value(TST_GENERAL_SECTION, k_pattern_bit_key), "ON") == 0;
}

// The record goes under the same key as the request, so the request has to be read before the
// first bit is recorded.
void record_checkerboard_pattern_bit(bool bit)
{
    tst_set_value(TST_GENERAL_SECTION, k_pattern_bit_key, bit ? "bit_value : 1" : "bit_value : 0");
}

// The port of an atom that shares its block with another.
std::optional<PORT_NAME> find_packed_port(const CDB_ATOM_NODE* atom, bool can_be_packed)
{
    // The packed flag is taken from the mode of port A even for an atom that sits on physical port
    // B.
    if (!can_be_packed || !CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A).test(CDB_RAM_PACKED))
        return std::nullopt;
    return CUT_RAM_UTIL::get_physical_port(atom) == CDB_RAM_PORT_A ? PORT_A : PORT_B;
}

// The width in which the block is used, which lays out the words of the contents.
uint32_t get_mode_width(const CDB_ATOM_NODE* atom, std::optional<PORT_NAME> packed_port)
{
    // Only an atom packed on port B takes the width of that port. One on port A, or alone in its
    // block, takes the width of its content view.
    return CUT_RAM_UTIL::get_data_width_mode(atom, packed_port == PORT_B ? CDB_RAM_PORT_B
                                                                         : CUT_RAM_UTIL::get_content_view(atom));
}

bool has_initial_content(const CDB_ATOM_NODE* atom)
{
    return has_any(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A), {CDB_RAM_ROM, CDB_RAM_INIT_FILE});
}

RAM_CONTENT read_content(const CDB_ATOM_NODE* atom, bool can_be_packed)
{
    const CDB_RAM_MODE mode = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
    const CDB_RAM_PORT_ENUM view = CUT_RAM_UTIL::get_content_view(atom);
    const std::optional<PORT_NAME> packed_port = find_packed_port(atom, can_be_packed);
    // Words are counted from the first address of the view, both ends included: addresses 0 to 255
    // make 256 words.
    return {.atom = atom,
            .bits = asm_ram_get_content(atom),
            .word_count = CUT_RAM_UTIL::get_last_address(atom, view) - CUT_RAM_UTIL::get_first_address(atom, view) + 1,
            .address_width = CUT_RAM_UTIL::get_address_width(atom, view),
            .data_width = CUT_RAM_UTIL::get_data_width(atom, view),
            .mode_width = get_mode_width(atom, packed_port),
            .address_port = view == CDB_RAM_PORT_A ? DB_PORT_A_ADDRESS : DB_PORT_B_ADDRESS,
            .packed_port = packed_port,
            .has_ecc = mode.test(CDB_RAM_ENABLE_ECC)};
}

// The data line of each bit of a word; -1 for a bit that nothing reads.
std::vector<int32_t> invert(const ASM_RAM_MODEL_SPACE::DATA_MAP& data_out, uint32_t data_width)
{
    std::vector<int32_t> data_out_logical_to_physical_map(data_width, -1);
    for (int32_t line = 0; line < std::ssize(data_out); ++line) {
        // The cast turns a negative entry, of a line without a bit, into a huge number, so the one
        // comparison below skips it too.
        const auto logical_index = static_cast<uint32_t>(data_out[line]);
        if (logical_index >= data_width)
            continue;
        // Two lines for one bit would leave its cell ambiguous, so that is an internal error.
        INTERNAL_ASSERT(data_out_logical_to_physical_map[logical_index] == -1);
        data_out_logical_to_physical_map[logical_index] = line;
    }
    return data_out_logical_to_physical_map;
}

// Writes the initial content of each atom, or the project's pattern for a RAM that has none.
class ASM_RAM_CONTENT : public ASM_RAM_ARCH_GROUP {
public:
    ASM_RAM_CONTENT(const CONTENT_ROW& row, const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model,
                    const FIO_PATH& project_path);

    int query_atom() override { return 1; }
    // The atoms in a block of the type are the only ones that hold contents for it.
    const int32_t* query_atom_gate() override { return asm_ram_find_current_block(m_block_type); }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}

private:
    static std::string get_dump_heading(const RAM_CONTENT& content);
    // `dump`, when given, receives a line for each bit.
    void write_words(const RAM_CONTENT& content, bool fills, uint32_t block, std::ostringstream* dump,
                     ASMDB_SETTING_STREAMS& streams);
    int32_t get_sof_address(uint32_t block, const RAM_SETTING_BIT& bit) const;

    const ASMDB_ARCH_GROUP_BLOCK_TYPE m_block_type;
    const FIO_PATH m_dump_path;
    const bool m_dump_content = cfg_is_on("asm_dump_ram_content");
    // Set where a group covers only part of a medium block, so that process_atom selects the bits
    // by the index of the group.
    const bool m_row_arch_groups;
};

ASM_RAM_CONTENT::ASM_RAM_CONTENT(const CONTENT_ROW& row, const ASMDB_ARCH_GROUP_BASE* group,
                                 const ASM_RAM_MODEL_BASE* model, const FIO_PATH& project_path)
    : ASM_RAM_ARCH_GROUP(group, model), m_block_type(row.block_type), m_dump_path(project_path),
      m_row_arch_groups(row.block_type == BLOCK_MEAB && s_base_family == DEV_FAMILY_HALVERNV)
{
    INTERNAL_ASSERT_TEXT(m_block_type != BLOCK_MEAB || base_family_is(k_read_write_address_families) ||
                             base_family_is(k_port_address_families),
                         "Unexpected family");
}

void ASM_RAM_CONTENT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The value is -1 when there is no current block of the type.
    const int32_t block = asm_ram_get_current_block(m_block_type);
    if (block == -1 || !atom->is_ram())
        return;
    // A RAM without initial content is left alone unless the project wants a pattern.
    const bool fills = !has_initial_content(atom);
    if (fills && !has_fill_pattern())
        return;

    // Atoms in small blocks are never treated as packed. The fault check passes the same
    // condition.
    const RAM_CONTENT content = read_content(atom, m_block_type != BLOCK_SEAB);
    std::ostringstream dump;
    if (m_dump_content)
        dump << get_dump_heading(content);
    if (m_row_arch_groups)
        mux_select_bits(block, asm_ram_get_row_bits(content, m_asmdb_arch_group->get_index()), streams);
    else
        write_words(content, fills, block, m_dump_content ? &dump : nullptr, streams);
    if (m_dump_content)
        gen_write_developer_file(
            FIO_PATH(m_dump_path).base(fmt::format("asm_ram{}", block)).extension("dmp").fullpath(), dump.str());
}

std::string ASM_RAM_CONTENT::get_dump_heading(const RAM_CONTENT& content)
{
    std::ostringstream dump;
    const uint32_t first = CUT_RAM_UTIL::get_first_address(content.atom, CUT_RAM_UTIL::get_content_view(content.atom));
    dump << "Port A\n"
         << "Mode width = " << content.mode_width << '\n'
         << content.atom->get_string_hpath() << " : " << first << " - " << first + content.word_count - 1 << '\n'
         << "   \t   \tDat\tDat\t   \t   \t   \n"
         << "EAB\tPhy\tLog\tPhy\tASM\tBit\n"
         << "Add\tAdd\tbit\tbit\tbit\tVal\n";
    return dump.str();
}

// Collects one setting bit for each bit of each word that a data line reads, and then the check
// bits of the word where the layout has them. The fast path and the full path must yield the same
// bits in the same order.
void ASM_RAM_CONTENT::write_words(const RAM_CONTENT& content, bool fills, uint32_t block, std::ostringstream* dump,
                                  ASMDB_SETTING_STREAMS& streams)
{
    // An atom that is not packed uses the map of port A.
    const std::vector<int32_t> data_lines =
        invert(m_ram_model->get_data_out_physical_to_logical_map(block, content.packed_port.value_or(PORT_A)),
               content.data_width);
    std::vector<uint32_t> lines_read; // the data lines of the bits that something reads, in the order of the bits
    for (const int32_t line : data_lines)
        if (line != -1)
            lines_read.push_back(static_cast<uint32_t>(line));
    const std::unique_ptr<RAM_LAYOUT> layout = asm_ram_make_layout(content, m_block_type);
    // The registrar may be null even for a medium block, and then nothing is logged.
    ASMRAM_MEMORY_CONTENT_REGISTRAR* registrar = m_block_type == BLOCK_MEAB ? s_memory_content_registrar : nullptr;
    const bool records_bits = regtest_asks_for_bits();
    const bool traces = dump || records_bits || registrar; // whether each bit is told of as well
    const bool checks = layout->has_check_bits();          // whether the lines of ones of each word are wanted
    // The bits are read from the words of the contents, each index checked by get_index as it is made.
    const std::vector<uint32_t>& content_words = content.bits.get_words();
    // Does no range check, so callers must have the index from get_index or have asked holds_word.
    // With 32 bits to a storage word, index 70 is bit 6 of word 2.
    const auto content_bit = [&content_words](uint32_t index) {
        constexpr std::size_t k_word_bits = ZTL_BOOL_VECTOR::BITS_PER_WORD;
        return (content_words[index / k_word_bits] >> index % k_word_bits & 1) != 0;
    };

    // The bits of all words are written at once, in the order of the words.
    std::vector<RAM_SETTING_BIT> bits;
    // Check bits are not counted in this reservation, so the vector may still grow. The product is
    // taken in std::size_t to keep it from wrapping at 32 bits.
    bits.reserve(std::size_t{content.word_count} * content.data_width);
    // Alternates over the bits that are read and carries on from word to word. With 8 lines read
    // every word starts with false; with 9, word 0 ends on false and word 1 starts with true.
    bool checkerboard = false;
    std::vector<uint32_t> lines_of_ones;
    std::vector<RAM_LAYOUT::CELL> cells; // of the word's lines read
    // Where each bit is only read from the contents and laid, the bits whose lines are read are visited alone.
    const bool only_lays = !fills && !traces && !checks;
    std::vector<uint32_t> bits_read; // of a word, in their order
    for (uint32_t bit = 0; bit < content.data_width; ++bit)
        if (data_lines[bit] != -1)
            bits_read.push_back(bit);
    for (uint32_t word = 0; word < content.word_count; ++word) {
        const uint32_t address = layout->get_physical_address(word);
        // The cells come back in the order of lines_read, which is the order of the bits, so
        // next_cell can simply step along with them.
        layout->locate(address, lines_read, cells);
        const RAM_LAYOUT::CELL* next_cell = cells.data();
        // A word that reaches beyond the contents takes the full path instead, where get_index
        // raises the internal error.
        if (only_lays && content.holds_word(word)) [[likely]] {
            for (const uint32_t bit : bits_read)
                bits.push_back({(next_cell++)->bit_index, content_bit(word + bit * content.word_count)});
            continue;
        }
        lines_of_ones.clear();
        for (uint32_t bit = 0; bit < content.data_width; ++bit) {
            // The index is checked for bits that nothing reads and for filled RAMs as well, so the
            // contents must cover the whole geometry in both cases.
            const uint32_t content_index = content.get_index(word, bit);
            // This stands before the test for an unread bit, so the random pattern draws a number
            // for those bits too. Moving it below would change the pattern of every bit after the
            // first unread one.
            const bool value = fills ? uninitialized_content_bit(checkerboard) : content_bit(content_index);
            // An unread bit has no cell, so next_cell must not advance here, nor does the
            // checkerboard.
            if (data_lines[bit] == -1)
                continue;
            const RAM_LAYOUT::CELL cell = *next_cell++;
            bits.push_back({cell.bit_index, value});
            checkerboard = !checkerboard;
            // The layout wants data lines here, not the logical bit numbers.
            if (value && checks)
                lines_of_ones.push_back(data_lines[bit]);
            if (!traces) [[likely]]
                continue;
            if (dump)
                *dump << fmt::format("0x{:x}\t0x{:x}\t{}\t{}\t{}\t{:d}\n", word, address, bit, cell.column,
                                     cell.bit_index, value);
            if (records_bits)
                record_checkerboard_pattern_bit(value);
            if (registrar)
                registrar->log_atom_content_sof_mapping(content.atom->get_id(), content_index,
                                                        get_sof_address(block, {cell.bit_index, value}));
        }
        if (!checks)
            continue;
        // Needs all ones of the word, so it can only follow the loop over its bits.
        const std::vector<RAM_SETTING_BIT> check_bits = layout->get_check_bits(address, lines_of_ones);
        if (!check_bits.empty())
            bits.insert(bits.end(), check_bits.begin(), check_bits.end());
    }
    mux_select_bits(block, bits, streams);
    // Comes after the loop, when the mapping of every bit of the atom has been logged.
    if (registrar)
        registrar->dissect_content_of_ram_atom(content.atom);
}

// Finds the address by selecting the bit into streams of its own, which are then dropped, so the
// real output is untouched. The bit must yield exactly one bit setting, or there is no single
// address to answer.
int32_t ASM_RAM_CONTENT::get_sof_address(uint32_t block, const RAM_SETTING_BIT& bit) const
{
    ASMDB_SETTING_STREAMS scratch;
    mux_select(block, bit.index, bit.value, scratch);
    const std::vector<DB_BIT_SETTING>& bit_setting_array = scratch.bit_settings;
    INTERNAL_ASSERT(bit_setting_array.size() == 1);
    return static_cast<int32_t>(bit_setting_array.front().address);
}

} // namespace

// Every bit of the word lies within the contents, as get_index finds each, one at a time.
bool RAM_CONTENT::holds_word(uint32_t word) const
{
    // The highest bit has the largest index, so testing it alone is enough. For word 255 of 256
    // words of 8 bits that is 255 + 7 * 256 = 2047, just within 2048 bits. The sum is taken in 64
    // bits so that it cannot wrap, and a width of zero is answered first because data_width - 1
    // would wrap.
    return data_width == 0 || uint64_t{word} + uint64_t{data_width - 1} * word_count < bits.size();
}

uint32_t RAM_CONTENT::get_index(uint32_t word, uint32_t bit) const
{
    // The contents hold bit 0 of all words, then bit 1 of all words, and so on: with 256 words,
    // bit 2 of word 3 is at 3 + 2 * 256 = 515.
    const uint32_t index = word + bit * word_count;
    INTERNAL_ASSERT_TEXT(index < bits.size(), "ram_content_index < ram_content.size()");
    return index;
}

// Answers a message for the first atom whose width has no layout, or nothing when all can be laid
// out.
std::optional<std::string> asmram_find_content_fault(const ASMDB_DIE& die, const CDB_ATOM_NETLIST& netlist)
{
    constexpr std::pair<DEV_ELEMENT_ENUM, ASMDB_ARCH_GROUP_BLOCK_TYPE> k_blocks[] = {
        {DEV_ELEMENT_SMALL_EAB, BLOCK_SEAB}, {DEV_ELEMENT_MEDIUM_EAB, BLOCK_MEAB}, {DEV_ELEMENT_LARGE_EAB, BLOCK_MRAM}};
    // The blocks whose contents the die has settings for, and so the writers lay out.
    std::set<ASMDB_ARCH_GROUP_BLOCK_TYPE> laid_out;
    for (const ASMDB_ARCH_GROUP_BASE& group : die.get_arch_groups())
        if (std::ranges::find(k_rows, group.get_type(), &CONTENT_ROW::type) != std::end(k_rows))
            laid_out.insert(group.get_block_type());
    const bool fills = asm_ram_project_fills_uninitialized_content();

    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        // Passes over the atoms that process_atom would not write, and those not placed, which
        // have no block to be judged by.
        if (!atom->is_ram() || !atom->is_placed() || (!fills && !has_initial_content(atom)))
            continue;
        const auto block =
            std::ranges::find(k_blocks, atom->get_location_element(), [](const auto& entry) { return entry.first; });
        if (block == std::end(k_blocks) || !laid_out.contains(block->second))
            continue;
        const std::span<const uint32_t> widths = asm_ram_get_layout_widths(block->second);
        // Must give the same width as read_content, or a memory could pass here and still fail
        // when its layout is made.
        const uint32_t width = get_mode_width(atom, find_packed_port(atom, block->second != BLOCK_SEAB));
        // A medium block laid out by columns has widths up to 36, for example, so a mode width of
        // 72 there is reported.
        if (std::ranges::find(widths, width) == widths.end())
            return fmt::format("memory \"{}\" is used {} bits wide, which its block cannot be",
                               atom->get_string_hpath(), width);
    }
    return std::nullopt;
}

RAM_WRITER asm_ram_make_content_writer(const ASMDB_ARCH_GROUP_BASE* group, const ASM_RAM_MODEL_BASE* model,
                                       const FIO_PATH* project_path)
{
    const auto row = std::ranges::find(k_rows, group->get_type(), &CONTENT_ROW::type);
    // The path is dereferenced only for a content group, so it must not be null for one.
    return row == std::end(k_rows) ? nullptr : std::make_unique<ASM_RAM_CONTENT>(*row, group, model, *project_path);
}
