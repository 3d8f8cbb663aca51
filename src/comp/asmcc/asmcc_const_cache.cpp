/*
 * Holds a device's assembler constants in one map, m_constants, keyed by constant type and block
 * type. The constructor fills the map once: macrocell families get built-in values, the others a
 * recursive walk of their DIRT tree. Lookups afterwards only read the map, and a missing or too
 * small value is thrown as ASMDB_DESCRIPTION_ERROR. One translation table serves both directions,
 * from DIRT element to block type while filling, and from block type back to the element when an
 * error message has to name the source file.
 */
#include "comp/h/asmcc_const_cache_export.h"

#include "comp/asmcc/asmcc_families.h"
#include "platform/assembler/asmdb_builder.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"

namespace {

// Each DIRT type and each block type occurs once here. locate_constants_of searches the table
// backwards and takes the first match, so a second row for a block type could make it name the
// wrong file.
constexpr std::pair<ASMDB_DIRT_TYPE, ASMDB_ARCH_GROUP_BLOCK_TYPE> k_enum_translation_table[] = {
    {ASMDB_DIRT_LAB, BLOCK_LAB},       {ASMDB_DIRT_MAC, BLOCK_MAC},   {ASMDB_DIRT_LUTRAM, BLOCK_LUTRAM},
    {ASMDB_DIRT_MEAB, BLOCK_MEAB},     {ASMDB_DIRT_MRAM, BLOCK_MRAM}, {ASMDB_DIRT_SEAB, BLOCK_SEAB},
    {ASMDB_DIRT_DEVICE, BLOCK_DEVICE}, {ASMDB_DIRT_HIO, BLOCK_HIO},   {ASMDB_DIRT_VIO, BLOCK_VIO},
    {ASMDB_DIRT_PLL, BLOCK_PLL},       {ASMDB_DIRT_IO, BLOCK_IO},
};

// Families in this set have to be constructed with a DIRT tree. A family belongs either here or in
// k_asmcc_macrocell_families; if it were in both, the constructor would take the built-in values
// and ignore its tree.
const ASMCC_FAMILIES k_families_with_dirt = {DEV_FAMILY_LOWBECK,
                                             DEV_FAMILY_WJW_LOGIC,
                                             DEV_FAMILY_OBRELV,
                                             DEV_FAMILY_HALVERNV_LITE,
                                             DEV_FAMILY_HALVERNJW,
                                             DEV_FAMILY_SORREL,
                                             DEV_FAMILY_PENDROWII,
                                             DEV_FAMILY_SORREL_SECURE,
                                             DEV_FAMILY_PENDROWV,
                                             DEV_FAMILY_MERROW,
                                             DEV_FAMILY_CLX,
                                             DEV_FAMILY_CLXIV,
                                             DEV_FAMILY_FLASH_LOGIC,
                                             DEV_FAMILY_GALTOR,
                                             DEV_FAMILY_QUILLON,
                                             DEV_FAMILY_HALVERNIIJW,
                                             DEV_FAMILY_HALVERNIIJW_LITE,
                                             DEV_FAMILY_HALVERNV,
                                             DEV_FAMILY_SORREL_II,
                                             DEV_FAMILY_WJW,
                                             DEV_FAMILY_BORELL,
                                             DEV_FAMILY_PENDROW,
                                             DEV_FAMILY_FLASH_LOGIC_II,
                                             DEV_FAMILY_DASKIN};

// The device constants of the macrocell families, which have no DIRT: ranges of types, all with the value 0.
constexpr std::pair<ASMDB_DIRT_TYPE, ASMDB_DIRT_TYPE> k_built_in_constants[] = {
    {ASMDB_DIRT_CONST_FIRST_LAB_COUNT, ASMDB_DIRT_CONST_LAST_LAB_COUNT},
    {ASMDB_DIRT_CONST_NUM_CLOCKS_PER_LAB, ASMDB_DIRT_CONST_NUM_MAC_ROWS},
    {ASMDB_DIRT_CONST_MAC_OTHER_ROW_SPAN, ASMDB_DIRT_CONST_NUM_MAC_ZERO_ACC_LINES},
    {ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW, ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW},
    {ASMDB_DIRT_CONST_NUM_CELLS_PER_EAB, ASMDB_DIRT_CONST_NUM_EXTRA_RAMPIA_LINES_PER_EAB},
    {ASMDB_DIRT_CONST_NUM_RAM_CLEAR_LINES, ASMDB_DIRT_CONST_NUM_RAM_READ_ENABLE_LINES},
    {ASMDB_DIRT_CONST_NUM_RAM_READ_ADDRESS_LINES, ASMDB_DIRT_CONST_NUM_RAM_WRITE_ADDRESS_LINES},
    {ASMDB_DIRT_CONST_NUM_RAM_BYTE_ENABLE_LINES, ASMDB_DIRT_CONST_RAM_RIGHT_SECONDARY_OFFSET},
};

} // namespace

