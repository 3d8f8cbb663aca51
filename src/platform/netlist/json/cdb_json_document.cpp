// Parses the text of a netlist without holding all of it as values: each atom's object goes to the reader as soon as
// it ends, and only the rest of the document, which is small in any sound file, stays for the checks of its shape.
// The connections of an atom, the bulk of the file, go to the reader bit by bit and make no values at all.
#include "platform/netlist/json/cdb_json_reader.h"

#include "platform/base/json_event_reader.h"

#include <nlohmann/json.hpp>

namespace {

// The document is depth 0, its list of atoms depth 1, and each atom depth 2; the object of an atom's inputs is depth 3,
// and the list of a port's bits depth 4.
constexpr std::size_t k_atom_depth = 2;
constexpr std::size_t k_inputs_depth = 3;
constexpr std::string_view k_atom_list_key = "atoms";
constexpr std::string_view k_inputs_key = "inputs";
// An atom has at most seven members, and most of its objects fewer than eight.
constexpr std::size_t k_usual_member_count = 8;

// Finds the first fault of a text as the JSON library's parser tells it, with its line and column; the text must have
// one.
std::string describe_text_fault(std::string_view text)
{
    struct FAULT_FINDER {
        bool null() { return true; }
        bool boolean(bool) { return true; }
        bool number_integer(CDB_JSON::number_integer_t) { return true; }
        bool number_unsigned(CDB_JSON::number_unsigned_t) { return true; }
        bool number_float(CDB_JSON::number_float_t, const std::string&) { return true; }
        bool string(std::string&) { return true; }
        bool binary(CDB_JSON::binary_t&) { return true; }
        bool start_object(std::size_t) { return true; }
        bool key(std::string&) { return true; }
        bool end_object() { return true; }
        bool start_array(std::size_t) { return true; }
        bool end_array() { return true; }
        bool parse_error(std::size_t, const std::string&, const CDB_JSON::exception& error)
        {
            const std::string_view sentence = error.what();
            fault = sentence.substr(sentence.find("] ") + 2);
            return false;
        }
        std::string fault;
    } finder;
    CDB_JSON::sax_parse(text, &finder, CDB_JSON::input_format_t::json, true, true);
    return finder.fault;
}

// Follows the parser's events in the manner of the library's own tree builder, but keeps no atom. A list or object
// whose content goes to the reader as it comes is open without a value.
class DOCUMENT_PARSER {
public:
    explicit DOCUMENT_PARSER(CDB_JSON_ATOM_READER& reader) : m_reader(reader) {}

    // Comments are allowed, as they always were.
    void parse(std::string_view text)
    {
        m_text = text;
        using READER = GEN_JSON_EVENT_READER<DOCUMENT_PARSER>;
        READER(text, *this, READER::COMMENTS::ALLOWED).read_document();
        cdb_json_allow_keys(cdb_json_object(m_document, "the netlist"), {k_atom_list_key});
        // Atoms never enter the document, so anything left in its list is something else.
        if (!m_document.contains(k_atom_list_key) || !cdb_json_list(m_document[k_atom_list_key], "\"atoms\"").empty())
            cdb_json_fail("\"atoms\" must be a list of objects");
        if (m_atom_fault)
            throw *m_atom_fault;
    }

    // The events that the library sends.
    bool null() { return place(CDB_JSON()); }
    bool boolean(bool value) { return place(CDB_JSON(value)); }
    bool number_integer(CDB_JSON::number_integer_t value) { return place(CDB_JSON(value)); }
    bool number_unsigned(CDB_JSON::number_unsigned_t value) { return place(CDB_JSON(value)); }
    bool number_float(CDB_JSON::number_float_t value, const std::string&) { return place(CDB_JSON(value)); }
    bool string(std::string& value);
    bool start_object(std::size_t);
    bool start_array(std::size_t);
    bool key(std::string& key);
    bool end_object();
    bool end_array() { return close(); }

    // The reader's faults are told as the library tells them, which is how users have always read them; the reader
    // meets a fault where the library does, so the events before it are the same.
    [[noreturn]] void syntax_error(std::size_t byte, std::string_view what) const
    {
        fail_as_library(fmt::format("syntax error at byte {}: {}", byte, what));
    }
    [[noreturn]] void number_overflow(const std::string& token) const
    {
        fail_as_library(fmt::format("number overflow parsing '{}'", token));
    }

private:
    [[noreturn]] void fail_as_library(const std::string& own_words) const
    {
        const std::string fault = describe_text_fault(m_text);
        cdb_json_fail("{}", fault.empty() ? own_words : fault);
    }

    // Growing a list of members copies them, keys and values, since the keys are constant.
    static CDB_JSON make_object()
    {
        CDB_JSON object = CDB_JSON::object();
        object.get_ref<CDB_JSON::object_t&>().reserve(k_usual_member_count);
        return object;
    }

    bool is_atom(const CDB_JSON& value) const
    {
        return value.is_object() && m_in_atom_list && m_open.size() == k_atom_depth;
    }

    // Within an atom's inputs, whose content goes to the reader.
    bool is_streamed() const { return !m_open.empty() && !m_open.back(); }

