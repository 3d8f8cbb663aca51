// The IQTXRX clock segments of each quad: the two segments of every line, their states and the quad's unused
// direction.
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmjw_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"

#include <array>

namespace {

using SHARED = ASMJW_MODEL_BASE_SHARED;

// The IQTXRX clock lines of each quad, by base family.
struct LINES_ROW {
    DEV_FAMILY_ENUM family;
    uint32_t lines;
};
constexpr std::array k_lines_per_quad = {
    LINES_ROW{DEV_FAMILY_CLXIV, 2},
    LINES_ROW{DEV_FAMILY_GALTOR, 2},
    LINES_ROW{DEV_FAMILY_QUILLON, 4},
    LINES_ROW{DEV_FAMILY_WJW, 2},
};

constexpr unsigned long k_lower_segment = 0;
constexpr unsigned long k_upper_segment = 1;

const DEV_DIE_INFO* die_info_of_proxy()
{
    const DEV_DIE_INFO* die_info = ASM_MODEL::s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    return die_info;
}

} // namespace

SHARED::ASMJW_IQTXRX_SEGMENT_USAGE::ASMJW_IQTXRX_SEGMENT_USAGE(uint32_t lines)
    : segment0_state(lines, ASMJW_SEGMENT_STATE_UNUSED), segment1_state(lines, ASMJW_SEGMENT_STATE_UNUSED),
      segment0_gid(lines, DEV_ILLEGAL_GLOBAL_ID), segment1_gid(lines, DEV_ILLEGAL_GLOBAL_ID)
{}

