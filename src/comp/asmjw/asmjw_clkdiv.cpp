// The clock dividers' settings, the LC block's use bits and the clock-mux chain between quads.
#include "comp/asmjw/asmjw_clkdiv.h"

#include "comp/asmjw/asmjw_re_path.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;

// These aliases carry the numbers and flags of the shared helpers into the constants and return
// values below.
constexpr auto block = asmjw_block;
constexpr auto output_port = asmjw_output_port;
constexpr auto flag = asmjw_flag;

constexpr BLOCK k_refclk_divider = BLOCK_JW_REFCLK_DIV;
constexpr BLOCK k_lc_block = block(231);
constexpr BLOCK k_lc_pll = BLOCK_HSSI_LC_PLL;
constexpr BLOCK k_lc_cmu = block(233);
constexpr BLOCK k_channel_divider = block(239);
constexpr BLOCK k_central_enhanced_divider = block(240);
constexpr BLOCK k_central_regular_divider = block(241);
constexpr BLOCK k_lc_divider = block(243);
constexpr BLOCK k_cdr_pll = block(230);
constexpr BLOCK k_central_pll = block(234);
// Fan-outs that end in a block of this type are passed over by the clock-mux chain, as are those
// in no typed block.
constexpr BLOCK k_ignored_destination = block(79);

// The divider-value writers use this list and treat the LC divider apart, if at all; the list
// after it adds the LC divider, for the dynamic-divider writer, which handles all four alike.
constexpr BLOCK k_channel_and_central_dividers[] = {k_channel_divider, k_central_enhanced_divider,
                                                    k_central_regular_divider};
constexpr BLOCK k_all_dividers[] = {k_channel_divider, k_central_enhanced_divider, k_central_regular_divider,
                                    k_lc_divider};

constexpr auto k_quad_element = DEV_ELEMENT_HSSI_QUAD;
constexpr auto k_clkdiv_element = DEV_ELEMENT_HSSI_CLOCK_DIVIDER;
constexpr auto k_lc_element = DEV_ELEMENT_HSSI_LC_BLOCK;

constexpr auto k_parallel_clock = DB_REF_CLOCK_OUT;
constexpr auto k_pcs_clock = DB_CORE_CLOCK_OUT;
constexpr auto k_rate_switch_base_clock = DB_RATE_SWITCH_BASE_CLOCK;
constexpr auto k_rate_switch = DB_RATE_SWITCH;

bool is_in(BLOCK block_type, std::span<const BLOCK> blocks)
{
    return std::find(blocks.begin(), blocks.end(), block_type) != blocks.end();
}

// The model must be in place before a clock-mux chain writer is constructed, since the constructor
// already asks it for containers while it builds the table.
const ASMJW_MODEL_BASE& family_model()
{
    INTERNAL_ASSERT(ASM_MODEL::s_jw_model != nullptr);
    return *ASM_MODEL::s_jw_model;
}

ASMDB_ARCH_GROUP_BLOCK_TYPE block_type_of(const CDB_ATOM_NODE* atom)
{
    // The block index is thrown away. The type starts as BLOCK_NO_TYPE, so an atom for which the
    // model sets no type compares unequal to the divider types that callers look for.
    long index = -1;
    BLOCK block_type = BLOCK_NO_TYPE;
    family_model().get_index_and_type(atom, &index, &block_type);
    return block_type;
}

uint32_t type_of(const ASMDB_ARCH_GROUP_BASE* arch_group)
{
    return static_cast<uint32_t>(arch_group->get_type());
}

} // namespace

// The use bits.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_USE_REFCLK_DIVIDER::value_of(const ATOM_AT& at) const
{
    constexpr uint32_t k_own_type = 1071;
    // Both the block and the arch-group type must fit; any other pairing writes nothing and raises
    // no error, unlike the divider-value writers below, which stop on a type they don't know.
    if (at.block_type != k_refclk_divider || static_cast<uint32_t>(type()) != k_own_type)
        return std::nullopt;
    return at.at_own_index(1);
}