bool ASM_CONST_CACHE::supports(DEV_FAMILY_ENUM family)
{
    return k_families_with_dirt.contains(family) || k_asmcc_macrocell_families.contains(family);
}

// The die may be null, which only costs error messages their file name. It is read whenever such a
// message is built, also by later lookups, so it has to live as long as the cache. The tree may be
// null for macrocell families only.
ASM_CONST_CACHE::ASM_CONST_CACHE(const DEV_BASIC_INFO* basic_info, const ASMDB_DIRT* dirt, const ASMDB_DIE* die)
    : m_die(die)
{
    const DEV_FAMILY_ENUM family = basic_info->get_family_enum();
    INTERNAL_ASSERT_TEXT(supports(family), "Illegal device family");
    if (k_asmcc_macrocell_families.contains(family)) {
        initialize_all_constant();
    } else {
        INTERNAL_ASSERT_TEXT(dirt != nullptr, "m_dirt != NULL");
        populate_const_cache_from_dirt(*dirt);
    }
}

// Strict form of find_block_type, for types that must have a row: no match is an internal error
// here, while find_block_type answers BLOCK_NO_TYPE and leaves the decision to its caller.
ASMDB_ARCH_GROUP_BLOCK_TYPE ASM_CONST_CACHE::translate_enum(ASMDB_DIRT_TYPE type)
{
    const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = find_block_type(type);
    if (block_type == BLOCK_NO_TYPE)
        INTERNAL_ERROR("Dirt Type <-> Block Type mismatch");
    return block_type;
}

ASMDB_ARCH_GROUP_BLOCK_TYPE ASM_CONST_CACHE::find_block_type(ASMDB_DIRT_TYPE type)
{
    for (const auto& [dirt_type, block_type] : k_enum_translation_table)
        if (dirt_type == type)
            return block_type;
    return BLOCK_NO_TYPE;
}

// The constants come from the device's assembler data, so constants of an element that describes no kind of block,
// and a negative count, are faulty data that the assembler reports, naming the file.
void ASM_CONST_CACHE::populate_const_cache_from_dirt(const ASMDB_DIRT& node)
{
    // Constants hang in an ASMDB_DIRT_CONSTANTS child and belong to the element above it, so node
    // gives the block type and the recursion stops at that child. A constant of a LAB element is
    // stored under its own type and BLOCK_LAB.
    for (const ASMDB_DIRT* child : node.get_children()) {
        if (child->get_dirt_type() != ASMDB_DIRT_CONSTANTS) {
            populate_const_cache_from_dirt(*child);
            continue;
        }
        // Looked up only once a constants child is found, so elements that merely group others
        // need no row in the table.
        const ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = find_block_type(node.get_dirt_type());
        if (block_type == BLOCK_NO_TYPE)
            throw ASMDB_DESCRIPTION_ERROR(fmt::format("{}constants of {} describe no kind of block",
                                                      locate_constants(node.get_dirt_type()),
                                                      asmdb_get_debug_string(node.get_dirt_type())));
        for (const ASMDB_DIRT* constant : child->get_children()) {
            INTERNAL_ASSERT_TEXT(constant->is_integer_node(), "child_node -> is_integer_node()");
            // Lookups return uint32_t, in which -1 would turn into 4294967295 and pass whatever
            // minimum get_constant_of_at_least checks.
            if (constant->get_integer() < 0)
                throw ASMDB_DESCRIPTION_ERROR(fmt::format(
                    "{}constant {} of {} is negative", locate_constants(node.get_dirt_type()),
                    asmdb_get_debug_string(constant->get_dirt_type()), asmdb_get_debug_string(node.get_dirt_type())));
            // try_emplace leaves an existing entry alone and reports false. The key holds no
            // position in the tree, so two elements of the same block type that both give one
            // constant also collide.
            if (!m_constants.try_emplace({constant->get_dirt_type(), block_type}, constant->get_integer()).second)
                INTERNAL_ERROR("Constant Duplication");
        }
    }
}

