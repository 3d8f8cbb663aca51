// The parameters of an atom: one store, keyed by the kind of value and an id of that kind.
#pragma once

#include "platform/base/big_time.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/base/ztl_enum.h"
#include "platform/ids/cdb_ram_flag.h"
#include "platform/ids/cga_bitvec_data.h"
#include "platform/ids/cga_bool_data.h"
#include "platform/ids/cga_enum_data.h"
#include "platform/ids/cga_enum_vec_data.h"
#include "platform/ids/cga_flag_data.h"
#include "platform/ids/cga_hdbid_data.h"
#include "platform/ids/cga_int_data.h"
#include "platform/ids/cga_int_vec_data.h"
#include "platform/ids/cga_lutmask_data.h"
#include "platform/ids/cga_oterm_vec_data.h"
#include "platform/ids/cga_string_data.h"
#include "platform/ids/cga_time_data.h"
#include "platform/ids/cga_uint_data.h"
#include "platform/ids/cga_uint_vec_data.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cdb_object_pool.h"
#include "platform/netlist/cdb_ram_info.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

enum class CGA_KIND : std::uint8_t {
    BOOL,
    INT,
    UINT,
    ENUM,
    STRING,
    TIME,
    BITVEC,
    LUTMASK,
    FLAG,
    HDBID,
    INT_VEC,
    UINT_VEC,
    ENUM_VEC,
    OTERM_VEC,
    RAM_SLICES,
};

struct CGA_KEY {
    CGA_KIND kind;
    int id;
    auto operator<=>(const CGA_KEY&) const = default;
};

/// Names an output of the atom that holds it.
struct CGA_OTERM_REF {
    std::string port; ///< empty for no output
    int index = 0;
    bool operator==(const CGA_OTERM_REF&) const = default;
};

/// std::monostate is no value.
using CGA_VALUE = std::variant<std::monostate, bool, int, std::uint32_t, std::string, BIG_TIME, ZTL_BOOL_VECTOR,
                               CDB_LUTMASK, CDB_RAM_MODE, std::vector<int>, std::vector<std::uint32_t>,
                               std::vector<CGA_OTERM_REF>, std::vector<CDB_RAM_SLICE_INFO>>;

/// The type of an id says which kind it belongs to and what its values are.
template <class ID>
struct CGA_TRAITS;
#define CGA_DEFINE_KIND(ID, KIND, VALUE)                                                                               \
    template <>                                                                                                        \
    struct CGA_TRAITS<ID> {                                                                                            \
        static constexpr CGA_KIND kind = CGA_KIND::KIND;                                                               \
        using type = VALUE;                                                                                            \
    };
CGA_DEFINE_KIND(CGA_BOOL_DATA_ENUM, BOOL, bool)
CGA_DEFINE_KIND(CGA_INT_DATA_ENUM, INT, int)
CGA_DEFINE_KIND(CGA_UINT_DATA_ENUM, UINT, std::uint32_t)
CGA_DEFINE_KIND(CGA_ENUM_DATA_ENUM, ENUM, int)
CGA_DEFINE_KIND(CGA_STRING_DATA_ENUM, STRING, std::string)
CGA_DEFINE_KIND(CGA_TIME_DATA_ENUM, TIME, BIG_TIME)
CGA_DEFINE_KIND(CGA_BITVEC_DATA_ENUM, BITVEC, ZTL_BOOL_VECTOR)
CGA_DEFINE_KIND(CGA_LUTMASK_DATA_ENUM, LUTMASK, CDB_LUTMASK)
CGA_DEFINE_KIND(CGA_FLAG_DATA_ENUM, FLAG, CDB_RAM_MODE)
CGA_DEFINE_KIND(CGA_HDBID_DATA_ENUM, HDBID, HDB_NAME_ID)
CGA_DEFINE_KIND(CGA_INT_VEC_DATA_ENUM, INT_VEC, std::vector<int>)
CGA_DEFINE_KIND(CGA_UINT_VEC_DATA_ENUM, UINT_VEC, std::vector<std::uint32_t>)
CGA_DEFINE_KIND(CGA_ENUM_VEC_DATA_ENUM, ENUM_VEC, std::vector<int>)
CGA_DEFINE_KIND(CGA_OTERM_VEC_DATA_ENUM, OTERM_VEC, std::vector<CGA_OTERM_REF>)
// The slices of a memory port, one for each bit of its data output.
CGA_DEFINE_KIND(CDB_RAM_PORT_ENUM, RAM_SLICES, std::vector<CDB_RAM_SLICE_INFO>)
#undef CGA_DEFINE_KIND

template <class ID>
using CGA_VALUE_OF = typename CGA_TRAITS<ID>::type;

template <class ID>
constexpr CGA_KEY cga_key(ID id)
{
    return {CGA_TRAITS<ID>::kind, static_cast<int>(id)};
}

/// Holds only what differs from its defaults. An absent parameter differs from one that is false or 0.
class CGA_PARAMETERS {
public:
    struct ENTRY {
        CGA_KEY key;
        CGA_VALUE value;
    };
    /// Every atom has a store of a few entries, so they come from the object pool.
    using ENTRIES = CDB_POOL_VECTOR<ENTRY>;

    CGA_PARAMETERS() = default;
    /// The defaults must outlive the store.
    explicit CGA_PARAMETERS(const CGA_PARAMETERS* defaults) : m_defaults(defaults) {}

