// The bits of ports as the netlist's reader gathers them, and the lists and texts that hold the inputs that wait: each
// entry tells where it ends in 32 bits, so that a list never grows past what an entry can tell.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/json/cdb_json_reader.h"

#include "platform/base/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int k_max_bus_width = CDB_SCALAR_INDEX;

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

} // namespace
