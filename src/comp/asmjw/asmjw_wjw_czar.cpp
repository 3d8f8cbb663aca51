// The subspaces of the quads of family 50: one register space for each quad whose CMU is used.
#include "comp/h/asmjw_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace {

constexpr auto k_quad = BLOCK_JW_QUAD;
constexpr auto k_cmu = BLOCK_JW_CMU;
// The size is 25 pages * 256 registers * 16 bits = 102400 bits, or 12800 bytes. It must change
// together with the three page constants below, because print computes its byte offsets from them.
constexpr uint32_t k_subspace_bits = 102400;

// 25 pages of 256 registers of 16 bits, of which each page uses the first few.
constexpr int k_pages = 25;
constexpr int k_registers_per_page = 256;
constexpr int k_register_bits = 16;
// Indexed by page. A count of 0, as for pages 16, 17, 20 and 21, makes print skip the page. The
// counts add up to 258, the number of registers printed for a quad.
constexpr std::array<int, k_pages> k_registers_used = {4,  23, 8,  18, 4, 23, 8,  18, 4, 23, 8,  18, 4,
                                                       23, 8,  18, 0,  0, 8,  13, 0,  0, 8,  13, 4};

// The blocks of a quad whose default bits fill its subspace, in this order.
constexpr std::array k_quad_default_blocks = {218, 219, 220, 222, 221, 223, 239, 241, 240, 230, 234, 69, 73};

} // namespace

// The print setting is read once, here, so changing it later has no effect on this object. It is
// off by default.
ASMJW_SUBSPACE_CZAR_WJW::ASMJW_SUBSPACE_CZAR_WJW()
{
    register_subspace_czar(this);
    m_print_dprio_reg_backwards = cfg_is_on("asmjw_print_dprio_reg_backwards", false);
}

// Uses the atom only to find its quad; no setting is written, so the streams are ignored.
void ASMJW_SUBSPACE_CZAR_WJW::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    if (!atom->is_hssi_cmu())
        return;
    // The presets matter: if the lookup leaves them alone, BLOCK_NO_TYPE fails the test for a CMU
    // below and no subspace is made.
    long index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    s_jw_model->get_index_and_type(atom, &index, &block_type);
    // The CMUs of the 10G and LC kinds have no subspace.
    if (block_type != k_cmu)
        return;
    const long quad = s_jw_model->convert_index(index, k_cmu, k_quad);
    generate_new_subspace(static_cast<uint32_t>(quad), k_quad, k_subspace_bits);
}

// The index counts blocks of block_type, not quads, so it is converted before the bits are
// written.
void ASMJW_SUBSPACE_CZAR_WJW::set_bits(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                       std::vector<DB_BIT_SETTING>& bits)
{
    const long quad = s_jw_model->convert_index(index, block_type, k_quad);
    write_bits_to_subspace(static_cast<uint32_t>(quad), k_quad, bits);
}

// Converts to BLOCK_DEFAULT, not to k_quad as set_bits does.
uint32_t ASMJW_SUBSPACE_CZAR_WJW::get_subspace_index(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return static_cast<uint32_t>(s_jw_model->convert_index(index, block_type, BLOCK_DEFAULT));
}

uint32_t ASMJW_SUBSPACE_CZAR_WJW::get_gid_for_subspace(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t index) const
{
    return s_jw_model->get_global_id(index, block_type);
}

// Walks the subspaces that exist at the time of the call, so it has to follow the process_atom
// calls that create them; one made later gets no defaults from this call.
void ASMJW_SUBSPACE_CZAR_WJW::initialize_subspaces(const ASMDB_DIE* die)
{
    ASMDB_SETTING_STREAMS streams;
    for (auto& [block_type, index_map] : m_subspaces)
        for (auto& [index, asm_bitfield] : index_map) {
            if (block_type == k_quad)
                for (const int type : k_quad_default_blocks)
                    die->get_local_block_default_bits(streams, static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type));
            INTERNAL_ASSERT(asm_bitfield != NULL);
            asm_bitfield->silent_set_bits(streams.bit_settings);
        }
}

// Either output may be null and is then skipped. The subspace must exist already, since a missing
// type or index ends in an assertion.
void ASMJW_SUBSPACE_CZAR_WJW::print(std::ostream* stream, std::vector<std::string>* lines, uint32_t index,
                                    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    const auto type_iter = m_subspaces.find(block_type);
    INTERNAL_ASSERT(type_iter != this->m_subspaces.end());
    const auto& index_map = type_iter->second;
    const auto index_iter = index_map.find(index);
    INTERNAL_ASSERT_TEXT(index_iter != index_map.end(), "index_iter != index_map->end()");
    const ASM_BITFIELD* asm_bitfield = index_iter->second.get();
    INTERNAL_ASSERT(asm_bitfield != NULL);
    const uint8_t* cff_base_address = asm_bitfield->get_cff_base_address();
    INTERNAL_ASSERT(cff_base_address != NULL);
    if (block_type != k_quad)
        INTERNAL_ERROR("unknown subspace found");
    for (int page = 0; page < k_pages; ++page)
        for (int reg = 0; reg < k_registers_used[page]; ++reg) {
            // Unused registers still take up room: page 1, register 2 is word 258, at bytes 516
            // and 517.
            const int word = page * k_registers_per_page + reg;
            // The low byte comes first: bytes 0x34, 0x12 give 0x1234.
            const auto value = static_cast<uint16_t>(cff_base_address[2 * word] | cff_base_address[2 * word + 1] << 8);
            std::string text = gen_itoa(value, 2);
            // Pads to 16 digits, so 5 becomes 0000000000000101. The min keeps the unsigned
            // subtraction from wrapping round if the text were ever longer.
            text.insert(0, k_register_bits - std::min<size_t>(text.size(), k_register_bits), '0');
            // Has to follow the padding, so that all 16 positions are mirrored: 5 then reads
            // 1010000000000000.
            if (m_print_dprio_reg_backwards)
                std::ranges::reverse(text);
            // Page and register are printed in hexadecimal, so page 24, register 3 appears as 18,
            // 3. The lines below get the bits alone.
            if (stream != nullptr)
                *stream << text << "\t// " << gen_itoa(page, 16) << ", " << gen_itoa(reg, 16) << "\n";
            if (lines != nullptr)
                lines->push_back(text);
        }
}
