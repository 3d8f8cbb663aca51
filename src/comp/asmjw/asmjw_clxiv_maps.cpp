// The physical blocks of the CLXIV strip that the atoms do not name: the PCS octals and orphans behind the logical
// PCS blocks, and the IQ taps that serve the IQ core muxes.
#include "comp/asmjw/asmjw_msgs.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmjw_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"

#include <algorithm>

namespace {

using MODEL = ASMJW_CLXIV_MODEL;

constexpr auto k_rx_pcs = BLOCK_JW_RX_PCS;
constexpr auto k_tx_pcs = BLOCK_JW_TX_PCS;
// convert_iqtap_re_to_phys_iqtap reports this type for a center tap and the next one for a corner
// tap, and it passes them to get_index, so the numbers must agree with the types that get_index
// knows.
constexpr auto k_center_tap_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(259);
constexpr auto k_corner_tap_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(260);
constexpr auto k_side_iq_core_mux = static_cast<DEV_ELEMENT_ENUM>(704);
// An octal serves eight logical PCS blocks, an orphan four.
constexpr int k_per_octal = 8;
constexpr int k_per_orphan = 4;

// The die is asked of the shared proxy at each call, so nothing here keeps a die pointer of its
// own.
const DEV_DIE_INFO* die_info()
{
    return ASM_MODEL::s_ddb_proxy->get_die_info();
}

// The gids of a map in the order of their places on the die: by x, then y, then the third coordinate.
std::vector<uint32_t> by_location(const ASMJW_MODEL_BASE::GID_TO_INDEX_MAP& gid_map)
{
    std::vector<uint32_t> gids;
    for (const auto& [gid, index] : gid_map)
        gids.push_back(gid);
    // The gid closes the tuple so that two blocks at one location still have a fixed order.
    // Without it their order would be left to the sort, and the grouping of the PCS blocks rests
    // on that order.
    const auto place = [](uint32_t gid) {
        const DEV_LOCATION location = die_info()->get_location(gid);
        return std::tuple(location[DEV_LOCATION_X], location[DEV_LOCATION_Y], location[DEV_LOCATION_Z],
                          location[DEV_LOCATION_SUB_LOC], gid);
    };
    std::ranges::sort(gids, [&](uint32_t a, uint32_t b) { return place(a) < place(b); });
    return gids;
}

// The gids of the die's elements of a kind, in the die's order; none for a kind that the device does not describe.
std::vector<uint32_t> elements_of(DEV_ELEMENT_ENUM kind, const char* illegal_text)
{
    const DEV_ELEMENT_DESC* elem_desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(kind);
    INTERNAL_ASSERT(elem_desc != NULL);
    std::vector<uint32_t> gids;
    for (int n = 0; n < die_info()->get_num_elements(elem_desc); ++n) {
        gids.push_back(die_info()->get_global_id(elem_desc, n));
        // The text is only the message of the assertion; each caller passes the one that names the
        // gid it asks for.
        INTERNAL_ASSERT_TEXT(gids.back() != DEV_ILLEGAL_GLOBAL_ID, illegal_text);
    }
    return gids;
}

int x_of(uint32_t gid)
{
    return die_info()->get_location(gid)[DEV_LOCATION_X];
}
int y_of(uint32_t gid)
{
    return die_info()->get_location(gid)[DEV_LOCATION_Y];
}

} // namespace

