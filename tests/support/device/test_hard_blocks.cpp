// The hard blocks of TEST_DEVICE: transceivers, fractional PLLs, clock-buffer clusters and hard IP.
#include "support/device/test_device.h"

#include "platform/ids/cdb_re_type.h"

#include <fmt/format.h>

namespace {

constexpr int k_channels_per_quad = 4;
// Each channel takes one row, so a quad placed at y covers rows y to y + 3, and the quads of a
// column stand four rows apart.
constexpr int k_quad_height = k_channels_per_quad;
constexpr int k_channel_pll_z = 0;
// The PMA and PCS constants give the receiver's z. The transmitter takes the next one, so the
// values must stay two apart: 2 and 3 for the PMAs, 4 and 5 for the PCSs.
constexpr int k_channel_pma_z = 2;
constexpr int k_channel_pcs_z = 4;
// Quillon quads have four IQTXRX clock lines, those of the other older families two.
constexpr int k_iq_lines_of_quillon = 4;
constexpr int k_iq_lines = 2;
// Each segment is half a quad long, so two of them, end to end, span as many rows as a quad has.
constexpr int k_segments_per_iq_line = 2;
constexpr int k_transceiver_plls_per_lc_block = 1;
constexpr int k_channels_per_triplet = 3;
constexpr int k_triplets_per_sixpack = 2;
constexpr int k_plls_per_block = 2;
// The counters of both PLLs are numbered through the block, so a block holds eighteen of them,
// with z from 0 to 17.
constexpr int k_counters_per_pll = 9;
constexpr const char* k_pll_names[k_plls_per_block] = {"pll_l", "pll_r"};

// The 28-nm families lay their transceivers out in triplets, the older ones in quads.
bool has_triplets(DEV_FAMILY_ENUM family)
{
    // A family that is not listed here gets quads, so a new triplet family has to be added to this
    // test before add_transceivers() lays it out as such.
    return family == DEV_FAMILY_OBRELV || family == DEV_FAMILY_PENDROWV || family == DEV_FAMILY_HALVERNV;
}

} // namespace

// The common way in for the blocks below. It works on its own copy of the spec, so the caller's
// stays as it was.
DEV_GLOBAL_ID TEST_DEVICE::add_hard_block(DDKN_BLOCK_SPEC spec) const
{
    // This overwrites whatever sub-location the spec held. It is asked for anew for each block,
    // because many blocks here share one x and y.
    spec.sub_location = next_sub_location(spec.x, spec.y);
    // A negative z means that the caller chose none; the block then takes z 0.
    if (spec.z < 0)
        spec.z = 0;
    return add_block(spec);
}

// With the name "G_RE" and index 2 at X5 Y7, the wire is called "G_RE[2]_X5_Y7". The identifier
// registered for it has "G_RE" as block name and "G_RE[2]" as port, without the coordinates, which
// keep wires of the same name in different places apart.
DEV_GLOBAL_ID TEST_DEVICE::add_named_wire(const DDKN_ROUTE_SPEC& spec, const std::string& name, int index) const
{
    const DEV_GLOBAL_ID gid = add_wire(spec);
    const std::string port = fmt::format("{}[{}]", name, index);
    m_die->set_element_name(gid, fmt::format("{}_X{}_Y{}", port, spec.x, spec.y));
    route().add_blc_identifier(gid, {.block_element = spec.element, .block_name = name, .port = port});
    return gid;
}

