/*
 * Decides whether atom inputs are inverted, both when settings are written and when they are read
 * back from a bitfield. Two tables loaded from dirt support this: one gives the atom type, port
 * and bus index for an arch group's index, the other maps a bit address to a routing element. When
 * writing, the arch group takes its port from the first table and selects its mux from the
 * polarity of that input. When reading, the second table and the PLD FCL model lead from each bit
 * to a BCM atom, whose caddy receives the polarity.
 */
#include "comp/h/asmcc_rpi_export.h"

#include "comp/asmcc/asmcc_dirt_table.h"
#include "comp/h/asmcc_caddy_export.h"
#include "comp/h/asmcc_pld_fcl_db_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

ASMCC_RPI_CACHE_ENTRY read_cache_entry(const ASMDB_DIRT& entry)
{
    const char* atom_type_str =
        asmcc_get_dirt_element(entry, ASMDB_DIRT_RPI_ATOM_TYPE, "rpi_atom_type_dirt != NULL").get_string().c_str();
    const char* port_type_str =
        asmcc_get_dirt_element(entry, ASMDB_DIRT_RPI_PORT_TYPE, "rpi_port_type_dirt != NULL").get_string().c_str();
    const int32_t bus_index =
        asmcc_get_dirt_element(entry, ASMDB_DIRT_RPI_BUS_INDEX, "rpi_port_bus_index != NULL").get_integer();

    const DBS_TRANSLATOR translator;
    // Both names are checked before translation, so an entry with an unknown port or atom type
    // stops the load.
    INTERNAL_ASSERT(translator.exists_input_port_type_by_string(port_type_str));
    INTERNAL_ASSERT(translator.exists_atom_type_by_string(atom_type_str));
    return {translator.get_atom_type_by_string(atom_type_str), translator.get_input_port_type_by_string(port_type_str),
            bus_index};
}

} // namespace

ASMCC_RPI_CACHE_MODEL::ASMCC_RPI_CACHE_MODEL()
{
    INTERNAL_ASSERT(m_instance == NULL);
    m_instance = this;
    // With the bypass on, the map stays empty and every later lookup trips its assertion, so no
    // simple RPI arch group can then be constructed.
    if (!cfg_is_on("asm_bypass_rpi_loading"))
        load_rpi_cache_from_dirt();
}

ASMCC_RPI_CACHE_MODEL::~ASMCC_RPI_CACHE_MODEL()
{
    if (m_instance == this)
        m_instance = nullptr;
}

void ASMCC_RPI_CACHE_MODEL::load_rpi_cache_from_dirt()
{
    // The first entry for an index wins, as emplace leaves an existing key alone.
    for (const ASMDB_DIRT* entry : asmcc_get_dirt_table(ASMDB_DIRT_RPI_CACHE, "rpi_cache != NULL").get_children())
        m_rpi_cache_map.emplace(entry->get_index(), read_cache_entry(*entry));
}

void ASMCC_RPI_CACHE_MODEL::find_rpi_cache_entry(int32_t index, CDB_ATOM_TYPE& atom_type, DB_INPUT_PORT_TYPE& port_type,
                                                 int32_t& bus_index) const
{
    const auto entry = m_rpi_cache_map.find(index);
    // Checked before anything is written, so the output arguments are set together or not at all.
    INTERNAL_ASSERT_TEXT(entry != m_rpi_cache_map.end(), "Missing rpi cache index");
    atom_type = entry->second.m_atom_type;
    port_type = entry->second.m_port_type;
    bus_index = entry->second.m_bus_index;
}

ASMCC_RPI_BIT_DB_MODEL::ASMCC_RPI_BIT_DB_MODEL()
{
    INTERNAL_ASSERT(m_instance == NULL);
    m_instance = this;
    load_rpi_bit_from_dirt();
}

ASMCC_RPI_BIT_DB_MODEL::~ASMCC_RPI_BIT_DB_MODEL()
{
    if (m_instance == this)
        m_instance = nullptr;
}

void ASMCC_RPI_BIT_DB_MODEL::load_rpi_bit_from_dirt()
{
    for (const ASMDB_DIRT* entry :
         asmcc_get_dirt_table(ASMDB_DIRT_RPI_BIT_DB, "rpi_bit_db_dirt != NULL").get_children()) {
        const uint32_t gid = asmcc_get_dirt_element(*entry, ASMDB_DIRT_RPI_RE_GID).get_gid(0);
        // Unlike the cache above, a repeated address takes the element of its last entry.
        m_rpi_bit_map[asmcc_get_dirt_element(*entry, ASMDB_DIRT_RPI_BIT_ADDRESS).get_integer()] = gid;
    }
}

