#pragma once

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

    // Each text lives as long as the generator.
    virtual const std::string& get_pin_name(const BSG_PIN* pin) = 0;
    virtual const std::string& get_node_name(const BSG_NODE* node) = 0;
    virtual const std::string& get_net_name(const BSG_NET* net) = 0;

    // get_net_name without the escape character, for the writer's own nets, whose names need none.
    std::string get_plain_net_name(const BSG_NET* net);
};

// Names for netlists that were imported from atoms. Pins keep their names, and so must be named first. Nodes and nets
// lose their entity parts ("ent:inst|leaf" becomes "inst|leaf") and become escaped identifiers; the later of two that
// clash gets the suffix "_n<number>" (node) or "_w<number>" (net).
//
// Objects are remembered by address, so a generator serves for one writing.
class BSG_CDB_ATOM_VERILOG_NAME_GEN final : public BSG_VERILOG_NAME_GEN {
public:
    const std::string& get_pin_name(const BSG_PIN* pin) override;
    const std::string& get_node_name(const BSG_NODE* node) override;
    const std::string& get_net_name(const BSG_NET* net) override;

private:
    template <class T>
    const std::string& escaped_name(const T* bsg_obj, std::string_view clash_suffix);
    const std::string* claim_unique(const std::string& base, std::string_view clash_suffix);
    const std::string* claim(std::string name);

    std::unordered_set<std::string> m_name_used_map; // The escaped names of nodes and nets.
    std::set<std::string, std::less<>> m_pin_names;
    std::unordered_map<const void*, const std::string*> m_cache; // Points into m_name_used_map.
    std::unordered_map<std::string, int> m_next_number;          // By escaped base name plus suffix.
};
