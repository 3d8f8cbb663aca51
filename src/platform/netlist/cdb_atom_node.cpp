/*
 * Implements an atom: its identity, its ordered terminals, and its record of the netlists that
 * list it. Edits of ids, names, terminals and connections are counted first and then stamped on
 * the netlists that they can affect, through that record. Terminals stay sorted by port, generic
 * name and index, which the binary searches rely on and insertion preserves. Ids come from one
 * counter for the process, and a new id is indexed again in each netlist that lists the atom.
 * Destruction unlinks the atom, then breaks its connections, then releases its routing node.
 */
#include "platform/netlist/cdb_atom_node.h"

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_name_mgr.h"

#include <algorithm>
#include <compare>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

// The id that the next atom gets, whichever netlist it joins.
int s_next_id = 0;

// The netlist keeps the bound of its ids one above the largest, so that the largest int is no atom's id.
constexpr int k_largest_id = std::numeric_limits<int>::max() - 1;

int take_next_id()
{
    // The last id given out is 2,147,483,646. The counter then stands at the largest int, and the
    // next call reports the error before the increment could overflow.
    if (s_next_id > k_largest_id) [[unlikely]]
        INTERNAL_ERROR("every atom id is taken");
    return s_next_id++;
}

// Not owned. The netlist's destructor resets it to null if it still points there.
CDB_ATOM_NETLIST* s_current_netlist = nullptr;

// A port without a bus index is stored as index 0, so asking for the scalar and asking for index 0
// reach the same terminal.
std::uint16_t resolve_index(std::uint16_t index)
{
    return index == CDB_SCALAR_INDEX ? 0 : index;
}

template <class PORT>
void require_terminal(const CDB_ATOM_TYPE_INFO& type, PORT port, std::uint16_t index)
{
    // A listed port of width 4 takes indexes 0 to 3. An unlisted port passes, with whatever index,
    // when the type accepts any port.
    const WYS_PORT* entry = type.find_port(port);
    if (entry ? index >= entry->width : !type.accepts_any_port)
        INTERNAL_ERROR_FMT("An atom of type {} has no terminal {}[{}]", type.name, type.get_port_name(port), index);
}

template <class TERM, class PORT>
TERM* find_first_at_port(const CDB_ATOM_TERM_LIST<TERM>& terms, PORT port)
{
    // Needs the terminals in port order. When the port has none, the search lands on the next
    // higher port or the end, hence the test of the terminal found.
    const auto place = std::ranges::lower_bound(terms, port, {}, &TERM::get_port_type);
    return place != terms.end() && (*place)->is_used_as(port) ? place->get() : nullptr;
}

template <class TERM>
void erase_term(CDB_ATOM_TERM_LIST<TERM>& terms, const TERM* term)
{
    // Searched by address, not by port. Erasing the entry destroys the terminal, so the caller's
    // pointer is dead afterwards.
    const auto place = std::ranges::find(terms, term, &std::unique_ptr<TERM>::get);
    INTERNAL_ASSERT(place != terms.end());
    terms.erase(place);
}

// VIEW carries the constness of ATOM.
template <class VIEW, class ATOM>
VIEW* view_if(bool has_view, ATOM* atom)
{
    // The cast is unchecked and relies on create_with_id having built the class that belongs to
    // the kind.
    return has_view ? static_cast<VIEW*>(atom) : nullptr;
}

} // namespace

// A new atom points at its type's default parameters instead of copying them, so the type
// information must outlive it.
CDB_ATOM_NODE::CDB_ATOM_NODE(const CDB_ATOM_TYPE_INFO& type, int id)
    : m_type(&type), m_parameters(&type.defaults), m_id(id)
{}

// The listings after the first of the atoms that have them, by the address of the atom's listings.
struct CDB_ATOM_NODE::LISTINGS::MORE_TABLE : std::unordered_map<const LISTINGS*, std::vector<LISTING>> {};