uint32_t ASMCC_RPI_BIT_DB_MODEL::lookup_gid_for_rpi_bit(int32_t address) const
{
    const auto entry = m_rpi_bit_map.find(address);
    // An address that is not an RPI bit gives the illegal id instead of an error.
    return entry == m_rpi_bit_map.end() ? DEV_ILLEGAL_GLOBAL_ID : entry->second;
}

void ASMCC_RPI_BIT_DB_MODEL::extract_rpi_bits_to_caddy_shack(const ASM_BITFIELD* bitfield,
                                                             ASMCC_CADDY_SHACK_BASE* caddy_shack) const
{
    INTERNAL_ASSERT(caddy_shack);
    std::map<CDB_ATOM_NODE*, ASMCC_ATOM_CADDY*> caddies;
    caddy_shack->get_bcm_atom_caddy_map(caddies);
    // The PLD FCL model must have been created by now, as it supplies the ports behind the bits.
    const ASMCC_PLD_FCL_DB_MODEL* pld_fcl_model = ASMCC_PLD_FCL_DB_MODEL::get_instance();
    INTERNAL_ASSERT(pld_fcl_model);

    for (const auto& [address, gid] : m_rpi_bit_map) {
        // A set bit means an inverted input.
        const bool inverted = bitfield->get_bit(address);
        // Bits whose element is not a known port signal are skipped, as are those below whose
        // block has no BCM atom in this netlist.
        if (!pld_fcl_model->fcl_signal_entry_exists(gid))
            continue;
        const ASMCC_PLD_FCL_ENTRY signal = pld_fcl_model->look_up_fcl_signal_entry(gid);
        CDB_ATOM_NODE* atom = pld_fcl_model->get_bvp_bcm_atom(signal.m_bvp_uid);
        if (atom == nullptr || !atom->is_bcm())
            continue;
        const auto caddy = caddies.find(atom);
        // Once a BCM atom has been found, a missing caddy is an internal error, because its
        // polarity would otherwise be lost without notice.
        INTERNAL_ASSERT_TEXT(caddy != caddies.end(), "The BCM atom of an RPI bit has no caddy");

        // Only a connected input can have a polarity.
        if (!pld_fcl_model->is_pld_port_connected_in_netlist(gid))
            pld_fcl_model->tieoff_pld_port_in_netlist(gid, true);
        // The signal is labelled by port and index, so index 3 of a port named "ADDR" becomes
        // "ADDR[3]".
        caddy->second->cache_signal_polarity_setting_for_atom(
            {{},
             stl_sprintf("%s[%d]", signal.m_db_portname.c_str(), signal.m_port_index),
             inverted,
             ASMDB_BLOCK_SIGNAL_POLARITY_DATA});
    }
}

ASM_SIMPLE_RPI_ARCH_GROUP::ASM_SIMPLE_RPI_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASM_ARCH_GROUP(arch_group)
{
    // The cache model has to exist first, because the arch group's own index is the key to the
    // port it controls.
    INTERNAL_ASSERT(ASMCC_RPI_CACHE_MODEL::get_instance() != NULL);
    ASMCC_RPI_CACHE_MODEL::get_instance()->find_rpi_cache_entry(arch_group->get_index(), m_atom_type, m_port_type,
                                                                m_port_index);
}

void ASM_SIMPLE_RPI_ARCH_GROUP::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    // The block type on the blackboard belongs to the atom being processed, so the indices must
    // have been published before this call.
    if (s_atom_block_type != m_asmdb_arch_group->get_block_type() || atom->get_atom_type() != m_atom_type)
        return;
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(m_port_type, static_cast<uint16_t>(m_port_index));
    // An unconnected input has no polarity, so the mux is left unselected.
    if (!cdb_is_connected(iterm))
        return;
    // A constant is made from the level at which the port floats, inverted when it is the opposite
    // one. On a port that floats high, VCC gives false and ground gives true; on one that floats
    // low, the two swap. Other signals carry their own inversion flag.
    const bool inverted =
        iterm->is_vcc_or_gnd() ? iterm->is_vcc() != atom->floats_high(m_port_type) : iterm->is_inverted();
    mux_select(static_cast<uint32_t>(s_atom_asm_index), inverted, streams);
}

// Returns a newly allocated group that the caller must take over, or null when the type is not a
// simple RPI.
ASM_ARCH_GROUP* asmcc_search_for_rpi_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY*,
                                                 const FIO_PATH*)
{
    return arch_group->get_type() == ASMDB_AT_SIMPLE_RPI ? new ASM_SIMPLE_RPI_ARCH_GROUP(arch_group) : nullptr;
}
