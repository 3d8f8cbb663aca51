#include "platform/netlist/cdb_mif_file.h"

#include "platform/base/file_system.h"
#include "platform/base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <utility>

namespace {

constexpr int k_hexadecimal = 16;
constexpr std::uint64_t k_max_bits = std::uint64_t{1} << 28;

struct MIF_FAULT {
    std::string text;
};

} // namespace

// A file is "depth <words>" and "width <bits>", then lines of "<address>: <word> <word> ..." in hexadecimal.
class CDB_MIF_PARSER {
public:
    void parse_line(std::string_view line)
    {
        const std::vector<std::string> words = gen_split(line.substr(0, line.find('#')), " \t\r");
        if (words.empty())
            return;
        if (words[0] == "depth")
            parse_size(words, m_file.m_depth);
        else if (words[0] == "width")
            parse_size(words, m_file.m_width);
        else if (words[0].ends_with(':'))
            parse_words(words);
        else
            throw MIF_FAULT{"expected \"depth\", \"width\" or an address with a colon"};
    }

    CDB_MIF_FILE finish()
    {
        require_size();
        return std::move(m_file);
    }

private:
    void parse_size(const std::vector<std::string>& words, std::uint32_t& size)
    {
        // Anything but one positive number reads as none.
        const int value = words.size() == 2 ? gen_parse_int(words[1]).value_or(0) : 0;
        if (size != 0)
            throw MIF_FAULT{fmt::format("the {} is given twice", words[0])};
        if (value <= 0)
            throw MIF_FAULT{fmt::format("the {} must be one positive number", words[0])};
        size = value;
        const std::uint64_t bits = std::uint64_t{m_file.m_depth} * m_file.m_width;
        if (bits > k_max_bits)
            throw MIF_FAULT{fmt::format("a memory can have at most {} bits", k_max_bits)};
        m_file.m_bits.resize(bits);
    }

    void require_size() const
    {
        if (m_file.m_bits.empty())
            throw MIF_FAULT{"the depth and the width must come first"};
    }

    void parse_words(const std::vector<std::string>& words)
    {
        require_size();
        const std::string_view label = std::string_view(words[0]).substr(0, words[0].size() - 1);
        const std::optional<int> first = gen_parse_int(label, k_hexadecimal);
        if (!first || *first < 0)
            throw MIF_FAULT{fmt::format("\"{}\" is not a hexadecimal address", label)};
        for (std::size_t i = 1; i < words.size(); ++i)
            parse_word(*first + i - 1, words[i]);
    }

    void parse_word(std::uint64_t address, std::string_view text)
    {
        if (address >= m_file.m_depth)
            throw MIF_FAULT{fmt::format("address {:X} is beyond the depth of {}", address, m_file.m_depth)};
        const std::optional<ZTL_BOOL_VECTOR> word = cdb_parse_hexadecimal(text);
        if (!word)
            throw MIF_FAULT{fmt::format("\"{}\" is not a hexadecimal word", text)};
        ZTL_BOOL_VECTOR stored = *word;
        stored.resize(m_file.m_width);
        if (stored.count() != word->count())
            throw MIF_FAULT{fmt::format("{} does not fit in {} bits", text, m_file.m_width)};
        for (std::uint32_t bit = 0; bit < m_file.m_width; ++bit)
            m_file.m_bits.set(address * m_file.m_width + bit, stored[bit]);
    }

    CDB_MIF_FILE m_file;
};

namespace {

// A digit by itself, as a parse of its text would give it: every look-up table's mask is a few of them.
std::optional<int> hexadecimal_digit(char digit)
{
    constexpr int k_first_letter_value = 10;
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + k_first_letter_value;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + k_first_letter_value;
    return std::nullopt;
}

} // namespace