namespace {

// The lists are namespace-scope constants with static storage, so they stay valid for as long as a
// flag writer may refer to them.
constexpr BLOCK k_lc_cmu_blocks[] = {k_lc_cmu};
constexpr BLOCK k_lc_pll_blocks[] = {k_lc_pll};
constexpr BLOCK k_lc_divider_blocks[] = {k_lc_divider};

} // namespace

ASMJW_USE_LC::ASMJW_USE_LC(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASMJW_USE_FLAG(arch_group, k_lc_cmu_blocks) {}

ASMJW_USE_LC_PLL::ASMJW_USE_LC_PLL(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_USE_FLAG(arch_group, k_lc_pll_blocks)
{}

ASMJW_USE_LC_CLKDIV_CLKGENBUF::ASMJW_USE_LC_CLKDIV_CLKGENBUF(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_USE_FLAG(arch_group, k_lc_divider_blocks)
{}

// The divider values.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_CLKDIV_CGA_UINT::value_of(const ATOM_AT& at) const
{
    // An LC divider is not in the list, so it gets no value here. The type is looked at only
    // afterwards, which means an unknown type is reported at the first atom that sits in a listed
    // block.
    if (!is_in(at.block_type, k_channel_and_central_dividers))
        return std::nullopt;
    switch (static_cast<uint32_t>(type())) {
    // The pre-divider is written as the number itself, not as an encoded choice.
    case 1116: return at.at_own_index(asmjw_read_uint(at.atom, CGA_UINT_PRE_DIVIDE_BY));
    case 1119: {
        // The setting is a single bit that tells 5 from 4: a divide-by of 4 writes 0 and 5 writes
        // 1. Another number has no encoding and stops at the assert.
        const uint32_t result = asmjw_read_uint(at.atom, CGA_UINT_DIVIDE_BY);
        INTERNAL_ASSERT((result == 4) || (result == 5));
        return at.at_own_index(flag(result == 5));
    }
    }
    INTERNAL_ERROR("unknown arch_type for JW_CLKDIV_CGA_UINT archgroup");
}

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_CLKDIV_CGA_BOOL::value_of(const ATOM_AT& at) const
{
    constexpr int32_t k_bool_use_refclk_post_divider = CGA_BOOL_USE_REFCLK_POST_DIVIDER;
    constexpr const char* k_unknown = "unknown arch_type for JW_CLKDIV_CGA_BOOL archgroup";
    if (is_in(at.block_type, k_channel_and_central_dividers)) {
        // The type is checked ahead of the connections, so a wrong pairing of type and block shows
        // up even on a divider whose outputs are unused.
        INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(type()) == 1118, k_unknown);
        // A divider whose clock is not used keeps its default.
        if (!cdb_is_connected(at.atom->get_output_term_by_type(k_parallel_clock)) &&
            !cdb_is_connected(at.atom->get_output_term_by_type(k_pcs_clock)))
            return std::nullopt;
    } else if (at.block_type == k_lc_divider) {
        // The LC divider has an arch-group type of its own and is written whether or not its
        // outputs are connected.
        INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(type()) == 1645, k_unknown);
    } else {
        return std::nullopt;
    }
    return at.at_own_index(flag(asmjw_read_bool(at.atom, k_bool_use_refclk_post_divider)));
}

// The reference-clock input.

namespace {

constexpr int32_t k_bool_refclk_from_pll = 70;
constexpr int32_t k_int_refclkin_select = 293;

} // namespace

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_CLKDIV_REFCLKIN_SEL::value_of(const ATOM_AT& at) const
{
    constexpr uint32_t k_from_pll = 2;
    if (at.block_type != k_central_enhanced_divider && at.block_type != k_lc_divider)
        return std::nullopt;
    // Both parameters are read before the block types part ways, so a central divider needs the
    // select parameter as well, even though its value may come from the connections instead.
    const bool from_pll = asmjw_read_bool(at.atom, k_bool_refclk_from_pll);
    const int select = asmjw_read_int(at.atom, k_int_refclkin_select);
    // An LC divider takes the select parameter as it stands; its connections are not looked at.
    // The PLL choice overrides it in either case.
    if (at.block_type == k_lc_divider)
        return at.at_own_index(from_pll ? k_from_pll : static_cast<uint32_t>(select));
    // The inputs are traced even when the PLL choice will win, so the asserts in reference_input
    // guard such dividers too.
    const int32_t input = reference_input(at.atom);
    // The local clock is 0 in reference_input but 1 in the setting; the other results pass through
    // unchanged. For example, a divider with neither input driven and no transmitter gives 0 and
    // writes 1, while one fed from below gives 4 and writes 4. The delayed clock and the PLL share
    // the value 2.
    return at.at_own_index(from_pll ? k_from_pll : input == 0 ? 1 : static_cast<uint32_t>(input));
}

// 0 for the local reference clock; 3 and 4 for the clock from the divider above or below; 2 for the delayed clock
// of the transmitter that the divider clocks.
int32_t ASMJW_CLKDIV_REFCLKIN_SEL::reference_input(const CDB_ATOM_NODE* clkdiv_atom) const
{
    constexpr auto k_reference_input = DB_DIVIDER_REF_CLOCK;
    constexpr int32_t k_bool_select_local_refclk = CGA_BOOL_SELECT_LOCAL_REFCLK;
    constexpr int32_t k_bool_clkmux_delay = 301;
    constexpr int32_t k_local = 0, k_delayed = 2, k_from_above = 3, k_from_below = 4;
    INTERNAL_ASSERT(clkdiv_atom != NULL);
    INTERNAL_ASSERT(clkdiv_atom->is_hssi_clock_divider());
    const CDB_ATOM_ITERM* inputs[] = {clkdiv_atom->get_input_term_by_type(k_reference_input, 0),
                                      clkdiv_atom->get_input_term_by_type(k_reference_input, 1)};
    const bool driven[] = {asmjw_is_driven(inputs[0]), asmjw_is_driven(inputs[1])};
    // With both inputs driven the connections cannot tell which one is meant, so the parameters
    // decide: the local flag first, then the select, where 0 means above and any other value
    // below. A select of -1 is refused rather than read as below.
    if (driven[0] && driven[1]) {
        const bool local = asmjw_read_bool(clkdiv_atom, k_bool_select_local_refclk);
        const int refclkin_select = asmjw_read_int(clkdiv_atom, k_int_refclkin_select);
        INTERNAL_ASSERT(refclkin_select != -1);
        return local ? k_local : refclkin_select != 0 ? k_from_below : k_from_above;
    }
    if (driven[0] || driven[1]) {
        // With exactly one input driven, the positions decide and the select parameter plays no
        // part. The driver has to be another clock divider, because its place on the die is what
        // gives the direction.
        const CDB_ATOM_NODE* src_clkdiv_atom = (driven[0] ? inputs[0] : inputs[1])->get_source_node();
        INTERNAL_ASSERT(src_clkdiv_atom != nullptr && src_clkdiv_atom->is_hssi_clock_divider());
        const DEV_LOCATION src_clkdiv_loc = asmjw_die_info()->get_location(src_clkdiv_atom->get_location_index());
        const DEV_LOCATION clkdiv_loc = asmjw_die_info()->get_location(clkdiv_atom->get_location_index());
        INTERNAL_ASSERT(src_clkdiv_loc.location_exists(DEV_LOCATION_Y));
        INTERNAL_ASSERT(clkdiv_loc.location_exists(DEV_LOCATION_Y));
        // Dividers at the same height are neither above nor below each other, so equal Y is
        // refused instead of falling into the second branch.
        INTERNAL_ASSERT(src_clkdiv_loc[DEV_LOCATION_Y] != clkdiv_loc[DEV_LOCATION_Y]);
        // A larger Y counts as above: a source at Y 30 feeding a divider at Y 12 gives 3, and the
        // reverse gives 4.
        return src_clkdiv_loc[DEV_LOCATION_Y] > clkdiv_loc[DEV_LOCATION_Y] ? k_from_above : k_from_below;
    }
    const ASMJW_MODEL_BASE_SHARED* shared_model = s_jw_model->get_base_shared_model();
    INTERNAL_ASSERT(shared_model != NULL);
    // Neither input is driven, so the divider runs on the local clock unless its transmitter asks
    // for the delayed one. A divider without a transmitter PMA is not an error and stays on the
    // local clock.
    const CDB_ATOM_NODE* tx_pma = shared_model->get_tx_pma_atom_from_clkdiv(const_cast<CDB_ATOM_NODE*>(clkdiv_atom));
    if (tx_pma == nullptr)
        return k_local;
    return asmjw_read_bool(tx_pma, k_bool_clkmux_delay) ? k_delayed : k_local;
}

// The input clock.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_CLKDIV_INCLK_SEL::value_of(const ATOM_AT& at) const
{
    constexpr auto k_first_pll_input = DB_DIVIDER_PLL_CLOCK0, k_second_pll_input = DB_DIVIDER_PLL_CLOCK1;
    constexpr int32_t k_uint_cmu_choice = 163;
    constexpr int32_t k_enum_vec_divider_map = 3;
    const CDB_ATOM_NODE* atom = at.atom;
    INTERNAL_ASSERT(atom->is_hssi_clock_divider());
    const CDB_ATOM_ITERM* first = atom->get_input_term_by_type(k_first_pll_input);
    const CDB_ATOM_ITERM* second = atom->get_input_term_by_type(k_second_pll_input);
    // This 0 is what gets written when neither PLL input is driven.
    int value = 0;
    if (asmjw_is_driven(first) && asmjw_is_driven(second)) {
        // With both inputs driven the divider holds only a logical choice; the CMU atom's vector
        // maps that choice to the select value, so the lookup goes through the CMU rather than
        // through the PLLs.
        const CDB_ATOM_NODE* cmu_atom = family_model().get_corresponding_cmu_atom(at.atom);
        INTERNAL_ASSERT(cmu_atom != NULL);
        const uint32_t choice = asmjw_read_uint(atom, k_uint_cmu_choice);
        value = asmjw_read_enum_vec(cmu_atom, k_enum_vec_divider_map, static_cast<int>(choice));
    } else if (asmjw_is_driven(first) || asmjw_is_driven(second)) {
        // With one input driven the select follows from where the PLL was placed, not from which
        // of the two inputs it is wired to.
        const CDB_ATOM_NODE* pll_atom = (asmjw_is_driven(first) ? first : second)->get_source_node();
        INTERNAL_ASSERT(pll_atom != nullptr && pll_atom->is_hssi_pll());
        const uint32_t gid = pll_atom->get_location_index();
        int phys_impl = -1;
        asmjw_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl);
        // Only central PLLs have a channel number that fits this setting. The variable starts at
        // -1, so a lookup that leaves it unset also ends here.
        INTERNAL_ASSERT(phys_impl == DEV_PHYS_IMPL_HSSI_CENTRAL);
        int channel_index = -1;
        INTERNAL_ASSERT_TEXT(asmjw_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_index),
                             "die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_index)");
        INTERNAL_ASSERT((channel_index == 0) || (channel_index == 1));
        // Shifted by one to keep 0 for no PLL: the central PLL of channel 0 writes 1 and that of
        // channel 1 writes 2.
        value = channel_index + 1;
    }
    return at.at_own_index(static_cast<uint32_t>(value));
}

