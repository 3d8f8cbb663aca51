// Numbered data: the sparse property records that every device class is made of. A datum is either valid (present)
// or not, which differs from false or 0. Reading an absent datum gives false, 0 or an empty text or table.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

using DEV_INT_TABLE = std::vector<std::vector<int>>;

template <class ID, class VALUE>
class DEV_DATA_MAP {
public:
    bool contains(ID id) const { return m_values.contains(id); }
    void set(ID id, VALUE value) { m_values[id] = std::move(value); }
    void erase(ID id) { m_values.erase(id); }

    const VALUE& get(ID id) const
    {
        static const VALUE s_absent{};
        const auto found = m_values.find(id);
        return found == m_values.end() ? s_absent : found->second;
    }

private:
    std::map<ID, VALUE> m_values;
};

// The same for numbers, which are read by value: they lie side by side by ascending id, as a record holds a handful,
// and a device copies thousands of records, each copy one allocation where a tree took one for each datum.
template <class ID, class VALUE>
class DEV_NUMBER_MAP {
public:
    bool contains(ID id) const
    {
        const auto found = find(id);
        return found != m_values.end() && found->first == id;
    }
    void set(ID id, VALUE value)
    {
        const auto found = find(id);
        if (found != m_values.end() && found->first == id)
            m_values[found - m_values.begin()].second = value;
        else
            m_values.insert(found, {id, value});
    }
    void erase(ID id)
    {
        if (const auto found = find(id); found != m_values.end() && found->first == id)
            m_values.erase(found);
    }
    VALUE get(ID id) const
    {
        const auto found = find(id);
        return found != m_values.end() && found->first == id ? found->second : VALUE{};
    }

private:
    using ENTRIES = std::vector<std::pair<ID, VALUE>>;
    typename ENTRIES::const_iterator find(ID id) const
    {
        return std::ranges::lower_bound(m_values, id, {}, &ENTRIES::value_type::first);
    }

    ENTRIES m_values;
};

template <class ID>
class DEV_BOOL_DATA {
public:
    bool is_valid_bool_enum(ID id) const { return m_bools.contains(id); }
    // True only when the datum is valid and set.
    bool get_bool_data(ID id) const { return m_bools.get(id); }
    void set_bool_data(ID id, bool value = true) { m_bools.set(id, value); }
    void clear_bool_data(ID id) { m_bools.erase(id); }

private:
    DEV_NUMBER_MAP<ID, bool> m_bools;
};

// The same for a kind of flag whose ids all lie below COUNT, two bits each: whether the datum is valid and whether it
// is set. A record takes no allocation and reads a flag in a few steps: thousands of pads each copy theirs from a few,
// and the reports ask each for many.
template <class ID, std::size_t COUNT>
class DEV_BOOL_BITS {
public:
    bool is_valid_bool_enum(ID id) const { return has_room(id) && m_valid.test(id); }
    bool get_bool_data(ID id) const { return has_room(id) && m_set.test(id); }
    // An id beyond the room throws, as a bitset does.
    void set_bool_data(ID id, bool value = true)
    {
        m_valid.set(id);
        m_set.set(id, value);
    }
    void clear_bool_data(ID id)
    {
        if (has_room(id)) {
            m_valid.reset(id);
            m_set.reset(id);
        }
    }

private:
    static bool has_room(ID id) { return id >= 0 && static_cast<std::size_t>(id) < COUNT; }

    std::bitset<COUNT> m_valid;
    std::bitset<COUNT> m_set;
};

template <class ID>
class DEV_INT_DATA {
public:
    bool is_valid_int_enum(ID id) const { return m_ints.contains(id); }
    int get_int_data(ID id) const { return m_ints.get(id); }
    int get_int_data_or(ID id, int fallback) const { return m_ints.contains(id) ? m_ints.get(id) : fallback; }
    void set_int_data(ID id, int value) { m_ints.set(id, value); }
    void clear_int_data(ID id) { m_ints.erase(id); }

private:
    DEV_NUMBER_MAP<ID, int> m_ints;
};

template <class ID>
class DEV_STRING_DATA {
public:
    bool is_valid_string_enum(ID id) const { return m_strings.contains(id); }
    const std::string& get_string_data(ID id) const { return m_strings.get(id); }
    void set_string_data(ID id, std::string value) { m_strings.set(id, std::move(value)); }
    void clear_string_data(ID id) { m_strings.erase(id); }

private:
    DEV_DATA_MAP<ID, std::string> m_strings;
};

template <class ID>
class DEV_2D_INT_DATA {
public:
    bool is_valid_2d_int_enum(ID id) const { return m_tables.contains(id); }
    const DEV_INT_TABLE& get_2d_int_data(ID id) const { return m_tables.get(id); }
    void set_2d_int_data(ID id, DEV_INT_TABLE value) { m_tables.set(id, std::move(value)); }

private:
    DEV_DATA_MAP<ID, DEV_INT_TABLE> m_tables;
};
