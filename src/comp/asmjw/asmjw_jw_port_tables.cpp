// The input and output ports behind the mux arch groups of the families 50, 42 and 44: one table for family 50, and
// the blocks in which the other two differ from it.
#include "comp/asmjw/asmjw_jw_channel_ports.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>

namespace {

using L = ASMJW_LITERAL;
using C = ASMJW_CONDITION;
using E = ASMJW_INPUT_ENTRY;
using H = ASMJW_HIP_ENTRY;
constexpr uint8_t G = ASMJW_GLOBAL;

// One past the real input ports, used as the answer "no input": the conditions of
// write_input_entry put it in place of a port that the atom's settings rule out.
constexpr DB_INPUT_PORT_TYPE k_no_port = DB_MAX_INPUT_PORT_TYPE;
constexpr auto k_pma_direct = static_cast<CGA_BOOL_DATA_ENUM>(371);
constexpr auto k_enable_dynamic_divider = CGA_BOOL_ENABLE_DYNAMIC_DIVIDER;
constexpr auto k_pll_type = CGA_ENUM_PLL_TYPE;
constexpr DB_INPUT_PORT_TYPE k_rate_switch_input = DB_RATE_SWITCH;
constexpr int k_central_rx_pma = 222;
constexpr long k_last_port_of_central_rx_pma = 3;
// Of each forty strip inputs the last three may come from global routing.
constexpr long k_strip_inputs = 40;
// Counted within one group of forty: 40 - 3 = 37, so the positions 37, 38 and 39 of each group
// qualify.
constexpr long k_first_global_strip_input = 37;

// A run of arch indexes [first, last] that maps to index - shift.
struct RANGE_OF_DATA {
    // Both ends belong to the run. With {10, 17, 2}, index 10 maps to 8 and index 17 to 15.
    long first;
    long last;
    long shift;
};

// Family 50.

// A channel's receiver and transmitter have the inputs of family 6's, and these.
constexpr E k_own_rx_pcs[] = {
    {{1304, 1674}, 864},
    {{1339, 1709}, 668},
};
// clang-format off
constexpr E k_own_tx_pcs[] = {
    {{1307, 1677}, 696, L::ARCH_INDEX},
    {{1334, 1704}, 711},
    {{1335, 1705}, 713, L::ARCH_INDEX},
    {{1336, 1706}, 712},
    {{1337, 1707}, 880, L::ARCH_INDEX},
    {{1338, 1708}, 865},
};
// clang-format on
constexpr std::array k_rx_pcs = asmjw_join_inputs(k_asmjw_jw_shared_rx_inputs, k_own_rx_pcs);
// Fourteen shared entries and six own ones make twenty. The size matters to the edited tables
// further down, which state their own sizes and stop compiling when an entry is added here or
// taken away.
constexpr std::array k_tx_pcs = asmjw_join_inputs(k_asmjw_jw_shared_tx_inputs, k_own_tx_pcs);
// Ports 488 and 221 each appear twice under opposite PMA-direct conditions. An atom therefore gets
// the port through one of the two entries, and the other answers with no port.
constexpr E k_rx_pma[] = {
    {{1299, 1669, 1838}, 488, L::ZERO, 0, C::PMA_DIRECT_SET},
    {{1300, 1670}, 488, L::ZERO, 0, C::PMA_DIRECT_CLEAR},
    {{1302, 1672, 1834}, 221, L::ZERO, 0, C::PMA_DIRECT_SET},
    {{1303, 1673}, 221, L::ZERO, 0, C::PMA_DIRECT_CLEAR},
    {{1304, 1674, 1835}, 673},
    {{1308, 1678, 1833}, 674},
    {{1310, 1680}, 890},
    {{1311, 1681}, 905},
    {{1341, 1711}, 898, L::ARCH_INDEX, 0, C::NOT_LAST_OF_CENTRAL},
};
constexpr E k_tx_pma[] = {
    {{1321, 1691, 1841}, 19, L::TX_PMA_DATA},
    {{1322, 1692}, 566, L::ARCH_INDEX},
    {{1328, 1698, 1837}, 471},
    {{1340, 1710, 1836}, 680},
};
constexpr E k_rx_pma_10g[] = {
    {{1299, 1669}, 488},
    {{1302, 1672}, 221},
    {{1304, 1674}, 673},
    {{1312, 1682}, 675},
    {{1313, 1683}, 502},
    {{1314, 1684}, 672},
    {{1315, 1685}, 898, L::ARCH_INDEX},
    {{1654, 1832}, 934, L::ARCH_INDEX},
};
constexpr E k_tx_pma_10g[] = {
    {{1316, 1686}, 502},
    {{1317, 1687}, 508},
    {{1321, 1691}, 19, L::ARCH_INDEX},
    {{1328, 1698}, 471},
    {{1654, 1832}, 934, L::ARCH_INDEX},
};
// The last number of an entry is a parameter whose use depends on the rest of the entry. With a
// CMU-clock literal it goes to the physical-to-logical translation; with a PLL-type condition it
// is the type to compare with. One entry cannot serve both uses with different values.
constexpr E k_cmu[] = {
    {{1272, 1353, 1721}, 459, L::ZERO, G},
    {{1273, 1350, 1718}, 460, L::CMU_CLOCK, G, C::NONE, 6},
    {{1345, 1713}, 250, L::CMU_CLOCK, 0, C::NONE, 4},
    {{1346, 1714}, 249, L::CMU_CLOCK, 0, C::NONE, 4},
    {{1347, 1715}, 251, L::CMU_CLOCK, 0, C::NONE, 6},
    {{1348, 1716}, 732, L::ARCH_CMU_CLOCK, 0, C::NONE, 2},
    {{1349, 1717}, 456, L::CMU_CLOCK, 0, C::NONE, 6},
    {{1351, 1719}, 458},
    {{1352, 1720}, 451},
    {{1354, 1722}, 450},
    {{1355, 1723}, 529},
    {{1356, 1724}, 952},
    {{1357, 1725}, 244},
    {{1358, 1726}, 243},
};
constexpr E k_cmu_10g[] = {
    {{1344, 1712}, 456},
    {{1654, 1832}, 934, L::ARCH_INDEX},
};
// Port 668 is split over two entries so that the rate-switch rule touches the names 1728 and 1840
// and leaves 1362 alone. The families without the rule fold the three names into one entry.
constexpr E k_clock_divider[] = {
    {{1068, 1363, 1729}, 453, L::ZERO, G},
    {{1362}, 668},
    {{1728, 1840}, 668, L::ZERO, 0, C::RATE_SWITCH},
};
// A PLL of type 14 takes the rate-switch input.
constexpr int k_rate_switch_pll_type = 14;
// Both entries of port 668 demand the same PLL type; the second also applies the rate-switch rule.
constexpr E k_cmu_pll[] = {
    {{1271, 1359, 1727}, 7, L::PLL_CLOCK, G},
    {{1309, 1679, 1839}, 899},
    {{1362}, 668, L::ZERO, 0, C::PLL_TYPE, k_rate_switch_pll_type},
    {{1728, 1840}, 668, L::ZERO, 0, C::PLL_TYPE_RATE, k_rate_switch_pll_type},
};
constexpr E k_pll_10g[] = {
    {{1271, 1359, 1727}, 7, L::PLL_CLOCK, G},
    {{1654, 1832}, 934, L::ARCH_INDEX},
};
constexpr E k_lc[] = {
    {{1282, 1653, 1831}, 7, L::PLL_CLOCK, G},
    {{1650, 1828}, 732},
    {{1651, 1829}, 458},
    {{1652, 1830}, 930},
};
constexpr E k_calibration[] = {
    {{1281, 1647, 1825}, 7, L::ZERO, G},
    {{1648, 1826}, 502, L::ZERO, ASMJW_SET_UNCONNECTED},
    {{1649, 1827}, 736},
};
// Here the global permission depends on the index, so it is a condition and not the G flag, which
// would hold for the whole entry.
constexpr E k_strip[] = {
    {{1360, 1361}, 377, L::ARCH_INDEX, 0, C::GLOBAL_LAST_THREE},
};
// The same input without the condition, for the families 42 and 44, whose strip inputs get no
// global permission from this table.
constexpr E k_strip_local[] = {
    {{1360, 1361}, 377, L::ARCH_INDEX},
};

// The hard IP, by the lower name of each twin.
constexpr H k_hip[] = {
    {1412, 596, false, G, 1278},
    {1423, 602, false, G, 1279},
    {1381, 717, false, G, 1280},
    {1374, 727},
    {1375, 726},
    {1376, 724},
    {1377, 728},
    {1378, 729},
    {1379, 725},
    {1380, 751},
    {1382, 582},
    {1383, 750},
    {1384, 749},
    {1385, 585},
    {1386, 661, true},
    {1387, 586},
    {1388, 722},
    {1389, 723},
    {1390, 891},
    {1391, 761, true},
    {1392, 893},
    {1393, 892},
    {1394, 659, true},
    {1395, 658, true},
    {1396, 657, true},
    {1397, 587},
    {1398, 652, true},
    {1399, 654, true},
    {1400, 653, true},
    {1401, 588},
    {1402, 589},
    {1403, 590},
    {1404, 591},
    {1405, 592},
    {1406, 651, true},
    {1407, 593},
    {1408, 655, true},
    {1409, 649, true},
    {1410, 650, true},
    {1411, 656, true},
    {1413, 597},
    {1414, 247},
    {1415, 609},
    {1416, 634, true},
    {1417, 635, true},
    {1418, 594},
    {1419, 595},
    {1420, 286, true},
    {1421, 748},
    {1422, 601},
    {1424, 747},
    {1425, 604},
    {1426, 605},
    {1427, 606},
    {1428, 607},
    {1429, 608},
    {1430, 730},
    {1431, 636, true},
    {1432, 637, true},
    {1433, 660, true},
    {1434, 645, true},
    {1435, 612},
    {1436, 644, true},
    {1437, 613},
    {1438, 643, true},
    {1439, 647, true},
    {1440, 646, true},
    {1441, 614},
    {1442, 642, true},
    {1443, 615},
    {1444, 616},
    {1445, 617},
    {1446, 638, true},
    {1447, 639, true},
    {1448, 640, true},
    {1449, 641, true},
    {1450, 618},
    {1451, 619},
    {1452, 620},
    {1453, 621},
    {1454, 622},
    {1455, 623},
    {1456, 624},
    {1457, 625},
    {1458, 626},
    {1459, 627},
    {1460, 628},
    {1461, 629},
    {1462, 3015, true},
};

constexpr int k_rx_pcs_blocks[] = {218};
constexpr int k_tx_pcs_blocks[] = {219};
// One table can serve several blocks. Block 222 is the central one that NOT_LAST_OF_CENTRAL tests
// for, so the table must tell the two apart by the block type at run time.
constexpr int k_rx_pma_blocks[] = {220, 222};
constexpr int k_tx_pma_blocks[] = {221, 223};
constexpr int k_rx_pma_10g_blocks[] = {224};
constexpr int k_tx_pma_10g_blocks[] = {225};
constexpr int k_cmu_blocks[] = {69};
constexpr int k_cmu_10g_blocks[] = {238};
constexpr int k_clock_divider_blocks[] = {239, 240, 241};
constexpr int k_cmu_pll_blocks[] = {230, 234};
constexpr int k_pll_10g_blocks[] = {235, 236, 237};
constexpr int k_lc_blocks[] = {232, 233};
constexpr int k_calibration_blocks[] = {72};
constexpr int k_strip_blocks[] = {229};
constexpr int k_hip_blocks[] = {228};

constexpr const char* k_unknown_rx_pcs = "unknown arch_type for BLOCK_JW_RX_PCS INPUT_MUX archgroup";
constexpr const char* k_unknown_tx_pcs = "unknown arch_type for BLOCK_JW_TX_PCS INPUT_MUX archgroup";
constexpr const char* k_unknown_rx_pma = "unknown arch_type for BLOCK_JW_RX_PMA INPUT_MUX archgroup";
constexpr const char* k_unknown_tx_pma = "unknown arch_type for BLOCK_JW_TX_PMA INPUT_MUX archgroup";
// The 10G CMU and PLL tables report as the 10G transmitter PMA's does.
constexpr const char* k_unknown_10g = "unknown arch_type for 10G TX_PMA archgroup";
constexpr const char* k_unknown_cmu = "unknown arch_type for BLOCK_JW_CMU INPUT_MUX archgroup";
constexpr const char* k_unknown_clock_divider = "unknown arch_type for JW_CMU_CLK_DIV_INPUT_MUX archgroup";
constexpr const char* k_unknown_cmu_pll = "unknown arch_type for JW_CMU_PLL_INPUT_MUX archgroup";
constexpr const char* k_unknown_calibration = "unknown arch_type for CALIBRATION (AUX) archgroup";
constexpr const char* k_unknown_strip = "unknown arch_type for HSSI_STRIP archgroup";
constexpr const char* k_unknown_hip = "unknown arch_type for JW_HIP_INPUT_MUX archgroup";

// A row holds its block types, the text for an unknown arch type, and its entries. The hard IP has
// entries of another type, so its row leaves the third member empty and fills the fourth.
const ASMJW_BLOCK_TABLE k_wjw_tables[] = {
    {k_rx_pcs_blocks, k_unknown_rx_pcs, k_rx_pcs},
    {k_tx_pcs_blocks, k_unknown_tx_pcs, k_tx_pcs},
    {k_rx_pma_blocks, k_unknown_rx_pma, k_rx_pma},
    {k_tx_pma_blocks, k_unknown_tx_pma, k_tx_pma},
    {k_rx_pma_10g_blocks, "unknown arch_type for 10G RX_PMA archgroup", k_rx_pma_10g},
    {k_tx_pma_10g_blocks, k_unknown_10g, k_tx_pma_10g},
    {k_cmu_blocks, k_unknown_cmu, k_cmu},
    {k_cmu_10g_blocks, k_unknown_10g, k_cmu_10g},
    {k_clock_divider_blocks, k_unknown_clock_divider, k_clock_divider},
    {k_cmu_pll_blocks, k_unknown_cmu_pll, k_cmu_pll},
    {k_pll_10g_blocks, k_unknown_10g, k_pll_10g},
    {k_lc_blocks, "unknown arch_type for LC archgroup", k_lc},
    {k_calibration_blocks, k_unknown_calibration, k_calibration},
    {k_strip_blocks, k_unknown_strip, k_strip},
    {k_hip_blocks, k_unknown_hip, {}, k_hip},
};

// Family 42.

// A table of family 50 without the entries of `removed`, with those of `replaced` in place of the entries of the same
// first name, and with `added` at the end. A SIZE that does not come out stops the compilation.
template <size_t SIZE>
constexpr std::array<E, SIZE> edited(std::span<const E> base, std::initializer_list<int> removed,
                                     std::initializer_list<E> replaced = {}, std::initializer_list<E> added = {})
{
    // Value-initialized because the array is filled step by step during compilation, and a
    // constant may not hold indeterminate members.
    std::array<E, SIZE> entries{};
    size_t kept = 0;
    for (const E& entry : base) {
        // Only the first name identifies an entry: {1272, 1353, 1721} is found by 1272, not by
        // 1353. Removal is tested before replacement, so an entry named in both lists is dropped.
        if (std::ranges::find(removed, entry.arch_types[0]) != removed.end())
            continue;
        // The checked at() matters: a SIZE that is too small throws here, which is not allowed in
        // a constant expression and so ends the compilation.
        entries.at(kept) = entry;
        // A replacement takes the place of the whole entry, including literal, flags, condition
        // and parameter, so whatever it does not spell out falls back to the defaults. One whose
        // first name matches nothing is passed over and does not change the count.
        for (const E& replacement : replaced)
            if (replacement.arch_types[0] == entry.arch_types[0])
                entries.at(kept) = replacement;
        ++kept;
    }
    for (const E& entry : added)
        entries.at(kept++) = entry;
    // Catches the opposite case, a SIZE that is too large, which would otherwise leave
    // value-initialized entries at the end of the table.
    if (kept != SIZE)
        throw "the edited table has another size";
    return entries;
}

// Nothing is removed or added, so the size stays fourteen. The parameter of input 460 goes from 6
// to 4, and input 732 takes the plain CMU-clock literal.
constexpr std::array k_galtor_cmu = edited<14>(
    k_cmu, {},
    {{{1273, 1350, 1718}, 460, L::CMU_CLOCK, G, C::NONE, 4}, {{1348, 1716}, 732, L::CMU_CLOCK, 0, C::NONE, 2}});
// No PMA-direct mode.
constexpr std::array k_galtor_rx_pma = edited<7>(k_rx_pma, {1299, 1302}, {{{1300, 1670}, 488}, {{1303, 1673}, 221}});
// Four entries less 1322 leave three. The data input takes its literal from the arch index, so the
// channel mode plays no part in it.
constexpr std::array k_galtor_tx_pma = edited<3>(k_tx_pma, {1322}, {{{1321, 1691, 1841}, 19, L::ARCH_INDEX}});
// Input 668 whatever the PLL's type, without the rate-switch rule.
constexpr std::array k_galtor_cmu_pll = edited<3>(k_cmu_pll, {1728}, {{{1362, 1728, 1840}, 668}});
// The names 1728 and 1840 move into the entry of 1362. Removing their entry alone would leave them
// without a port.
constexpr std::array k_galtor_clock_divider = edited<2>(k_clock_divider, {1728}, {{{1362, 1728, 1840}, 668}});
constexpr E k_pclk_buffer[] = {
    {{1277, 1342, 1343}, 69, L::ZERO, G},
};
// Hard-IP input 751 is written low when it is unconnected.
constexpr uint8_t k_low_when_unconnected = ASMJW_SET_UNCONNECTED | ASMJW_UNCONNECTED_LOW;
// Works on a copy because family 50 uses k_hip as it stands. Only the flags of the one entry
// change; its port and the length of the table stay.
constexpr std::array<H, std::size(k_hip)> hip_with_low_unconnected_751()
{
    std::array<H, std::size(k_hip)> entries{};
    std::ranges::copy(k_hip, entries.begin());
    for (H& entry : entries)
        if (entry.arch_type == 1380)
            entry.flags = k_low_when_unconnected;
    return entries;
}
constexpr std::array k_galtor_hip = hip_with_low_unconnected_751();

// Family 50 has three clock-divider blocks; this family's table answers for the middle one alone.
constexpr int k_galtor_clock_divider_blocks[] = {240};
// Family 44 uses this list too, so a block added here reaches the receiver PMA tables of both
// families.
constexpr int k_galtor_rx_pma_blocks[] = {220};
constexpr int k_galtor_tx_pma_blocks[] = {221};
constexpr int k_pclk_buffer_blocks[] = {79};

// Compared with family 50, the rows for the 10G blocks and for the LC blocks are absent, and the
// PCLK buffer has a row of its own.
const ASMJW_BLOCK_TABLE k_galtor_tables[] = {
    {k_rx_pcs_blocks, k_unknown_rx_pcs, k_rx_pcs},
    {k_tx_pcs_blocks, k_unknown_tx_pcs, k_tx_pcs},
    {k_galtor_rx_pma_blocks, k_unknown_rx_pma, k_galtor_rx_pma},
    {k_galtor_tx_pma_blocks, k_unknown_tx_pma, k_galtor_tx_pma},
    {k_cmu_blocks, k_unknown_cmu, k_galtor_cmu},
    {k_galtor_clock_divider_blocks, k_unknown_clock_divider, k_galtor_clock_divider},
    {k_cmu_pll_blocks, k_unknown_cmu_pll, k_galtor_cmu_pll},
    {k_calibration_blocks, k_unknown_calibration, k_calibration},
    {k_strip_blocks, k_unknown_strip, k_strip_local},
    {k_hip_blocks, k_unknown_hip, {}, k_galtor_hip},
    {k_pclk_buffer_blocks, "unknown arch_type for HSSI PCLK archgroup", k_pclk_buffer},
};

// Family 44.

// Input 459 without its first name and without global routing.
constexpr std::array k_quillon_cmu =
    edited<14>(k_cmu, {1272, 1348}, {{{1273, 1350, 1718}, 460, L::CMU_CLOCK, G, C::NONE, 4}},
               {{{1353, 1721}, 459}, {{1363, 1729}, 453}});
// Thirteen shared and two own entries make fifteen; without 1296, which is a shared one, and 1339,
// thirteen remain.
constexpr std::array k_quillon_rx_pcs = edited<13>(k_rx_pcs, {1296, 1339});
// The family's own data and control translations.
constexpr std::array k_quillon_tx_pcs = edited<18>(k_tx_pcs, {1334, 1335},
                                                   {{{1321, 1691}, 19, L::FAMILY_DATA},
                                                    {{1323, 1693}, 223, L::FAMILY_CONTROL},
                                                    {{1324, 1694}, 484, L::FAMILY_CONTROL},
                                                    {{1325, 1695}, 485, L::FAMILY_CONTROL}});
// Of nine entries two remain. 1303 loses its PMA-direct condition through the replacement. 1341
// keeps NOT_LAST_OF_CENTRAL, which has no effect here, since the table is used for block 220 and
// the condition tests for block 222.
constexpr std::array k_quillon_rx_pma =
    edited<2>(k_rx_pma, {1299, 1300, 1302, 1304, 1308, 1310, 1311}, {{{1303, 1673}, 221}});
// The hard-IP inputs that family 44 does not have; its input 596 has neither the third name nor global routing.
constexpr int k_quillon_missing_hip[] = {1378, 1427, 1429, 1447, 1448, 1449, 1451,
                                         1452, 1453, 1455, 1457, 1458, 1459, 1461};
constexpr int k_hip_without_global = 1412;
// The length is computed from the list of missing inputs, so each name in that list must occur in
// k_hip, and once in the list. Otherwise more entries are kept than fit, and the write past the
// end stops the compilation.
constexpr std::array<H, std::size(k_hip) - std::size(k_quillon_missing_hip)> quillon_hip()
{
    std::array<H, std::size(k_hip) - std::size(k_quillon_missing_hip)> entries{};
    size_t kept = 0;
    for (const H& entry : k_hip) {
        if (std::ranges::find(k_quillon_missing_hip, entry.arch_type) != std::end(k_quillon_missing_hip))
            continue;
        // A reference to the element just stored, so the changes below land in the new table and
        // leave k_hip as it is. The same statement moves `kept` on.
        H& copy = entries[kept++] = entry;
        if (copy.arch_type == 1380)
            copy.flags = k_low_when_unconnected;
        // The right side is built in full before the assignment, so the port 596 survives while
        // the flags and the other name, 1278, go back to their defaults.
        if (copy.arch_type == k_hip_without_global)
            copy = {k_hip_without_global, copy.port};
    }
    return entries;
}
constexpr std::array k_quillon_hip = quillon_hip();

// There are no rows for the transmitter PMA, the clock divider or the CMU PLL. Input 453, which
// family 50 has in its clock-divider table, is reached through the CMU table here, under the names
// 1363 and 1729.
const ASMJW_BLOCK_TABLE k_quillon_tables[] = {
    {k_rx_pcs_blocks, k_unknown_rx_pcs, k_quillon_rx_pcs},
    {k_tx_pcs_blocks, k_unknown_tx_pcs, k_quillon_tx_pcs},
    {k_galtor_rx_pma_blocks, k_unknown_rx_pma, k_quillon_rx_pma},
    {k_cmu_blocks, k_unknown_cmu, k_quillon_cmu},
    {k_calibration_blocks, k_unknown_calibration, k_calibration},
    {k_strip_blocks, k_unknown_strip, k_strip_local},
    {k_hip_blocks, k_unknown_hip, {}, k_quillon_hip},
};

} // namespace