// The dynamic divider.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_ENABLE_DYNAMIC_DIVIDER::value_of(const ATOM_AT& at) const
{
    constexpr int32_t k_bool_enable_dynamic_divider = CGA_BOOL_ENABLE_DYNAMIC_DIVIDER;
    constexpr int32_t k_enum_pll_type = 35;
    constexpr int k_pll_type_without_divider = 14;
    constexpr const char* k_unknown = "unknown arch_type for ENABLE_DYNAMIC_DIVIDER archgroup";
    const CDB_ATOM_NODE* atom = at.atom;
    const uint32_t own_type = static_cast<uint32_t>(type());
    if (is_in(at.block_type, k_all_dividers)) {
        INTERNAL_ASSERT_TEXT(own_type == 1117 || own_type == 1641, k_unknown);
        const bool enabled = asmjw_read_bool(atom, k_bool_enable_dynamic_divider);
        // The two types share the first check, that a base clock in use needs the divider enabled.
        // Type 1641 also demands a driven rate switch, since the base clock would otherwise have
        // nothing to steer it.
        const bool base_clock_used = cdb_is_connected(atom->get_output_term_by_type(k_rate_switch_base_clock));
        INTERNAL_ASSERT_TEXT(!base_clock_used || enabled,
                             "Enabling the dynamic divider is required to use rateswitchbaseclock.");
        if (own_type == 1641)
            INTERNAL_ASSERT_TEXT(!base_clock_used || asmjw_is_driven(atom->get_input_term_by_type(k_rate_switch)),
                                 "Connecting rateswitch is required to use rateswitchbaseclock.");
        return at.at_own_index(flag(enabled));
    }
    // Past this point the atom is a PLL, for which only type 1117 is accepted; atoms of other
    // blocks are left alone without a type check.
    if (at.block_type != k_cdr_pll && at.block_type != k_central_pll)
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(own_type == 1117, k_unknown);
    const bool enabled = asmjw_read_bool(atom, k_bool_enable_dynamic_divider);
    // For a PLL the requirement runs from the enable to the rate switch: an enabled divider must
    // have one connected, while a connected rate switch on a disabled divider is allowed.
    INTERNAL_ASSERT_TEXT(!enabled || cdb_is_connected(atom->get_input_term_by_type(k_rate_switch)),
                         "Dynamic divider is enabled but rateswitch is not connected.");
    if (at.block_type == k_cdr_pll)
        return at.at_own_index(flag(enabled));
    // A central PLL is checked but never written. The run stops if the divider is enabled on this
    // PLL type; otherwise the method returns without a value.
    const bool result = asmjw_read_enum(atom, k_enum_pll_type) == k_pll_type_without_divider && enabled;
    INTERNAL_ASSERT(!result);
    return std::nullopt;
}

