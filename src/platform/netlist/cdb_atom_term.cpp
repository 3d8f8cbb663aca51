#include "platform/netlist/cdb_atom_term.h"

#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_name_mgr.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

// The port names of generic atoms, so that a terminal need hold only a number. Number 0 is the empty name.
class PORT_NAME_TABLE {
public:
    static PORT_NAME_TABLE& instance()
    {
        static PORT_NAME_TABLE s_table;
        return s_table;
    }

    const std::string& get_name(std::uint16_t number) const { return m_names[number]; }
    std::size_t size() const { return m_names.size() - 1; }

    bool can_intern(std::string_view name) const
    {
        return name.empty() || m_numbers.contains(name) || m_names.size() <= CDB_ATOM_TERM::MAX_GENERIC_NAMES;
    }

    std::uint16_t intern(std::string_view name)
    {
        if (name.empty())
            return 0;
        if (const auto found = m_numbers.find(name); found != m_numbers.end())
            return found->second;
        INTERNAL_ASSERT(can_intern(name));
        const auto number = static_cast<std::uint16_t>(m_names.size());
        m_numbers.emplace(m_names.emplace_back(name), number);
        return number;
    }

private:
    std::deque<std::string> m_names{""};
    GEN_STRING_MAP<std::uint16_t> m_numbers;
};

// A clock reaches most of a design, whose atoms' ids lie close together, so each atom takes the place of its id in a
// table as it is met, where sorting the atoms of all its loads grew faster than the design. Nothing where the loads are
// too few or their ids too far apart for that to pay, or where two atoms share an id, as those of two netlists can.
std::optional<int> count_loads_by_id(const CDB_ATOM_OTERM& output)
{
    constexpr std::uint32_t k_fewest_loads = 1024;
    constexpr std::size_t k_ids_per_load = 16;
    const auto loads = static_cast<std::uint32_t>(output.get_number_of_fanout());
    if (loads < k_fewest_loads)
        return std::nullopt;
    const auto [lowest, highest] = std::ranges::minmax(
        output.fanouts(), std::less(), [](const CDB_ATOM_ITERM* input) { return input->get_my_node()->get_id(); });
    const int first_id = lowest->get_my_node()->get_id();
    const auto span = static_cast<std::size_t>(highest->get_my_node()->get_id() - first_id) + 1;
    if (span / k_ids_per_load > loads)
        return std::nullopt;
    std::vector<const CDB_ATOM_NODE*> atom_of_id(span);
    int count = 0;
    for (const CDB_ATOM_ITERM* input : output.fanouts()) {
        const CDB_ATOM_NODE* atom = input->get_my_node();
        const CDB_ATOM_NODE*& place = atom_of_id[static_cast<std::size_t>(atom->get_id() - first_id)];
        if (place && place != atom)
            return std::nullopt;
        count += place == nullptr;
        place = atom;
    }
    return count;
}

// The names of the inputs that have one, by the input. The table lasts as long as the process, as terminals of atoms
// that statics hold may go after the statics of this file.
std::unordered_map<const CDB_ATOM_ITERM*, HDB_NAME_ID>& names_of_inputs()
{
    static auto* const s_names = new std::unordered_map<const CDB_ATOM_ITERM*, HDB_NAME_ID>();
    return *s_names;
}

} // namespace

// Only the terminals of generic atoms have names, so most terminals pass the table by.
std::uint16_t CDB_ATOM_TERM::intern_generic_name(std::string_view name)
{
    return PORT_NAME_TABLE::instance().intern(name);
}

bool CDB_ATOM_TERM::can_name_generic_port(std::string_view name)
{
    return PORT_NAME_TABLE::instance().can_intern(name);
}

std::size_t CDB_ATOM_TERM::count_generic_names()
{
    return PORT_NAME_TABLE::instance().size();
}

// The routing terminal outlives this one when only the atom's terminal is deleted; an atom destroyed whole has told
// its routing node already.
CDB_ATOM_TERM::~CDB_ATOM_TERM()
{
    for (const bool is_input : {true, false})
        if (CDB_RE_OBJECT* term = find_routing_term(is_input)) {
            static_cast<CDB_RE_ATOM_TERM*>(term)->m_atom_term = nullptr;
            return;
        }
}

