// The links of a carry chain through the tools: a chain input comes from the output of its chain or a constant, and a
// chain output feeds only the chain.

#include "flows/demo_fixture.h"

using testing::HasSubstr;

namespace {

struct ChainLink : testing::Test, DEMO {};

TEST_F(ChainLink, ThatNoWireCanCarryIsAnErrorOfTheMapOrTheFitAndAConstantCompiles)
{
    const std::string chained_input = R"("cin": "phase|carry[0]")";
    const std::string register_input = R"("inputs": {"d": "phase|next[0]")";
    const struct {
        std::string old_text, new_text, error; // no error: it compiles
    } cases[] = {
        {chained_input, R"("cin": "phase|next[0]")",
         "Error: demo.atoms.json: atom \"counter:phase|next[1]\": input cin must come from the cout of another atom, "
         "or be a constant, but net \"phase|next[0]\" is a combout"},
        {chained_input, R"("cin": "phase|q[0]")", "but net \"phase|q[0]\" is a q"},
        {register_input, R"("inputs": {"d": "phase|carry[0]")",
         "Error: Can't route the design: port cout of node \"counter:phase|next[0]\" can't be connected to port d of "
         "node \"counter:phase|q[0]\""},
        {chained_input, R"("cin": 1)", ""},
    };
    const std::string sound = read_text_file("demo.atoms.json");
    for (const auto& [old_text, new_text, error] : cases) {
        SCOPED_TRACE(new_text);
        edit("demo.atoms.json", old_text, new_text);
        const PROGRAM_RESULT result = compile();
        if (error.empty()) {
            EXPECT_EQ(result.status, 0) << result.output;
        } else {
            EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
            EXPECT_THAT(result.output, HasSubstr(error));
        }
        write_text_file("demo.atoms.json", sound);
    }
}

} // namespace
