/*
 * Holds 28-nm clock network and base model bodies that do not return: each ends in one of two
 * errors. illegal_function_call marks an operation as illegal at this level, while
 * needs_family_model reports that its work belongs to a family model and names the operation.
 * Building the base model ends the same way, because its constructor goes straight to
 * populate_hssi_element_gids.
 */
#include "comp/h/asmjw_28nm_export.h"
#include "platform/base/internal_error.h"

namespace {

// A body that only a family's network or model has.
[[noreturn]] void illegal_function_call()
{
    // Since this helper is noreturn, bodies with a result type can call it and have no return
    // statement.
    INTERNAL_ERROR("Illegal function call");
}

// The work of the layouts and networks belongs to the 28-nm family models, which are not built yet.
[[noreturn]] void needs_family_model(std::string_view operation)
{
    // The operation is put in brackets after a fixed text: init_layouts of the XN network reports
    // "the 28-nm transceiver family models (laying out the XN clock network)". Callers therefore
    // pass a phrase that reads well there.
    not_yet_supported(fmt::format("the 28-nm transceiver family models ({})", operation));
}

} // namespace

// Handling an atom is illegal here, while the layouts and sides of the same network report a
// missing family model. The two errors should stay distinct, as they tell the reader different
// things.
void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::process_atom(CDB_ATOM_NODE*, const ASMCC_CHIP_MODEL*, long,
                                                     ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY*)
{
    needs_family_model("laying out the XN clock network");
}

void ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::init_sides(unsigned long, unsigned long)
{
    needs_family_model("the sides of the XN clock network");
}

void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::process_atom(CDB_ATOM_NODE*, const ASMCC_CHIP_MODEL*, long,
                                                    ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    illegal_function_call();
}

// Unlike process_atom of this network, the end of the phase counts as work for a family model.
void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::process_end_of_phase()
{
    needs_family_model("the routes of the H clock network");
}

void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY*)
{
    needs_family_model("laying out the H clock network");
}

// The triplet passed in is left as it was, since control does not come back to the caller.
void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::init_triplet(TRIPLET_t&) const
{
    needs_family_model("a triplet of the H clock network");
}

void ASMJW_28NM_BASE_MODEL_HCLK_NETWK::init_sides(unsigned long, unsigned long)
{
    needs_family_model("the sides of the H clock network");
}

// Here the roles are swapped compared with the XN and H networks: atoms are left to a family
// model, and init_layouts is the illegal call.
void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::process_atom(CDB_ATOM_NODE*, const ASM_DDB_PROXY*, const ASMCC_CHIP_MODEL*,
                                                         const ASMDB_DIE*, long, ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    needs_family_model("the fractional-PLL clock network");
}

void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::process_end_of_phase()
{
    needs_family_model("the routes of the fractional-PLL clock network");
}

void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY*)
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::init_sides(unsigned long, unsigned long)
{
    needs_family_model("the sides of the fractional-PLL clock network");
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::process_atom(CDB_ATOM_NODE*, const ASM_DDB_PROXY*, const ASMCC_CHIP_MODEL*,
                                                         const ASMDB_DIE*, long, ASMDB_ARCH_GROUP_BLOCK_TYPE)
{
    illegal_function_call();
}

// The end of the phase is illegal for this network, though end_routes below names its routes as
// work for a family model.
void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::process_end_of_phase()
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::init_layouts(const ASMCC_CHIP_MODEL*, const ASM_DDB_PROXY*)
{
    needs_family_model("laying out the IQ transmit and receive clock network");
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::set_side_state(std::vector<TRIPLET_t>&, int, int, SEL_MUX_t, int, int,
                                                           DST_PATH_t, int)
{
    illegal_function_call();
}

// No port is returned as a default, so a caller cannot mistake a placeholder for a real source.
// The same holds for the three lookups that follow.
DB_OUTPUT_PORT_TYPE ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_src_oport(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

DB_INPUT_PORT_TYPE ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_dst_iport(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::SEL_MUX_t
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_src_sel(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::DST_PATH_t
ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::get_iqtxrxclk_dst_mux(CDB_ATOM_NODE*)
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::init_sides(unsigned long, unsigned long)
{
    needs_family_model("the sides of the IQ transmit and receive clock network");
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::end_routes(std::vector<TRIPLET_t>&)
{
    needs_family_model("the routes of the IQ transmit and receive clock network");
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::verify_side(int)
{
    illegal_function_call();
}

// Checking the selectors is an illegal call, whereas fixup_ab_sel, which may change them, is
// reported as a family model's work.
void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::verify_ab_sel(int, int, int, SEL_MUX_t, SEL_MUX_t)
{
    illegal_function_call();
}

void ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::fixup_ab_sel(SEL_MUX_t&, SEL_MUX_t&)
{
    needs_family_model("the a and b selectors of the IQ transmit and receive clock network");
}

ASMJW_28NM_BASE_MODEL::ASMJW_28NM_BASE_MODEL()
{
    // This first call already ends in the error, so the second is not reached and no base model
    // comes into being.
    populate_hssi_element_gids(DEV_ELEMENT_HSSI_PMA_RX_BUF, m_channel_rx_buf_gid_map, m_rx_pin_refclk_rx_buf_gids);
    populate_hssi_element_gids(DEV_ELEMENT_HSSI_PMA_TX_CGB, m_channel_tx_cgb_gid_map, m_rx_pin_refclk_tx_cgb_gids);
}

ASMJW_HALVERNV_MODEL* ASMJW_28NM_BASE_MODEL::get_halvernv_model()
{
    illegal_function_call();
}

ASMJW_OBRELV_MODEL* ASMJW_28NM_BASE_MODEL::get_obrelv_model()
{
    illegal_function_call();
}

// Neither the map nor the list is touched before the error is raised.
void ASMJW_28NM_BASE_MODEL::populate_hssi_element_gids(DEV_ELEMENT_ENUM, GID_MAP&, std::vector<uint32_t>&)
{
    needs_family_model("the channels of the receiver buffers and transmitter clock generators");
}