CDB_RE_OBJECT* CDB_ATOM_TERM::find_routing_term(bool is_input) const
{
    const CDB_RE_NODE* node = m_node->get_routing_element();
    if (!node)
        return nullptr;
    for (CDB_RE_OBJECT* term : is_input ? node->iterms() : node->oterms())
        if (static_cast<const CDB_RE_ATOM_TERM*>(term)->m_atom_term == this)
            return term;
    return nullptr;
}

const std::string& CDB_ATOM_TERM::get_generic_name() const
{
    return PORT_NAME_TABLE::instance().get_name(m_generic_name);
}

HDB_INSTANCE_NAME* CDB_ATOM_TERM::get_instance_name() const
{
    return HDB_NAME_MGR::get_iname(get_instance_name_id());
}

void CDB_ATOM_TERM::set_instance_name(const HDB_INSTANCE_NAME* name)
{
    set_instance_name_id(HDB_NAME_MGR::get_iname_id(name));
}

std::string CDB_ATOM_TERM::get_string_hpath() const
{
    const HDB_INSTANCE_NAME* name = get_instance_name();
    return name ? name->get_short_hpath() : std::string();
}

CDB_ATOM_ITERM::~CDB_ATOM_ITERM()
{
    disconnect_from_source();
    if (m_has_name_aside)
        names_of_inputs().erase(this);
}

HDB_NAME_ID CDB_ATOM_ITERM::get_name_aside() const
{
    return names_of_inputs().find(this)->second;
}

void CDB_ATOM_ITERM::set_instance_name_id(HDB_NAME_ID id)
{
    get_my_node()->note_edit();
    if (id != HDB_NO_NAME_ID)
        names_of_inputs()[this] = id;
    else if (m_has_name_aside)
        names_of_inputs().erase(this);
    m_has_name_aside = id != HDB_NO_NAME_ID;
}

std::string CDB_ATOM_ITERM::get_wysiwyg_port_name() const
{
    return std::string(get_wysiwyg_port_name_view());
}

std::string_view CDB_ATOM_ITERM::get_wysiwyg_port_name_view() const
{
    return m_generic_name != 0 ? get_generic_name() : m_node->get_type_info().get_port_name_view(get_port_type());
}

CDB_ATOM_NODE* CDB_ATOM_ITERM::get_source_node() const
{
    return m_source ? m_source->get_my_node() : nullptr;
}

[[gnu::always_inline]] inline void CDB_ATOM_ITERM::leave_source()
{
    (m_previous_fanout ? m_previous_fanout->m_next_fanout : m_source->m_first_fanout) = m_next_fanout;
    (m_next_fanout ? m_next_fanout->m_previous_fanout : m_source->m_last_fanout) = m_previous_fanout;
    --m_source->m_fanout_count;
    m_source = nullptr;
    m_previous_fanout = m_next_fanout = nullptr;
}

// Both ends of the list are linked alike, the side that the input goes to with nothing beyond it.
[[gnu::always_inline]] inline void CDB_ATOM_ITERM::join_source(CDB_ATOM_OTERM* source, bool as_last)
{
    m_tie = OPEN;
    if (m_source)
        leave_source();
    m_source = source;
    m_previous_fanout = as_last ? source->m_last_fanout : nullptr;
    m_next_fanout = as_last ? nullptr : source->m_first_fanout;
    (m_previous_fanout ? m_previous_fanout->m_next_fanout : source->m_first_fanout) = this;
    (m_next_fanout ? m_next_fanout->m_previous_fanout : source->m_last_fanout) = this;
    ++source->m_fanout_count;
}

// The edit of the old source's connection is counted too, as disconnect_from_source() counts it.
[[gnu::always_inline]] inline void CDB_ATOM_ITERM::link_to(CDB_ATOM_OTERM* source, bool as_last)
{
    INTERNAL_ASSERT(source != nullptr);
    CDB_ATOM_NODE::note_connection_edit(*get_my_node(), *source->get_my_node());
    if (m_source)
        CDB_ATOM_NODE::note_connection_edit(*get_my_node(), *m_source->get_my_node());
    join_source(source, as_last);
}