std::optional<ZTL_BOOL_VECTOR> cdb_parse_hexadecimal(std::string_view digits)
{
    constexpr std::size_t k_bits_per_digit = 4;
    if (digits.empty())
        return std::nullopt;
    ZTL_BOOL_VECTOR bits(digits.size() * k_bits_per_digit);
    // The last digit holds the lowest bits.
    for (std::size_t place = 0; place < digits.size(); ++place) {
        const std::optional<int> value = hexadecimal_digit(digits[digits.size() - 1 - place]);
        if (!value)
            return std::nullopt;
        for (std::size_t bit = 0; bit < k_bits_per_digit; ++bit)
            bits.set(place * k_bits_per_digit + bit, (*value >> bit) & 1);
    }
    return bits;
}

std::optional<CDB_MIF_FILE> CDB_MIF_FILE::read(const std::string& path, std::string* error)
{
    const std::optional<std::string> text = fio_read_file(path, error);
    return text ? parse(*text, path, error) : std::nullopt;
}

std::optional<CDB_MIF_FILE> CDB_MIF_FILE::parse(std::string_view text, const std::string& path, std::string* error)
{
    int line_number = 0;
    try {
        CDB_MIF_PARSER parser;
        for (const std::string& line : gen_split(text, "\n", GEN_EMPTY_TOKENS::KEEP)) {
            ++line_number;
            parser.parse_line(line);
        }
        return parser.finish();
    } catch (const MIF_FAULT& fault) {
        if (error)
            *error = fmt::format("{}, line {}: {}", path, line_number, fault.text);
        return std::nullopt;
    }
}

bool CDB_MIF_FILE::get_bit(std::uint32_t address, std::uint32_t bit) const
{
    return address < m_depth && bit < m_width && m_bits[std::size_t{address} * m_width + bit];
}

namespace {

constexpr std::size_t k_vector_word_bits = ZTL_BOOL_VECTOR::BITS_PER_WORD;

// Up to a word of the vector's bits of the file's bit vector from `first` on, the first of them lowest.
std::uint32_t bits_at(const std::vector<std::uint32_t>& words, std::size_t first, std::size_t count)
{
    const std::size_t word = first / k_vector_word_bits;
    std::uint64_t pair = words[word];
    if (word + 1 < words.size())
        pair |= std::uint64_t{words[word + 1]} << k_vector_word_bits;
    const std::uint64_t mask = count == k_vector_word_bits ? ~std::uint32_t{0} : (std::uint64_t{1} << count) - 1;
    return static_cast<std::uint32_t>((pair >> (first % k_vector_word_bits)) & mask);
}

// Turning a square of bits costs as much as gathering a few columns a bit at a time, such as the single column that
// the assembler asks for.
constexpr std::size_t k_fewest_columns_turned = 4;

// A square of bits: bit j of row i.
using BIT_BLOCK = std::array<std::uint32_t, k_vector_word_bits>;

// Bit j of row i becomes bit i of row j: the block's two off-diagonal halves are swapped, then those of each of its
// quarters, and so on down to single bits, each swap of a whole level taking a few operations on every pair of rows.
void transpose(BIT_BLOCK& block)
{
    std::uint32_t low_half = 0x0000FFFF; // of each square of the level, the columns that move up
    for (std::size_t half = k_vector_word_bits / 2; half != 0; half /= 2, low_half ^= low_half << half) {
        for (std::size_t row = 0; row < k_vector_word_bits; row = ((row | half) + 1) & ~half) {
            const std::uint32_t swapped = ((block[row] >> half) ^ block[row | half]) & low_half;
            block[row] ^= swapped << half;
            block[row | half] ^= swapped;
        }
    }
}

} // namespace

// The file keeps its words one after the other, and a column is one bit of each of its words. Where every column
// starts at a word of the vector, as it does when the depth is a multiple of a word, and there are a few, the file's
// words are taken as many at a time as a word of the vector has bits: the bits of each that the columns take are read
// at once, and the square of them is turned so that each row is a word of one column. Otherwise each column is gathered
// on its own a bit at a time. Either way the vector's words are stored whole, where placing each bit that is set
// through the vector was a call for every bit.
ZTL_BOOL_VECTOR CDB_MIF_FILE::get_columns(std::uint32_t first_address, std::size_t depth, std::uint32_t first_bit,
                                          std::uint32_t width) const
{
    const std::size_t size = std::size_t{width} * depth;
    std::vector<std::uint32_t> columns((size + k_vector_word_bits - 1) / k_vector_word_bits);
    if (first_address < m_depth && first_bit < m_width) {
        const std::size_t words_in_file = std::min<std::size_t>(depth, m_depth - first_address);
        const std::size_t bits_in_file = std::min(width, m_width - first_bit);
        const std::size_t first = std::size_t{first_address} * m_width + first_bit;
        if (depth % k_vector_word_bits == 0 && bits_in_file >= k_fewest_columns_turned)
            gather_aligned_columns(first, words_in_file, bits_in_file, depth, columns);
        else
            gather_columns(first, words_in_file, bits_in_file, depth, columns);
    }
    return ZTL_BOOL_VECTOR::from_words(std::move(columns), size);
}

