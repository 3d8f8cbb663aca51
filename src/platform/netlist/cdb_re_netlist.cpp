/*
 * Builds and edits a graph of routing nodes whose terminals point at each other: an input holds
 * its one source, an output its fan-outs. A route grows from the driving atom's terminal through
 * appended elements to the terminals of driven atoms. The netlist owns the nodes and the nodes
 * their terminals, but links are plain pointers, so whatever cuts or destroys one end must also
 * update the other. Each node stores its slot in the netlist's vector, which the input numbering
 * relies on, so slots are renewed when nodes leave or move.
 */
#include "platform/netlist/cdb_re_netlist.h"

#include "platform/base/fetch_ahead.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

void CDB_RE_OBJECT_LIST::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // The capacity has 28 bits beside the four owner bits, so the most is 268435455; one more
    // would wrap to 0 in the field.
    INTERNAL_ASSERT_TEXT(capacity <= k_max_capacity, "a list of routing objects cannot hold that many");
    auto* array = static_cast<CDB_RE_OBJECT**>(CDB_OBJECT_POOL::allocate(bytes_of(capacity)));
    // The copy and the release both read the old m_capacity, which tells whether the objects lie
    // in place or in an array, so the members change only afterwards.
    std::copy_n(data(), m_size, array);
    release_array();
    m_storage.many = array;
    m_capacity = static_cast<std::uint32_t>(capacity);
}

void CDB_RE_OBJECT_LIST::grow()
{
    // Capacities run 1, 2, 4 and so on. A full list at the limit asks for one more than allowed,
    // so that the assertion in reserve() reports it.
    reserve(m_size == k_max_capacity ? std::size_t{k_max_capacity} + 1
                                     : std::min(std::size_t{m_capacity} * 2, std::size_t{k_max_capacity}));
}

void CDB_RE_OBJECT_LIST::erase(const CDB_RE_OBJECT* object)
{
    CDB_RE_OBJECT** first = data();
    CDB_RE_OBJECT** last = std::remove(first, first + m_size, object);
    m_size = static_cast<std::uint32_t>(last - first);
}

CDB_RE_OBJECT::CDB_RE_OBJECT(bool is_input, bool of_atom_node)
{
    m_links.set_owner_bits((is_input ? k_input_bit : 0) | (of_atom_node ? k_of_atom_node_bit : 0));
}

CDB_RE_ATOM_TERM::CDB_RE_ATOM_TERM(CDB_RE_NODE* node, bool is_input, CDB_ATOM_TERM* atom_term)
    : CDB_RE_OBJECT(is_input, true), m_node(node), m_atom_term(atom_term)
{}

CDB_RE_ATOM_TERM::~CDB_RE_ATOM_TERM() = default;

CDB_RE_OBJECT::~CDB_RE_OBJECT()
{
    // Either kind unhooks the other end, so that no neighbour keeps a pointer to a dead terminal:
    // an input leaves its source's fan-outs, and an output makes its inputs forget it.
    if (is_input())
        remove_fanin();
    else
        for (CDB_RE_OBJECT* input : m_links)
            input->drop_source();
}

CDB_ATOM_TERM* CDB_RE_OBJECT::get_atom_term() const
{
    // The owner bit stands in for a virtual type: the CDB_RE_ATOM_TERM constructor sets it, and
    // only then is the downcast valid.
    return is_of_atom_node() ? static_cast<const CDB_RE_ATOM_TERM*>(this)->m_atom_term : nullptr;
}

CDB_ATOM_ITERM* CDB_RE_OBJECT::get_equivalent_atom_iterm() const
{
    return is_input() ? static_cast<CDB_ATOM_ITERM*>(get_atom_term()) : nullptr;
}

CDB_ATOM_OTERM* CDB_RE_OBJECT::get_equivalent_atom_oterm() const
{
    return is_input() ? nullptr : static_cast<CDB_ATOM_OTERM*>(get_atom_term());
}