    // Puts a value where the parser has come to, and answers where it now is.
    CDB_JSON* put(CDB_JSON&& value)
    {
        m_inputs_come_next = false;
        if (m_open.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        if (is_atom(value)) {
            m_atom = std::move(value);
            return &m_atom;
        }
        if (is_streamed()) {
            // A value that is no text or number is kept whole, for the reader to say what is wrong with it.
            m_kept_whole = std::move(value);
            return &m_kept_whole;
        }
        CDB_JSON& container = *m_open.back();
        if (container.is_array())
            return &container.get_ref<CDB_JSON::array_t&>().emplace_back(std::move(value));
        *m_member = std::move(value);
        return m_member;
    }

    bool place(CDB_JSON&& value)
    {
        if (is_streamed()) {
            m_reader.add_input_value(value);
            return true;
        }
        put(std::move(value));
        return true;
    }

    bool open(CDB_JSON&& container)
    {
        const bool is_atom_list = container.is_array() && m_open.size() == 1 && m_key_names_atom_list;
        m_open.push_back(put(std::move(container)));
        m_in_atom_list = m_in_atom_list || is_atom_list;
        return true;
    }

    // The object of an atom's inputs, and the list of a port's bits in it, are open without a value.
    bool open_streamed()
    {
        m_inputs_come_next = false;
        m_open.push_back(nullptr);
        return true;
    }

    void read_atom()
    {
        if (m_atom_fault)
            return;
        try {
            m_reader.read_atom(m_atom);
        } catch (const CDB_JSON_FAULT& fault) {
            m_atom_fault = fault;
        }
    }

    bool close()
    {
        const CDB_JSON* closed = m_open.back();
        m_open.pop_back();
        m_in_atom_list = m_in_atom_list && m_open.size() >= k_atom_depth;
        if (closed == &m_kept_whole && is_streamed()) {
            m_reader.add_input_value(m_kept_whole);
            m_kept_whole = CDB_JSON();
        }
        return true;
    }

    CDB_JSON_ATOM_READER& m_reader;
    std::string_view m_text;
    CDB_JSON m_document;
    CDB_JSON m_atom;                    // the one that is being parsed
    CDB_JSON m_kept_whole;              // a list or object among the bits of an input port
    std::vector<CDB_JSON*> m_open;      // the objects and lists that have begun and not ended, outermost first
    CDB_JSON* m_member = nullptr;       // of the innermost open object, whose key came last
    bool m_key_names_atom_list = false; // the document's last key is "atoms"
    bool m_in_atom_list = false;        // its list is open
    bool m_inputs_come_next = false;    // the atom's last key is "inputs"
    std::string m_repeated_key;
    std::optional<CDB_JSON_FAULT> m_atom_fault; // the first that reading an atom met
};

bool DOCUMENT_PARSER::string(std::string& value)
{
    if (is_streamed()) {
        m_reader.add_input_text(value);
        return true;
    }
    return place(CDB_JSON(std::move(value)));
}

// Only an object of inputs is taken apart; anything else stays in the atom for the reader to refuse.
bool DOCUMENT_PARSER::start_object(std::size_t)
{
    if (m_inputs_come_next) {
        put(CDB_JSON::object());
        m_reader.begin_inputs();
        return open_streamed();
    }
    return open(make_object());
}

// A list of bits of an input port is taken apart; a list within it is kept whole.
bool DOCUMENT_PARSER::start_array(std::size_t)
{
    if (is_streamed() && m_open.size() == k_inputs_depth + 1)
        return open_streamed();
    return open(CDB_JSON::array());
}

// The library keeps the last of two equal keys, which would hide a port that is connected twice.
bool DOCUMENT_PARSER::key(std::string& key)
{
    if (is_streamed()) {
        if (!m_reader.begin_input_port(key))
            m_repeated_key = CDB_JSON(key).dump();
        return true;
    }
    CDB_JSON::object_t& members = m_open.back()->get_ref<CDB_JSON::object_t&>();
    if (m_open.size() == 1)
        m_key_names_atom_list = key == k_atom_list_key;
    m_inputs_come_next = m_open.back() == &m_atom && key == k_inputs_key;
    const auto found = members.find(key);
    if (found != members.end()) {
        m_repeated_key = CDB_JSON(key).dump();
        m_member = &found->second;
    } else {
        m_member = &members.emplace_back(std::move(key), CDB_JSON()).second;
    }
    return true;
}

// A repeated key is told of when the first object around it at the depth of atoms or above ends, so that the fault
// can name the atom that holds it.
bool DOCUMENT_PARSER::end_object()
{
    const std::size_t depth = m_open.size() - 1;
    if (is_streamed())
        return close();
    const CDB_JSON& value = *m_open.back();
    if (depth <= k_atom_depth && !m_repeated_key.empty())
        cdb_json_fail("{}the key {} is given twice",
                      value.contains("name") ? "atom " + value["name"].dump() + ": " : "", m_repeated_key);
    if (&value == &m_atom) {
        read_atom();
        m_atom = CDB_JSON();
    }
    return close();
}

} // namespace

void cdb_json_parse_atoms(std::string_view text, CDB_JSON_ATOM_READER& reader)
{
    DOCUMENT_PARSER(reader).parse(text);
}
