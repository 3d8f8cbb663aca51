// What the parts of the reader of JSON netlists share.
#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_mif_file.h"

#include <fmt/format.h>
// Only the reader's own sources and its tests include this, and an atom's members keep values whole.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using CDB_JSON = nlohmann::ordered_json;

/// Whether two texts are equal. The keys, ports and names of a netlist are short, and most comparisons of them are
/// made for every atom or input, so they are compared in place, a few bytes at a time, where a comparison of bytes is a
/// call: a text of at least a word in words, the last of which overlaps the one before it, and a shorter one in two
/// halves that overlap likewise.
[[gnu::always_inline]] inline bool cdb_json_same_text(std::string_view left, std::string_view right)
{
    const std::size_t size = left.size();
    if (size != right.size())
        return false;
    const auto equal_at = [&]<class WORD>(WORD, std::size_t offset) {
        WORD a, b;
        std::memcpy(&a, left.data() + offset, sizeof a);
        std::memcpy(&b, right.data() + offset, sizeof b);
        return a == b;
    };
    constexpr std::size_t k_word = sizeof(std::uint64_t);
    constexpr std::size_t k_half = sizeof(std::uint32_t);
    if (size >= k_word) {
        for (std::size_t offset = 0; offset + k_word < size; offset += k_word)
            if (!equal_at(std::uint64_t{}, offset))
                return false;
        return equal_at(std::uint64_t{}, size - k_word);
    }
    if (size >= k_half)
        return equal_at(std::uint32_t{}, 0) && equal_at(std::uint32_t{}, size - k_half);
    for (std::size_t index = 0; index < size; ++index)
        if (left[index] != right[index])
            return false;
    return true;
}

/// Ends the reading. The reader adds the file and the atom to the text.
struct CDB_JSON_FAULT {
    std::string text;
};

template <class... ARGS>
[[noreturn]] void cdb_json_fail(fmt::format_string<ARGS...> format, ARGS&&... args)
{
    throw CDB_JSON_FAULT{fmt::format(format, std::forward<ARGS>(args)...)};
}

/// The members of one object of an atom, such as its parameters, in the order of the text. The room of each member
/// is kept from one atom to the next, so that most atoms cost no allocation for them.
class CDB_JSON_MEMBERS {
public:
    struct MEMBER {
        std::string key;
        CDB_JSON value;
    };

    const MEMBER* begin() const { return m_members.data(); }
    const MEMBER* end() const { return m_members.data() + m_count; }

    void clear() { m_count = 0; }
    /// The member of that key so far, or null.
    MEMBER* find(std::string_view key);
    /// A new member of that key, whose value the caller sets.
    [[gnu::always_inline]] MEMBER& add(std::string_view key);

private:
    std::vector<MEMBER> m_members;
    std::size_t m_count = 0;
};

/// An atom's object as the parser found it, member by member, without its inputs, which went to the reader as they
/// came. An object of parameters, outputs or inputs stands as an empty object among the values; the members of the
/// first two are listed apart. It is kept from one atom to the next, so that its room is reused.
class CDB_JSON_ATOM {
public:
    enum MEMBER_ID { NAME, TYPE, BITS, PARAMETERS, MEMORY, INPUTS, OUTPUTS, MEMBER_COUNT };
    static constexpr std::string_view k_keys[MEMBER_COUNT] = {"name",   "type",   "bits",   "parameters",
                                                              "memory", "inputs", "outputs"};

    bool has(MEMBER_ID id) const { return m_has[id]; }
    /// The member's value, null where the atom lacks it.
    const CDB_JSON& get(MEMBER_ID id) const { return m_has[id] ? m_values[id] : s_absent; }
    /// Of the parameters or the outputs, when they are an object.
    const CDB_JSON_MEMBERS& members(MEMBER_ID id) const { return m_members[id == OUTPUTS]; }
    /// The first key of the object that is no member's, if any.
    const std::string* find_unknown_key() const { return m_other_keys.empty() ? nullptr : &m_other_keys.front(); }

private:
    friend class CDB_JSON_DOCUMENT_PARSER;

    inline static const CDB_JSON s_absent;

    std::array<bool, MEMBER_COUNT> m_has{};
    std::array<CDB_JSON, MEMBER_COUNT> m_values;
    std::array<CDB_JSON_MEMBERS, 2> m_members; // the parameters' and the outputs'
    std::vector<std::string> m_other_keys;
};

