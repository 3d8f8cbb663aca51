/*
 * Collects the configuration settings of one atom and sends each kind to where it takes effect.
 * The long constructor drives the flow: parameter settings change the atom itself, block settings
 * land in the caddy's own bitfield and, where a bit map exists, in named data buffers, and signal
 * settings are applied or queued. Queued settings reach the atom only through the two download
 * methods, which have to be called afterwards. The netlist FAQ pointer and the set of bypassed
 * block types are static, so all caddies share them.
 */
#include "comp/h/asmcc_caddy_export.h"

#include "comp/h/asmcc_netlist_faq_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Data buffer sizes are given in words, so a buffer of 3 words gets 48 bits.
constexpr uint32_t k_bits_per_buffer_word = 16;
constexpr const char* k_block_buffer_name = "ASM block buffer";
constexpr const char* k_no_such_parameter = "Illegal access";

// A setting carries a single bit, so the whole vector is read, changed at that bit and written
// back. Generic atoms are addressed by parameter name, others by numeric id through the CGA
// interface.
void apply_bitvec_setting(CDB_ATOM_NODE* atom, const ASMDB_BLOCK_PARAMETER_SETTING& setting, const CGA_INTERFACE* cga)
{
    CDB_ATOM_GENERIC* generic = atom->cast_to_generic();
    const auto id = static_cast<CGA_BITVEC_DATA_ENUM>(setting.parameter_id);
    ZTL_BOOL_VECTOR bits;
    if (!(generic ? generic->get_bitvec_data(setting.parameter_name, &bits) : cga->get_bitvec_data(atom, id, &bits)))
        INTERNAL_ERROR(k_no_such_parameter);

    // A vector of 4 bits given index 9 grows to 10 bits; an index inside the vector leaves its
    // size alone.
    if (setting.bit_index >= bits.size())
        bits.resize(size_t{setting.bit_index} + 1);
    bits.set(setting.bit_index, static_cast<uint8_t>(setting.value) != 0);
    if (generic)
        generic->set_bitvec_data(setting.parameter_name, std::move(bits));
    else
        cga->set_bitvec_data(atom, id, bits);
}

void apply_enum_setting(CDB_ATOM_NODE* atom, const ASMDB_BLOCK_PARAMETER_SETTING& setting, const CGA_INTERFACE* cga)
{
    const auto value = static_cast<int>(setting.value);
    if (CDB_ATOM_GENERIC* generic = atom->cast_to_generic()) {
        // The old value is read only to prove that the parameter exists, and is then dropped.
        if (std::string old_text; !generic->get_enum_data(setting.parameter_name, &old_text))
            INTERNAL_ERROR(k_no_such_parameter);
        // Generic atoms take enum values as text, so the number is translated first.
        generic->set_enum_data(setting.parameter_name, astr_get_user_string(setting.parameter_name, value));
        return;
    }
    const auto id = static_cast<CGA_ENUM_DATA_ENUM>(setting.parameter_id);
    if (int old_value = 0; !cga->get_enum_data(atom, id, &old_value))
        INTERNAL_ERROR(k_no_such_parameter);
    cga->set_enum_data(atom, id, value);
}

} // namespace

// Consulted while the long constructor runs, so a block type must be added before the caddies it
// should affect are built.
std::set<ASMDB_ARCH_GROUP_BLOCK_TYPE> ASMCC_ATOM_CADDY::s_block_bypass_settings_map;

ASMCC_ATOM_CADDY::ASMCC_ATOM_CADDY(uint32_t cram_bits, bool fill, CDB_ATOM_NODE* target_atom, uint32_t block_index,
                                   std::vector<DB_BIT_SETTING>& bits)
    : m_bitfield(cram_bits, 0, 0, 0, fill, k_block_buffer_name), m_fill(fill), m_target_atom(target_atom),
      m_block_index(block_index)
{
    // With no CRAM bits, an ordinary CRAM address would be reported as out of bounds. The list is
    // then left as it came, whereas a landed list comes back empty.
    if (cram_bits != 0)
        m_bitfield.silent_set_bits(bits);
}

