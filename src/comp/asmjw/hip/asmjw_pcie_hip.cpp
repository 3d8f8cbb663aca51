/*
 * Turns the parameters of a PCI Express hard-IP atom into mux selections, each writer serving one
 * arch group. The parameter copies give the shared copy engine a table of one row and override its
 * copy step where a value must be encoded or checked. The other writers share one process_atom,
 * which filters the atom, resolves its block and asks value_of for the value; an empty answer
 * writes nothing. Where the arch group's own index picks a bit, a character or a RAM, it is
 * checked before use. The shared interfaces of the model must be set before the writers run.
 */
#include "comp/asmjw/hip/asmjw_pcie_hip.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* k_illegal_hip_state = "Illegal HIP atom state";
constexpr const char* k_illegal_hssi_state = "Illegal HSSI atom state";

// Checks the shared interface at each use, so a writer that runs too early stops at the assertion
// and not at a null reference.
const CGA_INTERFACE& cga()
{
    INTERNAL_ASSERT(ASM_MODEL::s_cga_interface != nullptr);
    return *ASM_MODEL::s_cga_interface;
}

// The parameters that the unsigned writer encodes.
constexpr uint32_t k_address_mask_parameter = CGA_UINT_HIP_ADDRESS_MASK; // the lowest address bit of a mask
// Kept as plain numbers so that they can be case labels for cga_id(). They are ids of unsigned
// parameters, so only the unsigned writer may compare with them.
constexpr uint32_t k_prefetchable_width_parameter = CGA_UINT_HIP_PREFETCHABLE_WIDTH;
constexpr uint32_t k_core_clock_divider_parameter = CGA_UINT_HIP_CORE_CLOCK_DIVIDER;

// Sets the bits from lowest_bit upwards: 20 gives 0xFFF00000. Zero is a special case that gives an
// empty mask, not a full one. The modulo keeps the shift below the width of the type, so 32 gives
// 0xFFFFFFFF and 36 gives the same as 4, 0xFFFFFFF0.
uint32_t address_mask(uint32_t lowest_bit)
{
    constexpr uint32_t k_all_bits = 0xFFFFFFFF, k_register_bits = 32;
    return lowest_bit == 0 ? 0 : k_all_bits << (lowest_bit % k_register_bits);
}

// Only 0, 32 and 64 are accepted, and 64 is coded as 3, not 2. Any other width is an internal
// error, which must not return, as no value follows it.
uint32_t prefetchable_width(uint32_t bits)
{
    constexpr std::pair<uint32_t, uint32_t> k_codes[] = {{0, 0}, {32, 1}, {64, 3}};
    for (const auto& [width, code] : k_codes)
        if (width == bits)
            return code;
    INTERNAL_ERROR("Unexpected Bar Prefetchable Value");
}

// The code is not the logarithm of the divider: 4 gives 3 and 16 gives 7. A divider outside the
// table, 0 included, is an internal error.
uint32_t core_clock_divider(uint32_t divider)
{
    constexpr std::pair<uint32_t, uint32_t> k_codes[] = {{1, 0}, {2, 1}, {4, 3}, {8, 5}, {16, 7}};
    for (const auto& [by, code] : k_codes)
        if (by == divider)
            return code;
    INTERNAL_ERROR("Unexpected Core CLK DIV Value");
}

// The enumerated parameters of the hard IP.
constexpr uint32_t k_enum_parameters[] = {93, 94, 95, 100, 106};

constexpr auto k_engineering_sample = DEV_PART_TRAIT_ENGINEERING_SAMPLE;

} // namespace

// The parameter copies.

ASMJW_HIP_CGA_WRITER::ASMJW_HIP_CGA_WRITER(const ASMDB_ARCH_GROUP_BASE* arch_group, ASMJW_CGA_KIND kind,
                                           uint32_t cga_id, const char* refused_read_text)
    : ASMJW_HIP_OWN_ROW(arch_group->get_type(), kind, cga_id, refused_read_text),
      ASMJW_CGA_WRITER(arch_group, m_own_table)
{}

// The copies below read hard-IP parameters without testing the atom again, so this is their
// filter.
bool ASMJW_HIP_CGA_WRITER::accepts(const CDB_ATOM_NODE* atom) const
{
    return atom->is_hssi_pcie_hip();
}

ASMJW_HIP_CGA_UINT::ASMJW_HIP_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id)
    : ASMJW_HIP_CGA_WRITER(arch_group, ASMJW_CGA_KIND::UINT, cga_id, k_illegal_hip_state)
{}

// Reads the raw value first and then encodes it by the parameter's id; an id without a case is
// copied unchanged. A new encoding needs its own case here.
uint32_t ASMJW_HIP_CGA_UINT::copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const
{
    const uint32_t value = read_uint(atom, row.parameter);
    switch (cga_id()) {
    case k_address_mask_parameter: return address_mask(value);
    case k_prefetchable_width_parameter: return prefetchable_width(value);
    case k_core_clock_divider_parameter: return core_clock_divider(value);
    default: return value;
    }
}