// Takes the logical blocks in die order and deals them out in groups: eight to an octal, four to
// an orphan, then on to the next octal. The RX and the TX blocks each get maps from logical to
// physical block index in their own conversion cache. A cache that already holds such a map trips
// an assertion, so a second run needs the caches emptied first.
void MODEL::build_pcs_to_physical_pcs_conversion_map()
{
    const GID_TO_INDEX_MAP* octal_gid_map = find_gid_map(BLOCK_HSSI_PCS_OCTAL);
    INTERNAL_ASSERT_TEXT(octal_gid_map != nullptr, "block_iter != this->m_gidmap_block_cache.end()");
    const std::vector<uint32_t> octals = by_location(*octal_gid_map);
    // Octals are required, orphans are not: without an orphan gid map the list is empty and no
    // orphan entry is made below.
    const GID_TO_INDEX_MAP* orphan_gid_map = find_gid_map(BLOCK_HSSI_PCS_ORPHAN);
    const std::vector<uint32_t> orphans = orphan_gid_map ? by_location(*orphan_gid_map) : std::vector<uint32_t>();
    const size_t per_octal = octals.empty() ? 0 : k_per_octal;
    const size_t per_orphan = orphans.empty() ? 0 : k_per_orphan;
    // With both kinds present the stride is 8 + 4 = 12, so octal 1 starts at logical position 12
    // and orphan 1 at 20. An absent kind has a share of 0 and the groups of the other close up.
    const size_t stride = per_octal + per_orphan;

    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE source : {k_rx_pcs, k_tx_pcs}) {
        CONVERSION_MAP_CACHE* conv_map_cache = find_conversion_cache(source);
        INTERNAL_ASSERT(conv_map_cache != NULL);
        const GID_TO_INDEX_MAP* logical_gid_map = find_gid_map(source);
        INTERNAL_ASSERT_TEXT(logical_gid_map != nullptr, "block_iter != this->m_gidmap_block_cache.end()");
        const std::vector<uint32_t> logical = by_location(*logical_gid_map);
        // The device data must list a full group of logical blocks for every octal and orphan; a shorter list would
        // be read past its end.
        const size_t octal_reach = octals.empty() ? 0 : (octals.size() - 1) * stride + per_octal;
        // The last orphan needs its whole stride, the last octal only its own eight. Two octals
        // and one orphan reach 1 * 12 + 8 = 20 and 0 * 12 + 12 = 12, so 20 logical blocks are
        // enough.
        const size_t orphan_reach = orphans.empty() ? 0 : (orphans.size() - 1) * stride + stride;
        INTERNAL_ASSERT(logical.size() >= std::max(octal_reach, orphan_reach));
        // The share of a kind begins at first within the stride: for orphan 1 and i = 2 the
        // logical position is 1 * 12 + 8 + 2 = 22. Sorted positions only pair the blocks up; the
        // stored indices are those of the gid maps.
        const auto fill = [&](const std::vector<uint32_t>& physical, const GID_TO_INDEX_MAP& physical_gid_map,
                              size_t first, size_t count) {
            CONVERSION_MAP conv_map;
            for (size_t j = 0; j < physical.size(); ++j) {
                const auto gidmap_iter = physical_gid_map.find(physical[j]);
                INTERNAL_ASSERT_TEXT(gidmap_iter != physical_gid_map.end(), "gidmap_iter != last_gidmap");
                for (size_t i = 0; i < count; ++i)
                    conv_map[static_cast<int32_t>(logical_gid_map->at(logical[j * stride + first + i]))] =
                        static_cast<int32_t>(gidmap_iter->second);
            }
            return conv_map;
        };
        INTERNAL_ASSERT_TEXT(!conv_map_cache->contains(BLOCK_HSSI_PCS_OCTAL),
                             "(*conv_map_cache)[BLOCK_HSSI_PCS_OCTAL] == NULL");
        (*conv_map_cache)[BLOCK_HSSI_PCS_OCTAL] = fill(octals, *octal_gid_map, 0, per_octal);
        if (orphan_gid_map != nullptr) {
            INTERNAL_ASSERT_TEXT(!conv_map_cache->contains(BLOCK_HSSI_PCS_ORPHAN),
                                 "(*conv_map_cache)[BLOCK_HSSI_PCS_ORPHAN] == NULL");
            (*conv_map_cache)[BLOCK_HSSI_PCS_ORPHAN] = fill(orphans, *orphan_gid_map, per_octal, per_orphan);
        }
    }
}

