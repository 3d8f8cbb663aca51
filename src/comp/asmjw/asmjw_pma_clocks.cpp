// The serializer clock, the PCLK clock buffers and the channels' clocks from a general-purpose PLL.
#include "comp/asmjw/asmjw_pma_clocks.h"

#include "comp/asmjw/asmjw_msgs.h"
#include "comp/asmjw/asmjw_re_path.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_pll_util.h"

#include <algorithm>
#include <array>

namespace {

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;

// Turns a bare number into a block type at compile time, so numbered blocks can sit in the same
// tables and comparisons as named ones.
constexpr auto block = asmjw_block;
constexpr auto input_port = asmjw_input_port;

constexpr BLOCK k_rx_pma = BLOCK_JW_RX_PMA;
constexpr BLOCK k_tx_pma = BLOCK_JW_TX_PMA;
// The transmitter PMA of a CMU channel is a block type of its own. Code that tests only k_tx_pma
// therefore passes it by, as the PLL clock selection further down does.
constexpr BLOCK k_cmu_tx_pma = block(223);

// Both the model and its shared part are asserted here, so callers can chain a call onto the
// result without a null check. The model must be set up before the first call.
const ASMJW_MODEL_BASE_SHARED* shared_model()
{
    INTERNAL_ASSERT(ASM_MODEL::s_jw_model != nullptr);
    const ASMJW_MODEL_BASE_SHARED* shared = ASM_MODEL::s_jw_model->get_base_shared_model();
    INTERNAL_ASSERT_TEXT(shared != NULL, "shared_model != NULL");
    return shared;
}

// The quad number of the quad that holds the element.
int quad_number_of(uint32_t gid, const char* text)
{
    // The quad is found first as the container of the element, since the number is an attribute of
    // the quad and not of the element.
    const uint32_t quad_gid = shared_model()->get_container_device_gid(gid, DEV_ELEMENT_HSSI_QUAD);
    INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    int number = -1;
    // The lookup that fills number is the asserted condition itself, so the assertion must
    // evaluate its argument in every build. The text passed in names the caller's own variable in
    // the message.
    INTERNAL_ASSERT_TEXT(asmjw_die_info()->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &number), text);
    return number;
}

int phys_impl_of(uint32_t gid)
{
    // The result of the lookup is ignored on purpose of the return value: an element without this
    // attribute yields -1, and callers compare the result with the implementations they accept.
    int phys_impl = -1;
    asmjw_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl);
    return phys_impl;
}

} // namespace

// The serializer's clock.

namespace {

// The five clock-input sets of a transmitter PMA: two ports of two instances each, and a third of one. The first set
// names its first port twice.
struct CLOCK_SET {
    int first, second, third;
};
// The position in this table is the set number: it indexes the slots in clock_source and is
// compared with the atom's logical set, so the order must not change. Naming port 689 twice keeps
// the count at five for the first set too: its two instances count as four inputs and port 681 as
// the fifth.
constexpr CLOCK_SET k_clock_sets[] = {
    {689, 689, 681}, {480, 479, 682}, {691, 690, 683}, {693, 692, 700}, {686, 685, 702}};
constexpr int k_ports_per_set = 5;
// This is the third port of the last set. Matching on it tells the last set from the others when
// the divider is the channel's own.
constexpr int k_own_divider_port = 702;
constexpr int k_channels_per_quad = 4;
// Central channels are numbered from 0 like the regular ones. Adding 4 keeps them apart, so
// central channel 1 becomes 5 and never equals regular channel 1.
constexpr int k_cmu_channel_offset = 4;

// The source slots: the divider of the PMA's own channel, one of its quad, one above or below, and the own divider on
// the last set.
constexpr int32_t k_own_channel = 0, k_own_quad = 2, k_from_below = 4, k_from_above = 5, k_own_channel_last_set = 6;

} // namespace

