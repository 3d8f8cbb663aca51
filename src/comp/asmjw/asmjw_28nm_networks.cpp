// The bodies that the four 28-nm clock networks share between the families.
#include "comp/asmjw/asmjw_28nm_common.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// Ends the base methods that have no body of their own. Because it is marked noreturn, those with
// a result type need no return statement.
[[noreturn]] void illegal_function_call()
{
    INTERNAL_ERROR("Illegal function call");
}

// Converts a row of a channel layout to a triplet: rows 0 to 2 belong to triplet 0, rows 3 to 5 to
// triplet 1. Rows of a triplet layout must not be divided by it.
constexpr uint32_t k_channel_rows_per_triplet = 3;
constexpr uint32_t k_most_columns = 2;

// The XN and H clocks leave their sources here.
constexpr DB_OUTPUT_PORT_TYPE k_xn_clock_output = DB_XN_CLOCK_OUT;
constexpr DB_OUTPUT_PORT_TYPE k_h_clock_output = DB_H_CLOCK_OUT;
// A fractional PLL's counter outputs, and a counter's clock output.
constexpr DB_OUTPUT_PORT_TYPE k_fpll_counter_output = DB_VCO_PHASES_OUT;
// The visit of a PLL tries output indices 0 to 7.
constexpr uint16_t k_fpll_counter_outputs = 8;
constexpr DB_OUTPUT_PORT_TYPE k_counter_clock_output = DB_COUNTER_CLOCK_OUT;
// The counter groups whose clocks reach the transceivers.
constexpr int32_t k_transceiver_counter_groups[] = {0, 17};
constexpr std::string_view k_counter_group_conversion = "pl_ccnt_to_pl_ccnt_group_index";

// Routing-element types of the IQTXRX clock path: the channel and the triplet element.
constexpr CDB_RE_TYPE k_channel_re = CDB_RE_HSSI_CHANNEL_ENUM;
constexpr CDB_RE_TYPE k_triplet_re = CDB_RE_HSSI_PMA_TRIPLET_RE_ENUM;
// get_bus_line compares this with the name that asmcc_get_blc_re_string_name gives for a routing
// node, and takes the line number from the index that comes with it.
constexpr std::string_view k_iqtxrx_line_name = "IQTXRXCLK_RE";

// Side 1 when the deciding layout has a single column, else the record's column.
template <class SIDE>
SIDE& side_of(SIDE (&sides)[2], const ASMJW_28NM_RCLAYOUT& deciding, const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    // The deciding layout must be the one whose column count went to fill_sides. Both functions
    // place a single column in side 1; if they disagreed, records would be looked up in the empty
    // side.
    INTERNAL_ASSERT(rclayout != NULL);
    if (deciding.get_num_cols() == 1)
        return sides[1];
    INTERNAL_ASSERT(rclayout->col < 2);
    return sides[rclayout->col];
}

// `rows` fresh records in the side of each column, numbered from 0.
template <class SIDE, class MAKE>
void fill_sides(SIDE (&sides)[2], unsigned long rows, unsigned long columns, MAKE make_record)
{
    // Clearing first means that laying out again starts from fresh records and does not append to
    // the old ones.
    sides[0].clear();
    sides[1].clear();
    for (unsigned long column = 0; column < columns; ++column) {
        // A lone column goes to side 1, matching side_of. Side 0 then stays empty, and loops over
        // it do nothing.
        SIDE& side = columns == 1 ? sides[1] : sides[column];
        for (unsigned long k = 0; k < rows; ++k)
            side.push_back(make_record(static_cast<uint32_t>(k)));
    }
}

// The atom's location, or an internal error with the network's text.
uint32_t location_of(const CDB_ATOM_NODE* atom, std::string_view text)
{
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, text);
    return gid;
}

// The triplet that holds a counter's destination; none for a destination that no block holds, such as a clock buffer
// of the core that the counter clocks the logic through.
uint32_t triplet_of_destination(const DEV_DIE_INFO& die_info, uint32_t gid)
{
    // A known block that is not contained has no triplet, so the search is skipped. A gid without
    // a place block still goes through the search, which may itself find none.
    const DDKN_PLACE_BLOCK* block = die_info.get_ddkn_die_info()->get_place_info()->get_place_block(gid);
    if (block != nullptr && !block->is_contained())
        return DEV_ILLEGAL_GLOBAL_ID;
    return asmjw_container_gid(gid, DEV_ELEMENT_HSSI_PMA_TRIPLET);
}

// The layout record of the element of the layout's kind that holds the destination atom of a fan-out.
const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* destination_record(const CDB_ATOM_ITERM* oterm_dit,
                                                          const ASMJW_28NM_RCLAYOUT& layout)
{
    // Gaps on the way are internal errors here, so each fan-out of an XN or H clock has to end in
    // an element that the layout knows. The fractional-PLL network does not use this, as its
    // counters may also clock other logic.
    INTERNAL_ASSERT(oterm_dit != NULL);
    const CDB_ATOM_NODE* dst_atom = oterm_dit->get_my_node();
    INTERNAL_ASSERT(dst_atom != NULL);
    const uint32_t dst_gid = location_of(dst_atom, "dst_gid != DEV_ILLEGAL_GLOBAL_ID");
    const uint32_t container_gid = asmjw_container_gid(dst_gid, layout.get_element_type());
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* dst_rclayout = layout.get_rclayout(container_gid);
    INTERNAL_ASSERT(dst_rclayout != NULL);
    return dst_rclayout;
}

