// The content of Halvern V's medium block, row by row. From bit 0 up, an address has a field that chooses among the
// narrow words of a column, a bit that chooses the half of the row (unless a word spans both), the column, and the row.
#include "comp/asmram/writers/asm_ram_content.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t k_row_bits = 7;
constexpr uint32_t k_row_count = 1 << k_row_bits;
constexpr uint32_t k_top_row_bit = k_row_count / 2;
constexpr uint32_t k_interleaved_columns[] = {0, 4, 1, 5, 2, 6, 3, 7};

// With error correction a row holds four words, and each half has four places for a check bit of each of them.
constexpr uint32_t k_ecc_words = 4;
constexpr uint32_t k_check_bit_places[] = {12, 32, 52, 72};
// The data bits of each check bit; the lower half has the first four.
const std::vector<uint32_t> k_check_bit_taps[] = {
    {0, 2, 3, 4, 11, 14, 16, 18, 20, 22, 25, 26, 27, 29, 31},
    {1, 5, 7, 8, 11, 13, 15, 16, 17, 18, 20, 22, 24, 25, 27, 31},
    {2, 3, 6, 7, 8, 10, 14, 15, 17, 19, 20, 23, 24, 25, 26, 27},
    {0, 1, 2, 3, 5, 7, 9, 11, 12, 13, 15, 16, 17, 19, 20, 21, 24, 25, 26, 27, 29, 30, 31},
    {0, 1, 2, 4, 6, 8, 9, 10, 11, 12, 15, 16, 18, 19, 20, 23, 24, 25, 27, 28, 31},
    {0, 1, 3, 4, 5, 6, 7, 12, 15, 19, 21, 23, 25, 26, 28, 29, 31},
    {0, 4, 8, 9, 10, 12, 13, 16, 18, 19, 20, 24, 25, 26, 27, 28, 30, 31},
    {1, 2, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 20, 21, 23, 24, 26, 28, 30},
};

struct ADDRESS_FIELDS {
    uint32_t low_bits;
    uint32_t half_bits;
    uint32_t column_bits;

    uint32_t below_row() const { return low_bits + half_bits + column_bits; }
};

// The widths in which a row lays out its words, each with its fields of the address.
struct ROW_MODE {
    uint32_t width;
    ADDRESS_FIELDS fields;
};

constexpr ROW_MODE k_row_modes[] = {
    {1, {3, 1, 3}},  {2, {2, 1, 3}},  {4, {1, 1, 3}},  {5, {1, 1, 3}},  {8, {0, 1, 3}},
    {10, {0, 1, 3}}, {16, {0, 0, 3}}, {20, {0, 0, 3}}, {32, {0, 0, 2}}, {40, {0, 0, 2}},
};

// The widths alone, against which a design's memories are checked before any is laid out.
constexpr auto k_row_widths = [] {
    std::array<uint32_t, std::size(k_row_modes)> widths{};
    std::ranges::transform(k_row_modes, widths.begin(), &ROW_MODE::width);
    return widths;
}();

ADDRESS_FIELDS get_fields(uint32_t mode_width)
{
    const auto mode = std::ranges::find(k_row_modes, mode_width, &ROW_MODE::width);
    if (mode == std::end(k_row_modes))
        INTERNAL_ERROR("Unsupported ram mode width");
    return mode->fields;
}

uint32_t low_bits_of(uint32_t value, uint32_t count)
{
    return value & ((1u << count) - 1);
}

class HALF_ROW {
public:
    HALF_ROW(const RAM_CONTENT& content, uint32_t group_index)
        : m_content(content), m_fields(get_fields(content.mode_width)), m_row(group_index % k_row_count),
          m_is_upper(group_index >= k_row_count)
    {}

    std::vector<RAM_SETTING_BIT> get_bits() const;

private:
    struct WORD {
        uint32_t number;
        uint32_t low_field;
        bool is_in_upper_half;
        uint32_t column;
    };

    uint32_t get_tied_address() const;
    std::vector<WORD> find_words() const;
    void add_data_bits(const WORD& word, std::vector<RAM_SETTING_BIT>& bits) const;
    uint32_t skip_extra_places(uint32_t offset) const;
    void add_check_bits(const std::vector<WORD>& words, std::vector<RAM_SETTING_BIT>& bits) const;

    const RAM_CONTENT& m_content;
    ADDRESS_FIELDS m_fields;
    uint32_t m_row;
    bool m_is_upper;
};

// The address bits above the atom's own. An input that is missing counts as high.
uint32_t HALF_ROW::get_tied_address() const
{
    uint32_t address = 0;
    for (uint32_t bit = m_content.address_width; bit < m_fields.below_row() + k_row_bits; ++bit) {
        const CDB_ATOM_ITERM* iterm = m_content.atom->get_input_term_by_type(m_content.address_port, bit);
        if (!iterm || iterm->is_vcc())
            address |= 1u << bit;
    }
    return address;
}