// The entries that depend on the atom.
void ASMJW_MODEL_BASE_SHARED::write_input_entry(const ASMJW_INPUT_ENTRY& entry, CDB_ATOM_NODE* atom,
                                                ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, long arch_index,
                                                const ASMJW_INPUT_ANSWER& answer) const
{
    // This has to come first: the translations below read answer.port, and the conditions
    // overwrite it. The members of `answer` are references, so writing through the const parameter
    // changes the caller's variables.
    asmjw_write_input_entry(entry, arch_index, answer);
    // A lambda, so that the channel mode is asked for only by the literals that need it; the
    // tables also cover CMU, PLL and hard-IP blocks.
    const auto channel_mode = [&] {
        ASMJW_CHANNEL_MODE mode = ASMJW_CHANNEL_MODE_UNSET;
        get_channel_mode(atom, mode);
        return mode;
    };
    switch (entry.literal) {
    case L::TXD_DATA:
        translate_TXD_datain_2_logical_port_index(channel_mode(), arch_index, answer.literal_index);
        break;
    case L::TXD_CONTROL:
        translate_TXD_control_2_logical_port_index(channel_mode(), arch_index, answer.literal_index);
        break;
    case L::TX_PMA_DATA:
        translate_tx_pma_datain_logical_port_index(channel_mode(), arch_index, answer.literal_index);
        break;
    // The PLL and CMU translations work from the port as well as the atom, so they rely on the
    // port having been written already.
    case L::PLL_CLOCK: translate_clk_logical_2_physical_port_index(atom, answer.port, answer.literal_index); break;
    case L::CMU_CLOCK:
    case L::ARCH_CMU_CLOCK:
        translate_phy_2_logical_port_index(atom, answer.port, arch_index, entry.parameter, answer.literal_index);
        break;
    // ZERO and ARCH_INDEX do not depend on the atom. The FAMILY_ literals also pass through here;
    // the model of family 44 resolves them after the table lookup.
    default: break;
    }

    // Read on demand, since a failed read is an internal error and most entries have no PMA-direct
    // condition to check.
    const auto pma_direct = [&] {
        bool value = false;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, k_pma_direct, &value), "Illegal HSSI atom state");
        return value;
    };
    // The start value -1 matches no type that the tables ask for; the parameter of the PLL-type
    // entries is 14.
    const auto of_pll_type = [&] {
        int pll_type = -1;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, k_pll_type, &pll_type), "Illegal HSSI atom state");
        return pll_type == entry.parameter;
    };
    // A rate-switch input tied off with the dynamic divider disabled is no input when the constraints are relaxed.
    const auto apply_rate_switch_rule = [&] {
        // With the setting off the rule does nothing, and the entry keeps its port.
        if (!cfg_is_on("asmjw_relax_rateswitch_constraints"))
            return;
        const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_rate_switch_input, 0);
        // The rule is about constant inputs alone. An input that is absent, unconnected or driven
        // by a real signal keeps its port.
        if (input == nullptr || !input->is_connected() || !input->is_vcc_or_gnd())
            return;
        bool dynamic_divider = false;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, k_enable_dynamic_divider, &dynamic_divider),
                             "Illegal HSSI atom state");
        // Three things must come together to drop the port: the relaxing setting, an input tied to
        // VCC or GND, and a disabled divider.
        if (!dynamic_divider)
            answer.port = k_no_port;
    };
    // The conditions run after the literals and can take the port away again. They leave the
    // literal index alone, so it has no meaning when the port is k_no_port.
    switch (entry.condition) {
    // For example, 1299 and 1300 both name port 488. With PMA-direct set, 1299 keeps 488 and 1300
    // gets no port; with it clear, the reverse.
    case C::PMA_DIRECT_SET:
        if (!pma_direct())
            answer.port = k_no_port;
        break;
    case C::PMA_DIRECT_CLEAR:
        if (pma_direct())
            answer.port = k_no_port;
        break;
    case C::PLL_TYPE:
    case C::PLL_TYPE_RATE:
        // The type is tested first, so the rate-switch rule is consulted just for a PLL of the
        // right type. For type 14 the arch type 1362 keeps port 668, and 1728 keeps it unless the
        // rule drops it; for another type neither does.
        if (!of_pll_type())
            answer.port = k_no_port;
        else if (entry.condition == C::PLL_TYPE_RATE)
            apply_rate_switch_rule();
        break;
    case C::RATE_SWITCH: apply_rate_switch_rule(); break;
    case C::NOT_LAST_OF_CENTRAL: {
        const long port_index = arch_index;
        // Index 3 is an internal error on block 222, while on block 220, which shares the entry,
        // the same index is accepted.
        if (block_type == k_central_rx_pma)
            INTERNAL_ASSERT(port_index != 3);
        break;
    }
    case C::GLOBAL_LAST_THREE:
        // Index 77 gives 77 % 40 = 37 and may come from global routing; index 76 gives 36 and may
        // not. A negative index never qualifies. The flag is only raised here, so in the other
        // cases it keeps the value already written.
        if (arch_index >= 0 && arch_index % k_strip_inputs >= k_first_global_strip_input)
            answer.allow_global_connection = true;
        break;
    case C::NONE: break;
    }
}

