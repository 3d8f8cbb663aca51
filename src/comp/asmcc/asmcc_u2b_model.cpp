/*
 * Converts the atoms of a block type into BCM atoms and writes their parameters to the setting
 * streams. process_atom passes each atom of the model's block type to record_block, which each
 * model implements in its own way: by conversion, by a netlist lookup or with one dummy. All of
 * them fill m_u2b_bcm_data, a map from block index to raw content pointers whose owner depends on
 * the model. ASM_GENERIC_U2B_ARCH_GROUP::process_end_of_phase reads that map, so the atoms must be
 * recorded before it runs.
 */
#include "comp/h/asmcc_u2b_model_export.h"

#include "platform/assembler/block_map_netlist.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Only for content that the model owns together with its atoms, as ASMCC_U2B_MODEL does. The atoms
// go first, because the list that names them is part of the content.
void delete_with_atoms(U2B_BCM_CONTENT* content)
{
    // Null is normal here: convert passes the old value of a map slot, which is null for an index
    // seen for the first time.
    if (content == nullptr)
        return;
    for (CDB_ATOM_NODE* atom : content->m_bcms)
        CDB_ATOM_NODE::delete_node(atom);
    delete content;
}

} // namespace

// The block type and index come from the s_atom_ variables, not from the atom, so they must
// describe this atom before the call.
void ASMCC_U2B_MODEL_BASE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    if (s_atom_block_type == m_block_type)
        record_block(atom, static_cast<uint32_t>(s_atom_asm_index));
}

CDB_ATOM_NODE* ASMCC_U2B_MODEL_BASE::get_bcm_atom(uint32_t index) const
{
    const auto iter = m_u2b_bcm_data.find(index);
    INTERNAL_ASSERT(iter != m_u2b_bcm_data.end());
    // This accessor works only for content with exactly one atom; convert itself doesn't limit the
    // number.
    INTERNAL_ASSERT(((*iter).second)->m_bcms.size() == 1);
    return iter->second->m_bcms.front();
}

// The mapping still belongs to the content, so the pointer dies when convert replaces the content
// of this index.
U2B_MAPPING_DATA* ASMCC_U2B_MODEL_BASE::get_u2b_port_mapping(uint32_t index) const
{
    const auto iter = m_u2b_bcm_data.find(index);
    INTERNAL_ASSERT(iter != m_u2b_bcm_data.end());
    return iter->second->m_mapping_data.get();
}

void ASMCC_U2B_MODEL_BASE::report_bad_atom(const char* model_name, const CDB_ATOM_NODE* atom, const char* fault) const
{
    INTERNAL_ERROR_FMT("{} for the {} block has encounted an atom, named \"{}\", with {}.", model_name,
                       asmdb_get_user_string(m_block_type), atom->get_string_hpath(), fault);
}

ASMCC_U2B_MODEL::ASMCC_U2B_MODEL(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, const U2B_CONFIG_DB* config_db)
    : ASMCC_U2B_MODEL_BASE(block_type), m_config_db(config_db)
{}

ASMCC_U2B_MODEL::~ASMCC_U2B_MODEL()
{
    for (const auto& [index, content] : m_u2b_bcm_data)
        delete_with_atoms(content);
}

void ASMCC_U2B_MODEL::record_block(CDB_ATOM_NODE* atom, uint32_t index)
{
    // Without a configuration database each atom is converted alone, as a content of one atom, and
    // a second atom at the same index replaces the first one's result.
    if (m_config_db == nullptr)
        convert({{atom}}, index, "m_u2b_bcm_data[ASM_MODEL::s_atom_asm_index] != NULL");
    else
        record_configuration(atom, index);
}

// The first atom of a configuration converts it; the others only have to agree on the block.
void ASMCC_U2B_MODEL::record_configuration(const CDB_ATOM_NODE* atom, uint32_t index)
{
    const U2B_CONFIG* config = m_config_db->lookup_config(atom);
    if (config == nullptr)
        report_bad_atom("ASMCC_U2B_MODEL", atom, "a NULL config");
    U2B_ATOM_CONTENT content;
    const bool retrieved_atoms_from_config = config->retrieve_atoms(content);
    INTERNAL_ASSERT(retrieved_atoms_from_config);

    // Taken before the loop, which adds this atom to the map. Asked later, the answer would be
    // "not first" and nothing would be converted.
    const bool is_first = !m_u2b_block_index_atom_map.contains(atom);
    // A configuration is recorded whole or not at all. If atoms A and B share one, A at index 7
    // maps both to 7; B then finds both entries and must also come with index 7. An atom that an
    // earlier configuration already holds fails the first assertion.
    for (const CDB_ATOM_NODE* member : content.m_atoms) {
        const auto block_index_atom_map_iter = m_u2b_block_index_atom_map.find(member);
        if (is_first) {
            INTERNAL_ASSERT(block_index_atom_map_iter == m_u2b_block_index_atom_map.end());
            m_u2b_block_index_atom_map.emplace(member, index);
        } else {
            INTERNAL_ASSERT(block_index_atom_map_iter != m_u2b_block_index_atom_map.end());
            INTERNAL_ASSERT_TEXT(block_index_atom_map_iter->second == index,
                                 "(*block_index_atom_map_iter).second == (DWORD)s_atom_asm_index");
        }
    }
    if (is_first)
        convert(content, index, "U2B convert failed");
}