// "<file>: ", the file of the assembler data that gave constants of the DIRT element; nothing when none is known.
std::string ASM_CONST_CACHE::locate_constants(ASMDB_DIRT_TYPE block_dirt) const
{
    const std::string_view origin = m_die ? m_die->get_constants_origin(block_dirt) : std::string_view();
    return origin.empty() ? std::string() : fmt::format("{}: ", origin);
}

// The file that gives the block's other constants, where a missing one belongs.
std::string ASM_CONST_CACHE::locate_constants_of(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    for (const auto& [dirt_type, type] : k_enum_translation_table)
        if (type == block_type)
            return locate_constants(dirt_type);
    return {};
}

void ASM_CONST_CACHE::initialize_all_constant()
{
    // Both ends are included, so a pair with equal ends stores one constant. The loop counts
    // through enum values, so a type inserted between two ends also gets 0 and is not reported as
    // missing.
    for (const auto& [first, last] : k_built_in_constants)
        for (int type = first; type <= last; ++type)
            m_constants[{static_cast<ASMDB_DIRT_TYPE>(type), BLOCK_DEVICE}] = 0;
    // Each select code holds its distance from the first: SELECT_CODE_0 gives 0 and, with
    // consecutive enum values, SELECT_CODE_4 gives 4.
    for (int type = ASMDB_DIRT_CONST_SELECT_CODE_0; type <= ASMDB_DIRT_CONST_SELECT_CODE_4; ++type)
        m_constants[{static_cast<ASMDB_DIRT_TYPE>(type), BLOCK_DEVICE}] = type - ASMDB_DIRT_CONST_SELECT_CODE_0;
}

uint32_t ASM_CONST_CACHE::get_constant(ASMDB_DIRT_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    // A caller that names no block means the device as a whole. The built-in constants are stored
    // under BLOCK_DEVICE alone.
    const ASMDB_ARCH_GROUP_BLOCK_TYPE found_block = block_type == BLOCK_NO_TYPE ? BLOCK_DEVICE : block_type;
    const auto found = m_constants.find({type, found_block});
    // The constants come from the device's assembler data, so a missing one is faulty data, which the assembler
    // reports, and not a programming fault that ends the process.
    if (found == m_constants.end())
        throw ASMDB_DESCRIPTION_ERROR(fmt::format("{}Constant not found in cache : Dirt Type {}, Block Type {}",
                                                  locate_constants_of(found_block), asmdb_get_debug_string(type),
                                                  asmdb_get_debug_string(block_type)));
    return found->second;
}

// The bound itself is allowed: with least 4, a value of 4 is returned and 3 throws. An absent
// constant throws earlier, in get_constant.
uint32_t ASM_CONST_CACHE::get_constant_of_at_least(ASMDB_DIRT_TYPE type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                   uint32_t least) const
{
    const uint32_t value = get_constant(type, block_type);
    if (value < least)
        throw ASMDB_DESCRIPTION_ERROR(fmt::format("{}constant {} of {} is {}, but the blocks need at least {}",
                                                  locate_constants_of(block_type), asmdb_get_debug_string(type),
                                                  asmdb_get_debug_string(block_type), value, least));
    return value;
}