// The span views a table with static storage duration, so users may hold on to it; the table
// itself stays private to the unnamed namespace.
const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_wjw_input_tables = k_wjw_tables;
const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_galtor_input_tables = k_galtor_tables;
const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_quillon_input_tables = k_quillon_tables;

namespace {

// The data ports of family 44: two groups of ten, of which the 8-bit modes use the first eight of each.
constexpr long k_quillon_data_ports = 20;
// The indexes 8, 9, 18 and 19 lie in no run. The shift of 2 closes the gap, so that the second
// group follows the first directly as 8 to 15.
constexpr std::array<RANGE_OF_DATA, 2> k_quillon_eight_of_each_ten = {{{0, 7, 0}, {10, 17, 2}}};

long quillon_data_port(ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode, long arch_index)
{
    // Only the upper bound is checked. A negative index gives -1 in the 8-bit modes and comes back
    // unchanged in the 10-bit modes.
    INTERNAL_ASSERT_TEXT(arch_index < k_quillon_data_ports, "arch_index < 20");
    switch (mode) {
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8:
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE:
        // For example, index 12 lies in the second run and gives 12 - 2 = 10, while index 8 lies
        // in none and gives -1, which means that no data port belongs to it.
        for (const RANGE_OF_DATA& range : k_quillon_eight_of_each_ten)
            if (arch_index >= range.first && arch_index <= range.last)
                return arch_index - range.shift;
        return -1;
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_10:
    // Ten bits fill each group completely, so there is no gap to close and the index is the port.
    case ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20_DOUBLE: return arch_index;
    // A mode still at its start value, ASMJW_CHANNEL_MODE_UNSET, ends here too.
    default: INTERNAL_ERROR("unsupported channel mode");
    }
}

} // namespace