void CDB_ATOM_ITERM::link_in_read(CDB_ATOM_OTERM* source, bool as_last)
{
    INTERNAL_ASSERT(source != nullptr);
    join_source(source, as_last);
}

void CDB_ATOM_ITERM::insert_fanin(CDB_ATOM_OTERM* source)
{
    link_to(source, true);
}

void CDB_ATOM_ITERM::insert_first_fanin(CDB_ATOM_OTERM* source)
{
    link_to(source, false);
}

void CDB_ATOM_ITERM::disconnect_from_source(CONNECT_STATE state)
{
    m_tie = state;
    if (!m_source)
        return;
    CDB_ATOM_NODE::note_connection_edit(*get_my_node(), *m_source->get_my_node());
    leave_source();
}

void CDB_ATOM_ITERM::connect_like(const CDB_ATOM_ITERM& other)
{
    if (other.m_source)
        insert_fanin(other.m_source);
    else
        disconnect_from_source(other.m_tie);
    m_inverted = other.m_inverted;
    m_global = other.m_global;
    set_delay_chain(other.m_chain_type, other.m_chain_index, other.m_chain_is_users);
}

void CDB_ATOM_ITERM::set_delay_chain(DB_DELAY_CHAIN_TYPE type, int index, bool chosen_by_user)
{
    INTERNAL_ASSERT(index >= 0 && index <= k_max_delay_chain_index);
    m_chain_type = type;
    m_chain_index = index & k_max_delay_chain_index;
    m_chain_is_users = chosen_by_user;
}

CDB_ATOM_OTERM::~CDB_ATOM_OTERM()
{
    delete_all_fanouts();
}

void CDB_ATOM_OTERM::set_instance_name_id(HDB_NAME_ID id)
{
    m_node->note_output_identity_edit(*this);
    m_name_id = id;
}

std::string CDB_ATOM_OTERM::get_wysiwyg_port_name() const
{
    return std::string(get_wysiwyg_port_name_view());
}

std::string_view CDB_ATOM_OTERM::get_wysiwyg_port_name_view() const
{
    return m_generic_name != 0 ? get_generic_name() : m_node->get_type_info().get_port_name_view(get_port_type());
}

bool CDB_ATOM_OTERM::is_registered() const
{
    const WYS_PORT* port = m_node->get_type_info().find_port(get_port_type());
    return port ? port->has(WYS_PORT::REGISTERED) : is_used_as(DB_REG_OUT);
}

int CDB_ATOM_OTERM::get_number_of_fanout_nodes() const
{
    // Most outputs have a few loads, which are told apart without a buffer on the heap.
    constexpr int few_loads = 8;
    if (m_fanout_count <= few_loads) {
        std::array<const CDB_ATOM_NODE*, few_loads> atoms{};
        const auto first = atoms.begin();
        auto end = first;
        for (const CDB_ATOM_ITERM* input : fanouts())
            if (std::find(first, end, input->get_my_node()) == end)
                *end++ = input->get_my_node();
        return static_cast<int>(end - first);
    }
    if (const std::optional<int> count = count_loads_by_id(*this); count)
        return *count;
    std::vector<const CDB_ATOM_NODE*> atoms;
    atoms.reserve(m_fanout_count);
    for (const CDB_ATOM_ITERM* input : fanouts())
        atoms.push_back(input->get_my_node());
    std::ranges::sort(atoms);
    return static_cast<int>(std::unique(atoms.begin(), atoms.end()) - atoms.begin());
}

void CDB_ATOM_OTERM::delete_fanout(CDB_ATOM_ITERM* input, CDB_ATOM_ITERM::CONNECT_STATE state)
{
    INTERNAL_ASSERT(input->get_source() == this);
    input->disconnect_from_source(state);
}

void CDB_ATOM_OTERM::delete_all_fanouts(CDB_ATOM_ITERM::CONNECT_STATE state)
{
    while (m_first_fanout)
        m_first_fanout->disconnect_from_source(state);
}

void CDB_ATOM_OTERM::adopt_fanouts(CDB_ATOM_OTERM* other, bool invert)
{
    INTERNAL_ASSERT(other != nullptr && other != this);
    for (CDB_ATOM_ITERM* input : other->fanouts()) {
        input->insert_fanin(this);
        if (invert)
            input->invert();
    }
}
