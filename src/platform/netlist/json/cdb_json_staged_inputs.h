// The input ports of an atom of a JSON netlist as the parser gives them, staged until the atom has been read.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/json/cdb_json_port_bits.h"
#include "platform/netlist/json/cdb_json_ports.h"
#include "platform/netlist/json/cdb_json_reader.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The ports of one atom's inputs, one after the other, each keeping where its name and bits end, and their bits. A
// fault among them waits, to come after the faults of the ports before it. The staging keeps its room from one atom
// to the next.
class STAGED_INPUTS {
public:
    // Each object of inputs is staged afresh.
    void begin()
    {
        m_ports.clear();
        m_names.clear();
        m_bits.clear();
        m_fault.clear();
        // Only listed names are ever seen, and most atoms list none.
        if (std::exchange(m_has_listed_names, false))
            m_names_seen.clear();
        m_name_marks = 0;
        m_is_staged = true;
    }

    /// False when the atom's inputs have a port of that name already.
    bool begin_port(std::string_view name)
    {
        if (!m_fault.empty())
            return m_names_seen.insert(name);
        const bool is_new = is_new_name(name);
        m_names.append(name);
        push_pending(m_ports, {pending_index(m_names.size()), pending_index(m_bits.size())});
        return is_new;
    }

    void add_text(std::string_view text)
    {
        if (!m_fault.empty())
            return;
        try {
            m_bits.append_text(text);
            m_ports.back().end_bit = pending_index(m_bits.size());
        } catch (const CDB_JSON_FAULT& fault) {
            // The port is left out whole, so that the next one begins where the one before it ended. Its name still
            // counts among those that the atom has given.
            list_names();
            m_fault = fault.text;
            const std::size_t port = m_ports.size() - 1;
            m_bits.truncate(first_bit_of(port));
            m_names.truncate(m_names.size() - name_of(port).size());
            m_ports.pop_back();
        }
    }

    void add_value(const CDB_JSON& value)
    {
        if (!m_fault.empty())
            return;
        m_bits.append_value(value);
        m_ports.back().end_bit = pending_index(m_bits.size());
    }

    /// Whether inputs have been staged since the last look, which ends them.
    bool take_is_staged() { return std::exchange(m_is_staged, false); }
    /// For an atom that has begun: none of its inputs are staged yet.
    void forget() { m_is_staged = false; }

    /// The first fault of the ports, which is taken once they have been read; empty for none.
    std::string& fault() { return m_fault; }

    std::size_t port_count() const { return m_ports.size(); }
    std::string_view name_of(std::size_t port) const
    {
        const std::size_t first = port == 0 ? 0 : m_ports[port - 1].name_end;
        return std::string_view(m_names).substr(first, m_ports[port].name_end - first);
    }
    std::size_t first_bit_of(std::size_t port) const { return port == 0 ? 0 : m_ports[port - 1].end_bit; }
    std::size_t end_bit_of(std::size_t port) const { return m_ports[port].end_bit; }
    const PORT_BITS& bits() const { return m_bits; }

    /// The terminals that the ports make: a bit of null makes none.
    std::size_t connected_bit_count() const
    {
        std::size_t count = 0;
        for (std::size_t bit = 0; bit < m_bits.size(); ++bit)
            count += !m_bits.is_open(bit);
        return count;
    }

private:
    struct PORT {
        PENDING_INDEX name_end; // in m_names
        PENDING_INDEX end_bit;  // in m_bits
    };

    // Whether the atom has not given a port of that name. While no fault has left a port out, a look along a few of
    // its ports so far finds a name with no copy of it; the names of an atom with more, and those after a fault, go
    // into the set of names seen. The few are marked by the numbers of their names, which the ports of one atom mostly
    // differ in, so that a name whose mark no port before it has is new without a look.
    // Every port asks, so a name whose mark is new is answered inline, and only the rest is a call.
    [[gnu::always_inline]] bool is_new_name(std::string_view name)
    {
        if (!m_has_listed_names && m_ports.size() < k_names_looked_along) {
            const std::uint64_t mark = name_mark(name);
            const bool may_be_given = (m_name_marks & mark) != 0;
            m_name_marks |= mark;
            if (!may_be_given)
                return true;
        }
        return is_new_name_looked_for(name);
    }

    [[gnu::noinline]] bool is_new_name_looked_for(std::string_view name)
    {
        if (!m_has_listed_names && m_ports.size() < k_names_looked_along) {
            for (std::size_t port = 0; port < m_ports.size(); ++port)
                if (cdb_json_same_text(name_of(port), name))
                    return false;
            return true;
        }
        list_names();
        return m_names_seen.insert(name);
    }

    static std::uint64_t name_mark(std::string_view name)
    {
        constexpr std::size_t k_mark_count = std::numeric_limits<std::uint64_t>::digits;
        return std::uint64_t{1} << (spread_port_name(name) % k_mark_count);
    }

    void list_names()
    {
        if (std::exchange(m_has_listed_names, true))
            return;
        for (std::size_t port = 0; port < m_ports.size(); ++port)
            m_names_seen.insert(name_of(port));
    }

    static constexpr std::size_t k_names_looked_along = 16;

    std::vector<PORT> m_ports;
    APPENDED_TEXT m_names;
    PORT_BITS m_bits;
    std::string m_fault;          // met in reading the ports that follow
    PORT_NAMES_SEEN m_names_seen; // once listed
    bool m_has_listed_names = false;
    std::uint64_t m_name_marks = 0; // of the few ports' names, before they are listed
    bool m_is_staged = false;
};

} // namespace
