#pragma once

#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <array>
#include <future>
#include <optional>
#include <string>
#include <vector>

class DDKN_ROUTE_INFO;
class DEV_DIE_INFO;
class DEV_ELEMENT_DESC;
class FITCC_ENV;

// What the check of a routing netlist needs to know about the current device. The check asks about the elements on one
// thread of its own, where the rules of their kinds are kept.
class FITCC_RE_NETLIST_VALIDATOR_INTERFACE : public CDB_RE_NETLIST_VALIDATOR_INTERFACE {
public:
    explicit FITCC_RE_NETLIST_VALIDATOR_INTERFACE(const FITCC_ENV* env);

    bool requires_complete_routing() const override { return true; }
    bool requires_driven_elements() const override { return true; }
    bool is_connection_legal(const CDB_RE_NODE* source, const CDB_RE_NODE* destination) const override;
    bool allows_antennas() const override;
    bool requires_unique_global_ids() const override { return !m_is_structured_asic; }
    int get_max_fanout(const CDB_RE_NODE* node) const override;
    void fetch_element_ahead(DEV_GLOBAL_ID gid) const override;
    void fetch_fanouts_ahead(DEV_GLOBAL_ID gid) const override;
    // Once the die has made every element, its questions of their kinds and of the edges that it holds only read: a
    // copy with rules of its own that asks only those.
    std::unique_ptr<const CDB_RE_NETLIST_VALIDATOR_INTERFACE> make_validator_for_thread() const override;

private:
    // What the check asks of a kind of element, read from its description once for the kind.
    struct ELEMENT_RULES {
        bool is_read = false;
        bool has_unlisted_fanouts = false;
        int max_fanout = 0;
    };

    // The check asks about each of a node's fan-outs, some of them a few nodes later, so the rules of the last few
    // sources are kept by their global id apart from those of the kinds.
    const ELEMENT_RULES& rules_of(DEV_GLOBAL_ID gid) const;
    const ELEMENT_RULES& rules_of_kind(DEV_GLOBAL_ID gid) const;
    const ELEMENT_RULES& read_rules_of_kind(DEV_GLOBAL_ID gid) const;

    const DEV_DIE_INFO* m_die_info;
    const DDKN_ROUTE_INFO* m_route_info;
    bool m_is_structured_asic; // its wires are drawn for the design, and so are not in the device's graph
    bool m_allows_antennas;
    bool m_asks_held_edges_only = false; // DDKN_ROUTE_INFO::find_held_edge
    mutable std::vector<ELEMENT_RULES> m_rules_by_element;
    struct RECENT_SOURCE {
        DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
        ELEMENT_RULES rules;
    };
    static constexpr std::size_t k_recent_sources = 32;
    mutable std::array<RECENT_SOURCE, k_recent_sources> m_recent_sources;
};

// Illegal routing is an internal error, after a debug line with the reason.
void fitcc_validate_re_netlist(const FITCC_ENV* env);

// The same check on a thread of its own, from its start until the caller asks for its answer, while the caller does
// work that changes nothing that the check reads: the routing netlist, the atoms and the device's routing graph.
class FITCC_RE_NETLIST_CHECK_BESIDE {
public:
    explicit FITCC_RE_NETLIST_CHECK_BESIDE(const FITCC_ENV* env);
    // Waits for the check, which reads what the caller holds.
    ~FITCC_RE_NETLIST_CHECK_BESIDE();
    FITCC_RE_NETLIST_CHECK_BESIDE(const FITCC_RE_NETLIST_CHECK_BESIDE&) = delete;
    FITCC_RE_NETLIST_CHECK_BESIDE& operator=(const FITCC_RE_NETLIST_CHECK_BESIDE&) = delete;

    // Waits for the answer; illegal routing is the internal error of fitcc_validate_re_netlist.
    void finish();

private:
    std::future<std::optional<std::string>> m_fault; // the reason when the routing is illegal
};