// The table lasts as long as the process, as atoms that statics hold may go after the statics of this file.
CDB_ATOM_NODE::LISTINGS::MORE_TABLE& CDB_ATOM_NODE::LISTINGS::more_table()
{
    static auto* const s_table = new MORE_TABLE();
    return *s_table;
}

CDB_ATOM_NODE::LISTINGS::~LISTINGS()
{
    // The table is keyed by address, so an entry left behind would pass to whichever listings are
    // next built at the same place.
    if (m_has_more)
        forget_more();
}

std::vector<CDB_ATOM_NODE::LISTING>& CDB_ATOM_NODE::LISTINGS::more() const
{
    // Call only while m_has_more is set: the entry is taken to exist.
    return more_table().find(this)->second;
}

void CDB_ATOM_NODE::LISTINGS::forget_more()
{
    more_table().erase(this);
    m_has_more = false;
}

std::optional<CDB_ATOM_NODE::LISTING> CDB_ATOM_NODE::LISTINGS::find(const CDB_ATOM_NETLIST* netlist) const
{
    if (empty())
        return std::nullopt;
    // The first listing is held in the atom itself, so an atom in one netlist, the plain case,
    // never touches the shared table.
    if (m_first_netlist == netlist)
        return first();
    if (!m_has_more)
        return std::nullopt;
    const std::vector<LISTING>& others = more();
    const auto found = std::ranges::find(others, netlist, &LISTING::netlist);
    return found == others.end() ? std::nullopt : std::optional(*found);
}

void CDB_ATOM_NODE::LISTINGS::push_back(const LISTING& listing)
{
    INTERNAL_ASSERT_TEXT(listing.slot < k_most_slots, "a netlist of more than 2,147,483,647 atoms");
    if (empty()) {
        m_first_netlist = listing.netlist;
        m_first_slot = listing.slot;
        return;
    }
    // Listed in A, B and C in turn, an atom holds A itself and the table holds B and C.
    more_table()[this].push_back(listing);
    m_has_more = true;
}

bool CDB_ATOM_NODE::LISTINGS::erase(const CDB_ATOM_NETLIST* netlist)
{
    if (empty())
        return false;
    if (m_first_netlist == netlist) {
        if (!m_has_more) {
            m_first_netlist = nullptr;
            m_first_slot = 0;
            return true;
        }
        std::vector<LISTING>& others = more();
        // The next listing moves up, so that the first is filled whenever there is one at all.
        // From A with B and C in the table, erasing A leaves B with C there; erasing B then leaves
        // C alone and drops the table entry. The values are copied out before the erase destroys
        // them.
        m_first_netlist = others.front().netlist;
        m_first_slot = others.front().slot;
        others.erase(others.begin());
        if (others.empty())
            forget_more();
        return true;
    }
    if (!m_has_more)
        return false;
    std::vector<LISTING>& others = more();
    const auto found = std::ranges::find(others, netlist, &LISTING::netlist);
    if (found == others.end())
        return false;
    others.erase(found);
    if (others.empty())
        forget_more();
    return true;
}

void CDB_ATOM_NODE::note_edit() const
{
    // Counted before stamping, because a stamp copies the current count; the other way round the
    // netlists would keep the count of an earlier edit.
    cdb_changes::count();
    stamp_listings();
}

void CDB_ATOM_NODE::note_identity_edit() const
{
    cdb_changes::count();
    stamp_listings();
    // What was derived for a load may rest on the id and names of its source, so the netlists of
    // the loads are stamped too, even those that do not list this atom. Several loads in one
    // netlist stamp it with the same count.
    for (const std::unique_ptr<CDB_ATOM_OTERM>& output : m_outputs)
        for (const CDB_ATOM_ITERM* load : output->fanouts())
            load->get_my_node()->stamp_listings();
}

void CDB_ATOM_NODE::note_output_identity_edit(const CDB_ATOM_OTERM& output) const
{
    cdb_changes::count();
    stamp_listings();
    // Narrower than note_identity_edit: the loads of the other outputs do not see this output's
    // name.
    for (const CDB_ATOM_ITERM* load : output.fanouts())
        load->get_my_node()->stamp_listings();
}