// An element may be a block of several types, and an atom is visited as the block of the first of them: a
// transmitter's clock generation block is a transmitter PMA (221) before it is a sub-block of its triplet. So an atom
// is a source where its place is a block of a source type, whichever type it is visited as.
bool is_source_block(const CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                     ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> sources)
{
    // An index of -1 rejects the atom before its place is looked at, even if that place is a
    // source block.
    if (index == -1)
        return false;
    if (std::ranges::find(sources, block_type) != sources.end())
        return true;
    // Reached when the visited type is not a source type. The chip model is then asked for each
    // source type in turn whether the atom's place has an index as that type; one hit is enough.
    const uint32_t gid = atom->get_location_index();
    return gid != DEV_ILLEGAL_GLOBAL_ID && std::ranges::any_of(sources, [&](ASMDB_ARCH_GROUP_BLOCK_TYPE source) {
               return chip_model->get_index_for_gid_and_type(gid, source) != -1;
           });
}

} // namespace

// The XN network.

void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::process_atom(CDB_ATOM_NODE*, const ASMCC_CHIP_MODEL*, long,
                                                     ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    // route_atom needs a list of source block types, which the base does not have, so a call that
    // lands here is an internal error.
    illegal_function_call();
}

// Must run before a route is added, because it sets both the divisor and the size of the sides
// that the other methods rely on.
void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy)
{
    m_pma.layout(DEV_ELEMENT_HSSI_PMA_TRIPLET, chip_model, ddb_proxy);
    const uint32_t num_cols = m_pma.get_num_cols();
    INTERNAL_ASSERT(num_cols <= 2);
    const int triplets_per_sixpack = ddb_proxy->get_die_info()->get_quad_size(DEV_ELEMENT_HSSI_PMA_TRIPLET);
    // The value divides rows in init_sides, get_sixpack and add_route, so it must not be zero. It
    // also bounds row % value, which indexes x6_driver_enable, so it must not exceed that array's
    // size.
    INTERNAL_ASSERT_TEXT(triplets_per_sixpack > 0 &&
                             static_cast<uint32_t>(triplets_per_sixpack) <= std::size(SIXPACK_t{}.x6_driver_enable),
                         "a six-pack holds one or two triplets");
    m_triplets_per_sixpack = static_cast<uint32_t>(triplets_per_sixpack);
    init_sides(m_pma.get_num_rows(), num_cols);
}

void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::init_sides(unsigned long rows, unsigned long columns)
{
    // Rounds up so that an incomplete last six-pack gets a record too: 5 triplet rows at 2 per
    // six-pack give (5 + 1) / 2 = 3.
    const unsigned long sixpacks = (rows + m_triplets_per_sixpack - 1) / m_triplets_per_sixpack;
    fill_sides(m_sides, sixpacks, columns, [](uint32_t k) { return SIXPACK_t{.sixpack_num = k}; });
}

ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::SIDE&
ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    return side_of(m_sides, m_pma, rclayout);
}

ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::SIXPACK_t*
ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::get_sixpack(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    // With two triplets per six-pack, triplet row 5 lies in six-pack 2. The pointer refers into
    // the side and does not survive another init_sides.
    return &get_side(rclayout).at(rclayout->row / m_triplets_per_sixpack);
}

// Enables the driver of the source triplet, then sets selects along the column towards the
// destination. A route inside one six-pack needs the driver alone, and neither branch runs.
void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::add_route(SIDE& side, unsigned long source_row, unsigned long destination_row)
{
    const unsigned long source = source_row / m_triplets_per_sixpack;
    const unsigned long destination = destination_row / m_triplets_per_sixpack;
    const unsigned long position = source_row % m_triplets_per_sixpack;
    // Picks the value at the start of the line: 2 for the second triplet of the six-pack, 1 for
    // the first, which is also the value when a six-pack holds one triplet.
    const bool from_upper_triplet = position == 1;
    side.at(source).x6_driver_enable[position] = 1;
    if (source < destination) {
        // Upwards the source select sits in the source six-pack itself. With two triplets per
        // six-pack, a route from row 3 to row 8 goes from six-pack 1 to 4: xn_up_sel becomes 2 in
        // six-pack 1, and 3 in 2, 3 and 4.
        side.at(source).xn_up_sel = from_upper_triplet ? 2 : 1;
        for (unsigned long k = source + 1; k <= destination && k < side.size(); ++k)
            side[k].xn_up_sel = 3;
    } else if (source > destination) {
        // Downwards the source select sits in the six-pack below the source. From row 6 to row 1,
        // six-pack 3 to 0, xn_dn_sel becomes 1 in six-pack 2, and 3 in 1 and 0.
        side.at(source - 1).xn_dn_sel = from_upper_triplet ? 2 : 1;
        // The test compares k before the decrement, so the body runs from source - 2 down to the
        // destination and also works when the destination is 0. For a neighbouring destination it
        // does not run at all.
        for (unsigned long k = source - 1; k-- > destination;)
            side.at(k).xn_dn_sel = 3;
    }
}