int CDB_RE_OBJECT::get_index() const
{
    const CDB_ATOM_TERM* atom_term = get_atom_term();
    return atom_term ? atom_term->get_literal_index() : 0;
}

void CDB_RE_OBJECT::insert_fanin(CDB_RE_OBJECT* source)
{
    INTERNAL_ASSERT(source != nullptr && !source->is_input() && is_input());
    // Leaving the old source also clears a tie. Reconnecting to the same source moves the input to
    // the end of its fan-outs.
    remove_fanin();
    m_links.push_back(source);
    source->m_links.push_back(this);
}

void CDB_RE_OBJECT::insert_first_fanin(CDB_RE_OBJECT* source)
{
    INTERNAL_ASSERT(source != nullptr && !source->is_input() && is_input() && m_links.empty());
    if (get_tie() != TIE::NONE)
        set_tie(TIE::NONE);
    m_links.push_back(source);
    source->m_links.push_back(this);
}

void CDB_RE_OBJECT::set_tie(TIE tie)
{
    INTERNAL_ASSERT(is_input());
    // Only the two tie bits change. An input of an atom's node has bits 0x9; tied to VCC, which is
    // 2, it gains 2 shifted by 1, or 0x4, and holds 0xD.
    m_links.set_owner_bits((m_links.get_owner_bits() & ~k_tie_bits) | (static_cast<std::uint32_t>(tie) << k_tie_shift));
}

void CDB_RE_OBJECT::tie_to(TIE tie)
{
    set_tie(tie);
    // Both ends are cut here. Finding the input among the source's fan-outs takes time in
    // proportion to their number, which clear_all_data() avoids.
    if (CDB_RE_OBJECT* source = get_source()) {
        source->m_links.erase(this);
        drop_source();
    }
}

CDB_RE_ATOM_NODE::CDB_RE_ATOM_NODE(CDB_RE_TYPE type, CDB_ATOM_NODE* atom)
    : CDB_RE_NODE(type, CDB_NO_LOCATION, true), m_atom(atom)
{
    if (atom)
        link(atom, this);
}

void CDB_RE_ATOM_NODE::forget_atom()
{
    m_atom = nullptr;
    for (const CDB_RE_OBJECT_LIST* terms : {&m_outputs, &m_inputs})
        for (CDB_RE_OBJECT* term : *terms)
            static_cast<CDB_RE_ATOM_TERM*>(term)->m_atom_term = nullptr;
}

CDB_RE_ATOM_NODE::~CDB_RE_ATOM_NODE()
{
    // Otherwise the atom would keep a pointer to a freed node. After forget_atom() there is no
    // atom left to tell.
    if (m_atom)
        link(m_atom, nullptr);
    for (const CDB_RE_OBJECT_LIST* terms : {&m_outputs, &m_inputs})
        for (const CDB_RE_OBJECT* term : *terms)
            delete static_cast<const CDB_RE_ATOM_TERM*>(term);
}

CDB_RE_NODE::~CDB_RE_NODE() = default;

void CDB_RE_NODE::link(CDB_ATOM_NODE* atom, CDB_RE_NODE* node)
{
    atom->m_routing_element = node;
}

void CDB_RE_NODE::operator delete(CDB_RE_NODE* node, std::destroying_delete_t)
{
    // The kind must be read while the node is alive, as it picks the destructor and the size to
    // release; there is no virtual destructor to do so.
    if (CDB_RE_ATOM_NODE* atom_node = node->as_atom_node()) {
        atom_node->~CDB_RE_ATOM_NODE();
        CDB_OBJECT_POOL::release(atom_node, sizeof(CDB_RE_ATOM_NODE));
    } else {
        // The cast also moves the pointer back to the start of the block, as the two terminals lie
        // in front of the node.
        auto* element = static_cast<CDB_RE_ELEMENT*>(node);
        element->~CDB_RE_ELEMENT();
        CDB_OBJECT_POOL::release(element, sizeof(CDB_RE_ELEMENT));
    }
}

