// The transceiver model of the structured-ASIC family CLXIV: its block types, the physical description of its
// elements, the conversions into the physical blocks of the strip, and its atom visit.
#include "comp/asmjw/asmjw_family.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using MODEL = ASMJW_CLXIV_MODEL;
using INFO = ASMJW_ATOM_INFO;

// Lets the tables below hold block types as plain numbers and turns them into the enum at compile
// time, without checking that the enum has such a member.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE block(int type)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type);
}
constexpr DEV_ELEMENT_ENUM element(int kind)
{
    return static_cast<DEV_ELEMENT_ENUM>(kind);
}

// In the order they are loaded; the orphans and block 290 only where the die has their elements.
constexpr std::array k_block_types = {66,  69,  219, 218, 221, 220, 223, 222, 228, 230, 234,
                                      239, 241, 240, 73,  72,  231, 243, 232, 233, 254, 255};
constexpr int k_pcs_orphans = 256;
constexpr DEV_ELEMENT_ENUM k_pcs_orphan_element = element(792);
constexpr std::array k_strip_blocks = {257, 258};
constexpr int k_strip_block_290 = 290;
constexpr DEV_ELEMENT_ENUM k_strip_block_290_element = element(796);
constexpr std::array k_tap_blocks = {261, 260, 259};

