#pragma once

#include "platform/assembler/asmdb_types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A node of the DIRT tree, the device's description of its constants and tables. A node holds children (a list
// node), integers or strings.
class ASMDB_DIRT {
public:
    explicit ASMDB_DIRT(ASMDB_DIRT_TYPE type);
    ASMDB_DIRT(ASMDB_DIRT_TYPE type, std::vector<int32_t> integers);
    ASMDB_DIRT(ASMDB_DIRT_TYPE type, std::vector<std::string> strings);
    ASMDB_DIRT(const ASMDB_DIRT& other);
    ASMDB_DIRT(ASMDB_DIRT&&) = default;
    ASMDB_DIRT& operator=(const ASMDB_DIRT&) = delete;

    ASMDB_DIRT_TYPE get_dirt_type() const { return m_type; }
    // The node's position under its parent; in the index cache, its block type.
    int32_t get_index() const { return m_index; }

    bool is_list_node() const { return m_kind == KIND::LIST; }
    bool is_integer_node() const { return m_kind == KIND::INTEGERS; }
    bool is_string_node() const { return m_kind == KIND::STRINGS; }

    // The number of children, integers or strings.
    uint32_t get_length() const;
    // A position that the node lacks is an internal error. Gids are stored as integers.
    int32_t get_integer(uint32_t position = 0) const;
    uint32_t get_gid(uint32_t position) const { return static_cast<uint32_t>(get_integer(position)); }
    // All of them; none for a node of children or strings.
    std::span<const int32_t> get_integers() const { return m_integers; }
    const std::string& get_string(uint32_t position = 0) const;

    // The first child of that type, the child at that position, the child with that index; null when there is none.
    const ASMDB_DIRT* get_element(ASMDB_DIRT_TYPE type) const;
    const ASMDB_DIRT* get_child(uint32_t position) const;
    const ASMDB_DIRT* get_child_by_index(int32_t index) const;
    std::vector<const ASMDB_DIRT*> get_children() const;

    // Appends a child, whose address then stays fixed.
    ASMDB_DIRT& add_child(ASMDB_DIRT child);
    ASMDB_DIRT& add_child(ASMDB_DIRT child, int32_t index);
    // The first child of that type, added as an empty list node when there is none.
    ASMDB_DIRT& get_or_add_element(ASMDB_DIRT_TYPE type);

    // Differs between any two nodes of a process, so that a cache can tell a tree from a later one at its address.
    uint64_t get_serial_number() const { return m_serial_number; }

private:
    enum class KIND : uint8_t { LIST, INTEGERS, STRINGS };

    static uint64_t next_serial_number();

    ASMDB_DIRT_TYPE m_type;
    KIND m_kind;
    int32_t m_index = 0;
    uint64_t m_serial_number = next_serial_number();
    std::vector<std::unique_ptr<ASMDB_DIRT>> m_children;
    std::vector<int32_t> m_integers;
    std::vector<std::string> m_strings;
};
