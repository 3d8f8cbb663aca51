#include "fitter/fitcc/incremental/fitcc_zic_rcf_filter.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/fetch_ahead.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_fanout_batch.h"
#include "platform/netlist/cdb_types.h"
#include "platform/placement/fmain_clkbuf_fix_atom_netlist.h"
#include "platform/placement/fmain_env.h"
#include "platform/project/hdb_instance_name.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <span>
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
void FITCC_ZIC_RCF_FILTER::add_name(std::string_view name, std::uint32_t id, std::size_t hash)
{
    const auto stored = [&] {
        char* text = static_cast<char*>(m_name_texts.allocate(std::max<std::size_t>(name.size(), 1), 1));
        std::memcpy(text, name.data(), name.size());
        return std::string_view(text, name.size());
    };
    forget_found_names(); // the table's entries may move
    m_rcf_names.try_emplace_made_hashed(name, hash, stored, id);
}

// A whole design's names fill a table far larger than the cache, each in a slot of its own: added as they are made,
// each waited on the memory for its slot.
void FITCC_ZIC_RCF_FILTER::let_name_wait(std::string_view name, std::uint32_t id)
{
    const std::size_t hash = NAMES::hash_of(name);
    m_rcf_names.fetch_hashed(hash);
    WAITING_NAMES& next = next_names();
    next.names.push_back({next.texts.size(), name.size(), id, hash});
    next.texts.append(name);
}

void FITCC_ZIC_RCF_FILTER::add_waiting_names(WAITING_NAMES& waiting)
{
    for (const WAITING_NAME& name : waiting.names)
        add_name(std::string_view(waiting.texts).substr(name.text_start, name.text_size), name.id, name.hash);
    waiting.texts.clear();
    waiting.names.clear();
}

void FITCC_ZIC_RCF_FILTER::end_adding_names_ahead()
{
    add_waiting_names(waiting_names());
    m_adds_ahead = false;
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
    // What waits enters the table before anything else changes it: a name that the table has keeps its first id.
    const bool adds_ahead = m_adds_ahead && !remove;
    if (!adds_ahead)
        add_waiting_names(waiting_names());
    const auto add_or_remove = [&](std::string_view name, std::uint32_t id) {
        if (remove) {
            forget_found_names();
            m_rcf_names.erase(name);
        } else if (adds_ahead)
            let_name_wait(name, id);
        else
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
    // The atom before's names enter the table while the memory brings the slots of this atom's.
    if (adds_ahead) {
        add_waiting_names(waiting_names());
        m_next_room = 1 - m_next_room;
    }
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

void FITCC_ZIC_RCF_FILTER::mark_own_nodes(CDB_ATOM_NETLIST* netlist)
{
    mark_nodes(netlist, k_filter_node_flag);
}

bool FITCC_ZIC_RCF_FILTER::build_connections(CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    if (m_rcf_names.empty())
        return true;
    mark_own_nodes(netlist);
    build_connections_of_marked(netlist);
    return true;
}

void FITCC_ZIC_RCF_FILTER::build_connections_of_marked(const CDB_ATOM_NETLIST* netlist)
{
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    if (m_rcf_names.empty())
        return;
    // A table of hundreds of thousands of connections, each added where its key's hash says: made with its room, where
    // it was laid out anew each time it doubled. The fan-outs of the kept atoms' outputs are walked a batch of outputs
    // at a time (CDB_FANOUT_BATCH), and a batch's connections added once all are found, as their slots come from the
    // memory.
    m_rcf_connections = std::make_unique<CONNECTIONS>();
    m_rcf_connections->reserve(m_nodes.size() * k_connections_per_atom);
    CDB_FANOUT_BATCH batch;
    std::vector<const CDB_ATOM_OTERM*> batched; // the outputs of the batch, in its order
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom->test_flags(k_filter_node_flag))
            continue;
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            batched.push_back(output);
            if (batch.add(*output)) {
                queue_batch_connections(batch, batched);
                batched.clear();
            }
        }
        add_clock_buffer_pair_connections(atom);
    }
    queue_batch_connections(batch, batched);
    add_queued_connections();
}

