// Parses the text of a netlist without holding all of it as values: the members of each atom are read into one record,
// which goes to the reader as soon as the atom ends and is then reused for the next, and only the rest of the document,
// which is small in any sound file, stays for the checks of its shape. The connections of an atom, the bulk of the
// file, go to the reader bit by bit and make no values at all.
#include "platform/netlist/json/cdb_json_reader.h"

#include "platform/base/internal_error.h"
#include "platform/base/json_event_reader.h"
#include "platform/base/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// The document is depth 0, its list of atoms depth 1, and each atom depth 2; the object of an atom's inputs is depth 3,
// and the list of a port's bits depth 4.
constexpr std::size_t k_atom_depth = 2;
constexpr std::size_t k_inputs_depth = 3;
constexpr std::string_view k_atom_list_key = "atoms";
constexpr std::string_view k_inputs_key = "inputs";
// An atom has at most seven members, and most of its objects fewer than eight.
constexpr std::size_t k_usual_member_count = 8;

// The member of an atom that a key names, if any. The members' keys begin with letters of their own, so a key is
// compared with one of them at most.
std::optional<CDB_JSON_ATOM::MEMBER_ID> find_atom_member(std::string_view key)
{
    static constexpr std::array<int, 256> k_by_first_letter = [] {
        std::array<int, 256> ids{};
        ids.fill(CDB_JSON_ATOM::MEMBER_COUNT);
        for (int id = 0; id < CDB_JSON_ATOM::MEMBER_COUNT; ++id) {
            int& slot = ids[static_cast<unsigned char>(CDB_JSON_ATOM::k_keys[id].front())];
            if (slot != CDB_JSON_ATOM::MEMBER_COUNT)
                throw "two members' keys begin with the same letter";
            slot = id;
        }
        return ids;
    }();
    if (key.empty())
        return std::nullopt;
    const int id = k_by_first_letter[static_cast<unsigned char>(key.front())];
    if (id == CDB_JSON_ATOM::MEMBER_COUNT || !cdb_json_same_text(key, CDB_JSON_ATOM::k_keys[id]))
        return std::nullopt;
    return static_cast<CDB_JSON_ATOM::MEMBER_ID>(id);
}

// A text of the record takes the room of the one before it. One of the same size, as the names of an atom's look-up
// table and its register mostly are, is copied over it inline; appending any other to the emptied text copies it at
// once, where an assignment would first look whether the two overlap.
void take_text(std::string& into, std::string_view text)
{
    if (text.size() == into.size() && !text.empty()) {
        std::memcpy(into.data(), text.data(), text.size());
        return;
    }
    into.clear();
    into.append(text);
}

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

} // namespace

// Both come for every key of an atom's parameters and outputs, which mostly have one or two members, and are inlined
// there.
inline CDB_JSON_MEMBERS::MEMBER* CDB_JSON_MEMBERS::find(std::string_view key)
{
    const auto end = m_members.begin() + static_cast<std::ptrdiff_t>(m_count);
    const auto found = std::find_if(m_members.begin(), end,
                                    [key](const MEMBER& member) { return cdb_json_same_text(member.key, key); });
    return found == end ? nullptr : &*found;
}

inline CDB_JSON_MEMBERS::MEMBER& CDB_JSON_MEMBERS::add(std::string_view key)
{
    if (m_count == m_members.size())
        m_members.emplace_back();
    // The objects of atoms of one type mostly have the same keys in the same order, so the key is often there already.
    MEMBER& member = m_members[m_count++];
    if (!cdb_json_same_text(member.key, key))
        take_text(member.key, key);
    return member;
}

// Follows the parser's events in the manner of the library's own tree builder, but keeps no atom: the members of an
// atom go into the fields of its record, those of its parameters and outputs into lists of the record, and only the
// values within them are built whole. A list or object whose content goes to the reader as it comes is open without
// a value.
class CDB_JSON_DOCUMENT_PARSER {
public:
    explicit CDB_JSON_DOCUMENT_PARSER(CDB_JSON_ATOM_READER& reader) : m_reader(reader) {}

    // Comments are allowed, as they always were. A stream is read as it comes; a text at hand whole can have its faults
    // told in the library's words.
    template <class TEXT>
    void parse(TEXT& text)
    {
        using READER = GEN_JSON_EVENT_READER<CDB_JSON_DOCUMENT_PARSER>;
        READER(text, *this, READER::COMMENTS::ALLOWED).read_document();
        check_document();
    }
    void parse_whole(std::string_view text)
    {
        m_whole_text = text;
        parse(text);
    }