/// What the parser of a netlist hands over, atom by atom. When an atom's "inputs" are an object, their ports come
/// first, each with its bits in order, and the atom then holds an empty object in their place.
class CDB_JSON_ATOM_READER {
public:
    virtual ~CDB_JSON_ATOM_READER() = default;

    virtual void begin_inputs() = 0;
    /// False when the atom's inputs have a port of that name already.
    virtual bool begin_input_port(std::string_view name) = 0;
    /// A bit of the port, or a range of them, as a text; any other value comes whole.
    virtual void add_input_text(std::string_view text) = 0;
    virtual void add_input_value(const CDB_JSON& value) = 0;
    /// The first fault that this throws ends its calls, and is thrown once the whole text has been found sound. The
    /// calls for inputs throw none.
    virtual void read_atom(const CDB_JSON_ATOM& atom) = 0;

    /// The record that the parser fills with the next atom, and hands to read_atom() once the atom ends. A reader that
    /// keeps the records while the parser goes on gives another each time; each keeps its room from the atom before.
    virtual CDB_JSON_ATOM& record_for_next_atom() { return m_record; }

private:
    CDB_JSON_ATOM m_record;
};

/// A netlist's text of at least this many bytes is parsed on a thread of its own, beside its reader.
constexpr std::size_t CDB_JSON_BYTES_PARSED_BESIDE = std::size_t{1} << 20;

/// Parses the text of a netlist and checks the shape of the document, handing each atom to the reader as it ends.
void cdb_json_parse_atoms(std::string_view text, CDB_JSON_ATOM_READER& reader);
/// The same for a text that is read from a stream as it is parsed, without holding it whole. A fault of the text's
/// syntax is told in the parser's own words, not the library's.
void cdb_json_parse_atoms(std::istream& text, CDB_JSON_ATOM_READER& reader);

/// Fails as the value that `what` names is not of the kind that `kind` names, such as "an object".
[[noreturn]] void cdb_json_fail_kind(std::string_view what, std::string_view kind);

// Each of these fails unless the value is as it says; `what` names the value in the fault. The first three are asked
// of several values of every atom, so they look inline, and only a fault is a call.
inline const CDB_JSON& cdb_json_object(const CDB_JSON& value, std::string_view what)
{
    if (!value.is_object()) [[unlikely]]
        cdb_json_fail_kind(what, "an object");
    return value;
}
inline const CDB_JSON& cdb_json_list(const CDB_JSON& value, std::string_view what)
{
    if (!value.is_array()) [[unlikely]]
        cdb_json_fail_kind(what, "a list");
    return value;
}
inline const std::string& cdb_json_text(const CDB_JSON& value, std::string_view what)
{
    if (!value.is_string()) [[unlikely]]
        cdb_json_fail_kind(what, "a text");
    return *value.get_ptr<const std::string*>();
}
std::int64_t cdb_json_number(const CDB_JSON& value, std::string_view what, std::int64_t min, std::int64_t max);
void cdb_json_allow_keys(const CDB_JSON& object, std::initializer_list<std::string_view> keys);
HDB_INSTANCE_NAME* cdb_json_create_name(HDB_INSTANCE_NAME* root, std::string_view path);

void cdb_json_read_parameter(CDB_ATOM_NODE* atom, const std::string& name, const CDB_JSON& value);

/// Reads the parameters of one atom after another. Most atoms give the same few, such as the mask of every logic
/// cell, so the kind and the id that the last name came to, with a value of the same type, are kept.
class CDB_JSON_PARAMETER_READER {
public:
    void read(CDB_ATOM_NODE* atom, const std::string& name, const CDB_JSON& value);

private:
    bool m_has_last = false;
    std::string m_last_name;
    CDB_JSON::value_t m_last_type = CDB_JSON::value_t::null;
    std::size_t m_last_kind = 0; // the row of its kind
    int m_last_id = 0;
};

/// Derives the addresses, slices and content of memory atoms from their "memory" objects.
class CDB_JSON_MEMORY_READER {
public:
    CDB_JSON_MEMORY_READER(HDB_INSTANCE_NAME* root, std::string directory)
        : m_root(root), m_directory(std::move(directory))
    {}

    /// The atom has its parameters and terminals already.
    void read(CDB_ATOM_NODE* atom, const CDB_JSON& memory);

private:
    void load_content(CDB_ATOM_NODE* atom, const CDB_RAM_SLICE_INFO& first_slice, std::uint32_t width);

    HDB_INSTANCE_NAME* m_root;
    std::string m_directory;
    std::map<std::string, CDB_MIF_FILE> m_files;
};