// Classifies the divider behind every connected clock set by quad, channel and fan-out, then
// returns the slot of the one set in use. value_of turns that slot into a setting. The atom must
// be a placed transmitter PMA with at least one fully connected set.
int32_t ASMJW_PMA_SERIALIZER_CLK_SEL::clock_source(const CDB_ATOM_NODE* tx_pma_atom) const
{
    INTERNAL_ASSERT(tx_pma_atom != NULL);
    INTERNAL_ASSERT(tx_pma_atom->is_hssi_tx_pma());
    const DEV_DIE_INFO* die_info = asmjw_die_info();
    // Called only for its assertions, so that a missing model is reported before any lookup
    // starts.
    shared_model();
    const uint32_t pma_gid = tx_pma_atom->get_location_index();
    INTERNAL_ASSERT(pma_gid != DEV_ILLEGAL_GLOBAL_ID);
    int tx_pma_channel_num = -1;
    INTERNAL_ASSERT(die_info->get_int_data(pma_gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &tx_pma_channel_num));
    // The range is checked before the offset is added, because a central channel legitimately ends
    // up at 4 or more.
    INTERNAL_ASSERT(tx_pma_channel_num < 4);
    bool is_central_channel = false;
    INTERNAL_ASSERT(die_info->get_bool_data(pma_gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_central_channel));
    if (is_central_channel)
        tx_pma_channel_num += k_cmu_channel_offset;
    const int tx_pma_quad_num =
        quad_number_of(pma_gid, "die_info->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &tx_pma_quad_num)");
    std::array<int32_t, std::size(k_clock_sets)> slots;
    // A slot of -1 marks an unconnected set. If the logical set selects such a slot, value_of has
    // no case for it and ends in an internal error.
    slots.fill(-1);
    int num_sets_connected = 0;
    size_t last_connected = 0;
    for (size_t set = 0; set < std::size(k_clock_sets); ++set) {
        const CLOCK_SET& ports = k_clock_sets[set];
        const CDB_ATOM_ITERM* inputs[k_ports_per_set] = {
            tx_pma_atom->get_input_term_by_type(input_port(ports.first), 0),
            tx_pma_atom->get_input_term_by_type(input_port(ports.first), 1),
            tx_pma_atom->get_input_term_by_type(input_port(ports.second), 0),
            tx_pma_atom->get_input_term_by_type(input_port(ports.second), 1),
            tx_pma_atom->get_input_term_by_type(input_port(ports.third), 0)};
        // A set is connected as a whole or not at all: 0 driven inputs skip it, 5 accept it, and 1
        // to 4 are an illegal netlist.
        const auto driven = std::ranges::count_if(inputs, asmjw_is_driven);
        if (driven == 0)
            continue;
        INTERNAL_ASSERT_TEXT(driven == k_ports_per_set,
                             "Illegal HSSI atom state: Found tx_pma with partially connected clock inputs");
        ++num_sets_connected;
        last_connected = set;
        // The divider is identified through the fifth input, which is the third port of the set.
        const CDB_ATOM_OTERM* clock = inputs[k_ports_per_set - 1]->get_source();
        const CDB_ATOM_NODE* clkdiv_atom = clock != nullptr ? clock->get_my_node() : nullptr;
        INTERNAL_ASSERT(clkdiv_atom != nullptr && clkdiv_atom->is_hssi_clock_divider());
        // A divider output with more than one load cannot count as the channel's private clock.
        // Even the PMA's own divider is then classified as a quad clock below.
        const bool is_shared = clock->get_number_of_fanout() > 1;
        const uint32_t clkdiv_gid = clkdiv_atom->get_location_index();
        INTERNAL_ASSERT(clkdiv_gid != DEV_ILLEGAL_GLOBAL_ID);
        // Both numbers stay -1 when the divider has no channel number. Such a divider matches no
        // quad numbered 0 or higher and so reaches the last branch.
        int clkdiv_channel_num = -1, clkdiv_quad_num = -1;
        if (die_info->get_int_data(clkdiv_gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &clkdiv_channel_num)) {
            INTERNAL_ASSERT(clkdiv_channel_num < 4);
            // The flag of the PMA is overwritten here. That is harmless because its offset has
            // already been added to the PMA's channel number.
            INTERNAL_ASSERT(
                die_info->get_bool_data(clkdiv_gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_central_channel));
            if (is_central_channel)
                clkdiv_channel_num += k_cmu_channel_offset;
            clkdiv_quad_num = quad_number_of(
                clkdiv_gid, "die_info->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &clkdiv_quad_num)");
        }
        const int phys_impl = phys_impl_of(clkdiv_gid);
        // All three conditions are needed. For example, regular channel 1 and central channel 1 of
        // one quad compare as 1 and 5, so that divider falls to the quad case.
        if (clkdiv_quad_num == tx_pma_quad_num && clkdiv_channel_num == tx_pma_channel_num && !is_shared) {
            slots[set] = ports.third == k_own_divider_port ? k_own_channel_last_set : k_own_channel;
        } else if (clkdiv_quad_num == tx_pma_quad_num) {
            // Within the quad, a clock that is shared or comes from another channel is accepted
            // only from a central enhanced divider.
            INTERNAL_ASSERT(phys_impl == DEV_PHYS_IMPL_CENTRAL_ENHANCED);
            slots[set] = k_own_quad;
        } else {
            // Across quads the LC regular implementation is accepted as well, which the quad case
            // above rejects.
            INTERNAL_ASSERT((phys_impl == DEV_PHYS_IMPL_CENTRAL_ENHANCED) || (phys_impl == DEV_PHYS_IMPL_LC_REGULAR));
            const DEV_LOCATION pma_loc = die_info->get_location(pma_gid);
            const DEV_LOCATION clkdiv_loc = die_info->get_location(clkdiv_gid);
            INTERNAL_ASSERT(pma_loc.location_exists(DEV_LOCATION_Y));
            INTERNAL_ASSERT(clkdiv_loc.location_exists(DEV_LOCATION_Y));
            slots[set] = pma_loc[DEV_LOCATION_Y] > clkdiv_loc[DEV_LOCATION_Y] ? k_from_above : k_from_below;
        }
    }
    INTERNAL_ASSERT(num_sets_connected > 0);
    // With a single connected set there is nothing to choose, so the atom's logical set is not
    // read and need not be valid.
    if (num_sets_connected == 1)
        return slots[last_connected];
    constexpr int32_t k_uint_logical_set = 228;
    constexpr uint32_t NEG1 = static_cast<uint32_t>(-1);
    const uint32_t logical_value = asmjw_read_uint(tx_pma_atom, k_uint_logical_set);
    // The value must be 0 to 3, while the table has five sets. The last set is therefore returned
    // only when it is the sole one connected. With sets 1 and 3 connected and a value of 3, the
    // result is slots[3].
    INTERNAL_ASSERT((logical_value != NEG1) && (logical_value < 4));
    return slots[logical_value];
}

