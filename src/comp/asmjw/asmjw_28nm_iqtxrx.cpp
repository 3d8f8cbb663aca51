// The IQTXRX networks of the two families: one body over a row of each family's facts.
#include "comp/asmjw/asmjw_28nm_common.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

#include <array>

namespace {

using NETWORK = ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK;

// Ties an atom type that can drive the network to the port its clock leaves by and to the select
// that set_side_state stores for the driving channel.
struct SOURCE_ROW {
    int atom_type;
    int output_port;
    NETWORK::SEL_MUX_t select;
};

// Ties an atom type that can receive a network clock to the input it takes it on and to the path
// that set_side_state switches on.
struct DESTINATION_ROW {
    int atom_type;
    int input_port;
    NETWORK::DST_PATH_t path;
};

// Stands for "no port" when an atom type has no row; process_atom compares against it and leaves
// the atom alone.
constexpr DB_OUTPUT_PORT_TYPE k_no_output = DB_MAX_OUTPUT_PORT_TYPE;
constexpr DB_INPUT_PORT_TYPE k_no_input = DB_MAX_INPUT_PORT_TYPE;
// A clock buffer takes the IQTXRX clock on this input; without a line on its path it may come another way.
constexpr int k_clock_buffer_input = 69;
// The same ports as in the source rows of select 0 and select 3 in both family tables;
// process_atom needs them to recognise a clock that bypasses the lines.
constexpr int k_channel_clock_output = 7727;
constexpr int k_deserialiser_clock_output = 7749;
// The blocks of the clock buffers that the network reaches.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_clock_buffer_blocks[] = {BLOCK_CLKBUF_LR, BLOCK_CLKBUF_IQCLK_288,
                                                                 BLOCK_CLKBUF_IQCLK_289};
constexpr uint32_t k_a_lines = 3; // lines 0 to 2 take the a select, the others the b select

// Bit b of entry a: the pair (a, b) of selects is legal.
using LEGAL_PAIRS = std::array<uint8_t, 6>;
// Builds one entry of the legality table. selects({0, 2, 3}) gives 1 + 4 + 8 = 13, and an empty
// list gives 0, which makes each pair with that a select illegal. A select above 7 would fall
// outside the 8-bit mask.
constexpr uint8_t selects(std::initializer_list<int> legal)
{
    uint8_t mask = 0;
    for (const int b : legal)
        mask = static_cast<uint8_t>(mask | (1u << b));
    return mask;
}

} // namespace

struct ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::FAMILY {
    std::vector<SOURCE_ROW> sources;
    std::vector<DESTINATION_ROW> destinations;
    int clock_buffer_type;   // the destination on input 69
    int channel_source_type; // the sources of select 0 and 3
    int deserialiser_source_type;
    // Inclusive: set_side_state accepts lines from 0 up to this one.
    int highest_line;
    // When set, process_atom raises an internal error for a route whose source and destination lie
    // in different triplets.
    bool lines_stay_in_triplet;
    bool has_lc_pll_feedback;
    // Indexed by the a select. verify_ab_sel checks both selects against its size first, so a
    // value of 6 or more is illegal without being looked up.
    LEGAL_PAIRS legal_pairs;
};

