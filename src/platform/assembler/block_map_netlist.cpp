/*
 * Records which atoms belong together in a config or a converted block, and keeps these records in
 * step with the atom netlist. U2B_TRANSLATOR merges the atoms of a content into one node and notes
 * where each input went; U2B_BCM_NETLIST stores atoms and result as an entry that is found by atom
 * id. Its vectors m_atom_ids, m_atom_info and m_bcm_info run in parallel and m_index_of_atom leads
 * into them, so their positions must stay aligned. U2B_CONFIG_DB finds configs by atom address
 * instead.
 */
#include "platform/assembler/block_map_netlist.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

#include <set>

uint32_t U2B_MAPPING_DATA::get_physical_to_logical_mapping(const U2B_PORT& physical, U2B_PORT* logical) const
{
    // Several logical ports may share a physical one: the result is their number, and `logical`
    // gets the first. It stays untouched when the result is 0.
    const auto [first, last] = m_physical_to_logical.equal_range(physical);
    if (first != last)
        *logical = first->second;
    return static_cast<uint32_t>(std::distance(first, last));
}

bool U2B_CONFIG::retrieve_atoms(U2B_ATOM_CONTENT& content) const
{
    content.m_atoms.insert(content.m_atoms.end(), m_atoms.begin(), m_atoms.end());
    return !m_atoms.empty();
}

void U2B_CONFIG_DB::add_config(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    const auto config = std::make_shared<U2B_CONFIG>(atoms);
    // All atoms leave their earlier configs before any enters the new one; in a single loop, an
    // atom listed twice would be erased from the new config on its second turn.
    for (const CDB_ATOM_NODE* atom : atoms)
        remove_entry(atom);
    for (const CDB_ATOM_NODE* atom : atoms)
        m_configs[atom] = config;
}

const U2B_CONFIG* U2B_CONFIG_DB::lookup_config(const CDB_ATOM_NODE* atom) const
{
    const auto found = m_configs.find(atom);
    return found == m_configs.end() ? nullptr : found->second.get();
}

void U2B_CONFIG_DB::remove_entry(const CDB_ATOM_NODE* atom)
{
    // Atoms share their config, which is freed with the last entry that holds it; pointers from
    // lookup_config end there.
    if (const auto entry = m_configs.extract(atom))
        std::erase(entry.mapped()->m_atoms, atom);
}

void U2B_CONFIG_DB::synch_database_to_atom_netlist(const CDB_ATOM_NETLIST& netlist)
{
    const std::set<const CDB_ATOM_NODE*> listed(netlist.begin(), netlist.end());
    // Collected first, because erasing inside the loop would invalidate its iterator.
    std::vector<const CDB_ATOM_NODE*> gone;
    for (const auto& [atom, config] : m_configs) {
        if (!listed.contains(atom))
            gone.push_back(atom);
    }
    for (const CDB_ATOM_NODE* atom : gone)
        remove_entry(atom);
}

std::unique_ptr<U2B_MAPPING_DATA>
U2B_MAPPING_DATA::filter_by_logical_atom(const std::function<bool(int atom_id)>& keeps) const
{
    auto filtered = std::make_unique<U2B_MAPPING_DATA>();
    for (const auto& [physical, logical] : m_physical_to_logical) {
        if (keeps(logical.get_atom_id()))
            filtered->add_mapping(logical, physical);
    }
    return filtered;
}

void U2B_BCM_NETLIST::cache_logical_to_physical_translation(std::unique_ptr<U2B_ATOM_CONTENT> atoms,
                                                            std::unique_ptr<U2B_BCM_CONTENT> bcm)
{
    std::vector<int>& ids = m_atom_ids.emplace_back();
    for (const CDB_ATOM_NODE* atom : atoms->m_atoms) {
        // The size before the push_back below is the position that the new entry will get.
        m_index_of_atom[atom->get_id()] = static_cast<int32_t>(m_atom_info.size());
        ids.push_back(atom->get_id());
    }
    m_atom_info.push_back(std::move(atoms));
    m_bcm_info.push_back(std::move(bcm));
}