// Maps the slot from clock_source to a setting for one of two arch-group types, 1145 and 1144. An
// empty result means that nothing is written for this atom.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_SERIALIZER_CLK_SEL::value_of(const ATOM_AT& at) const
{
    constexpr int32_t k_bool_pclk_select_used = 422;
    constexpr int32_t k_bool_clkmux_delay = 301;
    constexpr int32_t k_bool_divider_delay = 70;
    constexpr const char* k_unexpected = "Unexpected CLKIN_SELECT value for PMA_SERIALIZER_CLK_SEL archgroup";
    // Tested before anything else, so with this switch on the clock inputs are not inspected and
    // none of the assertions in clock_source can fire.
    if (cfg_is_on("asmjw_disable_serializer_clk_select"))
        return std::nullopt;
    if (at.block_type != k_tx_pma && at.block_type != k_cmu_tx_pma)
        return std::nullopt;
    // The same slot can need a different value on a CMU channel, so the block type is kept for
    // both cases below.
    const bool is_cmu_channel = at.block_type == k_cmu_tx_pma;
    const int32_t source = clock_source(at.atom);
    switch (static_cast<uint32_t>(type())) {
    case 1145: {
        // This type writes only when the atom uses the PCLK select. The slot is still checked when
        // it does not, so an unexpected one is reported either way.
        const bool set_bit = asmjw_read_bool(at.atom, k_bool_pclk_select_used);
        switch (source) {
        // A regular channel on its own divider writes 0, while a CMU channel writes 1, the same
        // value as for a clock from the quad.
        case k_own_channel: return set_bit ? std::optional(at.at_own_index(is_cmu_channel ? 1 : 0)) : std::nullopt;
        case k_own_quad: return set_bit ? std::optional(at.at_own_index(1)) : std::nullopt;
        case k_from_below: return set_bit ? std::optional(at.at_own_index(2)) : std::nullopt;
        case k_from_above: return set_bit ? std::optional(at.at_own_index(3)) : std::nullopt;
        // The own divider on the last set has no PCLK select value, so the atom must not ask for
        // one.
        case k_own_channel_last_set: INTERNAL_ASSERT(!set_bit); return std::nullopt;
        }
        // Reached for a slot without a case, such as -1. The error must not return, or control
        // would run on into the next case.
        INTERNAL_ERROR("Unexpected CLKIN_SELECT value for TX_SERIALIZER_PCLK_SELECT archgroup");
    }
    case 1144: {
        const bool delayed = asmjw_read_bool(at.atom, k_bool_clkmux_delay);
        // For clocks from another quad the setting equals the slot number, 4 or 5, and the delay
        // flag plays no part.
        if (source == k_from_below || source == k_from_above)
            return at.at_own_index(static_cast<uint32_t>(source));
        // Regular channels know only slots 0 and 2 here. The delay raises a quad clock from 2 to
        // 3, and slot 6 is an error for them.
        if (!is_cmu_channel) {
            if (source == k_own_channel)
                return at.at_own_index(0);
            if (source == k_own_quad)
                return at.at_own_index(delayed ? 3 : 2);
            INTERNAL_ERROR(k_unexpected);
        }
        const CDB_ATOM_NODE* divider = shared_model()->get_clkdiv_atom_from_tx_pma(at.atom);
        // A missing divider counts as not delayed.
        const bool divider_delayed = divider != nullptr && asmjw_read_bool(divider, k_bool_divider_delay);
        switch (source) {
        case k_own_channel:
            // On its own divider a CMU channel can be delayed only at the divider, so a delay at
            // the PMA's clock mux is an illegal state.
            INTERNAL_ASSERT_TEXT(!delayed, k_asmjw_illegal_atom_state);
            return at.at_own_index(divider_delayed ? 3 : 0);
        // Either delay is enough, and both together still give 3. An undelayed clock gives 2.
        case k_own_quad: return at.at_own_index(delayed || divider_delayed ? 3 : 2);
        case k_own_channel_last_set:
            INTERNAL_ASSERT_TEXT(!delayed, k_asmjw_illegal_atom_state);
            return at.at_own_index(divider_delayed ? 7 : 6);
        }
        INTERNAL_ERROR(k_unexpected);
    }
    }
    INTERNAL_ERROR("unknown arch_type for PMA_SERIALIZER_CLK_SEL archgroup");
}

