// What both the models and the writers ask of families, atoms and routing.
#pragma once

#include "comp/h/asmram_model_export.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/ids/dev_element.h"

#include <algorithm>
#include <initializer_list>
#include <string>

template <class T>
bool is_one_of(T value, std::initializer_list<std::type_identity_t<T>> values)
{
    return std::ranges::find(values, value) != values.end();
}

using RAM_FAMILY_LIST = std::initializer_list<DEV_FAMILY_ENUM>;

inline bool base_family_is(RAM_FAMILY_LIST families)
{
    return is_one_of(ASM_MODEL::s_base_family, families);
}

// Every family with memory blocks is in one of these two. In the first, a block has one address and one enable to read
// and one of each to write; in the second, each port has its own.
inline constexpr RAM_FAMILY_LIST k_read_write_address_families = {DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII,
                                                                  DEV_FAMILY_MERROW, DEV_FAMILY_DASKIN};
inline constexpr RAM_FAMILY_LIST k_port_address_families = {DEV_FAMILY_SORREL, DEV_FAMILY_CLX,     DEV_FAMILY_CLXIV,
                                                            DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON, DEV_FAMILY_HALVERNV,
                                                            DEV_FAMILY_WJW,    DEV_FAMILY_BORELL};
// The second without Halvern V, whose medium block is of another design.
inline constexpr RAM_FAMILY_LIST k_deep_meab_families = {DEV_FAMILY_SORREL, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV,
                                                         DEV_FAMILY_GALTOR, DEV_FAMILY_WJW, DEV_FAMILY_BORELL,
                                                         DEV_FAMILY_QUILLON};
// Lowbeck and its structured ASIC.
inline constexpr RAM_FAMILY_LIST k_lowbeck_families = {DEV_FAMILY_LOWBECK, DEV_FAMILY_MERROW};

// A data bus has a parity line after every eight data lines.
inline constexpr uint32_t k_byte_bits = 8;
inline constexpr uint32_t k_byte_lines = 9;

// The line of a data bit in a mode that leaves the parity lines out; of a width, the lines that it spans.
constexpr uint32_t skip_parity_lines(uint32_t bit)
{
    return bit + bit / k_byte_bits;
}

// Lanes of a bus are interleaved in this order. `count` is a power of two.
constexpr uint32_t reverse_lane(uint32_t lane, uint32_t count)
{
    uint32_t reversed = 0;
    for (; count > 1; count /= 2, lane /= 2)
        reversed = reversed * 2 + lane % 2;
    return reversed;
}

inline uint32_t asm_ram_write_width(const CDB_RAM_MODE& mode)
{
    return ASM_RAM_MODEL_SPACE::get_port_width(mode, ASM_RAM_MODEL_SPACE::WRITE_PORT);
}

// DEV_ELEMENT_INVALID for a type that is no memory block.
DEV_ELEMENT_ENUM asm_ram_get_element(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
// The block of that type in which the atom being visited lies, or -1.
int32_t asm_ram_get_current_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
// The member of the blackboard that holds that block, for a visitor's gate; null for a type that is no memory block.
const int32_t* asm_ram_find_current_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
uint32_t asm_ram_get_constant(ASMDB_DIRT_TYPE constant, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);

// Null when there is none. A port that is no bus has its terminal at every index.
CDB_ATOM_ITERM* asm_ram_get_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint32_t index = 0);
// Whether the atom shares its block with another, each having one port.
bool asm_ram_is_packed(const CDB_ATOM_NODE* atom);
// All zeros for an atom that has none.
ZTL_BOOL_VECTOR asm_ram_get_content(const CDB_ATOM_NODE* atom);

// The number by which a multiplexer of the block selects the element.
uint32_t asm_ram_get_line(const CDB_RE_NODE* re_node);
const CDB_RE_NODE* asm_ram_get_driver(const CDB_RE_NODE* re_node);

bool is_lower_pia(CDB_RE_TYPE type);
bool is_upper_pia(CDB_RE_TYPE type);
// The PIA lines that reach every kind of control input, and those that reach only some.
bool is_common_pia(CDB_RE_TYPE type);
bool is_read_control_pia(CDB_RE_TYPE type);
bool is_write_control_pia(CDB_RE_TYPE type);
bool is_secondary_input(CDB_RE_TYPE type);
bool is_clock_feed(CDB_RE_TYPE type);

const std::string& asm_ram_get_chip_name();
// "<chip><suffix>.txt" in the project's directory.
std::string asm_ram_get_dump_path(const char* suffix);
inline constexpr const char* k_ms_dump_suffix = "_ram_ms_dump";
