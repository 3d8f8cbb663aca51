// An arithmetic chain that changed cannot keep the LABs of the previous fit around it: the atoms kept there are freed
// to move, starting where they were.
#pragma once

#include <cstdint>
#include <map>

class ZTK_RR_DATABASE;

class ZTK_RR_MACRO_LAB_UNPLACER {
public:
    /// Records where the previous fit placed each arithmetic-chain cell.
    explicit ZTK_RR_MACRO_LAB_UNPLACER(const ZTK_RR_DATABASE* pfit_db);
    /// The number of kept atoms released in the LABs of changed chain cells.
    int unplace(ZTK_RR_DATABASE* hybrid_db) const;

private:
    std::map<std::uint32_t, std::uint32_t> m_name_to_pfit_locations_map;
    bool m_enabled;
    bool m_debug;
};