// Works in two steps: the table lookup writes the answer, then the literals that this family
// translates in its own way replace the literal index. Port and flags stay as the tables gave
// them.
void ASMJW_QUILLON_MODEL::find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                               ASMDB_ARCH_GROUP_TYPE type, long arch_index, long atom_index,
                                               DB_INPUT_PORT_TYPE& port, long& literal_index,
                                               bool& allow_global_connection, bool& set_when_unconnected,
                                               bool& unconnected_value) const
{
    // The braces bind the five output parameters into one answer, so the lookup writes straight
    // into the caller's variables.
    const std::optional<L> literal = write_input_from_tables(
        atom, block_type, type, arch_index, atom_index,
        {port, literal_index, allow_global_connection, set_when_unconnected, unconnected_value});
    // An empty optional is unequal to every literal, so without a literal to act on both branches
    // are skipped.
    if (literal == L::FAMILY_DATA) {
        ASMJW_CHANNEL_MODE mode = ASMJW_CHANNEL_MODE_UNSET;
        get_channel_mode(atom, mode);
        literal_index = quillon_data_port(mode, arch_index);
    } else if (literal == L::FAMILY_CONTROL) {
        ASMJW_CHANNEL_MODE mode = ASMJW_CHANNEL_MODE_UNSET;
        get_channel_mode(atom, mode);
        // The arch index is translated by the same function as for TXD_CONTROL entries, but from
        // this model's override, after the lookup has finished.
        translate_TXD_control_2_logical_port_index(mode, arch_index, literal_index);
    }
}

