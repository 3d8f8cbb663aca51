#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/fetch_ahead.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_types.h"
#include "platform/placement/fmain_clkbuf_fix_atom_netlist.h"
#include "platform/placement/fmain_env.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// The flag by which the filter's atoms are known while the connections are built.
constexpr std::uint32_t k_filter_node_flag = CDB_NODE_FLAG_MARKED;

// The connections that a kept atom brings, for the room of the table: its few outputs' loads, each known by two ids.
constexpr std::size_t k_connections_per_atom = 4;

} // namespace

FITCC_ZIC_RCF_FILTER::FITCC_ZIC_RCF_FILTER(const std::unordered_set<std::string>* names)
{
    if (names)
        for (const std::string& name : *names)
            add_name(name, k_any_destination);
}

// The text goes to the filter's store only for a name that the table does not have yet.
void FITCC_ZIC_RCF_FILTER::add_name(std::string_view name, std::uint32_t id)
{
    const auto stored = [&] {
        char* text = static_cast<char*>(m_name_texts.allocate(std::max<std::size_t>(name.size(), 1), 1));
        std::memcpy(text, name.data(), name.size());
        return std::string_view(text, name.size());
    };
    m_found_net = {}; // the table's entries may move
    m_rcf_names.try_emplace_made(name, stored, id);
}

// A kept atom's names are made once each, into one text that the filter keeps from name to name, and copied into the
// table's store as they are added.
std::string_view FITCC_ZIC_RCF_FILTER::name_of(const CDB_ATOM_NODE* atom)
{
    m_term_name.clear();
    if (const HDB_INSTANCE_NAME* name = atom->get_instance_name())
        name->append_short_hpath(m_term_name);
    return m_term_name;
}

std::string_view FITCC_ZIC_RCF_FILTER::name_of(const CDB_ATOM_OTERM* output)
{
    const HDB_INSTANCE_NAME* name = output->get_instance_name();
    INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
    m_term_name.clear();
    name->append_short_hpath(m_term_name);
    return m_term_name;
}

void FITCC_ZIC_RCF_FILTER::add_node_names(CDB_ATOM_NODE* atom, bool remove, std::optional<std::string_view> atom_name)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    m_nodes.push_back(atom);
    // A name that the table has keeps its first id.
    const auto add_or_remove = [&](std::string_view name, std::uint32_t id) {
        if (remove) {
            m_found_net = {};
            m_rcf_names.erase(name);
        } else
            add_name(name, id);
    };
    const HDB_NAME_ID own_id = atom->get_instance_name_id();
    for (const CDB_ATOM_OTERM* output : atom->oterms()) {
        // An output that goes by its atom's name adds what the atom's own name adds after it, with the same id.
        if (own_id != HDB_NO_NAME_ID && output->get_instance_name_id() == own_id)
            continue;
        add_or_remove(name_of(output), output->get_instance_name_id());
    }
    INTERNAL_ASSERT_TEXT(atom->get_instance_name() != nullptr, "iname");
    add_or_remove(atom_name ? *atom_name : name_of(atom), atom->get_instance_name_id());
}

bool FITCC_ZIC_RCF_FILTER::mark_nodes(CDB_ATOM_NETLIST* netlist, std::uint32_t flag)
{
    if (m_rcf_names.empty())
        return true;
    netlist->clear_all_flags(flag);
    for (CDB_ATOM_NODE* atom : m_nodes) {
        INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
        atom->set_flags(flag);
    }
    return true;
}

bool FITCC_ZIC_RCF_FILTER::build_connections(CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    if (m_rcf_names.empty())
        return true;
    mark_nodes(netlist, k_filter_node_flag);
    // A table of hundreds of thousands of connections, each added where its key's hash says: made with its room, where
    // it was laid out anew each time it doubled, and each atom's connections added once the next atom's are found, as
    // their slots come from the memory.
    m_rcf_connections = std::make_unique<CONNECTIONS>();
    m_rcf_connections->reserve(m_nodes.size() * k_connections_per_atom);
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom->test_flags(k_filter_node_flag))
            continue;
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            add_connections_from(output, output);
        add_clock_buffer_pair_connections(atom);
        add_waiting_connections();
        std::swap(m_waiting_connections, m_queued_connections);
    }
    add_waiting_connections();
    return true;
}

void FITCC_ZIC_RCF_FILTER::queue_connection(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    for (const std::uint32_t destination_id : destination_ids(atom)) {
        const std::uint64_t key = connection_key(m_curr_src_name_id, destination_id);
        m_rcf_connections->fetch_home(key);
        m_queued_connections.push_back(key);
    }
}