void CDB_MIF_FILE::gather_aligned_columns(std::size_t first, std::size_t words, std::size_t width, std::size_t depth,
                                          std::vector<std::uint32_t>& columns) const
{
    const std::vector<std::uint32_t>& file_words = m_bits.get_words();
    BIT_BLOCK block;
    for (std::size_t first_column = 0; first_column < width; first_column += k_vector_word_bits) {
        const std::size_t group = std::min(k_vector_word_bits, width - first_column);
        for (std::size_t first_word = 0; first_word < words; first_word += k_vector_word_bits) {
            const std::size_t rows = std::min(k_vector_word_bits, words - first_word);
            for (std::size_t row = 0; row < rows; ++row)
                block[row] = bits_at(file_words, first + (first_word + row) * m_width + first_column, group);
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(rows), block.end(), 0);
            transpose(block);
            for (std::size_t column = 0; column < group; ++column)
                columns[((first_column + column) * depth + first_word) / k_vector_word_bits] = block[column];
        }
    }
}

void CDB_MIF_FILE::gather_columns(std::size_t first, std::size_t words, std::size_t width, std::size_t depth,
                                  std::vector<std::uint32_t>& columns) const
{
    const std::vector<std::uint32_t>& file_words = m_bits.get_words();
    for (std::size_t column = 0; column < width; ++column) {
        std::size_t in = first + column;
        std::uint32_t* out = columns.data() + column * depth / k_vector_word_bits;
        std::size_t shift = column * depth % k_vector_word_bits;
        std::uint32_t gathered = 0;
        for (std::size_t word = 0; word < words; ++word, in += m_width) {
            gathered |= ((file_words[in / k_vector_word_bits] >> (in % k_vector_word_bits)) & 1U) << shift;
            if (++shift == k_vector_word_bits) {
                *out++ |= gathered;
                gathered = 0;
                shift = 0;
            }
        }
        // The column's last bits, short of a whole word of the vector.
        if (shift != 0)
            *out |= gathered;
    }
}

bool cdb_set_ram_content(ZTL_BOOL_VECTOR* column, const std::string& file_name, const std::string& directory,
                         std::uint32_t first_address, std::uint32_t last_address, std::uint32_t bit, std::string* error)
{
    *column = ZTL_BOOL_VECTOR(last_address < first_address ? 0 : std::size_t{last_address} - first_address + 1);
    if (file_name.empty())
        return true;

    // The caller asks for one column after another, so a file is parsed again only when it has changed, or another
    // took its place: a time of writing alone may not tell two writes apart.
    struct PARSED_FILE {
        std::optional<FIO_FILE_IDENTITY> identity;
        std::optional<CDB_MIF_FILE> file;
    };
    static std::map<std::string, PARSED_FILE> s_files;
    const std::string path = cdb_resolve_mif_path(file_name, directory);
    PARSED_FILE& parsed = s_files[path];
    if (const auto identity = FIO_FILE_SYSTEM::get_identity(path); !parsed.file || identity != parsed.identity)
        parsed = {identity, CDB_MIF_FILE::read(path, error)};
    if (!parsed.file)
        return false;

    *column = parsed.file->get_columns(first_address, column->size(), bit, 1);
    return true;
}

std::string cdb_resolve_mif_path(const std::string& file_name, const std::string& directory)
{
    return (std::filesystem::path(directory) / file_name).string();
}
