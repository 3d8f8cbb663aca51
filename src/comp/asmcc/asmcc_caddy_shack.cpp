/*
 * Stores caddies by block type and block index, finds them again by index, gid or name, and passes
 * settings through them to their target atoms. add_caddy has to come first, since the setting
 * streams and the queries search what it stored. Bit and polarity settings collect in the caddies,
 * while parameter and signal configuration settings are applied to the atoms as they are read.
 * configure_target_atoms later writes the collected data to the atoms. clean_house calls it and
 * then moves those atoms into a fresh netlist that replaces the old one.
 */
#include "comp/h/asmcc_caddy_export.h"

#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_rpi_export.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

constexpr size_t k_bytes_per_word = 4;
// Rounds an image's length up to whole digits: 10 bits count as (10 + 3) / 4 = 3.
constexpr uint32_t k_bits_per_hex_digit = 4;

// Stops when the atom is not set, so callers can use the result without a check of their own.
const CDB_ATOM_NODE* require_target_atom(const ASMCC_ATOM_CADDY& caddy)
{
    const CDB_ATOM_NODE* target_atom = caddy.get_target_atom();
    INTERNAL_ASSERT(target_atom != NULL);
    return target_atom;
}

uint32_t get_target_gid(const ASMCC_ATOM_CADDY& caddy)
{
    return require_target_atom(caddy)->get_location_index();
}

std::string get_target_name(const ASMCC_ATOM_CADDY& caddy)
{
    const CDB_ATOM_NODE* target_atom = require_target_atom(caddy);
    INTERNAL_ASSERT_TEXT(target_atom->get_instance_name() != nullptr, "iname != NULL");
    return target_atom->get_string_hpath();
}

// The lowest block index whose caddy has the key. The type's look-up table is built when it is missing.
template <class KEY, class TABLES, class CADDY_MAPS>
uint32_t find_index(TABLES& tables, const CADDY_MAPS& caddy_maps, ASMDB_ARCH_GROUP_BLOCK_TYPE type, const KEY& key,
                    KEY (*key_of)(const ASMCC_ATOM_CADDY&))
{
    // A type without caddies is answered here, before try_emplace could leave an empty table
    // behind for it.
    const auto caddies = caddy_maps.find(type);
    if (caddies == caddy_maps.end())
        return ASMCC_CADDY_SHACK_BASE::NO_INDEX;
    // A table is built at the first search and reused until add_caddy erases it. Its keys are read
    // from the atoms at that moment, so a gid or name that changes afterwards goes unnoticed.
    const auto [table, is_new] = tables.try_emplace(type);
    // try_emplace keeps the first index of a repeated key: if blocks 2 and 5 share a gid, the
    // table holds 2.
    if (is_new)
        for (const auto& [index, caddy] : caddies->second)
            table->second.try_emplace(key_of(*caddy), index);
    const auto found = table->second.find(key);
    return found == table->second.end() ? ASMCC_CADDY_SHACK_BASE::NO_INDEX : found->second;
}

[[noreturn]] void report_missing_atom(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index)
{
    INTERNAL_ERROR(stl_sprintf("Atom not found for block type: %s at index %d", asmdb_get_debug_string(type).c_str(),
                               static_cast<int>(index)));
}

// Only the returned answer counts. The size is there because the call asks for somewhere to put
// it.
bool records_registered_outputs(const CDB_ATOM_NODE* atom)
{
    int size = 0;
    return ASM_MODEL::s_cga_interface->size_of_oterm_vec(atom, CGA_OTERM_VEC_REGOUT_OTERMS, &size);
}

// Little-endian, and padded with zeros.
std::vector<uint32_t> pack_words(std::span<const uint8_t> bytes)
{
    // Rounds up to whole words and starts them at zero, since the loop only sets bits: 5 bytes
    // need (5 + 3) / 4 = 2 words.
    std::vector<uint32_t> words((bytes.size() + k_bytes_per_word - 1) / k_bytes_per_word);
    // The bytes 11 22 33 44 55 (hexadecimal) become 0x44332211 and 0x00000055. Widening to
    // uint32_t before the shift keeps a high byte from running into the sign bit of an int.
    for (size_t i = 0; i < bytes.size(); ++i)
        words[i / k_bytes_per_word] |= uint32_t{bytes[i]} << 8 * (i % k_bytes_per_word);
    return words;
}

