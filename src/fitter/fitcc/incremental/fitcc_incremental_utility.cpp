#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"

#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/idu_partition.h"

namespace {

bool uses_post_fit_netlists(const CMP_FACADE* cmp)
{
    const bool is_brackwen = cmp->is_incremental_tapwell() || cmp->is_brackwen();
    return (is_brackwen && !cfg_is_on("brackwen_use_post_syn_netlist")) || cmp->is_fitter_eco();
}

bool is_idle_post_fit_clock_buffer(const CDB_ATOM_NODE* atom)
{
    return atom->is_clkbuf() && atom->test_bit(CDB_ATOM_BITS_POST_FIT) && atom->get_number_of_fanout_nodes() == 0;
}

} // namespace

FITCC_INCREMENTAL_UTILITY::FITCC_INCREMENTAL_UTILITY(FITCC_ENV* env)
    : m_env(env), m_using_post_fit_netlists(uses_post_fit_netlists(env->get_cmp()))
{
    DEBUG_PRINTF("Initialising fitcc incremental utility");
}

FITCC_INCREMENTAL_UTILITY::~FITCC_INCREMENTAL_UTILITY()
{
    DEBUG_PRINTF("~FITCC_INCREMENTAL_UTILITY_IMPL()");
}

void FITCC_INCREMENTAL_UTILITY::require_unpartitioned_design() const
{
    if (m_env->get_boundary_port_manager())
        not_yet_supported("fitting design partitions");
    if (IDU_PROJECT_INFO::is_fitter_rapid_recompile_enabled())
        not_yet_supported("rapid recompile");
}

bool FITCC_INCREMENTAL_UTILITY::prepare_postfit_nodes_for_refit()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_INCREMENTAL_UTILITY_IMPL::prepare_postfit_nodes_for_refit");
    INTERNAL_ASSERT_TEXT(!std::exchange(m_is_prepared, true), "m_zic_util == NULL");
    require_unpartitioned_design();
    if (m_env->get_cmp()->reuses_post_fit_netlist())
        not_yet_supported("refitting a post-fit netlist");

    clear_re_network(false);
    DEBUG_PRINTF("Clearing previous DFP results...");
    m_env->get_chip_db_entry()->get_dfp_result()->clear();
    return true;
}

void FITCC_INCREMENTAL_UTILITY::clear_re_network(bool keep_atom_locations)
{
    DEBUG_PRINTF("Clearing previous RE network and atom locations.");
    m_env->get_chip_db_entry()->get_re_netlist()->clear_all_data();
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        if (!keep_atom_locations)
            m_env->get_device()->clear_atom_location(atom->get_id());
        if (atom->test_bit(CDB_ATOM_BITS_ROUTER_CREATED) && m_env->get_device()->is_structured_asic_family())
            not_yet_supported("removing the buffers of an earlier routing");
    }
}

bool FITCC_INCREMENTAL_UTILITY::load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const
{
    gids->clear();
    const char* missing = !cfg_is_on("fitcc_zic_soft_constraints", true) ? "disabled via INI"
                          : !m_env->get_boundary_port_manager()          ? "no BPM"
                                                                         : "no ZIC_UTIL";
    DEBUG_PRINTF("load_gids_from_previous_compilation(): %s", missing);
    return false;
}

bool FITCC_INCREMENTAL_UTILITY::create_postfit_rcf()
{
    if (m_is_prepared && m_env->get_num_fitting_attempts() == 0)
        sweep_unused_postfit_clkbufs();
    return true;
}

void FITCC_INCREMENTAL_UTILITY::sweep_unused_postfit_clkbufs() const
{
    if (cfg_is_on("zic_keep_unused_postfit_clkbufs") ||
        DEV_FAMILY_MANAGER().test_trait_of(m_env->get_internal_family_code(),
                                           DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT))
        return;
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    if (std::any_of(netlist->begin(), netlist->end(), is_idle_post_fit_clock_buffer))
        not_yet_supported("removing the idle clock buffers of an earlier fit");
}

// There are no routing constraints to save, so those of an earlier compile must not be left for a retry to find.
bool FITCC_INCREMENTAL_UTILITY::save_rcf_for_retry()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "save_rcf_for_retry");
    FIO_FILE_SYSTEM::remove_if_exists(gen_get_db_dir_full_name() + ".retry");
    return true;
}

void FITCC_INCREMENTAL_UTILITY::set_constrained_route_stats(int num_nets, int num_constrained_nets)
{
    m_num_nets = num_nets;
    m_num_constrained_nets = num_constrained_nets;
}

bool FITCC_INCREMENTAL_UTILITY::should_run_incremental_dat() const
{
    constexpr int k_default_threshold_percent = 90;
    const int threshold = cfg_get_int_value("fitcc_zic_idat", k_default_threshold_percent);
    INTERNAL_ASSERT(m_num_nets >= 0);
    INTERNAL_ASSERT(m_num_constrained_nets >= 0);
    const bool should_run = m_num_constrained_nets * 100LL / (m_num_nets + 1LL) > threshold;
    DEBUG_PRINTF("should_run_incremental_dat(%d): %d / %d: %d", threshold, m_num_constrained_nets, m_num_nets,
                 should_run);
    return should_run;
}

