/*
 * Calls the model and network base classes directly, without a bench or a device, to pin down
 * which of their functions refuse and which have a harmless default. A refusal is an internal
 * error with a fixed text, so a family that forgets an override stops there instead of carrying on
 * with a made-up answer.
 */
#include "comp/h/asmjw_28nm_export.h"
#include "support/base/test_support.h"

// Fixes the subsystem, so an internal error raised by another one does not satisfy the check.
#define EXPECT_ASMJW_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMJW", text)

namespace {

TEST(TransceiverModelInterface, OnlyAConcreteFamilyAnswers)
{
    ASMJW_MODEL_BASE model;
    // Several of the calls fill in their results through references or pointers, so they need real
    // variables even though nothing is read back.
    long index = 0;
    ASMDB_ARCH_GROUP_BLOCK_TYPE type{};
    ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE mode{};
    DB_INPUT_PORT_TYPE input{};
    DB_OUTPUT_PORT_TYPE output{};
    bool flag = false;
    EXPECT_ASMJW_ERROR(model.get_wjw_model(), "Illegal function call");
    EXPECT_ASMJW_ERROR(model.get_28nm_base_model(), "Illegal function call");
    EXPECT_ASMJW_ERROR(model.get_index_and_type(nullptr, &index, &type), "Illegal function call");
    EXPECT_ASMJW_ERROR(model.convert_index(0, BLOCK_JW_TX, BLOCK_JW_RX), "Illegal function call");
    EXPECT_ASMJW_ERROR(model.get_block_gid_map(BLOCK_JW_TX), "Illegal function call");
    EXPECT_ASMJW_ERROR(model.get_channel_mode(nullptr, mode), "Illegal function call");
    EXPECT_ASMJW_ERROR(
        model.find_input_port_type(nullptr, BLOCK_JW_TX, ASMDB_AT_NO_TYPE, 0, 0, input, index, flag, flag, flag),
        "Illegal function call");
    EXPECT_ASMJW_ERROR(model.find_output_port_type(nullptr, BLOCK_JW_TX, ASMDB_AT_NO_TYPE, 0, 0, output, index),
                       "Illegal function call");
    // These four are answered by the base class itself, so a family may leave them out.
    EXPECT_EQ(model.query_atom() + model.query_end_of_phase() + model.query_beginning_of_phase() +
                  model.query_routing_element(),
              0);
}

TEST(TwentyEightNmScaffolding, AFreshLayoutHoldsNothing)
{
    const ASMJW_28NM_RCLAYOUT layout;
    EXPECT_EQ(layout.get_origin_type(), ASMJW_28NM_RCLAYOUT::TOP_LEFT);
    EXPECT_EQ(layout.get_num_rows() + layout.get_num_cols(), 0u);
    EXPECT_EQ(layout.get_element_type(), DEV_ELEMENT_ENUM{});
    // Equal iterators mean that a loop over a layout not yet filled runs zero times.
    EXPECT_EQ(layout.begin(), layout.end());
    EXPECT_EQ(layout.get_rclayout(0), nullptr);
}

TEST(TwentyEightNmScaffolding, NetworksLeaveTheirFamilyWorkToTheFamilies)
{
    // Rows 0 and 6 give bus 1 and row 1 gives bus 0, so neighbouring rows use different buses.
    EXPECT_EQ(ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::get_bus(0), 1u);
    EXPECT_EQ(ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::get_bus(1), 0u);
    EXPECT_EQ(ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::get_bus(6), 1u);
    ASMJW_28NM_BASE_MODEL_XNCLK_NETWK xn;
    // This network accepts the end of the phase even with no layouts set up, whereas the one below
    // refuses it.
    xn.process_end_of_phase();
    // A plain layout starts at TOP_LEFT, so the network must choose this origin itself.
    EXPECT_EQ(xn.get_pma().get_origin_type(), ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT);
    EXPECT_ASMJW_ERROR(xn.process_atom(nullptr, nullptr, 0, BLOCK_NO_TYPE), "Illegal function call");
    ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK iq;
    EXPECT_ASMJW_ERROR(iq.process_end_of_phase(), "Illegal function call");
    ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK fpll;
    EXPECT_ASMJW_ERROR(fpll.init_layouts(nullptr, nullptr), "Illegal function call");
}

} // namespace