// Each list of this form pairs a physical implementation with the block type that stands for it,
// so one element kind can map to several types. A regular receiver PMA is BLOCK_JW_RX_PMA, while a
// central one is block 222.
constexpr std::array<ASMJW_IMPL_BLOCK, 2> k_rx_pma = {
    {{DEV_PHYS_IMPL_REGULAR, BLOCK_JW_RX_PMA}, {DEV_PHYS_IMPL_CENTRAL, block(222)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 2> k_tx_pma = {
    {{DEV_PHYS_IMPL_REGULAR, BLOCK_JW_TX_PMA}, {DEV_PHYS_IMPL_CENTRAL, block(223)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 4> k_clock_divider = {{{DEV_PHYS_IMPL_CHANNEL_REGULAR, block(239)},
                                                              {DEV_PHYS_IMPL_CENTRAL_ENHANCED, block(240)},
                                                              {DEV_PHYS_IMPL_CENTRAL_REGULAR, block(241)},
                                                              {DEV_PHYS_IMPL_LC_REGULAR, block(243)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 3> k_pll = {{{DEV_PHYS_IMPL_HSSI_CDR, block(230)},
                                                    {DEV_PHYS_IMPL_HSSI_CENTRAL, block(234)},
                                                    {DEV_PHYS_IMPL_HSSI_LC, BLOCK_HSSI_LC_PLL}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 2> k_cmu = {
    {{DEV_PHYS_IMPL_CENTRAL, BLOCK_JW_CMU}, {DEV_PHYS_IMPL_HSSI_LC, block(233)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_refclk_divider = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_REFCLK_DIV}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_calibration = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_CALIBRATION}}};

// The lists are told apart by their position in the braces alone, so a list that is moved or
// inserted must keep the order that asmjw_wjw_block_rules expects.
constexpr std::array k_block_rules =
    asmjw_wjw_block_rules({k_rx_pma, k_tx_pma, k_clock_divider, k_pll, k_cmu, k_refclk_divider, k_calibration});

// The database's conversion tables into the PMA quads, the LC tanks and the IQTXRX lines.
constexpr int k_pma_quad = 257;
constexpr int k_lc_tank = 231;
constexpr int k_iqtxrx_line = 254;
constexpr int k_hard_ip = 228;
constexpr int k_calibration_block = 72;
struct CONVERSION_TABLE {
    int to;
    int from;
    const char* name;
};
// The pair of target and source is the key of a row and must stay unique, because convert_index
// takes the first match. The array size has to follow the number of rows: a size that is too large
// leaves rows with a null name, from which table_name cannot build a string.
constexpr std::array<CONVERSION_TABLE, 26> k_conversion_tables = {{
    {k_pma_quad, 66, "quad_to_pma_quad"},
    {k_pma_quad, 69, "cmu_to_pma_quad"},
    {k_pma_quad, 73, "refclk_div_to_pma_quad"},
    {k_pma_quad, 218, "rx_pcs_to_pma_quad"},
    {k_pma_quad, 219, "tx_pcs_to_pma_quad"},
    {k_pma_quad, 220, "rx_pma_to_pma_quad"},
    {k_pma_quad, 221, "tx_pma_to_pma_quad"},
    {k_pma_quad, 222, "cntrl_rx_pma_to_pma_quad"},
    {k_pma_quad, 223, "cntrl_tx_pma_to_pma_quad"},
    {k_pma_quad, 230, "hssi_cdr_pll_to_pma_quad"},
    {k_pma_quad, 234, "hssi_cntrl_pll_to_pma_quad"},
    {k_pma_quad, 239, "chnl_regular_clkdiv_to_pma_quad"},
    {k_pma_quad, 240, "cntrl_enhanced_clkdiv_to_pma_quad"},
    {k_pma_quad, 241, "cntrl_regular_clkdiv_to_pma_quad"},
    {k_lc_tank, 228, "pcie_hip_to_lc_tank"},
    {k_lc_tank, 231, "lc_tank_to_lc_tank"},
    {k_lc_tank, 232, "lc_pll_to_lc_tank"},
    {k_lc_tank, 233, "lc_cmu_to_lc_tank"},
    {k_lc_tank, 243, "lc_clkdiv_to_lc_tank"},
    {k_iqtxrx_line, 218, "rx_pcs_to_iqtxrx"},
    {k_iqtxrx_line, 219, "tx_pcs_to_iqtxrx"},
    {k_iqtxrx_line, 220, "rx_pma_to_iqtxrx"},
    {k_iqtxrx_line, 221, "tx_pma_to_iqtxrx"},
    {k_iqtxrx_line, 222, "cntrl_rx_pma_to_iqtxrx"},
    {k_iqtxrx_line, 223, "cntrl_tx_pma_to_iqtxrx"},
    {k_iqtxrx_line, 240, "cntrl_enhanced_clkdiv_to_iqtxrx"},
}};
// The hard IP's PMA quad is that of the quad above it or below it.
constexpr const char* k_hip_to_upper_pma_quad = "pcie_hip_to_pma_quad_up";
constexpr const char* k_hip_to_lower_pma_quad = "pcie_hip_to_pma_quad_dn";

// The table names, each one string for the whole run.
const std::string& table_name(const char* name)
{
    // Built on the first call and kept, so the returned references stay valid for the rest of the
    // run. The keys are views of string literals, which live as long as the program. A name that
    // is in neither the table nor the hard IP pair makes at() throw.
    static const std::map<std::string_view, std::string> s_names = [] {
        std::map<std::string_view, std::string> names;
        for (const CONVERSION_TABLE& table : k_conversion_tables)
            names.emplace(table.name, table.name);
        for (const char* hip : {k_hip_to_upper_pma_quad, k_hip_to_lower_pma_quad})
            names.emplace(hip, hip);
        return names;
    }();
    return s_names.at(name);
}

// The element kinds of the physical description.
constexpr DEV_ELEMENT_ENUM k_hssi_pll = DEV_ELEMENT_HSSI_PLL;
constexpr DEV_ELEMENT_ENUM k_cmu_element = DEV_ELEMENT_CMU;
constexpr DEV_ELEMENT_ENUM k_clock_divider_element = DEV_ELEMENT_HSSI_CLOCK_DIVIDER;
constexpr DEV_ELEMENT_ENUM k_quad_channel = DEV_ELEMENT_IO;
// Kinds that get_physical_hssi_information accepts although they belong to no quad and have no
// number to report; their quad becomes -1. A kind that is missing from every list ends in the
// internal error there.
constexpr std::array k_outside_elements = {element(790), element(791), element(793), element(795)};
constexpr std::array k_quad_channel_children = {DEV_ELEMENT_IO_INPUT_BUFFER, DEV_ELEMENT_IO_OUTPUT_BUFFER,
                                                DEV_ELEMENT_IO_PAD};
constexpr std::array k_numbered_blocks = {DEV_ELEMENT_CALIBRATION_BLOCK, DEV_ELEMENT_HSSI_PCIE_HIP,
                                          DEV_ELEMENT_HSSI_LC_BLOCK};
// Plain integers, compared with info.phys_impl. They decide which elements of the IO kind count as
// quad channels; an IO element with another implementation is not accepted.
constexpr std::array k_quad_channel_impls = {461, 462, 463};
// The implementations allowed for an element in a CMU channel; the next list holds those for a
// regular channel. get_physical_hssi_information asserts that the channel flag and the
// implementation agree, so a new implementation has to be added to the matching list.
constexpr std::array k_central_impls = {DEV_PHYS_IMPL_HSSI_CENTRAL, DEV_PHYS_IMPL_CENTRAL,
                                        DEV_PHYS_IMPL_CENTRAL_ENHANCED, DEV_PHYS_IMPL_CENTRAL_REGULAR};
constexpr std::array k_channel_impls = {DEV_PHYS_IMPL_HSSI_CDR, DEV_PHYS_IMPL_REGULAR, DEV_PHYS_IMPL_CHANNEL_REGULAR};

template <class LIST, class VALUE>
bool holds(const LIST& list, VALUE value)
{
    return std::ranges::find(list, value) != list.end();
}

const DEV_DIE_INFO* die_info()
{
    return ASM_MODEL::s_ddb_proxy->get_die_info();
}

// The X extent of the die.
int die_width()
{
    const DEV_LOCATION_DESC* loc_desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_location_by_enum(DEV_LOCATION_X);
    INTERNAL_ASSERT(loc_desc != NULL);
    return loc_desc->get_int_data(DEV_LOCATION_DESC_INT_SIZE);
}

// The channel number of a channel element, as the CMU channel's or the regular channel's.
void set_channel_data(uint32_t gid, INFO& info, const char* number_text, const char* flag_text)
{
    // Exactly one of the two fields receives the number and the other becomes -1, which is how
    // later code tells the channel kinds apart. Number 1 with the flag set gives channel -1 and
    // cmu_channel 1; with the flag clear it gives channel 1 and cmu_channel -1.
    int channel = -1;
    bool is_cmu = false;
    // The lookups are themselves the asserted conditions, so they must be evaluated in every
    // build; otherwise the number would stay -1 and the flag false.
    INTERNAL_ASSERT_TEXT(die_info()->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel), number_text);
    INTERNAL_ASSERT_TEXT(die_info()->get_bool_data(gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_cmu), flag_text);
    info.channel = is_cmu ? -1 : channel;
    info.cmu_channel = is_cmu ? channel : -1;
}

// The assertion texts shared by the callers that look up the element's own gid. Callers that look
// up a container pass their own text, which names their variable.
constexpr const char* k_channel_number_text =
    "s_ddb_proxy->get_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel)";
constexpr const char* k_channel_flag_text =
    "s_ddb_proxy->get_die_info()->get_bool_data(gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_cmu)";

const ASMJW_FAMILY_TABLES k_tables = {k_block_rules, &k_asmjw_rx_factor_check, &k_asmjw_tx_factor_check,
                                      k_asmjw_clxiv_input_tables};

} // namespace

// Sets up the family tables alone: no gid map is loaded and no conversion map is built, so this
// form suits only work that needs neither.
MODEL::ASMJW_CLXIV_MODEL(ASMJW_WITHOUT_DEVICE_MAPS) : ASMJW_FAMILY_TABLE_MODEL(k_tables) {}

MODEL::ASMJW_CLXIV_MODEL() : ASMJW_FAMILY_TABLE_MODEL(k_tables)
{
    register_jw_model(this);
    for (const int type : k_block_types)
        load_gid_map(block(type));
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    // A kind without a description is an error, whereas a described kind with a count of zero just
    // means that the die lacks it and its block type is not loaded.
    const auto has_elements = [&](DEV_ELEMENT_ENUM kind) {
        const DEV_ELEMENT_DESC* elem_desc = basic_info->get_element_by_enum(kind);
        INTERNAL_ASSERT(elem_desc != NULL);
        return die_info()->get_num_elements(elem_desc) > 0;
    };
    if (has_elements(k_pcs_orphan_element))
        load_gid_map(block(k_pcs_orphans));
    for (const int type : k_strip_blocks)
        load_gid_map(block(type));
    if (has_elements(k_strip_block_290_element))
        load_gid_map(block(k_strip_block_290));
    for (const int type : k_tap_blocks)
        load_gid_map(block(type));
    // The builders run after the last gid map is loaded, so a block type added to this model
    // should be loaded above this point.
    build_conversion_maps();
    build_pcs_to_physical_pcs_conversion_map();
    build_iqtap_conversion_maps();
    build_segment_usage_cache();
}

// Converts by one of three routes: a named table of the die for the PMA quad, LC tank and IQTXRX
// line targets, the unchanged index for two self-conversions, and the shared base model for the
// rest. From 220 to 254, for instance, it uses "rx_pma_to_iqtxrx". The index must not be -1 and
// both types must be real; quad_type matters only from the hard IP to a PMA quad.
long MODEL::convert_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE from, ASMDB_ARCH_GROUP_BLOCK_TYPE to,
                          INFO::ASMJW_QUAD_TYPE quad_type) const
{
    const long source_index = index;
    const ASMDB_ARCH_GROUP_BLOCK_TYPE source_type = from, dest_type = to;
    INTERNAL_ASSERT(source_index != -1);
    INTERNAL_ASSERT(source_type != BLOCK_NO_TYPE);
    INTERNAL_ASSERT(dest_type != BLOCK_NO_TYPE);
    if (to == k_pma_quad || to == k_lc_tank || to == k_iqtxrx_line) {
        const char* name = nullptr;
        if (to == k_pma_quad && from == k_hard_ip) {
            // The hard IP has two candidate quads, so the caller has to name a side.
            // ASMJW_UNPAIRED_QUAD and ASMJW_NOT_IN_QUAD name none and fail here.
            INTERNAL_ASSERT((quad_type == ASMJW_ATOM_INFO::ASMJW_UQ) || (quad_type == ASMJW_ATOM_INFO::ASMJW_DQ));
            name = quad_type == INFO::ASMJW_UQ ? k_hip_to_upper_pma_quad : k_hip_to_lower_pma_quad;
        } else {
            const auto table = std::ranges::find_if(k_conversion_tables, [&](const CONVERSION_TABLE& candidate) {
                return candidate.to == to && candidate.from == from;
            });
            // A pair without a table is an error and does not fall through to the shared model, so
            // a new source type for these three targets needs its own row.
            if (table == k_conversion_tables.end())
                INTERNAL_ERROR("Unsupported block type: Cannot convert the specified block type.");
            name = table->name;
        }
        return s_die->convert_index(static_cast<int32_t>(index), table_name(name));
    }
    // Calibration blocks and hard IPs are their own containers, so the index passes through
    // unchanged. From any other type, these targets go to the shared model.
    if ((to == k_calibration_block || to == k_hard_ip) && from == to)
        return index;
    return s_jw_model->get_base_shared_model()->convert_index(index, from, to);
}

// Describes the element in two stages: first its kind, implementation and die half, then its quad
// and channel numbers by a chain of cases on kind and implementation. The order of the cases
// matters, since the LC parts must be picked out before the general PLL and clock divider case. An
// element that matches no case is an internal error.
void MODEL::get_physical_hssi_information(uint32_t gid, INFO& info) const
{
    const DEV_DIE_INFO* die = die_info();
    info.element = die->get_element_enum(gid);
    int phys_impl_temp = 0;
    INTERNAL_ASSERT_TEXT(
        die->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl_temp),
        "s_ddb_proxy->get_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl_temp)");
    info.phys_impl = phys_impl_temp;
    const int width = die_width();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    // The middle column counts as right. With a width of 101 the integer division gives 50, so X
    // 49 is in the left half and X 50 in the right.
    info.is_right_half = die->get_location(gid)[DEV_LOCATION_X] >= width / 2;

    const auto kind = static_cast<DEV_ELEMENT_ENUM>(info.element);
    const auto impl = static_cast<DEV_PHYS_IMPL_ENUM>(info.phys_impl);
    // Here the quad field carries the block's own number, or -1, and not a quad index. Readers
    // must therefore check quad_type before they use quad as an index.
    const auto not_in_quad = [&](int number) {
        info.quad_type = INFO::ASMJW_NOT_IN_QUAD;
        info.quad = number;
        info.channel = -1;
        info.cmu_channel = -1;
    };
    const auto id_of = [&](uint32_t numbered, const char* text) {
        int quad = -1;
        INTERNAL_ASSERT_TEXT(die->get_int_data(numbered, DEV_DIE_INFO_INT_ID, &quad), text);
        return quad;
    };
    // The LC mark differs by kind: PLLs and CMUs carry DEV_PHYS_IMPL_HSSI_LC, clock dividers
    // DEV_PHYS_IMPL_LC_REGULAR. A mismatched pair, such as a PLL with the divider's mark, is
    // refused by the later cases too and ends in the error.
    const bool of_lc = ((kind == k_hssi_pll || kind == k_cmu_element) && impl == DEV_PHYS_IMPL_HSSI_LC) ||
                       (kind == k_clock_divider_element && impl == DEV_PHYS_IMPL_LC_REGULAR);
    if (kind == DEV_ELEMENT_HSSI_QUAD) {
        set_quad_of(gid, info);
        info.channel = info.cmu_channel = -1;
    } else if (holds(k_numbered_blocks, kind)) {
        not_in_quad(id_of(gid, "die_info->get_int_data(gid, DEV_DIE_INFO_INT_ID, &quad)"));
    } else if (of_lc) {
        // A part of an LC block has no number of its own here and takes that of the block around
        // it: a PLL inside the LC block with ID 2 gets quad 2 with ASMJW_NOT_IN_QUAD.
        const uint32_t quad_gid = get_container_device_gid(gid, DEV_ELEMENT_HSSI_LC_BLOCK);
        not_in_quad(id_of(quad_gid, "die_info->get_int_data(quad_gid, DEV_DIE_INFO_INT_ID, &quad)"));
    } else if (kind == k_quad_channel && holds(k_quad_channel_impls, info.phys_impl)) {
        set_quad_of(gid, info);
        set_channel_data(gid, info, k_channel_number_text, k_channel_flag_text);
    } else if (kind == k_cmu_element && impl == DEV_PHYS_IMPL_CENTRAL) {
        set_quad_of(gid, info);
        // A central CMU is placed by its quad alone, so neither channel field applies.
        info.channel = info.cmu_channel = -1;
    } else if ((kind == k_hssi_pll || kind == DEV_ELEMENT_HSSI_RX_PMA || kind == DEV_ELEMENT_HSSI_TX_PMA ||
                kind == k_clock_divider_element) &&
               impl != DEV_PHYS_IMPL_LC_REGULAR && impl != DEV_PHYS_IMPL_HSSI_LC) {
        set_quad_of(gid, info);
        set_channel_data(gid, info, k_channel_number_text, k_channel_flag_text);
        const auto phys_impl = impl;
        // set_channel_data has just set cmu_channel from the die's flag, so this cross-checks two
        // independent pieces of die data: a CMU channel needs a central implementation, any other
        // channel a regular or CDR one.
        if (info.cmu_channel != -1)
            INTERNAL_ASSERT_TEXT(holds(k_central_impls, phys_impl),
                                 "(phys_impl == DEV_PHYS_IMPL_HSSI_CENTRAL) || (phys_impl == DEV_PHYS_IMPL_CENTRAL) || "
                                 "(phys_impl == DEV_PHYS_IMPL_CENTRAL_ENHANCED) || "
                                 "(phys_impl == DEV_PHYS_IMPL_CENTRAL_REGULAR)");
        else
            INTERNAL_ASSERT_TEXT(holds(k_channel_impls, phys_impl),
                                 "(phys_impl == DEV_PHYS_IMPL_HSSI_CDR) || (phys_impl == DEV_PHYS_IMPL_REGULAR) || "
                                 "(phys_impl == DEV_PHYS_IMPL_CHANNEL_REGULAR)");
    } else if (kind == DEV_ELEMENT_HSSI_RX_PCS || kind == DEV_ELEMENT_HSSI_TX_PCS ||
               kind == DEV_ELEMENT_HSSI_CMU_CHANNEL) {
        set_quad_of(gid, info);
        int channel = -1;
        INTERNAL_ASSERT_TEXT(die->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel),
                             k_channel_number_text);
        const bool is_cmu_channel = kind == DEV_ELEMENT_HSSI_CMU_CHANNEL;
        // The element kind already says whether this is a CMU channel, so the die's flag is not
        // read as it is in set_channel_data.
        info.channel = is_cmu_channel ? -1 : channel;
        info.cmu_channel = is_cmu_channel ? channel : -1;
    } else if (holds(k_quad_channel_children, kind)) {
        // Buffers and pads are described by the channel that contains them: quad and channel
        // numbers come from the container, while element, implementation and die half remain those
        // of the element itself.
        const uint32_t temp = get_container_device_gid(gid, k_quad_channel);
        set_quad_of(temp, info);
        set_channel_data(
            temp, info,
            "s_ddb_proxy->get_die_info()->get_int_data(temp, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel)",
            "s_ddb_proxy->get_die_info()->get_bool_data(temp, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, "
            "&is_cmu)");
    } else if (holds(k_outside_elements, kind)) {
        not_in_quad(-1);
    } else {
        INTERNAL_ERROR("Unhandled atom");
    }
}

// The quad's index among the quads, and whether it is the upper or the lower quad of a pair, from its pairing data.
void MODEL::set_quad_of(uint32_t gid, INFO& info) const
{
    // A quad is its own quad; its place need not lie in a container.
    const uint32_t quad =
        die_info()->get_element_enum(gid) == DEV_ELEMENT_HSSI_QUAD
            ? gid
            : s_jw_model->get_base_shared_model()->get_container_device_gid(gid, DEV_ELEMENT_HSSI_QUAD);
    // This index counts within the gid map of BLOCK_JW_QUAD, unlike the die's ID that the blocks
    // outside the quads report in the same field.
    info.quad = static_cast<int32_t>(get_index(quad, BLOCK_JW_QUAD));
    int value = 0;
    // Only the presence of each datum counts; the value read is ignored. The tests depend on their
    // order: without the first datum the quad is unpaired, whatever else it has, and the paired
    // datum wins over the master one. A quad with the first and third data but not the second is
    // ASMJW_DQ.
    if (!die_info()->get_int_data(quad, DEV_DIE_INFO_INT_SLAVE_QUAD, &value))
        info.quad_type = INFO::ASMJW_UNPAIRED_QUAD;
    else if (die_info()->get_int_data(quad, DEV_DIE_INFO_INT_PAIRED_QUAD, &value))
        info.quad_type = INFO::ASMJW_UQ;
    else if (die_info()->get_int_data(quad, DEV_DIE_INFO_INT_MASTER_QUAD, &value))
        info.quad_type = INFO::ASMJW_DQ;
    else
        INTERNAL_ERROR("Unable to determine quad type");
}

// CMU atoms write no settings here; they are only filed under their container, by block type and
// then by index. Every other atom goes straight to the table model, which does the writing.
void MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_hssi_cmu()) {
        ASMJW_FAMILY_TABLE_MODEL::process_atom(atom, streams);
        return;
    }
    long index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    get_index_and_type(atom, &index, &block_type);
    const ASMDB_ARCH_GROUP_BLOCK_TYPE container_type = get_container_block_type(block_type);
    // The index operator creates an empty map the first time a container type appears.
    CMU_MAP& cmu_map = m_cmu_atom_cache[container_type];
    // ASMJW_NOT_IN_QUAD is enough because the quad type is consulted only for a hard IP source.
    const long container_index = convert_index(index, block_type, container_type, INFO::ASMJW_NOT_IN_QUAD);
    INTERNAL_ASSERT(container_index != -1);
    // emplace leaves an existing entry alone, so if two CMU atoms fall into the same container,
    // the first one visited is kept.
    cmu_map.emplace(static_cast<int32_t>(container_index), atom);
}