void CDB_ATOM_NODE::note_connection_edit(const CDB_ATOM_NODE& load, const CDB_ATOM_NODE& source)
{
    cdb_changes::count();
    // The two ends may be listed in different netlists, and the connection changes what both hold.
    load.stamp_listings();
    source.stamp_listings();
}

void CDB_ATOM_NODE::stamp_listings() const
{
    // An atom that no netlist lists stamps nothing, though its edit has been counted.
    m_listings.for_each([](const LISTING& listing) { listing.netlist->stamp_change(); });
}

CDB_ATOM_NODE::~CDB_ATOM_NODE()
{
    // Must come before the unlinking, while the listings still say which netlists to stamp.
    note_edit();
    // Each delete_node erases the listing just read, which is what ends the loop.
    while (!m_listings.empty())
        m_listings.back().netlist->delete_node(this);
    // The connections are broken while the atom stands, before its members go: the count of the edit reads the
    // listings of the atoms at both ends.
    for (const std::unique_ptr<CDB_ATOM_ITERM>& input : m_inputs)
        input->disconnect_from_source();
    for (const std::unique_ptr<CDB_ATOM_OTERM>& output : m_outputs)
        output->delete_all_fanouts();
    // At once for all of the terminals, which then find no routing node to tell one by one.
    if (m_routing_element)
        std::exchange(m_routing_element, nullptr)->as_atom_node()->forget_atom();
}

std::unique_ptr<CDB_ATOM_NODE> CDB_ATOM_NODE::create_with_id(const CDB_ATOM_TYPE_INFO& type, int id)
{
    using OWNER = std::unique_ptr<CDB_ATOM_NODE>;
    // The class chosen here must agree with the cast_to functions, which test the kind and then
    // cast without a check. A type of several of these kinds gets the class of the first that
    // matches.
    if (type.kinds[CDB_KIND_PORT])
        return OWNER(new CDB_ATOM_BOUNDARY_PORT(type, id));
    if (type.kinds[CDB_KIND_GENERIC])
        return OWNER(new CDB_ATOM_GENERIC(type, id));
    if (type.kinds[CDB_KIND_LCELL])
        return OWNER(new CDB_ATOM_DKN_LCELL(type, id));
    return OWNER(new CDB_ATOM_NODE(type, id));
}

CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_NODE::cast_to_boundary_port()
{
    return view_if<CDB_ATOM_BOUNDARY_PORT>(is_port(), this);
}

const CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_NODE::cast_to_boundary_port() const
{
    return view_if<const CDB_ATOM_BOUNDARY_PORT>(is_port(), this);
}

CDB_ATOM_GENERIC* CDB_ATOM_NODE::cast_to_generic()
{
    return view_if<CDB_ATOM_GENERIC>(is_generic(), this);
}

const CDB_ATOM_GENERIC* CDB_ATOM_NODE::cast_to_generic() const
{
    return view_if<const CDB_ATOM_GENERIC>(is_generic(), this);
}

CDB_ATOM_DKN_LCELL* CDB_ATOM_NODE::cast_to_dkn_lcell()
{
    return view_if<CDB_ATOM_DKN_LCELL>(is_lcell(), this);
}

const CDB_ATOM_DKN_LCELL* CDB_ATOM_NODE::cast_to_dkn_lcell() const
{
    return view_if<const CDB_ATOM_DKN_LCELL>(is_lcell(), this);
}

std::unique_ptr<CDB_ATOM_NODE> CDB_ATOM_NODE::create(CDB_ATOM_TYPE type, const HDB_INSTANCE_NAME* name)
{
    // The atom is in no netlist yet. Its id comes straight from the counter, whereas
    // CDB_ATOM_NETLIST::create_node first lifts the counter to the netlist's bound.
    std::unique_ptr<CDB_ATOM_NODE> atom = create_with_id(cdb_get_atom_type_info(type), take_next_id());
    atom->set_instance_name(name);
    return atom;
}