void FITCC_INCREMENTAL_UTILITY::compute_per_partition_used_tiles()
{
    if (m_env->get_boundary_port_manager())
        not_yet_supported("the power tiles of design partitions");
}

void FITCC_INCREMENTAL_UTILITY::save_extra_fitter_info()
{
    // The preparation has turned rapid recompile away, and nothing else wants the final slacks.
    if (m_is_prepared && cfg_is_on("amm_slack_debug"))
        DEBUG_PRINTF("Fitter RR not enabled - no one else uses this info (yet)!");
}

std::string FITCC_INCREMENTAL_UTILITY::is_pin_needed_for_programming(const DEV_PAD* pad) const
{
    using CHIP = CDB_CHIP_DB_ENTRY;
    const CHIP* chip = m_env->get_chip_db_entry();
    const auto is_reserved = [](CHIP::RESERVED_MODE mode) { return mode != CHIP::NOT_RESERVED; };
    const auto part_has = [&](DEV_PART_TRAIT_ENUM trait) {
        return DEV_PART_MANAGER().test_part_trait_of(chip->get_part_enum(), trait);
    };
    const bool has_active_parallel = part_has(DEV_PART_TRAIT_HAS_ACTIVE_PARALLEL_CONFIG);
    const bool has_parallel = has_active_parallel || part_has(DEV_PART_TRAIT_HAS_PASSIVE_PARALLEL_CONFIG);
    const bool updates = chip->get_update_mode() != CHIP::UPDATE_STANDARD;
    const bool uses_spi = is_reserved(chip->get_sdo_reserved_mode()) ||
                          chip->get_programming_mode() == CDB_PROGRAMMING_PASSIVE_PARALLEL_X16;

    // The first row that is in use and fits the pad decides.
    const struct {
        bool is_in_use;
        DEV_PAD_BOOL_DATA_ENUM function;
        std::string_view answer;
    } rows[] = {
        {chip->is_dev_clr(), DEV_PAD_BOOL_IS_DEV_CLRN, "is programming pin DEV_CLRn"},
        {chip->is_dev_oe(), DEV_PAD_BOOL_IS_DEV_OE, "is programming pin DEV_OE"},
        {chip->is_user_start_up_clock(), DEV_PAD_BOOL_IS_CLKUSR, "is programming pin CLKUSR"},
        {chip->is_init_done(), DEV_PAD_BOOL_IS_INIT_DONE, "is programming pin INIT_DONE"},
        {chip->is_crc_error(), DEV_PAD_BOOL_IS_CRC_ERROR, "is programming pin CRC Error"},
        {is_reserved(chip->get_nws_reserved_mode()), DEV_PAD_BOOL_IS_NWS, "is a nWS, nRS, nCS or CS programming pin"},
        {is_reserved(chip->get_rdynbusy_reserved_mode()), DEV_PAD_BOOL_IS_RDYNBSY, "is programming pin RDYnBSY"},
        {is_reserved(chip->get_data0_reserved_mode()), DEV_PAD_BOOL_IS_DATA0, "is programming pin DATA[0]"},
        {is_reserved(chip->get_data1_reserved_mode()), DEV_PAD_BOOL_IS_DATA1, "is programming pin DATA[1]"},
        {is_reserved(chip->get_data7to2_reserved_mode()), DEV_PAD_BOOL_IS_DATA7TO2,
         has_parallel ? "is a DATA[7..2] programming pin" : USABLE_PIN},
        {is_reserved(chip->get_data7to1_reserved_mode()), DEV_PAD_BOOL_IS_DATA7TO1, "is a DATA[7..1] programming pin"},
        {updates, DEV_PAD_BOOL_IS_RUNLU, "is programming pin Local Update"},
        {updates, DEV_PAD_BOOL_IS_PGM, "is programming pin Local Update"},
        {is_reserved(chip->get_other_apf_reserved_mode()), DEV_PAD_BOOL_IS_ACTIVE_PARALLEL_FLASH,
         has_active_parallel ? "is programming pin for active parallel flash" : USABLE_PIN},
        {is_reserved(chip->get_flash_nce_reserved_mode()), DEV_PAD_BOOL_IS_FLASH_NCE, "is programming pin FLASH_NCE"},
        {is_reserved(chip->get_dclk_reserved_mode()), DEV_PAD_BOOL_IS_DCLK, "is programming pin DCLK"},
        {is_reserved(chip->get_nceo_reserved_mode()), DEV_PAD_BOOL_IS_NCEO, "is programming pin nCEO"},
        {uses_spi, DEV_PAD_BOOL_IS_SPI_SCE, "is SPI Flash SCE programming pin"},
        {uses_spi, DEV_PAD_BOOL_IS_SPI_SDO, "is SPI Flash SDO programming pin"},
    };
    for (const auto& row : rows)
        if (row.is_in_use && pad->get_bool_data(row.function))
            return std::string(row.answer);
    return std::string(USABLE_PIN);
}