namespace {

// Family 32: the blocks of family 50 without the 10G ones, a CMU clock of its own for input 732, and no rate-switch
// rule.

constexpr std::array k_clxiv_tx_pma = edited<3>(k_tx_pma, {1322});
// Only input 732 differs from family 50; input 460 keeps its parameter 6, where the families 42
// and 44 have 4.
constexpr std::array k_clxiv_cmu = edited<14>(k_cmu, {}, {{{1348, 1716}, 732, L::CMU_CLOCK, 0, C::NONE, 2}});
// All three names of port 668 now carry the plain PLL-type condition. Type 14 is still required,
// unlike in family 42, but a tied-off rate-switch input no longer removes the port.
constexpr std::array k_clxiv_cmu_pll =
    edited<3>(k_cmu_pll, {1728}, {{{1362, 1728, 1840}, 668, L::ZERO, 0, C::PLL_TYPE, k_rate_switch_pll_type}});

// The clock divider combines family 50's three blocks with family 42's entries, so a change to
// either affects this family as well.
const ASMJW_BLOCK_TABLE k_clxiv_tables[] = {
    {k_rx_pcs_blocks, k_unknown_rx_pcs, k_rx_pcs},
    {k_tx_pcs_blocks, k_unknown_tx_pcs, k_tx_pcs},
    {k_rx_pma_blocks, k_unknown_rx_pma, k_rx_pma},
    {k_tx_pma_blocks, k_unknown_tx_pma, k_clxiv_tx_pma},
    {k_cmu_blocks, k_unknown_cmu, k_clxiv_cmu},
    {k_clock_divider_blocks, k_unknown_clock_divider, k_galtor_clock_divider},
    {k_cmu_pll_blocks, k_unknown_cmu_pll, k_clxiv_cmu_pll},
    {k_lc_blocks, "unknown arch_type for LC archgroup", k_lc},
    {k_calibration_blocks, k_unknown_calibration, k_calibration},
    {k_strip_blocks, k_unknown_strip, k_strip},
    {k_hip_blocks, k_unknown_hip, {}, k_hip},
};

} // namespace