// Turns the fan-outs of one source atom into add_route calls. The place of the source is checked
// before its output is fetched, so a source atom outside the laid-out triplets is an error even
// when it drives nothing.
void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::route_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                                                   ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                   std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> sources)
{
    if (!is_source_block(atom, chip_model, index, block_type, sources))
        return;
    const uint32_t container_gid = asmjw_container_gid(atom->get_location_index(), DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* src_rclayout = m_pma.get_rclayout(container_gid);
    INTERNAL_ASSERT(src_rclayout != NULL);
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_xn_clock_output, 0);
    if (!output)
        return;
    for (const CDB_ATOM_ITERM* oterm_dit : output->fanouts()) {
        const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* dst_rclayout = destination_record(oterm_dit, m_pma);
        // A route stays in one column. This is also why the side of the source can serve for the
        // destination row.
        INTERNAL_ASSERT(src_rclayout->col == dst_rclayout->col);
        add_route(get_side(src_rclayout), src_rclayout->row, dst_rclayout->row);
    }
}

// The H network.

void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::process_atom(CDB_ATOM_NODE*, const ASMCC_CHIP_MODEL*, long,
                                                    ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    illegal_function_call();
}

// Has to come after the routes of the phase: end_routes gives a driver to each triplet that has
// none, so it must see the finished routes.
void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::process_end_of_phase()
{
    end_routes(m_sides[0]);
    end_routes(m_sides[1]);
}

// The sides are sized from the PMA channel rows, for example 12 rows to 4 triplets, while
// destinations are looked up in the PCS layout. The checks on equal shape are what allow a PCS row
// to index those sides.
void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy)
{
    m_pma_triplet.layout(DEV_ELEMENT_HSSI_PMA_TRIPLET, chip_model, ddb_proxy);
    m_pma.layout(DEV_ELEMENT_HSSI_PMA_CHANNEL, chip_model, ddb_proxy);
    m_pcs.layout(DEV_ELEMENT_HSSI_PCS_CHANNEL, chip_model, ddb_proxy);
    const uint32_t num_rows = m_pma.get_num_rows();
    const uint32_t num_cols = m_pma.get_num_cols();
    // A remainder would leave channels whose triplet has no record, since init_sides gets the
    // rounded-down quotient.
    INTERNAL_ASSERT((num_rows % 3) == 0);
    INTERNAL_ASSERT(num_rows == m_pcs.get_num_rows());
    INTERNAL_ASSERT(num_cols == m_pcs.get_num_cols());
    INTERNAL_ASSERT(num_cols <= 2);
    init_sides(num_rows / k_channel_rows_per_triplet, num_cols);
}

void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::init_triplet(TRIPLET_t& triplet) const
{
    triplet = TRIPLET_t{};
}

void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::init_sides(unsigned long rows, unsigned long columns)
{
    fill_sides(m_sides, rows, columns, [this](uint32_t k) {
        TRIPLET_t triplet;
        init_triplet(triplet);
        // Set after init_triplet, which replaces the whole record and would wipe the number.
        triplet.triplet_num = k;
        return triplet;
    });
}

ASMJW_28NM_BASE_MODEL_HCLK_NETWK::SIDE&
ASMJW_28NM_BASE_MODEL_HCLK_NETWK::get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    return side_of(m_sides, m_pma, rclayout);
}

ASMJW_28NM_BASE_MODEL_HCLK_NETWK::TRIPLET_t*
ASMJW_28NM_BASE_MODEL_HCLK_NETWK::get_triplet(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    // Expects a record of a channel layout, as it divides by 3: channel row 7 lies in triplet 2.
    return &get_side(rclayout).at(rclayout->row / k_channel_rows_per_triplet);
}

// Marks the PLL that feeds the line, the drivers between the triplets and the PCS channel that
// takes the clock. Both rows count channels. From row 4 to row 10, triplet 1 gets
// cdr_pll_source[1], triplets 2 and 3 get DN, and triplet 3 gets pcs_driver[1].
void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::add_route(SIDE& side, bool source_is_triplet, unsigned long source_row,
                                                 unsigned long destination_row)
{
    const unsigned long source = source_row / k_channel_rows_per_triplet;
    const unsigned long destination = destination_row / k_channel_rows_per_triplet;
    if (source_is_triplet)
        side.at(source).lc_pll_source = 1;
    else
        side.at(source).cdr_pll_source[source_row % k_channel_rows_per_triplet] = 1;
    // top_out_driver of triplet k describes the step between k - 1 and k. DN carries the clock to
    // the higher number here, while in the IQTXRX and fractional-PLL networks UP does that. With
    // equal triplets the else loop has nothing to do.
    if (source < destination) {
        for (unsigned long k = source + 1; k <= destination && k < side.size(); ++k)
            side[k].top_out_driver = DN;
    } else {
        for (unsigned long k = source; k > destination; --k)
            side.at(k).top_out_driver = UP;
    }
    // A destination beyond the side gets past the bounded loop above and fails here, in at().
    side.at(destination).pcs_driver[destination_row % k_channel_rows_per_triplet] = 1;
}