// failure_text goes with the second assertion only, so that the message tells which of the two
// callers failed.
void ASMCC_U2B_MODEL::convert(const U2B_ATOM_CONTENT& content, uint32_t index, const char* failure_text)
{
    const std::unique_ptr<U2B_TRANSLATOR> translator = U2B_TRANSLATOR_FACTORY::get_translator(content);
    INTERNAL_ASSERT_TEXT(translator != nullptr, "U2B_TRANSLATOR_FACTORY failed to create a translator");
    std::unique_ptr<U2B_BCM_CONTENT> converted = translator->convert(content);
    INTERNAL_ASSERT_TEXT(converted != nullptr, failure_text);
    // The map takes over the new content, and whatever the index held before is deleted with its
    // atoms. Pointers from get_bcm_atom for this index are then invalid.
    delete_with_atoms(std::exchange(m_u2b_bcm_data[index], converted.release()));
}

void ASMCC_U2B_NETLIST_MODEL::record_block(CDB_ATOM_NODE* atom, uint32_t index)
{
    U2B_BCM_CONTENT* bcm_content = m_bcm_netlist->get_bcm(atom->get_id());
    INTERNAL_ASSERT(bcm_content != NULL);
    // The pointer is stored as the netlist returned it and is not freed here, unlike the content
    // that ASMCC_U2B_MODEL converts.
    m_u2b_bcm_data[index] = bcm_content;

    const int32_t entry = m_bcm_netlist->get_index(atom->get_id());
    // try_emplace keeps an existing value, so the first atom at an index sets the entry and later
    // ones are compared with it. If index 5 holds entry 2, an atom with entry 3 is reported and
    // the map still says 2.
    if (m_bcm_index_map.try_emplace(index, entry).first->second != entry)
        report_bad_atom("ASMCC_U2B_NETLIST_MODEL", atom,
                        "a BCM netlist entry that conflicts with another entry for that chip location");
}

ASMCC_U2B_MODEL_DUMMY::ASMCC_U2B_MODEL_DUMMY(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                             std::unique_ptr<CDB_ATOM_NODE> dummy_atom)
    : ASMCC_U2B_MODEL_BASE(block_type), m_dummy_atom(std::move(dummy_atom)),
      m_content(std::make_unique<U2B_BCM_CONTENT>())
{
    // The pointer comes from the member, since the constructor's parameter is empty after the
    // move.
    m_content->m_bcms = {m_dummy_atom.get()};
}

ASMCC_U2B_MODEL_DUMMY::~ASMCC_U2B_MODEL_DUMMY() = default;

void ASMCC_U2B_MODEL_DUMMY::record_block(CDB_ATOM_NODE*, uint32_t index)
{
    // Every index shares the one content that m_content owns, so entries of this map must never be
    // deleted one by one.
    m_u2b_bcm_data[index] = m_content.get();
}

std::string ASM_GENERIC_U2B_ARCH_GROUP::m_debug_attribute = "NONE";

// The switches read once of the run in which the debug mode was read: a test program that forgets them starts what
// counts here as a new run.
static std::uint64_t s_switch_generation = 0;

ASM_GENERIC_U2B_ARCH_GROUP::ASM_GENERIC_U2B_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASM_ARCH_GROUP(arch_group)
{
    // The exchange stores the current generation and returns the previous one: with 1 stored and 2
    // current, 1 != 2 marks a new run, and the next group compares 2 with 2. It is a statement of
    // its own so that the generation is stored even when the condition below is decided by its
    // first half.
    const bool is_new_run =
        std::exchange(s_switch_generation, cfg_read_once_generation()) != cfg_read_once_generation();
    // The exchange stands first because || would otherwise skip it on a new run and leave the flag
    // unset.
    if (!std::exchange(m_is_initialized, true) || is_new_run)
        m_debug_mode_enabled = cfg_is_on("asm_prevent_caching_settings");
}

bool ASM_GENERIC_U2B_ARCH_GROUP::serves(ASMDB_ARCH_GROUP_TYPE type)
{
    return type == ASMDB_AT_U2B_BITVEC || type == ASMDB_AT_U2B_ENUM || type == ASMDB_AT_U2B_NAMED_ENUM;
}

