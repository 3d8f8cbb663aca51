/*
 * Reads assembler databases, which are texts of one record per line, and keeps the parsed result
 * for each registered device name. The registry stores only a path at first; the first request for
 * a device reads the file, has the parser fill a factory line by line, checks that the device is
 * described in it, and keeps the factory for later requests. Names become symbols, small numbers
 * given out by the factory's own table, so symbols of different factories must not be mixed.
 * Records depend on their order: a block type or device comes before the records that add to it.
 * Bad input ends in an ASMM_DATABASE_ERROR.
 */
#include "platform/asmm/asmm_types.h"

#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"

#include <charconv>
#include <sstream>

namespace {

constexpr const char* k_database_extension = ".ddb";

// The parser fills the public members directly; afterwards the object is handed out as its
// interface, whose getters give const references.
class TYPE_FACTORY : public ASMM_ITYPE_FACTORY {
public:
    const ASMM_SYMBOL_TABLE& get_symbol_table() const override { return m_symbols; }
    const ASMM_ELEMENT_LIST<ASMM_BLOCK_TYPE>& get_block_types() const override { return m_block_types; }
    const ASMM_ELEMENT_LIST<ASMM_DEVICE_DESC>& get_devices() const override { return m_devices; }

    ASMM_SYMBOL_TABLE m_symbols;
    ASMM_ELEMENT_LIST<ASMM_BLOCK_TYPE> m_block_types;
    ASMM_ELEMENT_LIST<ASMM_DEVICE_DESC> m_devices;
};

// One line at a time; a record that needs a block type or a device belongs to the last one named.
class DATABASE_PARSER {
public:
    DATABASE_PARSER(TYPE_FACTORY& factory, const std::string& origin) : m_factory(factory), m_origin(origin) {}

    void parse_line(std::string_view line, int number);

private:
    using WORDS = std::vector<std::string>;
    using RECORD = void (DATABASE_PARSER::*)(const WORDS&);
    // The table pairs a record's first word with its parser. Since parse_line checks the least
    // number of words, the parsers may index up to it without a test of their own: "device" needs
    // 6, so words[5] exists.
    struct KEYWORD {
        const char* word;
        size_t min_words; // with the keyword
        RECORD parse;
    };
    static const KEYWORD k_keywords[];

    [[noreturn]] void fail(std::string_view reason) const
    {
        throw ASMM_DATABASE_ERROR(fmt::format("{}:{}: {}", m_origin, m_line, reason));
    }
    uint32_t number(const std::string& word) const;
    int32_t address(const std::string& word) const;
    ASMM_SYMBOL symbol(const std::string& word) { return m_factory.m_symbols.intern(word); }
    ASMM_BLOCK_TYPE& current_type();
    ASMM_DEVICE_DESC& current_device();
    ASMM_DIMENSIONS dimensions(const WORDS& words) const;

    void parse_device(const WORDS& words);
    void parse_dimensions(const WORDS& words) { current_device().dimensions = dimensions(words); }
    void parse_secondary_dimensions(const WORDS& words) { current_device().secondary_dimensions = dimensions(words); }
    void parse_block_type(const WORDS& words);
    void parse_attribute(const WORDS& words);
    void parse_bit(const WORDS& words);
    void parse_instance(const WORDS& words);
    void parse_rpi(const WORDS& words);

