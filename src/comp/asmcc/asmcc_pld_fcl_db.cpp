/*
 * Maps routing elements to the atom ports they stand for, and uses that map to inspect, tie off
 * and trace those ports. The constructor fills the signal map from the dirt table, which needs the
 * device proxy to be in place already. Port queries run from a global id to its signal entry, from
 * the entry's uid to a BCM atom, and from there to an input of that atom. The uid-to-atom map
 * therefore has to be populated before those queries are made.
 */
#include "comp/h/asmcc_pld_fcl_db_export.h"

#include "comp/asmcc/asmcc_dirt_table.h"
#include "comp/asmcc/asmcc_routing_walk.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_views.h"

// Valid only for names that the translator knows. Generic atoms are looked up by the name itself
// and do not come through here.
DB_INPUT_PORT_TYPE ASMCC_PLD_FCL_ENTRY::get_input_port_type() const
{
    const DBS_TRANSLATOR translator;
    INTERNAL_ASSERT(translator.exists_input_port_type_by_string(m_db_portname.c_str()));
    return translator.get_input_port_type_by_string(m_db_portname.c_str());
}

ASMCC_PLD_FCL_DB_MODEL::ASMCC_PLD_FCL_DB_MODEL()
{
    // Only one model may exist at a time, because other code reaches it through the static
    // instance.
    INTERNAL_ASSERT(m_instance == NULL);
    m_instance = this;
    load_fcl_data_from_dirt();
}

ASMCC_PLD_FCL_DB_MODEL::~ASMCC_PLD_FCL_DB_MODEL()
{
    // Clears the static only if it still refers to this object, so destroying another one leaves
    // the registered instance alone.
    if (m_instance == this)
        m_instance = nullptr;
}

void ASMCC_PLD_FCL_DB_MODEL::load_fcl_data_from_dirt()
{
    const DEV_DIE_INFO* die_info = s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    const DDKN_DIE_INFO* ddkn_die_info = die_info->get_ddkn_die_info();
    INTERNAL_ASSERT(ddkn_die_info != NULL);

    for (const ASMDB_DIRT* entry :
         asmcc_get_dirt_table(ASMDB_DIRT_PLD_FCL_DB, "pld_fcl_db_dirt != NULL").get_children()) {
        const auto field = [&](ASMDB_DIRT_TYPE type) -> const ASMDB_DIRT& {
            return asmcc_get_dirt_element(*entry, type);
        };
        const DEV_GLOBAL_ID re_gid =
            ddkn_die_info->get_route_info()->get_global_id(field(ASMDB_DIRT_FCL_RE_NAME).get_string());
        // A name that resolves to something other than a routing element would give a key no
        // routing node can match, so it is stopped here.
        INTERNAL_ASSERT(ddkn_die_info->is_router_id(re_gid));
        // If the table lists the same element twice, the later entry replaces the earlier one.
        m_fcl_signal_map[re_gid] = {
            .m_bvp_uid = static_cast<uint32_t>(field(ASMDB_DIRT_FCL_BVP_UID).get_integer()),
            .m_is_input_port = field(ASMDB_DIRT_FCL_IS_INPUT).get_integer() != 0,
            .m_db_portname = field(ASMDB_DIRT_FCL_PORT_NAME).get_string(),
            .m_port_index = static_cast<uint16_t>(field(ASMDB_DIRT_FCL_PORT_INDEX).get_integer()),
        };
    }
}

// The entry must exist: callers that are unsure test fcl_signal_entry_exists() first.
ASMCC_PLD_FCL_ENTRY ASMCC_PLD_FCL_DB_MODEL::look_up_fcl_signal_entry(uint32_t re_gid) const
{
    INTERNAL_ASSERT(fcl_signal_entry_exists(re_gid));
    return m_fcl_signal_map.at(re_gid);
}

// Null means that no atom is recorded for the uid; get_atom_of_input() turns that into an internal
// error.
CDB_ATOM_NODE* ASMCC_PLD_FCL_DB_MODEL::get_bvp_bcm_atom(uint32_t uid) const
{
    const auto entry = m_bvp_uid_atom_map.find(uid);
    return entry == m_bvp_uid_atom_map.end() ? nullptr : entry->second;
}