// A connection reached again keeps its state, and costs no entry of its own.
void FITCC_ZIC_RCF_FILTER::add_waiting_connections()
{
    for (const std::uint64_t key : m_waiting_connections)
        m_rcf_connections->try_emplace(key, RCF_CONNECTION_ORDINARY);
    m_waiting_connections.clear();
}

// Every marked fan-out of `loads`, as a connection from `source`.
void FITCC_ZIC_RCF_FILTER::add_connections_from(const CDB_ATOM_OTERM* source, const CDB_ATOM_OTERM* loads)
{
    m_curr_src_name_id = source->get_instance_name_id();
    for (const CDB_ATOM_ITERM* input : loads->fanouts()) {
        const CDB_ATOM_NODE* destination = input->get_my_node();
        INTERNAL_ASSERT_TEXT(destination != nullptr, "dst_node");
        if (destination->test_flags(k_filter_node_flag))
            queue_connection(input);
    }
}

// A clock buffer and the buffer that the family fitter paired it with stand for one another: each one's loads are
// also reached from the other.
void FITCC_ZIC_RCF_FILTER::add_clock_buffer_pair_connections(const CDB_ATOM_NODE* atom)
{
    const FMAIN_CLKBUF_FIX_ATOM_NETLIST* pairs = FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist();
    const FITCC_ENV* env = FITCC_ENV::get_env();
    if (!pairs || !env)
        return;
    int partner_id = -1;
    if (!pairs->get_partner_atom_id(atom->get_id(), &partner_id))
        return;
    const CDB_ATOM_NODE* partner = env->get_design()->get_cdb_atom_node(partner_id);
    if (!partner)
        return;
    const CDB_ATOM_OTERM* own_output = atom->get_preferred_oterm();
    const CDB_ATOM_OTERM* partner_output = partner->get_preferred_oterm();
    if (!own_output || !partner_output)
        return;
    add_connections_from(partner_output, own_output);
    add_connections_from(own_output, partner_output);
}

const std::vector<std::uint32_t>& FITCC_ZIC_RCF_FILTER::destination_ids(const CDB_ATOM_NODE* atom)
{
    std::vector<std::uint32_t>& ids = m_destination_ids;
    ids.assign(1, atom->get_instance_name_id());
    if (atom->is_ram()) {
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            ids.push_back(output->get_instance_name_id());
        return ids;
    }
    const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
    if (preferred)
        ids.push_back(preferred->get_instance_name_id());
    if (!preferred || !preferred->has_fanout())
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            if (output->has_fanout()) {
                ids.push_back(output->get_instance_name_id());
                break;
            }
    return ids;
}

// Both ids in one number, which tells each pair apart as the text "%u -> %u" would, without a text for every
// destination of every kept net.
std::uint64_t FITCC_ZIC_RCF_FILTER::connection_key(std::uint32_t source_id, std::uint32_t destination_id)
{
    return (std::uint64_t{source_id} << 32) | destination_id;
}

bool FITCC_ZIC_RCF_FILTER::add_connection(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    // A connection reached again keeps its state, and costs no entry of its own.
    for (const std::uint32_t destination_id : destination_ids(atom))
        m_rcf_connections->try_emplace(connection_key(m_curr_src_name_id, destination_id), RCF_CONNECTION_ORDINARY);
    return true;
}

bool FITCC_ZIC_RCF_FILTER::remove_connection(const CDB_ATOM_ITERM* input, bool wildcard)
{
    const CDB_ATOM_OTERM* source = input->get_source();
    INTERNAL_ASSERT_TEXT(source != nullptr, "src");
    const CDB_ATOM_NODE* atom = input->get_my_node();
    INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
    if (!m_rcf_connections)
        return true;
    for (const std::uint32_t destination_id : destination_ids(atom)) {
        const std::uint64_t key = connection_key(source->get_instance_name_id(), destination_id);
        m_rcf_connections->erase(key);
        if (wildcard)
            m_rcf_connections->try_emplace(key, RCF_CONNECTION_WILDCARD);
    }
    return true;
}

bool FITCC_ZIC_RCF_FILTER::remove_connection(const CDB_ATOM_ITERM* input)
{
    static const CFG_READ_ONCE<bool> use_wildcards("zic_rcf_filter_use_wildcards", true);
    return remove_connection(input, use_wildcards);
}

bool FITCC_ZIC_RCF_FILTER::add_translation(const std::string& old_name, const std::string& new_name)
{
    if (!m_rcf_names.find(new_name))
        return false;
    const auto existing = m_name_translations.find(old_name);
    const bool had_translation = existing != m_name_translations.end();
    if (had_translation) {
        INTERNAL_ASSERT_TEXT(existing->second.empty(), "curr_mapping.empty()");
        existing->second = new_name;
    } else {
        m_name_translations.emplace(old_name, new_name);
    }
    // A constraint that is already written under the new name is not taken a second time.
    m_name_translations.emplace(new_name, std::string());
    return had_translation;
}