// The calibration block, and the LC block where there is one, go to row y - 1, below the first
// transceiver. So y has to be at least 1 to keep them off negative rows.
TEST_TRANSCEIVERS TEST_DEVICE::add_transceivers(int x, int y, int count) const
{
    TEST_TRANSCEIVERS column;
    column.calibration_block = add_hard_block({.element = DEV_ELEMENT_CALIBRATION_BLOCK, .x = x, .y = y - 1});
    // The count is taken after the block was added, so subtracting one gives its own zero-based
    // number: 0 for the first column on the die, 1 for the second.
    const int column_number = m_die->get_num_elements(DEV_ELEMENT_CALIBRATION_BLOCK) - 1;
    data(column.calibration_block).set_int_data(DEV_DIE_INFO_INT_ID, column_number);
    // The triplet families leave here with just the calibration block and the triplets filled in;
    // the LC block, the transceiver PLL and the quads of the result stay unset.
    if (has_triplets(family())) {
        // Triplets are numbered from 0 within their column and stand three rows apart, for example
        // at y, y + 3 and y + 6.
        for (int row = 0; row < count; ++row)
            column.triplets.push_back(add_transceiver_triplet(x, y + row * k_channels_per_triplet, row));
        m_die->add_quads(DEV_ELEMENT_HSSI_PMA_TRIPLET, k_triplets_per_sixpack);
        return column;
    }

    column.lc_block = add_hard_block({.element = DEV_ELEMENT_HSSI_LC_BLOCK, .x = x, .y = y - 1});
    data(column.lc_block).set_int_data(DEV_DIE_INFO_INT_ID, column_number);
    data(column.lc_block).set_int_data(DEV_DIE_INFO_INT_ASSOCIATED_CALIBRATION_BLOCK, column_number);
    // The result has room for one PLL, the last one made. With more than one per LC block, the
    // earlier ones would be added to the device but not handed back.
    for (int pll = 0; pll < k_transceiver_plls_per_lc_block; ++pll)
        column.transceiver_pll =
            add_hard_block({.element = DEV_ELEMENT_HSSI_PLL, .x = x, .y = y - 1, .parent = column.lc_block, .z = pll});
    // Taken before any quad is added, so that quads are numbered across the die: if earlier
    // columns made two quads, this column starts at 2.
    const int first_quad = m_die->get_num_elements(DEV_ELEMENT_HSSI_QUAD);
    for (int quad = 0; quad < count; ++quad) {
        column.quads.push_back(add_transceiver_quad(x, y + quad * k_quad_height, first_quad + quad));
        data(column.quads.back().quad).set_int_data(DEV_DIE_INFO_INT_ASSOCIATED_CALIBRATION_BLOCK, column_number);
    }
    // Neighbouring quads pair up, the lower one the master.
    for (int quad = 0; quad + 1 < count; quad += 2) {
        // The numbers stored are those of the die, not positions in this column. With first_quad 4
        // and a count of 3, quads 4 and 5 pair up, and quad 6 gets no pair because the loop needs
        // an upper neighbour.
        DEV_GID_DATA& master = data(column.quads[quad].quad);
        DEV_GID_DATA& slave = data(column.quads[quad + 1].quad);
        master.set_int_data(DEV_DIE_INFO_INT_PAIRED_QUAD, first_quad + quad + 1);
        master.set_int_data(DEV_DIE_INFO_INT_SLAVE_QUAD, first_quad + quad + 1);
        slave.set_int_data(DEV_DIE_INFO_INT_PAIRED_QUAD, first_quad + quad);
        slave.set_int_data(DEV_DIE_INFO_INT_MASTER_QUAD, first_quad + quad);
    }
    return column;
}

