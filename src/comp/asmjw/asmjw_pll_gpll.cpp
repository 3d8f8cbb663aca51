// The buffers of the inter-quad global PLL clock network.
#include "comp/asmjw/asmjw_pll.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_section.h"

#include <fmt/format.h>

namespace {

using INFO = ASMJW_PLL_GPLL_CLOCK_BUFFERS::ASMJW_GPLL_QUAD_INFO;
using enum ASMJW_PLL_GPLL_CLOCK_BUFFERS::SEGMENT;
using enum ASMJW_PLL_GPLL_CLOCK_BUFFERS::STATE;

constexpr auto k_quad_element = DEV_ELEMENT_HSSI_QUAD;
// The one type that process_atom accepts for this arch group.
constexpr uint32_t k_own_type = 1135;
// Stands for a segment without a user. PLL users are location indices, so 0 cannot serve for this.
constexpr int32_t k_unused = -1;
constexpr const char* k_unknown_segment = "Unknown HALVERNIV GPLL segment.";

// The PLLs whose clock the network can carry.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pll_blocks[] = {asmjw_block(230), BLOCK_HSSI_LC_PLL, asmjw_block(234)};

// False for BLOCK_NO_TYPE, which resolve_index reports for other atoms; process_atom relies on
// this to skip them.
bool is_pll_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    return std::find(std::begin(k_pll_blocks), std::end(k_pll_blocks), block_type) != std::end(k_pll_blocks);
}

// The buffer enable that belongs to a clock segment.
ASMJW_PLL_GPLL_CLOCK_BUFFERS::SEGMENT buffer_of(ASMJW_PLL_GPLL_CLOCK_BUFFERS::SEGMENT segment)
{
    // Meant for the two clock segments only, since anything but the first gives SECOND_BUFFER;
    // record deals with the buffers before it calls this.
    return segment == FIRST_SEGMENT ? FIRST_BUFFER : SECOND_BUFFER;
}

// The values 5 to 8 index segment_state directly, so this check also guards the array access that
// follows it in the callers.
void check_segment(uint32_t segment)
{
    INTERNAL_ASSERT_TEXT(segment >= FIRST_SEGMENT && segment <= SECOND_BUFFER, k_unknown_segment);
}

// The bits of the control word that a state of a segment sets.
struct CONTROL_BITS {
    ASMJW_PLL_GPLL_CLOCK_BUFFERS::SEGMENT segment;
    int32_t state;
    // The position of the bit, not its mask.
    uint32_t bit;
};
// NOT_DRIVEN has no row because it sets no bit. A quad with its first segment up and buffered and
// its second segment down gets bits 0, 2 and 4, that is 1 + 4 + 16 = 21.
constexpr CONTROL_BITS k_control_bits[] = {
    {FIRST_SEGMENT, UP, 0},  {FIRST_SEGMENT, DOWN, 1},  {FIRST_BUFFER, ENABLED, 2},
    {SECOND_SEGMENT, UP, 3}, {SECOND_SEGMENT, DOWN, 4}, {SECOND_BUFFER, ENABLED, 5},
};

// The tap-points and IQGPLL entries of the arch group's table, and the two elements of an entry.
constexpr int k_iqgpll_child = 0, k_tap_points_child = 1;
// The element of an entry that is compared with a quad's Y to find the entry.
constexpr auto k_row_offset = static_cast<ASMDB_DIRT_TYPE>(13);
constexpr auto k_setting = ASMDB_DIRT_SETTING;

// The texts of the dump.
constexpr const char* k_segment_texts[] = {"[||]----", "[>>]----", "[<<]----"};
// Like the texts of the first segment, these are indexed by state, so their order must follow
// NOT_DRIVEN, UP, DOWN.
constexpr const char* k_second_segment_texts[] = {"[||]--", "[>>]--", "[<<]--"};
constexpr const char* k_buffer_off_text = "[=]--";
constexpr const char* k_buffer_on_text = "[+]--";

} // namespace

