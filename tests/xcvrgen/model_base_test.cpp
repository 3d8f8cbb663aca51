#include "comp/h/asmjw_export.h"
#include "support/base/test_support.h"

#define EXPECT_ASMJW_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMJW", text)

namespace {

TEST(TransceiverModelInterface, OnlyAConcreteFamilyAnswers)
{
    ASMJW_MODEL_BASE model;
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
    EXPECT_EQ(model.query_atom() + model.query_end_of_phase() + model.query_beginning_of_phase() +
                  model.query_routing_element(),
              0);
}

} // namespace