// Builds a quad from the outside in: the quad, its central blocks, the blocks of its four
// channels, then its clock wires. A block has to exist before others can name it as their parent.
// The caller supplies the die-wide number, from which the ids of all the blocks are derived.
TEST_QUAD TEST_DEVICE::add_transceiver_quad(int x, int y, int number) const
{
    TEST_QUAD quad{.number = number};
    quad.quad = add_hard_block({.element = DEV_ELEMENT_HSSI_QUAD, .x = x, .y = y, .height = k_quad_height});
    // A channel of -1 marks a block that belongs to the quad as a whole. In quad 2, channel 3 gets
    // id 2 * 4 + 3 = 11, while a quad-wide block gets 8, the same id as channel 0. The quad-wide
    // blocks differ in having no channel number set.
    const auto number_block = [&](DEV_GLOBAL_ID gid, int channel) {
        data(gid).set_int_data(DEV_DIE_INFO_INT_QUAD_NUMBER, number);
        data(gid).set_int_data(DEV_DIE_INFO_INT_ID, number * k_channels_per_quad + std::max(channel, 0));
        if (channel >= 0)
            data(gid).set_int_data(DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, channel);
        data(gid).set_bool_data(DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, false);
        return gid;
    };
    number_block(quad.quad, -1);
    // The row counts from the bottom of the quad. The lambda numbers the block as it adds it, so
    // no block made through it can miss its quad number.
    const auto add_in_quad = [&](DEV_ELEMENT_ENUM element, int row, int z, DEV_GLOBAL_ID parent, int channel) {
        return number_block(add_hard_block({.element = element, .x = x, .y = y + row, .parent = parent, .z = z}),
                            channel);
    };
    // The channels of family 44 have a single implementation; the others tell channel and central blocks apart.
    const bool quillon = family() == DEV_FAMILY_QUILLON;
    // The CMU hangs on the quad, but its PLL and divider hang on the CMU, which therefore comes
    // first.
    quad.cmu = add_in_quad(DEV_ELEMENT_CMU, 0, 0, quad.quad, -1);
    quad.cmu_pll = add_in_quad(DEV_ELEMENT_CMU_PLL, 0, 0, quad.cmu, -1);
    quad.cmu_divider = add_in_quad(DEV_ELEMENT_CMU_CLOCK_DIVIDER, 0, 0, quad.cmu, -1);
    // A channel's blocks lie in its row by z: its PLL, its PMAs and its PCSs, each transmitter one z above its
    // receiver.
    for (int channel = 0; channel < k_channels_per_quad; ++channel) {
        // The reference stays valid for this pass only, as the next emplace_back() may move the
        // channels.
        TEST_QUAD_CHANNEL& blocks = quad.channels.emplace_back();
        blocks.pll = add_in_quad(DEV_ELEMENT_HSSI_PLL, channel, k_channel_pll_z, quad.quad, channel);
        blocks.rx_pma = add_in_quad(DEV_ELEMENT_HSSI_RX_PMA, channel, k_channel_pma_z, quad.quad, channel);
        blocks.tx_pma = add_in_quad(DEV_ELEMENT_HSSI_TX_PMA, channel, k_channel_pma_z + 1, quad.quad, channel);
        blocks.rx_pcs = add_in_quad(DEV_ELEMENT_HSSI_RX_PCS, channel, k_channel_pcs_z, quad.quad, channel);
        blocks.tx_pcs = add_in_quad(DEV_ELEMENT_HSSI_TX_PCS, channel, k_channel_pcs_z + 1, quad.quad, channel);
        // The divider has the same row and z as the channel's PLL; the element type tells the two
        // apart.
        blocks.divider = add_in_quad(DEV_ELEMENT_HSSI_CLOCK_DIVIDER, channel, 0, quad.quad, channel);
        for (const DEV_GLOBAL_ID pma : {blocks.rx_pma, blocks.tx_pma})
            data(pma).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM,
                                   quillon ? DEV_PHYS_IMPL_DEFAULT : DEV_PHYS_IMPL_REGULAR);
        // On Quillon the PLL and the divider get no implementation here, unlike the PMAs and the
        // CMU, which are given the default one.
        if (!quillon) {
            data(blocks.pll).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, DEV_PHYS_IMPL_HSSI_CDR);
            data(blocks.divider).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, DEV_PHYS_IMPL_CHANNEL_REGULAR);
        }
    }
    data(quad.cmu).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM,
                                quillon ? DEV_PHYS_IMPL_DEFAULT : DEV_PHYS_IMPL_CENTRAL);

    // The type is set on the element, not on single wires, so doing it again for every quad
    // changes nothing.
    element(DEV_ELEMENT_IQTXRX_CLOCK).set_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_IQTXRX_LINE_ENUM);
    // A quad's rows reach to the first row of the quad above, so its wires keep off its first row.
    quad.iqcmu = add_wire({.element = DEV_ELEMENT_IQCMU, .x = x, .y = y + 1, .index = 0});
    const int lines = quillon ? k_iq_lines_of_quillon : k_iq_lines;
    for (int line = 0; line < lines; ++line) {
        // Every line starts from the same IQCMU wire, which thus fans out to two lines, or to four
        // on Quillon.
        std::vector<DEV_GLOBAL_ID> path = {quad.iqcmu};
        // The segments start at rows y + 1 and y + 3, each two rows long. They are also gathered
        // in one flat list, line by line, so segment s of line l is at index 2 * l + s.
        for (int segment = 0; segment < k_segments_per_iq_line; ++segment)
            path.push_back(quad.segments.emplace_back(add_wire({.element = DEV_ELEMENT_IQTXRX_CLOCK,
                                                                .x = x,
                                                                .y = y + 1 + segment * k_quad_height / 2,
                                                                .index = line,
                                                                .direction = DEV_DIRECTION_UP,
                                                                .length = k_quad_height / 2})));
        connect(path);
    }
    return quad;
}