    TYPE_FACTORY& m_factory;
    // A reference, so the string given to the constructor must outlive the parser.
    const std::string& m_origin;
    int m_line = 0;
    // These two flags guard back(), which has no element to return while a list is empty.
    bool m_has_type = false;
    bool m_has_device = false;
};

const DATABASE_PARSER::KEYWORD DATABASE_PARSER::k_keywords[] = {
    {"device", 6, &DATABASE_PARSER::parse_device},
    {"dimensions", 4, &DATABASE_PARSER::parse_dimensions},
    {"secondary_dimensions", 4, &DATABASE_PARSER::parse_secondary_dimensions},
    {"block_type", 2, &DATABASE_PARSER::parse_block_type},
    {"attribute", 4, &DATABASE_PARSER::parse_attribute},
    {"bit", 3, &DATABASE_PARSER::parse_bit},
    {"instance", 4, &DATABASE_PARSER::parse_instance},
    {"rpi", 5, &DATABASE_PARSER::parse_rpi},
};

void DATABASE_PARSER::parse_line(std::string_view line, int number)
{
    m_line = number;
    // Text from "#" on is a comment. Without one, find returns npos and substr takes the whole
    // line. Splitting at white space also drops a carriage return at the line's end.
    std::istringstream stream{std::string(line.substr(0, line.find('#')))};
    WORDS words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    if (words.empty())
        return;
    for (const KEYWORD& keyword : k_keywords) {
        if (words[0] != keyword.word)
            continue;
        // The message leaves out the keyword: "bit" with a minimum of 3 is reported as needing 2
        // words.
        if (words.size() < keyword.min_words)
            fail(fmt::format("\"{}\" needs {} words", keyword.word, keyword.min_words - 1));
        (this->*keyword.parse)(words);
        return;
    }
    fail(fmt::format("unknown record \"{}\"", words[0]));
}

uint32_t DATABASE_PARSER::number(const std::string& word) const
{
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "12x" fails at the x, and 4294967296 fails because it
    // doesn't fit into 32 bits. A sign is refused as well, which is why address treats "-1" on its
    // own.
    if (error != std::errc() || end != word.data() + word.size())
        fail(fmt::format("\"{}\" is no number", word));
    return value;
}

int32_t DATABASE_PARSER::address(const std::string& word) const
{
    return word == "-1" ? -1 : static_cast<int32_t>(number(word));
}

ASMM_BLOCK_TYPE& DATABASE_PARSER::current_type()
{
    if (!m_has_type)
        fail("a block type's record before any block type");
    return m_factory.m_block_types.back();
}

ASMM_DEVICE_DESC& DATABASE_PARSER::current_device()
{
    if (!m_has_device)
        fail("a device's record before any device");
    return m_factory.m_devices.back();
}

ASMM_DIMENSIONS DATABASE_PARSER::dimensions(const WORDS& words) const
{
    // The order in the file is CFF width, data width, address width: "dimensions 100 32 64" gives
    // 100, 32 and 64 in that order. ASMM_DEVICE_OBJECT::attach_cram takes the address width first.
    return {.cff_width = number(words[1]), .cram_data_width = number(words[2]), .cram_add_width = number(words[3])};
}

// device <name> family <family> icd <ICD name>
void DATABASE_PARSER::parse_device(const WORDS& words)
{
    if (words[2] != "family" || words[4] != "icd")
        fail("a device names its family and its ICD name");
    // The add fails when the list already has this name. On success the new device is the last of
    // the list, and that is the one current_device returns for the records that follow.
    if (!m_factory.m_devices.add({.name = symbol(words[1]), .family = symbol(words[3]), .icd_name = symbol(words[5])}))
        fail("the device " + words[1] + " is named twice");
    m_has_device = true;
}

// block_type <name> [cff]
void DATABASE_PARSER::parse_block_type(const WORDS& words)
{
    ASMM_BLOCK_TYPE type{.symbol = symbol(words[1])};
    if (words.size() > 2) {
        if (words[2] != "cff")
            fail("a block type's bits lie in the CRAM, or in the CFF with \"cff\"");
        type.area = ASMM_AREA::CFF;
    }
    // The area has to be settled before this, because the type is moved into the list and
    // parse_instance copies the area from there.
    if (!m_factory.m_block_types.add(std::move(type)))
        fail("the block type " + words[1] + " is named twice");
    m_has_type = true;
}

// attribute <name> symbol <id> <value>... | attribute <name> vector <id> <width>
void DATABASE_PARSER::parse_attribute(const WORDS& words)
{
    // The id comes from the fourth word in both forms: "attribute mode vector 3 8" has the id 3
    // and the width 8.
    ASMM_ATTRIBUTE_DESC attribute{.name = symbol(words[1]), .id = number(words[3])};
    if (words[2] == "symbol") {
        for (size_t value = 4; value < words.size(); ++value)
            attribute.values.push_back(symbol(words[value]));
    } else if (words[2] == "vector" && words.size() == 5) {
        // Kind and width are set only for a vector; a symbol attribute keeps the defaults and
        // lists its permitted values instead, possibly none.
        attribute.kind = ASMM_ATTRIBUTE_DESC::BIT_VECTOR_VALUE;
        attribute.width = number(words[4]);
    } else {
        fail("an attribute is a symbol with its values, or a vector with its width");
    }
    if (!current_type().attributes.add(std::move(attribute)))
        fail("the attribute " + words[1] + " is named twice");
}

// bit <name> <flat address or -1>
void DATABASE_PARSER::parse_bit(const WORDS& words)
{
    if (!current_type().bits.add({.name = symbol(words[1]), .flat_address = address(words[2])}))
        fail("the bit " + words[1] + " is named twice");
}

// instance <uid> <block type> <origin> [spare]
void DATABASE_PARSER::parse_instance(const WORDS& words)
{
    // A type must be defined above its instances, as the search covers only what has been read so
    // far. An unknown name gets a new symbol here, which matches no type.
    const ASMM_BLOCK_TYPE* type = m_factory.m_block_types.find(symbol(words[2]).id);
    if (!type)
        fail("the block type " + words[2] + " is not defined");
    if (words.size() > 4 && words[4] != "spare")
        fail("an instance may only be marked \"spare\"");
    const ASMM_BLOCK_INSTANCE instance{.uid = symbol(words[1]),
                                       .type = type->symbol,
                                       .area = type->area,
                                       .origin = number(words[3]),
                                       .spare_row = words.size() > 4};
    if (!current_device().instances.add(instance))
        fail("the uid " + words[1] + " is named twice");
}

// rpi <multiplexer> <signal> cram|cff <offset>
void DATABASE_PARSER::parse_rpi(const WORDS& words)
{
    if (words[3] != "cram" && words[3] != "cff")
        fail("a routing-port bit lies in the CRAM or in the CFF");
    const ASMM_BIT_ADDRESS bit{words[3] == "cram" ? ASMM_AREA::CRAM : ASMM_AREA::CFF, number(words[4])};
    // The key is the multiplexer followed by the signal, the same order in which set_rpi_bit
    // searches. emplace keeps an existing entry and reports false, so a repeated pair is an error
    // and doesn't replace the first.
    if (!current_device().rpi_bits.emplace(std::pair(symbol(words[1]), symbol(words[2])), bit).second)
        fail("the routing-port bit of " + words[1] + " " + words[2] + " is given twice");
}

bool describes_device(const ASMM_ITYPE_FACTORY& factory, const std::string& device_name)
{
    // Finding the symbol is not enough: the same text may be in the table as a family or a bit, so
    // the list of devices is asked too.
    const ASMM_SYMBOL symbol = factory.get_symbol_table().lookup(device_name);
    return !symbol.is_null() && factory.get_devices().find(symbol.id) != nullptr;
}

class TYPE_FACTORY_REGISTRY : public ASMM_ITYPE_FACTORY_REGISTRY {
public:
    void register_type_factory(const std::string& device_name, const std::string& database_path) override
    {
        ENTRY& entry = m_entries[device_name];
        // Registering the same path again keeps the parsed database. Another path drops it, and
        // references that get_type_factory gave out earlier end with it.
        if (entry.path != database_path)
            entry.factory.reset();
        entry.path = database_path;
    }

