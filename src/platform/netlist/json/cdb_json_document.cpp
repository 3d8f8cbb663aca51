// Parses the text of a netlist without holding all of it as values: each atom's object goes to the reader as soon as
// it ends, and only the rest of the document, which is small in any sound file, stays for the checks of its shape.
#include "platform/netlist/json/cdb_json_reader.h"

#include <nlohmann/json.hpp>

namespace {

// The document is depth 0, its list of atoms depth 1, and each atom depth 2.
constexpr std::size_t k_atom_depth = 2;
constexpr std::string_view k_atom_list_key = "atoms";
// An atom has at most seven members, and most of its objects fewer than eight.
constexpr std::size_t k_usual_member_count = 8;

// Follows the parser's events in the manner of the library's own tree builder, but keeps no atom.
class DOCUMENT_PARSER {
public:
    explicit DOCUMENT_PARSER(const std::function<void(const CDB_JSON&)>& read_atom) : m_read_atom(read_atom) {}

    void parse(std::string_view text)
    {
        CDB_JSON::sax_parse(text, this, CDB_JSON::input_format_t::json, true, true);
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
    bool string(std::string& value) { return place(CDB_JSON(std::move(value))); }
    bool binary(CDB_JSON::binary_t& value) { return place(CDB_JSON::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(make_object()); }
    bool start_array(std::size_t) { return open(CDB_JSON::array()); }
    bool end_array() { return close(); }
    bool key(std::string& key);
    bool end_object();

    [[noreturn]] bool parse_error(std::size_t, const std::string&, const CDB_JSON::exception& error)
    {
        const std::string_view sentence = error.what();
        cdb_json_fail("{}", sentence.substr(sentence.find("] ") + 2));
    }

private:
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

    // Puts a value where the parser has come to, and answers where it now is.
    CDB_JSON* put(CDB_JSON&& value)
    {
        if (m_open.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        if (is_atom(value)) {
            m_atom = std::move(value);
            return &m_atom;
        }
        CDB_JSON& container = *m_open.back();
        if (container.is_array())
            return &container.get_ref<CDB_JSON::array_t&>().emplace_back(std::move(value));
        *m_member = std::move(value);
        return m_member;
    }

    bool place(CDB_JSON&& value)
    {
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

    void read_atom()
    {
        if (m_atom_fault)
            return;
        try {
            m_read_atom(m_atom);
        } catch (const CDB_JSON_FAULT& fault) {
            m_atom_fault = fault;
        }
    }

    bool close()
    {
        m_open.pop_back();
        m_in_atom_list = m_in_atom_list && m_open.size() >= k_atom_depth;
        return true;
    }

    const std::function<void(const CDB_JSON&)>& m_read_atom;
    CDB_JSON m_document;
    CDB_JSON m_atom;                    // the one that is being parsed
    std::vector<CDB_JSON*> m_open;      // the objects and lists that have begun and not ended, outermost first
    CDB_JSON* m_member = nullptr;       // of the innermost open object, whose key came last
    bool m_key_names_atom_list = false; // the document's last key is "atoms"
    bool m_in_atom_list = false;        // its list is open
    std::string m_repeated_key;
    std::optional<CDB_JSON_FAULT> m_atom_fault; // the first that reading an atom met
};

// The library keeps the last of two equal keys, which would hide a port that is connected twice.
bool DOCUMENT_PARSER::key(std::string& key)
{
    CDB_JSON::object_t& members = m_open.back()->get_ref<CDB_JSON::object_t&>();
    if (m_open.size() == 1)
        m_key_names_atom_list = key == k_atom_list_key;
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
    const CDB_JSON& value = *m_open.back();
    const std::size_t depth = m_open.size() - 1;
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

void cdb_json_parse_atoms(std::string_view text, const std::function<void(const CDB_JSON&)>& read_atom)
{
    DOCUMENT_PARSER(read_atom).parse(text);
}
