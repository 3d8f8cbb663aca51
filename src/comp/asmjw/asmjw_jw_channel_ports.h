// The input ports of a channel's receiver and transmitter that the families 6 and 50 have alike. Each family's table
// is these entries followed by its own.
#pragma once

#include "comp/asmjw/asmjw_port_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

inline constexpr ASMJW_INPUT_ENTRY k_asmjw_jw_shared_rx_inputs[] = {
    {{1276, 1283, 1655}, 201, ASMJW_LITERAL::ZERO, ASMJW_GLOBAL},
    {{1284, 1656}, 218},
    {{1285, 1657}, 490},
    {{1286, 1658}, 206},
    {{1287, 1288}, 530},
    {{1291, 1661}, 496},
    {{1292, 1662}, 494},
    {{1293, 1663}, 495},
    {{1294, 1664}, 475},
    {{1295, 1665}, 497},
    {{1296, 1666}, 498},
    {{1297, 1667}, 474},
    {{1298, 1668}, 493},
};

inline constexpr ASMJW_INPUT_ENTRY k_asmjw_jw_shared_tx_inputs[] = {
    {{1275, 1331, 1701}, 201, ASMJW_LITERAL::ZERO, ASMJW_GLOBAL},
    {{1319, 1689}, 510},
    {{1321, 1691}, 19, ASMJW_LITERAL::TXD_DATA},
    {{1322, 1692}, 566, ASMJW_LITERAL::ARCH_INDEX},
    {{1323, 1693}, 223, ASMJW_LITERAL::TXD_CONTROL},
    {{1324, 1694}, 484, ASMJW_LITERAL::TXD_CONTROL},
    {{1325, 1695}, 485, ASMJW_LITERAL::TXD_CONTROL},
    {{1326, 1696}, 486, ASMJW_LITERAL::ARCH_INDEX},
    {{1327, 1697}, 470},
    {{1328, 1698}, 471},
    {{1329, 1699}, 474},
    {{1330, 1700}, 475},
    {{1332, 1702}, 476},
    {{1333, 1703}, 477},
};

// The shared entries, then the family's own. An arch-group type names one entry of a table, so the order is free.
template <std::size_t SHARED, std::size_t OWN>
constexpr std::array<ASMJW_INPUT_ENTRY, SHARED + OWN> asmjw_join_inputs(const ASMJW_INPUT_ENTRY (&shared)[SHARED],
                                                                        const ASMJW_INPUT_ENTRY (&own)[OWN])
{
    std::array<ASMJW_INPUT_ENTRY, SHARED + OWN> entries{};
    std::ranges::copy(shared, entries.begin());
    std::ranges::copy(own, entries.begin() + SHARED);
    return entries;
}