// Lists the quads of the die and gives each an empty record. The later steps only look records up,
// so a quad that is not registered here makes them fail.
ASMJW_PLL_GPLL_CLOCK_BUFFERS::ASMJW_PLL_GPLL_CLOCK_BUFFERS(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group)
{
    INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_GALTOR ||
                             s_base_family == DEV_FAMILY_QUILLON || s_base_family == DEV_FAMILY_WJW,
                         "unknown family for ASMJW_PLL_GPLL_CLOCK_BUFFERS");
    INTERNAL_ASSERT(s_ddb_proxy != nullptr);
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    INTERNAL_ASSERT(basic_info != NULL);
    const DEV_ELEMENT_DESC* quad_desc = basic_info->get_element_by_enum(k_quad_element);
    INTERNAL_ASSERT(quad_desc != NULL);
    const int num_quads = asmjw_die_info()->get_num_elements(quad_desc);
    INTERNAL_ASSERT(num_quads > 0);
    // The order matters beyond this loop: the position of a quad in the list is the index under
    // which its setting is written at the end of the phase.
    for (int position = 0; position < num_quads; ++position) {
        const uint32_t quad_gid = asmjw_die_info()->get_global_id(quad_desc, position);
        INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_LOCATION quad_loc = asmjw_die_info()->get_location(quad_gid);
        INTERNAL_ASSERT(quad_loc.location_exists(DEV_LOCATION_X));
        INTERNAL_ASSERT(quad_loc.location_exists(DEV_LOCATION_Y));
        // The column of the first quad is side 0, any other side 1.
        const int x = quad_loc[DEV_LOCATION_X];
        // Has to be worked out before the quad is added, since an empty list marks the first quad.
        // Quads at X 0, 0 and 90 get the sides 0, 0 and 1.
        const int side = m_quads.empty() || x == m_quads.front().x ? 0 : 1;
        m_quads.push_back({quad_gid, x, quad_loc[DEV_LOCATION_Y], asmjw_die_info()->get_height(quad_gid), side});
        INFO record;
        record.quad_gid = quad_gid;
        // The default of 0 would read as a use by PLL 0 and mark each column as used. The states
        // can keep their default, which is NOT_DRIVEN.
        record.segment_usage[FIRST_SEGMENT] = k_unused;
        record.segment_usage[SECOND_SEGMENT] = k_unused;
        gpll_buffer_cache.emplace(quad_gid, record);
    }
}

// Atoms that are not HSSI PLLs, or whose block cannot drive the network, keep the index -1 and no
// type, which makes process_atom pass over them.
void ASMJW_PLL_GPLL_CLOCK_BUFFERS::resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                                                 ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    *index = -1;
    *block_type = BLOCK_NO_TYPE;
    if (!atom->is_hssi_pll())
        return;
    INTERNAL_ASSERT(s_jw_model != nullptr);
    long atom_index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE found = BLOCK_NO_TYPE;
    s_jw_model->get_index_and_type(atom, &atom_index, &found);
    if (!is_pll_block(found))
        return;
    // Checked only after the block type, as an atom of another kind need not have an index.
    INTERNAL_ASSERT(atom_index != -1);
    *index = static_cast<int32_t>(atom_index);
    *block_type = found;
}

ASMJW_PLL_GPLL_CLOCK_BUFFERS::ASMJW_GPLL_QUAD_INFO& ASMJW_PLL_GPLL_CLOCK_BUFFERS::info(uint32_t gid)
{
    // Reuses the checks of the const lookup. Casting the const away is allowed because this
    // overload is called on an object that is not const.
    return const_cast<INFO&>(std::as_const(*this).info(gid));
}

const ASMJW_PLL_GPLL_CLOCK_BUFFERS::ASMJW_GPLL_QUAD_INFO& ASMJW_PLL_GPLL_CLOCK_BUFFERS::info(uint32_t gid) const
{
    INTERNAL_ASSERT(!gpll_buffer_cache.empty());
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    // A search rather than operator[], which would add an empty record for an unknown quad and
    // hide the mistake.
    const auto quad = gpll_buffer_cache.find(gid);
    INTERNAL_ASSERT(quad != gpll_buffer_cache.end());
    return quad->second;
}