void ASM_GENERIC_U2B_ARCH_GROUP::get_bcm_debug_info(std::string& attribute)
{
    // The attribute is updated only in debug mode; without it the text would say nothing about the
    // current parameter.
    INTERNAL_ASSERT(m_debug_mode_enabled);
    attribute = m_debug_attribute;
}

void ASM_GENERIC_U2B_ARCH_GROUP::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const ASM_MODEL* asm_model = get_asm_block_model(m_asmdb_arch_group->get_block_type());
    INTERNAL_ASSERT(asm_model != NULL);
    // The cast checks that the model registered for this block type is one of the U2B models,
    // since only those have the content map.
    const auto* u2b_model = dynamic_cast<const ASMCC_U2B_MODEL_BASE*>(asm_model);
    INTERNAL_ASSERT(u2b_model != NULL);

    const auto end = u2b_model->get_u2b_bcm_content_map_end();
    for (auto entry = u2b_model->get_u2b_bcm_content_map_begin(); entry != end; ++entry) {
        const uint32_t index = entry->first;
        const CDB_ATOM_NODE* atom = u2b_model->get_bcm_atom(index);
        const std::string& name = m_asmdb_arch_group->get_parameter_name(index);
        // Set before the write, so that get_bcm_debug_info names the parameter being written. The
        // last name stays after the loop.
        if (m_debug_mode_enabled)
            m_debug_attribute = name;
        if (atom->is_generic())
            write_generic_parameter(index, atom, name, streams);
        else
            write_family_parameter(index, atom, name, streams);
    }
}

void ASM_GENERIC_U2B_ARCH_GROUP::write_generic_parameter(uint32_t index, const CDB_ATOM_NODE* atom,
                                                         const std::string& name, ASMDB_SETTING_STREAMS& streams) const
{
    const CDB_ATOM_GENERIC* generic = atom->cast_to_generic();
    // Generic atoms are asked by parameter name, and the prefix alone tells whether the value is a
    // bit vector or an enum.
    if (name.starts_with("CGA_BITVEC")) {
        ZTL_BOOL_VECTOR bits;
        // The lookup that fills the bits is the assertion's condition, so it must be evaluated in
        // every build. The other lookups here follow the same pattern.
        INTERNAL_ASSERT_TEXT(generic->get_bitvec_data(name, &bits), name);
        boolvec_mux_select(index, bits, streams);
    } else if (name.starts_with("CGA_ENUM")) {
        std::string value_name;
        INTERNAL_ASSERT_TEXT(generic->get_enum_data(name, &value_name), name);
        // A generic atom gives the enum value as text, passed on in lower case; a family atom
        // gives a number.
        mux_select_cga_enum(index, gen_tolower(value_name), streams);
    } else {
        INTERNAL_ERROR("Unexpected CGA type!");
    }
}

void ASM_GENERIC_U2B_ARCH_GROUP::write_family_parameter(uint32_t index, const CDB_ATOM_NODE* atom,
                                                        const std::string& name, ASMDB_SETTING_STREAMS& streams) const
{
    // Family atoms are asked by id, so the name is first tried as an enum and then as a bit
    // vector. A name known to neither is an error.
    if (const auto enum_id = id_from_name<CGA_ENUM_DATA_ENUM>(name)) {
        uint32_t value = 0;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, *enum_id, &value), name);
        mux_select_cga_enum(index, value, streams);
    } else if (const auto bitvec_id = id_from_name<CGA_BITVEC_DATA_ENUM>(name)) {
        ZTL_BOOL_VECTOR bits;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_bitvec_data(atom, *bitvec_id, &bits), name);
        boolvec_mux_select(index, bits, streams);
    } else {
        INTERNAL_ERROR("Unexpected CGA type!");
    }
}

void ASM_GENERIC_U2B_ARCH_GROUP::boolvec_mux_select(uint32_t index, const ZTL_BOOL_VECTOR& bits,
                                                    ASMDB_SETTING_STREAMS& streams) const
{
    // The vector's size sets the width: three bits give selects 0, 1 and 2, and an empty vector
    // writes nothing.
    for (uint32_t bit = 0; bit < bits.size(); ++bit)
        mux_select(index, bit, bits[bit], streams);
}

ASM_ARCH_GROUP* asm_search_for_u2b_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY*,
                                               const FIO_PATH*)
{
    // Null tells the caller that this kind of group doesn't handle the type. The chip and the path
    // play no part in the choice.
    return ASM_GENERIC_U2B_ARCH_GROUP::serves(arch_group->get_type()) ? new ASM_GENERIC_U2B_ARCH_GROUP(arch_group)
                                                                      : nullptr;
}
