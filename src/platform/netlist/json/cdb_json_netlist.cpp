// Reads the JSON form of a netlist: every atom with its terminals as the text is parsed, and at the end the inputs
// whose drivers came after them.
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/json/cdb_json_reader.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_hpath.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <utility>

namespace {

constexpr int k_max_bus_width = CDB_SCALAR_INDEX;

// The uses of the names grow with the netlist's text, and each time the list doubled it was copied into memory that
// the system must first clear, a page at a time. It is reserved once from the size of the text, as if each input bit
// took this many of its bytes, where a design of look-up tables and registers takes about 70; a denser text grows it as
// before, and room that is reserved but never reached takes no memory. Such a design has about a name of an atom or a
// net for every one and a half input bits.
constexpr std::size_t k_text_bytes_per_input_bit = 32;
constexpr std::size_t k_names_per_input_bit = 1;
constexpr std::size_t k_name_uses_step = 1024;

// The lists of the inputs keep where each of their entries ends in 32 bits, the last of which marks the bits that are
// no nets: a netlist whose nets mostly come after their inputs may have a few million that wait, and tens of millions
// of bytes of their names, where a number of 64 bits each would take another 40 MB to clear.
using PENDING_INDEX = std::uint32_t;
constexpr std::size_t k_most_pending = std::numeric_limits<PENDING_INDEX>::max() >> 1;

[[noreturn, gnu::cold, gnu::noinline]] void fail_pending_size()
{
    cdb_json_fail("the netlist is too large: its inputs have more than {} bits, ports or bytes of names",
                  k_most_pending);
}

// A list that would reach past what its entries can tell.
[[gnu::always_inline]] inline void check_pending_size(std::size_t size)
{
    if (size > k_most_pending) [[unlikely]]
        fail_pending_size();
}

// The size of a list that check_pending_size has passed.
PENDING_INDEX pending_index(std::size_t size)
{
    return static_cast<PENDING_INDEX>(size);
}

// Doubles the room of a full list, as an add would, but never past what an entry can tell, so that a list at that size
// is full again.
template <class ENTRY>
[[gnu::noinline]] void grow_pending(std::vector<ENTRY>& list)
{
    check_pending_size(list.size() + 1);
    list.reserve(std::min(std::max<std::size_t>(2 * list.size(), 1), k_most_pending));
}

// Adds an entry to a list whose size an entry tells. The size is checked only where the list must grow, which an add
// tests anyway; the list's room is never reserved past what an entry can tell.
template <class ENTRY>
[[gnu::always_inline]] inline void push_pending(std::vector<ENTRY>& list, const ENTRY& entry)
{
    if (list.size() == list.capacity()) [[unlikely]]
        grow_pending(list);
    list.push_back(entry);
}

// The inputs of a chain run from one cell to the next on wires of their own, which only the output of the same chain
// drives. Any other signal would need general routing, which these inputs lack.
struct CHAIN_LINK {
    DB_INPUT_PORT_TYPE input;
    DB_OUTPUT_PORT_TYPE output;
    const char* output_name;
};
constexpr CHAIN_LINK k_chain_links[] = {
    {DB_CARRY_IN, DB_CARRY_OUT, "cout"},        {DB_CARRY_IN0, DB_CARRY_OUT0, "cout0"},
    {DB_CARRY_IN1, DB_CARRY_OUT1, "cout1"},     {DB_SHARE_IN, DB_SHARE_OUT, "shareout"},
    {DB_CASCADE_IN, DB_CASCADE_OUT, "cascout"},
};

[[noreturn, gnu::cold, gnu::noinline]] void fail_chain_link(const CDB_ATOM_ITERM* input, const CHAIN_LINK& link,
                                                            const CDB_ATOM_OTERM* driver, std::string_view net)
{
    cdb_json_fail("input {} must come from the {} of another atom, or be a constant, but net \"{}\" is a {}",
                  input->get_wysiwyg_port_name(), link.output_name, net, driver->get_wysiwyg_port_name());
}

// Every input is checked, so the check looks inline, and only a fault is a call.
[[gnu::always_inline]] inline void check_chain_link(const CDB_ATOM_ITERM* input, const CDB_ATOM_OTERM* driver,
                                                    std::string_view net)
{
    const auto link = std::ranges::find(k_chain_links, input->get_port_type(), &CHAIN_LINK::input);
    if (link != std::end(k_chain_links) && driver->get_port_type() != link->output) [[unlikely]]
        fail_chain_link(input, *link, driver, net);
}

// A text that grows at its end a short name at a time, as the names of the inputs' nets do, and is cut back only
// to an earlier size. An append copies the name inline, where a string's is a call that also ends its text with a NUL
// each time. Its room, like a string's, is not cleared, so room that is reserved and never reached takes no memory.
class APPENDED_TEXT {
public:
    std::size_t size() const { return m_size; }
    operator std::string_view() const { return {m_bytes.get(), m_size}; }

    void clear() { m_size = 0; }
    void truncate(std::size_t size) { m_size = std::min(size, m_size); }
    void reserve(std::size_t capacity)
    {
        capacity = std::min(capacity, k_most_pending);
        if (capacity > m_capacity)
            move_to(capacity);
    }

    void append(std::string_view text)
    {
        if (text.empty())
            return;
        if (text.size() > m_capacity - m_size)
            grow(text.size());
        std::memcpy(m_bytes.get() + m_size, text.data(), text.size());
        m_size += text.size();
    }

private:
    [[gnu::noinline]] void grow(std::size_t more)
    {
        check_pending_size(m_size + more);
        move_to(std::min(std::max(m_size + more, 2 * m_capacity), k_most_pending));
    }

    void move_to(std::size_t capacity)
    {
        std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size != 0)
            std::memcpy(bytes.get(), m_bytes.get(), m_size);
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The bits of ports as the file gives them, from bit 0: the names of nets, or other values, null for none. Names are
// kept one after the other in one text, so that a bit keeps only where its name ends, and the next bit's name begins
// there; the few other values lie in a list of their own, by their bits. So the bits of an atom's inputs, which wait
// until the atom has been read, take a few bytes each and cost no allocation each.
class PORT_BITS {
public:
    std::size_t size() const { return m_ends.size(); }
    bool is_net(std::size_t bit) const { return (m_ends[bit] & k_value_mark) == 0; }
    std::string_view net(std::size_t bit) const
    {
        const std::size_t first = bit == 0 ? 0 : m_ends[bit - 1] & ~k_value_mark;
        return {std::string_view(m_names).data() + first, m_ends[bit] - first};
    }
    /// Of a bit that is no net.
    const CDB_JSON& value(std::size_t bit) const
    {
        return std::ranges::lower_bound(m_values, bit, {}, &VALUE::bit)->value;
    }
    /// A bit of null, which connects nothing.
    bool is_open(std::size_t bit) const { return !is_net(bit) && value(bit).is_null(); }