// The caddy must have a target atom, because it is used here unchecked. configure_target_atoms
// skips caddies without one.
void write_image_to_atom(const ASMCC_ATOM_CADDY* caddy, bool bcm_uses_bits)
{
    CDB_ATOM_NODE* atom = caddy->get_target_atom();
    const PGMIO_BITFIELD& image = *caddy->get_bitfield()->get_pgmio_bitfield();
    const uint32_t cram_bit_size = image.get_bit_size();
    // A logical atom carries no configuration image, so it gets no words, and a caddy that
    // collected bits for one is an error.
    if (atom->is_logical())
        return INTERNAL_ASSERT(cram_bit_size == 0);

    std::vector<uint32_t> words = pack_words(image.get_bytes(PGMIO_AREA::CRAM));
    if (atom->is_bcm()) {
        // Signal configuration that still waits in the caddy would be missing from the atom, so
        // the queue has to be empty by now.
        INTERNAL_ASSERT(caddy->cached_signal_config_queue_is_empty());
        atom->set(CGA_BOOL_WRITE_BCM_USING_BITS, bcm_uses_bits);
    } else {
        // A physical atom's words follow the length of its image in hexadecimal digits.
        words.insert(words.begin(), (cram_bit_size + k_bits_per_hex_digit - 1) / k_bits_per_hex_digit);
    }
    atom->set(CGA_UINT_VEC_CONFIGURATION_WORDS, std::move(words));
}

// The output that was registered last comes first.
void write_registered_outputs(ASMCC_ATOM_CADDY& caddy)
{
    // A null list means that none was created for this block, which is treated like an empty one.
    std::vector<CDB_ATOM_OTERM*>* oterms = caddy.get_registered_oterm_list();
    if (oterms == nullptr || oterms->empty())
        return;
    const CGA_INTERFACE* s_cga_interface = ASM_MODEL::s_cga_interface;
    CDB_ATOM_NODE* target_atom = caddy.get_target_atom();
    // The size is fixed before the loop, because the loop empties the list it is taken from.
    s_cga_interface->init_oterm_vec(target_atom, CGA_OTERM_VEC_REGOUT_OTERMS, static_cast<int>(oterms->size()));
    // Outputs registered as A, B, C land as C at 0, B at 1 and A at 2. The caddy's list is empty
    // afterwards, so a second call writes nothing.
    for (int index = 0; !oterms->empty(); ++index, oterms->pop_back()) {
        const CDB_ATOM_OTERM* oterm = oterms->back();
        INTERNAL_ASSERT(s_cga_interface->set_oterm_vec_data(target_atom, CGA_OTERM_VEC_REGOUT_OTERMS, index, oterm));
    }
}

// Gathers pointers and leaves the netlist alone, so that clean_house can move the nodes later in
// one go.
std::vector<CDB_RE_NODE*> list_routing_elements(const CDB_RE_NETLIST& routing)
{
    std::vector<CDB_RE_NODE*> elements;
    for (CDB_RE_NODE* node : routing.nodes())
        if (node->is_routing_resource())
            elements.push_back(node);
    return elements;
}

} // namespace

ASMCC_CADDY_SHACK_BASE::ASMCC_CADDY_SHACK_BASE()
{
    // The shack constructed last is the one that the shared pointer names.
    s_caddy_shack = this;
}

// Takes ownership of the caddy. The returned pointer is for use only and stays valid while the map
// holds the entry.
ASMCC_ATOM_CADDY* ASMCC_CADDY_SHACK_BASE::add_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type,
                                                    std::unique_ptr<ASMCC_ATOM_CADDY> caddy)
{
    // Both look-up tables of the type would lack the new caddy, so they are dropped and built anew
    // by the next search.
    m_index_by_gid.erase(type);
    m_index_by_name.erase(type);
    // The subscripts create an empty slot when the block is new. A slot that is already filled
    // means that two caddies claim the same type and index.
    std::unique_ptr<ASMCC_ATOM_CADDY>& slot = m_block_caddy_map[type][caddy->get_block_index()];
    INTERNAL_ASSERT_TEXT(slot == nullptr, "The block already has a caddy");
    slot = std::move(caddy);
    return slot.get();
}

// Answers null both for an unknown type and for an unknown index. Callers that must tell the two
// apart look the type up again.
ASMCC_ATOM_CADDY* ASMCC_CADDY_SHACK_BASE::find_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const
{
    const auto caddies = m_block_caddy_map.find(type);
    if (caddies == m_block_caddy_map.end())
        return nullptr;
    const auto caddy = caddies->second.find(index);
    return caddy == caddies->second.end() ? nullptr : caddy->second.get();
}