ASMCC_ATOM_CADDY::ASMCC_ATOM_CADDY(uint32_t cram_bits, bool fill, CDB_ATOM_NODE* target_atom, uint32_t block_index,
                                   ASMDB_SETTING_STREAMS& streams, CGA_INTERFACE* cga, ASMCC_NETLIST_FAQ* netlist_faq,
                                   const ASMDB_BLOCK_INFO* block_info, ASMCC_CADDY_SHACK_BASE* shack,
                                   ASM_BITFIELD* fullchip_bitfield)
    : m_bitfield(cram_bits, 0, 0, 0, fill, k_block_buffer_name), m_fill(fill), m_target_atom(target_atom),
      m_block_index(block_index), m_block_info(block_info)
{
    // The first caddy to bring a FAQ installs it for all; a later one with a different pointer
    // fails the assertion.
    if (s_netlist_faq == nullptr)
        s_netlist_faq = netlist_faq;
    INTERNAL_ASSERT(s_netlist_faq == netlist_faq);

    // The buffers must exist before the block settings land below, because set_bits copies mapped
    // bits into them.
    if (m_block_info != nullptr) {
        create_data_buffers();
        if (!m_block_info->exported_ports.empty())
            shack->register_exporting_caddy(m_target_atom, this);
    }
    // A logical atom consumes nothing: the streams keep their contents.
    if (m_target_atom->is_logical())
        return;
    // Taken from the back, so of two settings for one parameter the earlier in the stream is
    // applied last and prevails.
    for (auto& settings = streams.block_parameter_settings; !settings.empty(); settings.pop_back())
        apply_param_setting_to_atom(m_target_atom, settings.back(), cga);
    land_block_settings(streams.block_settings);
    take_signal_settings(streams.block_signal_settings, shack, fullchip_bitfield);
}

ASMCC_NETLIST_FAQ& ASMCC_ATOM_CADDY::get_netlist_faq()
{
    INTERNAL_ASSERT(s_netlist_faq != NULL);
    return *s_netlist_faq;
}

void ASMCC_ATOM_CADDY::create_data_buffers()
{
    // This points into the block info, which must therefore outlive the caddy.
    if (m_block_info->block_bit_to_tamarel_bit_map)
        m_block_bit_to_tamarel_bit_map = &*m_block_info->block_bit_to_tamarel_bit_map;
    // Map and buffers come together or not at all: a mapped bit without its buffer would have
    // nowhere to go.
    if (m_block_info->tamarel_buffers.empty())
        INTERNAL_ASSERT(m_block_bit_to_tamarel_bit_map == NULL);
    else
        INTERNAL_ASSERT(m_block_bit_to_tamarel_bit_map != NULL);
    for (const auto& [name, words] : m_block_info->tamarel_buffers)
        m_data_buffers.try_emplace(name, words * k_bits_per_buffer_word, 0, 0, 0, m_fill, name);
}

const ASM_BITFIELD* ASMCC_ATOM_CADDY::get_data_buffer(const std::string& name) const
{
    const auto found = m_data_buffers.find(name);
    return found == m_data_buffers.end() ? nullptr : &found->second;
}

// set_bits empties the list it is given, so it gets a copy and the caller's settings stay intact.
void ASMCC_ATOM_CADDY::land_block_settings(const std::vector<ASMDB_BLOCK_SETTING>& settings)
{
    std::vector<DB_BIT_SETTING> bits;
    for (const ASMDB_BLOCK_SETTING& setting : settings)
        bits.push_back({setting.address, setting.value});
    set_bits(bits, true);
}

void ASMCC_ATOM_CADDY::take_signal_settings(std::vector<ASMDB_BLOCK_SIGNAL_SETTING>& settings,
                                            const ASMCC_CADDY_SHACK_BASE* shack, ASM_BITFIELD* fullchip_bitfield)
{
    const ASMCC_NETLIST_FAQ& faq = get_netlist_faq();
    // Config settings wait only while a prewired periphery is wanted and its prewiring is
    // unfinished; polarity settings wait in every case.
    const bool defer = faq.generate_netlist_with_prewired_periphery() && !faq.prewiring_has_completed();
    // A stream a, b, c is applied at once as c, b, a. If deferred, it is queued as c, b, a and
    // popped from the back, so it reaches the atom as a, b, c.
    for (; !settings.empty(); settings.pop_back()) {
        const ASMDB_BLOCK_SIGNAL_SETTING& setting = settings.back();
        if (setting.signal_data_type == ASMDB_BLOCK_SIGNAL_POLARITY_DATA)
            m_polarity_queue.push_back(setting);
        else if (setting.signal_data_type != ASMDB_BLOCK_SIGNAL_CONFIG_DATA)
            INTERNAL_ERROR("Unexpected data type");
        else if (defer)
            m_config_queue.push_back(setting);
        else
            apply_signal_config_setting_to_atom(m_target_atom, setting, true, shack, fullchip_bitfield);
    }
}