    void clear()
    {
        m_ends.clear();
        m_names.clear();
        m_values.clear();
    }

    /// Leaves the first `size` bits.
    void truncate(std::size_t size)
    {
        m_ends.resize(size);
        m_names.truncate(size == 0 ? 0 : m_ends.back() & ~k_value_mark);
        while (!m_values.empty() && m_values.back().bit >= size)
            m_values.pop_back();
    }

    void reserve(std::size_t bits, std::size_t name_bytes)
    {
        m_ends.reserve(bits);
        m_names.reserve(name_bytes);
    }

    /// The bits of one port, whose value is one bit or a list of them. A fault leaves none of them.
    void append(const CDB_JSON& value)
    {
        const std::size_t old_size = size();
        try {
            if (!value.is_array())
                append_expanded(value);
            else
                for (const CDB_JSON& element : value)
                    append_expanded(element);
        } catch (const CDB_JSON_FAULT&) {
            truncate(old_size);
            throw;
        }
    }

    void append_value(const CDB_JSON& value)
    {
        m_values.push_back({size(), value});
        push_pending(m_ends, pending_index(m_names.size()) | k_value_mark);
    }

    // "q[2..4]" stands for "q[2]", "q[3]" and "q[4]", and "q[4..2]" for the reverse. Most names end in no bracket and
    // need no search, so only the rest is a call.
    [[gnu::always_inline]] void append_text(std::string_view text)
    {
        if (!text.ends_with(']'))
            return append_net(text);
        append_bracketed(text);
    }

private:
    struct VALUE {
        std::size_t bit;
        CDB_JSON value;
    };

    [[gnu::noinline]] void append_bracketed(std::string_view text)
    {
        const std::size_t open = text.rfind('[');
        const std::size_t dots = text.find("..", open);
        if (dots == std::string_view::npos)
            return append_net(text);

        const std::optional<int> first = gen_parse_int(text.substr(open + 1, dots - open - 1));
        const std::optional<int> last = gen_parse_int(text.substr(dots + 2, text.size() - dots - 3));
        if (!first || !last || *first < 0 || *last < 0 || std::abs(*last - *first) >= k_max_bus_width)
            cdb_json_fail("\"{}\" is not a legal range", text);
        const int step = *first <= *last ? 1 : -1;
        for (int offset = 0; offset <= std::abs(*last - *first); ++offset) {
            m_names.append(fmt::format("{}[{}]", text.substr(0, open), *first + step * offset));
            push_end();
        }
    }

    [[gnu::always_inline]] void append_net(std::string_view name)
    {
        m_names.append(name);
        push_end();
    }

    // Of a bit whose name the text ends with. The text is no longer than an entry can tell.
    [[gnu::always_inline]] void push_end() { push_pending(m_ends, pending_index(m_names.size())); }

    void append_expanded(const CDB_JSON& value)
    {
        if (value.is_string())
            append_text(value.get_ref<const std::string&>());
        else
            append_value(value);
    }

    // A bit that is no net keeps where the names end so far, beside this mark, as the next bit's name begins there.
    static constexpr PENDING_INDEX k_value_mark = PENDING_INDEX{1} << (std::numeric_limits<PENDING_INDEX>::digits - 1);

    std::vector<PENDING_INDEX> m_ends; // of each bit's name in m_names
    APPENDED_TEXT m_names;
    std::vector<VALUE> m_values; // in the order of their bits
};

// The port's entry in its type's map, if any, and its type. A port that the map lacks goes by the name of its type,
// where the atom accepts any; a generic atom's port may have a name of its own.
std::pair<const WYS_PORT*, int> look_up_port(const CDB_ATOM_NODE* atom, WYS_PORT::DIRECTION direction,
                                             std::string_view name)
{
    const CDB_ATOM_TYPE_INFO& type = atom->get_type_info();
    const bool is_input = direction == WYS_PORT::INPUT;
    const WYS_PORT* entry = type.find_port(name);
    int port = is_input ? int{DB_GENERIC_IN} : int{DB_GENERIC_OUT};
    if (entry && entry->direction == direction) {
        port = entry->type;
    } else if (atom->is_generic() && !name.empty()) {
        if (!CDB_ATOM_TERM::can_name_generic_port(name))
            cdb_json_fail("the ports of generic atoms have more than {} names", CDB_ATOM_TERM::MAX_GENERIC_NAMES);
        entry = nullptr;
    } else if (type.accepts_any_port && is_input && DBS_TRANSLATOR::exists_input_port_type_by_string(name)) {
        port = DBS_TRANSLATOR::get_input_port_type_by_string(name);
        entry = type.find_port(static_cast<DB_INPUT_PORT_TYPE>(port));
    } else if (type.accepts_any_port && !is_input && DBS_TRANSLATOR::exists_output_port_type_by_string(name)) {
        port = DBS_TRANSLATOR::get_output_port_type_by_string(name);
        entry = type.find_port(static_cast<DB_OUTPUT_PORT_TYPE>(port));
    } else {
        cdb_json_fail("type {} has no {} \"{}\"", type.name, is_input ? "input" : "output", name);
    }
    return {entry, port};
}

void check_port_width(std::string_view name, const WYS_PORT* entry, std::size_t width)
{
    const std::size_t limit = entry ? entry->width : k_max_bus_width;
    if (width > limit)
        cdb_json_fail("port {} is given {} bits, but has only {}", name, width, limit);
}

// The types of atoms by name. A netlist has atoms of a few types, which a look along the list of those met so far
// finds with one comparison of texts, where the table of all types hashes each name.
class TYPES_MET {
public:
    const CDB_ATOM_TYPE_INFO* find(std::string_view name)
    {
        for (const auto& [met_name, type] : m_met)
            if (cdb_json_same_text(met_name, name))
                return type;
        const CDB_ATOM_TYPE_INFO* type = cdb_find_atom_type_info(name);
        if (type && m_met.size() < k_most_kept)
            m_met.emplace_back(name, type);
        return type;
    }

private:
    static constexpr std::size_t k_most_kept = 16;
    std::vector<std::pair<std::string, const CDB_ATOM_TYPE_INFO*>> m_met;
};

// A number of a port's name from its size and its last letter, where the ports of one type mostly differ, as "dataa"
// and "datab" do.
std::size_t spread_port_name(std::string_view name)
{
    constexpr std::size_t k_size_spread = 7;
    const std::size_t last = name.empty() ? 0 : static_cast<unsigned char>(name.back());
    return name.size() * k_size_spread + last;
}

// Finds ports by name. Atoms of a few types give the same few ports again and again, and a type's map is searched
// along its list, so each port that the map names is kept in a small table by its type, the size of its name and its
// last letter, one table for inputs and one for outputs, which an atom asks in turn; the answers, and the faults, are
// those of the map.
class PORT_FINDER {
public:
    /// The port's type, or a fault. A port that the table holds is found inline, and only the rest is a call.
    [[gnu::always_inline]] int find(const CDB_ATOM_NODE* atom, WYS_PORT::DIRECTION direction, std::string_view name,
                                    std::size_t width)
    {
        const CDB_ATOM_TYPE_INFO& type = atom->get_type_info();
        KEPT& kept = m_kept[direction == WYS_PORT::INPUT][slot_of(type, name)];
        if (kept.type != &type || kept.entry->direction != direction || !cdb_json_same_text(kept.entry->name, name))
            return find_and_keep(atom, direction, name, width, kept);
        check_port_width(name, kept.entry, width);
        return kept.entry->type;
    }

private:
    struct KEPT {
        const CDB_ATOM_TYPE_INFO* type = nullptr;
        const WYS_PORT* entry = nullptr;
    };
    static constexpr std::size_t k_kept_count = 64; // a power of two
    // The types' numbers lie close together, as do the numbers of one type's port names, so each type's ports start
    // this many slots beyond the type before it.
    static constexpr std::size_t k_type_spread = 23;