std::unique_ptr<CDB_ATOM_NODE> CDB_ATOM_NODE::clone(const HDB_INSTANCE_NAME* name) const
{
    // The copy gets its own id and the name given. It is listed nowhere and its location is not
    // carried over; the caller adds it to a netlist.
    std::unique_ptr<CDB_ATOM_NODE> copy = create(get_atom_type(), name);
    copy->m_bits = m_bits;
    copy->m_chip_entry = m_chip_entry;
    copy->m_hierarchy = m_hierarchy;
    copy->m_parameters = m_parameters;
    if (is_generic())
        copy->cast_to_generic()->m_named = cast_to_generic()->m_named;
    // The terminals come in sorted order, so each one is appended after the last without a search.
    for (const auto& input : m_inputs)
        copy->add_input(input->m_port, input->m_index, input->get_generic_name())->connect_like(*input);
    for (const auto& output : m_outputs) {
        // Outputs are copied without their fanouts: the loads stay on the original.
        CDB_ATOM_OTERM* copied = copy->add_output(output->m_port, output->m_index, output->get_generic_name());
        copied->set_invert(output->m_inverted);
        copied->set_virtual_io(output->get_virtual_io());
    }
    return copy;
}

int CDB_ATOM_NODE::get_next_id()
{
    return s_next_id;
}

// The lists follow the node's fields and its atom, and may start on the line after them.
void CDB_ATOM_NODE::fetch_routing_terms_ahead() const
{
    if (const CDB_RE_ATOM_NODE* node = static_cast<const CDB_RE_ATOM_NODE*>(m_routing_element)) {
        fetch_ahead(node);
        fetch_ahead(&node->m_inputs);
        fetch_ahead(&node->m_outputs);
    }
}

void CDB_ATOM_NODE::reset_next_id(int id)
{
    // Takes the value as it is, even a lower one, unlike set_netlist, which can only raise the
    // counter.
    s_next_id = id;
}

CDB_ATOM_NETLIST* CDB_ATOM_NODE::get_netlist()
{
    return s_current_netlist;
}

void CDB_ATOM_NODE::set_netlist(CDB_ATOM_NETLIST* netlist)
{
    s_current_netlist = netlist;
    // Keeps atoms made by create, outside the netlist, clear of the ids that the netlist has held.
    if (netlist)
        s_next_id = std::max(s_next_id, netlist->get_id_bound());
}

void CDB_ATOM_NODE::reset_id()
{
    // Stamps the netlists of the loads as well, since those read this atom's id as that of their
    // source.
    note_identity_edit();
    // Every netlist drops the atom under its old id before the id changes, as forget_id looks it
    // up by the id it has now. Only then is it indexed under the new one.
    m_listings.for_each([this](const LISTING& listing) { listing.netlist->forget_id(this); });
    m_id = take_next_id();
    m_listings.for_each([this](const LISTING& listing) { listing.netlist->index_id(this); });
}

HDB_INSTANCE_NAME* CDB_ATOM_NODE::get_instance_name() const
{
    return HDB_NAME_MGR::get_iname(m_name_id);
}

void CDB_ATOM_NODE::set_instance_name(const HDB_INSTANCE_NAME* name)
{
    set_instance_name_id(HDB_NAME_MGR::get_iname_id(name));
}

void CDB_ATOM_NODE::set_instance_name_id(HDB_NAME_ID id)
{
    // Counted even when the name stays the same, as nothing is compared.
    note_identity_edit();
    m_name_id = id;
}

std::string CDB_ATOM_NODE::get_string_hpath() const
{
    const HDB_INSTANCE_NAME* name = get_instance_name();
    return name ? name->get_short_hpath() : std::string();
}

bool CDB_ATOM_NODE::is_instance_name_unique() const
{
    // False for an unnamed atom, and false when one of its own outputs has the same name. Other
    // atoms are not looked at.
    return m_name_id != HDB_NO_NAME_ID &&
           std::ranges::none_of(m_outputs, [this](const auto& output) { return output->m_name_id == m_name_id; });
}