void U2B_BCM_NETLIST::synch_to_atom_netlist(const CDB_ATOM_NETLIST& netlist)
{
    for (std::size_t i = 0; i < m_atom_info.size(); ++i) {
        if (!m_atom_info[i])
            continue;
        std::vector<CDB_ATOM_NODE*> atoms;
        std::vector<int> ids;
        // Looked up by id, as the stored pointers may lead to nodes that are gone. With ids 4, 7
        // and 9 and no node 7, the entry keeps 4 and 9, and the index loses 7.
        for (const int id : m_atom_ids[i]) {
            if (CDB_ATOM_NODE* atom = netlist.get_node_by_id(id)) {
                atoms.push_back(atom);
                ids.push_back(id);
            } else {
                m_index_of_atom.erase(id);
            }
        }
        m_atom_info[i]->m_atoms = std::move(atoms);
        m_atom_ids[i] = std::move(ids);
    }
}

std::pair<std::unique_ptr<U2B_ATOM_CONTENT>, std::unique_ptr<U2B_BCM_CONTENT>>
U2B_BCM_NETLIST::release_entry(std::size_t i)
{
    for (const int id : m_atom_ids.at(i))
        m_index_of_atom.erase(id);
    // The emptied slot stays in place, so that the positions of later entries remain right;
    // synch_to_atom_netlist skips it.
    m_atom_ids[i].clear();
    return {std::move(m_atom_info[i]), std::move(m_bcm_info[i])};
}

void U2B_BCM_NETLIST::detach_cdb_atom_node(const CDB_ATOM_NODE* atom)
{
    const auto found = m_index_of_atom.find(atom->get_id());
    if (found == m_index_of_atom.end())
        return;
    // Copied out first, since the erase below invalidates `found`.
    const auto entry = static_cast<std::size_t>(found->second);
    m_index_of_atom.erase(found);
    std::erase(m_atom_ids[entry], atom->get_id());
    if (m_atom_info[entry])
        std::erase(m_atom_info[entry]->m_atoms, atom);
}

int32_t U2B_BCM_NETLIST::get_index(int atom_id) const
{
    const auto found = m_index_of_atom.find(atom_id);
    return found == m_index_of_atom.end() ? -1 : found->second;
}

U2B_BCM_CONTENT* U2B_BCM_NETLIST::get_bcm(int atom_id) const
{
    const int32_t index = get_index(atom_id);
    return index < 0 ? nullptr : m_bcm_info[index].get();
}

// Needs at least one atom; for an empty content the factory returns no translator.
std::unique_ptr<U2B_BCM_CONTENT> U2B_TRANSLATOR::convert(const U2B_ATOM_CONTENT& content) const
{
    // Named parameters need an atom that can hold them.
    const CDB_ATOM_NODE* first = content.m_atoms.front();
    std::unique_ptr<CDB_ATOM_NODE> bcm =
        first->is_generic() ? first->clone(nullptr) : CDB_ATOM_NODE::create(CDB_ATOM_FAMILY_BCM_ENUM);
    bcm->disconnect_all_terms();

    auto converted = std::make_unique<U2B_BCM_CONTENT>();
    converted->m_mapping_data = std::make_unique<U2B_MAPPING_DATA>();
    for (const CDB_ATOM_NODE* atom : content.m_atoms) {
        for (const CGA_KEY key : atom->parameters().get_keys())
            bcm->parameters().set_value(key, *atom->parameters().find_value(key));
        // An input keeps its port type and index on the merged node. If atoms 4 and 7 both use the
        // same port, both map to one physical port, and get_physical_to_logical_mapping returns 2
        // for it.
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            converted->m_mapping_data->add_mapping({atom->get_id(), input->get_port_type(), input->get_literal_index()},
                                                   {bcm->get_id(), input->get_port_type(), input->get_literal_index()});
    }
    converted->m_bcms.push_back(bcm.release());
    return converted;
}

std::unique_ptr<U2B_TRANSLATOR> U2B_TRANSLATOR_FACTORY::get_translator(const U2B_ATOM_CONTENT& content)
{
    return content.m_atoms.empty() ? nullptr : std::make_unique<U2B_TRANSLATOR>();
}
