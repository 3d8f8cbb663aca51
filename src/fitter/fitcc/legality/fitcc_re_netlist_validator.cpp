/*
 * Judges whether a routed netlist is legal by giving cdb_re_validate_re_netlist() the device's
 * answers on edges, fanout limits and antennas. Those answers come from the current device's die
 * and route information, with the rules of each element kind cached inside the validator. The
 * check runs either at once on the calling thread, or beside other work with its fault held until
 * finish() reports it. Both ways share the same search and the same report, so a fault ends in the
 * same internal error.
 */
#include "fitter/fitcc/legality/fitcc_re_netlist_validator.h"

#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/fetch_ahead.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <memory>

// The table has DEV_ELEMENT_MAX + 1 entries so that DEV_ELEMENT_MAX itself is a valid index.
FITCC_RE_NETLIST_VALIDATOR_INTERFACE::FITCC_RE_NETLIST_VALIDATOR_INTERFACE(const FITCC_ENV* env)
    : m_is_structured_asic(env->get_device()->is_structured_asic_family()),
      // Asked of the family once, before the check, which may run on a thread of its own.
      m_allows_antennas(
          DEV_FAMILY_MANAGER().test_trait_of(env->get_internal_family_code(), DEV_FAMILY_TRAIT_HAS_ROUTING_VALIDATION)),
      m_rules_by_element(DEV_ELEMENT_MAX + 1)
{
    // A device must be current by now. A missing die info gives a null die_info below, so the one
    // assertion catches both.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != 0);
    m_die_info = device->get_die_info();
    const DDKN_DIE_INFO* die_info = m_die_info ? m_die_info->get_ddkn_die_info() : nullptr;
    INTERNAL_ASSERT(die_info != 0);
    m_route_info = die_info->get_route_info();
}

// Looks first in a small direct-mapped cache, where gids that are k_recent_sources apart share a
// slot and evict each other. The reference returned points into that slot, so a later call may
// overwrite it. This const method writes to the cache, hence one validator must not serve two
// threads at once.
auto FITCC_RE_NETLIST_VALIDATOR_INTERFACE::rules_of(DEV_GLOBAL_ID gid) const -> const ELEMENT_RULES&
{
    RECENT_SOURCE& recent = m_recent_sources[gid % k_recent_sources];
    // A slot not yet filled may hold a gid that happens to match, so is_read is tested too.
    if (recent.gid != gid || !recent.rules.is_read) {
        recent.rules = rules_of_kind(gid);
        recent.gid = gid;
    }
    return recent.rules;
}

// A routing has a few kinds of element and many elements of each, so the rules of a kind are kept by its enum, in a
// table of every enum, which is read from the description once for each kind that the routing has.
auto FITCC_RE_NETLIST_VALIDATOR_INTERFACE::rules_of_kind(DEV_GLOBAL_ID gid) const -> const ELEMENT_RULES&
{
    // A negative enum turns into a huge index here, fails the bound below and ends in the
    // assertion of read_rules_of_kind().
    const auto index = static_cast<std::size_t>(m_die_info->get_element_enum(gid));
    if (index < m_rules_by_element.size() && m_rules_by_element[index].is_read) [[likely]]
        return m_rules_by_element[index];
    return read_rules_of_kind(gid);
}

auto FITCC_RE_NETLIST_VALIDATOR_INTERFACE::read_rules_of_kind(DEV_GLOBAL_ID gid) const -> const ELEMENT_RULES&
{
    constexpr int k_unlimited = std::numeric_limits<int>::max();
    const auto index = static_cast<std::size_t>(m_die_info->get_element_enum(gid));
    INTERNAL_ASSERT(index < m_rules_by_element.size());
    ELEMENT_RULES& rules = m_rules_by_element[index];
    const DEV_ELEMENT_DESC* kind = m_die_info->get_element_desc(gid);
    // A kind without a description gets no unlisted fanouts and no fanout limit, as does the limit
    // of a kind that doesn't state one.
    rules = {true, kind && kind->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS),
             kind ? kind->get_int_data_or(DEV_ELEMENT_DESC_INT_MAX_SIGNALS, k_unlimited) : k_unlimited};
    return rules;
}

bool FITCC_RE_NETLIST_VALIDATOR_INTERFACE::is_connection_legal(const CDB_RE_NODE* source,
                                                               const CDB_RE_NODE* destination) const
{
    const DEV_GLOBAL_ID from = source->get_global_id();
    const DEV_GLOBAL_ID to = destination->get_global_id();
    // An end without a global id can't be looked up in the die, so the family alone decides.
    if (from == DEV_ILLEGAL_GLOBAL_ID || to == DEV_ILLEGAL_GLOBAL_ID)
        return m_is_structured_asic;
    // The edge lookup would miss such fanouts, so every destination is accepted before it is
    // asked.
    if (rules_of(from).has_unlisted_fanouts)
        return true;
    return m_asks_held_edges_only ? m_route_info->find_held_edge(from, to).value_or(false)
                                  : m_route_info->has_edge(from, to);
}

