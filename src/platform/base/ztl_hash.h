// A hash map with a fixed, documented iteration order, for the places where output shows that order. Everywhere else
// the standard containers serve.
//
// Iteration walks the buckets upward and each chain from its head. A key's bucket is its hash modulo the bucket count,
// a new key goes to the head of its chain, and growth relinks the entries in iteration order, each to the head.
#pragma once

#include <concepts>
#include <cstdint>
#include <forward_list>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

constexpr std::uint32_t ztl_hash_value(std::string_view key)
{
    std::uint32_t hash = 0;
    for (const char c : key)
        hash ^= (hash << 5) + (hash >> 2) + static_cast<std::uint32_t>(static_cast<signed char>(c));
    return hash;
}

// Pointers are no keys: their order would depend on addresses. Use the object's id.
template <class KEY>
requires std::integral<KEY> || std::is_enum_v<KEY>
constexpr std::uint32_t ztl_hash_value(KEY key)
{
    return static_cast<std::uint32_t>(key);
}

// The bucket count after growth: the first prime that is at least half as large again.
std::size_t ztl_hash_get_grown_size(std::size_t bucket_count);

template <class KEY, class VALUE>
class ZTL_HASH {
public:
    using value_type = std::pair<const KEY, VALUE>;
    static constexpr std::size_t INITIAL_BUCKET_COUNT = 61;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t bucket_count() const { return m_buckets.size(); }
    void clear() { *this = ZTL_HASH(); }

    // Null when absent. A value stays at its address until it is erased.
    const VALUE* find(const KEY& key) const
    {
        for (const value_type& entry : m_buckets[bucket_of(key)])
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
    VALUE* find(const KEY& key) { return const_cast<VALUE*>(std::as_const(*this).find(key)); }
    bool contains(const KEY& key) const { return find(key) != nullptr; }

    // Keeps the first value of a key, and answers whether the key was new.
    bool insert(const KEY& key, VALUE value)
    {
        if (contains(key))
            return false;
        add(key, std::move(value));
        return true;
    }

    VALUE& operator[](const KEY& key)
    {
        VALUE* found = find(key);
        return found ? *found : add(key, VALUE());
    }

    bool erase(const KEY& key)
    {
        const std::size_t erased =
            m_buckets[bucket_of(key)].remove_if([&](const value_type& entry) { return entry.first == key; });
        m_size -= erased;
        return erased != 0;
    }

    auto begin() { return ITERATOR(m_buckets.begin(), m_buckets.end()); }
    auto begin() const { return ITERATOR(m_buckets.begin(), m_buckets.end()); }
    std::default_sentinel_t end() const { return {}; }

private:
    using CHAIN = std::forward_list<value_type>;

    template <class BUCKET_ITERATOR>
    class ITERATOR {
    public:
        ITERATOR(BUCKET_ITERATOR first, BUCKET_ITERATOR last) : m_bucket(first), m_last(last) { enter_bucket(); }

        auto& operator*() const { return *m_entry; }
        bool operator==(std::default_sentinel_t) const { return m_bucket == m_last; }
        ITERATOR& operator++()
        {
            if (++m_entry == m_bucket->end()) {
                ++m_bucket;
                enter_bucket();
            }
            return *this;
        }

    private:
        void enter_bucket()
        {
            while (m_bucket != m_last && m_bucket->empty())
                ++m_bucket;
            if (m_bucket != m_last)
                m_entry = m_bucket->begin();
        }

        BUCKET_ITERATOR m_bucket;
        BUCKET_ITERATOR m_last;
        decltype(m_bucket->begin()) m_entry;
    };

    std::size_t bucket_of(const KEY& key) const { return ztl_hash_value(key) % m_buckets.size(); }

    VALUE& add(const KEY& key, VALUE value)
    {
        if (m_size / 4 * 5 > m_buckets.size())
            grow();
        ++m_size;
        return m_buckets[bucket_of(key)].emplace_front(key, std::move(value)).second;
    }

    void grow()
    {
        std::vector<CHAIN> old = std::exchange(m_buckets, std::vector<CHAIN>(ztl_hash_get_grown_size(bucket_count())));
        for (CHAIN& chain : old) {
            while (!chain.empty()) {
                CHAIN& target = m_buckets[bucket_of(chain.front().first)];
                target.splice_after(target.before_begin(), chain, chain.before_begin());
            }
        }
    }

    std::vector<CHAIN> m_buckets = std::vector<CHAIN>(INITIAL_BUCKET_COUNT);
    std::size_t m_size = 0;
};