// Has no copy of its own: the engine's copy serves a flag as it is.
ASMJW_HIP_CGA_BOOL::ASMJW_HIP_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id)
    : ASMJW_HIP_CGA_WRITER(arch_group, ASMJW_CGA_KIND::BOOL, cga_id, k_illegal_hip_state)
{}

ASMJW_HIP_CGA_ENUM::ASMJW_HIP_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id)
    : ASMJW_HIP_CGA_WRITER(arch_group, ASMJW_CGA_KIND::ENUM, cga_id, k_illegal_hssi_state)
{}

// The id is checked when an atom is copied, not on construction, so an id outside the list goes
// unnoticed until then.
uint32_t ASMJW_HIP_CGA_ENUM::copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT_TEXT(std::ranges::find(k_enum_parameters, cga_id()) != std::end(k_enum_parameters),
                         "Unexpected ENUM");
    return ASMJW_CGA_WRITER::copy(row, atom);
}

// The row's kind is BOOL, but copy takes the row's parameter as the id of a bit vector and returns
// one of its bits as 0 or 1.
ASMJW_HIP_CGA_BITVEC::ASMJW_HIP_CGA_BITVEC(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id)
    : ASMJW_HIP_CGA_WRITER(arch_group, ASMJW_CGA_KIND::BOOL, cga_id, k_illegal_hip_state)
{}

uint32_t ASMJW_HIP_CGA_BITVEC::copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const
{
    ZTL_BOOL_VECTOR bits;
    INTERNAL_ASSERT_TEXT(cga().get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(row.parameter), &bits),
                         k_illegal_hip_state);
    // The vector's size comes from the atom, so the bound is known only after the read: with 8
    // bits, index 7 is the last one accepted.
    const int bitvec_index = m_asmdb_arch_group->get_index();
    const auto bitvec_size = static_cast<int>(bits.size());
    // A negative index would pass the signed bound and read outside the vector.
    INTERNAL_ASSERT_TEXT(bitvec_index >= 0 && bitvec_index < bitvec_size, "bitvec_index < bitvec_size");
    return bits.test(static_cast<size_t>(bitvec_index)) ? 1 : 0;
}

// The writers of their own.

void ASMJW_HIP_WRITER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_hssi_pcie_hip())
        return;
    // An atom of another block is not this group's, as for every other writer; the index would otherwise be taken as
    // block 4294967295.
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    // Tests whether there is a value, not whether it is nonzero: a value of 0 is still written.
    if (const std::optional<uint32_t> value = value_of(atom))
        mux_select(static_cast<uint32_t>(index), *value, streams);
}

// Needs the database proxy and the part manager, both checked here because the clock stealing
// constructor calls this before any atom is seen.
bool ASMJW_HIP_WRITER::is_engineering_sample()
{
    INTERNAL_ASSERT(s_ddb_proxy != nullptr && s_dev_part_manager != nullptr);
    return s_dev_part_manager->test_part_trait_of(s_ddb_proxy->get_basic_info()->get_part_enum(), k_engineering_sample);
}

// Index 1 reads parameter 404 and index 2 reads 403, so the id cannot be computed as 402 plus the
// index.
std::optional<uint32_t> ASMJW_HIP_RAM_ENABLE_ECC::value_of(const CDB_ATOM_NODE* atom) const
{
    // By the RAM: not in the parameters' order.
    constexpr std::array<int, 3> k_ecc_enables = {402, 404, 403};
    const int ram = m_asmdb_arch_group->get_index();
    INTERNAL_ASSERT_TEXT(ram >= 0 && ram < static_cast<int>(k_ecc_enables.size()), "Unexpected index");
    bool enabled = false;
    INTERNAL_ASSERT_TEXT(
        cga().get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(k_ecc_enables[static_cast<size_t>(ram)]), &enabled),
        k_illegal_hip_state);
    return enabled ? 1 : 0;
}

// Writes only ones: for any character other than '1' the mux is left alone instead of being set to
// 0.
std::optional<uint32_t> ASMJW_HIP_STRING_MRAM_BIST_SETTINGS::value_of(const CDB_ATOM_NODE* atom) const
{
    constexpr auto k_settings = static_cast<CGA_STRING_DATA_ENUM>(17);
    constexpr size_t k_settings_length = 75;
    std::string settings;
    INTERNAL_ASSERT_TEXT(cga().get_string_data(atom, k_settings, &settings), k_illegal_hip_state);
    // An index outside the settings would otherwise end the run with the string's own exception, which no one catches.
    const int index = m_asmdb_arch_group->get_index();
    INTERNAL_ASSERT_TEXT(index >= 0 && static_cast<size_t>(index) < k_settings_length, "Unexpected index");
    // The length is tested first, so a string that is empty or too short is never indexed. A wrong
    // length silences every bit, not just those past its end.
    if (settings.size() != k_settings_length || settings[static_cast<size_t>(index)] != '1')
        return std::nullopt;
    return 1;
}