ASMCC_ATOM_CADDY& ASMCC_CADDY_SHACK_BASE::get_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const
{
    if (ASMCC_ATOM_CADDY* caddy = find_caddy(type, index))
        return *caddy;
    // The search has failed already. This test only decides whether the message blames the type or
    // the index.
    if (!m_block_caddy_map.contains(type))
        INTERNAL_ERROR("Block type not found: " + asmdb_get_debug_string(type));
    INTERNAL_ERROR_FMT("Block not found: {}, Index: {}", asmdb_get_debug_string(type), index);
}

// Like get_caddy, but a missing type or block fails an assertion instead of producing a message
// that names it.
ASMCC_ATOM_CADDY& ASMCC_CADDY_SHACK_BASE::get_caddy_for_oterms(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const
{
    const auto iter = m_block_caddy_map.find(type);
    INTERNAL_ASSERT(iter != m_block_caddy_map.end());
    const CADDY_MAP& caddy_map = iter->second;
    const auto iter2 = caddy_map.find(index);
    INTERNAL_ASSERT(iter2 != caddy_map.end());
    return *iter2->second;
}

// Null has two causes, no caddy or a caddy without an atom, and both are treated alike. With
// may_be_missing false the result is never null, because report_missing_atom does not return.
CDB_ATOM_NODE* ASMCC_CADDY_SHACK_BASE::get_target_atom(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index,
                                                       bool may_be_missing) const
{
    const ASMCC_ATOM_CADDY* caddy = find_caddy(type, index);
    CDB_ATOM_NODE* atom = caddy != nullptr ? caddy->get_target_atom() : nullptr;
    if (atom == nullptr && !may_be_missing)
        report_missing_atom(type, index);
    return atom;
}

CDB_ATOM_NODE* ASMCC_CADDY_SHACK_BASE::get_target_atom_by_gid(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t gid) const
{
    const uint32_t index = get_index_for_gid(type, gid);
    // An unknown gid is an ordinary answer here, not an error. A known one must lead to an atom,
    // since the table took the gid from that atom.
    return index == NO_INDEX ? nullptr : get_target_atom(type, index, false);
}

CDB_ATOM_NODE* ASMCC_CADDY_SHACK_BASE::get_target_atom_by_gid(uint32_t gid) const
{
    // The first type with a match wins. The search builds the gid table of each type it passes, so
    // the atoms of those types must be set by then.
    for (const auto& [type, caddies] : m_block_caddy_map)
        if (CDB_ATOM_NODE* atom = get_target_atom_by_gid(type, gid))
            return atom;
    return nullptr;
}

uint32_t ASMCC_CADDY_SHACK_BASE::get_index_for_gid(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t gid) const
{
    // The method is const, yet the first search for a type fills the shared table of gids.
    return find_index(m_index_by_gid, m_block_caddy_map, type, gid, get_target_gid);
}

uint32_t ASMCC_CADDY_SHACK_BASE::get_index_for_name(ASMDB_ARCH_GROUP_BLOCK_TYPE type, const std::string* name) const
{
    // The name is dereferenced at once, so it must not be null. It has to match the target atom's
    // text exactly, including case.
    return find_index(m_index_by_name, m_block_caddy_map, type, *name, get_target_name);
}

const ASM_BITFIELD* ASMCC_CADDY_SHACK_BASE::get_bitfield(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const
{
    return get_caddy(type, index).get_bitfield();
}

void ASMCC_CADDY_SHACK_BASE::get_phys_atom_name(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index,
                                                std::string& name) const
{
    name = get_target_name(get_caddy(type, index));
}

void ASMCC_CADDY_SHACK_BASE::get_all_valid_indexes_for_block_type(ASMDB_ARCH_GROUP_BLOCK_TYPE type,
                                                                  std::vector<uint32_t>& index_list) const
{
    // Indices are appended, so leftovers from an earlier call would mix with them. An unknown type
    // leaves the list empty and is no error.
    INTERNAL_ASSERT(index_list.empty());
    if (const auto caddies = m_block_caddy_map.find(type); caddies != m_block_caddy_map.end())
        for (const auto& [index, caddy] : caddies->second)
            index_list.push_back(index);
}

void ASMCC_CADDY_SHACK_BASE::get_bcm_atom_caddy_map(std::map<CDB_ATOM_NODE*, ASMCC_ATOM_CADDY*>& map) const
{
    map.clear();
    // Caddies of all types are entered, whatever kind of atom they have. Those without an atom
    // share the null key, where the last one visited stays.
    for (const auto& [type, caddies] : m_block_caddy_map)
        for (const auto& [index, caddy] : caddies)
            map[caddy->get_target_atom()] = caddy.get();
}

void ASMCC_CADDY_SHACK_BASE::register_exporting_caddy(const CDB_ATOM_NODE* atom, ASMCC_ATOM_CADDY* caddy)
{
    INTERNAL_ASSERT(atom->is_bcm());
    // The map keeps a plain pointer under the atom's id and does not own the caddy. Registering
    // the same atom again replaces the earlier entry.
    m_exporting_caddies[atom->get_id()] = caddy;
}

// The atom must have been registered before a signal setting reaches one of its outputs, because a
// missing entry fails here.
ASMCC_ATOM_CADDY* ASMCC_CADDY_SHACK_BASE::find_exporting_caddy(const CDB_ATOM_NODE* atom) const
{
    const auto entry = m_exporting_caddies.find(atom->get_id());
    ASMCC_ATOM_CADDY* found_caddy = entry == m_exporting_caddies.end() ? nullptr : entry->second;
    INTERNAL_ASSERT(found_caddy != NULL);
    return found_caddy;
}

void ASMCC_CADDY_SHACK_BASE::set_bits(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index,
                                      std::vector<DB_BIT_SETTING>& bits, bool silent, bool ignore_missing)
{
    // ignore_missing excuses an unknown type as well as an unknown index. Otherwise the message
    // tells which of the two is missing.
    if (ASMCC_ATOM_CADDY* caddy = find_caddy(type, index))
        caddy->set_bits(bits, silent);
    else if (!ignore_missing)
        INTERNAL_ERROR((m_block_caddy_map.contains(type) ? "Block not found: " : "Block type not found: ") +
                       asmdb_get_debug_string(type));
}

void ASMCC_CADDY_SHACK_BASE::set_param_stream(ASMDB_SETTING_STREAMS& streams)
{
    // Settings are taken from the back, so the last one is applied first, and the caller's list is
    // empty at the end. The reference stays valid because the entry is popped only after its use.
    for (auto& settings = streams.block_parameter_settings; !settings.empty(); settings.pop_back()) {
        const ASMDB_BLOCK_PARAMETER_SETTING& setting = settings.back();
        // An optional setting for an absent block yields null and is skipped. A required one ends
        // in an error.
        CDB_ATOM_NODE* atom = get_target_atom(setting.block_type, setting.block_index, setting.is_optional);
        if (atom != nullptr && !atom->is_logical())
            ASMCC_ATOM_CADDY::apply_param_setting_to_atom(atom, setting, s_cga_interface);
    }
}

void ASMCC_CADDY_SHACK_BASE::set_block_signal_stream(ASMDB_SETTING_STREAMS& streams, bool silent)
{
    // The walk from the back matters when two settings name the same open input: the one nearer
    // the end makes the default tie, and the one before it replaces that tie.
    for (auto& settings = streams.block_signal_settings; !settings.empty(); settings.pop_back()) {
        const ASMDB_BLOCK_SIGNAL_SETTING& setting = settings.back();
        CDB_ATOM_NODE* atom = get_target_atom(setting.block_type, setting.block_index, false);
        // No null check is needed, since the call above demands an atom.
        if (atom->is_logical())
            continue;
        // Configuration acts on the atom now, whereas polarity is handed to the caddy, to be
        // downloaded when configure_target_atoms runs.
        if (setting.signal_data_type == ASMDB_BLOCK_SIGNAL_CONFIG_DATA)
            ASMCC_ATOM_CADDY::apply_signal_config_setting_to_atom(atom, setting, silent, this, s_fullchip_bitfield);
        else if (setting.signal_data_type == ASMDB_BLOCK_SIGNAL_POLARITY_DATA)
            apply_signal_polarity_setting_to_caddy(setting.block_type, setting.block_index, setting);
        else
            INTERNAL_ERROR("Unexpected data type");
    }
}

void ASMCC_CADDY_SHACK_BASE::apply_signal_polarity_setting_to_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index,
                                                                    const ASMDB_BLOCK_SIGNAL_SETTING& setting)
{
    ASMCC_ATOM_CADDY* found_caddy = find_caddy(type, index);
    INTERNAL_ASSERT(found_caddy);
    // With the automatic RPI netlist enabled the setting is dropped here and nothing is cached.
    if (!ASMCC_RPI_BIT_DB_MODEL::is_auto_rpi_netlist_enabled())
        found_caddy->cache_signal_polarity_setting_for_atom(setting);
}

void ASMCC_CADDY_SHACK_BASE::create_registered_oterm_list(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE type,
                                                          uint32_t index)
{
    if (records_registered_outputs(atom))
        get_caddy_for_oterms(type, index).create_registered_oterm_list();
}

void ASMCC_CADDY_SHACK_BASE::add_oterm_to_registered_list(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm,
                                                          DB_OUTPUT_PORT_TYPE port_type,
                                                          DB_OUTPUT_PORT_TYPE physical_port_type,
                                                          uint16_t literal_index)
{
    // The output passed in must really be of the stated port type, even when the lines below then
    // ignore it.
    INTERNAL_ASSERT(oterm->is_used_as(port_type));
    if (!records_registered_outputs(atom) || !oterm->is_registered())
        return;
    // The given atom serves only to find the block at its location. That location must be in the
    // map.
    const auto block_iter = m_gid_to_block_map.find(atom->get_location_index());
    INTERNAL_ASSERT(block_iter != m_gid_to_block_map.end());
    const auto [type, index] = block_iter->second;
    ASMCC_ATOM_CADDY& caddy = get_caddy_for_oterms(type, index);
    // What goes on the list is the target atom's own output, found by the physical port type and
    // index, not the output passed in.
    CDB_ATOM_OTERM* phy_oterm = require_target_atom(caddy)->get_output_term_by_type(physical_port_type, literal_index);
    INTERNAL_ASSERT(phy_oterm != NULL);
    caddy.add_oterm_to_registered_list(phy_oterm);
}

void ASMCC_CADDY_SHACK_BASE::clear_out_all_set_arrays()
{
    for (const auto& [type, caddies] : m_block_caddy_map)
        for (const auto& [index, caddy] : caddies)
            caddy->get_bitfield()->clear_set_arrays();
}

void ASMCC_CADDY_SHACK_BASE::download_cached_signal_config_defaults_from_caddies_to_atoms(
    ASM_BITFIELD* fullchip_bitfield)
{
    for (const auto& [type, caddies] : m_block_caddy_map)
        for (const auto& [index, caddy] : caddies)
            caddy->download_cached_signal_config_defaults_to_atom(this, fullchip_bitfield);
}

// Completes each target atom and answers them all.
std::vector<CDB_ATOM_NODE*> ASMCC_CADDY_SHACK_BASE::configure_target_atoms()
{
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const auto& [type, caddies] : m_block_caddy_map) {
        for (const auto& [index, caddy] : caddies) {
            CDB_ATOM_NODE* atom = caddy->get_target_atom();
            // A caddy without a target atom has nothing to write to and is left out of the result.
            if (atom == nullptr)
                continue;
            // A pin must be an input, an output or bidirectional before anything is written to it.
            if (atom->is_pin() && !atom->is_input() && !atom->is_output() && !atom->is_bidir())
                INTERNAL_ERROR("Illegal pin mode");
            // The second argument affects BCM atoms alone; the other kinds ignore it.
            write_image_to_atom(caddy.get(), s_netlist_faq->bcm_should_be_written_out_using_bits(type));
            caddy->download_cached_signal_polarity_data_to_atom();
            write_registered_outputs(*caddy);
            atoms.push_back(atom);
        }
    }
    return atoms;
}