    const ASMM_ITYPE_FACTORY& get_type_factory(const std::string& device_name) override
    {
        const auto found = m_entries.find(device_name);
        if (found == m_entries.end())
            throw ASMM_DATABASE_ERROR("No assembler database for the device " + device_name);
        ENTRY& entry = found->second;
        // Parsed once and then kept. Two device names registered with the same path still get a
        // factory each, with separate symbols.
        if (!entry.factory) {
            const std::string file = entry.path + k_database_extension;
            std::string error;
            const std::optional<std::string> text = fio_read_file(file, &error);
            if (!text)
                throw ASMM_DATABASE_ERROR(error);
            std::unique_ptr<ASMM_ITYPE_FACTORY> factory = asm_type_registry_parse_database(*text, file);
            // A database cut short, or with a changed byte in the device's name, can still read as a whole: the
            // device it was registered for must be among those it describes.
            if (!describes_device(*factory, device_name))
                throw ASMM_DATABASE_ERROR(fmt::format("{}: the database describes no device {}", file, device_name));
            // Stored only after all checks have passed, so a failed load leaves the entry empty
            // and the next request reads the file again.
            entry.factory = std::move(factory);
        }
        return *entry.factory;
    }

    std::vector<std::string> get_device_names() const override
    {
        std::vector<std::string> names;
        // The map is ordered by its keys, so the names come out sorted and not in the order of
        // registration.
        for (const auto& [name, entry] : m_entries)
            names.push_back(name);
        return names;
    }

private:
    struct ENTRY {
        std::string path;
        std::unique_ptr<ASMM_ITYPE_FACTORY> factory;
    };
    std::map<std::string, ENTRY> m_entries;
};

} // namespace