bool FITCC_ZIC_RCF_FILTER::translate(RCF_FILTER_NAME& name) const
{
    if (m_name_translations.empty())
        return false;
    const auto translation = m_name_translations.find(name.get());
    if (translation == m_name_translations.end())
        return false;
    name.rename(translation->second);
    return true;
}

std::uint32_t FITCC_ZIC_RCF_FILTER::get_name_id(const std::string& name) const
{
    const std::uint32_t* found = m_rcf_names.find(name);
    return found ? *found : k_any_destination;
}

bool FITCC_ZIC_RCF_FILTER::keep_net(RCF_FILTER_NAME& name)
{
    m_net_translation.reset();
    if (translate(name))
        m_net_translation = name.get();
    m_found_net = {name.get(), m_rcf_names.find(name.get())};
    return m_found_net.id != nullptr;
}

// The view is the text that keep_net searched for only while nothing renames it in between, as the library asks
// accept_src right after keep_net kept the net; a rejected net leaves nothing to take up.
const std::uint32_t* FITCC_ZIC_RCF_FILTER::find_source_name(std::string_view name)
{
    const FOUND_NET found = std::exchange(m_found_net, {});
    if (found.id && found.name.data() == name.data() && found.name.size() == name.size())
        return found.id;
    return m_rcf_names.find(name);
}

bool FITCC_ZIC_RCF_FILTER::accept_src(RCF_FILTER_NAME& name)
{
    // The library asks of a net's source by the name that keep_net rewrote: that name is translated already, and
    // translating it again would blank it, as the new name of a translation stands for a constraint written under it.
    const bool is_translated = m_net_translation && *m_net_translation == name.get();
    m_net_translation.reset();
    if (!is_translated)
        translate(name);
    const std::uint32_t* found = find_source_name(name.get());
    m_curr_src_name_id = found ? *found : k_any_destination;
    return found != nullptr;
}

bool FITCC_ZIC_RCF_FILTER::accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state)
{
    translate(name);
    if (m_curr_src_name_id == k_any_destination)
        return true;
    const std::uint32_t* found = m_rcf_names.find(name.get());
    if (!found)
        return false;
    if (*found == k_any_destination)
        return true;
    if (!m_rcf_connections)
        return false;
    const RCF_FILTER_CONNECTION_STATE* connection = m_rcf_connections->find(connection_key(m_curr_src_name_id, *found));
    if (!connection)
        return false;
    if (state)
        *state = *connection;
    return true;
}

// Two steps, a net apart. The slots where the searches for the names of the net told now begin are asked for. Those
// of the net told before lie in the cache by now, and the entries there, nearly always its names' own, tell the texts
// that the searches will compare and the connections that accept_dst will look up, which are asked for in turn.
void FITCC_ZIC_RCF_FILTER::fetch_net_ahead(const RCF_INTERFACE_SIGNAL_CONSTRAINT& net)
{
    using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
    fetch_connections_ahead();
    m_slots_ahead.clear();
    const auto fetch_name = [&](std::string_view name) {
        if (const std::optional<std::size_t> slot = m_rcf_names.fetch_home(name))
            m_slots_ahead.push_back(*slot);
    };
    fetch_name(net.get_name());
    if (m_slots_ahead.empty())
        return;
    for (const STEP& step : net.steps())
        if (step.is_destination() && !step.get_bool_data(STEP::ALL_DESTINATIONS) && step.has_routing_choice())
            fetch_name(step.choices().front().get_dest_instance_name());
}

void FITCC_ZIC_RCF_FILTER::fetch_connections_ahead() const
{
    if (m_slots_ahead.empty())
        return;
    const auto fetch_text = [](const NAMES::SLOT_VIEW& entry) {
        if (entry.key)
            fetch_ahead(entry.key->data());
    };
    const NAMES::SLOT_VIEW source = m_rcf_names.entry_in(m_slots_ahead.front());
    fetch_text(source);
    const std::uint32_t source_id = source.value ? *source.value : k_any_destination;
    for (auto slot = m_slots_ahead.begin() + 1; slot != m_slots_ahead.end(); ++slot) {
        const NAMES::SLOT_VIEW destination = m_rcf_names.entry_in(*slot);
        fetch_text(destination);
        if (m_rcf_connections && source_id != k_any_destination && destination.value &&
            *destination.value != k_any_destination)
            m_rcf_connections->fetch_home(connection_key(source_id, *destination.value));
    }
}