// The PCLK clock buffers.

ASMJW_PMA_ENABLE_PCLK_CLKBUF::ASMJW_PMA_ENABLE_PCLK_CLKBUF(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ATOM_VALUE_WRITER(arch_group), m_check_clkbuf_inputs(false), m_select_by_quad_type(false)
{
    // The family fixes both modes once for the lifetime of the writer. Each family turns on at
    // most one of them, and a new family must be added here or construction ends in an error.
    switch (s_base_family) {
    case DEV_FAMILY_CLXIV: m_select_by_quad_type = true; break;
    case DEV_FAMILY_GALTOR: break;
    case DEV_FAMILY_WJW:
        INTERNAL_ASSERT(s_jw_model != nullptr);
        m_check_clkbuf_inputs = s_jw_model->get_wjw_model()->is_wjwp5_rev_a();
        break;
    default: INTERNAL_ERROR("unknown family for ASMJW_PMA_ENABLE_PCLK_CLKBUF");
    }
}

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_ENABLE_PCLK_CLKBUF::value_of(const ATOM_AT& at) const
{
    // Other blocks are turned away before the search, which looks up output ports on the atom.
    constexpr BLOCK k_blocks[] = {BLOCK_JW_RX_PCS, BLOCK_JW_TX_PCS, k_rx_pma,  k_tx_pma,
                                  block(222),      k_cmu_tx_pma,    block(240)};
    if (std::ranges::find(k_blocks, at.block_type) == std::end(k_blocks))
        return std::nullopt;
    // The search runs before the quad test, so an unknown arch-group type is reported even for
    // atoms that the quad test then drops.
    const bool found = find_pclk_clkbuf(at.atom, at.block_type);
    if (m_select_by_quad_type) {
        // The buffers of a quad of type 0 are those of arch-group index 1, of the other quads those of index 0.
        const int32_t arch_index = ASMJW_ATOM_VALUE_WRITER::arch_index();
        INTERNAL_ASSERT(arch_index != -1);
        const uint32_t gid = at.atom->get_location_index();
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        const uint32_t quad_gid = shared_model()->get_container_device_gid(gid, DEV_ELEMENT_HSSI_QUAD);
        INTERNAL_ASSERT_TEXT(quad_gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
        ASMJW_ATOM_INFO info;
        s_jw_model->get_clxiv_model()->get_physical_hssi_information(quad_gid, info);
        // Arch groups 0 and 1 can both meet the same atom. Exactly one of the two is dropped here,
        // so the buffer is not enabled through both.
        if (arch_index == (info.quad_type == ASMJW_ATOM_INFO::ASMJW_DQ ? 0 : 1))
            return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    return at.at_own_index(1);
}

// Goes from the atom's output terminal to its counterpart in the routing netlist and looks one
// step further for a buffer of the type that the arch group stands for. It returns true at the
// first match.
bool ASMJW_PMA_ENABLE_PCLK_CLKBUF::find_pclk_clkbuf(const CDB_ATOM_NODE* atom,
                                                    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    const auto re = [](int type) { return static_cast<CDB_RE_TYPE>(type); };
    DB_OUTPUT_PORT_TYPE port = DB_OPORT_CLOCK_OUT;
    CDB_RE_TYPE buffer = CDB_RE_ILLEGAL_TYPE;
    switch (static_cast<uint32_t>(type())) {
    case 1900: buffer = re(559); break;
    // The receiver PMA uses another buffer type than the other blocks, and type 1903 makes the
    // same split for the transmitter PMA. A CMU transmitter PMA is not k_tx_pma, so it gets 560.
    case 1901: buffer = block_type == k_rx_pma ? re(557) : re(561); break;
    case 1902: buffer = re(558); break;
    case 1903: buffer = block_type == k_tx_pma ? re(556) : re(560); break;
    case 1904:
        // This type alone starts from the core clock output; the others keep the default port.
        port = DB_CORE_CLOCK_OUT;
        buffer = re(572);
        break;
    default: INTERNAL_ERROR("Unknown arch_type for ASMJW_PMA_ENABLE_PCLK_CLKBUF archgroup");
    }
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port);
    // The order matters: the terminal must exist before its fan-out is asked for, and without a
    // routing counterpart there is nothing to follow. Each of these cases means that no buffer is
    // used.
    if (oterm == nullptr || !oterm->has_fanout() || oterm->get_equivalent_re_oterm() == nullptr)
        return false;
    for (const CDB_RE_OBJECT* fanout : oterm->get_equivalent_re_oterm()->fanouts()) {
        const CDB_RE_NODE* node = fanout->get_my_node();
        // End points of a route are skipped, so only a node in the middle of a route can count as
        // the buffer.
        if (node == nullptr || node->is_src_or_dest() || node->get_re_type() != buffer)
            continue;
        // The check needs the node behind the fan-out, which has just been found to be non-null.
        if (m_check_clkbuf_inputs)
            check_pclk_clkbuf(fanout);
        return true;
    }
    return false;
}

namespace {

// A node of the type at one of the two clock-buffer columns, at that row, z and index.
const CDB_RE_NODE* find_in_fanouts(const CDB_RE_NODE* node, CDB_RE_TYPE type, int y, int z, int index)
{
    // Row, z and index must match exactly, but the column may be either of these two, so one call
    // covers both sides of the die.
    constexpr int k_left_column = 0, k_right_column = 185;
    for (const auto& oterm : node->oterms())
        for (const CDB_RE_OBJECT* fanout : oterm->fanouts()) {
            const CDB_RE_NODE* candidate = fanout->get_my_node();
            if (candidate == nullptr || candidate->get_re_type() != type)
                continue;
            // The type is tested first because the location is needed only for candidates, and a
            // candidate without a global id is an error.
            const uint32_t gid = candidate->get_global_id();
            INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
            const DEV_LOCATION location = asmjw_die_info()->get_location(gid);
            const int x = location[DEV_LOCATION_X];
            if ((x == k_left_column || x == k_right_column) && location[DEV_LOCATION_Y] == y &&
                location[DEV_LOCATION_Z] == z && location[DEV_LOCATION_INDEX] == index)
                return candidate;
        }
    return nullptr;
}

} // namespace

// The early samples cannot take the buffer's clock from one of the clock-buffer inputs of the top row.
void ASMJW_PMA_ENABLE_PCLK_CLKBUF::check_pclk_clkbuf(const CDB_RE_OBJECT* fanout_iterm) const
{
    INTERNAL_ASSERT(fanout_iterm != NULL);
    // The forbidden path has two steps, from the buffer to a type 555 node at row 9, index 14, and
    // from there to a clock-buffer input at row 26, z 127. Without the first step the second
    // cannot exist, so the check passes.
    const CDB_RE_NODE* source = find_in_fanouts(fanout_iterm->get_my_node(), static_cast<CDB_RE_TYPE>(555), 9, 0, 14);
    if (source == nullptr)
        return;
    INTERNAL_ASSERT_TEXT(find_in_fanouts(source, CDB_RE_CLKBUF_IN_ENUM, 26, 127, 0) == nullptr,
                         "Invalid CDB_RE_CLKBUF_IN_ENUM");
}

// The clocks from a general-purpose PLL.

struct ASMJW_ICDR_PLL_CLOCK_SELECT::CHANNEL {
    // Borrowed from process_atom for the duration of one call; the struct does not own it.
    const CDB_ATOM_NODE* atom;
    // Unsigned because process_atom has already turned away the -1 that marks an unresolved atom.
    uint32_t index;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
    uint32_t type;
    // Compared with the physical channel number to decide which segments between the PLL and the
    // channel are switched on.
    int32_t arch_index;
};

// The three switches are read once here, so changing the settings later does not affect an
// existing object.
ASMJW_ICDR_PLL_CLOCK_SELECT::ASMJW_ICDR_PLL_CLOCK_SELECT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group), m_debug_msgs(asmjw_flag(cfg_is_on("asmjw_icdr_clocking_debug_msgs"))),
      m_allow_bad_pll(asmjw_flag(cfg_is_on("asmjw_icdr_allow_bad_pll_to_hssi_netlists"))),
      m_force_all_tx_clocks(asmjw_flag(cfg_is_on("asmjw_icdr_force_enable_all_tx_clocks")))
{}

namespace {

constexpr const char* k_unknown_icdr = "unknown arch_type for ASMJW_ICDR_PLL_CLOCK_SELECT archgroup";

// 1 when the PLL lies at or below the channel, 0 when above.
bool is_below(const CDB_ATOM_NODE* pll, const CDB_ATOM_NODE* atom)
{
    const uint32_t pll_gid = pll->get_location_index(), gid = atom->get_location_index();
    INTERNAL_ASSERT(pll_gid != DEV_ILLEGAL_GLOBAL_ID);
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    return asmjw_die_info()->get_location(pll_gid)[DEV_LOCATION_Y] <=
           asmjw_die_info()->get_location(gid)[DEV_LOCATION_Y];
}

// Returns the physical channel number, 0 to 3, for comparison with the arch-group index. No offset
// is added for central channels, unlike in clock_source.
int channel_number(const CDB_ATOM_NODE* atom)
{
    constexpr int NUM_CHANNELS = 4;
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    int phys_channel_number = -1;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_ddb_proxy->get_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID,
                                                                              &phys_channel_number),
                         "s_ddb_proxy->get_die_info()->get_int_data(gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, "
                         "&phys_channel_number)");
    INTERNAL_ASSERT(phys_channel_number < NUM_CHANNELS && phys_channel_number >= 0);
    return phys_channel_number;
}