CDB_RE_OBJECT* CDB_RE_ATOM_NODE::add_term(bool is_input, CDB_ATOM_TERM* atom_term)
{
    auto* term = new CDB_RE_ATOM_TERM(this, is_input, atom_term);
    (is_input ? m_inputs : m_outputs).push_back(term);
    return term;
}

std::string CDB_RE_NODE::get_string_type_name() const
{
    constexpr std::string_view suffix = "_ENUM";
    const std::string name = id_text(m_type, "CDB_RE_");
    return name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : name;
}

std::uint32_t CDB_RE_NODE::get_global_id() const
{
    const CDB_ATOM_NODE* atom = get_atom();
    return atom ? atom->get_location_index() : m_global_id;
}

void CDB_RE_NODE::fetch_atom_ahead() const
{
    if (const CDB_ATOM_NODE* atom = get_atom())
        ::fetch_ahead(&atom->m_location_index);
}

CDB_RE_OBJECT* CDB_RE_NODE::get_input_term_by_type(DB_INPUT_PORT_TYPE port, std::uint16_t index) const
{
    const CDB_ATOM_NODE* atom = get_atom();
    const CDB_ATOM_ITERM* input = atom ? atom->get_input_term_by_type(port, index) : nullptr;
    return input ? input->get_equivalent_re_iterm() : nullptr;
}

CDB_RE_OBJECT* CDB_RE_NODE::get_output_term_by_type(DB_OUTPUT_PORT_TYPE port, std::uint16_t index) const
{
    const CDB_ATOM_NODE* atom = get_atom();
    const CDB_ATOM_OTERM* output = atom ? atom->get_output_term_by_type(port, index) : nullptr;
    return output ? output->get_equivalent_re_oterm() : nullptr;
}

CDB_RE_NODE* CDB_RE_NETLIST::get_or_create_atom_node(CDB_ATOM_NODE* atom, CDB_RE_TYPE type)
{
    if (CDB_RE_NODE* node = atom->get_routing_element())
        return node;
    return append(new CDB_RE_ATOM_NODE(type, atom));
}

CDB_RE_OBJECT* CDB_RE_NETLIST::get_or_create_term(CDB_ATOM_OTERM* output)
{
    if (CDB_RE_OBJECT* term = output->get_equivalent_re_oterm())
        return term;
    return get_or_create_atom_node(output->get_my_node())->as_atom_node()->add_term(false, output);
}

CDB_RE_OBJECT* CDB_RE_NETLIST::get_or_create_term(CDB_ATOM_ITERM* input)
{
    return get_or_create_atom_node(input->get_my_node())->get_or_create_term(input);
}

CDB_RE_OBJECT* CDB_RE_NODE::get_or_create_term(CDB_ATOM_ITERM* input)
{
    CDB_RE_ATOM_NODE* node = as_atom_node();
    INTERNAL_ASSERT(node && input->get_my_node() == node->m_atom);
    if (CDB_RE_OBJECT* term = input->get_equivalent_re_iterm())
        return term;
    return create_term(input);
}

CDB_RE_OBJECT* CDB_RE_NODE::create_term(CDB_ATOM_ITERM* input)
{
    CDB_RE_ATOM_NODE* node = as_atom_node();
    INTERNAL_ASSERT(node && input->get_my_node() == node->m_atom);
    CDB_RE_OBJECT* term = node->add_term(true, input);
    // A terminal for a constant input starts tied, so it counts as connected without a source.
    if (input->is_vcc_or_gnd())
        term->tie_to(input->is_vcc() ? CDB_RE_OBJECT::TIE::VCC : CDB_RE_OBJECT::TIE::GND);
    return term;
}

// The node of an atom takes room for all of the atom's inputs with its first: a routing written afresh connects nearly
// every input, so the list is made once where it grew a few times.
void CDB_RE_NETLIST::connect_new(CDB_RE_OBJECT* source, CDB_ATOM_ITERM* input)
{
    CDB_ATOM_NODE* atom = input->get_my_node();
    CDB_RE_NODE* node = get_or_create_atom_node(atom);
    if (CDB_RE_ATOM_NODE* atom_node = node->as_atom_node(); atom_node && atom_node->m_inputs.empty())
        atom_node->m_inputs.reserve(atom->iterms().size());
    // create_term() does not look for an existing terminal, so a second call for the same input
    // would give it two.
    node->create_term(input)->insert_first_fanin(source);
}