ASMM_SYMBOL ASMM_SYMBOL_TABLE::lookup(std::string_view text) const
{
    // Adds nothing, unlike intern: an unknown text gives the null symbol.
    const auto found = m_ids.find(text);
    return found == m_ids.end() ? ASMM_SYMBOL() : ASMM_SYMBOL{found->second};
}

const std::string& ASMM_SYMBOL_TABLE::get_text(ASMM_SYMBOL symbol) const
{
    INTERNAL_ASSERT(symbol.id < m_texts.size());
    return m_texts[symbol.id];
}

ASMM_SYMBOL ASMM_SYMBOL_TABLE::intern(std::string_view text)
{
    INTERNAL_ASSERT(!text.empty());
    // A symbol's id is the place of its text in m_texts: with 5 texts stored, a new one gets id 5.
    // For a known text emplace changes nothing and `found` holds the earlier id. Both containers
    // must grow together, or get_text would return the wrong text.
    const auto [found, added] = m_ids.emplace(std::string(text), static_cast<uint32_t>(m_texts.size()));
    if (added)
        m_texts.emplace_back(text);
    return {found->second};
}

int ASMM_BLOCK_TYPE::get_attribute_index(ASMM_SYMBOL name) const
{
    const uint32_t index = attributes.index_of(name.id);
    return index == ASMM_NO_INDEX ? -1 : static_cast<int>(index);
}

std::unique_ptr<ASMM_ITYPE_FACTORY> asm_type_registry_parse_database(const std::string& text, const std::string& origin)
{
    auto factory = std::make_unique<TYPE_FACTORY>();
    DATABASE_PARSER parser(*factory, origin);
    std::istringstream lines(text);
    int number = 0;
    // Lines count from 1, empty ones included, so the number in an error message matches the text.
    // If a line fails, the exception releases the half-filled factory and the caller gets none.
    for (std::string line; std::getline(lines, line);)
        parser.parse_line(line, ++number);
    return factory;
}

ASMM_ITYPE_FACTORY_REGISTRY& asm_type_registry_get_type_factory_registry()
{
    // Made at the first call and shared by all callers, so a database registered in one place is
    // found from another.
    static TYPE_FACTORY_REGISTRY s_registry;
    return s_registry;
}
