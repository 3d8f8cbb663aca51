// The filler of the value tables of the table-driven mappers.
#pragma once

#include <map>

// Fills a value map with one chained expression: mapper.add(key, value).add(key, value)... A later value for a key
// replaces the earlier one. The map belongs to the mapper class; the filler owns nothing.
template <class K, class V>
class ASMDD_MAPPER {
public:
    explicit ASMDD_MAPPER(std::map<K, V>* map) : m_map(map) {}
    virtual ~ASMDD_MAPPER() = default;

    ASMDD_MAPPER& add(const K& key, const V& value)
    {
        (*m_map)[key] = value;
        return *this;
    }
    ASMDD_MAPPER& operator()(const K& key, const V& value) { return add(key, value); }

private:
    std::map<K, V>* m_map;
};