    [[gnu::noinline]] static int find_and_keep(const CDB_ATOM_NODE* atom, WYS_PORT::DIRECTION direction,
                                               std::string_view name, std::size_t width, KEPT& kept)
    {
        const auto [entry, port] = look_up_port(atom, direction, name);
        check_port_width(name, entry, width);
        if (entry && entry->direction == direction && entry->name == name)
            kept = {&atom->get_type_info(), entry};
        return port;
    }

    // From the type's number rather than the address of its information, so that the slots, and with them the work
    // of the look-ups, don't move with the layout of the program.
    static std::size_t slot_of(const CDB_ATOM_TYPE_INFO& type, std::string_view name)
    {
        const auto type_number = static_cast<std::size_t>(type.type);
        return (type_number * k_type_spread + spread_port_name(name)) & (k_kept_count - 1);
    }

    std::array<std::array<KEPT, k_kept_count>, 2> m_kept{}; // of outputs, then of inputs
};

std::uint32_t get_name_flags(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* output)
{
    if (atom->is_pin())
        return HDB_INSTANCE_NAME_FLAG::PIN;
    if (atom->is_ram() || atom->is_lutram())
        return HDB_INSTANCE_NAME_FLAG::MEMORY;
    if (output ? output->is_registered() : atom->is_ff())
        return HDB_INSTANCE_NAME_FLAG::REGISTER;
    return HDB_INSTANCE_NAME_FLAG::COMBINATIONAL;
}

// The network that a clock buffer puts its signal on.
CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM get_global_type(const CDB_ATOM_OTERM* source)
{
    if (!source->get_my_node()->is_clkbuf() || !source->is_used_as(DB_OPORT_CLOCK_OUT))
        return CDB_GLOBAL_TYPE_NONE;
    switch (source->get_my_node()->get_or(CGA_ENUM_CLOCK_TYPE, CDB_CLKBUF_AUTO)) {
    case CDB_CLKBUF_GLOBAL_CLOCK: return CDB_GLOBAL_TYPE_GLOBAL_CLOCK;
    case CDB_CLKBUF_DUAL_REGIONAL_CLOCK: return CDB_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK;
    case CDB_CLKBUF_REGIONAL_CLOCK: return CDB_GLOBAL_TYPE_REGIONAL_CLOCK;
    case CDB_CLKBUF_PERIPHERY_CLOCK: return CDB_GLOBAL_TYPE_PERIPHERY_CLOCK;
    case CDB_CLKBUF_EXTERNAL_CLOCK_OUTPUT: return CDB_GLOBAL_TYPE_NONE;
    default: return CDB_GLOBAL_TYPE_AUTO;
    }
}

// The atom's parameters or outputs, which must be an object when the atom has them.
const CDB_JSON_MEMBERS& get_members(const CDB_JSON_ATOM& atom, CDB_JSON_ATOM::MEMBER_ID id)
{
    static const CDB_JSON_MEMBERS s_none;
    if (!atom.has(id))
        return s_none;
    cdb_json_object(atom.get(id), CDB_JSON_ATOM::k_keys[id]);
    return atom.members(id);
}

// The names of the ports that one atom has given, to tell one that comes twice. Most atoms have a few, which a look
// along a list of them, in one text that keeps its room, finds with no allocation; a generic atom may have tens of
// thousands, which go into a set once the list is long.
class PORT_NAMES_SEEN {
public:
    void clear()
    {
        m_few_text.clear();
        m_few.clear();
        m_many.clear();
    }

    // Whether the name is new.
    bool insert(std::string_view name)
    {
        if (m_few.size() == k_most_looked_along) {
            if (m_many.empty())
                for (const NAME& few : m_few)
                    m_many.emplace(text_of(few));
            return m_many.emplace(name).second;
        }
        if (std::ranges::any_of(m_few, [&](const NAME& few) { return cdb_json_same_text(text_of(few), name); }))
            return false;
        m_few.push_back({m_few_text.size(), name.size()});
        m_few_text.append(name);
        return true;
    }

private:
    // A name of the few, in the text that they share.
    struct NAME {
        std::size_t offset, size;
    };

    std::string_view text_of(const NAME& name) const
    {
        return std::string_view(m_few_text).substr(name.offset, name.size);
    }