std::unique_ptr<const CDB_RE_NETLIST_VALIDATOR_INTERFACE>
FITCC_RE_NETLIST_VALIDATOR_INTERFACE::make_validator_for_thread() const
{
    // Held edges suffice only once every element is made; until then the caller gets null and no
    // validator for a thread.
    if (!m_die_info->has_every_element_made())
        return nullptr;
    // The copy takes along the rules read so far and then fills caches of its own, apart from this
    // object's.
    auto validator = std::make_unique<FITCC_RE_NETLIST_VALIDATOR_INTERFACE>(*this);
    validator->m_asks_held_edges_only = true;
    return validator;
}

bool FITCC_RE_NETLIST_VALIDATOR_INTERFACE::allows_antennas() const
{
    return m_allows_antennas;
}

int FITCC_RE_NETLIST_VALIDATOR_INTERFACE::get_max_fanout(const CDB_RE_NODE* node) const
{
    return rules_of(node->get_global_id()).max_fanout;
}

void FITCC_RE_NETLIST_VALIDATOR_INTERFACE::fetch_element_ahead(DEV_GLOBAL_ID gid) const
{
    // The die's element lies where it answers it, and the check asks for its kind and its edges.
    if (const DDKN_ROUTE_ELEMENT* element = m_route_info->get_route_element(gid))
        fetch_ahead(element);
}

void FITCC_RE_NETLIST_VALIDATOR_INTERFACE::fetch_fanouts_ahead(DEV_GLOBAL_ID gid) const
{
    m_route_info->fetch_fanouts(gid);
}

namespace {

// The routing must belong to the environment's own atom netlist, or the check would judge another
// design.
const CDB_RE_NETLIST* get_checked_re_netlist(const FITCC_ENV* env)
{
    INTERNAL_ASSERT(env != 0);
    const CDB_RE_NETLIST* re_netlist = env->get_chip_db_entry()->get_re_netlist();
    INTERNAL_ASSERT(re_netlist->get_associated_atom_netlist() == env->get_atom_netlist());
    return re_netlist;
}

// The reason when the routing is illegal.
std::optional<std::string> find_routing_fault(const CDB_RE_NETLIST* re_netlist,
                                              const FITCC_RE_NETLIST_VALIDATOR_INTERFACE& validator)
{
    if (std::string reason; !cdb_re_validate_re_netlist(re_netlist, &validator, &reason))
        return reason;
    return std::nullopt;
}

// The reason is printed first, since the internal error doesn't carry it.
void report_routing_fault(const std::optional<std::string>& reason)
{
    if (!reason)
        return;
    DEBUG_PRINTF("Reason: %s", reason->c_str());
    INTERNAL_ERROR("CDB_RE_NETLIST is not legal");
}

} // namespace

void fitcc_validate_re_netlist(const FITCC_ENV* env)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "Validate RE Netlist");
    const CDB_RE_NETLIST* re_netlist = get_checked_re_netlist(env);
    report_routing_fault(find_routing_fault(re_netlist, FITCC_RE_NETLIST_VALIDATOR_INTERFACE(env)));
}

FITCC_RE_NETLIST_CHECK_BESIDE::FITCC_RE_NETLIST_CHECK_BESIDE(const FITCC_ENV* env)
{
    const CDB_RE_NETLIST* re_netlist = get_checked_re_netlist(env);
    // The validator reads what it needs of the environment as it is made, on this thread.
    auto validator = std::make_shared<const FITCC_RE_NETLIST_VALIDATOR_INTERFACE>(env);
    // The task shares ownership of the validator but holds the netlist by bare pointer, so the
    // netlist must outlive the task.
    m_fault = gen_start_beside([re_netlist, validator] { return find_routing_fault(re_netlist, *validator); });
}

// Waits for a task whose result was never taken, so that it can't go on reading the netlist after
// this object is gone. The fault is then dropped unreported.
FITCC_RE_NETLIST_CHECK_BESIDE::~FITCC_RE_NETLIST_CHECK_BESIDE()
{
    if (m_fault.valid())
        m_fault.wait();
}

// Blocks until the task is done and raises its fault on the calling thread. It takes the result
// out, so call it once.
void FITCC_RE_NETLIST_CHECK_BESIDE::finish()
{
    report_routing_fault(m_fault.get());
}