void SHARED::build_segment_usage_cache()
{
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    INTERNAL_ASSERT(basic_info != NULL);
    const DEV_DIE_INFO* die_info = s_ddb_proxy->get_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    const auto family = std::ranges::find(k_lines_per_quad, s_base_family, &LINES_ROW::family);
    if (family == k_lines_per_quad.end())
        INTERNAL_ERROR("unknown family for ASMJW_MODEL_BASE_SHARED");
    m_total_num_iqtxrxclk = family->lines;

    const DEV_ELEMENT_DESC* iqtxrx_desc = basic_info->get_element_by_enum(DEV_ELEMENT_IQTXRX_CLOCK);
    INTERNAL_ASSERT(iqtxrx_desc != NULL);
    const int num_iqtxrxs = die_info->get_num_elements(iqtxrx_desc);
    INTERNAL_ASSERT(num_iqtxrxs > 0);
    for (int n = 0; n < num_iqtxrxs; ++n) {
        const uint32_t iqtxrx_gid = die_info->get_global_id(iqtxrx_desc, n);
        INTERNAL_ASSERT(iqtxrx_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_LOCATION iqtxrx_loc = die_info->get_location(iqtxrx_gid);
        INTERNAL_ASSERT(iqtxrx_loc.location_exists(DEV_LOCATION_X));
        INTERNAL_ASSERT(iqtxrx_loc.location_exists(DEV_LOCATION_Y));
        INTERNAL_ASSERT(iqtxrx_loc.location_exists(DEV_LOCATION_INDEX));
        if (static_cast<uint32_t>(iqtxrx_loc[DEV_LOCATION_INDEX]) >= m_total_num_iqtxrxclk)
            continue;
        const uint32_t quad_gid = get_container_quad_for_re(iqtxrx_gid);
        INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
        insert_into_segment_cache(quad_gid, iqtxrx_gid, iqtxrx_loc, die_info);
    }

    const DEV_ELEMENT_DESC* iqcmu_desc = basic_info->get_element_by_enum(DEV_ELEMENT_IQCMU);
    INTERNAL_ASSERT(iqcmu_desc != NULL);
    const int num_iqcmus = die_info->get_num_elements(iqcmu_desc);
    INTERNAL_ASSERT(num_iqcmus > 0);
    for (int n = 0; n < num_iqcmus; ++n) {
        const uint32_t iqcmu_gid = die_info->get_global_id(iqcmu_desc, n);
        INTERNAL_ASSERT(iqcmu_gid != DEV_ILLEGAL_GLOBAL_ID);
        const uint32_t quad_gid = get_container_quad_for_re(iqcmu_gid);
        INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<uint32_t> fanouts;
        for (const uint32_t fanout : die_info->get_fanouts(iqcmu_gid))
            if (die_info->get_element_enum(fanout) == DEV_ELEMENT_IQTXRX_CLOCK)
                fanouts.push_back(fanout);
        INTERNAL_ASSERT(fanouts.size() == m_total_num_iqtxrxclk);
        update_cntrl_segment_in_segment_cache(quad_gid, fanouts);
    }

    for (auto cache_iter = m_iqtxrx_cache.begin(); cache_iter != m_iqtxrx_cache.end(); ++cache_iter)
        for (uint32_t i = 0; i < m_total_num_iqtxrxclk; ++i) {
            INTERNAL_ASSERT(cache_iter->second.segment0_state[i] == ASMJW_SEGMENT_STATE_UNUSED);
            INTERNAL_ASSERT(cache_iter->second.segment1_state[i] == ASMJW_SEGMENT_STATE_UNUSED);
            INTERNAL_ASSERT(cache_iter->second.segment0_gid[i] != DEV_ILLEGAL_GLOBAL_ID);
            INTERNAL_ASSERT(cache_iter->second.segment1_gid[i] != DEV_ILLEGAL_GLOBAL_ID);
            INTERNAL_ASSERT(cache_iter->second.unused_dxn != ASMJW_SEGMENT_BUFFER_INVALID);
        }
}

// The quads are bucketed by column on first use; within a column they keep the die's order, so the first quad whose
// rows hold the element is the one that a scan of all quads would find.
uint32_t SHARED::get_container_quad_for_re(uint32_t re_gid) const
{
    INTERNAL_ASSERT(re_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO* die_info = die_info_of_proxy();
    const DEV_ELEMENT_DESC* quad_elem_desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_QUAD);
    INTERNAL_ASSERT(quad_elem_desc != NULL);
    const DEV_LOCATION re_loc = die_info->get_location(re_gid);
    INTERNAL_ASSERT(re_loc.location_exists(DEV_LOCATION_X));
    INTERNAL_ASSERT(re_loc.location_exists(DEV_LOCATION_Y));

    if (m_quads_by_column.empty()) {
        const int num_quads = die_info->get_num_elements(quad_elem_desc);
        for (int n = 0; n < num_quads; ++n) {
            const uint32_t quad_gid = die_info->get_global_id(quad_elem_desc, n);
            INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
            const DEV_LOCATION quad_loc = die_info->get_location(quad_gid);
            INTERNAL_ASSERT(quad_loc.location_exists(DEV_LOCATION_X));
            INTERNAL_ASSERT(quad_loc.location_exists(DEV_LOCATION_Y));
            m_quads_by_column[quad_loc[DEV_LOCATION_X]].push_back(quad_gid);
        }
    }
    const auto column = m_quads_by_column.find(re_loc[DEV_LOCATION_X]);
    bool found = false;
    uint32_t found_quad = DEV_ILLEGAL_GLOBAL_ID;
    if (column != m_quads_by_column.end())
        for (const uint32_t quad_gid : column->second) {
            const auto quad_y = static_cast<uint32_t>(die_info->get_location(quad_gid)[DEV_LOCATION_Y]);
            const auto re_y = static_cast<uint32_t>(re_loc[DEV_LOCATION_Y]);
            if (quad_y <= re_y && re_y <= quad_y + static_cast<uint32_t>(die_info->get_height(quad_gid))) {
                found = true;
                found_quad = quad_gid;
                break;
            }
        }
    INTERNAL_ASSERT(found);
    return found_quad;
}

void SHARED::insert_into_segment_cache(uint32_t quad_gid, uint32_t iqtxrx_gid, const DEV_LOCATION& iqtxrx_loc,
                                       const DEV_DIE_INFO* die_info)
{
    INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    INTERNAL_ASSERT(iqtxrx_gid != DEV_ILLEGAL_GLOBAL_ID);
    INTERNAL_ASSERT(iqtxrx_loc.location_exists(DEV_LOCATION_INDEX));
    const auto iqtxrx_index = static_cast<uint32_t>(iqtxrx_loc[DEV_LOCATION_INDEX]);
    INTERNAL_ASSERT(iqtxrx_index < m_total_num_iqtxrxclk);

    const auto quad = m_iqtxrx_cache.find(quad_gid);
    if (quad == m_iqtxrx_cache.end()) {
        ASMJW_IQTXRX_SEGMENT_USAGE usage(m_total_num_iqtxrxclk);
        usage.segment0_gid[iqtxrx_index] = iqtxrx_gid;
        m_iqtxrx_cache.emplace(quad_gid, std::move(usage));
        return;
    }
    INTERNAL_ASSERT(quad->second.segment1_gid[iqtxrx_index] == DEV_ILLEGAL_GLOBAL_ID);
    if (quad->second.segment0_gid[iqtxrx_index] == DEV_ILLEGAL_GLOBAL_ID) {
        quad->second.segment0_gid[iqtxrx_index] = iqtxrx_gid;
        return;
    }
    // The second segment of the line: the lower of the two is segment 0, and of two on one row the later one.
    const uint32_t earlier_gid = quad->second.segment0_gid[iqtxrx_index];
    const DEV_LOCATION temp_loc = die_info->get_location(earlier_gid);
    INTERNAL_ASSERT(temp_loc.location_exists(DEV_LOCATION_X));
    INTERNAL_ASSERT(temp_loc.location_exists(DEV_LOCATION_Y));
    INTERNAL_ASSERT(temp_loc.location_exists(DEV_LOCATION_INDEX));
    INTERNAL_ASSERT(temp_loc[DEV_LOCATION_X] == iqtxrx_loc[DEV_LOCATION_X]);
    INTERNAL_ASSERT(temp_loc[DEV_LOCATION_INDEX] == iqtxrx_loc[DEV_LOCATION_INDEX]);
    if (temp_loc[DEV_LOCATION_Y] < iqtxrx_loc[DEV_LOCATION_Y]) {
        quad->second.segment1_gid[iqtxrx_index] = iqtxrx_gid;
    } else {
        quad->second.segment0_gid[iqtxrx_index] = iqtxrx_gid;
        quad->second.segment1_gid[iqtxrx_index] = earlier_gid;
    }
}

void SHARED::update_cntrl_segment_in_segment_cache(uint32_t quad_gid, const std::vector<uint32_t>& fanouts)
{
    INTERNAL_ASSERT(fanouts.size() > 0);
    INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    unsigned long line = 0, segment_index = 0;
    convert_gid_to_iqtxrxclk_index(quad_gid, fanouts.front(), line, segment_index);
    for (const uint32_t fanout : fanouts) {
        unsigned long temp_line = 0, temp_segment_index = 0;
        convert_gid_to_iqtxrxclk_index(quad_gid, fanout, temp_line, temp_segment_index);
        if (segment_index == k_upper_segment)
            INTERNAL_ASSERT(temp_segment_index == 1);
        else
            INTERNAL_ASSERT(temp_segment_index == 0);
    }
    const std::map<uint32_t, ASMJW_IQTXRX_SEGMENT_USAGE>& iqtxrx_cache = m_iqtxrx_cache;
    INTERNAL_ASSERT(!iqtxrx_cache.empty());
    const auto quad = m_iqtxrx_cache.find(quad_gid);
    INTERNAL_ASSERT(quad != iqtxrx_cache.end());
    const ASMJW_SEGMENT_ENUM dxn =
        segment_index == k_lower_segment ? ASMJW_SEGMENT_BUFFER_LOWER_DRIVEN : ASMJW_SEGMENT_BUFFER_UPPER_DRIVEN;
    INTERNAL_ASSERT((quad->second.unused_dxn == ASMJW_SEGMENT_BUFFER_INVALID) || (quad->second.unused_dxn == dxn));
    quad->second.unused_dxn = dxn;
}

void SHARED::convert_gid_to_iqtxrxclk_index(uint32_t quad_gid, uint32_t segment_gid, unsigned long& line,
                                            unsigned long& segment) const
{
    INTERNAL_ASSERT(segment_gid != DEV_ILLEGAL_GLOBAL_ID);
    const ASMJW_IQTXRX_SEGMENT_USAGE& usage = segment_usage(quad_gid, "quad_gid != DEV_ILLEGAL_GLOBAL_ID");
    for (unsigned long i = 0; i < m_total_num_iqtxrxclk; ++i) {
        if (segment_gid == usage.segment0_gid[i]) {
            line = i;
            segment = k_lower_segment;
            return;
        }
        if (segment_gid == usage.segment1_gid[i]) {
            line = i;
            segment = k_upper_segment;
            return;
        }
    }
    INTERNAL_ERROR("Found IQTXRX Segment in an unexpected quad.");
}

// The quad's record; `unset_text` is the failure of an unset quad gid, which the callers word differently.
const SHARED::ASMJW_IQTXRX_SEGMENT_USAGE& SHARED::segment_usage(uint32_t quad_gid, const char* unset_text) const
{
    const std::map<uint32_t, ASMJW_IQTXRX_SEGMENT_USAGE>& iqtxrx_cache = m_iqtxrx_cache;
    INTERNAL_ASSERT(!iqtxrx_cache.empty());
    INTERNAL_ASSERT_TEXT(quad_gid != DEV_ILLEGAL_GLOBAL_ID, unset_text);
    const auto quad = iqtxrx_cache.find(quad_gid);
    INTERNAL_ASSERT(quad != iqtxrx_cache.end());
    return quad->second;
}

SHARED::ASMJW_SEGMENT_ENUM SHARED::get_segment_state(uint32_t quad_gid, unsigned long line, unsigned long segment) const
{
    const ASMJW_IQTXRX_SEGMENT_USAGE& usage = segment_usage(quad_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    // A line beyond the quad's lines would read past the states.
    INTERNAL_ASSERT(line < m_total_num_iqtxrxclk);
    ASMJW_SEGMENT_ENUM state = ASMJW_SEGMENT_INVALID;
    if (segment == k_lower_segment)
        state = usage.segment0_state[line];
    else if (segment == k_upper_segment)
        state = usage.segment1_state[line];
    else
        INTERNAL_ERROR("Unknown HALVERNIV IQTXRX segament.");
    INTERNAL_ASSERT(state != ASMJW_SEGMENT_INVALID);
    return state;
}

SHARED::ASMJW_SEGMENT_ENUM SHARED::get_unused_dxn(uint32_t quad_gid) const
{
    return segment_usage(quad_gid, "quad_gid != DEV_ILLEGAL_GLOBAL_ID").unused_dxn;
}

void SHARED::use_segment(uint32_t quad_gid, uint32_t segment_gid, ASMJW_SEGMENT_ENUM state)
{
    segment_usage(quad_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    unsigned long line = 0, segment = 0;
    convert_gid_to_iqtxrxclk_index(quad_gid, segment_gid, line, segment);
    ASMJW_IQTXRX_SEGMENT_USAGE& usage = m_iqtxrx_cache.at(quad_gid);
    (segment == k_lower_segment ? usage.segment0_state : usage.segment1_state)[line] = state;
}