    static constexpr std::size_t k_most_looked_along = 16;
    std::string m_few_text;
    std::vector<NAME> m_few;
    std::unordered_set<std::string> m_many;
};

// The names of a netlist mostly follow others of the same unit, so the unit of the last name is kept with the text of
// its path: a name in it is then made or found from its last level alone, where each level of the path would be looked
// for again, hashing each. The answers, and the faults, are those of the whole path.
class UNIT_OF_LAST_NAME {
public:
    explicit UNIT_OF_LAST_NAME(HDB_INSTANCE_NAME* root) : m_root(root) {}

    /// The name at the path, created as needed, or a fault. `found_by_path`, where given, tells whether `find` of
    /// the same path is sure to answer this name: true for a child of its unit whose unit name is the path's last
    /// level as it stands, which both walk to alike, and false for any other, which may be so or not.
    HDB_INSTANCE_NAME* create(std::string_view path, bool* found_by_path = nullptr)
    {
        if (found_by_path)
            *found_by_path = false;
        std::string_view unit_path, level;
        if (path.starts_with('!') || !split(path, unit_path, level))
            return cdb_json_create_name(m_root, path);
        if (!m_has_unit || !cdb_json_same_text(unit_path, m_unit_path)) {
            HDB_INSTANCE_NAME* unit = HDB_INSTANCE_NAME::create_name(m_root, unit_path);
            if (!unit)
                return cdb_json_create_name(m_root, path);
            keep(unit_path, unit);
        }
        // A level without an entity, in a unit with room below it, is the unit's child of that name.
        const HDB_HLEVEL parsed = HDB_HLEVEL::parse(level);
        if (!parsed.instance.empty() && parsed.entity.empty() && m_unit_depth < HDB_INSTANCE_NAME::MAX_LEVELS) {
            if (found_by_path)
                *found_by_path = cdb_json_same_text(parsed.instance, level);
            return m_unit->create_child(parsed.instance);
        }
        HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(m_unit, level);
        return name ? name : cdb_json_create_name(m_root, path);
    }

    /// The name at the path, or null; nothing is created. Names may still be made while it looks: `is_sure`, where
    /// given, tells whether the names made later leave the answer as it is. A path is found along the instances of its
    /// levels, which a later name cannot change once they are there; a child that is not there as its level stands
    /// may be found by its instance alone only until a name comes that is there so, which makes the answer unsure.
    HDB_INSTANCE_NAME* find(std::string_view path, bool* is_sure = nullptr)
    {
        std::string_view unit_path, level;
        HDB_INSTANCE_NAME* name = nullptr;
        bool is_literal = true;
        if (!split(path, unit_path, level)) {
            name = m_root->find_in_descendants(path);
        } else {
            if (!m_has_unit || !cdb_json_same_text(unit_path, m_unit_path))
                keep(unit_path, m_root->find_in_descendants(unit_path));
            // A level without an entity is the name of a child, which is looked for as it stands.
            const HDB_HLEVEL parsed = HDB_HLEVEL::parse(level);
            const bool is_child = !parsed.instance.empty() && parsed.entity.empty();
            is_literal = !is_child || parsed.instance.size() == level.size();
            if (m_unit)
                name = is_child ? m_unit->find_in_children(level) : m_unit->find_in_descendants(level);
        }
        if (is_sure)
            *is_sure = name && is_literal;
        return name;
    }

private:
    // The path before its last bar, and its last level. False for a path without a unit, or one that starts with a bar,
    // which the walk of its levels passes over.
    static bool split(std::string_view path, std::string_view& unit_path, std::string_view& level)
    {
        const std::size_t bar = path.rfind('|');
        if (bar == std::string_view::npos || path.starts_with('|'))
            return false;
        unit_path = path.substr(0, bar);
        level = path.substr(bar + 1);
        return true;
    }

    // A unit that no name has yet is looked for again, as a later name may make it.
    void keep(std::string_view unit_path, HDB_INSTANCE_NAME* unit)
    {
        m_unit_path.assign(unit_path);
        m_unit = unit;
        m_unit_depth = unit ? unit->get_hierarchy_depth() : 0;
        m_has_unit = unit != nullptr;
    }

    HDB_INSTANCE_NAME* m_root;
    std::string m_unit_path;
    HDB_INSTANCE_NAME* m_unit = nullptr;
    int m_unit_depth = 0;
    bool m_has_unit = false;
};

// Reads each atom with its outputs and its inputs as soon as the parser has it. An input whose driver comes later in
// the file waits with the name of its net until every atom has been read, so that a net may be used before the atom
// that drives it; the others are connected at once. Faults come as if all atoms were read before any input, and the
// inputs were then connected in the order of the file.
//
// The fan-outs of an output come in the order of the file. Those connected at once come from its own atom and the
// atoms after it, in that order; those that wait come from atoms before it, or from atoms after it whose net's name
// came to mean this output only later, and each is put first, the last of the file first.
class NETLIST_READER final : public CDB_JSON_ATOM_READER {
public:
    NETLIST_READER(HDB_INSTANCE_NAME* root, const std::string& directory)
        : m_root(root), m_made_names(root), m_found_names(root), m_memories(root, directory)
    {}

    /// Sizes the uses of the names for a text of that many bytes.
    void reserve_for_text(std::size_t text_size)
    {
        const std::size_t bits = std::min(text_size / k_text_bytes_per_input_bit, k_most_pending);
        m_name_uses.reserve(bits * k_names_per_input_bit);
    }

    // The ports of the atom that is being parsed, which are connected once the atom has been read. A fault among them
    // waits, to come after the faults of the ports before it.
    void begin_inputs() override
    {
        m_input_ports.clear();
        m_port_names.clear();
        m_input_bits.clear();
        m_staged_fault.clear();
        m_staged_port_names.clear();
        m_has_listed_staged_names = false;
        m_staged_name_marks = 0;
        m_has_staged_inputs = true;
    }

    bool begin_input_port(std::string_view name) override
    {
        if (!m_staged_fault.empty())
            return m_staged_port_names.insert(name);
        const bool is_new = is_new_staged_name(name);
        m_port_names.append(name);
        push_pending(m_input_ports, {pending_index(m_port_names.size()), pending_index(m_input_bits.size())});
        return is_new;
    }

