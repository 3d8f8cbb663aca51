/*
 * Checks, within the test's own process, how a debug flow turns its argument list into options,
 * how the server makes flows by name, and how asmdbg_run_debug_flow picks the flow to run. Options
 * are parsed while a flow is constructed, so a flow whose run() does nothing is enough to look at
 * them.
 */
#include "comp/asmdbg/asmdbg.h"
#include "support/base/test_support.h"

namespace {

using testing::ElementsAre;
using testing::Key;

struct RECORDING_FLOW : ASMDBG_DEBUG_FLOW {
    using ASMDBG_DEBUG_FLOW::ASMDBG_DEBUG_FLOW;
    void run() override {}
};

TEST(Options, NamesStartWithAMinusAndNegativeNumbersAreValues)
{
    // A minus before a digit makes a value, so "-2" belongs to "offset". The empty string and the
    // null after it add neither an option nor a value.
    std::vector<const char*> arguments = {"-fit", "-ffit", "-seed", "3", "-offset", "-2", "", nullptr};
    const RECORDING_FLOW flow(arguments);
    EXPECT_THAT(flow.options(), ElementsAre(Key("ffit"), Key("fit"), Key("offset"), Key("seed")));
    EXPECT_THAT(flow.options().at("offset"), ElementsAre(testing::StrEq("-2")));
    EXPECT_THAT(flow.options().at("seed"), ElementsAre(testing::StrEq("3")));
    EXPECT_TRUE(flow.has_option("fit"));
    // Options are kept and asked for without their minus.
    EXPECT_FALSE(flow.has_option("-fit"));
}

TEST(Options, AnOptionGivenTwiceStartsOver)
{
    // The second "-seed" drops the "3" gathered by the first, rather than adding to it.
    std::vector<const char*> arguments = {"-seed", "3", "-seed"};
    EXPECT_TRUE(RECORDING_FLOW(arguments).options().at("seed").empty());
}

TEST(Options, AValueBeforeAnyOptionIsAnInternalError)
{
    const struct {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"3"}, "Value \"3\" is not associated with any option/argument (did you forget the \"-\" ? )"},
        {{"-2"}, "Value \"-2\" is not associated with any option/argument"},
        {{"-"}, "Unvalid Option \"-\""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> arguments = c.arguments;
        EXPECT_INTERNAL_ERROR(RECORDING_FLOW{arguments}, "ASMDBG", c.error);
    }
}

TEST(FlowServer, BothNamesOfAFlowMakeOneKind)
{
    ASMDBG_DEBUG_FLOW_SERVER& server = ASMDBG_DEBUG_FLOW_SERVER::get_instance();
    std::vector<const char*> none;
    // The alias and the class name must give the same dynamic type; an unknown name gives null
    // instead of an error.
    for (const char* name : {"fit_dump", "ASMDBG_FIT_DUMP_FLOW"})
        EXPECT_NE(dynamic_cast<ASMDBG_FIT_DUMP_FLOW*>(server.create_flow(name, none).get()), nullptr) << name;
    for (const char* name : {"custom", "ASMDBG_CUSTOM_DEBUG_FLOW"})
        EXPECT_NE(dynamic_cast<ASMDBG_CUSTOM_DEBUG_FLOW*>(server.create_flow(name, none).get()), nullptr) << name;
    EXPECT_EQ(server.create_flow("dump", none), nullptr);
    EXPECT_FALSE(server.register_alias("dump", "d"));
}

TEST(RunDebugFlow, TheNameIsTakenFromTheListAndAnUnknownOneIsAnInternalError)
{
    std::vector<const char*> arguments = {"custom"};
    asmdbg_run_debug_flow(&arguments);
    // The name is taken off the list, so that only the flow's own arguments remain.
    EXPECT_TRUE(arguments.empty());
    // The start of a known name, here of "fit_dump", is not accepted for it.
    std::vector<const char*> unknown = {"fit"};
    EXPECT_INTERNAL_ERROR(asmdbg_run_debug_flow(&unknown), "ASMDBG",
                          "Could not find a debug flow with the name \"fit\"");
    std::vector<const char*> empty;
    EXPECT_INTERNAL_ERROR(asmdbg_run_debug_flow(&empty), "ASMDBG", "Missing the name of the debug flow to run !");
}

} // namespace
