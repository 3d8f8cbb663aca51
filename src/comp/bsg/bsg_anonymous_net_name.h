#pragma once

#include <string>
#include <vector>

class BSG_NETLIST;

// Creates nets named by a prefix and a running number, and deletes them again when it is destroyed.
class BSG_ANONYMOUS_NET_NAME {
public:
    BSG_ANONYMOUS_NET_NAME(std::string prefix, BSG_NETLIST* netlist) : m_prefix(std::move(prefix)), m_netlist(netlist)
    {}
    BSG_ANONYMOUS_NET_NAME(const BSG_ANONYMOUS_NET_NAME&) = delete;
    BSG_ANONYMOUS_NET_NAME& operator=(const BSG_ANONYMOUS_NET_NAME&) = delete;
    ~BSG_ANONYMOUS_NET_NAME();

    // Creates a net under the next name that the netlist does not have, and returns that name; while it replays, the
    // next of the names that it created instead.
    std::string next_name();
    // Gives out the names created so far again, from the one at that position in creation order, before it creates
    // more: a writer that walks the netlist twice meets the same nets the second time.
    void replay_from(std::size_t position) { m_next_created = position; }

    // In creation order.
    const std::vector<std::string>& get_created_names() const { return m_created_names; }

    // Leaves the nets created so far to the netlist for good.
    void keep_nets() { m_created_names.clear(); }

private:
    std::string m_prefix;
    BSG_NETLIST* m_netlist;
    int m_counter = 0;
    std::vector<std::string> m_created_names;
    std::size_t m_next_created = 0; // the position of the next name that next_name gives out
};