TEST_TRIPLET TEST_DEVICE::add_transceiver_triplet(int x, int y, int number) const
{
    TEST_TRIPLET triplet;
    const std::string side = side_letter(x);
    // The block is added under the upper-case name and its element is then named in the other
    // form. For side "l" and number 2 these are "PMA_L2" and "pma_l2".
    std::string name = fmt::format("PMA_{}{}", side, number);
    std::ranges::transform(name, name.begin(), ::toupper);
    triplet.triplet = add_hard_block(
        {.element = DEV_ELEMENT_HSSI_PMA_TRIPLET, .x = x, .y = y, .height = k_channels_per_triplet, .name = name});
    m_die->set_element_name(triplet.triplet, fmt::format("pma_{}{}", side, number));
    for (int channel = 0; channel < k_channels_per_triplet; ++channel) {
        const int row = y + channel;
        // The receive buffer and the clock generator are children of this PMA channel, whereas the
        // PCS channel is a child of the triplet, next to the PMA channel.
        const DEV_GLOBAL_ID pma = add_hard_block({.element = DEV_ELEMENT_HSSI_PMA_CHANNEL,
                                                  .x = x,
                                                  .y = row,
                                                  .parent = triplet.triplet,
                                                  .z = channel,
                                                  .name = fmt::format("CHANNEL{}", channel)});
        triplet.pma_channels.push_back(pma);
        triplet.rx_buffers.push_back(
            add_hard_block({.element = DEV_ELEMENT_HSSI_PMA_RX_BUF, .x = x, .y = row, .parent = pma, .z = 0}));
        triplet.tx_clock_generators.push_back(
            add_hard_block({.element = DEV_ELEMENT_HSSI_PMA_TX_CGB, .x = x, .y = row, .parent = pma, .z = 1}));
        triplet.pcs_channels.push_back(add_hard_block(
            {.element = DEV_ELEMENT_HSSI_PCS_CHANNEL, .x = x, .y = row, .parent = triplet.triplet, .z = channel}));
        // Both channels of a row share an id, which is how they can be matched: channel 1 of
        // triplet 2 has 2 * 3 + 1 = 7 in each.
        for (const DEV_GLOBAL_ID gid : {pma, triplet.pcs_channels.back()})
            data(gid).set_int_data(DEV_DIE_INFO_INT_ID, number * k_channels_per_triplet + channel);
    }
    return triplet;
}