// A triplet has a clock when its predecessor drives down into it, when one of its own PLLs feeds
// it, or when its successor drives up into it. These are the states that add_route and make_driven
// write.
int ASMJW_28NM_BASE_MODEL_HCLK_NETWK::is_driven(const SIDE& side, unsigned long triplet) const
{
    // The position after the end counts as driven. end_routes relies on this to stop its inner
    // scan at the end of the side.
    if (triplet >= side.size())
        return 1;
    const TRIPLET_t& record = side[triplet];
    if (record.top_out_driver == DN || record.lc_pll_source == 1 ||
        std::ranges::find(record.cdr_pll_source, 1u) != std::end(record.cdr_pll_source))
        return 1;
    // The last triplet has no successor that could drive up into it, so the lookup below must not
    // be reached.
    if (triplet + 1 == side.size())
        return 0;
    return side[triplet + 1].top_out_driver == UP ? 1 : 0;
}

// Both ends are inclusive. For 2 to 4, triplet 2 gets its channel-0 source and triplets 3 and 4
// get DN; for a run of one triplet the loop does not run.
void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::make_driven(SIDE& side, unsigned long from, unsigned long to)
{
    side.at(from).cdr_pll_source[0] = 1;
    for (unsigned long k = from + 1; k <= to; ++k)
        side.at(k).top_out_driver = DN;
}

void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::end_routes(SIDE& side)
{
    // Each undriven run of triplets is driven from the channel-0 CDR PLL of its topmost triplet downwards.
    for (unsigned long k = 0; k < side.size();) {
        // In a side of five where just triplet 2 has a source, the first run is 0 to 1 and the
        // second 3 to 4. Triplets 0 and 3 then get a PLL source, and 1 and 4 are driven from them.
        if (is_driven(side, k)) {
            ++k;
            continue;
        }
        unsigned long j = k + 1;
        while (!is_driven(side, j))
            ++j;
        make_driven(side, k, j - 1);
        // Triplet j was found driven or is the end of the side, so the scan goes on from there and
        // cannot meet the same run twice.
        k = j;
    }
}

const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t*
ASMJW_28NM_BASE_MODEL_HCLK_NETWK::source_record(const CDB_ATOM_NODE* atom, const ASMJW_28NM_RCLAYOUT& layout) const
{
    // The given layout decides which kind of container is searched for, so the row of the result
    // counts elements of that kind. A missing container or record is an internal error, so callers
    // do not get null.
    const uint32_t container_gid = asmjw_container_gid(atom->get_location_index(), layout.get_element_type());
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* src_rclayout = layout.get_rclayout(container_gid);
    INTERNAL_ASSERT(src_rclayout != NULL);
    return src_rclayout;
}

// Looks at the visited block type alone, unlike is_source_block, which also asks the chip model
// about the atom's place.
bool ASMJW_28NM_BASE_MODEL_HCLK_NETWK::is_accepted(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                   std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> accepted)
{
    return index != -1 && std::ranges::find(accepted, block_type) != accepted.end();
}

// A null record means that the atom is not a source. source.row is passed separately from the
// record because add_route divides it by 3: it must count channels, even when is_triplet is set
// and the record's own row counts triplets.
void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::route_atom(CDB_ATOM_NODE* atom, const SOURCE& source)
{
    if (!source.record)
        return;
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_h_clock_output, 0);
    if (!output)
        return;
    for (const CDB_ATOM_ITERM* oterm_dit : output->fanouts()) {
        // Destinations are looked up as PCS channels, so their rows count channels, as add_route
        // expects.
        const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* dst_rclayout = destination_record(oterm_dit, m_pcs);
        const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* src_rclayout = source.record;
        INTERNAL_ASSERT(src_rclayout->col == dst_rclayout->col);
        add_route(get_side(src_rclayout), source.is_triplet, source.row, dst_rclayout->row);
    }
}

// The fractional-PLL network.

void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY*)
{
    // The base cannot choose a PLL filter or a row rule, and lay_out needs both, so a call here is
    // an internal error.
    illegal_function_call();
}