CDB_RE_NODE* CDB_RE_NETLIST::add_element(CDB_RE_TYPE type, std::uint32_t global_id, CDB_RE_OBJECT* source)
{
    CDB_RE_NODE* node = append(new CDB_RE_ELEMENT(type, global_id));
    if (source)
        node->get_single_iterm()->insert_first_fanin(source);
    return node;
}

void CDB_RE_NETLIST::delete_nodes(const std::vector<CDB_RE_NODE*>& nodes)
{
    const std::unordered_set<const CDB_RE_NODE*> doomed(nodes.begin(), nodes.end());
    // Destroying a node unhooks its terminals from the nodes that remain, so the order of deletion
    // does not matter.
    std::erase_if(m_nodes, [&doomed](const auto& node) { return doomed.contains(node.get()); });
    // The keys are compared, not followed, since their nodes are gone by now.
    std::erase_if(m_physical_paths, [&doomed](const auto& entry) { return doomed.contains(entry.first); });
    renumber();
}

void CDB_RE_NETLIST::take_nodes(CDB_RE_NETLIST& from, const std::vector<CDB_RE_NODE*>& nodes)
{
    std::unordered_map<const CDB_RE_NODE*, std::unique_ptr<CDB_RE_NODE>*> owners;
    for (std::unique_ptr<CDB_RE_NODE>& node : from.m_nodes)
        owners[node.get()] = &node;
    // Extracting the entry makes a node listed twice move once, and a node that the other netlist
    // does not own is passed over.
    for (const CDB_RE_NODE* node : nodes)
        if (const auto owner = owners.extract(node)) {
            m_nodes.push_back(std::move(*owner.mapped()));
            if (auto path = from.m_physical_paths.extract(node))
                m_physical_paths.insert(std::move(path));
        }
    // Moved nodes left null pointers behind, which must go before renumber() follows every
    // pointer.
    std::erase(from.m_nodes, nullptr);
    renumber();
    from.renumber();
}

void CDB_RE_NETLIST::clear_all_data()
{
    // Cutting the connections from their outputs spares each input the search through its driver's fan-outs.
    for (const auto& node : m_nodes)
        for (CDB_RE_OBJECT* output : node->oterms()) {
            for (CDB_RE_OBJECT* input : output->m_links)
                input->drop_source();
            // Without this, the output's destructor would call inputs that may have been destroyed
            // already, since they no longer remove themselves from its list.
            output->m_links.clear();
        }
    m_nodes.clear();
    m_physical_paths.clear();
}

std::span<const CDB_RE_PHYSICAL_PATH_SEGMENT> CDB_RE_NETLIST::get_physical_path(const CDB_RE_NODE* node) const
{
    const auto path = m_physical_paths.find(node);
    return path == m_physical_paths.end() ? std::span<const CDB_RE_PHYSICAL_PATH_SEGMENT>() : path->second;
}

void CDB_RE_NETLIST::set_physical_path(const CDB_RE_NODE* node, std::vector<CDB_RE_PHYSICAL_PATH_SEGMENT> path)
{
    if (path.empty())
        m_physical_paths.erase(node);
    else
        m_physical_paths.insert_or_assign(node, std::move(path));
}

CDB_RE_NODE* CDB_RE_NETLIST::append(CDB_RE_NODE* node)
{
    node->m_slot = static_cast<std::uint32_t>(m_nodes.size());
    return m_nodes.emplace_back(node).get();
}

void CDB_RE_NETLIST::renumber()
{
    for (std::size_t slot = 0; slot < m_nodes.size(); ++slot)
        m_nodes[slot]->m_slot = static_cast<std::uint32_t>(slot);
}

