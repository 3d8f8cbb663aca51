/*
 * Answers the questions that the models and writers share: which block is being visited, what an
 * atom's ports and content look like, and which kind of line a routing element is. The functions
 * hold no state. Those for the current block, constants, line numbers and the chip read static
 * members of ASM_MODEL, so these must be set before the call. The others work only from the atom,
 * node or type they are given.
 */
#include "comp/asmram/asm_ram_util.h"

#include "comp/h/asmcc_const_cache_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_section.h"
#include "platform/toolbox/cut_ram_util.h"

DEV_ELEMENT_ENUM asm_ram_get_element(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    switch (block_type) {
    case BLOCK_SEAB: return DEV_ELEMENT_SMALL_EAB;
    case BLOCK_MEAB: return DEV_ELEMENT_MEDIUM_EAB;
    case BLOCK_MRAM: return DEV_ELEMENT_LARGE_EAB;
    default: return DEV_ELEMENT_INVALID;
    }
}

int32_t asm_ram_get_current_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    // Reads the index at the time of the call, so the answer changes as the visitor moves on. A
    // type that is no memory block gives -1.
    const int32_t* block = asm_ram_find_current_block(block_type);
    return block ? *block : -1;
}

// Hands out the address of the static member, not its value, so a holder of the pointer sees each
// later change of the current block.
const int32_t* asm_ram_find_current_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    switch (block_type) {
    case BLOCK_SEAB: return &ASM_MODEL::s_eab_index_seab;
    case BLOCK_MEAB: return &ASM_MODEL::s_eab_index_meab;
    case BLOCK_MRAM: return &ASM_MODEL::s_eab_index_mram;
    default: return nullptr;
    }
}

uint32_t asm_ram_get_constant(ASMDB_DIRT_TYPE constant, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return ASM_MODEL::s_asm_const_cache->get_constant(constant, block_type);
}

CDB_ATOM_ITERM* asm_ram_get_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index)
{
    const WYS_PORT* described = atom->get_type_info().find_port(port);
    // A port that the atom's type does not describe counts as no bus. Index 5 of a port of width 1
    // therefore asks for terminal 0.
    const bool is_bus = described && described->width > 1;
    return atom->get_input_term_by_type(port, is_bus ? static_cast<uint16_t>(index) : 0);
}

bool asm_ram_is_packed(const CDB_ATOM_NODE* atom)
{
    return CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_PACKED) ||
           CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_PACKED);
}

ZTL_BOOL_VECTOR asm_ram_get_content(const CDB_ATOM_NODE* atom)
{
    if (const ZTL_BOOL_VECTOR& content = CUT_RAM_UTIL::get_content(atom); !content.empty())
        return content;
    const CDB_RAM_PORT_ENUM view = CUT_RAM_UTIL::get_content_view(atom);
    // The zeros must be as many as a real content would have: addresses 0 to 255 at a width of 4
    // give 1024 bits. A last address below the first gives an empty vector, since the unsigned
    // difference would wrap.
    const uint32_t first = CUT_RAM_UTIL::get_first_address(atom, view);
    const uint32_t last = CUT_RAM_UTIL::get_last_address(atom, view);
    return ZTL_BOOL_VECTOR(last < first ? 0 : size_t{last - first + 1} * CUT_RAM_UTIL::get_data_width(atom, view));
}

uint32_t asm_ram_get_line(const CDB_RE_NODE* re_node)
{
    return ASM_MODEL::s_re_proxy->get_index(re_node);
}

const CDB_RE_NODE* asm_ram_get_driver(const CDB_RE_NODE* re_node)
{
    // Goes from the node's single input terminal to the output terminal that feeds it, and from
    // there to the node that owns that one. A node with no input or no source stops at an
    // assertion, so null is not an answer to test for.
    const CDB_RE_OBJECT* re_iterm = re_node->get_single_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(re_oterm != NULL);
    return re_oterm->get_my_node();
}

bool is_lower_pia(CDB_RE_TYPE type)
{
    // Depends on the order of CDB_RE_TYPE: an enumerator put between these two bounds would count
    // as a lower PIA as well. The upper PIAs and the secondary inputs are tested in the same way.
    return type >= CDB_RE_LOWER_PIA0_ENUM && type <= CDB_RE_LOWER_PIA3_ENUM;
}

bool is_upper_pia(CDB_RE_TYPE type)
{
    return type >= CDB_RE_UPPER_PIA0_ENUM && type <= CDB_RE_UPPER_PIA3_ENUM;
}

bool is_common_pia(CDB_RE_TYPE type)
{
    return is_lower_pia(type) || is_upper_pia(type) ||
           is_one_of(type, {CDB_RE_RAM_PIA_ENUM, CDB_RE_PIA_ENUM, CDB_RE_FAR_SIDE_PIA_ENUM, CDB_RE_EXTRA_RAM_PIA_ENUM});
}

bool is_read_control_pia(CDB_RE_TYPE type)
{
    return type == CDB_RE_READ_CONTROL_PIA0_ENUM || type == CDB_RE_READ_CONTROL_PIA1_ENUM;
}

bool is_write_control_pia(CDB_RE_TYPE type)
{
    return type == CDB_RE_WRITE_CONTROL_PIA0_ENUM || type == CDB_RE_WRITE_CONTROL_PIA1_ENUM;
}

bool is_secondary_input(CDB_RE_TYPE type)
{
    return type >= CDB_RE_RAM_SEC_INPUT_ENUM && type <= CDB_RE_MRAM_SEC_INPUT_ENUM;
}

bool is_clock_feed(CDB_RE_TYPE type)
{
    return type == CDB_RE_LAB_CLOCK_ENUM || type == CDB_RE_BLK_CLK_BUF_ENUM;
}

const std::string& asm_ram_get_chip_name()
{
    const HDB_CHIP* hdb_chip = ASM_MODEL::s_chip->get_chip();
    INTERNAL_ASSERT(hdb_chip != NULL);
    return hdb_chip->get_name();
}

std::string asm_ram_get_dump_path(const char* suffix)
{
    return FIO_PATH(ASM_MODEL::s_project_path).base(asm_ram_get_chip_name() + suffix).extension("txt").fullpath();
}
