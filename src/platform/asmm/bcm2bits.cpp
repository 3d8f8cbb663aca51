/*
 * Converts a block's settings into position codes by looking them up in a text table for its
 * family. On the first block of a family, `convert` has the table read and parsed into nested
 * maps, from block type to attribute to positions, and the converter keeps them for later blocks.
 * The table directory is shared by all converters but is consulted only when a family is loaded,
 * so it must be set before a converter first meets that family.
 */
#include "platform/asmm/bcm2bits.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"

#include <charconv>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// A function-local static is built at the first call, so the directory can be used during static
// initialisation as well.
std::string& table_directory()
{
    static std::string s_directory;
    return s_directory;
}

struct POSITION_CODE {
    uint32_t position;
    uint8_t code;
};

// The conversions of one block type: the positions that each value of an attribute writes, and the position of each
// bit of a vector.
struct BLOCK_CONVERSIONS {
    // Keyed by attribute number and value text together, so one attribute has an entry for each of
    // its values.
    std::map<std::pair<uint32_t, std::string>, std::vector<POSITION_CODE>> values;
    // Entry i of a list is the position that bit i of the vector goes to.
    std::map<uint32_t, std::vector<uint32_t>> vectors;
};

using FAMILY_CONVERSIONS = std::map<std::string, BLOCK_CONVERSIONS>;

uint32_t parse_number(std::string_view word, const std::string& where)
{
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Both tests are needed: `from_chars` stops without an error at the first character that is no
    // digit, so "12x" would otherwise pass as 12. An empty word fails with an error code.
    INTERNAL_ASSERT_TEXT(error == std::errc() && end == word.data() + word.size(),
                         fmt::format("{}: \"{}\" is no number", where, word));
    return value;
}

POSITION_CODE parse_position_code(std::string_view word, const std::string& where)
{
    // Splits at the first "=": "12=1" gives position 12 and code 1, while "12=1=0" fails because
    // "1=0" is no number.
    const size_t equals = word.find('=');
    INTERNAL_ASSERT_TEXT(equals != std::string_view::npos, fmt::format("{}: \"{}\" is no position=code", where, word));
    const uint32_t code = parse_number(word.substr(equals + 1), where);
    INTERNAL_ASSERT_TEXT(code <= BCM2BITS_RESERVED, fmt::format("{}: no code {}", where, code));
    return {parse_number(word.substr(0, equals), where), static_cast<uint8_t>(code)};
}

// block_type <name> | value <attribute> <value> <position>=<code>... | vector <attribute> <position>...
FAMILY_CONVERSIONS parse_conversions(const std::string& text, const std::string& origin)
{
    FAMILY_CONVERSIONS conversions;
    // The block type that the following records belong to. Pointers to elements of a `std::map`
    // stay valid while others are inserted.
    BLOCK_CONVERSIONS* block = nullptr;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before blank lines are skipped, so that messages name the line as an editor
        // shows it.
        const std::string where = fmt::format("{}:{}", origin, ++number);
        // Without a "#", `find` gives `npos` and `substr` keeps the whole line.
        std::istringstream stream(line.substr(0, line.find('#')));
        std::vector<std::string> words;
        for (std::string word; stream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        if (words[0] == "block_type" && words.size() == 2) {
            // A block type named a second time goes on filling the same conversions.
            block = &conversions[words[1]];
            continue;
        }
        INTERNAL_ASSERT_TEXT(block != nullptr, where + ": a conversion before any block type");
        // A value may list no positions: it is then known to `convert`, but writes nothing. Had it
        // no record at all, it would be an error.
        if (words[0] == "value" && words.size() >= 3) {
            std::vector<POSITION_CODE>& codes = block->values[{parse_number(words[1], where), words[2]}];
            for (size_t word = 3; word < words.size(); ++word)
                codes.push_back(parse_position_code(words[word], where));
        } else if (words[0] == "vector" && words.size() >= 2) {
            std::vector<uint32_t>& positions = block->vectors[parse_number(words[1], where)];
            for (size_t word = 2; word < words.size(); ++word)
                positions.push_back(parse_number(words[word], where));
        } else {
            INTERNAL_ERROR(where + ": unknown record \"" + words[0] + "\"");
        }
    }
    return conversions;
}