void ASMCC_CADDY_SHACK_BASE::clean_house()
{
    // This is a reference to the chip's own netlist, so the moves below change the chip directly.
    CDB_RE_NETLIST& routing = *s_chip->get_re_netlist();
    std::vector<CDB_RE_NODE*> kept_nodes;
    // Without routing data in the source, only the routing elements of the kept atoms survive.
    if (s_netlist_faq->source_netlist_contains_routing_data())
        kept_nodes = list_routing_elements(routing);

    auto atoms = std::make_unique<CDB_ATOM_NETLIST>();
    for (CDB_ATOM_NODE* atom : configure_target_atoms()) {
        // The atom must leave the old netlist before the new one takes it, or it would go down
        // with the old one when that is replaced.
        s_chip->get_atom_netlist()->delete_node(atom);
        atoms->add_node(atom);
        if (atom->get_routing_element() != nullptr)
            kept_nodes.push_back(atom->get_routing_element());
    }
    // Purged atoms are deleted while the old netlist is still in place.
    for (; !m_purge_list.empty(); m_purge_list.pop_back())
        CDB_ATOM_NODE::delete_node(m_purge_list.back());

    // Replacing the atom netlist destroys whatever is left of the old atoms and of their routing.
    CDB_RE_NETLIST kept_routing;
    // The kept nodes wait in a local netlist while the atoms are exchanged, out of reach of that
    // destruction.
    kept_routing.take_nodes(routing, kept_nodes);
    CDB_ATOM_NODE::set_netlist(s_chip->set_atom_netlist(std::move(atoms)));
    // The same list brings the nodes back. Any left behind would end with the local netlist when
    // this method returns.
    routing.take_nodes(kept_routing, kept_nodes);
}