CDB_RE_INPUT_NUMBERING::CDB_RE_INPUT_NUMBERING(const CDB_RE_NETLIST& netlist)
{
    // Nodes with 1, 3 and 1 inputs get the first numbers 0, 1 and 4, and size() is then 5.
    m_nodes.reserve(netlist.m_nodes.size());
    for (const auto& node : netlist.m_nodes)
        number_next(node.get());
}

int CDB_RE_INPUT_NUMBERING::number_of(const CDB_RE_OBJECT* input) const
{
    if (!input || !input->is_input())
        return -1;
    const CDB_RE_NODE* node = input->get_my_node();
    const int first = first_number_of(node);
    if (first < 0)
        return -1;
    const CDB_RE_NODE::TERM_RANGE inputs = node->iterms();
    std::size_t place = 0;
    // A lone input is at place 0, so routing elements skip the search. The third input of a node
    // whose first number is 1 gets 1 + 2 = 3.
    if (inputs.size() != 1)
        while (place < inputs.size() && inputs[place] != input)
            ++place;
    return first + static_cast<int>(place);
}

int CDB_RE_INPUT_NUMBERING::first_number_of(const CDB_RE_NODE* node) const
{
    // A node appended since the numbering was made lies at a slot that has no number yet, and one taken from another
    // netlist at a slot that another node had.
    if (node->m_slot >= m_nodes.size() || m_nodes[node->m_slot].node != node)
        return -1;
    return m_nodes[node->m_slot].first_input;
}

void CDB_RE_INPUT_NUMBERING::fetch_ahead(const CDB_RE_OBJECT* input) const
{
    const CDB_RE_NODE* node = input->get_my_node();
    if (node->m_slot < m_nodes.size())
        ::fetch_ahead(&m_nodes[node->m_slot]);
    // The inputs of the node of an atom lie in a list of their own, which number_of searches.
    if (const CDB_RE_ATOM_NODE* atom_node = node->as_atom_node())
        ::fetch_ahead(atom_node->m_inputs.view().data());
}

void CDB_RE_NETLIST::clear_all_flags(std::uint32_t mask)
{
    for (const auto& node : m_nodes)
        node->clear_flags(mask);
}

int CDB_RE_NETLIST::get_implicit_leim_index(const CDB_ATOM_ITERM* input) const
{
    const CDB_RE_OBJECT* term = input->get_equivalent_re_iterm();
    const CDB_RE_NODE* driver = term ? term->get_source_node() : nullptr;
    // A constant or unrouted input has no driving node, and a LEIM node in the route makes the
    // multiplexer explicit; neither case has an implicit index.
    if (!driver || driver->get_re_type() == CDB_RE_LEIM_ENUM)
        return -1;
    // The index is the port's distance from DB_DATA_A, so DB_DATA_A itself gives 0; other ports
    // and other kinds of atom give -1.
    const bool is_lut_input = input->get_port_type() >= DB_DATA_A && input->get_port_type() <= DB_DATA_G;
    return input->get_my_node()->is_lcell_comb() && is_lut_input ? input->get_port_type() - DB_DATA_A : -1;
}

std::vector<CDB_RE_NODE*> cdb_re_get_net_elements(const CDB_ATOM_OTERM* output)
{
    std::vector<CDB_RE_NODE*> elements;
    const auto add_driven_elements = [&elements](const CDB_RE_OBJECT* driver) {
        for (const CDB_RE_OBJECT* input : driver->fanouts())
            if (input->get_my_node()->is_routing_resource())
                elements.push_back(input->get_my_node());
    };
    if (const CDB_RE_OBJECT* root = output->get_equivalent_re_oterm())
        add_driven_elements(root);
    // The vector serves as its own queue: if the root drives a and b, and a drives c, the order is
    // a, b, c. An element has one input and so one driver, which is why it is added only once. The
    // loop goes by index because appending may move the storage.
    for (std::size_t next = 0; next < elements.size(); ++next)
        add_driven_elements(elements[next]->get_single_oterm());
    return elements;
}