// Each PLL input of the receiver is looked up together with the PLL output that belongs to it, so
// the input and output constants must stay paired.
constexpr auto k_lvds_pll_input = DB_FREF_CLOCK;
constexpr auto k_dpa_pll_input = DB_CDR_DPA_CLOCK;
constexpr auto k_lvds_pll_output = DB_FREF_CLOCK_OUT;
constexpr auto k_dpa_pll_output = DB_CDR_DPA_CLOCK_OUT;
// The transmitter's FCLK, LOADEN and CLK_DIVTX inputs, and the PLL counters that must drive them.
constexpr DB_INPUT_PORT_TYPE k_tx_pll_inputs[] = {DB_TX_FAST_CLOCK, DB_TX_LOAD_ENABLE, DB_TX_DIVIDED_CLOCK};
// Runs parallel to the inputs, error texts and debug formats around it. One set number, 0 to 2,
// indexes all of them, so an entry must be added or moved in every table at once.
constexpr CDB_PLL_COUNTER_TYPE_ENUM k_tx_counters[] = {static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(11),
                                                       static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(12),
                                                       static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(13)};
constexpr const char* k_tx_counter_errors[] = {
    "This is bad netlist.  FCLK must be connected to the physical C1 counter output on the MPLL.",
    "This is bad netlist.  LOADEN must be connected to the physical C2 counter output on the MPLL.",
    "This is bad netlist.  CLKDIVTX must be connected to the physical C3 counter output on the MPLL."};