    void add_input_text(std::string_view text) override
    {
        if (!m_staged_fault.empty())
            return;
        try {
            m_input_bits.append_text(text);
            m_input_ports.back().end_bit = pending_index(m_input_bits.size());
        } catch (const CDB_JSON_FAULT& fault) {
            // The port is left out whole, so that the next one begins where the one before it ended. Its name still
            // counts among those that the atom has given.
            list_staged_names();
            m_staged_fault = fault.text;
            const std::size_t port = m_input_ports.size() - 1;
            m_input_bits.truncate(first_bit_of(port));
            m_port_names.truncate(m_port_names.size() - name_of(port).size());
            m_input_ports.pop_back();
        }
    }

    void add_input_value(const CDB_JSON& value) override
    {
        if (!m_staged_fault.empty())
            return;
        m_input_bits.append_value(value);
        m_input_ports.back().end_bit = pending_index(m_input_bits.size());
    }

    // Names the atom in any fault of its outputs; those of its inputs wait.
    void read_atom(const CDB_JSON_ATOM& description) override
    {
        ++m_atom_count;
        CDB_ATOM_NODE* atom = nullptr;
        try {
            atom = make_atom(description);
        } catch (const CDB_JSON_FAULT& fault) {
            const CDB_JSON& name = description.get(CDB_JSON_ATOM::NAME);
            cdb_json_fail("atom {}: {}", name.is_string() ? name.dump() : fmt::format("number {}", m_atom_count),
                          fault.text);
        }
        make_inputs(atom, description);
    }

    /// Connects the inputs that wait, or tells the first fault of the inputs.
    std::unique_ptr<CDB_ATOM_NETLIST> connect_inputs()
    {
        const std::vector<DRIVER> drivers = find_waiting_drivers();
        for (std::size_t index = m_waiting.size(); index-- > 0;) {
            CDB_ATOM_ITERM* input = m_waiting[index].input;
            const DRIVER& driver = drivers[index];
            if (input->get_source() != driver.output)
                input->insert_first_fanin(driver.output);
            input->set_global(driver.global);
        }
        return std::move(m_netlist);
    }

private:
    // An input that waits for its driver, or whose net's name may come to mean another output than the one that it
    // means now, to which the input is connected already. The names of their nets lie one after the other, as do
    // those of their atoms, so each keeps where its own ends, and begins where the one before it ended.
    struct WAITING_INPUT {
        CDB_ATOM_ITERM* input;
        PENDING_INDEX net_end; // in m_waiting_nets
    };
    // An atom with inputs that wait, or with a fault of its inputs, which comes after them, in m_waiting_faults.
    struct WAITING_ATOM {
        PENDING_INDEX name_end;  // in m_waiting_names
        PENDING_INDEX end_input; // in m_waiting
    };
    // The ports of the atom that is being parsed, one after the other, each keeping where its name and bits end.
    struct STAGED_PORT {
        PENDING_INDEX name_end; // in m_port_names
        PENDING_INDEX end_bit;  // in m_input_bits
    };
    // What each name of the file is used for, by the names' ids, which are dense. The network of a driver's signal is
    // kept with it, as its atom has its parameters before its outputs, so that an input need not reach that atom.
    struct NAME_USE {
        bool names_atom = false;
        bool is_found_by_atom_text = false; // the look for the text of the atom's name finds this name
        CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global = CDB_GLOBAL_TYPE_NONE;
        CDB_ATOM_OTERM* driver = nullptr;
    };

    // The output that a net's name means so far, and its network.
    struct DRIVER {
        CDB_ATOM_OTERM* output = nullptr;
        CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global = CDB_GLOBAL_TYPE_NONE;
    };

    // The drivers of the inputs that wait, in the order of the file, which the faults come in. Every name has been
    // made, so whatever a look finds is the answer.
    std::vector<DRIVER> find_waiting_drivers()
    {
        std::vector<DRIVER> drivers(m_waiting.size());
        std::size_t index = 0;
        for (std::size_t atom = 0; atom < m_waiting_atoms.size(); ++atom) {
            try {
                for (; index < m_waiting_atoms[atom].end_input; ++index) {
                    CDB_ATOM_ITERM* input = m_waiting[index].input;
                    const std::string_view net = waiting_net(index);
                    bool is_sure = false;
                    const DRIVER driver = find_driver(net, is_sure);
                    if (!driver.output)
                        cdb_json_fail("net \"{}\" at input {} has no driver", net, input->get_wysiwyg_port_name());
                    check_chain_link(input, driver.output, net);
                    drivers[index] = driver;
                }
                if (const auto fault = m_waiting_faults.find(atom); fault != m_waiting_faults.end())
                    throw CDB_JSON_FAULT{fault->second};
            } catch (const CDB_JSON_FAULT& fault) {
                cdb_json_fail("atom {}: {}", CDB_JSON(waiting_atom_name(atom)).dump(), fault.text);
            }
        }
        return drivers;
    }

    CDB_ATOM_NODE* make_atom(const CDB_JSON_ATOM& description)
    {
        if (const std::string* key = description.find_unknown_key())
            cdb_json_fail("unknown key \"{}\"", *key);
        const std::string& name_text = cdb_json_text(description.get(CDB_JSON_ATOM::NAME), "name");
        bool is_found_by_text = false;
        HDB_INSTANCE_NAME* name = m_made_names.create(name_text, &is_found_by_text);
        NAME_USE& use = use_of(name);
        if (std::exchange(use.names_atom, true))
            cdb_json_fail("another atom has the same name");
        use.is_found_by_atom_text = is_found_by_text;
        const std::string& type_name = cdb_json_text(description.get(CDB_JSON_ATOM::TYPE), "type");
        const CDB_ATOM_TYPE_INFO* type = m_types.find(type_name);
        if (!type)
            cdb_json_fail("unknown type \"{}\"", type_name);

        CDB_ATOM_NODE* atom = m_netlist->create_node(type->type, name);
        name->get_flags().set_flag(get_name_flags(atom, nullptr));
        if (description.has(CDB_JSON_ATOM::BITS))
            read_bits(atom, description.get(CDB_JSON_ATOM::BITS));
        for (const CDB_JSON_MEMBERS::MEMBER& parameter : get_members(description, CDB_JSON_ATOM::PARAMETERS))
            m_parameters.read(atom, parameter.key, parameter.value);
        for (const CDB_JSON_MEMBERS::MEMBER& port : get_members(description, CDB_JSON_ATOM::OUTPUTS)) {
            m_output_bits.clear();
            m_output_bits.append(port.value);
            read_output_port(atom, {name_text, name}, port.key, m_output_bits);
        }
        if (atom->is_ram() || atom->is_lutram())
            m_memories.read(atom, read_memory(description));
        else if (description.has(CDB_JSON_ATOM::MEMORY))
            cdb_json_fail("type {} is not a memory", type_name);
        check_atom(atom);
        return atom;
    }