bool CDB_ATOM_NODE::is_core_ff() const
{
    if (is_lcell_ff())
        return true;
    if (!is_ff())
        return false;
    // The mode is a search of the atom's parameters, and most atoms are asked this many times.
    const DEV_PHYS_IMPL_ENUM mode = get_mode();
    return mode == DEV_PHYS_IMPL_LAB_FF || mode == DEV_PHYS_IMPL_UNPACKED_FF;
}

bool CDB_ATOM_NODE::is_peripheral() const
{
    // Peripheral is what remains after the logic and the core blocks are taken out, so a new kind
    // of core atom has to be added to one of these lists or it will count as peripheral.
    const bool is_logic =
        is_lcell() || is_lcell_comb() || is_lcell_hsadder() || is_core_ff() || is_mcell() || is_sexp();
    const bool is_core_block = is_ram() || is_lutram() || is_mac() || is_mac_mult() || is_mac_out();
    return is_wysiwyg() && !is_logic && !is_core_block;
}

void CDB_ATOM_NODE::set_bit(CDB_ATOM_BITS_ENUM bit, bool value)
{
    // Clearing skips the check of legality below, which applies to setting alone.
    if (!value)
        return clear_bit(bit);
    if (!bit_is_legal(bit))
        INTERNAL_ERROR_FMT("{} is not legal for an atom of type {}", id_text(bit), m_type->name);
    // The one is widened first, because a plain int could not be shifted to the bits above 31.
    m_bits |= std::uint64_t{1} << bit;
}

DEV_PHYS_IMPL_ENUM CDB_ATOM_NODE::get_mode() const
{
    return static_cast<DEV_PHYS_IMPL_ENUM>(get_or(CGA_ENUM_MODE, DEV_PHYS_IMPL_DEFAULT));
}

DEV_IO_STANDARD_ENUM CDB_ATOM_NODE::get_io_standard() const
{
    return static_cast<DEV_IO_STANDARD_ENUM>(get_or(CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_NONE));
}