const ASMJW_PLL_GPLL_CLOCK_BUFFERS::ASMJW_GPLL_QUAD_INFO& ASMJW_PLL_GPLL_CLOCK_BUFFERS::quad_info(uint32_t gid) const
{
    return info(gid);
}

// Accepts the clock segments and the buffers alike, as both keep their state in the same array.
int32_t ASMJW_PLL_GPLL_CLOCK_BUFFERS::state_of(uint32_t quad_gid, SEGMENT segment) const
{
    check_segment(segment);
    const int32_t state = info(quad_gid).segment_state[segment];
    INTERNAL_ASSERT(state != ASMJW_SEGMENT_INVALID);
    return state;
}

// Tells whether a PLL's clock was traced through the segment, not whether the segment is driven:
// those that complete adds are driven and still count as unused. The buffers are refused because
// segment_usage ends at segment 6.
bool ASMJW_PLL_GPLL_CLOCK_BUFFERS::is_in_use(uint32_t quad_gid, SEGMENT segment) const
{
    INTERNAL_ASSERT_TEXT(segment == FIRST_SEGMENT || segment == SECOND_SEGMENT, "Unknown HALVERNIV IQGPLL segment.");
    return info(quad_gid).segment_usage[segment] != k_unused;
}

// A clock segment takes its first user and direction; later users must agree with them. A buffer enable is set once.
void ASMJW_PLL_GPLL_CLOCK_BUFFERS::record(uint32_t quad_gid, SEGMENT segment, int32_t direction, int32_t user,
                                          bool buffer_on)
{
    check_segment(segment);
    INFO& quad = info(quad_gid);
    int32_t& state = quad.segment_state[segment];
    // For a buffer given directly, the user and buffer_on have no meaning and are ignored.
    // Enabling one that is already on is an error, also when a clock segment switched it on.
    if (segment == FIRST_BUFFER || segment == SECOND_BUFFER) {
        const bool rgpll_buffer_active = state == ENABLED;
        INTERNAL_ASSERT(!rgpll_buffer_active);
        INTERNAL_ASSERT_TEXT(direction == ENABLED, "This buffer can only be enabled ");
        state = ENABLED;
        return;
    }
    int32_t& usage = quad.segment_usage[segment];
    int32_t& buffer = quad.segment_state[buffer_of(segment)];
    // Also taken by a segment that was recorded without a user, since its usage is still -1; its
    // direction is then replaced and not compared.
    if (usage == k_unused) {
        state = direction;
        usage = user;
        // Only switches the buffer on; a false buffer_on leaves its state as it was.
        if (buffer_on)
            buffer = ENABLED;
        return;
    }
    // A used segment may still be NOT_DRIVEN, when trace knew no direction for it. A later path
    // through the same line may then supply one, but UP cannot become DOWN or the reverse.
    INTERNAL_ASSERT_TEXT(state == NOT_DRIVEN || state == direction, "Conflicting GPLL buffer direction");
    state = direction;
    INTERNAL_ASSERT_TEXT(usage == user, "Conflicting GPLL segment usage");
    // The buffer state has to match the first user's too: a line fed by its PLL's buffer on one
    // path cannot be fed by another line on the next.
    INTERNAL_ASSERT_TEXT((buffer == ENABLED) == buffer_on, "Conflicting RGPLLEN state");
}

// The atoms.

