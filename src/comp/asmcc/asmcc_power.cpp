/*
 * Gives the assembler access to signal activity from the power analyser, to the power optimisation
 * setting and to the power setting of each tile. The analyser is a shared instance that the first
 * class sets up on construction and tears down on destruction, so its lifetime brackets every
 * activity query. Tile queries turn a coordinate into a tile id through the die's back-bias data,
 * then look that id up in the chip's settings.
 */
#include "comp/h/asmcc_power_export.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/power_analyser/pan_utility.h"
#include "platform/project/hdb_action_point.h"
#include "platform/report/rdb_report.h"

ASM_PWR_UTIL::ASM_PWR_UTIL(CMP_FACADE* cmp_facade)
{
    INTERNAL_ASSERT(cmp_facade != 0);
    m_pan_util = PAN_UTILITY::get_instance();
    // The order is fixed: the analyser is initialised with the facade, then loads its activity
    // data, and only then is the pointer to that data fetched.
    m_pan_util->initialize_for_pdc(cmp_facade);
    m_pan_util->load_sa_data();
    m_sa_data = m_pan_util->get_sa_data();
    INTERNAL_ASSERT(m_sa_data != NULL);

    m_pan_util->create_and_store_files_read_panel();
    // A null panel adds nothing to the report. Otherwise ownership moves to the report folder.
    if (std::unique_ptr<RDB_OBJECT> panel = m_pan_util->get_files_read_panel())
        cmp_facade->get_report(true)->get_current_folder()->add_object_to_list(std::move(panel));
}

ASM_PWR_UTIL::~ASM_PWR_UTIL()
{
    // This ends the shared instance, not a private copy, so the lifetimes of two of these objects
    // must not overlap.
    PAN_UTILITY::destroy_instance();
}

// An output without activity data is an internal error, not a default, so both getters below can
// read the result without a check.
const PUTIL_OUTPUT_SIGNAL_DATA& ASM_PWR_UTIL::get_signal_data(const CDB_ATOM_OTERM* oterm) const
{
    INTERNAL_ASSERT(oterm);
    const PUTIL_OUTPUT_SIGNAL_DATA* out_signal_data = m_sa_data->get_output_signal_data(oterm);
    INTERNAL_ASSERT(out_signal_data);
    return *out_signal_data;
}

float ASM_PWR_UTIL::get_toggle_rate(const CDB_ATOM_OTERM* oterm) const
{
    return get_signal_data(oterm).toggle_rate;
}

float ASM_PWR_UTIL::get_static_probability(const CDB_ATOM_OTERM* oterm) const
{
    return get_signal_data(oterm).static_probability;
}

ASM_PWR_UTIL::PDC_SETTING ASM_PWR_UTIL::get_pdc_setting(const CMP_FACADE* cmp_facade)
{
    // The first recognised answer is kept for the rest of the run, and later calls ignore the
    // facade they are given.
    if (s_pdc_setting != PDC_UNDETERMINED)
        return s_pdc_setting;
    const ACF_ENUM_VALUE_ENUM value = HDB_ENUM_OPTION::get_value_or(
        cmp_facade->get_cap_instance(), ACF_POWER_OPTIMIZATION, ACF_VALUE_NORMAL_COMPILATION);
    // A value outside these three leaves the setting undetermined, so the next call reads the
    // option again.
    if (value == ACF_VALUE_OFF)
        s_pdc_setting = PDC_OFF;
    else if (value == ACF_VALUE_NORMAL_COMPILATION)
        s_pdc_setting = PDC_NORMAL;
    else if (value == ACF_VALUE_EXTRA_EFFORT)
        s_pdc_setting = PDC_EXTRA_EFFORT;
    return s_pdc_setting;
}

// The chip must be set before construction, because its tile settings are fetched in the
// initialiser list.
ASM_HSLP_UTIL::ASM_HSLP_UTIL() : s_tile_setting_info(s_chip->get_pwr_tile_setting_info())
{
    INTERNAL_ASSERT(s_tile_setting_info != NULL);
}

uint32_t ASM_HSLP_UTIL::get_num_tiles() const
{
    return s_tile_setting_info->get_num_pwr_setting_tiles();
}

CDB_PWR_TILE_SETTING_ENUM ASM_HSLP_UTIL::get_tile_setting(int32_t x, int32_t y) const
{
    const DDKN_DIE_INFO* die = s_ddb_proxy->get_die_info()->get_ddkn_die_info();
    // A missing die becomes a null here so that the assertion below reports it instead of a null
    // dereference.
    const DDKN_BACK_BIAS_REGION_INFO* back_bias_info =
        die ? die->get_place_info()->get_back_bias_region_info() : nullptr;
    INTERNAL_ASSERT(back_bias_info != NULL);
    INTERNAL_ASSERT(back_bias_info->data_exists());
    const int tile_index = back_bias_info->get_tile_id(x, y);
    // With 40 tiles the accepted ids are 0 to 39, so a negative id for a coordinate outside the
    // regions is stopped before the lookup.
    INTERNAL_ASSERT((tile_index >= 0) && (tile_index < static_cast<int>(get_num_tiles())));
    return s_tile_setting_info->get_pwr_setting_of_tile(tile_index);
}
