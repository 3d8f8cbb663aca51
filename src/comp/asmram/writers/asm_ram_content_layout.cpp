// The arrangement of the words in the small, medium and large blocks. A content setting holds column after column.
#include "comp/asmram/writers/asm_ram_content.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/toolbox/cut_ram_util.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <span>

namespace {

// The widths in which each kind of block lays out its words. Halvern V's medium blocks lay theirs out in rows, whose
// widths lie with the row layout.
constexpr uint32_t k_seab_widths[] = {1, 2, 4, 8, 9, 16, 18};
constexpr uint32_t k_meab_widths[] = {1, 2, 4, 8, 9, 16, 18, 32, 36};
constexpr uint32_t k_mram_widths[] = {8, 9, 16, 18, 32, 36, 72};

// The address bits that a mode has fewer than the one-bit mode.
uint32_t get_width_bits(const RAM_CONTENT& content, std::span<const uint32_t> supported_widths)
{
    INTERNAL_ASSERT_TEXT(std::ranges::find(supported_widths, content.mode_width) != supported_widths.end(),
                         "Unsupported address width");
    return std::bit_width(content.mode_width) - 1;
}

// The words of a row stand side by side. The modes without parity step over a parity column after each byte.
class SIDE_BY_SIDE_LAYOUT : public RAM_LAYOUT {
public:
    struct SHAPE {
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
        uint32_t first_column_pin;
        uint32_t column_bits;
        uint32_t index_limit; // of the modes up to a byte, before the parity columns are counted
        const char* limit_text;
    };

    SIDE_BY_SIDE_LAYOUT(const RAM_CONTENT& content, const SHAPE& shape, uint32_t width_bits,
                        uint32_t full_address_width)
        : RAM_LAYOUT(content, shape.block_type, {shape.first_column_pin, width_bits}, full_address_width,
                     shape.column_bits / 2),
          m_shape(shape), m_width(content.mode_width), m_byte_shift(byte_shift(shape))
    {}

    void locate(uint32_t address, std::span<const uint32_t> data_lines, std::vector<CELL>& cells) const override
    {
        const WORD_PLACE word = place_word(address);
        cells.resize(data_lines.size());
        std::ranges::transform(data_lines, cells.begin(), [&](uint32_t data_line) { return locate(word, data_line); });
    }

private:
    // Of a word: its row, and the group of rows that a wide mode's word is in.
    struct WORD_PLACE {
        uint32_t row;
        uint32_t group;
    };

    WORD_PLACE place_word(uint32_t address) const { return {address % m_row_count, address / m_row_count}; }

    // The columns of a byte's bits are a power of two, so a bit's byte within the row is a shift of its index.
    static constexpr uint32_t byte_shift(const SHAPE& shape)
    {
        return static_cast<uint32_t>(std::countr_zero(k_byte_bits * shape.column_bits));
    }

    CELL locate(const WORD_PLACE& word, uint32_t data_line) const
    {
        constexpr uint32_t bytes_per_row = 4;
        const uint32_t index = word.row + m_row_count * (data_line + m_width * word.group);
        // The data lines of the wider modes skip the parity lines within a word already.
        uint32_t parity_columns = m_width == 2 * k_byte_bits && word.group == 1 ? 2 : 0;
        if (m_width <= k_byte_bits) {
            INTERNAL_ASSERT_TEXT(index < m_shape.index_limit, m_shape.limit_text);
            parity_columns = index >> m_byte_shift & (bytes_per_row - 1);
        }
        return {data_line, index + parity_columns * m_shape.column_bits};
    }