// The LC clock divider's rate switch.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_USE_LC_CLKDIV_PCIE_DRIVE_SELECT::value_of(const ATOM_AT& at) const
{
    if (at.block_type != k_lc_divider)
        return std::nullopt;
    const CDB_ATOM_ITERM* rate_switch = at.atom->get_input_term_by_type(k_rate_switch);
    // No driven rate switch means no direction to select, so the setting keeps its default.
    if (!asmjw_is_driven(rate_switch))
        return std::nullopt;
    const CDB_ATOM_NODE* source = rate_switch->get_source_node();
    // The source must sit in a quad, because its quad number is compared below; requiring the
    // central enhanced divider ensures that the switch comes from the block expected to drive it.
    INTERNAL_ASSERT_TEXT(source != nullptr && block_type_of(source) == k_central_enhanced_divider,
                         "LC rateswitch must be driven by central enhanced clkdiv rateswitchout");
    // The two sides are numbered by different fields: the LC block by its id, the source by the
    // number of its quad. The comparison relies on both counting in the same direction.
    const uint32_t dest_gid = family_model().get_container_device_gid(at.atom->get_location_index(), k_lc_element);
    INTERNAL_ASSERT(dest_gid != DEV_ILLEGAL_GLOBAL_ID);
    int dest_dev_id = -1;
    INTERNAL_ASSERT_TEXT(asmjw_die_info()->get_int_data(dest_gid, DEV_DIE_INFO_INT_ID, &dest_dev_id),
                         "die_info->get_int_data(dest_gid, DEV_DIE_INFO_INT_ID, &dest_dev_id)");
    const uint32_t src_gid = family_model().get_container_device_gid(source->get_location_index(), k_quad_element);
    INTERNAL_ASSERT(src_gid != DEV_ILLEGAL_GLOBAL_ID);
    int src_dev_id = -1;
    INTERNAL_ASSERT_TEXT(asmjw_die_info()->get_int_data(src_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &src_dev_id),
                         "die_info->get_int_data(src_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &src_dev_id)");
    // Equal numbers count as not greater: quad 2 driving LC block 1 writes 1, but quad 1 driving
    // LC block 1 writes 0.
    return at.at_own_index(flag(src_dev_id > dest_dev_id));
}