    // The events that the library sends. Those that come for every atom are inlined into the reader, which sends
    // them from several places: a call, with the registers that it saves, cost about as much as most events do.
    bool null() { return place(CDB_JSON()); }
    bool boolean(bool value) { return place(CDB_JSON(value)); }
    bool number_integer(CDB_JSON::number_integer_t value) { return place(CDB_JSON(value)); }
    bool number_unsigned(CDB_JSON::number_unsigned_t value) { return place(CDB_JSON(value)); }
    bool number_float(CDB_JSON::number_float_t value, const std::string&) { return place(CDB_JSON(value)); }
    [[gnu::always_inline]] bool string(std::string_view value);
    [[gnu::always_inline]] bool start_object(std::size_t);
    bool start_array(std::size_t);
    [[gnu::always_inline]] bool key(std::string_view key);
    [[gnu::always_inline]] bool end_object();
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
    void check_document() const
    {
        cdb_json_allow_keys(cdb_json_object(m_document, "the netlist"), {k_atom_list_key});
        // Atoms never enter the document, so anything left in its list is something else.
        if (!m_document.contains(k_atom_list_key) || !cdb_json_list(m_document[k_atom_list_key], "\"atoms\"").empty())
            cdb_json_fail("\"atoms\" must be a list of objects");
        if (m_atom_fault)
            throw *m_atom_fault;
    }

    // What an open list or object is to the parser.
    enum class KIND {
        VALUE,    // a value built whole
        ATOM,     // an atom, whose members go into its record
        MEMBERS,  // the atom's parameters or outputs, listed in its record
        STREAMED, // the atom's inputs, and the list of a port's bits in them, which go to the reader
        NONE,     // of no frame, outside the document
    };
    struct FRAME {
        KIND kind;
        CDB_JSON* value = nullptr;           // of a value
        CDB_JSON_MEMBERS* members = nullptr; // of the parameters or outputs
    };
    // The frames nest no deeper than any file may, which is looked at before each is opened, so they lie in place and
    // every step in and out of a list or object is inlined.
    // The kind of the innermost is kept apart, as nearly every event asks for it.
    class FRAMES {
    public:
        bool empty() const { return m_size == 0; }
        std::size_t size() const { return m_size; }
        FRAME& back() { return m_frames[m_size - 1]; }
        const FRAME& back() const { return m_frames[m_size - 1]; }
        /// Whether the innermost is open and of that kind.
        bool is_in(KIND kind) const { return m_innermost_kind == kind; }
        void push_back(const FRAME& frame)
        {
            INTERNAL_ASSERT(m_size < m_frames.size());
            m_frames[m_size++] = frame;
            m_innermost_kind = frame.kind;
        }
        void pop_back()
        {
            --m_size;
            m_innermost_kind = m_size == 0 ? KIND::NONE : m_frames[m_size - 1].kind;
        }

    private:
        std::array<FRAME, GEN_JSON_MAX_NESTING> m_frames{};
        std::size_t m_size = 0;
        KIND m_innermost_kind = KIND::NONE;
    };

    // A text that is read from a stream is not at hand whole, so its faults are told in the reader's own words.
    [[noreturn]] void fail_as_library(const std::string& own_words) const
    {
        const std::string fault = m_whole_text ? describe_text_fault(*m_whole_text) : std::string();
        cdb_json_fail("{}", fault.empty() ? own_words : fault);
    }

    // Growing a list of members copies them, keys and values, since the keys are constant.
    static CDB_JSON make_object()
    {
        CDB_JSON object = CDB_JSON::object();
        object.get_ref<CDB_JSON::object_t&>().reserve(k_usual_member_count);
        return object;
    }

    // A list or object that would nest deeper than any file may ends the reading; the reader's caller then finds the
    // fault in the text, with its line.
    void check_depth() const
    {
        if (m_open.size() >= GEN_JSON_MAX_NESTING)
            cdb_json_fail("lists and objects nest deeper than {} levels", GEN_JSON_MAX_NESTING);
    }

    bool is_in(KIND kind) const { return m_open.is_in(kind); }
    // Within an atom's inputs, whose content goes to the reader.
    bool is_streamed() const { return is_in(KIND::STREAMED); }

