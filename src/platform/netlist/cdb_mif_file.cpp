#include "platform/netlist/cdb_mif_file.h"

#include "platform/base/file_system.h"
#include "platform/base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <map>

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

// The file keeps its words one after the other, so the bits of one word that a column takes lie side by side in it:
// each such run is read a word of the vector at a time, and only the bits that are set are placed, as a memory's
// content starts clear.
ZTL_BOOL_VECTOR CDB_MIF_FILE::get_columns(std::uint32_t first_address, std::size_t depth, std::uint32_t first_bit,
                                          std::uint32_t width) const
{
    constexpr std::size_t k_word_bits = ZTL_BOOL_VECTOR::BITS_PER_WORD;
    ZTL_BOOL_VECTOR columns(std::size_t{width} * depth);
    if (first_address >= m_depth || first_bit >= m_width)
        return columns;
    const std::size_t words_in_file = std::min<std::size_t>(depth, m_depth - first_address);
    const std::size_t bits_in_file = std::min(width, m_width - first_bit);
    const std::vector<std::uint32_t>& file_words = m_bits.get_words();
    for (std::size_t word = 0; word < words_in_file; ++word) {
        const std::size_t run = (first_address + word) * m_width + first_bit;
        for (std::size_t offset = 0; offset < bits_in_file;) {
            const std::size_t index = run + offset;
            const std::size_t taken = std::min(bits_in_file - offset, k_word_bits - index % k_word_bits);
            std::uint64_t ones = file_words[index / k_word_bits] >> (index % k_word_bits);
            ones &= (std::uint64_t{1} << taken) - 1;
            for (; ones != 0; ones &= ones - 1)
                columns.set((offset + static_cast<std::size_t>(std::countr_zero(ones))) * depth + word);
            offset += taken;
        }
    }
    return columns;
}

bool cdb_set_ram_content(ZTL_BOOL_VECTOR* column, const std::string& file_name, const std::string& directory,
                         std::uint32_t first_address, std::uint32_t last_address, std::uint32_t bit, std::string* error)
{
    *column = ZTL_BOOL_VECTOR(last_address < first_address ? 0 : std::size_t{last_address} - first_address + 1);
    if (file_name.empty())
        return true;

    // The caller asks for one column after another, so a file is parsed again only when it has changed.
    struct PARSED_FILE {
        std::optional<std::int64_t> time;
        std::optional<CDB_MIF_FILE> file;
    };
    static std::map<std::string, PARSED_FILE> s_files;
    const std::string path = cdb_resolve_mif_path(file_name, directory);
    PARSED_FILE& parsed = s_files[path];
    if (const auto time = FIO_FILE_SYSTEM::get_modification_time(path); !parsed.file || time != parsed.time)
        parsed = {time, CDB_MIF_FILE::read(path, error)};
    if (!parsed.file)
        return false;

    *column = parsed.file->get_columns(first_address, column->size(), bit, 1);
    return true;
}

std::string cdb_resolve_mif_path(const std::string& file_name, const std::string& directory)
{
    return (std::filesystem::path(directory) / file_name).string();
}