std::vector<uint32_t> ASMCC_PLD_FCL_DB_MODEL::get_all_pld_fcl_gids_for_bvp_atom(const CDB_ATOM_NODE* atom) const
{
    // Searches the map by value, the reverse of its key, so the cost grows with the number of
    // atoms. The atom must be present.
    const auto block = std::ranges::find(m_bvp_uid_atom_map, atom, &UID_ATOM_MAP::value_type::second);
    const bool found_atom = block != m_bvp_uid_atom_map.end();
    INTERNAL_ASSERT(found_atom);

    std::vector<uint32_t> gids;
    // With the atom under uid 7 and signals 100, 200 and 300 carrying uids 7, 3 and 7, the result
    // is 100 and 300.
    for (const auto& [gid, signal] : m_fcl_signal_map)
        if (signal.m_bvp_uid == block->first)
            gids.push_back(gid);
    return gids;
}

CDB_ATOM_NODE* ASMCC_PLD_FCL_DB_MODEL::get_atom_of_input(const ASMCC_PLD_FCL_ENTRY& fcl_entry) const
{
    INTERNAL_ASSERT(fcl_entry.is_input_port());
    CDB_ATOM_NODE* bcm_atom = get_bvp_bcm_atom(fcl_entry.m_bvp_uid);
    INTERNAL_ASSERT(bcm_atom);
    INTERNAL_ASSERT(bcm_atom->is_bcm());
    return bcm_atom;
}

bool ASMCC_PLD_FCL_DB_MODEL::is_pld_port_connected_in_netlist(uint32_t re_gid) const
{
    const ASMCC_PLD_FCL_ENTRY signal = look_up_fcl_signal_entry(re_gid);
    const CDB_ATOM_NODE* atom = get_atom_of_input(signal);
    // Generic atoms name their ports by string, while the others need the name translated to a
    // port type first.
    if (atom->is_generic())
        return cdb_is_connected(
            atom->cast_to_generic()->get_input_term_by_type(signal.m_db_portname, signal.m_port_index));
    return cdb_is_connected(atom->get_input_term_by_type(signal.get_input_port_type(), signal.m_port_index));
}

void ASMCC_PLD_FCL_DB_MODEL::tieoff_pld_port_in_netlist(uint32_t re_gid, bool vcc) const
{
    const ASMCC_PLD_FCL_ENTRY signal = look_up_fcl_signal_entry(re_gid);
    CDB_ATOM_NODE* atom = get_atom_of_input(signal);
    // The tie-off has to know whether routing exists as well as the atom netlist, so the answer is
    // taken from the netlist FAQ and passed along.
    const bool with_routing = s_netlist_faq->source_netlist_contains_routing_data();
    if (atom->is_generic())
        asmcc_clu_tie_iterm_to_vcc_or_gnd(atom->cast_to_generic(), signal.m_db_portname, signal.m_port_index, vcc,
                                          with_routing);
    else
        asmcc_clu_tie_iterm_to_vcc_or_gnd(atom, signal.get_input_port_type(), signal.m_port_index, vcc, with_routing);
}

CDB_RE_NODE* ASMCC_PLD_FCL_DB_MODEL::trace_fanin(const CDB_RE_OBJECT* re_iterm) const
{
    INTERNAL_ASSERT(re_iterm != NULL);
    CDB_RE_NODE* node = re_iterm->get_source_node();
    // The step comes before the test, so the node that drives the input directly is not itself
    // checked. For an input fed by R1, then R2, then an atom, the nodes tested are R2 and the
    // atom's node.
    while (node != nullptr && !node->is_src_or_dest()) {
        node = asmcc_step_up(node);
        if (fcl_signal_entry_exists(node->get_global_id()))
            return node;
    }
    return nullptr;
}

void ASMCC_PLD_FCL_DB_MODEL::trace_fanout(const CDB_RE_OBJECT* re_oterm, std::vector<CDB_RE_NODE*>& found) const
{
    asmcc_search_fanout(re_oterm, [&](CDB_RE_NODE* node) {
        if (fcl_signal_entry_exists(node->get_global_id()))
            found.push_back(node);
        // Rejecting each node keeps the search going, so it collects all matches and not just the
        // first. Results are appended to what the caller's vector already holds, and an element
        // reached by two paths is added twice.
        return false;
    });
}