// Needs the bit map to be present, which set_bits checks. A bit without a mapping is skipped
// quietly, but a mapping that names an unknown buffer is an error.
void ASMCC_ATOM_CADDY::copy_to_data_buffer(const DB_BIT_SETTING& bit, bool silent)
{
    const auto mapping = m_block_bit_to_tamarel_bit_map->find(static_cast<int32_t>(bit.address));
    if (mapping == m_block_bit_to_tamarel_bit_map->end())
        return;
    const auto buffer = m_data_buffers.find(mapping->second.buffer_name);
    INTERNAL_ASSERT_TEXT(buffer != m_data_buffers.end(), "Data buffer not found");
    std::vector<DB_BIT_SETTING> buffer_bits{{mapping->second.bit_position, bit.value}};
    buffer->second.set_bits(buffer_bits, silent);
}

void ASMCC_ATOM_CADDY::set_bits(std::vector<DB_BIT_SETTING>& bits, bool silent)
{
    // This must come before the bitfield takes the bits, since landing them there empties the
    // list.
    if (m_block_bit_to_tamarel_bit_map != nullptr)
        for (const DB_BIT_SETTING& bit : bits)
            copy_to_data_buffer(bit, silent);
    INTERNAL_ASSERT_TEXT(m_target_atom != nullptr, "target_atom != NULL");
    // The bits of a logical atom reach only the data buffers; the list ends up empty either way.
    if (m_target_atom->is_logical())
        bits.clear();
    else
        m_bitfield.set_bits(bits, silent);
}

// May be called once per caddy, and must precede the first add_oterm_to_registered_list.
void ASMCC_ATOM_CADDY::create_registered_oterm_list()
{
    INTERNAL_ASSERT(m_registered_oterm_list == NULL);
    m_registered_oterm_list = std::make_unique<std::vector<CDB_ATOM_OTERM*>>();
}

void ASMCC_ATOM_CADDY::add_oterm_to_registered_list(CDB_ATOM_OTERM* oterm)
{
    INTERNAL_ASSERT(m_registered_oterm_list != NULL);
    m_registered_oterm_list->push_back(oterm);
}

void ASMCC_ATOM_CADDY::download_cached_signal_config_defaults_to_atom(const ASMCC_CADDY_SHACK_BASE* shack,
                                                                      ASM_BITFIELD* fullchip_bitfield)
{
    for (; !m_config_queue.empty(); m_config_queue.pop_back())
        apply_signal_config_setting_to_atom(m_target_atom, m_config_queue.back(), true, shack, fullchip_bitfield);
}

void ASMCC_ATOM_CADDY::download_cached_signal_polarity_data_to_atom()
{
    // The queue is emptied before the walk, so a second call applies nothing twice.
    for (const ASMDB_BLOCK_SIGNAL_SETTING& setting : std::exchange(m_polarity_queue, {}))
        apply_signal_polarity_setting_to_atom(m_target_atom, setting);
}

void ASMCC_ATOM_CADDY::add_block_to_settings_bypass(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    s_block_bypass_settings_map.insert(block_type);
}

bool ASMCC_ATOM_CADDY::check_block_settings_bypass(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return s_block_bypass_settings_map.contains(block_type);
}

void ASMCC_ATOM_CADDY::apply_param_setting_to_atom(CDB_ATOM_NODE* atom, const ASMDB_BLOCK_PARAMETER_SETTING& setting,
                                                   CGA_INTERFACE* cga)
{
    // The bypass comes before the type check, so a bypassed setting is dropped even if its data
    // type is unsupported.
    if (check_block_settings_bypass(setting.block_type))
        return;
    switch (setting.data_type) {
    case ASMDB_BLOCK_PARAMETER_BITVEC_DATA: return apply_bitvec_setting(atom, setting, cga);
    case ASMDB_BLOCK_PARAMETER_ENUM_DATA: return apply_enum_setting(atom, setting, cga);
    }
    INTERNAL_ERROR("Unsupported parameter type");
}