void ASMJW_PLL_GPLL_CLOCK_BUFFERS::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    constexpr int32_t k_enum_vec_input_map = 5;
    constexpr int k_choices_per_pll = 10;
    // A value that is looked for in the map. It equals the number of choices per PLL, but the two
    // are unrelated in use.
    constexpr int k_inter_quad_clock = 10;
    constexpr int32_t k_uint_logical_pll = 39;
    constexpr auto k_pll_clock_input = DB_CLOCK;
    constexpr auto k_iqgpll_line = CDB_RE_IQGPLLCLK_ENUM;
    const auto [index, block_type] = resolved(atom);
    if (!is_pll_block(block_type))
        return;
    INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(m_asmdb_arch_group->get_type()) == k_own_type,
                         "unknown arch_type for JW_PLL_GPLL_CLOCK_BUFFERS archgroup");
    const CDB_ATOM_NODE* pll_atom = atom;
    INTERNAL_ASSERT(pll_atom->is_hssi_pll());
    const CDB_ATOM_NODE* cmu_atom = s_jw_model->get_corresponding_cmu_atom(atom);
    INTERNAL_ASSERT(cmu_atom != NULL);
    INTERNAL_ASSERT_TEXT(asmjw_enum_vec_size(cmu_atom, k_enum_vec_input_map) % k_choices_per_pll == 0,
                         "Found inconsistent CMU_PLL physical <--> logical mapping vector size");
    // The start of the PLL's group in the CMU map: logical PLL 2 has the entries 20 to 29.
    const int first = k_choices_per_pll *
                      static_cast<int>(asmjw_read_uint(pll_atom, k_uint_logical_pll, "Illegal HSSI PLL atom state"));
    int input = -1;
    // The first match ends the search. If entry 23 holds the inter-quad clock, the input is 23 %
    // 10 = 3, the number of the clock input to look at.
    for (int position = first; position < first + k_choices_per_pll && input == -1; ++position)
        if (asmjw_read_enum_vec(cmu_atom, k_enum_vec_input_map, position) == k_inter_quad_clock)
            input = position % k_choices_per_pll;
    // None of the PLL's ten choices is the inter-quad clock, so the PLL uses no segment.
    if (input == -1)
        return;
    const CDB_ATOM_ITERM* iterm = pll_atom->get_input_term_by_type(k_pll_clock_input, static_cast<uint16_t>(input));
    if (!cdb_is_connected(iterm))
        return;
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    // Up the routing to the network's last line before the PLL.
    while (true) {
        const CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
        INTERNAL_ASSERT(re_oterm != NULL);
        const CDB_RE_NODE* node = re_oterm->get_my_node();
        INTERNAL_ASSERT(node != NULL);
        // The first network line met on the way up is the one nearest to the PLL. It gets -1 as
        // its downstream row because no further line follows it.
        if (node->get_re_type() == k_iqgpll_line) {
            trace(node, -1);
            return;
        }
        // Each node passed on the way must have a single input; running out of routing before a
        // network line is met is an internal error.
        re_iterm = node->get_single_iterm();
        INTERNAL_ASSERT(re_iterm != NULL);
    }
}