    // A memory without a "memory" object reads as one with no members.
    static const CDB_JSON& read_memory(const CDB_JSON_ATOM& description)
    {
        static const CDB_JSON s_empty = CDB_JSON::object();
        if (!description.has(CDB_JSON_ATOM::MEMORY))
            return s_empty;
        return cdb_json_object(description.get(CDB_JSON_ATOM::MEMORY), "memory");
    }

    static void read_bits(CDB_ATOM_NODE* atom, const CDB_JSON& bits)
    {
        for (const CDB_JSON& element : cdb_json_list(bits, "bits")) {
            const std::string& text = cdb_json_text(element, "each element of bits");
            const auto bit = id_from_name<CDB_ATOM_BITS_ENUM>(text, "CDB_ATOM_BITS_");
            if (!bit || !atom->bit_is_legal(*bit))
                cdb_json_fail("type {} has no bit \"{}\"", atom->get_type_info().name, text);
            atom->set_bit(*bit);
        }
    }

    static void check_atom(const CDB_ATOM_NODE* atom)
    {
        if ((atom->is_pin() || atom->is_port()) && atom->is_input() + atom->is_output() + atom->is_bidir() != 1)
            cdb_json_fail("it must have exactly one of the bits \"input\", \"output\" and \"bidir\"");
        // The mask is looked for first, as a cell that has it needs no search of its outputs.
        const bool has_lut = atom->is_lcell_comb() || atom->is_lcell();
        if (has_lut && !atom->parameters().has(CGA_LUTMASK_SUM) && atom->get_output_term_by_type(DB_COMB_OUT))
            cdb_json_fail("its combout needs a sum_lutmask");
        if (has_lut && !atom->parameters().has(CGA_LUTMASK_CARRY) && atom->get_output_term_by_type(DB_CARRY_OUT))
            cdb_json_fail("its cout needs a carry_lutmask");
        if (atom->oterms().empty() && !atom->is_box())
            cdb_json_fail("it has no output");
    }

    // Most outputs bear the name of their atom, which need not be looked for again.
    void read_output_port(CDB_ATOM_NODE* atom, std::pair<std::string_view, HDB_INSTANCE_NAME*> atom_name,
                          const std::string& port_name, const PORT_BITS& nets)
    {
        const auto port =
            static_cast<DB_OUTPUT_PORT_TYPE>(m_ports.find(atom, WYS_PORT::OUTPUT, port_name, nets.size()));
        for (std::uint16_t index = 0; index < nets.size(); ++index) {
            if (nets.is_open(index))
                continue;
            const std::string_view net =
                nets.is_net(index) ? nets.net(index)
                                   : std::string_view(cdb_json_text(nets.value(index), "the net at " + port_name));
            CDB_ATOM_OTERM* output = atom->is_generic() ? atom->cast_to_generic()->create_output_term(port_name, index)
                                                        : atom->create_output_term(port, index);
            if (output->get_instance_name_id() != HDB_NO_NAME_ID)
                cdb_json_fail("port {} is given twice", port_name);
            HDB_INSTANCE_NAME* name = net == atom_name.first ? atom_name.second : m_made_names.create(net);
            name->get_flags().set_flag(get_name_flags(atom, output));
            output->set_instance_name(name);
            if (NAME_USE& use = use_of(name); !use.driver) {
                use.driver = output;
                use.global = get_global_type(output);
            } else {
                const HDB_NAME_ID other = use.driver->get_my_node()->get_instance_name_id();
                cdb_json_fail("net \"{}\" has two drivers; the other is atom \"{}\"", net,
                              m_root->get_cap_inst()->get_instance_name(other)->get_short_hpath());
            }
        }
    }

    // Makes the terminals of the atom's inputs and connects each that can be. Inputs that are no object are a fault
    // of the atom's inputs, and wait like one.
    void make_inputs(CDB_ATOM_NODE* atom, const CDB_JSON_ATOM& description)
    {
        const bool has_staged_inputs = std::exchange(m_has_staged_inputs, false);
        const std::string& name = description.get(CDB_JSON_ATOM::NAME).get_ref<const std::string&>();
        note_net_of_atom_name(atom, name);
        if (!description.has(CDB_JSON_ATOM::INPUTS))
            return;
        const std::size_t first_waiting = m_waiting.size();
        try {
            cdb_json_object(description.get(CDB_JSON_ATOM::INPUTS), "inputs");
            if (has_staged_inputs) {
                connect_staged_inputs(atom);
                if (!m_staged_fault.empty())
                    throw CDB_JSON_FAULT{std::move(m_staged_fault)};
            }
        } catch (const CDB_JSON_FAULT& fault) {
            m_waiting_faults.emplace(m_waiting_atoms.size(), fault.text);
            add_waiting_atom(name);
            return;
        }
        if (m_waiting.size() != first_waiting)
            add_waiting_atom(name);
    }

    // Of the inputs that wait so far.
    void add_waiting_atom(std::string_view name)
    {
        m_waiting_names.append(name);
        push_pending(m_waiting_atoms, {pending_index(m_waiting_names.size()), pending_index(m_waiting.size())});
    }

    std::string_view waiting_atom_name(std::size_t index) const
    {
        const std::size_t first = index == 0 ? 0 : m_waiting_atoms[index - 1].name_end;
        return std::string_view(m_waiting_names).substr(first, m_waiting_atoms[index].name_end - first);
    }

    std::string_view waiting_net(std::size_t index) const
    {
        const std::size_t first = index == 0 ? 0 : m_waiting[index - 1].net_end;
        return std::string_view(m_waiting_nets).substr(first, m_waiting[index].net_end - first);
    }

    std::string_view name_of(std::size_t port) const
    {
        const std::size_t first = port == 0 ? 0 : m_input_ports[port - 1].name_end;
        return std::string_view(m_port_names).substr(first, m_input_ports[port].name_end - first);
    }

    std::size_t first_bit_of(std::size_t port) const { return port == 0 ? 0 : m_input_ports[port - 1].end_bit; }