constexpr const char* k_counter_formats[] = {
    "iCDR Clock: FCLK pll_params.get_clk_counter(::DB_OPORT_CLOCK_OUT, output_port_index) = %d\n",
    "iCDR Clock: LOADEN pll_params.get_clk_counter(::DB_OPORT_CLOCK_OUT, output_port_index) = %d\n",
    "iCDR Clock: CLK_DIVTX pll_params.get_clk_counter(::DB_OPORT_CLOCK_OUT, output_port_index) = %d\n"};
// Every placeholder is %d, which is why callers cast the unsigned values to int before printing.
constexpr const char* k_choice_formats[] = {
    "iCDR Clock: FCLK index = %d, block_type = %d, output_port_index = %d, mux_setting = %d\n",
    "iCDR Clock: LOADEN index = %d, block_type = %d, output_port_index = %d, mux_setting = %d\n",
    "iCDR Clock: CLK_DIVTX index = %d, block_type = %d, output_port_index = %d, mux_setting = %d\n"};

} // namespace

// Resolves the atom to an index and block, then hands it to the receiver or transmitter side.
// Other blocks, among them the CMU transmitter PMA, are left alone without an error.
void ASMJW_ICDR_PLL_CLOCK_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    const CHANNEL channel{atom, static_cast<uint32_t>(index), block_type,
                          static_cast<uint32_t>(m_asmdb_arch_group->get_type()), m_asmdb_arch_group->get_index()};
    if (block_type == k_rx_pma)
        receiver(channel, streams);
    else if (block_type == k_tx_pma)
        transmitter(channel, streams);
}

// A PLL of another quad is far when the die has the elements that reach that far.
bool ASMJW_ICDR_PLL_CLOCK_SELECT::is_far(const CDB_ATOM_NODE* pll, const CDB_ATOM_NODE* atom) const
{
    constexpr auto k_far_element = DEV_ELEMENT_PLL;
    constexpr int k_elements_of_near_dies = 5;
    const DEV_ELEMENT_DESC* elem_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(k_far_element);
    INTERNAL_ASSERT(elem_desc != NULL);
    // With 5 PLL elements or fewer no PLL is far and the quad is not looked up. From 6 on,
    // position and quad number decide.
    if (asmjw_die_info()->get_num_elements(elem_desc) <= k_elements_of_near_dies)
        return false;
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const uint32_t quad_gid = shared_model()->get_container_device_gid(gid, DEV_ELEMENT_HSSI_QUAD);
    int quad_number = -1;
    INTERNAL_ASSERT(s_ddb_proxy->get_die_info()->get_int_data(quad_gid, DEV_DIE_INFO_INT_QUAD_NUMBER, &quad_number));
    int pll_position = -1;
    // A PLL without a position counts as far. The short circuit also ensures that the position is
    // compared only after the lookup has filled it.
    return !asmjw_die_info()->get_int_data(pll->get_location_index(), DEV_DIE_INFO_INT_PLL_POSITION, &pll_position) ||
           pll_position != quad_number;
}