// Maps a line to the quad whose column and rows contain it. With a Y of 4 and a height of 10, a
// quad takes the rows 4 to 13, and row 14 belongs to the next one.
const ASMJW_PLL_GPLL_CLOCK_BUFFERS::QUAD& ASMJW_PLL_GPLL_CLOCK_BUFFERS::quad_of(const CDB_RE_NODE* node) const
{
    const uint32_t gpll_clk_re_gid = node->get_global_id();
    INTERNAL_ASSERT(gpll_clk_re_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_LOCATION node_loc = asmjw_die_info()->get_location(gpll_clk_re_gid);
    INTERNAL_ASSERT(node_loc.location_exists(DEV_LOCATION_X));
    INTERNAL_ASSERT(node_loc.location_exists(DEV_LOCATION_Y));
    const int x = node_loc[DEV_LOCATION_X], y = node_loc[DEV_LOCATION_Y];
    const QUAD* quad = nullptr;
    // A quad spans its rows from its own Y up; the row above its last is the next quad's first, which would otherwise
    // be taken for this quad's second segment.
    for (const QUAD& candidate : m_quads)
        if (candidate.x == x && candidate.y <= y && y < candidate.y + candidate.rows) {
            quad = &candidate;
            break;
        }
    const bool found = quad != nullptr;
    INTERNAL_ASSERT(found);
    return *quad;
}

// The PLL that drives the line, which the lines that the line drives use as well. A line driven from below is driven
// up; one driven by its PLL's buffer keeps its direction unless the clock goes on downwards.
int32_t ASMJW_PLL_GPLL_CLOCK_BUFFERS::trace(const CDB_RE_NODE* node, int32_t downstream_row)
{
    constexpr auto k_iqgpll_line = CDB_RE_IQGPLLCLK_ENUM;
    INTERNAL_ASSERT(node->get_re_type() == CDB_RE_IQGPLLCLK_ENUM);
    const CDB_RE_OBJECT* re_iterm = node->get_single_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(re_oterm != NULL);
    const CDB_RE_NODE* source = re_oterm->get_my_node();
    INTERNAL_ASSERT(source != NULL);
    // The reference stays valid through the recursion, as the list of quads is filled only in the
    // constructor.
    const QUAD& quad = quad_of(node);
    const int node_y = asmjw_die_info()->get_location(node->get_global_id())[DEV_LOCATION_Y];
    const int node_x = asmjw_die_info()->get_location(node->get_global_id())[DEV_LOCATION_X];
    // The line at the quad's own origin is its first segment; a line on any other of its rows is
    // the second.
    const SEGMENT segment = node_x == quad.x && node_y == quad.y ? FIRST_SEGMENT : SECOND_SEGMENT;
    const bool has_downstream = downstream_row != -1;
    int32_t pll = k_unused;
    int32_t direction = NOT_DRIVEN;
    bool buffer_on = false;
    if (source->get_re_type() == k_iqgpll_line) {
        // This line's row becomes the downstream row of its source, which the source needs to tell
        // whether the clock goes on downwards.
        pll = trace(source, node_y);
        const DEV_LOCATION src_loc = asmjw_die_info()->get_location(source->get_global_id());
        INTERNAL_ASSERT(src_loc.location_exists(DEV_LOCATION_Y));
        if (src_loc[DEV_LOCATION_Y] < node_y)
            direction = UP;
        else
            direction = has_downstream ? DOWN : state_of(quad.gid, segment);
    } else {
        const CDB_RE_TYPE re_type = source->get_re_type();
        // Only a PLL buffer may feed a network line besides another line, and the buffer in turn
        // must be fed straight from a PLL atom.
        INTERNAL_ASSERT(re_type == CDB_RE_PLLBUF_ENUM);
        const CDB_RE_OBJECT* buffer_input = source->get_single_iterm();
        INTERNAL_ASSERT_TEXT(buffer_input != NULL, "re_iterm != NULL");
        const CDB_RE_NODE* src_node = buffer_input->get_source_node();
        INTERNAL_ASSERT_TEXT(src_node != nullptr && src_node->is_src_or_dest(), "src_node->is_an_atom()");
        const CDB_ATOM_NODE* pll_atom = src_node->get_atom();
        INTERNAL_ASSERT(pll_atom != NULL);
        INTERNAL_ASSERT_TEXT(pll_atom->is_pll(), "pll->is_pll()");
        // Serves as the user number, by which record notices two PLLs on one segment.
        pll = static_cast<int32_t>(pll_atom->get_location_index());
        // An absent downstream row, all ones as unsigned, lies below nothing.
        const bool goes_down = static_cast<uint32_t>(downstream_row) < static_cast<uint32_t>(node_y);
        direction = goes_down ? DOWN : state_of(quad.gid, segment);
        buffer_on = true;
    }
    // Passing back the state that was just read is accepted by record, since it compares equal.
    record(quad.gid, segment, direction, pll, buffer_on);
    return pll;
}

// The end of the phase.

namespace {

// Each value names what complete records for the quad, save for the three cases, which stand for
// tap points that have no answer and end in an internal error.
enum class ACTION : uint8_t {
    NOTHING,
    BOTH_UP,
    SECOND_DOWN_BUFFERED,
    SECOND_UP_FIRST_BUFFER,
    FIRST_UP,
    FIRST_BUFFER,
    SECOND_UP,
    SECOND_BUFFER,
    CASE_1,
    CASE_2,
    CASE_3
};

// What completes a quad of a used column, by the states and uses of its segments and its tap points.
ACTION completion_of(int32_t d5, int32_t d6, bool u5, bool u6, int32_t taps)
{
    const bool taps_0_or_1 = taps == 0 || taps == 1;
    const bool taps_2_or_3 = taps == 2 || taps == 3;
    // No clock passes through the quad. Tap points 0 to 3 each have an answer; any other number is
    // CASE_1.
    if (d5 == NOT_DRIVEN && d6 == NOT_DRIVEN && !u5 && !u6) {
        if (taps == 0)
            return ACTION::BOTH_UP;
        if (taps == 1)
            return ACTION::SECOND_DOWN_BUFFERED;
        return taps_2_or_3 ? ACTION::SECOND_UP_FIRST_BUFFER : ACTION::CASE_1;
    }
    // Only the second segment is used, without a direction yet. The tap points decide between
    // driving the first segment up and just enabling its buffer.
    if (d5 == NOT_DRIVEN && d6 == NOT_DRIVEN && !u5 && u6)
        return taps_0_or_1 ? ACTION::FIRST_UP : taps_2_or_3 ? ACTION::FIRST_BUFFER : ACTION::CASE_2;
    if (d5 == NOT_DRIVEN && d6 == NOT_DRIVEN && u5 && !u6)
        return ACTION::SECOND_UP;
    // The clock enters upwards and ends in the first segment. With 1 as the tap points the second
    // segment is left undriven and only its buffer is enabled; with 0, 2 or 3 the second segment
    // goes up.
    if (d5 == UP && d6 == NOT_DRIVEN && u5 && !u6) {
        if (taps == 1)
            return ACTION::SECOND_BUFFER;
        return taps == 0 || taps_2_or_3 ? ACTION::SECOND_UP : ACTION::CASE_3;
    }
    // The tap points play no part here, so even a number outside 0 to 3 is accepted.
    if (d5 == DOWN && d6 == NOT_DRIVEN && u5 && !u6)
        return ACTION::SECOND_UP;
    // Reached when the second segment already has a direction or both segments are in use, among
    // others; the traced states then stand as they are.
    return ACTION::NOTHING;
}

} // namespace

// The completion adds segments without a user, so that they stay unused.
void ASMJW_PLL_GPLL_CLOCK_BUFFERS::complete(const QUAD& quad)
{
    const uint32_t gid = quad.gid;
    // Read for each quad of a used column, even if nothing needs completing, so each of them must
    // have an entry in the table.
    const int32_t taps = static_cast<int32_t>(quad_setting(k_tap_points_child, quad));
    switch (completion_of(state_of(gid, FIRST_SEGMENT), state_of(gid, SECOND_SEGMENT), is_in_use(gid, FIRST_SEGMENT),
                          is_in_use(gid, SECOND_SEGMENT), taps)) {
    case ACTION::NOTHING: break;
    case ACTION::BOTH_UP:
        // Without a user these calls take the first-user path of record, which sets the direction
        // and leaves the usage at -1.
        record(gid, FIRST_SEGMENT, UP, k_unused, false);
        record(gid, SECOND_SEGMENT, UP, k_unused, false);
        break;
    // The buffer is the second one, which record derives from the segment.
    case ACTION::SECOND_DOWN_BUFFERED: record(gid, SECOND_SEGMENT, DOWN, k_unused, true); break;
    case ACTION::SECOND_UP_FIRST_BUFFER:
        record(gid, SECOND_SEGMENT, UP, k_unused, false);
        // Enabled directly, as the first segment itself stays undriven. It cannot be on already:
        // trace switches a buffer on only together with a use of its segment, and here that is
        // unused.
        record(gid, FIRST_BUFFER, ENABLED, k_unused, false);
        break;
    case ACTION::FIRST_UP: record(gid, FIRST_SEGMENT, UP, k_unused, false); break;
    case ACTION::FIRST_BUFFER: record(gid, FIRST_BUFFER, ENABLED, k_unused, false); break;
    case ACTION::SECOND_UP: record(gid, SECOND_SEGMENT, UP, k_unused, false); break;
    case ACTION::SECOND_BUFFER: record(gid, SECOND_BUFFER, ENABLED, k_unused, false); break;
    case ACTION::CASE_1: INTERNAL_ERROR("IQGPLL end of phase cannot be resolved. CASE 1");
    case ACTION::CASE_2: INTERNAL_ERROR("IQGPLL end of phase cannot be resolved. CASE 2");
    case ACTION::CASE_3: INTERNAL_ERROR("IQGPLL end of phase cannot be resolved. CASE 3");
    }
}

// Must run after all the atoms have been traced, since one used segment decides for its whole
// column. The steps depend on their order: find the used columns, complete their quads, set the
// lowest quads, and only then dump and write.
void ASMJW_PLL_GPLL_CLOCK_BUFFERS::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    constexpr int k_sides = 2;
    const size_t NUM_QUADS = m_quads.size();
    INTERNAL_ASSERT(NUM_QUADS > 0);
    std::vector<bool> side_used(k_sides, false);
    std::vector<const QUAD*> lowest(k_sides, nullptr);
    for (const QUAD& quad : m_quads) {
        // One quad in use is enough, and its column's other quads are then completed as well.
        if (is_in_use(quad.gid, FIRST_SEGMENT) || is_in_use(quad.gid, SECOND_SEGMENT))
            side_used[quad.side] = true;
        // The least Y of each side, whether the column is used or not. A side without quads stays
        // null.
        if (lowest[quad.side] == nullptr || quad.y < lowest[quad.side]->y)
            lowest[quad.side] = &quad;
    }
    // Has to come before the lowest quads are set to DOWN. For an unused lowest quad with tap
    // points 0, completion_of would otherwise see a driven first segment and choose NOTHING, and
    // the second segment would not be driven up.
    for (const QUAD& quad : m_quads)
        if (side_used[quad.side])
            complete(quad);
    // The lowest quad of a column drives its first segment down, to the column's end.
    for (const QUAD* quad : lowest)
        if (quad != nullptr)
            info(quad->gid).segment_state[FIRST_SEGMENT] = DOWN;
    // Placed after the last change of state, so that the dump shows what is about to be written.
    if (cfg_is_on("asmjw_debug_gpll_clk"))
        write_dump(side_used);
    for (size_t position = 0; position < NUM_QUADS; ++position) {
        const QUAD& quad = m_quads[position];
        // In an unused column the word from the device's table replaces the traced states,
        // including the DOWN just given to its lowest quad.
        const uint32_t value = side_used[quad.side] ? control_word(quad.gid) : quad_setting(k_iqgpll_child, quad);
        mux_select(static_cast<uint32_t>(position), value, streams);
    }
}