    // Whether the atom that is being parsed has not given a port of that name. While no fault has left a port out, a
    // look along a few of its ports so far finds a name with no copy of it; the names of an atom with more, and those
    // after a fault, go into the set of names seen. The few are marked by the numbers of their names, which the ports
    // of one atom mostly differ in, so that a name whose mark no port before it has is new without a look.
    bool is_new_staged_name(std::string_view name)
    {
        if (!m_has_listed_staged_names && m_input_ports.size() < k_staged_names_looked_along) {
            const std::uint64_t mark = staged_name_mark(name);
            const bool may_be_given = (m_staged_name_marks & mark) != 0;
            m_staged_name_marks |= mark;
            if (!may_be_given)
                return true;
            for (std::size_t port = 0; port < m_input_ports.size(); ++port)
                if (cdb_json_same_text(name_of(port), name))
                    return false;
            return true;
        }
        list_staged_names();
        return m_staged_port_names.insert(name);
    }

    static std::uint64_t staged_name_mark(std::string_view name)
    {
        constexpr std::size_t k_mark_count = std::numeric_limits<std::uint64_t>::digits;
        return std::uint64_t{1} << (spread_port_name(name) % k_mark_count);
    }

    void list_staged_names()
    {
        if (std::exchange(m_has_listed_staged_names, true))
            return;
        for (std::size_t port = 0; port < m_input_ports.size(); ++port)
            m_staged_port_names.insert(name_of(port));
    }

    // The ports in the order of the atom's list of terminals, which then grows at its end: a generic atom may have
    // tens of thousands, in any order. Those of other atoms are few, and keep the order of the file. The list is
    // kept from one atom to the next.
    std::span<const std::size_t> list_ports_in_order(const CDB_ATOM_NODE* atom)
    {
        m_ports_in_order.clear();
        for (std::size_t port = 0; port < m_input_ports.size(); ++port)
            m_ports_in_order.push_back(port);
        if (atom->is_generic())
            std::ranges::sort(m_ports_in_order, {}, [this](std::size_t port) { return name_of(port); });
        return m_ports_in_order;
    }

    void connect_staged_inputs(CDB_ATOM_NODE* atom)
    {
        atom->reserve_input_terms(count_connected_bits());
        for (const std::size_t entry : list_ports_in_order(atom)) {
            const std::string_view name = name_of(entry);
            const std::size_t first_bit = first_bit_of(entry);
            const std::size_t width = m_input_ports[entry].end_bit - first_bit;
            const auto port = static_cast<DB_INPUT_PORT_TYPE>(m_ports.find(atom, WYS_PORT::INPUT, name, width));
            for (std::uint16_t index = 0; index < width; ++index) {
                const std::size_t source = first_bit + index;
                if (m_input_bits.is_open(source))
                    continue;
                connect(atom->is_generic() ? atom->cast_to_generic()->create_input_term(name, index)
                                           : atom->create_input_term(port, index),
                        source);
            }
        }
    }

    // The terminals that the atom's ports make: a bit of null makes none.
    std::size_t count_connected_bits() const
    {
        std::size_t count = 0;
        for (std::size_t bit = 0; bit < m_input_bits.size(); ++bit)
            count += !m_input_bits.is_open(bit);
        return count;
    }

    // The bit is one of the atom's staged inputs. An input whose driver is sure is connected; any other waits, tied to
    // ground meanwhile, so that a port given twice is told as the input is given again, or connected to the driver
    // that its net's name means so far, which is kept where it stands if the name still means it in the end.
    void connect(CDB_ATOM_ITERM* input, std::size_t source)
    {
        if (input->is_connected())
            cdb_json_fail("port {} is given twice", input->get_wysiwyg_port_name());
        if (!m_input_bits.is_net(source)) {
            const bool level =
                cdb_json_number(m_input_bits.value(source), "a constant at " + input->get_wysiwyg_port_name(), 0, 1);
            return level ? input->set_vcc() : input->set_gnd();
        }

        std::string_view net = m_input_bits.net(source);
        if (net.starts_with('!')) {
            if (!input->get_my_node()->has_programmable_invert(input->get_port_type()))
                cdb_json_fail("input {} cannot be inverted", input->get_wysiwyg_port_name());
            input->set_invert();
            net.remove_prefix(1);
        }
        bool is_sure = false;
        const DRIVER driver = find_driver(net, is_sure);
        if (driver.output && is_sure) {
            check_chain_link(input, driver.output, net);
            input->insert_fanin(driver.output);
            input->set_global(driver.global);
            return;
        }
        if (driver.output)
            input->insert_fanin(driver.output);
        else
            input->set_gnd();
        m_waiting_nets.append(net);
        push_pending(m_waiting, {input, pending_index(m_waiting_nets.size())});
    }

    // The list grows by a few pages at a time, as each step of its own would be a call.
    NAME_USE& use_of(const HDB_INSTANCE_NAME* name)
    {
        if (name->get_id() >= m_name_uses.size())
            m_name_uses.resize(std::max<std::size_t>(name->get_id() + 1, m_name_uses.size() + k_name_uses_step));
        return m_name_uses[name->get_id()];
    }

    // An input mostly reads a signal that was made shortly before it, as did the inputs just before it, so the nets
    // that inputs named last are kept in a small table by their texts, which answers most inputs without a walk of the
    // names, whose tables are far larger than the processor's caches. The table holds only sure drivers, which no
    // later name can change. `is_sure` tells whether the answer is so.
    DRIVER find_driver(std::string_view net, bool& is_sure)
    {
        RECENT_NET& recent = m_recent_nets[recent_slot_of(net)];
        if (recent.driver.output && cdb_json_same_text(recent.text, net)) {
            is_sure = true;
            return recent.driver;
        }
        const NAME_USE* use = driving_use_of(m_found_names.find(net, &is_sure));
        if (!use)
            return {};
        const DRIVER driver{use->driver, use->global};
        if (is_sure)
            remember(recent, net, driver);
        return driver;
    }

    // Most inputs read the signal of an atom a few atoms before their own, named as that atom is, so each atom's name
    // that drives a net is put in the table as the atom is read, before its inputs: a net is then found there from its
    // first input on. Only a name that the look for its text is sure to find is put there, so that the table answers
    // what that look would.
    void note_net_of_atom_name(const CDB_ATOM_NODE* atom, std::string_view name)
    {
        const NAME_USE& use = m_name_uses[atom->get_instance_name_id()];
        if (use.driver && use.is_found_by_atom_text)
            remember(m_recent_nets[recent_slot_of(name)], name, {use.driver, use.global});
    }