    /// Null when absent. The pointer holds until the store is next changed.
    template <class ID>
    const CGA_VALUE_OF<ID>* find(ID id) const
    {
        return std::get_if<CGA_VALUE_OF<ID>>(find_value(cga_key(id)));
    }
    template <class ID>
    std::optional<CGA_VALUE_OF<ID>> get(ID id) const
    {
        const auto* value = find(id);
        return value ? std::optional(*value) : std::nullopt;
    }
    template <class ID>
    CGA_VALUE_OF<ID> get_or(ID id, CGA_VALUE_OF<ID> absent) const
    {
        const auto* value = find(id);
        return value ? *value : absent;
    }
    template <class ID>
    bool has(ID id) const
    {
        return find(id) != nullptr;
    }
    template <class ID>
    void set(ID id, CGA_VALUE_OF<ID> value)
    {
        set_value(cga_key(id), CGA_VALUE(std::in_place_type<CGA_VALUE_OF<ID>>, std::move(value)));
    }
    /// Makes the parameter absent, even one that has a default.
    template <class ID>
    void erase(ID id)
    {
        set_value(cga_key(id), {});
    }

    /// The same for a key that is known only at run time. The value must be of the key's kind.
    const CGA_VALUE* find_value(CGA_KEY key) const;
    void set_value(CGA_KEY key, CGA_VALUE value);
    /// The parameters that are present, defaults included, in ascending order.
    std::vector<CGA_KEY> get_keys() const;
    /// Whether `agree(key, value, other_value)` holds for every key that get_keys() of either store lists, taken in
    /// ascending order and each once, with its value in each store, null in one that lacks it; false at the first
    /// key for which it does not. Stores whose defaults have none of their own, as an atom's are, are read side by
    /// side with their defaults, without a list of their keys.
    template <class AGREE>
    static bool all_keys_agree(const CGA_PARAMETERS& one, const CGA_PARAMETERS& other, const AGREE& agree)
    {
        if (!PRESENT_KEYS::can_walk(one) || !PRESENT_KEYS::can_walk(other))
            return all_listed_keys_agree(one, other, agree);
        PRESENT_KEYS left(one);
        PRESENT_KEYS right(other);
        while (!left.at_end() || !right.at_end()) {
            const bool takes_left = !left.at_end() && (right.at_end() || !(right.key() < left.key()));
            const bool takes_right = !right.at_end() && (left.at_end() || !(left.key() < right.key()));
            const CGA_KEY key = takes_left ? left.key() : right.key();
            if (!agree(key, takes_left ? left.value() : nullptr, takes_right ? right.value() : nullptr))
                return false;
            if (takes_left)
                left.next();
            if (takes_right)
                right.next();
        }
        return true;
    }
    /// Asks the memory for the store's own entries, which lie apart from its atom, for a walk that reads a parameter
    /// of every atom to ask for those of an atom some way ahead.
    void fetch_ahead() const
    {
        if (!m_entries.empty())
            __builtin_prefetch(m_entries.data());
    }

private:
    friend class CDB_ARCHIVER;

    static bool has_value(const CGA_VALUE& value) { return !std::holds_alternative<std::monostate>(value); }

    // The keys that a store holds a value for, its defaults' among them, in ascending order: its own entries and its
    // defaults' read side by side, an entry of its own standing for the default of its key, and hiding it where it
    // holds no value.
    class PRESENT_KEYS {
    public:
        static bool can_walk(const CGA_PARAMETERS& store) { return !store.m_defaults || !store.m_defaults->m_defaults; }

        explicit PRESENT_KEYS(const CGA_PARAMETERS& store)
            : m_own(store.m_entries.data()), m_own_end(m_own + store.m_entries.size()),
              m_defaults(store.m_defaults ? store.m_defaults->m_entries.data() : nullptr),
              m_defaults_end(store.m_defaults ? m_defaults + store.m_defaults->m_entries.size() : nullptr)
        {
            settle();
        }

        bool at_end() const { return !m_entry; }
        CGA_KEY key() const { return m_entry->key; }
        const CGA_VALUE* value() const { return &m_entry->value; }
        void next() { settle(); }

    private:
        // To the next entry of a key with a value, or to none.
        void settle()
        {
            m_entry = nullptr;
            while (!m_entry && (m_own != m_own_end || m_defaults != m_defaults_end)) {
                const bool takes_own =
                    m_own != m_own_end && (m_defaults == m_defaults_end || !(m_defaults->key < m_own->key));
                const ENTRY* taken = takes_own ? m_own : m_defaults;
                if (takes_own) {
                    if (m_defaults != m_defaults_end && m_defaults->key == m_own->key)
                        ++m_defaults; // the default that the store's own entry stands for
                    ++m_own;
                } else {
                    ++m_defaults;
                }
                if (has_value(taken->value))
                    m_entry = taken;
            }
        }

        const ENTRY* m_own;
        const ENTRY* m_own_end;
        const ENTRY* m_defaults;
        const ENTRY* m_defaults_end;
        const ENTRY* m_entry = nullptr; // of the current key
    };

    // The same for stores of any depth of defaults, from the lists of their keys.
    template <class AGREE>
    static bool all_listed_keys_agree(const CGA_PARAMETERS& one, const CGA_PARAMETERS& other, const AGREE& agree)
    {
        std::vector<CGA_KEY> keys = one.get_keys();
        const std::vector<CGA_KEY> other_keys = other.get_keys();
        keys.insert(keys.end(), other_keys.begin(), other_keys.end());
        std::ranges::sort(keys);
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return std::ranges::all_of(keys,
                                   [&](CGA_KEY key) { return agree(key, one.find_value(key), other.find_value(key)); });
    }

    const CGA_PARAMETERS* m_defaults = nullptr;
    ENTRIES m_entries; // in ascending order
};