// Lays out triplets and PLLs and checks that their rows match, since PLL rows are later used as
// indices into sides that are sized by triplet rows. The filter applies to the PLL layout alone.
void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::lay_out(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy,
                                                    ASMJW_28NM_RCLAYOUT::FILTER filter, PLL_ROWS rows)
{
    m_pma.layout(DEV_ELEMENT_HSSI_PMA_TRIPLET, chip_model, ddb_proxy);
    m_fpll.layout(DEV_ELEMENT_FRACTIONAL_PLL, chip_model, ddb_proxy, filter);
    const uint32_t num_rows = m_pma.get_num_rows();
    const uint32_t num_cols = m_pma.get_num_cols();
    // With six triplet rows this rule accepts six or five PLL rows; the other rule accepts six.
    if (rows == PLL_ROWS::SAME_OR_ONE_FEWER)
        INTERNAL_ASSERT((num_rows == m_fpll.get_num_rows()) || (num_rows == (m_fpll.get_num_rows() + 1)));
    else
        INTERNAL_ASSERT(num_rows == m_fpll.get_num_rows());
    INTERNAL_ASSERT(num_cols == m_fpll.get_num_cols());
    INTERNAL_ASSERT(num_cols <= 2);
    init_sides(num_rows, num_cols);
}

void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::init_sides(unsigned long rows, unsigned long columns)
{
    fill_sides(m_sides, rows, columns, [](uint32_t k) { return TRIPLET_t{.triplet_num = k}; });
}

ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::SIDE&
ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    return side_of(m_sides, m_pma, rclayout);
}

ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::TRIPLET_t*
ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::get_triplet(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    // The layout holds triplets, so the row is the index itself and is not divided as in the H and
    // IQTXRX networks.
    return &get_side(rclayout).at(rclayout->row);
}

// Follows two hops: from the counter outputs of the PLL to the output counters, and from each
// counter's clock to the triplets that use it. One route is added per destination, so a counter
// with several destinations repeats its source row, which does no harm to the fields it sets.
void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::process_atom(CDB_ATOM_NODE* atom, const ASM_DDB_PROXY* ddb_proxy,
                                                         const ASMCC_CHIP_MODEL* chip_model, const ASMDB_DIE* die,
                                                         long index, ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    if (index == -1 || !atom->is_fractional_pll())
        return;
    const uint32_t src_gid = location_of(atom, "src_gid != DEV_ILLEGAL_GLOBAL_ID");
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* src_rclayout = m_fpll.get_rclayout(src_gid);
    if (!src_rclayout)
        return; // a PLL that the family's filter left out
    const DEV_DIE_INFO& die_info = *ddb_proxy->get_die_info();
    for (uint16_t output_index = 0; output_index < k_fpll_counter_outputs; ++output_index) {
        const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_fpll_counter_output, output_index);
        // The first missing output ends the visit of this PLL; higher indices are not tried.
        if (!output)
            return;
        for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
            const CDB_ATOM_NODE* counter = fanout->get_my_node();
            // The outputs may also feed atoms that are not output counters; those carry no clock
            // for this network.
            if (!counter || !counter->is_pll_output_counter())
                continue;
            int32_t counter_index = -1;
            ASMDB_ARCH_GROUP_BLOCK_TYPE counter_type = BLOCK_NO_TYPE;
            chip_model->get_index_and_type(counter, &counter_index, &counter_type);
            // The chip model's index numbers the counters one by one; the die converts it to a
            // group index, and just groups 0 and 17 go on.
            const int32_t group = die->convert_index(counter_index, k_counter_group_conversion);
            if (std::ranges::find(k_transceiver_counter_groups, group) == std::end(k_transceiver_counter_groups))
                continue;
            // A counter in the row above its PLL block's first enters at the odd row of the pair.
            const uint32_t counter_gid = counter->get_location_index();
            const uint32_t block_gid = asmjw_container_gid(counter_gid, DEV_ELEMENT_PLL_BLOCK);
            // Compares the Y location of the counter with that of its PLL block. Without a
            // containing block the counter counts as lower and enters at the even row.
            const bool is_upper =
                block_gid != DEV_ILLEGAL_GLOBAL_ID &&
                die_info.get_location(counter_gid)[DEV_LOCATION_Y] != die_info.get_location(block_gid)[DEV_LOCATION_Y];
            // Clearing the lowest bit gives the even row of the pair, so a PLL in row 4 and one in
            // row 5 both start from 4. An upper counter then enters at row 5 and any other at row
            // 4.
            const unsigned long source_row = (src_rclayout->row & ~1u) + (is_upper ? 1 : 0);

            const CDB_ATOM_OTERM* clock = counter->get_output_term_by_type(k_counter_clock_output, 0);
            if (!clock)
                continue;
            for (const CDB_ATOM_ITERM* destination : clock->fanouts()) {
                const CDB_ATOM_NODE* dst_atom = destination->get_my_node();
                if (!dst_atom)
                    break;
                const uint32_t dst2_gid = location_of(dst_atom, "dst2_gid != DEV_ILLEGAL_GLOBAL_ID");
                const uint32_t triplet_gid = triplet_of_destination(die_info, dst2_gid);
                const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* dst_rclayout =
                    triplet_gid == DEV_ILLEGAL_GLOBAL_ID ? nullptr : m_pma.get_rclayout(triplet_gid);
                // A counter may also clock logic outside the transceivers; such a destination adds
                // no route, and the next one is tried.
                if (!dst_rclayout)
                    continue;
                INTERNAL_ASSERT(src_rclayout->col == dst_rclayout->col);
                // The side is taken from the destination record, which belongs to the triplet
                // layout that get_side decides by. The column check above makes it the source's
                // side as well.
                add_route(get_side(dst_rclayout), source_row, dst_rclayout->row);
            }
        }
    }
}