// The clock-mux chain.

ASMJW_CLKMUX_CHAIN::ASMJW_CLKMUX_CHAIN(const ASMDB_ARCH_GROUP_BASE* arch_group, const char* unknown_family_text)
    : ASMJW_ARCH_GROUP(arch_group)
{
    // This runs while only the base part of the writer exists, so build_table must not call
    // followed or value_at. That is also why the error text arrives as an argument instead of from
    // an override.
    build_table(unknown_family_text);
}

// Family 42 chains the quads through their central clock dividers, by quad number; families 32 and 50 chain the LC
// blocks, by their number in their column, the second column after the first.
void ASMJW_CLKMUX_CHAIN::build_table(const char* unknown_family_text)
{
    INTERNAL_ASSERT(s_ddb_proxy != nullptr);
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const DEV_ELEMENT_DESC* clkdiv_elem_desc = basic_info->get_element_by_enum(k_clkdiv_element);
    INTERNAL_ASSERT(clkdiv_elem_desc != NULL);
    const int num_dividers = die_info->get_num_elements(clkdiv_elem_desc);
    const auto divider_gid = [&](int position) {
        const uint32_t gid = die_info->get_global_id(clkdiv_elem_desc, position);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        return gid;
    };
    if (s_base_family == DEV_FAMILY_GALTOR) {
        // The central dividers are gathered first because their count sets the size of the table
        // that the next loop fills by quad number.
        std::vector<uint32_t> central;
        for (int position = 0; position < num_dividers; ++position) {
            const uint32_t gid = divider_gid(position);
            int channel_index = -1;
            bool is_cmu_channel = false;
            INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_index));
            INTERNAL_ASSERT(die_info->get_bool_data(gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_cmu_channel));
            // Each quad should contribute one entry, so the divider must be both channel 0 and a
            // CMU channel; the channel number alone does not settle that.
            if (channel_index == 0 && is_cmu_channel)
                central.push_back(gid);
        }
        // Entries start out illegal, so a quad number that no divider claims is caught when
        // index_at reads it.
        m_mux_table.assign(central.size(), DEV_ILLEGAL_GLOBAL_ID);
        m_mux_block_type = k_central_enhanced_divider;
        for (const uint32_t gid : central) {
            const uint32_t quad_gid = family_model().get_container_device_gid(gid, k_quad_element);
            INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
            int dev_id = -1;
            INTERNAL_ASSERT(die_info->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &dev_id));
            m_first_side_x = die_info->get_location(gid)[DEV_LOCATION_X];
            // The table is as long as the number of central dividers, so quad numbers have to lie
            // within that count: with four dividers, 0 to 3 fit and 4 stops the run.
            INTERNAL_ASSERT_TEXT(dev_id >= 0 && static_cast<size_t>(dev_id) < m_mux_table.size(),
                                 "quad number beyond the clock-mux table");
            m_mux_table[static_cast<size_t>(dev_id)] = gid;
        }
        return;
    }
    INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_WJW, unknown_family_text);
    const DEV_ELEMENT_DESC* lc_elem_desc = basic_info->get_element_by_enum(k_lc_element);
    INTERNAL_ASSERT(lc_elem_desc != NULL);
    m_lc_count = static_cast<uint32_t>(die_info->get_num_elements(lc_elem_desc));
    m_mux_table.assign(m_lc_count, DEV_ILLEGAL_GLOBAL_ID);
    m_mux_block_type = k_lc_block;
    for (int position = 0; position < num_dividers; ++position) {
        const uint32_t gid = family_model().get_container_device_gid(divider_gid(position), k_lc_element);
        // Dividers outside an LC block, such as those of the channels, take no part in this chain.
        if (gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        int dev_id = -1;
        INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_ID, &dev_id));
        const int x = die_info->get_location(gid)[DEV_LOCATION_X];
        // The column of the first LC block met becomes the first side, so the order in which the
        // device lists its dividers decides which column fills the lower half of the table.
        if (m_first_side_x == -1)
            m_first_side_x = x;
        // With four LC blocks, number 1 of the first column takes entry 1 and number 1 of the
        // other column takes entry 3. Several dividers in one LC block merely store the same id
        // again.
        const int64_t entry = x == m_first_side_x ? dev_id : dev_id + static_cast<int64_t>(m_lc_count / 2);
        INTERNAL_ASSERT_TEXT(entry >= 0 && static_cast<size_t>(entry) < m_mux_table.size(),
                             "LC block number beyond the clock-mux table");
        m_mux_table[static_cast<size_t>(entry)] = gid;
    }
}