// Finds the PLL behind the receiver's clock input and writes the mux or enable that this
// arch-group type stands for. The type alone selects the rule; position and distance of the PLL
// decide whether something is written.
void ASMJW_ICDR_PLL_CLOCK_SELECT::receiver(const CHANNEL& channel, ASMDB_SETTING_STREAMS& streams) const
{
    const CDB_ATOM_NODE* atom = channel.atom;
    const bool is_dpa = channel.type >= 2517;
    // These three types belong to the transmitter, so meeting them on a receiver is an error.
    // Types outside 2507 to 2519 are ignored.
    if (channel.type >= 2508 && channel.type <= 2510)
        INTERNAL_ERROR(k_unknown_icdr);
    if (channel.type < 2507 || channel.type > 2519)
        return;
    // Types from 2517 on follow the DPA clock, the rest the LVDS clock. Only type 2507 and the DPA
    // types ask for a particular PLL output.
    const CDB_ATOM_NODE* pll = is_dpa ? asmjw_find_pll_source(k_dpa_pll_input, atom, true, k_dpa_pll_output)
                               : channel.type == 2507
                                   ? asmjw_find_pll_source(k_lvds_pll_input, atom, true, k_lvds_pll_output)
                                   : asmjw_find_pll_source(k_lvds_pll_input, atom, false, DB_MAX_OUTPUT_PORT_TYPE);
    if (pll == nullptr)
        return;
    const bool below = is_below(pll, atom);
    const auto write = [&](uint32_t value) { mux_select(channel.index, value, streams); };
    const int index = static_cast<int>(channel.index);
    const int block_type = static_cast<int>(channel.block_type);
    switch (channel.type) {
    case 2507:
        if (m_debug_msgs)
            xcvrgen_debug_print("iCDR Clock: FREF index = %d, block_type = %d, mux_setting = %d\n", index, block_type,
                                below ? 1 : 0);
        // This mux is written in both cases, 1 for a PLL at or below the channel and 0 for one
        // above. The enables that follow write only when they apply.
        write(asmjw_flag(below));
        return;
    case 2511:
    case 2514:
        // Type 2514 is the far variant of 2511: same direction, but a PLL that is not far leaves
        // it unset. Types 2513 and 2512 are related in the same way for a PLL below.
        if (channel.type == 2514 && !is_far(pll, atom))
            return;
        if (!below) {
            if (m_debug_msgs)
                xcvrgen_debug_print("iCDR Clock RX: enable TOP PLL LVDS Clock: index = %d, block_type = %d\n", index,
                                    block_type);
            write(1);
        }
        return;
    case 2512:
    case 2513:
        if (channel.type == 2513 && !is_far(pll, atom))
            return;
        if (below) {
            if (m_debug_msgs)
                xcvrgen_debug_print("iCDR Clock RX: enable BOTTOM PLL LVDS Clock: index = %d, block_type = %d\n", index,
                                    block_type);
            write(1);
        }
        return;
    }
    // Looked up only now because the remaining types compare channel positions, and the lookup
    // asserts that the atom has a valid channel number.
    const int number = channel_number(atom);
    const int arch_index = channel.arch_index;
    switch (channel.type) {
    case 2515:
        // The clock climbs from a PLL below, so every segment up to the channel is needed. For
        // channel 2, indexes 0, 1 and 2 write 1 and index 3 stays unset.
        if (below && arch_index <= number) {
            if (m_debug_msgs)
                xcvrgen_debug_print("iCDR Clock RX LVDS UP: index = %d, arch_index = %d, phys_channel_number = %d\n",
                                    index, arch_index, number);
            write(1);
        }
        return;
    case 2516:
        // The mirror case for a PLL above: for channel 2, indexes 2 and 3 write 2.
        if (!below && arch_index >= number) {
            if (m_debug_msgs)
                xcvrgen_debug_print("iCDR Clock RX LVDS DOWN: index = %d, arch_index = %d, phys_channel_number = %d\n",
                                    index, arch_index, number);
            write(2);
        }
        return;
    case 2517:
    case 2518:
        // One test serves both types: 2518 needs a PLL below and 2517 one above.
        if (below == (channel.type == 2518)) {
            if (m_debug_msgs)
                xcvrgen_debug_print(below ? "iCDR Clock RX: enable BOTTOM PLL iCDR/DPA Clock: index = %d, "
                                            "block_type = %d\n"
                                          : "iCDR Clock RX: enable TOP PLL iCDR/DPA Clock: index = %d, "
                                            "block_type = %d\n",
                                    index, block_type);
            write(1);
        }
        return;
    case 2519:
        // A single mux carries both directions here, with 1 for up and 2 for down. For channel 2,
        // a PLL below sets indexes 0 to 2 to 1, and a PLL above sets index 3 to 2.
        if (below && arch_index <= number) {
            if (m_debug_msgs)
                xcvrgen_debug_print("iCDR Clock RX DPA UP: index = %d, arch_index = %d, phys_channel_number = %d\n",
                                    index, arch_index, number);
            write(1);
        } else if (!below && arch_index > number) {
            if (m_debug_msgs)
                xcvrgen_debug_print("iCDR Clock RX DPA DOWN: index = %d, arch_index = %d, phys_channel_number = %d\n",
                                    index, arch_index, number);
            write(2);
        }
        return;
    }
}