    const SHAPE& m_shape;
    uint32_t m_width;
    uint32_t m_byte_shift;
};

constexpr SIDE_BY_SIDE_LAYOUT::SHAPE k_seab{BLOCK_SEAB, 4, 16, 513, "eab_bit_index <= 512"};
constexpr SIDE_BY_SIDE_LAYOUT::SHAPE k_meab{BLOCK_MEAB, 7, 128, 4096, "eab_bit_index < 4096"};
constexpr SIDE_BY_SIDE_LAYOUT::SHAPE k_deep_meab{BLOCK_MEAB, 8, 256, 8192, "eab_bit_index < 8192"};
static_assert(std::ranges::all_of(std::array{k_seab, k_meab, k_deep_meab},
                                  [](const auto& shape) { return std::has_single_bit(shape.column_bits); }),
              "a byte's columns are a power of two");

std::unique_ptr<RAM_LAYOUT> make_seab_layout(const RAM_CONTENT& content)
{
    const uint32_t width_bits = get_width_bits(content, k_seab_widths);
    // Lowbeck lets the atom leave out the address inputs that it does not need.
    uint32_t input_count = content.address_width;
    while (content.atom->get_input_term_by_type(content.address_port, input_count))
        ++input_count;
    return std::make_unique<SIDE_BY_SIDE_LAYOUT>(content, k_seab, width_bits, input_count);
}

std::unique_ptr<RAM_LAYOUT> make_meab_layout(const RAM_CONTENT& content)
{
    constexpr uint32_t column_pins = 5;
    const auto& shape = base_family_is(k_deep_meab_families) ? k_deep_meab : k_meab;
    const uint32_t width_bits = get_width_bits(content, k_meab_widths);
    const bool has_half_the_rows = content.packed_port && width_bits < column_pins;
    return std::make_unique<SIDE_BY_SIDE_LAYOUT>(content, shape, width_bits,
                                                 shape.first_column_pin + column_pins - width_bits - has_half_the_rows);
}

// A row has eight groups of 72 columns, and a group holds one word of 72 bits, or several narrower ones.
class MRAM_LAYOUT : public RAM_LAYOUT {
public:
    explicit MRAM_LAYOUT(const RAM_CONTENT& content)
        : RAM_LAYOUT(content, BLOCK_MRAM, {0, 0}, get_full_address_width(content), k_packed_offset),
          m_has_ecc(content.has_ecc)
    {}

    void locate(uint32_t address, std::span<const uint32_t> data_lines, std::vector<CELL>& cells) const override;
    bool has_check_bits() const override { return m_has_ecc; }
    std::vector<RAM_SETTING_BIT> get_check_bits(uint32_t address,
                                                const std::vector<uint32_t>& lines_of_ones) const override;

private:
    static constexpr uint32_t k_packed_offset = 128;
    static constexpr uint32_t k_groups = 8;
    static constexpr uint32_t k_group_bytes = 8;

    // Of a word: the first place of its lines within its group, its group in the row, and its row.
    struct WORD_PLACE {
        uint32_t first_place;
        uint32_t group;
        uint32_t row;
    };

    static uint32_t get_full_address_width(const RAM_CONTENT& content)
    {
        constexpr uint32_t of_one_bit_mode = 17;
        const uint32_t width_bits = get_width_bits(content, k_mram_widths);
        return of_one_bit_mode - width_bits - (content.packed_port && content.mode_width != 72);
    }
    WORD_PLACE place_word(uint32_t address) const
    {
        return {.first_place = k_byte_lines * reverse_lane(address / m_row_count / k_groups, k_group_bytes),
                .group = address / m_row_count % k_groups,
                .row = address % m_row_count};
    }
    // The place of a data line within its group, before the bytes are interleaved.
    static uint32_t get_place(const WORD_PLACE& word, uint32_t data_line) { return data_line + word.first_place; }
    uint32_t get_bit_index(const WORD_PLACE& word, uint32_t column) const
    {
        return (column + k_group_bytes * k_byte_lines * word.group) * m_row_count + word.row;
    }
    CELL locate(const WORD_PLACE& word, uint32_t data_line) const;