// Collects the bits of the quad's four states. Both segments up without buffers give 1 + 8 = 9; a
// second segment down with its buffer gives 16 + 32 = 48.
uint32_t ASMJW_PLL_GPLL_CLOCK_BUFFERS::control_word(uint32_t quad_gid) const
{
    uint32_t word = 0;
    for (const SEGMENT segment : {FIRST_SEGMENT, FIRST_BUFFER, SECOND_SEGMENT, SECOND_BUFFER}) {
        const int32_t state = state_of(quad_gid, segment);
        if (state == NOT_DRIVEN)
            continue;
        // Catches a state that has no bit for its segment, such as ENABLED on a clock segment,
        // which would otherwise just be missing from the word.
        bool known = false;
        for (const CONTROL_BITS& bits : k_control_bits)
            if (bits.segment == segment && bits.state == state) {
                word |= 1u << bits.bit;
                known = true;
            }
        INTERNAL_ASSERT_TEXT(known, "Attempted to set buffer to an invalid state");
    }
    return word;
}

// The entry of the quad's row in the tap-points or IQGPLL part of the arch group's table.
uint32_t ASMJW_PLL_GPLL_CLOCK_BUFFERS::quad_setting(int child, const QUAD& quad) const
{
    const ASMDB_DIRT* main_dirt = asm_get_dirt_for_arch_group(s_dirt, m_asmdb_arch_group);
    INTERNAL_ASSERT_TEXT((main_dirt != NULL) && main_dirt->is_list_node(),
                         "(main_dirt != NULL) && main_dirt->is_inner_node()");
    const ASMDB_DIRT* part = main_dirt->get_child(static_cast<uint32_t>(child));
    // The check is the same for both parts; only the text tells which one is malformed.
    if (child == k_tap_points_child)
        INTERNAL_ASSERT_TEXT((part != NULL) && part->is_list_node(),
                             "(tap_points_dirt != NULL) && tap_points_dirt->is_inner_node()");
    else
        INTERNAL_ASSERT_TEXT((part != NULL) && part->is_list_node(),
                             "(iqgpll_dirt != NULL) && iqgpll_dirt->is_inner_node()");
    for (const ASMDB_DIRT* quad_dirt : part->get_children()) {
        INTERNAL_ASSERT_TEXT((quad_dirt != NULL) && quad_dirt->is_list_node(),
                             "(quad_dirt != NULL) && quad_dirt->is_inner_node()");
        const ASMDB_DIRT* row_offset_dirt = quad_dirt->get_element(k_row_offset);
        INTERNAL_ASSERT((row_offset_dirt != NULL) && row_offset_dirt->is_integer_node());
        // Only the Y is compared, so quads at the same height in different columns share an entry.
        // The first match is returned.
        if (row_offset_dirt->get_integer() != quad.y)
            continue;
        const ASMDB_DIRT* settings_dirt = quad_dirt->get_element(k_setting);
        INTERNAL_ASSERT((settings_dirt != NULL) && settings_dirt->is_integer_node());
        return static_cast<uint32_t>(settings_dirt->get_integer());
    }
    // A quad without an entry is an error and gets no default, as any number returned would be
    // taken for a setting.
    INTERNAL_ERROR("failed to find QUAD data for IQGPLLCLK processing");
}