TEST_FRACTIONAL_PLL_BLOCK TEST_DEVICE::add_fractional_pll_block(int x, int y, int ff_pll_type) const
{
    TEST_FRACTIONAL_PLL_BLOCK block;
    // Counted before the block is added, so this is already its zero-based number and needs no
    // subtraction. The count covers the die, so the numbers run on from one side to the other.
    const int number = m_die->get_num_elements(DEV_ELEMENT_PLL_BLOCK);
    block.block = add_hard_block({.element = DEV_ELEMENT_PLL_BLOCK, .x = x, .y = y, .height = k_plls_per_block});
    m_die->set_element_name(block.block, fmt::format("pll_{}{}", side_letter(x), number));
    data(block.block).set_int_data(DEV_DIE_INFO_INT_PLL_POSITION, ff_pll_type);
    for (int row = 0; row < k_plls_per_block; ++row) {
        block.plls.push_back(add_hard_block({.element = DEV_ELEMENT_FRACTIONAL_PLL,
                                             .x = x,
                                             .y = y + row,
                                             .parent = block.block,
                                             .z = row,
                                             .name = k_pll_names[row]}));
        // Counters are children of the block, not of their PLL, and z tells whose they are: 0 to 8
        // belong to the lower PLL, 9 to 17 to the upper one. In the result a counter's index
        // equals its z.
        for (int counter = 0; counter < k_counters_per_pll; ++counter)
            block.counters.push_back(add_hard_block({.element = DEV_ELEMENT_PLL_OUTPUT_COUNTER,
                                                     .x = x,
                                                     .y = y + row,
                                                     .parent = block.block,
                                                     .z = row * k_counters_per_pll + counter}));
    }
    for (int row = 0; row < k_plls_per_block; ++row)
        block.refclk_selects.push_back(add_hard_block(
            {.element = DEV_ELEMENT_PLL_REFCLK_SELECT, .x = x, .y = y + row, .parent = block.block, .z = row}));
    return block;
}

// Each clock buffer drives a global wire of its own, while the select wires form one chain that
// ends at the first buffer.
TEST_CLOCK_CLUSTER TEST_DEVICE::add_clock_buffer_cluster(int x, int y, int clock_buffers, const std::string& name,
                                                         int selects) const
{
    TEST_CLOCK_CLUSTER cluster;
    cluster.cluster = add_hard_block({.element = DEV_ELEMENT_CLKBUF_CLUSTER, .x = x, .y = y});
    set_primitive(DEV_ELEMENT_CLKBUF, "clkctrl");
    element(DEV_ELEMENT_GLOBAL_CLOCK_WIRE)
        .set_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_GLOBAL_CLOCK_WIRE_ENUM);
    for (int buffer = 0; buffer < clock_buffers; ++buffer) {
        const int line = m_die->get_num_elements(DEV_ELEMENT_CLKBUF);
        const DEV_GLOBAL_ID gid =
            add_hard_block({.element = DEV_ELEMENT_CLKBUF, .x = x, .y = y, .parent = cluster.cluster, .z = buffer});
        data(gid).set_int_data(DEV_DIE_INFO_INT_SUBTYPE, DEV_PHYS_IMPL_GLOBAL_CLKBUF);
        data(gid).set_int_data(DEV_DIE_INFO_INT_CLOCK_LINE_NUMBER, line);
        cluster.clock_buffers.push_back(gid);
        cluster.global_wires.push_back(
            add_wire({.element = DEV_ELEMENT_GLOBAL_CLOCK_WIRE, .x = x, .y = y, .index = line}));
        connect({gid, cluster.global_wires.back()});
    }
    element(DEV_ELEMENT_BLOCK_OWNED_WIRE).set_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_CLKBUF_CLUSTER_RE_ENUM);
    for (int select = 0; select < selects; ++select)
        cluster.selects.push_back(add_named_wire(
            {.element = DEV_ELEMENT_BLOCK_OWNED_WIRE, .x = x, .y = y, .index = select}, name + "_RE", select));
    // A copy, so that the buffer added at the end does not turn up among the cluster's selects.
    // Without buffers the chain consists of the selects alone.
    std::vector<DEV_GLOBAL_ID> chain = cluster.selects;
    if (!cluster.clock_buffers.empty())
        chain.push_back(cluster.clock_buffers.front());
    connect(chain);
    return cluster;
}

DEV_GLOBAL_ID TEST_DEVICE::add_pl_aux(int x, int y) const
{
    return add_hard_block({.element = DEV_ELEMENT_PL_AUX, .x = x, .y = y});
}

// The caller chooses the height, unlike for quads and triplets, whose heights follow from their
// channel counts.
DEV_GLOBAL_ID TEST_DEVICE::add_pcie_hard_ip(int x, int y, int height) const
{
    const DEV_GLOBAL_ID hip = add_hard_block({.element = DEV_ELEMENT_HSSI_PCIE_HIP, .x = x, .y = y, .height = height});
    data(hip).set_int_data(DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, DEV_PHYS_IMPL_DEFAULT);
    return hip;
}