// Those of both halves of the row.
auto HALF_ROW::find_words() const -> std::vector<WORD>
{
    // The port of a packed atom takes the place of the top bit of its address.
    std::vector<uint32_t> addressed_rows = {m_row};
    if (m_content.packed_port) {
        if ((m_row >= k_top_row_bit) != (m_content.packed_port == PORT_A))
            return {};
        addressed_rows = {m_row & ~k_top_row_bit, m_row | k_top_row_bit};
    }

    std::vector<WORD> words;
    const uint32_t tied_address = get_tied_address();
    for (const uint32_t row : addressed_rows) {
        for (uint32_t place = 0; place < 1u << m_fields.below_row(); ++place) {
            const uint32_t address = row << m_fields.below_row() | place;
            const uint32_t number = low_bits_of(address, m_content.address_width);
            if (address - number != tied_address || number >= m_content.word_count)
                continue;
            const uint32_t column = place >> (m_fields.low_bits + m_fields.half_bits);
            const bool is_interleaved = 1u << m_fields.column_bits == std::size(k_interleaved_columns);
            words.push_back({number, low_bits_of(place, m_fields.low_bits),
                             low_bits_of(place >> m_fields.low_bits, m_fields.half_bits) != 0,
                             is_interleaved ? k_interleaved_columns[column] : column});
        }
    }
    return words;
}

void HALF_ROW::add_data_bits(const WORD& word, std::vector<RAM_SETTING_BIT>& bits) const
{
    const bool spans_both_halves = m_fields.half_bits == 0;
    if (!spans_both_halves && word.is_in_upper_half != m_is_upper)
        return;
    const uint32_t width = m_content.mode_width;
    const uint32_t count = spans_both_halves ? width / 2 : width;
    const uint32_t first = spans_both_halves && m_is_upper ? count : 0;
    const uint32_t stride = 1u << m_fields.column_bits;
    const bool interleaves_bits = is_one_of(width, {32, 40}) && !m_content.has_ecc;
    for (uint32_t position = first; position < first + count; ++position) {
        const uint32_t bit = interleaves_bits ? position / 2 + position % 2 * count : position;
        const bool value = m_content.get(word.number, bit);
        const uint32_t eab_bit_index =
            skip_extra_places((position - first + width * word.low_field) * stride + word.column);
        INTERNAL_ASSERT(eab_bit_index < 80);
        bits.push_back({eab_bit_index, value});
    }
}

uint32_t HALF_ROW::skip_extra_places(uint32_t offset) const
{
    constexpr uint32_t first_extra_place = 32;
    constexpr uint32_t extra_places = 8;
    if (!m_content.has_ecc) {
        const bool uses_extra_places = is_one_of(m_content.mode_width, {5, 10, 20, 40});
        return uses_extra_places || offset < first_extra_place ? offset : offset + extra_places;
    }
    for (const uint32_t place : k_check_bit_places)
        if (offset >= place)
            offset += k_ecc_words;
    return offset;
}

void HALF_ROW::add_check_bits(const std::vector<WORD>& words, std::vector<RAM_SETTING_BIT>& bits) const
{
    for (uint32_t column = 0; column < k_ecc_words; ++column) {
        // A tied address bit moves the words away from their own rows, and the last row may be partly filled.
        std::optional<uint32_t> number = k_ecc_words * m_row + column;
        if (*number >= m_content.word_count) {
            const auto word = std::ranges::find(words, column, &WORD::column);
            number = word == words.end() ? std::nullopt : std::optional(word->number);
        }
        const auto is_one = [&](uint32_t bit) { return number && m_content.get(*number, bit); };
        const std::vector<uint32_t>* taps = k_check_bit_taps + (m_is_upper ? std::size(k_check_bit_places) : 0);
        for (const uint32_t place : k_check_bit_places)
            bits.push_back({place + column, std::ranges::count_if(*taps++, is_one) % 2 != 0});
    }
}

std::vector<RAM_SETTING_BIT> HALF_ROW::get_bits() const
{
    const std::vector<WORD> words = find_words();
    std::vector<RAM_SETTING_BIT> bits;
    for (const WORD& word : words)
        add_data_bits(word, bits);
    if (m_content.has_ecc && !words.empty())
        add_check_bits(words, bits);
    return bits;
}

} // namespace

std::vector<RAM_SETTING_BIT> asm_ram_get_row_bits(const RAM_CONTENT& content, uint32_t group_index)
{
    return HALF_ROW(content, group_index).get_bits();
}

std::span<const uint32_t> asm_ram_get_row_widths()
{
    return k_row_widths;
}