// The table's entries are checked where they are read: a device whose numbers leave the table, or a position that no
// block took, would otherwise index memory outside it or a block that is not there.
uint32_t ASMJW_CLKMUX_CHAIN::index_at(int32_t position, bool same_side) const
{
    // Mirrors the layout that build_table gives the LC table, where the second column starts at
    // half the count; the two must change together. The sum is widened so that a large position
    // cannot wrap round before the range check.
    const int64_t entry = same_side ? position : static_cast<int64_t>(m_lc_count / 2) + position;
    INTERNAL_ASSERT_TEXT(entry >= 0 && static_cast<size_t>(entry) < m_mux_table.size(),
                         "clock-mux position beyond the table");
    const uint32_t gid = m_mux_table[static_cast<size_t>(entry)];
    INTERNAL_ASSERT_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "clock-mux position without a block");
    return static_cast<uint32_t>(family_model().get_index(gid, m_mux_block_type));
}

void ASMJW_CLKMUX_CHAIN::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_hssi_clock_divider())
        return;
    const BLOCK source_type = block_type_of(atom);
    // The chain starts at these two divider kinds only. Which of them it is decides the container,
    // the number compared, the start of the way down and the first value.
    if (source_type != k_central_enhanced_divider && source_type != k_lc_divider)
        return;
    const bool central_source = source_type == k_central_enhanced_divider;
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    const uint32_t atom_gid = atom->get_location_index();
    INTERNAL_ASSERT_TEXT(atom_gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const uint32_t gid =
        family_model().get_container_device_gid(atom_gid, central_source ? k_quad_element : k_lc_element);
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    int src_dev_id = -1;
    if (central_source)
        INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &src_dev_id));
    else
        INTERNAL_ASSERT(die_info->get_int_data(gid, DEV_DIE_INFO_INT_ID, &src_dev_id));
    const bool same_side = die_info->get_location(gid)[DEV_LOCATION_X] == m_first_side_x;
    // The subclass says which ports to follow and, if it handles one direction only, which one.
    const FOLLOWED outputs = followed();
    for (const DB_OUTPUT_PORT_TYPE port : outputs.ports) {
        // Not every divider has every port in the list, so an absent one is passed over.
        const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port);
        if (oterm == nullptr)
            continue;
        for (const CDB_ATOM_ITERM* oterm_dest : oterm->fanouts()) {
            INTERNAL_ASSERT(oterm_dest != NULL);
            const CDB_ATOM_NODE* dest_atom = oterm_dest->get_my_node();
            INTERNAL_ASSERT(dest_atom != NULL);
            const BLOCK dest_type = block_type_of(dest_atom);
            if (dest_type == BLOCK_NO_TYPE || dest_type == k_ignored_destination)
                continue;
            const uint32_t dest_atom_gid = dest_atom->get_location_index();
            INTERNAL_ASSERT_TEXT(dest_atom_gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
            const uint32_t dest_quad = family_model().get_container_device_gid(dest_atom_gid, k_quad_element);
            // Destinations are placed by quad number, so one outside any quad has no position in
            // the chain.
            if (dest_quad == DEV_ILLEGAL_GLOBAL_ID)
                continue;
            int dest_dev_id = -1;
            INTERNAL_ASSERT_TEXT(die_info->get_int_data(dest_quad, DEV_DIE_INFO_INT_QUAD_NUMBER, &dest_dev_id),
                                 "die_info->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &dest_dev_id)");
            // Up through S .. D-1; down through S' .. D, where a central source starts below its own quad.
            std::vector<int32_t> positions;
            DIRECTION direction = DIRECTION::UP;
            if (src_dev_id < dest_dev_id) {
                // The destination's own position is left out on the way up: a source at 1 and a
                // destination at 4 use positions 1, 2 and 3.
                for (int32_t position = src_dev_id; position < dest_dev_id; ++position)
                    positions.push_back(position);
            } else if (src_dev_id > dest_dev_id || !central_source) {
                // The way down includes the destination. From 4 to 1 a central source uses 3, 2
                // and 1, and an LC source 4, 3, 2 and 1. An LC source with the destination's own
                // number also comes here and uses that one position, whereas a central source
                // feeding its own quad uses none.
                direction = DIRECTION::DOWN;
                for (int32_t position = central_source ? src_dev_id - 1 : src_dev_id;
                     position >= dest_dev_id && position >= 0; --position)
                    positions.push_back(position);
            }
            if (outputs.direction && *outputs.direction != direction)
                continue;
            // The first step is where the source enters the chain, so the order of positions
            // matters here. Destinations further along repeat the positions of nearer ones, with
            // the same values, because the way from one source in one direction begins at the same
            // position each time.
            for (size_t step = 0; step < positions.size(); ++step)
                mux_select(index_at(positions[step], same_side), value_at(step == 0, central_source), streams);
        }
    }
}