// True only if the gen2 flag is set and none of the eight lane bits is. Without the flag the lanes
// are not even read, so their count is not checked then.
bool ASMJW_HIP_RAM_DELAY_DIRT::is_gen2_x8(const CDB_ATOM_NODE* atom) const
{
    constexpr auto k_gen2 = static_cast<CGA_BOOL_DATA_ENUM>(288);
    constexpr auto k_lane_reversal = static_cast<CGA_BITVEC_DATA_ENUM>(2);
    constexpr size_t k_lanes = 8;
    bool gen2 = false;
    INTERNAL_ASSERT_TEXT(cga().get_bool_data(atom, k_gen2, &gen2), k_illegal_hip_state);
    if (!gen2)
        return false;
    ZTL_BOOL_VECTOR lanes;
    INTERNAL_ASSERT_TEXT(cga().get_bitvec_data(atom, k_lane_reversal, &lanes), k_illegal_hip_state);
    // Must come before the loop, which tests exactly eight bits.
    INTERNAL_ASSERT_TEXT(lanes.size() == k_lanes, "Expecting 8");
    for (size_t lane = 0; lane < k_lanes; ++lane)
        if (lanes.test(lane))
            return false;
    return true;
}

// Looks the table up once and keeps the pointer. A null result is not remembered, so the next call
// searches again.
const ASMDB_DIRT* ASMJW_HIP_RAM_DELAY_DIRT::table() const
{
    if (m_dirt == nullptr)
        m_dirt = asm_get_dirt_for_arch_group(s_dirt, m_asmdb_arch_group);
    return m_dirt;
}

// The table's entries name a maturity; an entry gives its delay itself, or through its children that name a link
// configuration, of which the last that matches counts.
std::optional<uint32_t> ASMJW_HIP_RAM_DELAY_DIRT::value_of(const CDB_ATOM_NODE* atom) const
{
    constexpr auto k_name = ASMDB_DIRT_KEY;
    constexpr auto k_delay = ASMDB_DIRT_SETTING;
    const std::string maturity = is_engineering_sample() ? "ENGINEERING_SAMPLE" : "PRODUCTION";
    const bool gen2_x8 = is_gen2_x8(atom);
    // An entry without a name, or whose name is not a string, simply does not match; it is not an
    // error.
    const auto is_named = [&](const ASMDB_DIRT* entry, const std::string& name) {
        const ASMDB_DIRT* name_dirt = entry->get_element(k_name);
        return name_dirt != nullptr && name_dirt->is_string_node() && name_dirt->get_string() == name;
    };
    const ASMDB_DIRT* root = table();
    // A missing table counts as an empty one, so it ends in the assertion after the loop.
    const std::vector<const ASMDB_DIRT*> entries = root ? root->get_children() : std::vector<const ASMDB_DIRT*>{};
    std::optional<uint32_t> found;
    for (const ASMDB_DIRT* index_dirt : entries) {
        INTERNAL_ASSERT(index_dirt != NULL);
        if (!is_named(index_dirt, maturity))
            continue;
        // A delay given by the entry itself settles the matter: its children are not looked at.
        if (const ASMDB_DIRT* delay = index_dirt->get_element(k_delay)) {
            found = static_cast<uint32_t>(delay->get_integer());
            break;
        }
        for (const ASMDB_DIRT* index_dirt2 : index_dirt->get_children()) {
            INTERNAL_ASSERT(index_dirt2 != NULL);
            if (!index_dirt2->is_list_node())
                continue;
            const bool counts = gen2_x8 ? is_named(index_dirt2, "GEN2X8") : is_named(index_dirt2, "NONGEN2X8");
            // There is no break, so with two matching children that give 3 and 5 the result is 5.
            if (const ASMDB_DIRT* delay = index_dirt2->get_element(k_delay); counts && delay != nullptr)
                found = static_cast<uint32_t>(delay->get_integer());
        }
        // An entry of the right maturity without a matching child does not end the search; a later
        // entry of the same name may still give the delay.
        if (found)
            break;
    }
    // Having no delay is an error here, not a reason to write nothing as in the self-test writer.
    INTERNAL_ASSERT_TEXT(found.has_value(), "temp_found==true");
    return found;
}

// The part's maturity is read once, on construction, so the part must be chosen before the writer
// is created; a later change of part would not be seen.
ASMJW_HIP_CLOCK_STEALING::ASMJW_HIP_CLOCK_STEALING(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_HIP_WRITER(arch_group), clock_stealing(!is_engineering_sample())
{}