const std::span<const ASMJW_BLOCK_TABLE> k_asmjw_clxiv_input_tables = k_clxiv_tables;

namespace {

// Output ports.

struct OUTPUT_ENTRY {
    int block_type;
    int arch_type;
    int port;
    // True when the literal index follows the arch index, false when it is 0.
    bool arch_index;
};
// Besides giving the error text, these rows decide which blocks find_output handles at all.
struct OUTPUT_FAILURE {
    int block_type;
    const char* text;
};

constexpr OUTPUT_ENTRY k_galtor_outputs[] = {
    {220, 1850, 430, true},  {220, 1851, 208, false}, {230, 1847, 672, false},
    {234, 1847, 672, false}, {240, 1852, 385, false},
};
// Every block in k_galtor_outputs needs a row here: find_output looks for the block in this list
// first, and gives up before it reads the entries when it is missing.
constexpr OUTPUT_FAILURE k_galtor_output_failures[] = {
    {220, "unknown arch_type for BLOCK_JW_RX_PMA OUTPUT_MUX archgroup"},
    {230, "unknown arch_type for JW_CMU_PLL OUTPUT_MUX archgroup"},
    {234, "unknown arch_type for JW_CMU_PLL OUTPUT_MUX archgroup"},
    {240, "unknown arch_type for JW_CMU_CLK_DIV OUTPUT_MUX archgroup"},
};
constexpr OUTPUT_ENTRY k_quillon_outputs[] = {{220, 1850, 430, true}};
constexpr OUTPUT_FAILURE k_quillon_output_failures[] = {
    {220, "unknown arch_type for BLOCK_JW_RX_PMA OUTPUT_MUX archgroup"},
};

// Leaves `port` and `literal_index` untouched whenever it returns without a match, so the caller
// must give them their start values.
void find_output(std::span<const OUTPUT_ENTRY> entries, std::span<const OUTPUT_FAILURE> failures, int block_type,
                 int arch_type, long arch_index, long atom_index, DB_OUTPUT_PORT_TYPE& port, long& literal_index)
{
    // An atom index of -1 stands for no atom, and then there is no output to look up.
    if (atom_index == -1)
        return;
    const auto failure = std::ranges::find(failures, block_type, &OUTPUT_FAILURE::block_type);
    // A block without a row is not an error, in contrast to a listed block with an unknown arch
    // type, which ends in the internal error below.
    if (failure == failures.end())
        return;
    for (const OUTPUT_ENTRY& entry : entries)
        if (entry.block_type == block_type && entry.arch_type == arch_type) {
            port = static_cast<DB_OUTPUT_PORT_TYPE>(entry.port);
            // With family 42's table, block 220 and arch index 5, arch type 1850 gives port 430
            // and literal index 5, while 1851 gives port 208 and literal index 0.
            literal_index = entry.arch_index ? arch_index : 0;
            return;
        }
    INTERNAL_ERROR(failure->text);
}

} // namespace

// The answer depends on the block and arch type alone, so the atom parameter has no name.
void ASMJW_GALTOR_MODEL::find_output_port_type(CDB_ATOM_NODE*, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                               ASMDB_ARCH_GROUP_TYPE type, long arch_index, long atom_index,
                                               DB_OUTPUT_PORT_TYPE& port, long& literal_index) const
{
    find_output(k_galtor_outputs, k_galtor_output_failures, block_type, type, arch_index, atom_index, port,
                literal_index);
}

// Family 44 lists block 220 only, so the PLL and clock-divider blocks that family 42 answers for
// return here without a change.
void ASMJW_QUILLON_MODEL::find_output_port_type(CDB_ATOM_NODE*, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                ASMDB_ARCH_GROUP_TYPE type, long arch_index, long atom_index,
                                                DB_OUTPUT_PORT_TYPE& port, long& literal_index) const
{
    find_output(k_quillon_outputs, k_quillon_output_failures, block_type, type, arch_index, atom_index, port,
                literal_index);
}