// Where the terminal stands or would stand in the ordered list, and the terminal if it is there. Every terminal that a
// reader makes asks, so it is inlined where it is asked.
template <class TERM>
[[gnu::always_inline]] inline auto CDB_ATOM_NODE::find_place(const CDB_ATOM_TERM_LIST<TERM>& terms, int port,
                                                             std::uint16_t index, std::string_view generic_name)
{
    // Terminals are ordered by port, generic name and index, a terminal without a generic name first. The name is
    // looked up only where the terminal or the key has one, which most atoms' terminals and most questions have not.
    const int wanted_index = resolve_index(index);
    // Compares a terminal with the key, port first. For port 2 the order is unnamed 0, unnamed 1,
    // then those with a generic name, and after them port 3. It must match the sort in
    // swap_input_ports for terminals without names.
    const auto order = [&](const std::unique_ptr<TERM>& term) {
        if (term->m_port != port)
            return term->m_port < port ? std::strong_ordering::less : std::strong_ordering::greater;
        if (term->m_generic_name != 0 || !generic_name.empty()) {
            // A stored 0 means no name and compares as an empty string, which puts it before each
            // real name.
            const std::string_view name = term->m_generic_name != 0 ? term->get_generic_name() : std::string_view();
            if (const auto by_name = name <=> generic_name; by_name != 0)
                return by_name;
        }
        return int{term->m_index} <=> wanted_index;
    };
    // Readers mostly make an atom's terminals in their order, each after the last.
    if (terms.empty() || order(terms.back()) < 0)
        return std::pair(terms.end(), static_cast<TERM*>(nullptr));
    // The first terminal not below the key is either the one wanted or the place to insert it.
    // With ports 1 and 3 present and port 2 asked for, the place is that of port 3 and the
    // terminal is null.
    const auto place = std::ranges::partition_point(terms, [&](const auto& term) { return order(term) < 0; });
    return std::pair(place, place != terms.end() && order(*place) == 0 ? place->get() : nullptr);
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::find_input(int port, std::uint16_t index, std::string_view generic_name) const
{
    return find_place(m_inputs, port, index, generic_name).second;
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::find_output(int port, std::uint16_t index, std::string_view generic_name) const
{
    return find_place(m_outputs, port, index, generic_name).second;
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::add_input(int port, std::uint16_t index, std::string_view generic_name)
{
    // The place is good until the list next changes; counting the edit in between leaves the list
    // alone. A terminal that exists already is returned with no edit counted.
    const auto [place, found] = find_place(m_inputs, port, index, generic_name);
    if (found)
        return found;
    note_edit();
    return m_inputs.emplace(place, new CDB_ATOM_ITERM(this, port, resolve_index(index), generic_name))->get();
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::add_output(int port, std::uint16_t index, std::string_view generic_name)
{
    const auto [place, found] = find_place(m_outputs, port, index, generic_name);
    if (found)
        return found;
    note_edit();
    return m_outputs.emplace(place, new CDB_ATOM_OTERM(this, port, resolve_index(index), generic_name))->get();
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::get_input_term_by_type(DB_INPUT_PORT_TYPE port, std::uint16_t index) const
{
    // Finds terminals without a generic name only.
    return find_input(port, index, {});
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_output_term_by_type(DB_OUTPUT_PORT_TYPE port, std::uint16_t index) const
{
    return find_output(port, index, {});
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::get_any_input_term_at_type(DB_INPUT_PORT_TYPE port) const
{
    // Of several terminals at the port, this is the first in the list's order: an unnamed one
    // before a named one, then the lowest index.
    return find_first_at_port(m_inputs, port);
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_any_output_term_at_type(DB_OUTPUT_PORT_TYPE port) const
{
    return find_first_at_port(m_outputs, port);
}

CDB_ATOM_ITERM* CDB_ATOM_NODE::create_input_term(DB_INPUT_PORT_TYPE port, std::uint16_t index)
{
    // The type is checked here and not in add_input, which clone calls directly.
    require_terminal(*m_type, port, resolve_index(index));
    return add_input(port, index, {});
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::create_output_term(DB_OUTPUT_PORT_TYPE port, std::uint16_t index)
{
    require_terminal(*m_type, port, resolve_index(index));
    return add_output(port, index, {});
}

void CDB_ATOM_NODE::destroy_term(const CDB_ATOM_ITERM* input)
{
    // The edit is counted while the terminal is still in the list.
    note_edit();
    erase_term(m_inputs, input);
}

void CDB_ATOM_NODE::destroy_term(const CDB_ATOM_OTERM* output)
{
    note_edit();
    erase_term(m_outputs, output);
}

void CDB_ATOM_NODE::swap_input_ports(DB_INPUT_PORT_TYPE a, DB_INPUT_PORT_TYPE b)
{
    // Generic atoms are refused because the sort below leaves out generic names, which are part of
    // the order of their terminals.
    INTERNAL_ASSERT(implements(a) && implements(b) && !is_generic());
    note_edit();
    // Each terminal is visited once and its new port is chosen from the old one, so an input moved
    // from a to b is not moved back.
    for (const std::unique_ptr<CDB_ATOM_ITERM>& input : m_inputs)
        if (input->is_used_as(a) || input->is_used_as(b))
            input->m_port = static_cast<std::uint16_t>(input->is_used_as(a) ? b : a);
    // The new ports may break the order. Swapping ports 4 and 7 turns 4, 5, 7 into 7, 5, 4, and
    // find_place would miss terminals until it is sorted again.
    std::ranges::sort(m_inputs, {}, [](const auto& input) { return std::pair(input->m_port, input->m_index); });
}

CDB_RE_TYPE CDB_ATOM_NODE::get_cdb_re_type() const
{
    return CDB_RE_ATOM_ENUM;
}

CDB_ATOM_OTERM* CDB_ATOM_NODE::get_preferred_oterm() const
{
    // Smaller ranks win, and false sorts before true, so an output with loads beats one without,
    // whatever their ports. The place in the type's port list decides next, with unlisted ports
    // last. An unloaded output at place 0 thus loses to a loaded one at place 2; equal ranks go to
    // the first in the list.
    const auto rank = [this](const std::unique_ptr<CDB_ATOM_OTERM>& output) {
        const WYS_PORT* port = m_type->find_port(output->get_port_type());
        return std::pair(!output->has_fanout(), port ? port - m_type->ports.data() : std::ssize(m_type->ports));
    };
    return m_outputs.empty() ? nullptr : std::ranges::min_element(m_outputs, {}, rank)->get();
}

CDB_ATOM_NODE* CDB_ATOM_NODE::get_source_node(DB_INPUT_PORT_TYPE port, std::uint16_t index) const
{
    const CDB_ATOM_ITERM* input = get_input_term_by_type(port, index);
    return input ? input->get_source_node() : nullptr;
}

bool CDB_ATOM_NODE::has_registered_oterm() const
{
    return std::ranges::any_of(m_outputs, &CDB_ATOM_OTERM::is_registered);
}

bool CDB_ATOM_NODE::oterm_depends_on_iterm(const CDB_ATOM_OTERM* output, const CDB_ATOM_ITERM* input) const
{
    INTERNAL_ASSERT(output->get_my_node() == this && input->get_my_node() == this);
    // A register at either end cuts the path. Otherwise the output is taken to depend on the
    // input; the atom's function is not examined.
    return !output->is_registered() && !has_trait(input->get_port_type(), WYS_PORT::REGISTERED);
}

int CDB_ATOM_NODE::get_number_of_fanout_nodes() const
{
    int count = 0;
    // Summed by output, so a node that reads two of them is counted for each.
    for (const auto& output : m_outputs)
        count += output->get_number_of_fanout_nodes();
    return count;
}

void CDB_ATOM_NODE::disconnect_all_terms()
{
    // The terminals themselves and the atom's listings stay.
    for (const auto& input : m_inputs)
        input->disconnect_from_source();
    for (const auto& output : m_outputs)
        output->delete_all_fanouts();
}

// Of a port that the map does not list, only a terminal shows that the atom has it.
bool CDB_ATOM_NODE::implements(DB_INPUT_PORT_TYPE port) const
{
    return m_type->find_port(port) || get_any_input_term_at_type(port);
}

bool CDB_ATOM_NODE::implements(DB_OUTPUT_PORT_TYPE port) const
{
    return m_type->find_port(port) || get_any_output_term_at_type(port);
}

bool CDB_ATOM_NODE::has_trait(DB_INPUT_PORT_TYPE port, WYS_PORT::TRAIT trait) const
{
    const WYS_PORT* entry = m_type->find_port(port);
    // A port that the type does not list has no traits, so oterm_depends_on_iterm treats it as
    // unregistered.
    return entry && entry->has(trait);
}

DEV_ELEMENT_ENUM CDB_ATOM_NODE::get_default_dev_element() const
{
    if (is_ram()) {
        const int asked = get_or(CGA_ENUM_RAM_BLOCK_TYPE, CDB_RAM_BLOCK_TYPE_AUTO);
        // The target block type wins over the one asked for, which serves when no target is set.
        // If the result is AUTO, even from an explicit target, the type's own element is the
        // answer.
        const int block_type = get_or(CGA_ENUM_RAM_TARGET_BLOCK_TYPE, asked);
        if (block_type != CDB_RAM_BLOCK_TYPE_AUTO)
            return cdb_get_ram_element(static_cast<CDB_RAM_BLOCK_TYPE_ENUM>(block_type));
    }
    return m_type->element;
}

void CDB_ATOM_NODE::set_location(DEV_ELEMENT_ENUM element, std::uint32_t global_id)
{
    // No edit is counted, since places are not part of what a netlist's change count covers.
    m_location_element = element;
    m_location_index = global_id;
}
