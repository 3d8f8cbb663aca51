// The transceiver model of family 50: its block types, the facts of its part, its atom visit and the warning of the
// silicon workarounds that its writers make.
#include "comp/asmjw/asmjw_family.h"
#include "comp/asmjw/asmjw_msgs.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

#include <array>

namespace {

// Lets the tables below name a block type by its number and still be built during compilation. The
// cast does not check the number, so a wrong one compiles and shows up only when the block is
// used.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE block(int type)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type);
}

// In the order they are loaded.
constexpr std::array k_block_types = {66, 69, 219, 218, 221, 220, 223, 222, 228, 230, 234, 239, 241, 240,
                                      73, 72, 231, 243, 232, 233, 227, 225, 224, 242, 238, 235, 236, 237};

constexpr auto k_engineering_sample = DEV_PART_TRAIT_ENGINEERING_SAMPLE;
constexpr auto k_first_base_device = static_cast<DEV_DEVICE_ENUM>(443);
constexpr auto k_second_base_device = static_cast<DEV_DEVICE_ENUM>(456);
constexpr auto k_band_gap_family_variant = DEV_FAMILY_VARIANT_KW;
constexpr auto k_pma_direct = static_cast<CGA_BOOL_DATA_ENUM>(371);

// This table and those after it pair a kind of physical implementation with the block type that
// stands for it. The same kind leads to different blocks by table: DEV_PHYS_IMPL_CENTRAL is 222
// here but 223 for the transmitter, so a kind has a meaning only together with its table.
constexpr std::array<ASMJW_IMPL_BLOCK, 3> k_rx_pma = {{{DEV_PHYS_IMPL_REGULAR, BLOCK_JW_RX_PMA},
                                                       {DEV_PHYS_IMPL_CENTRAL, block(222)},
                                                       {DEV_PHYS_IMPL_CENTRAL_10G, block(224)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 3> k_tx_pma = {{{DEV_PHYS_IMPL_REGULAR, BLOCK_JW_TX_PMA},
                                                       {DEV_PHYS_IMPL_CENTRAL, block(223)},
                                                       {DEV_PHYS_IMPL_CENTRAL_10G, block(225)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 5> k_clock_divider = {{{DEV_PHYS_IMPL_CHANNEL_REGULAR, block(239)},
                                                              {DEV_PHYS_IMPL_CENTRAL_ENHANCED, block(240)},
                                                              {DEV_PHYS_IMPL_CENTRAL_REGULAR, block(241)},
                                                              {DEV_PHYS_IMPL_DIVIDER_10G, block(242)},
                                                              {DEV_PHYS_IMPL_LC_REGULAR, block(243)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 6> k_pll = {{{DEV_PHYS_IMPL_HSSI_CDR, block(230)},
                                                    {DEV_PHYS_IMPL_HSSI_CENTRAL, block(234)},
                                                    {DEV_PHYS_IMPL_HSSI_10G_CDR, block(236)},
                                                    {DEV_PHYS_IMPL_HSSI_10G_CENTRAL, block(237)},
                                                    {DEV_PHYS_IMPL_HSSI_10G_LC, block(235)},
                                                    {DEV_PHYS_IMPL_HSSI_LC, BLOCK_HSSI_LC_PLL}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 3> k_cmu = {{{DEV_PHYS_IMPL_CENTRAL, BLOCK_JW_CMU},
                                                    {DEV_PHYS_IMPL_CENTRAL_10G, block(238)},
                                                    {DEV_PHYS_IMPL_HSSI_LC, block(233)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 2> k_refclk_divider = {
    {{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_REFCLK_DIV}, {DEV_PHYS_IMPL_CENTRAL_10G, block(226)}}};
constexpr std::array<ASMJW_IMPL_BLOCK, 1> k_calibration = {{{DEV_PHYS_IMPL_DEFAULT, BLOCK_JW_CALIBRATION}}};

// The seven tables are joined during compilation, so the rules are ready before any model is
// constructed.
constexpr std::array k_block_rules =
    asmjw_wjw_block_rules({k_rx_pma, k_tx_pma, k_clock_divider, k_pll, k_cmu, k_refclk_divider, k_calibration});

const ASMJW_FAMILY_TABLES k_tables = {k_block_rules, &k_asmjw_rx_factor_check, &k_asmjw_tx_factor_check,
                                      k_asmjw_wjw_input_tables};

} // namespace

// Hands over the tables and does nothing else: the model is not registered, no map is loaded and
// the five sample and revision flags are not assigned here. It therefore needs no device, unlike
// the constructor below.
ASMJW_WJW_MODEL::ASMJW_WJW_MODEL(ASMJW_WITHOUT_DEVICE_MAPS) : ASMJW_FAMILY_TABLE_MODEL(k_tables) {}

// Needs s_ddb_proxy set and a part chosen, as both the maps and the flags depend on the device.
ASMJW_WJW_MODEL::ASMJW_WJW_MODEL() : ASMJW_FAMILY_TABLE_MODEL(k_tables)
{
    const DEV_PART_MANAGER part_manager;
    const DEV_BASIC_INFO* basic_info = s_ddb_proxy->get_basic_info();
    const DEV_PART_ENUM part = basic_info->get_part_enum();
    const DEV_DEVICE_ENUM device = basic_info->get_device_enum();
    // The flags below do not all compare the same value: two test this base device, while
    // m_jw_es_code_change tests the device itself.
    const DEV_DEVICE_ENUM base_device = asmcc_get_base_device(device);
    register_jw_model(this);
    for (const int type : k_block_types)
        load_gid_map(block(type));
    // Runs only after the loop has loaded all 28 block types, and so does the usage cache.
    build_conversion_maps();
    build_segment_usage_cache();

    const auto is_sample = [&] { return part_manager.test_part_trait_of(part, k_engineering_sample); };
    // A production part gets m_wjw_rev_b alone; the other four flags need an engineering sample. A
    // sample of another device whose base is 443 sets m_es_code_change but not
    // m_jw_es_code_change.
    m_es_code_change = is_sample() && base_device == k_first_base_device;
    m_wjw_rev_b = !is_sample();
    m_kw_es_code_change = is_sample() && part_manager.get_family_variant_of(part) == k_band_gap_family_variant;
    m_jw_es_code_change = is_sample() && (device == k_first_base_device || device == k_second_base_device);
    m_wjwp5_rev_a = is_sample() && base_device == k_second_base_device;
}

// port_type goes in and out: it is either replaced by DB_MAX_INPUT_PORT_TYPE or left as the caller
// set it.
void ASMJW_WJW_MODEL::translate_rx_pcs_pma_atom(CDB_ATOM_NODE* atom, bool flag, DB_INPUT_PORT_TYPE& port_type) const
{
    bool pma_direct = false;
    // The read itself is the asserted expression, so the macro has to evaluate it in every build;
    // otherwise pma_direct would stay false.
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, k_pma_direct, &pma_direct), "Illegal HSSI atom state");
    // With flag false, an atom that is not PMA direct loses its port type and a PMA-direct one
    // keeps it; with flag true it is the other way round.
    if (pma_direct == flag)
        port_type = DB_MAX_INPUT_PORT_TYPE;
}

// Only returns the message; issuing it is left to the caller.
MSG_PTR asmjw_msg_WASMJW_ASMJW_PCIE_GEN2_X8_SIM()
{
    return WASMJW_ASMJW_PCIE_GEN2_X8_SIM();
}