    struct RECENT_NET {
        std::string_view text; // in m_recent_texts
        DRIVER driver;
    };

    // The texts of the inputs are gone once the atom has been read, so the table keeps a copy of each net's name, one
    // after the other in a room of its own; once the room is full, the table starts afresh.
    void remember(RECENT_NET& recent, std::string_view net, const DRIVER& driver)
    {
        if (net.size() > k_recent_text_bytes - m_recent_text_size) [[unlikely]] {
            if (net.size() > k_recent_text_bytes)
                return;
            m_recent_nets.fill({});
            m_recent_text_size = 0;
        }
        char* text = m_recent_texts.get() + m_recent_text_size;
        std::memcpy(text, net.data(), net.size());
        m_recent_text_size += net.size();
        recent = {{text, net.size()}, driver};
    }

    // The place of a net in the table, from its size and its last eight bytes, where the names of one unit differ: a
    // hash of the whole text would cost more than most look-ups that the table saves.
    static std::size_t recent_slot_of(std::string_view net)
    {
        constexpr std::uint64_t k_spread = 0x9E3779B97F4A7C15; // odd, with its bits spread evenly
        std::uint64_t tail = 0;
        if (net.size() >= sizeof tail)
            std::memcpy(&tail, net.data() + net.size() - sizeof tail, sizeof tail);
        else
            for (const char c : net)
                tail = tail << CHAR_BIT | static_cast<unsigned char>(c);
        return static_cast<std::size_t>(((tail ^ net.size()) * k_spread) >> (64 - k_recent_net_bits));
    }

    // Null for a name that no output has.
    const NAME_USE* driving_use_of(const HDB_INSTANCE_NAME* name) const
    {
        if (!name || name->get_id() >= m_name_uses.size())
            return nullptr;
        const NAME_USE& use = m_name_uses[name->get_id()];
        return use.driver ? &use : nullptr;
    }

    HDB_INSTANCE_NAME* m_root;
    UNIT_OF_LAST_NAME m_made_names;
    UNIT_OF_LAST_NAME m_found_names;
    CDB_JSON_MEMORY_READER m_memories;
    CDB_JSON_PARAMETER_READER m_parameters;
    TYPES_MET m_types;
    PORT_FINDER m_ports;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist = std::make_unique<CDB_ATOM_NETLIST>();
    std::size_t m_atom_count = 0;
    std::vector<NAME_USE> m_name_uses;
    static constexpr int k_recent_net_bits = 8;
    static constexpr std::size_t k_recent_net_count = std::size_t{1} << k_recent_net_bits;
    std::array<RECENT_NET, k_recent_net_count> m_recent_nets{};
    static constexpr std::size_t k_recent_text_bytes = std::size_t{1} << 16;
    std::unique_ptr<char[]> m_recent_texts = std::make_unique_for_overwrite<char[]>(k_recent_text_bytes);
    std::size_t m_recent_text_size = 0;
    PORT_BITS m_output_bits; // of the port that is being read
    // The atom that is being parsed.
    std::vector<STAGED_PORT> m_input_ports;
    APPENDED_TEXT m_port_names;
    PORT_BITS m_input_bits;
    std::string m_staged_fault; // met in reading the ports that follow
    static constexpr std::size_t k_staged_names_looked_along = 16;
    PORT_NAMES_SEEN m_staged_port_names; // once listed
    bool m_has_listed_staged_names = false;
    std::uint64_t m_staged_name_marks = 0; // of the few staged ports' names, before they are listed
    bool m_has_staged_inputs = false;
    std::vector<std::size_t> m_ports_in_order; // of the atom whose inputs are being connected
    // The inputs that wait.
    std::vector<WAITING_INPUT> m_waiting;
    APPENDED_TEXT m_waiting_nets;
    std::vector<WAITING_ATOM> m_waiting_atoms;
    APPENDED_TEXT m_waiting_names;
    std::map<std::size_t, std::string> m_waiting_faults; // by the index of the waiting atom
};

template <class TEXT>
std::unique_ptr<CDB_ATOM_NETLIST> read_netlist(TEXT& text, std::size_t text_size, const std::string& path,
                                               HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    NETLIST_READER reader(cap_inst->get_rooted_at(), FIO_PATH(path).full_directory());
    reader.reserve_for_text(text_size);
    cdb_json_parse_atoms(text, reader);
    return reader.connect_inputs();
}

} // namespace

std::unique_ptr<CDB_ATOM_NETLIST> cdb_parse_json_netlist(std::string_view text, const std::string& path,
                                                         HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string* error)
{
    try {
        return read_netlist(text, text.size(), path, cap_inst);
    } catch (const CDB_JSON_FAULT& fault) {
        // A NUL byte or too deep a nesting is told before any other fault, wherever it lies. The parser stops at either
        // or before it, and a text that it reads whole has neither, so only a text that it could not read is scanned.
        const std::optional<std::string> text_fault = gen_find_json_text_fault(text);
        *error = fmt::format("{}: {}", path, text_fault ? *text_fault : fault.text);
        return nullptr;
    }
}

// A sound file is parsed as it is read, without holding its text, which would take as much memory again as a fifth of
// the netlist. A file that cannot be read so is read again whole, so that its fault, or the failure to read it, is told
// as that of a text at hand. Only a regular file can be read again: a pipe's text is gone once read, so anything else
// is read whole at once.
std::unique_ptr<CDB_ATOM_NETLIST> cdb_read_json_netlist(const std::string& path, HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                                        std::string* error)
{
    std::error_code unknown_kind;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, unknown_kind))
        file.open(path, std::ios::binary);
    if (file.is_open()) {
        try {
            const std::uintmax_t size = std::filesystem::file_size(path, unknown_kind);
            const std::size_t text_size = unknown_kind ? 0 : static_cast<std::size_t>(size);
            if (std::unique_ptr<CDB_ATOM_NETLIST> netlist = read_netlist(file, text_size, path, cap_inst); !file.bad())
                return netlist;
        } catch (const CDB_JSON_FAULT&) {
        } catch (const std::ios_base::failure&) { // as the file's buffer throws when a read fails
        }
    }
    const std::optional<std::string> text = fio_read_file(path, error);
    return text ? cdb_parse_json_netlist(*text, path, cap_inst, error) : nullptr;
}