    // Puts a value where the parser has come to, and answers where it now is.
    CDB_JSON* put(CDB_JSON&& value)
    {
        m_inputs_come_next = false;
        m_members_come_next = nullptr;
        if (m_open.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        const FRAME& frame = m_open.back();
        if (frame.kind == KIND::STREAMED) {
            // A value that is no text or number is kept whole, for the reader to say what is wrong with it.
            m_kept_whole = std::move(value);
            return &m_kept_whole;
        }
        if (frame.kind == KIND::VALUE && frame.value->is_array())
            return &frame.value->get_ref<CDB_JSON::array_t&>().emplace_back(std::move(value));
        *m_slot = std::move(value);
        return m_slot;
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
        m_open.push_back({KIND::VALUE, put(std::move(container))});
        m_in_atom_list = m_in_atom_list || is_atom_list;
        return true;
    }

    // An object of inputs, parameters or outputs stands as an empty object in the atom's record.
    void hold_empty_object()
    {
        if (!m_slot->is_object())
            *m_slot = CDB_JSON::object();
        m_inputs_come_next = false;
        m_members_come_next = nullptr;
    }

    void open_atom()
    {
        m_atom = &m_reader.record_for_next_atom();
        m_atom->m_has.fill(false);
        m_atom->m_other_keys.clear();
        for (CDB_JSON_MEMBERS& members : m_atom->m_members)
            members.clear();
        m_open.push_back({KIND::ATOM});
    }

    void open_members(CDB_JSON_MEMBERS* members)
    {
        hold_empty_object();
        members->clear();
        m_open.push_back({KIND::MEMBERS, nullptr, members});
    }

    // The object of an atom's inputs, and the list of a port's bits in it, are open without a value.
    bool open_streamed()
    {
        m_inputs_come_next = false;
        m_open.push_back({KIND::STREAMED});
        return true;
    }

    // The keys of an atom and of its parameters and outputs come for every atom, and are inlined where a key is read;
    // a call cost about a third of what each does.
    [[gnu::always_inline]] void atom_key(std::string_view key);
    [[gnu::always_inline]] void members_key(CDB_JSON_MEMBERS& members, std::string_view key);
    void value_key(std::string_view key);
    void note_repeated_key(std::string_view key) { m_repeated_key = CDB_JSON(key).dump(); }
    // A repeated key is told of when the first object around it at the depth of atoms or above ends, so that the
    // fault can name the atom that holds it.
    void check_repeated_keys(const CDB_JSON* name) const
    {
        if (!m_repeated_key.empty())
            cdb_json_fail("{}the key {} is given twice", name ? "atom " + name->dump() + ": " : "", m_repeated_key);
    }

    void read_atom()
    {
        if (m_atom_fault)
            return;
        try {
            m_reader.read_atom(*m_atom);
        } catch (const CDB_JSON_FAULT& fault) {
            m_atom_fault = fault;
        }
    }

    bool close()
    {
        const FRAME closed = m_open.back();
        m_open.pop_back();
        m_in_atom_list = m_in_atom_list && m_open.size() >= k_atom_depth;
        if (closed.value == &m_kept_whole && is_streamed()) {
            m_reader.add_input_value(m_kept_whole);
            m_kept_whole = CDB_JSON();
        }
        return true;
    }

    CDB_JSON_ATOM_READER& m_reader;
    std::optional<std::string_view> m_whole_text;
    CDB_JSON m_document;
    CDB_JSON_ATOM* m_atom = nullptr;                 // the one that is being parsed, the reader's record
    CDB_JSON m_other_value;                          // of a key of the atom that is no member's
    CDB_JSON m_kept_whole;                           // a list or object among the bits of an input port
    FRAMES m_open;                                   // the objects and lists that have begun and not ended
    CDB_JSON* m_slot = nullptr;                      // where the value of the last key goes
    bool m_key_names_atom_list = false;              // the document's last key is "atoms"
    bool m_in_atom_list = false;                     // its list is open
    bool m_inputs_come_next = false;                 // the atom's last key is "inputs"
    CDB_JSON_MEMBERS* m_members_come_next = nullptr; // the atom's last key is "parameters" or "outputs"
    std::string m_repeated_key;
    std::optional<CDB_JSON_FAULT> m_atom_fault; // the first that reading an atom met
};

// A text in the record's fields takes the room of the one before it.
inline bool CDB_JSON_DOCUMENT_PARSER::string(std::string_view value)
{
    if (is_streamed()) {
        m_reader.add_input_text(value);
        return true;
    }
    if ((is_in(KIND::ATOM) || is_in(KIND::MEMBERS)) && m_slot->is_string()) {
        m_inputs_come_next = false;
        m_members_come_next = nullptr;
        take_text(m_slot->get_ref<std::string&>(), value);
        return true;
    }
    return place(CDB_JSON(std::string(value)));
}

// Only an object of inputs is taken apart, and one of parameters or outputs listed; anything else stays in the atom's
// record for the reader to refuse.
inline bool CDB_JSON_DOCUMENT_PARSER::start_object(std::size_t)
{
    check_depth();
    if (m_inputs_come_next) {
        hold_empty_object();
        m_reader.begin_inputs();
        return open_streamed();
    }
    if (m_members_come_next) {
        open_members(m_members_come_next);
        return true;
    }
    if (m_in_atom_list && m_open.size() == k_atom_depth) {
        open_atom();
        return true;
    }
    return open(make_object());
}

// A list of bits of an input port is taken apart; a list within it is kept whole.
bool CDB_JSON_DOCUMENT_PARSER::start_array(std::size_t)
{
    check_depth();
    if (is_streamed() && m_open.size() == k_inputs_depth + 1)
        return open_streamed();
    return open(CDB_JSON::array());
}

// The library keeps the last of two equal keys, which would hide a port that is connected twice.
inline bool CDB_JSON_DOCUMENT_PARSER::key(std::string_view key)
{
    if (is_streamed()) {
        if (!m_reader.begin_input_port(key))
            note_repeated_key(key);
        return true;
    }
    FRAME& frame = m_open.back();
    if (frame.kind == KIND::ATOM)
        atom_key(key);
    else if (frame.kind == KIND::MEMBERS)
        members_key(*frame.members, key);
    else
        value_key(key);
    return true;
}

inline void CDB_JSON_DOCUMENT_PARSER::atom_key(std::string_view key)
{
    const std::optional<CDB_JSON_ATOM::MEMBER_ID> known = find_atom_member(key);
    if (!known) {
        if (std::ranges::find(m_atom->m_other_keys, key) != m_atom->m_other_keys.end())
            note_repeated_key(key);
        else
            m_atom->m_other_keys.emplace_back(key);
        m_slot = &m_other_value;
        return;
    }
    const CDB_JSON_ATOM::MEMBER_ID id = *known;
    if (std::exchange(m_atom->m_has[id], true))
        note_repeated_key(key);
    m_slot = &m_atom->m_values[id];
    m_inputs_come_next = id == CDB_JSON_ATOM::INPUTS;
    const bool has_members = id == CDB_JSON_ATOM::PARAMETERS || id == CDB_JSON_ATOM::OUTPUTS;
    m_members_come_next = has_members ? &m_atom->m_members[id == CDB_JSON_ATOM::OUTPUTS] : nullptr;
}

inline void CDB_JSON_DOCUMENT_PARSER::members_key(CDB_JSON_MEMBERS& members, std::string_view key)
{
    if (CDB_JSON_MEMBERS::MEMBER* member = members.find(key)) {
        note_repeated_key(key);
        m_slot = &member->value;
    } else {
        m_slot = &members.add(key).value;
    }
}

void CDB_JSON_DOCUMENT_PARSER::value_key(std::string_view key)
{
    CDB_JSON::object_t& members = m_open.back().value->get_ref<CDB_JSON::object_t&>();
    if (m_open.size() == 1)
        m_key_names_atom_list = key == k_atom_list_key;
    const auto found = members.find(key);
    if (found != members.end()) {
        note_repeated_key(key);
        m_slot = &found->second;
    } else {
        m_slot = &members.emplace_back(std::string(key), CDB_JSON()).second;
    }
}

inline bool CDB_JSON_DOCUMENT_PARSER::end_object()
{
    const FRAME& frame = m_open.back();
    if (frame.kind == KIND::ATOM) {
        check_repeated_keys(m_atom->has(CDB_JSON_ATOM::NAME) ? &m_atom->get(CDB_JSON_ATOM::NAME) : nullptr);
        read_atom();
    } else if (frame.kind == KIND::VALUE && m_open.size() - 1 <= k_atom_depth) {
        const CDB_JSON& value = *frame.value;
        check_repeated_keys(value.contains("name") ? &value["name"] : nullptr);
    }
    return close();
}

void cdb_json_parse_atoms(std::string_view text, CDB_JSON_ATOM_READER& reader)
{
    CDB_JSON_DOCUMENT_PARSER(reader).parse_whole(text);
}

void cdb_json_parse_atoms(std::istream& text, CDB_JSON_ATOM_READER& reader)
{
    CDB_JSON_DOCUMENT_PARSER(reader).parse(text);
}