ASMJW_USE_LC_CMU_CLKMUX::ASMJW_USE_LC_CMU_CLKMUX(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CLKMUX_CHAIN(arch_group, "unknown family for ASMJW_USE_LC_CMU_CLKMUX")
{}

ASMJW_CLKMUX_CHAIN::FOLLOWED ASMJW_USE_LC_CMU_CLKMUX::followed() const
{
    // Six outputs are followed in both directions, as this setting marks a mux as used whichever
    // clock crosses it.
    return {{output_port(667), output_port(394), output_port(393), k_parallel_clock, k_rate_switch_base_clock,
             output_port(668)},
            std::nullopt};
}

uint32_t ASMJW_USE_LC_CMU_CLKMUX::value_at(bool, bool) const
{
    // A mux crossed by several paths is written again with the same 1, so neither the step nor the
    // kind of source matters.
    return 1;
}

ASMJW_USE_LC_CLKDIV_CLKMUX_SELECT::ASMJW_USE_LC_CLKDIV_CLKMUX_SELECT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_CLKMUX_CHAIN(arch_group, "unknown family for ASMJW_USE_LC_CLKDIV_CLKMUX_SELECT")
{}

// The types from 1628 select one output each, in pairs: the even type for the way up, the odd one for the way down.
ASMJW_CLKMUX_CHAIN::FOLLOWED ASMJW_USE_LC_CLKDIV_CLKMUX_SELECT::followed() const
{
    constexpr uint32_t k_first_type = 1628;
    // The place in this array is the pair number, so the order ties each output to its types;
    // moving an entry would reassign them.
    constexpr int k_outputs_by_pair[] = {667, 394, 393, 385, 669, 668};
    const uint32_t own_type = type_of(m_asmdb_arch_group);
    // Type 1633 is 5 past the first, which gives pair 2, output 393 and, being odd, the way down.
    // A type below the first would wrap to a huge unsigned number, but the assert tests that bound
    // too.
    const uint32_t pair = (own_type - k_first_type) / 2;
    INTERNAL_ASSERT_TEXT(own_type >= k_first_type && pair < std::size(k_outputs_by_pair),
                         "unknown archgroup for ASMJW_USE_LC_CLKDIV_SELECT");
    return {{output_port(k_outputs_by_pair[pair])},
            (own_type - k_first_type) % 2 == 0 ? DIRECTION::UP : DIRECTION::DOWN};
}

uint32_t ASMJW_USE_LC_CLKDIV_CLKMUX_SELECT::value_at(bool first, bool central_source) const
{
    // The first mux takes the clock from its source, and later ones take it from the mux before. A
    // central source going from 1 to 4 writes 1, 2, 2; an LC source on the same way writes 0, 2,
    // 2.
    constexpr uint32_t k_first_from_central = 1, k_first_from_lc = 0, k_passed_on = 2;
    if (!first)
        return k_passed_on;
    return central_source ? k_first_from_central : k_first_from_lc;
}
