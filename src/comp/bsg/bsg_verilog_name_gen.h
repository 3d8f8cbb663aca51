#pragma once

#include <memory_resource>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

class BSG_NET;
class BSG_NODE;
class BSG_PIN;

// Chooses the Verilog identifiers of netlist objects. An object gets the same text each time.
class BSG_VERILOG_NAME_GEN {
public:
    virtual ~BSG_VERILOG_NAME_GEN() = default;

    // Each text lives as long as the generator and the object.
    virtual std::string_view get_pin_name(const BSG_PIN* pin) = 0;
    virtual std::string_view get_node_name(const BSG_NODE* node) = 0;
    virtual std::string_view get_net_name(const BSG_NET* net) = 0;

    // Makes room for the names of that many objects.
    virtual void reserve(size_t) {}

    // get_net_name without the escape character, for the writer's own nets, whose names need none.
    std::string_view get_plain_net_name(const BSG_NET* net);
};

// Names for netlists that were imported from atoms. Pins keep their names, and so must be named first. Nodes and nets
// lose their entity parts ("ent:inst|leaf" becomes "inst|leaf") and become escaped identifiers; the later of two that
// clash gets the suffix "_n<number>" (node) or "_w<number>" (net).
//
// Objects are remembered by address, so a generator serves for one writing. Its names and tables lie in pools that it
// gives back at once, since it never gives a name back.
class BSG_CDB_ATOM_VERILOG_NAME_GEN final : public BSG_VERILOG_NAME_GEN {
public:
    std::string_view get_pin_name(const BSG_PIN* pin) override;
    std::string_view get_node_name(const BSG_NODE* node) override;
    std::string_view get_net_name(const BSG_NET* net) override;
    void reserve(size_t count) override;

private:
    template <class T>
    std::string_view escaped_name(const T* bsg_obj, std::string_view clash_suffix);
    std::string_view claim_unique(const std::string& base, std::string_view clash_suffix);
    bool is_free(const std::string& escaped) const;
    std::string_view keep(std::string_view name);

    std::pmr::unsynchronized_pool_resource m_pools;
    std::pmr::unordered_set<std::string_view> m_name_used_map{&m_pools}; // The escaped names of nodes and nets.
    std::pmr::unordered_map<const void*, std::string_view> m_cache{&m_pools};
    std::set<std::string, std::less<>> m_pin_names;
    std::unordered_map<std::string, int> m_next_number; // By escaped base name plus suffix.
};
