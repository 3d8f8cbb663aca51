// The transceivers of Obrel V: its networks and its model. Pendrow V shares the networks but the fractional-PLL one.
#include "comp/asmjw/asmjw_28nm_common.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_xn_sources[] = {BLOCK_PM_PMA3_BOT_TX_CGB, BLOCK_PM_PMA3_TOP_TX_CGB};
// Block types given by number; is_accepted compares an atom's block type with this list.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_h_sources[] = {static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(311),
                                                       static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(323)};

// On these devices the fractional PLLs of the right-hand blocks do not reach the transceivers.
bool lacks_right_fractional_plls(DEV_DEVICE_ENUM device)
{
    // The devices are picked by their position in the enumeration, so renumbering DEV_DEVICE_ENUM
    // would silently change the answer.
    const int number = static_cast<int>(device);
    return (number >= 54 && number <= 58) || number == 74 || number == 75;
}

// The filter that lay_out applies to each fractional PLL: 1 keeps it, 0 drops it. The chip model
// argument is ignored in favour of the static ASM_MODEL::s_chip_model, which must be set by then.
int keeps_fractional_pll(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY* ddb_proxy, uint32_t gid)
{
    const uint32_t block = asmjw_container_gid(gid, DEV_ELEMENT_PLL_BLOCK);
    // A PLL outside any PLL block is dropped here, before its block is used for the type and name
    // lookups.
    if (block == DEV_ILLEGAL_GLOBAL_ID)
        return 0;
    const ASMCC_HV_FF_PLL_TYPE type = ASM_MODEL::s_chip_model->get_ff_pll_type(block);
    if (type != ASMCC_HV_FF_PLL_FIRST && type != ASMCC_HV_FF_PLL_SECOND)
        return 0;
    // Both conditions must hold to drop the PLL. On device 56 a block with "pll_r" anywhere in its
    // name gives 0; on device 59 the same block gives 1.
    return lacks_right_fractional_plls(ddb_proxy->get_basic_info()->get_device_enum()) &&
                   ddb_proxy->get_die_info()->get_element_name(block).find("pll_r") != std::string::npos
               ? 0
               : 1;
}

} // namespace

void ASMJW_OBRELV_MODEL_XNCLK_NETWK::process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                                                  ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    route_atom(atom, chip_model, index, block_type, k_xn_sources);
}

void ASMJW_OBRELV_MODEL_HCLK_NETWK::process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL*, long index,
                                                 ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    // Atoms of other blocks leave here, before a source record is looked up for them.
    if (!is_accepted(index, block_type, k_h_sources))
        return;
    // Every source is its channel.
    SOURCE source;
    source.record = source_record(atom, m_pma);
    source.row = source.record->row;
    route_atom(atom, source);
}

void ASMJW_OBRELV_MODEL_FFPLL_CLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL* chip_model,
                                                      const ASM_DDB_PROXY* ddb_proxy)
{
    lay_out(chip_model, ddb_proxy, keeps_fractional_pll, PLL_ROWS::SAME);
}

template <class FFPLL_CLK_NETWK>
ASMJW_OBRELV_FAMILY_MODEL<FFPLL_CLK_NETWK>::ASMJW_OBRELV_FAMILY_MODEL()
{
    // The model registers before its layouts exist, so code that finds it through the registration
    // must not use them until this constructor has finished.
    ASM_MODEL::register_jw_model(this);
    // The bundle is a temporary, built again with the same four networks in each of the three
    // methods; the order of the members in the braces matters.
    ASMJW_28NM_NETWORKS{m_xnclk_netwk, m_hclk_netwk, m_ffpll_clk_netwk, m_iqtxrxclk_netwk}.init_layouts();
    lay_out_channels(m_pma_channel_rclayout, m_pcs_channel_rclayout);
}

template <class FFPLL_CLK_NETWK>
void ASMJW_OBRELV_FAMILY_MODEL<FFPLL_CLK_NETWK>::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    ASMJW_28NM_NETWORKS{m_xnclk_netwk, m_hclk_netwk, m_ffpll_clk_netwk, m_iqtxrxclk_netwk}.process_atom(atom);
    process_refclk_dividers_driven_by_io(atom);
}

template <class FFPLL_CLK_NETWK>
void ASMJW_OBRELV_FAMILY_MODEL<FFPLL_CLK_NETWK>::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    ASMJW_28NM_NETWORKS{m_xnclk_netwk, m_hclk_netwk, m_ffpll_clk_netwk, m_iqtxrxclk_netwk}.process_end_of_phase();
}

// The member bodies are visible in this source file alone, so other files can link only to the
// instantiations made here. A further family needs its own line.
template class ASMJW_OBRELV_FAMILY_MODEL<ASMJW_OBRELV_MODEL_FFPLL_CLK_NETWK>;
template class ASMJW_OBRELV_FAMILY_MODEL<ASMJW_PENDROWV_MODEL_FFPLL_CLK_NETWK>;