class TABLE_CONVERTER : public BCM2BITS_CONVERTER_INTERFACE {
public:
    // Writes texts first and vectors second, each in ascending attribute number; where two
    // settings share a position, the later one stands. Positions that no setting reaches keep what
    // the image held before, as the image is not cleared here.
    void convert(const BCM2BITS_BCM_INSTANCE& instance, BCM2BITS_BIT_IMAGE& image) override
    {
        const FAMILY_CONVERSIONS& family = conversions_of(instance.get_family());
        // A block without settings writes nothing, and needs no conversions.
        if (instance.get_strings().empty() && instance.get_bitvecs().empty())
            return;
        const auto block = family.find(instance.get_block_type());
        INTERNAL_ASSERT_TEXT(block != family.end(), fmt::format("The family {} has no conversions of {}",
                                                                instance.get_family(), instance.get_block_type()));
        for (const auto& [attribute, value] : instance.get_strings()) {
            const auto codes = block->second.values.find({attribute, value});
            INTERNAL_ASSERT_TEXT(codes != block->second.values.end(),
                                 fmt::format("{} of {} has no bits for the value {} of attribute {}",
                                             instance.get_name(), instance.get_block_type(), value, attribute));
            for (const POSITION_CODE& code : codes->second)
                image.set_value(code.position, code.code);
        }
        for (const auto& [attribute, bits] : instance.get_bitvecs()) {
            const auto positions = block->second.vectors.find(attribute);
            INTERNAL_ASSERT_TEXT(positions != block->second.vectors.end() && positions->second.size() == bits.size(),
                                 fmt::format("{} of {} has no bits for a vector of {} bits of attribute {}",
                                             instance.get_name(), instance.get_block_type(), bits.size(), attribute));
            // With positions {7, 3} and only bit 0 set, position 7 becomes `BCM2BITS_SET` and
            // position 3 `BCM2BITS_CLEAR`. Clear bits are written too, so they differ from unused
            // positions.
            for (size_t bit = 0; bit < bits.size(); ++bit)
                image.set_value(positions->second[bit], bits.test(bit) ? BCM2BITS_SET : BCM2BITS_CLEAR);
        }
    }

private:
    // The reference stays valid as long as the converter, since loading further families does not
    // move the elements of a `std::map`.
    const FAMILY_CONVERSIONS& conversions_of(const std::string& family)
    {
        const auto found = m_families.find(family);
        if (found != m_families.end())
            return found->second;
        const std::string directory =
            table_directory().empty() ? gen_get_device_db_fullpath() + "assembler/bcm2bits/" : table_directory();
        const std::string path = directory + family + ".bcm2bits";
        std::string error;
        const std::optional<std::string> text = fio_read_file(path, &error);
        INTERNAL_ASSERT_TEXT(text.has_value(), fmt::format("No bit conversions for the family {}: {}", family, error));
        // The right side of an assignment is evaluated first, so the family gets its entry only
        // once its table has been parsed.
        return m_families[family] = parse_conversions(*text, path);
    }

    std::map<std::string, FAMILY_CONVERSIONS> m_families;
};

} // namespace

BCM2BITS_BCM_INSTANCE::BCM2BITS_BCM_INSTANCE(std::string name, std::string block_type, std::string family)
    : m_name(std::move(name)), m_block_type(std::move(block_type)), m_family(std::move(family))
{}

uint8_t BCM2BITS_BIT_IMAGE::get_value(uint32_t flat_address) const
{
    const auto found = m_codes.find(flat_address);
    return found == m_codes.end() ? uint8_t{BCM2BITS_UNUSED} : found->second;
}

// Each converter starts without tables, so using one converter for many blocks saves reading a
// family's file again.
BCM2BITS_CONVERTER_INTERFACE* BCM2BITS_FACTORY_MANAGER::create_converter() const
{
    return new TABLE_CONVERTER;
}

// Adds the closing "/" that `conversions_of` relies on when it appends the file name: "tables"
// becomes "tables/". An empty text stays empty, as that is what selects the default folder.
void bcm2bits_set_table_directory(const std::string& directory)
{
    table_directory() = directory.empty() || directory.ends_with('/') ? directory : directory + "/";
}
