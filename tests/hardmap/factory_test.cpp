/*
 * Checks which arch group types the plug-in's factory serves and what it returns for them: a
 * writer derived from the plug-in's base, a bare object that merely claims the type, or null.
 * Groups are added before the assembly starts, and the factory is then called on them directly,
 * without a run.
 */
#include "comp/asmdd/asmdd_factory.h"
#include "hardmap/hardmap_bench.h"

#include <memory>

namespace {

TEST(Factory, ServesTheTypesOfItsTable)
{
    // Counted per kind from the table itself, so a type moved to another kind shows even when the
    // total stays the same.
    std::map<ASMDD_WRITER_KIND, int> counts;
    for (const auto& [type, entry] : asmdd_factory_entries())
        ++counts[entry.kind];
    EXPECT_EQ(asmdd_factory_entries().size(), 1054u);
    EXPECT_EQ(counts[ASMDD_WRITER_KIND::PLL_MAPPER], 79);
    EXPECT_EQ(counts[ASMDD_WRITER_KIND::CLAIM], 37);
}

TEST(Factory, AnswersNothingForTypesThatItDoesNotServe)
{
    PLL_BENCH bench;
    // Each type gets a real group in the database, so null is the factory's answer to the type and
    // not the lack of a group.
    for (const int32_t type : {3155, 3157, 3338, 3427, 3439, 3489, 3525, 3653, 3909, 4441, 4473, 4475})
        bench.assembly.add_group(arch_group_type(type), BLOCK_FRACTIONAL_PLL);
    bench.assembly.start();
    for (const int32_t type : {3155, 3157, 3338, 3427, 3439, 3489, 3525, 3653, 3909, 4441, 4473, 4475})
        EXPECT_EQ(ASMDD_ARCH_GROUP::asmdd_search_for_arch_groups(&bench.assembly.group(arch_group_type(type))), nullptr)
            << type;
}

TEST(Factory, ClaimsSomeTypesWithoutWritingThem)
{
    PLL_BENCH bench;
    bench.assembly.add_group(arch_group_type(3156), BLOCK_FRACTIONAL_PLL);
    bench.assembly.start();
    const ASMDB_ARCH_GROUP_BASE& group = bench.assembly.group(arch_group_type(3156));
    // The caller owns what the factory returns, and each call makes an object of its own.
    const std::unique_ptr<ASM_ARCH_GROUP> first(ASMDD_ARCH_GROUP::asmdd_search_for_arch_groups(&group));
    const std::unique_ptr<ASM_ARCH_GROUP> second(ASMDD_ARCH_GROUP::asmdd_search_for_arch_groups(&group));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(dynamic_cast<ASMDD_ARCH_GROUP*>(first.get()), nullptr);
    // The sum covers the four phases, none of which a claimed type asks for.
    EXPECT_EQ(first->query_beginning_of_phase() + first->query_atom() + first->query_routing_element() +
                  first->query_end_of_phase(),
              0);
}

// Every served type makes an object; the hard-block writers derive from the plug-in's base.
TEST(Factory, BuildsAWriterForEveryTypeThatItServes)
{
    PLL_BENCH bench;
    // All groups name the PLL block, whatever block the type belongs to: making a writer does not
    // depend on it.
    for (const auto& [type, entry] : asmdd_factory_entries())
        bench.assembly.add_group(arch_group_type(type), BLOCK_FRACTIONAL_PLL);
    bench.assembly.start();
    for (const auto& [type, entry] : asmdd_factory_entries()) {
        const std::unique_ptr<ASM_ARCH_GROUP> writer(
            ASMDD_ARCH_GROUP::asmdd_search_for_arch_groups(&bench.assembly.group(arch_group_type(type))));
        ASSERT_NE(writer, nullptr) << type;
        EXPECT_EQ(dynamic_cast<ASMDD_ARCH_GROUP*>(writer.get()) != nullptr, entry.kind != ASMDD_WRITER_KIND::CLAIM)
            << type;
        EXPECT_EQ(writer->query_atom(), entry.kind == ASMDD_WRITER_KIND::CLAIM ? 0 : 1) << type;
    }
}

} // namespace
