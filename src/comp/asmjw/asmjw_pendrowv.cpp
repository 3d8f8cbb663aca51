// The transceivers of Pendrow V: the Obrel V networks, but for the fractional PLLs that reach its transceivers.
#include "comp/asmjw/asmjw_28nm_common.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"

namespace {

// On these devices the PLLs of the first left-hand block serve the transceivers whatever their position.
bool has_left_transceiver_plls(DEV_DEVICE_ENUM device)
{
    return static_cast<int>(device) == 153 || static_cast<int>(device) == 154;
}

int keeps_fractional_pll(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY* ddb_proxy, uint32_t gid)
{
    const uint32_t block = asmjw_container_gid(gid, DEV_ELEMENT_PLL_BLOCK);
    if (block == DEV_ILLEGAL_GLOBAL_ID)
        return 0;
    if (has_left_transceiver_plls(ddb_proxy->get_basic_info()->get_device_enum()) &&
        ddb_proxy->get_die_info()->get_element_name(block).find("pll_l0") != std::string::npos)
        return 1;
    return ASM_MODEL::s_chip_model->get_ff_pll_type(block) == ASMCC_HV_FF_PLL_SECOND ? 1 : 0;
}

} // namespace

void ASMJW_PENDROWV_MODEL_FFPLL_CLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL* chip_model,
                                                        const ASM_DDB_PROXY* ddb_proxy)
{
    lay_out(chip_model, ddb_proxy, keeps_fractional_pll, PLL_ROWS::SAME);
}