namespace {

// Read by position, the legal pairs say that a select 0 may go with b select 0, 2 or 3, a select 2
// with 0 or 2, and so on. An atom type has one row in each list, since row_of returns the first
// match.
const ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::FAMILY k_halvernv{
    .sources = {{698, 7727, NETWORK::SEL_MUX_0},
                {705, 7757, NETWORK::SEL_MUX_1},
                {702, 9879, NETWORK::SEL_MUX_2},
                {703, 7749, NETWORK::SEL_MUX_3},
                {707, 7799, NETWORK::SEL_MUX_4}},
    .destinations = {{673, 3167, NETWORK::CHANNEL_FEEDBACK},
                     {716, 6975, NETWORK::FPLL_REFERENCE_CLOCK},
                     {675, 5886, NETWORK::FPLL_FEEDBACK},
                     {709, 5389, NETWORK::LC_PLL_FEEDBACK},
                     {195, 69, NETWORK::UNRECORDED_DESTINATION}},
    .clock_buffer_type = 195,
    .channel_source_type = 698,
    .deserialiser_source_type = 703,
    .highest_line = 8,
    .lines_stay_in_triplet = true,
    .has_lc_pll_feedback = true,
    .legal_pairs = {selects({0, 2, 3}), selects({1, 2, 3}), selects({0, 2}), selects({0, 3}), selects({4, 5}),
                    selects({1, 2, 3, 4, 5})},
};

// Entry 2 of the legal pairs is empty, in step with the sources, which have no row for SEL_MUX_2.
// Two atom types share input 6975 and two share 5886, so a port alone does not identify a
// destination row.
const ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::FAMILY k_obrelv{
    .sources = {{522, 7727, NETWORK::SEL_MUX_0},
                {527, 7757, NETWORK::SEL_MUX_1},
                {525, 7749, NETWORK::SEL_MUX_3},
                {529, 7799, NETWORK::SEL_MUX_4}},
    .destinations = {{482, 3167, NETWORK::CHANNEL_FEEDBACK},
                     {540, 6975, NETWORK::FPLL_REFERENCE_CLOCK},
                     {599, 6975, NETWORK::FPLL_REFERENCE_CLOCK},
                     {484, 5886, NETWORK::FPLL_FEEDBACK},
                     {591, 5886, NETWORK::FPLL_FEEDBACK},
                     {380, 69, NETWORK::UNRECORDED_DESTINATION}},
    .clock_buffer_type = 380,
    .channel_source_type = 522,
    .deserialiser_source_type = 525,
    .highest_line = 5,
    .lines_stay_in_triplet = false,
    .has_lc_pll_feedback = false,
    .legal_pairs = {selects({0, 3}), selects({1, 3}), selects({}), selects({0, 3}), selects({4, 5}),
                    selects({1, 3, 4, 5})},
};

// Returns a pointer into the table itself, or null for an atom type without a row. The lookups
// below turn that null into the "none" value of their own result type.
template <class ROW>
const ROW* row_of(const std::vector<ROW>& rows, const CDB_ATOM_NODE* atom)
{
    const auto found = std::ranges::find(rows, static_cast<int>(atom->get_atom_type()), &ROW::atom_type);
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

ASMJW_HALVERNV_MODEL_IQTXRXCLK_NETWK::ASMJW_HALVERNV_MODEL_IQTXRXCLK_NETWK()
    : ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK(k_halvernv)
{}

ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK::ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK() : ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK(k_obrelv)
{}

// A source of a type that is not listed yields the no-port value, which makes process_atom drop
// the route before it looks for layouts or lines.
DB_OUTPUT_PORT_TYPE ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::get_iqtxrxclk_src_oport(CDB_ATOM_NODE* atom)
{
    const SOURCE_ROW* row = row_of(m_family->sources, atom);
    return row ? static_cast<DB_OUTPUT_PORT_TYPE>(row->output_port) : k_no_output;
}

// process_atom calls this after the port lookup in the same table has succeeded, so TRISTAGE_OUT
// does not come from that path; set_side_state still rejects it.
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SEL_MUX_t
ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::get_iqtxrxclk_src_sel(CDB_ATOM_NODE* atom)
{
    const SOURCE_ROW* row = row_of(m_family->sources, atom);
    return row ? row->select : TRISTAGE_OUT;
}

// Doubles as the first filter of process_atom: an atom without a destination row is not an end of
// this network.
DB_INPUT_PORT_TYPE ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::get_iqtxrxclk_dst_iport(CDB_ATOM_NODE* atom)
{
    const DESTINATION_ROW* row = row_of(m_family->destinations, atom);
    return row ? static_cast<DB_INPUT_PORT_TYPE>(row->input_port) : k_no_input;
}

ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::DST_PATH_t
ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::get_iqtxrxclk_dst_mux(CDB_ATOM_NODE* atom)
{
    const DESTINATION_ROW* row = row_of(m_family->destinations, atom);
    return row ? row->path : ILLEGAL_DST_PATH;
}

// Works backwards from the destination: it finds the atom's clock input, the source atom that
// drives it and the line between them, then hands both ends to set_side_state. Source atoms need
// no visit of their own, because each connected destination brings its source along.
void ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::process_atom(CDB_ATOM_NODE* atom, const ASM_DDB_PROXY* ddb_proxy,
                                                     const ASMCC_CHIP_MODEL* chip_model, const ASMDB_DIE*, long index,
                                                     ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    const DB_INPUT_PORT_TYPE input_port = get_iqtxrxclk_dst_iport(atom);
    if (index == -1 || input_port == k_no_input)
        return;
    CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(input_port, 0);
    if (!iterm || !iterm->is_connected())
        return;
    // A clock buffer has a destination row wherever it is placed, so its block type must also be
    // one that the network reaches. Other buffers are left alone.
    const bool is_clock_buffer = static_cast<int>(atom->get_atom_type()) == m_family->clock_buffer_type;
    if (is_clock_buffer && std::ranges::find(k_clock_buffer_blocks, block_type) == std::end(k_clock_buffer_blocks))
        return;

    const CDB_ATOM_OTERM* source_oterm = iterm->get_source();
    CDB_ATOM_NODE* source = source_oterm ? source_oterm->get_my_node() : nullptr;
    if (!source)
        return;
    // The source must be of a listed type and must drive this input through the listed port;
    // another output of the same atom is not a clock of this network.
    const DB_OUTPUT_PORT_TYPE source_port = get_iqtxrxclk_src_oport(source);
    if (source_port == k_no_output || !source_oterm->is_used_as(source_port))
        return;

    // A source may sit in a PMA channel or in a PCS channel. init_layouts has checked that both
    // layouts have the same rows and columns, so a record from either one indexes the sides in the
    // same way.
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* src_rclayout = get_rclayout(source, chip_model, m_pma_channel);
    if (!src_rclayout)
        src_rclayout = get_rclayout(source, chip_model, m_pcs_channel);
    INTERNAL_ASSERT(src_rclayout != NULL);
    const TRIPLET_t* src_triplet = get_triplet(src_rclayout);
    INTERNAL_ASSERT(src_triplet != NULL);

    int bus_line = -1, dst_triplet_num = -1, dst_channel = -1;
    get_bus_line(ddb_proxy, iterm, bus_line, dst_triplet_num, dst_channel);
    if (bus_line == -1) {
        // A clock buffer fed straight by a channel or deserialiser clock uses no line of the network.
        const int source_type = static_cast<int>(source->get_atom_type());
        // Both the atom type and the output port have to match: for k_halvernv that is type 698 on
        // port 7727 or type 703 on port 7749, going into input 69 of type 195.
        const bool is_direct_clock = is_clock_buffer && static_cast<int>(input_port) == k_clock_buffer_input &&
                                     ((source_type == m_family->channel_source_type &&
                                       static_cast<int>(source_port) == k_channel_clock_output) ||
                                      (source_type == m_family->deserialiser_source_type &&
                                       static_cast<int>(source_port) == k_deserialiser_clock_output));
        if (is_direct_clock)
            return;
        // For any other destination a path without a line is an internal error, as there would be
        // no index for set_side_state to record.
        INTERNAL_ERROR("bus_line != -1");
    }
    // The number becomes an index into the side, so a line that was found without a triplet
    // element on its path must stop here.
    INTERNAL_ASSERT(dst_triplet_num != -1);
    if (m_family->lines_stay_in_triplet)
        INTERNAL_ASSERT_TEXT(src_triplet->triplet_num == static_cast<uint32_t>(dst_triplet_num),
                             "src_triplet->triplet_num == dst_triplet_num");
    // dst_channel is a row of the whole channel layout, so row 7 becomes channel 1 of its triplet.
    // A value of -1 is kept, because set_side_state needs a channel just for CHANNEL_FEEDBACK.
    const int destination_channel = dst_channel == -1 ? -1 : dst_channel % 3;
    set_side_state(get_side(src_rclayout), static_cast<int>(src_triplet->triplet_num),
                   static_cast<int>(src_rclayout->row % 3), get_iqtxrxclk_src_sel(source), dst_triplet_num,
                   destination_channel, get_iqtxrxclk_dst_mux(atom), bus_line);
}

// Records one route in three places: the direction of the line in the triplets it crosses, the
// select of the source channel and the line number at the destination. A later route that uses the
// same field overwrites it.
void ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::set_side_state(std::vector<TRIPLET_t>& side, int triplet, int channel,
                                                       SEL_MUX_t source, int destination_triplet,
                                                       int destination_channel, DST_PATH_t destination, int line)
{
    INTERNAL_ASSERT_TEXT(source != TRISTAGE_OUT, "src_sel != TRISTAGE_OUT");
    INTERNAL_ASSERT_TEXT(destination != ILLEGAL_DST_PATH, "dst_path != ILLEGAL_DST_PATH");
    // Checked before the conversion to unsigned, so a negative line is caught here and cannot
    // become a large index.
    INTERNAL_ASSERT_TEXT(line >= 0 && line <= m_family->highest_line, "Illegal bus_line");
    const auto bus_line = static_cast<uint32_t>(line);
    // The direction of triplet k describes the step between k - 1 and k. A route from triplet 1 to
    // 3 sets UP in 2 and 3, and one from 3 to 1 sets DN in 3 and 2. Within one triplet neither
    // loop runs.
    if (triplet < destination_triplet) {
        for (int k = triplet + 1; k <= destination_triplet; ++k)
            side.at(static_cast<size_t>(k)).direction[bus_line] = UP;
    } else {
        for (int k = triplet; k > destination_triplet; --k)
            side.at(static_cast<size_t>(k)).direction[bus_line] = DN;
    }
    TRIPLET_t& source_triplet = side.at(static_cast<size_t>(triplet));
    (bus_line < k_a_lines ? source_triplet.iqtxrxclk_a_sel : source_triplet.iqtxrxclk_b_sel)[channel] = source;

    TRIPLET_t& target = side.at(static_cast<size_t>(destination_triplet));
    switch (destination) {
    case CHANNEL_FEEDBACK:
        INTERNAL_ASSERT_TEXT(destination_channel >= 0 && destination_channel < 3, "(dst_ch >= 0) && (dst_ch < 3)");
        target.to_chnl_fb[destination_channel] = bus_line;
        break;
    case FPLL_REFERENCE_CLOCK: target.to_fpll_refclk = bus_line; break;
    case FPLL_FEEDBACK: target.to_fpll_fb = bus_line; break;
    case LC_PLL_FEEDBACK:
        // A family table without this path must not reach here, so a new destination row of this
        // kind also needs the flag set.
        INTERNAL_ASSERT_TEXT(m_family->has_lc_pll_feedback, "Illegal dst_path");
        target.to_lc_fb = bus_line;
        break;
    // The directions and the source select above are still recorded; the triplet keeps no line
    // number for this destination.
    case UNRECORDED_DESTINATION: break;
    default: INTERNAL_ERROR("Illegal dst_path");
    }
}

// Both sides are completed before they are checked. Channels that were given one select may get
// the other from end_routes, and verify_ab_sel judges the final pair. With a single column side 0
// is empty and passes through unchanged.
void ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::process_end_of_phase()
{
    end_routes(m_sides[0]);
    end_routes(m_sides[1]);
    verify_side(0);
    verify_side(1);
}

// Checks each channel, including those no route has touched, so the pair that an idle channel ends
// up with must be legal as well.
void ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::verify_side(int side)
{
    for (const TRIPLET_t& triplet : m_sides[side])
        for (uint32_t channel = 0; channel < k_channels; ++channel)
            verify_ab_sel(side, static_cast<int>(triplet.triplet_num), static_cast<int>(channel),
                          static_cast<SEL_MUX_t>(triplet.iqtxrxclk_a_sel[channel]),
                          static_cast<SEL_MUX_t>(triplet.iqtxrxclk_b_sel[channel]));
}

// With k_halvernv, a = 2 has the mask 1 + 4 = 5: b = 0 finds bit 0 set and passes, while b = 3
// finds bit 3 clear and raises the error.
void ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK::verify_ab_sel(int side, int triplet, int channel, SEL_MUX_t a_sel,
                                                      SEL_MUX_t b_sel)
{
    // As unsigned values, a negative select would turn into a large number and fail the size
    // tests, so two comparisons cover both ends of the range.
    const auto a = static_cast<uint32_t>(a_sel), b = static_cast<uint32_t>(b_sel);
    if (a < m_family->legal_pairs.size() && b < m_family->legal_pairs.size() && (m_family->legal_pairs[a] >> b & 1u))
        return;
    INTERNAL_ERROR_FMT("Illegal setting: (side, triplet, channel) = ({},{},{}):  (iqtxrxclk_a_sel, iqtxrxclk_b_sel) "
                       "=({},{})",
                       side, triplet, channel, static_cast<int>(a_sel), static_cast<int>(b_sel));
}
