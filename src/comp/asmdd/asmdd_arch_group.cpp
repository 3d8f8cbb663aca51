/*
 * Numbers transceiver channels and writes multi-bit settings for the arch groups.
 * get_corresponding_pcs_index finds the triplet that contains a channel and the channel's place in
 * it, and asmdd_pcs_index_of_channel turns the two into one index that counts the left side before
 * the right. The lookups go through the proxy and models that ASM_MODEL and the arch group share,
 * so these must be set up before an index is asked for.
 */
#include "comp/asmdd/asmdd_internal.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "comp/h/asmjw_28nm_export.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"

namespace {

constexpr uint32_t k_channels_per_pma_triplet = 3;
constexpr std::string_view k_left_pma_name = "PMA_L";
constexpr std::string_view k_right_pma_name = "PMA_R";

const DDKN_DIE_INFO& family_die_info()
{
    const DDKN_DIE_INFO* ddkn_die_info = ASM_MODEL::s_ddb_proxy->get_die_info()->get_ddkn_die_info();
    INTERNAL_ASSERT_TEXT(ddkn_die_info != NULL, "ddkn_die_info != NULL");
    return *ddkn_die_info;
}

// The name of the subblock that the element is; empty when the place information has none.
std::string subblock_name(const DDKN_DIE_INFO& die_info, DEV_GLOBAL_ID gid)
{
    const DDKN_BLK_SUBBLOCK_INFO* subblock = die_info.get_place_info()->get_subblock_info(gid);
    // With an empty name the element matches neither side's text, so it is not counted as a left
    // triplet.
    return subblock ? subblock->get_name() : std::string();
}

// The channel's place in its triplet, which the 28-nm transceiver model knows.
uint32_t hssi_channel_index(uint32_t gid)
{
    return static_cast<uint32_t>(ASM_MODEL::s_jw_model->get_28nm_base_model()->get_hssi_channel_index(gid));
}

} // namespace

void ASMDD_ARCH_GROUP::vector_mux_select(uint32_t index, const ZTL_BOOL_VECTOR& bits,
                                         ASMDB_SETTING_STREAMS& streams) const
{
    // Clear bits are passed on as well as set ones, so every position of the vector is selected;
    // an empty vector selects nothing.
    for (uint32_t bit = 0; bit < bits.size(); ++bit)
        mux_select(index, bit, bits.test(bit), streams);
}

// The number covers the left side only, despite the general name.
uint32_t ASMDD_ARCH_GROUP::get_pma_channel_number()
{
    return asmdd_left_pma_channels();
}

// Counts the triplets whose subblock name contains "PMA_L" and multiplies by three, so four such
// triplets give 12 channels. The count is made anew on each call by walking all triplets of the
// die.
uint32_t asmdd_left_pma_channels()
{
    const DEV_ELEMENT_DESC* elem_desc =
        ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_PMA_TRIPLET);
    INTERNAL_ASSERT_TEXT(elem_desc != NULL, "elem_desc != NULL");
    const DDKN_DIE_INFO& die_info = family_die_info();
    uint32_t left_triplets = 0;
    const int count = die_info.get_num_elements(elem_desc);
    for (int element = 0; element < count; ++element) {
        const DEV_GLOBAL_ID gid = die_info.get_global_id(elem_desc, element);
        if (subblock_name(die_info, gid).find(k_left_pma_name) != std::string::npos)
            ++left_triplets;
    }
    return k_channels_per_pma_triplet * left_triplets;
}

uint32_t ASMDD_ARCH_GROUP::get_corresponding_pcs_index(uint32_t gid)
{
    INTERNAL_ASSERT_TEXT(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const uint32_t container_gid = s_chip_model->get_container_device_gid(gid, DEV_ELEMENT_HSSI_PMA_TRIPLET, -1);
    INTERNAL_ASSERT_TEXT(container_gid != DEV_ILLEGAL_GLOBAL_ID, "container_gid != DEV_ILLEGAL_GLOBAL_ID");
    return asmdd_pcs_index_of_channel(gid, container_gid, hssi_channel_index(gid));
}

// The channel is its place within the triplet, and the number at the end of the container's name
// tells which triplet it is. With 12 left channels, channel 1 of left triplet 2 gives 1 + 3 * 2 =
// 7, and channel 1 of right triplet 2 gives 1 + 12 + 6 = 19.
uint32_t asmdd_pcs_index_of_channel(uint32_t gid, uint32_t container_gid, uint32_t channel)
{
    const std::string container_name = subblock_name(family_die_info(), container_gid);
    const uint32_t pma_index = static_cast<uint32_t>(asm_get_index_from_string_at_end(container_name));
    // Triplet numbers are taken per side, so right channels are moved past all left ones; without
    // this both sides would share indices.
    if (container_name.find(k_right_pma_name) != std::string::npos)
        channel += asmdd_left_pma_channels();
    const uint32_t pcs_index = channel + k_channels_per_pma_triplet * pma_index;
    asmdd_debug_print("Processing corresponding PCS Index -> GID:%d, corresponding pcs_index: %d, pma_index: %d, "
                      "pma_channel_index: %d",
                      gid, pcs_index, pma_index, channel);
    return pcs_index;
}

void asmdd_debug_print(const char* format, ...)
{
    // Tested first so that no text is formatted while debug output is off. The arguments must
    // match the printf-style format, as the variadic call does not convert them to it.
    if (!msg_is_debug_enabled(PALVOR_MODULE_TAG))
        return;
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}