    bool m_has_ecc;
};

void MRAM_LAYOUT::locate(uint32_t address, std::span<const uint32_t> data_lines, std::vector<CELL>& cells) const
{
    const WORD_PLACE word = place_word(address);
    cells.clear();
    for (const uint32_t data_line : data_lines)
        cells.push_back(locate(word, data_line));
}

auto MRAM_LAYOUT::locate(const WORD_PLACE& word, uint32_t data_line) const -> CELL
{
    uint32_t column = get_place(word, data_line);
    if (!m_has_ecc) {
        const uint32_t byte = column / k_byte_lines;
        INTERNAL_ASSERT_TEXT(byte < k_group_bytes, "Unexpected width");
        column = k_group_bytes * (column % k_byte_lines) + reverse_lane(byte, k_group_bytes);
    }
    return {column, get_bit_index(word, column)};
}

// Each byte has a check bit in its parity column. All have the same taps, counted from their byte.
std::vector<RAM_SETTING_BIT> MRAM_LAYOUT::get_check_bits(uint32_t address,
                                                         const std::vector<uint32_t>& lines_of_ones) const
{
    constexpr uint32_t taps[] = {0,  1,  2,  3,  4,  5,  6,  7,  10, 13, 14, 17, 20,
                                 23, 24, 27, 35, 43, 46, 47, 51, 52, 53, 56, 57, 58};
    if (!m_has_ecc)
        return {};
    const WORD_PLACE word = place_word(address);
    std::bitset<k_group_bytes * k_byte_bits> data;
    for (const uint32_t line : lines_of_ones) {
        const uint32_t place = get_place(word, line);
        if (const uint32_t bit = place - place / k_byte_lines; bit < data.size())
            data.set(bit);
    }

    std::vector<RAM_SETTING_BIT> ones;
    for (uint32_t byte = 0; byte < k_group_bytes; ++byte) {
        const auto is_one = [&](uint32_t tap) { return data.test((k_byte_bits * byte + tap) % data.size()); };
        if (std::ranges::count_if(taps, is_one) % 2 != 0)
            ones.push_back({get_bit_index(word, k_byte_lines * byte + k_byte_bits), true});
    }
    return ones;
}

} // namespace

RAM_LAYOUT::RAM_LAYOUT(const RAM_CONTENT& content, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ADDRESS_PINS pins,
                       uint32_t full_address_width, uint32_t packed_offset)
    : m_row_count(asm_ram_get_constant(ASMDB_DIRT_CONST_NUM_RAM_ROWS, block_type))
{
    INTERNAL_ASSERT(m_row_count != 0);
    const auto get_weight = [&](uint32_t address_bit) -> uint32_t {
        const uint32_t pin = CUT_RAM_UTIL::get_physical_index(content.atom, content.address_port, address_bit);
        INTERNAL_ASSERT_TEXT(pin < std::numeric_limits<uint32_t>::digits,
                             "Problem in atom physical to logical mappings");
        if (pin < pins.first_column_pin)
            return 1u << pin;
        return pin < pins.first_column_pin + pins.left_out ? 0 : 1u << (pin - pins.left_out);
    };

    for (uint32_t bit = content.address_width; bit < full_address_width; ++bit) {
        const CDB_ATOM_ITERM* atom_iterm = content.atom->get_input_term_by_type(content.address_port, bit);
        INTERNAL_ASSERT(atom_iterm != NULL);
        if (atom_iterm->is_vcc())
            m_base_address |= get_weight(bit);
    }
    if (content.packed_port == PORT_A)
        m_base_address += packed_offset;
    for (uint32_t bit = 0; bit < content.address_width && (content.word_count - 1) >> bit != 0; ++bit)
        m_address_bit_weights.push_back(get_weight(bit));
}

// The weights of the word's ones alone, from the lowest: the address bits above the weights play no part.
uint32_t RAM_LAYOUT::get_physical_address(uint32_t word) const
{
    const auto weights = static_cast<uint32_t>(m_address_bit_weights.size());
    const uint32_t bits_weighed = weights < std::numeric_limits<uint32_t>::digits ? (1U << weights) - 1 : ~0U;
    uint32_t address = m_base_address;
    for (uint32_t ones = word & bits_weighed; ones != 0; ones &= ones - 1)
        address |= m_address_bit_weights[static_cast<std::size_t>(std::countr_zero(ones))];
    return address;
}

std::span<const uint32_t> asm_ram_get_layout_widths(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    switch (block_type) {
    case BLOCK_SEAB: return k_seab_widths;
    case BLOCK_MRAM: return k_mram_widths;
    default:
        if (ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV)
            return asm_ram_get_row_widths();
        return k_meab_widths;
    }
}

std::unique_ptr<RAM_LAYOUT> asm_ram_make_layout(const RAM_CONTENT& content, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    if (block_type == BLOCK_MRAM)
        return std::make_unique<MRAM_LAYOUT>(content);
    return block_type == BLOCK_SEAB ? make_seab_layout(content) : make_meab_layout(content);
}