// Like the H network, this fills the gaps after the routes of the phase are in, as a triplet
// counts as undriven until its route is recorded.
void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::process_end_of_phase()
{
    end_routes(m_sides[0]);
    end_routes(m_sides[1]);
}

// Enables the driver of the source row and sets the direction on the bus that this row takes. From
// row 1 to 3 the directions of 2 and 3 become UP; from 4 to 2 those of 4 and 3 become DN. For
// equal rows the driver is enough.
void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::add_route(SIDE& side, unsigned long source_row,
                                                      unsigned long destination_row)
{
    side.at(source_row).drv_en = 1;
    const unsigned long bus = get_bus(source_row);
    if (source_row < destination_row) {
        for (unsigned long k = source_row + 1; k <= destination_row && k < side.size(); ++k)
            side[k].iqclk_direction[bus] = UP;
    } else {
        for (unsigned long k = source_row; k > destination_row; --k)
            if (k < side.size())
                side[k].iqclk_direction[bus] = DN;
    }
}

// Asks for one bus at a time: the predecessor drives up into the triplet, its own driver feeds
// this bus, or the successor drives down into it. An enabled driver counts just for the bus that
// its row takes.
int ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::is_driven(const SIDE& side, unsigned long bus, unsigned long triplet) const
{
    // The end of the side counts as driven, which stops the inner scan of end_routes.
    if (triplet >= side.size())
        return 1;
    if (side[triplet].iqclk_direction[bus] == UP || (side[triplet].drv_en == 1 && bus == get_bus(triplet)))
        return 1;
    if (triplet + 1 == side.size())
        return 0;
    return side[triplet + 1].iqclk_direction[bus] == DN ? 1 : 0;
}

// Gives a clock to the run from i to j, both inclusive, on one bus. A longer run gets a driver of
// its own; a single triplet may borrow the clock from a neighbour.
void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::make_driven(SIDE& side, unsigned long bus, unsigned long i, unsigned long j)
{
    INTERNAL_ASSERT_TEXT((i == j) || (i < j), "(i==j) || (i < j)");
    if (i < j) {
        // A run enters at its first triplet when that row takes the bus, else at the next one and runs down once.
        if (bus == get_bus(i)) {
            // For a run from 2 to 5, row 2 enables its driver and 3, 4 and 5 become UP; the loop
            // below covers 4 and 5.
            side.at(i).drv_en = 1;
            side.at(i + 1).iqclk_direction[bus] = UP;
        } else {
            // For the same run, when row 2 does not take the bus, row 3 enables its driver, DN in
            // 3 reaches back to 2, and the loop sets UP in 4 and 5.
            side.at(i + 1).drv_en = 1;
            side.at(i + 1).iqclk_direction[bus] = DN;
        }
        for (unsigned long k = i + 2; k <= j; ++k)
            side.at(k).iqclk_direction[bus] = UP;
    } else if (bus == get_bus(i)) {
        side.at(i).drv_en = 1;
    } else if (i == 0 && side.size() == 1) {
        // The only triplet of a side has no neighbour to take the bus from, so its own driver is
        // enabled.
        side[0].drv_en = 1;
    } else if (i == 0) {
        // Triplet 0 has no predecessor, so it takes the bus from triplet 1. An UP there would mean
        // that 0 feeds 1, and overwriting it would cut that route.
        INTERNAL_ASSERT_TEXT(side.at(1).iqclk_direction[bus] == DN || side.at(1).iqclk_direction[bus] == TRI_STATE,
                             "(side.at(1).iqclk_direction[bus] == DN) || "
                             "(side.at(1).iqclk_direction[bus] == TRI_STATE)");
        side[1].iqclk_direction[bus] = DN;
    } else {
        // The predecessor has the clock by now: end_routes works upwards from 0, so i - 1 was
        // either found driven or belongs to a run already completed.
        side.at(i).iqclk_direction[bus] = UP;
    }
}

void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::end_routes(SIDE& side)
{
    // The buses are completed one after the other. A driver enabled in the first pass does not
    // mislead the second, as is_driven compares the bus of the row as well.
    for (unsigned long bus = 0; bus < 2; ++bus) {
        for (unsigned long k = 0; k < side.size();) {
            if (is_driven(side, bus, k)) {
                ++k;
                continue;
            }
            unsigned long j = k + 1;
            // Ends at the latest at side.size(). On a bus without routes in a side of four, k
            // stays 0, j reaches 4, and one call of make_driven covers 0 to 3.
            while (!is_driven(side, bus, j))
                ++j;
            make_driven(side, bus, k, j - 1);
            k = j;
        }
    }
}