// Pairs each mux with a tap by its place on the die. A mux of the top or bottom row gets a corner
// tap of the matching row and side, one of the middle row a center tap of its side. A mux that no
// tap fits gets no entry, and convert_iqtap_re_to_phys_iqtap asserts when asked for it.
void MODEL::build_iqtap_conversion_maps()
{
    const bool debug = cfg_is_on("asmjw_debug_iqtap", false);
    INTERNAL_ASSERT(die_info() != NULL);
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    INTERNAL_ASSERT(basic_info != NULL);
    const DEV_LOCATION_DESC* loc_desc = basic_info->get_location_by_enum(DEV_LOCATION_X);
    INTERNAL_ASSERT(loc_desc != NULL);
    const int half = loc_desc->get_int_data(DEV_LOCATION_DESC_INT_SIZE) / 2;

    const std::vector<uint32_t> muxes = elements_of(DEV_ELEMENT_IQ_CORE_MUX, "iqcoremux_gid != DEV_ILLEGAL_GLOBAL_ID");
    const std::vector<uint32_t> corner_taps =
        elements_of(DEV_ELEMENT_CORNER_IQ_TAP, "iqtap_gid != DEV_ILLEGAL_GLOBAL_ID");
    const std::vector<uint32_t> center_taps =
        elements_of(DEV_ELEMENT_CENTER_IQ_TAP, "iqtap_gid != DEV_ILLEGAL_GLOBAL_ID");
    // Returns the highest and the lowest y, in that order, or -1 twice for an empty list.
    const auto extreme_rows = [](const std::vector<uint32_t>& gids) {
        if (gids.empty())
            return std::pair(-1, -1);
        const auto [low, high] = std::ranges::minmax(gids, {}, y_of);
        return std::pair(y_of(high), y_of(low));
    };
    const auto [top_y, bottom_y] = extreme_rows(muxes);
    int center_y = -1;
    // The middle row is one strictly between the extremes: for muxes at y 10, 60 and 110 it is 60.
    // With no such row center_y stays -1.
    for (const uint32_t mux : muxes) {
        const int y = y_of(mux);
        if (y != center_y && y < top_y && y > bottom_y)
            center_y = y;
    }
    const auto [tap_top_y, tap_bottom_y] = extreme_rows(corner_taps);
    // Both comparisons are strict, so a tap exactly at half belongs to neither side, while a mux
    // exactly there counts as left.
    const auto on_side = [&](uint32_t tap, bool right) { return right ? x_of(tap) > half : x_of(tap) < half; };
    const auto record = [&](uint32_t source, uint32_t tap) {
        m_iqtap_map[source] = tap;
        if (debug)
            xcvrgen_debug_print("IQTAP_DEBUG: %s --> %s", die_info()->get_element_name(source).c_str(),
                                die_info()->get_element_name(tap).c_str());
    };

    for (const uint32_t mux : muxes) {
        const int y = y_of(mux);
        const bool right = x_of(mux) > half;
        const int top_corner_y = top_y, bottom_corner_y = bottom_y;
        // At most three rows of muxes are supported; a fourth would fit neither the extremes nor
        // the one middle row.
        INTERNAL_ASSERT((y == top_corner_y) || (y == bottom_corner_y) || (y == center_y));
        const bool center = y == center_y;
        // The first fitting tap in the die's order wins, since the loop stops after recording it.
        for (const uint32_t tap : center ? center_taps : corner_taps) {
            if (!center) {
                const int y2 = y_of(tap), tap_bottom_corner_y = tap_bottom_y, tap_top_corner_y = tap_top_y;
                INTERNAL_ASSERT((y2 == tap_bottom_corner_y) || (y2 == tap_top_corner_y));
                // Rows are matched by rank and not by coordinate: a mux in the top row at y 110
                // pairs with a tap in the top tap row at y 115.
                if (!on_side(tap, right) || !((y == top_y && y2 == tap_top_y) || (y == bottom_y && y2 == tap_bottom_y)))
                    continue;
            } else if (!on_side(tap, right)) {
                continue;
            }
            record(mux, tap);
            break;
        }
    }
    for (const uint32_t side_mux : elements_of(k_side_iq_core_mux, "iqcoremux_gid != DEV_ILLEGAL_GLOBAL_ID")) {
        const bool right = x_of(side_mux) > half;
        // Only the side counts here, not the row. A side mux thus gets the same tap as a
        // middle-row mux of its side.
        const auto tap =
            std::ranges::find_if(center_taps, [&](uint32_t candidate) { return on_side(candidate, right); });
        if (tap != center_taps.end())
            record(side_mux, *tap);
    }
}

// Looks up the tap that build_iqtap_conversion_maps recorded, so that method must have run before.
void MODEL::convert_iqtap_re_to_phys_iqtap(uint32_t source_gid, uint32_t* dest_gid, long* dest_block_index,
                                           ASMDB_ARCH_GROUP_BLOCK_TYPE* dest_block_type) const
{
    INTERNAL_ASSERT(dest_gid != NULL);
    INTERNAL_ASSERT(dest_block_type != NULL);
    INTERNAL_ASSERT(dest_block_index != NULL);
    // The type and the gid must come in unset; a caller that reuses its variables has to reset
    // them first.
    INTERNAL_ASSERT((*dest_block_type) == BLOCK_NO_TYPE);
    INTERNAL_ASSERT((*dest_gid) == DEV_ILLEGAL_GLOBAL_ID);
    INTERNAL_ASSERT(source_gid != DEV_ILLEGAL_GLOBAL_ID);
    INTERNAL_ASSERT(die_info() != NULL);
    const auto tap_iter = m_iqtap_map.find(source_gid);
    INTERNAL_ASSERT(tap_iter != this->m_iqtap_map.end());
    *dest_gid = tap_iter->second;
    INTERNAL_ASSERT((*dest_gid) != DEV_ILLEGAL_GLOBAL_ID);
    // The map holds gids alone, so the block type is derived from the tap's element kind. It must
    // be known before get_index is called.
    const DEV_ELEMENT_DESC* phys_elem_desc = die_info()->get_element_desc(*dest_gid);
    INTERNAL_ASSERT(phys_elem_desc != NULL);
    if (phys_elem_desc->get_element_enum() == DEV_ELEMENT_CENTER_IQ_TAP)
        *dest_block_type = k_center_tap_block;
    else if (phys_elem_desc->get_element_enum() == DEV_ELEMENT_CORNER_IQ_TAP)
        *dest_block_type = k_corner_tap_block;
    else
        INTERNAL_ERROR("expected a CENTER or CORNER IQ_TAP physical element");
    *dest_block_index = get_index(*dest_gid, *dest_block_type);
}