// One line per quad for each side; a quad is on the side that the first quad's column defines, as everywhere else.
void ASMJW_PLL_GPLL_CLOCK_BUFFERS::write_dump(const std::vector<bool>& side_used) const
{
    const auto text_of = [](const char* const* texts, int32_t state) {
        // The text arrays hold three entries, so ENABLED, which is 3, or an invalid -1 would read
        // outside them.
        INTERNAL_ASSERT_TEXT(state >= NOT_DRIVEN && state <= DOWN, "Attempted to set buffer to an invalid state");
        return texts[state];
    };
    std::string listing;
    // Each quad is listed once per side: with two sides it appears twice, and under the side that
    // is not its own it is shown as not used.
    for (int side = 0; side < static_cast<int>(side_used.size()); ++side)
        for (const QUAD& quad : m_quads) {
            listing += fmt::format("QUADX{}Y{}\t", quad.x, quad.y);
            if (quad.side != side || !side_used[side]) {
                listing += "Side is not used \n";
                continue;
            }
            // A line joins the first segment, its buffer, the second segment and its buffer; a
            // first segment up with its buffer on begins with [>>]----[+]--.
            listing += text_of(k_segment_texts, state_of(quad.gid, FIRST_SEGMENT));
            listing += state_of(quad.gid, FIRST_BUFFER) == ENABLED ? k_buffer_on_text : k_buffer_off_text;
            listing += text_of(k_second_segment_texts, state_of(quad.gid, SECOND_SEGMENT));
            listing += state_of(quad.gid, SECOND_BUFFER) == ENABLED ? k_buffer_on_text : k_buffer_off_text;
            listing += "\n";
        }
    INTERNAL_ASSERT(s_chip != nullptr);
    const HDB_CHIP* hdb_chip = s_chip->get_chip();
    INTERNAL_ASSERT(hdb_chip != NULL);
    // The dump goes to the project directory under the chip's name.
    const std::string path = FIO_PATH(s_project_path).base(hdb_chip->get_name()).extension("gpll.txt").fullpath();
    // A dump that cannot be written, as on a full disk, fails the run with an error rather than ending it as a
    // programming fault.
    if (std::string error; !fio_write_file(path, listing, &error))
        msg_post_error(fmt::format("Unable to dump out asm routing info: {}", error));
}