// The IQTXRX network.

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::process_atom(CDB_ATOM_NODE*, const ASM_DDB_PROXY*, const ASMCC_CHIP_MODEL*,
                                                         const ASMDB_DIE*, long, ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    // The table-driven bodies of the family class do this work; the base has no rows to look up
    // and raises an internal error, as do its other lookups and checks below.
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::process_end_of_phase()
{
    illegal_function_call();
}

// The sides are sized and chosen by the PMA channel layout. The PCS layout must have the same
// shape because a source record may come from it; the triplet layout just serves get_bus_line,
// which looks up destination triplets in it.
void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL* chip_model,
                                                         const ASM_DDB_PROXY* ddb_proxy)
{
    m_pma_channel.layout(DEV_ELEMENT_HSSI_PMA_CHANNEL, chip_model, ddb_proxy);
    m_pma_triplet.layout(DEV_ELEMENT_HSSI_PMA_TRIPLET, chip_model, ddb_proxy);
    m_pcs_channel.layout(DEV_ELEMENT_HSSI_PCS_CHANNEL, chip_model, ddb_proxy);
    const uint32_t num_cols = m_pma_channel.get_num_cols();
    INTERNAL_ASSERT(m_pma_channel.get_num_rows() == m_pcs_channel.get_num_rows());
    INTERNAL_ASSERT(num_cols == m_pcs_channel.get_num_cols());
    INTERNAL_ASSERT(num_cols <= 2);
    init_sides(m_pma_channel.get_num_rows() / k_channel_rows_per_triplet, num_cols);
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::set_side_state(std::vector<TRIPLET_t>&, int, int, SEL_MUX_t, int, int,
                                                           DST_PATH_t, int)
{
    illegal_function_call();
}

DB_OUTPUT_PORT_TYPE ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_src_oport(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

DB_INPUT_PORT_TYPE ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_dst_iport(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SEL_MUX_t
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_src_sel(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::DST_PATH_t
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_dst_mux(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::init_sides(unsigned long rows, unsigned long columns)
{
    fill_sides(m_sides, rows, columns, [](uint32_t k) {
        // The values a triplet keeps when no route reaches it. set_side_state overwrites them with
        // line numbers, and the 9 of to_fpll_refclk lies above the highest line of both family
        // tables, 8 and 5.
        TRIPLET_t triplet{.triplet_num = k, .to_lc_fb = 3, .to_fpll_fb = 3, .to_fpll_refclk = 9};
        std::ranges::fill(triplet.direction, TRI_STATE);
        std::ranges::fill(triplet.to_chnl_fb, 3u);
        // The selects must start as TRISTAGE_OUT, since fixup_ab_sel takes that value to mean that
        // no route has set them.
        std::ranges::fill(triplet.iqtxrxclk_a_sel, static_cast<uint32_t>(TRISTAGE_OUT));
        std::ranges::fill(triplet.iqtxrxclk_b_sel, static_cast<uint32_t>(TRISTAGE_OUT));
        return triplet;
    });
}

// Completes the pair of selects of each channel, routed or not, and must run before the pairs are
// verified.
void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::end_routes(std::vector<TRIPLET_t>& side)
{
    for (TRIPLET_t& triplet : side) {
        for (uint32_t channel = 0; channel < k_channels; ++channel) {
            // The record stores the selects as plain unsigned numbers, while fixup_ab_sel changes
            // enum values by reference, so they are copied out and written back.
            auto a_sel = static_cast<SEL_MUX_t>(triplet.iqtxrxclk_a_sel[channel]);
            auto b_sel = static_cast<SEL_MUX_t>(triplet.iqtxrxclk_b_sel[channel]);
            fixup_ab_sel(a_sel, b_sel);
            triplet.iqtxrxclk_a_sel[channel] = a_sel;
            triplet.iqtxrxclk_b_sel[channel] = b_sel;
        }
    }
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::verify_side(int)
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::verify_ab_sel(int, int, int, SEL_MUX_t, SEL_MUX_t)
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::fixup_ab_sel(SEL_MUX_t& a_sel, SEL_MUX_t& b_sel)
{
    // A channel that drives only one group of lines drives the other with the same source, except source 4.
    if (a_sel != TRISTAGE_OUT && b_sel == TRISTAGE_OUT) {
        // A pair with a = 1 and b unset becomes (1, 1). With a = 4 the b select stays at
        // TRISTAGE_OUT, and the legality table has to allow that pair.
        if (a_sel != SEL_MUX_4)
            b_sel = a_sel;
    } else if (a_sel == TRISTAGE_OUT && b_sel == SEL_MUX_0) {
        // In this direction source 0 alone is copied: b = 0 gives (0, 0), while b = 3 with a unset
        // stays as it is. Pairs with both selects set, or neither, pass through unchanged.
        a_sel = SEL_MUX_0;
    }
}

ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SIDE&
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    // Also works for a record of the PCS channel layout, because init_layouts has checked that it
    // has as many columns as the deciding one.
    return side_of(m_sides, m_pma_channel, rclayout);
}

ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::TRIPLET_t*
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_triplet(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout)
{
    // The record must come from a channel layout, PMA or PCS: channel row 7 gives triplet 2. A row
    // of the triplet layout is an index already and would land in the wrong record.
    return &get_side(rclayout).at(rclayout->row / k_channel_rows_per_triplet);
}

// Returns null when the atom has no location or no container of the layout's kind, so process_atom
// can try the PMA channels and then the PCS channels without an error in between.
const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t*
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_rclayout(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model,
                                                    const ASMJW_28NM_RCLAYOUT& layout) const
{
    const uint32_t gid = atom->get_location_index();
    if (gid == DEV_ILLEGAL_GLOBAL_ID)
        return nullptr;
    const uint32_t container = chip_model->get_container_device_gid(gid, layout.get_element_type(), -1);
    return container == DEV_ILLEGAL_GLOBAL_ID ? nullptr : layout.get_rclayout(container);
}

// A routing node is matched by position: the element's gid is built from the X and Y of the node
// alone, so the node must share those coordinates with the element. Null means that no such
// element or record exists.
const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t*
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_rclayout(CDB_RE_NODE* re_node, const ASM_DDB_PROXY* ddb_proxy,
                                                    const ASMJW_28NM_RCLAYOUT& layout) const
{
    const DEV_ELEMENT_DESC* element_desc = ddb_proxy->get_basic_info()->get_element_by_enum(layout.get_element_type());
    const uint32_t gid = re_node->get_global_id();
    if (gid == DEV_ILLEGAL_GLOBAL_ID || !element_desc)
        return nullptr;
    const DEV_DIE_INFO& die = *ddb_proxy->get_die_info();
    const DEV_LOCATION location = die.get_location(gid);
    const uint32_t element_gid =
        die.get_global_id(element_desc, DEV_LOCATION(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]));
    return element_gid == DEV_ILLEGAL_GLOBAL_ID ? nullptr : layout.get_rclayout(element_gid);
}

// Walks from the destination input back through the routing nodes to the atom output that feeds
// them, noting the line, the channel and the triplet on the way. Results that are not found stay
// -1, and the caller decides whether that is an error.
void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_bus_line(const ASM_DDB_PROXY* ddb_proxy, CDB_ATOM_ITERM* iterm,
                                                         int& line, int& destination_triplet, int& destination_channel)
{
    line = destination_triplet = destination_channel = -1;
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT(re_iterm != NULL);
    CDB_RE_NODE* channel_node = nullptr;
    CDB_RE_NODE* triplet_node = nullptr;
    for (;;) {
        const CDB_RE_OBJECT* fanin_re_oterm = re_iterm->get_source();
        INTERNAL_ASSERT(fanin_re_oterm != NULL);
        CDB_RE_NODE* re_node = fanin_re_oterm->get_my_node();
        INTERNAL_ASSERT(re_node != NULL);
        if (re_node->is_src_or_dest())
            break; // the atom output that feeds the path
        DEV_ELEMENT_ENUM block{};
        std::string direction, name;
        uint32_t index = static_cast<uint32_t>(-1);
        asmcc_get_blc_re_string_name(re_node, block, direction, name, index);
        // Keeps the first match, which is the line nearest to the destination if the path passes
        // several.
        if (line == -1 && name == k_iqtxrx_line_name)
            line = static_cast<int>(index);
        // Also keeps the elements nearest to the destination. A channel element counts just when
        // it comes before the triplet element; one met further back lies on the source's side and
        // must not be taken for the destination channel.
        if (!triplet_node) {
            if (re_node->get_re_type() == k_channel_re && !channel_node)
                channel_node = re_node;
            else if (re_node->get_re_type() == k_triplet_re)
                triplet_node = re_node;
        }
        // The walk needs a single input to follow at each node; a node without one is an internal
        // error.
        const CDB_RE_OBJECT* source = re_node->get_single_iterm();
        INTERNAL_ASSERT(source != NULL);
        // Looks one step ahead, after the current node has been examined, so a line node that is
        // fed straight by an atom is still noted. A missing source is left to the check at the top
        // of the next round.
        if (source->get_source() && source->get_source()->get_my_node()->is_src_or_dest())
            break; // fed directly by an atom output
        re_iterm = source;
    }
    // Without a channel element or a record for it the channel stays -1, as not each destination
    // belongs to a channel. The result is a row of the whole layout, which process_atom reduces to
    // 0 to 2.
    if (channel_node) {
        const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* channel = get_rclayout(channel_node, ddb_proxy, m_pma_channel);
        destination_channel = channel ? static_cast<int>(channel->row) : -1;
    }
    // Stricter than for the channel: a triplet element that was found must have a record, because
    // its row becomes the index of the destination triplet.
    if (triplet_node) {
        const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout = get_rclayout(triplet_node, ddb_proxy, m_pma_triplet);
        INTERNAL_ASSERT(rclayout != NULL);
        destination_triplet = static_cast<int>(rclayout->row);
    }
}
