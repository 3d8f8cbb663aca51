// The ports of atoms and the types of atoms as the netlist's reader finds them by name, and the checks that an input
// of a chain comes from the same chain and that a port has no more bits than its type gives it.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/json/cdb_json_port_bits.h"
#include "platform/netlist/json/cdb_json_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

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

} // namespace