// The inputs of the outputs of a batch, and then their atoms, are asked for before any is read.
void FITCC_ZIC_RCF_FILTER::queue_batch_connections(CDB_FANOUT_BATCH& batch,
                                                   std::span<const CDB_ATOM_OTERM* const> outputs)
{
    const std::span<CDB_ATOM_ITERM* const> inputs = batch.gather();
    std::size_t first = 0;
    for (std::size_t place = 0; place < outputs.size(); ++place) {
        m_curr_src_name_id = outputs[place]->get_instance_name_id();
        const std::size_t end = batch.ends()[place];
        for (const CDB_ATOM_ITERM* input : inputs.subspan(first, end - first)) {
            const CDB_ATOM_NODE* destination = input->get_my_node();
            INTERNAL_ASSERT_TEXT(destination != nullptr, "dst_node");
            if (destination->test_flags(k_filter_node_flag))
                queue_connection(input);
        }
        first = end;
    }
    batch.clear();
    add_queued_connections();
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
void FITCC_ZIC_RCF_FILTER::add_queued_connections()
{
    for (const std::uint64_t key : m_queued_connections)
        m_rcf_connections->try_emplace(key, RCF_CONNECTION_ORDINARY);
    m_queued_connections.clear();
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
    return remove_connection(input, removes_as_wildcards());
}

bool FITCC_ZIC_RCF_FILTER::removes_as_wildcards()
{
    static const CFG_READ_ONCE<bool> use_wildcards("zic_rcf_filter_use_wildcards", true);
    return use_wildcards;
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
    m_asked_net = take_told_net(name.get());
    const bool is_translated = translate(name);
    if (is_translated)
        m_net_translation = name.get();
    const std::uint32_t* found =
        m_asked_net && !is_translated ? m_asked_net->names.front().id : m_rcf_names.find(name.get());
    m_found_net = {name.get(), found};
    return found != nullptr;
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
    const std::string_view handed = name.get();
    const bool is_translated = translate(name);
    if (m_curr_src_name_id == k_any_destination)
        return true;
    const NAME_AHEAD* told = is_translated ? nullptr : take_told_destination(handed);
    const std::uint32_t* found = told ? told->id : m_rcf_names.find(name.get());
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

// Each net told takes its next step as the nets after it are told: the net told two before is found, the texts of the
// net told before are asked for, and the slots of the names of the net told now.
void FITCC_ZIC_RCF_FILTER::fetch_net_ahead(const RCF_INTERFACE_SIGNAL_CONSTRAINT& net)
{
    using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
    const std::optional<std::size_t> home = m_rcf_names.fetch_home(net.get_name());
    if (!home)
        return; // a table without room finds nothing
    if (m_nets_told >= k_nets_to_find)
        find_ahead(net_told(m_nets_told - k_nets_to_find));
    if (m_nets_told >= 1)
        fetch_texts_ahead(net_told(m_nets_told - 1));
    NET_AHEAD& told = net_told(m_nets_told++);
    if (m_asked_net == &told)
        m_asked_net = nullptr;
    told.is_found = false;
    if (told.names.size() <= net.steps().size())
        told.names.resize(net.steps().size() + 1);
    NAME_AHEAD* next = told.names.data();
    *next++ = {net.get_name(), *home};
    for (const STEP& step : net.steps())
        if (step.is_destination() && !step.get_bool_data(STEP::ALL_DESTINATIONS) && step.has_routing_choice()) {
            const std::string_view name = step.choices().front().get_dest_instance_name();
            *next++ = {name, *m_rcf_names.fetch_home(name)};
        }
    told.count = static_cast<std::size_t>(next - told.names.data());
    // A net told that many nets ago without being asked about has left the ring.
    m_next_asked = std::max(m_next_asked, m_nets_told - std::min(m_nets_told, k_nets_ahead));
}

void FITCC_ZIC_RCF_FILTER::fetch_texts_ahead(const NET_AHEAD& net) const
{
    for (std::size_t position = 0; position < net.count; ++position)
        if (const NAMES::SLOT_VIEW entry = m_rcf_names.entry_in(net.names[position].home); entry.key)
            fetch_ahead(entry.key->data());
}

void FITCC_ZIC_RCF_FILTER::find_ahead(NET_AHEAD& net) const
{
    if (net.is_found)
        return;
    const std::span<NAME_AHEAD> names(net.names.data(), net.count);
    for (NAME_AHEAD& name : names)
        name.id = m_rcf_names.find_from(name.name, name.home);
    net.is_found = true;
    const std::uint32_t* source = names.front().id;
    if (!m_rcf_connections || !source || *source == k_any_destination)
        return;
    for (const NAME_AHEAD& destination : names.subspan(1))
        if (destination.id && *destination.id != k_any_destination)
            m_rcf_connections->fetch_home(connection_key(*source, *destination.id));
}

// Nearly always the first net that the pass has not asked about.
FITCC_ZIC_RCF_FILTER::NET_AHEAD* FITCC_ZIC_RCF_FILTER::take_told_net(std::string_view name)
{
    for (std::size_t number = m_next_asked; number < m_nets_told; ++number) {
        NET_AHEAD& net = net_told(number);
        if (!is_same_text(net.names.front().name, name))
            continue;
        find_ahead(net);
        m_next_asked = number + 1;
        m_next_destination = 1;
        return &net;
    }
    return nullptr;
}

// The pass asks about a net's destinations in the order told, but for those that it drops without asking; a
// destination not told, as when the pass asks about a copy of the net, ends the answers from what was told for the
// net.
const FITCC_ZIC_RCF_FILTER::NAME_AHEAD* FITCC_ZIC_RCF_FILTER::take_later_told_destination(std::string_view name)
{
    if (!m_asked_net || !m_asked_net->is_found)
        return nullptr;
    const std::vector<NAME_AHEAD>& names = m_asked_net->names;
    for (std::size_t position = m_next_destination; position < m_asked_net->count; ++position)
        if (is_same_text(names[position].name, name)) {
            m_next_destination = position + 1;
            return &names[position];
        }
    m_asked_net = nullptr;
    return nullptr;
}