// Reads from the PLL's real internal parameters which counter drives the given output and compares
// it with the counter that this transmitter input requires.
void ASMJW_ICDR_PLL_CLOCK_SELECT::check_counter(const CDB_ATOM_NODE* pll, uint16_t output_port_index, int set) const
{
    const CDB_ATOM_PLL_INTERNAL_PARAMETERS pll_params = CUT_PLL_UTIL::get_real_internal_parameters(pll);
    const CDB_PLL_COUNTER_TYPE_ENUM counter =
        pll_params.get_clk_counter({DB_OPORT_CLOCK_OUT, static_cast<int>(output_port_index)});
    // Printed before the assertion, so the log shows the counter found even when the check then
    // stops the run.
    if (m_debug_msgs)
        xcvrgen_debug_print(k_counter_formats[set], static_cast<int>(counter));
    // The switch drops only this check. The caller still goes on to write the mux setting.
    if (!m_allow_bad_pll)
        INTERNAL_ASSERT_TEXT(counter == k_tx_counters[set], k_tx_counter_errors[set]);
}

// Types 2508 to 2510 each choose the PLL for one clock input; types 2511 to 2516 enable the shared
// paths that any of the three inputs may need.
void ASMJW_ICDR_PLL_CLOCK_SELECT::transmitter(const CHANNEL& channel, ASMDB_SETTING_STREAMS& streams) const
{
    const CDB_ATOM_NODE* atom = channel.atom;
    const int index = static_cast<int>(channel.index);
    const int block_type = static_cast<int>(channel.block_type);
    const auto write = [&](uint32_t value) { mux_select(channel.index, value, streams); };
    if (channel.type == 2507 || (channel.type >= 2517 && channel.type <= 2519))
        INTERNAL_ERROR(k_unknown_icdr);
    if (channel.type >= 2508 && channel.type <= 2510) {
        // Type 2509, for instance, gives set 1: the LOADEN input, counter 12 and the second text
        // in each table.
        const int set = static_cast<int>(channel.type - 2508);
        uint16_t output_port_index = 0;
        const CDB_ATOM_NODE* pll =
            asmjw_find_pll_source(k_tx_pll_inputs[set], atom, true, DB_OPORT_CLOCK_OUT, &output_port_index);
        if (pll == nullptr)
            return;
        // The output index is meaningful only once a PLL has been found, so the counter check
        // follows the null test and comes before the write.
        check_counter(pll, output_port_index, set);
        const uint32_t setting = asmjw_flag(is_below(pll, atom));
        if (m_debug_msgs)
            xcvrgen_debug_print(k_choice_formats[set], index, block_type, static_cast<int>(output_port_index),
                                static_cast<int>(setting));
        write(setting);
        return;
    }
    if (channel.type < 2511 || channel.type > 2516)
        return;
    // Forcing needs no PLL at all. The loop still runs afterwards, but it can only write the same
    // value again, 2 for type 2516 and 1 for the others.
    if (m_force_all_tx_clocks)
        write(channel.type == 2516 ? 2 : 1);
    // Declared outside the loop, so once a PLL has been found to be far this stays true for the
    // inputs that follow.
    bool far = false;
    // The three inputs may come from different PLLs, so each is examined. An unconnected one is
    // skipped rather than ending the search.
    for (const DB_INPUT_PORT_TYPE port : k_tx_pll_inputs) {
        const CDB_ATOM_NODE* pll = asmjw_find_pll_source(port, atom, false, DB_MAX_OUTPUT_PORT_TYPE);
        if (pll == nullptr)
            continue;
        const bool below = is_below(pll, atom);
        switch (channel.type) {
        case 2511:
        case 2514:
            if (channel.type == 2514)
                far = far || is_far(pll, atom);
            // Type 2511 needs only a PLL above, while type 2514 also needs the far flag. Types
            // 2512 and 2513 apply the same pair of rules to a PLL below.
            if (!below && (channel.type == 2511 || far)) {
                if (m_debug_msgs)
                    xcvrgen_debug_print("iCDR Clock TX: enable TOP PLL LVDS Clock: index = %d, block_type = %d\n",
                                        index, block_type);
                write(1);
            }
            break;
        case 2512:
        case 2513:
            if (channel.type == 2513)
                far = far || is_far(pll, atom);
            if (below && (channel.type == 2512 || far)) {
                if (m_debug_msgs)
                    xcvrgen_debug_print("iCDR Clock TX: enable BOTTOM PLL LVDS Clock: index = %d, block_type = %d\n",
                                        index, block_type);
                write(1);
            }
            break;
        case 2515:
        case 2516: {
            const int number = channel_number(atom);
            // The segment rule matches the receiver's. For channel 1, type 2515 writes 1 at
            // indexes 0 and 1 when the PLL is below, and type 2516 writes 2 at indexes 1 to 3 when
            // it is above.
            if (channel.type == 2515 && below && channel.arch_index <= number) {
                if (m_debug_msgs)
                    xcvrgen_debug_print(
                        "iCDR Clock TX LVDS UP: index = %d, arch_index = %d, phys_channel_number = %d\n", index,
                        channel.arch_index, number);
                write(1);
            } else if (channel.type == 2516 && !below && channel.arch_index >= number) {
                if (m_debug_msgs)
                    xcvrgen_debug_print(
                        "iCDR Clock TX LVDS DOWN: index = %d, arch_index = %d, phys_channel_number = %d\n", index,
                        channel.arch_index, number);
                write(2);
            }
            break;
        }
        }
    }
}
