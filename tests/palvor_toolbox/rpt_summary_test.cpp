#include "platform/device/dev_catalog.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "platform/toolbox/cut_rpt_summary.h"
#include "platform/toolbox/cut_rpt_utility.h"
#include "platform/toolbox/cut_util.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"
#include "support/report/report_support.h"

#include <limits>
#include <random>

namespace {

// What the summary gives of the resources of the part that the compile is for.
std::vector<std::string> summarize(TEST_COMPILE& compile)
{
    cut_rpt_update_summary(compile.facade(), CUT_SUMMARY_SYNTHESIS, CUT_STATUS_SUCCESSFUL);
    const RDB_OBJECT* summary = find_panel(compile.report_folder(), std::string(RDB_TECHNOLOGY_MAPPER) + " Summary");
    std::vector<std::string> values;
    for (const char* label : {"Total pins", "Total memory bits", "Total DSP elements"})
        values.push_back(value_of(summary, label));
    return values;
}

} // namespace

// The catalogue lists what a part offers, so that a summary needs no derived device: every part of every family.
TEST(Summary, TheCatalogueListsWhatEveryDerivedPartOffers)
{
    for (const auto& [part, record] : DEV_CATALOG::get().get_parts()) {
        if (!record.make_device)
            continue;
        ASSERT_TRUE(DMGR_UTILITY::create_device(part));
        const DEV_DEVICE_RECORD& die = DEV_CATALOG::get().get_device(record.device);
        EXPECT_EQ(record.io_count, CUT_RPT_UTILITY::get_user_pins_available()) << record.name;
        EXPECT_EQ(die.memory_bits, CUT_RPT_UTILITY::get_ram_bits_available()) << record.name;
        EXPECT_EQ(die.dsp_element_count, CUT_RPT_UTILITY::get_dsp_mac_elements_available()) << record.name;
    }
}

// A device that was only chosen stays so: the summary takes what the part offers from the catalogue.
TEST(Summary, GivesWhatAChosenPartOffersWithoutDerivingIt)
{
    ASSERT_TRUE(DMGR_UTILITY::choose_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    TEST_COMPILE compile;
    const std::vector<std::string> listed = summarize(compile);
    EXPECT_EQ(DMGR_UTILITY::get_derived_device(), nullptr);
    EXPECT_EQ(listed, (std::vector<std::string>{"0 / 46", "0 / 36864", "0 / 16"}));

    ASSERT_NE(DMGR_UTILITY::get_current_device(), nullptr);
    EXPECT_EQ(summarize(compile), listed);
}

// The rows are counted together in one pass over the netlist, and each gives what its own count of the netlist gives.
TEST(Summary, CountsWhatTheNetlistUses)
{
    ASSERT_TRUE(DMGR_UTILITY::choose_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    TEST_COMPILE compile;
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* in = design.input_pin("in").signal;
    for (int lut = 0; lut < 3; ++lut)
        design.ff(fmt::format("reg{}", lut), design.out(design.lut(fmt::format("lut{}", lut), {in})));
    design.lut("unregistered", {in});
    design.ram("memory", 2, 4);
    design.multiplier("product");
    design.output_pin("out", in);

    cut_rpt_update_summary(compile.facade(), CUT_SUMMARY_SYNTHESIS, CUT_STATUS_SUCCESSFUL);
    const RDB_OBJECT* summary = find_panel(compile.report_folder(), std::string(RDB_TECHNOLOGY_MAPPER) + " Summary");
    const auto used = [&](const char* label) {
        return value_of(summary, label).substr(0, value_of(summary, label).find(' '));
    };
    const CDB_ATOM_NETLIST* netlist = design.netlist();
    EXPECT_EQ(used("Total combinational functions"), "4");
    EXPECT_EQ(used("Total registers"), "3");
    EXPECT_EQ(used("Total pins"), "2");
    EXPECT_EQ(used("Total memory bits"), std::to_string(CUT_RPT_UTILITY::get_ram_bits_used(netlist)));
    EXPECT_EQ(used("Total DSP elements"), std::to_string(CUT_RPT_UTILITY::get_dsp_mac_elements_used(netlist)));
    EXPECT_NE(used("Total memory bits"), "0");
    EXPECT_NE(used("Total DSP elements"), "0");
}

// The reports count pins, memories and DSP blocks among the atoms besides the logic, which must give what the whole
// netlist gives.
TEST(Summary, TheAtomsBesidesTheLogicCountAsTheWholeNetlist)
{
    ASSERT_TRUE(DMGR_UTILITY::choose_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    TEST_COMPILE compile;
    const TEST_NETLIST design(compile.cap());
    CDB_ATOM_OTERM* in = design.input_pin("in").signal;
    design.ff("reg", design.out(design.lut("lut", {in})));
    design.ram("memory", 2, 4);
    design.ram("wider", 3, 8);
    design.multiplier("product");
    design.output_pin("out", in);
    const CDB_ATOM_NETLIST* netlist = design.netlist();
    std::vector<const CDB_ATOM_NODE*> atoms;
    for (const CDB_ATOM_NODE* atom : netlist->nodes())
        if (!CUT_UTIL::is_logic_or_register(atom))
            atoms.push_back(atom);

    using UTILITY = CUT_RPT_UTILITY;
    EXPECT_EQ(UTILITY::get_user_pins_used(atoms), 2);
    EXPECT_EQ(UTILITY::get_user_pins_used(atoms), UTILITY::get_user_pins_used(netlist));
    EXPECT_GT(UTILITY::get_ram_bits_used(atoms), 0);
    EXPECT_EQ(UTILITY::get_ram_bits_used(atoms), UTILITY::get_ram_bits_used(netlist));
    EXPECT_EQ(UTILITY::get_lutram_bits_used(atoms), UTILITY::get_lutram_bits_used(netlist));
    EXPECT_EQ(UTILITY::get_memory_block_counts(atoms), UTILITY::get_memory_block_counts(netlist));
    EXPECT_GT(UTILITY::get_dsp_mac_elements_used(atoms), 0);
    EXPECT_EQ(UTILITY::get_dsp_mac_elements_used(atoms), UTILITY::get_dsp_mac_elements_used(netlist));
}

// Many slots are counted into order by their module and half and then by their LAB, and few are compared: either way
// the order is that of a stable sort, with negative numbers first, whatever range the numbers span.
TEST(LogicSlots, ComeInTheOrderOfAStableSortHoweverManyThereAre)
{
    constexpr int k_least = std::numeric_limits<int>::min();
    constexpr int k_most = std::numeric_limits<int>::max();
    struct CASE {
        int count;
        std::pair<int, int> rows; // a LAB lies in a row, `pitch` apart, at up to `spread` beyond its start
        int pitch;
        int spread;
        std::pair<int, int> modules;
        std::pair<int, int> halves;
    };
    const CASE cases[] = {
        {100, {-3, 2}, 70001, 1999, {0, 9}, {0, 1}},
        {70000, {-3, 2}, 70001, 1999, {0, 9}, {0, 1}},
        {3000, {k_least, k_most}, 1, 0, {k_least, k_most}, {k_least, k_most}},
        {5000, {-30000, 30000}, 70001, 1999, {-2, 2}, {0, 0}},
        {2000, {5, 5}, 1, 0, {k_least, k_most}, {k_least, k_most}}, // one LAB
    };
    std::mt19937 random(7);
    for (const CASE& each : cases) {
        std::vector<std::pair<CUT_RPT_LOGIC_SLOT, int>> items;
        const auto draw = [&](std::pair<int, int> range) {
            return std::uniform_int_distribution(range.first, range.second)(random);
        };
        for (int item = 0; item < each.count; ++item) {
            // Most LABs hold a few items, one holds many.
            const int lab = item % 10 == 0 ? 5 : draw(each.rows) * each.pitch + draw({0, each.spread});
            items.push_back({{lab, draw(each.modules), draw(each.halves)}, item});
        }
        std::vector<std::pair<CUT_RPT_LOGIC_SLOT, int>> expected = items;
        std::ranges::stable_sort(expected, std::less(), &std::pair<CUT_RPT_LOGIC_SLOT, int>::first);
        cut_rpt_stable_sort_by_slot(items, &std::pair<CUT_RPT_LOGIC_SLOT, int>::first);
        EXPECT_EQ(items, expected) << each.count;
    }
}

// While a memo stands, the panels that ask for a netlist's best locations share one finding of them, until the netlist
// is edited or they are asked for with another answer of whether it is placed; without a memo each ask finds them.
TEST(LogicSlots, AMemoKeepsTheBestLocationsOfANetlistUntilItIsEdited)
{
    TEST_NETLIST design;
    const CDB_ATOM_NODE* first = design.lut("first");
    const CDB_ATOM_NETLIST* netlist = design.netlist();
    const auto best = [&](bool is_placed) { return CUT_RPT_ATOM_LOCATIONS_MEMO::best_locations(netlist, is_placed); };
    EXPECT_NE(best(false), best(false));
    EXPECT_TRUE(best(false)->get_slot(first).has_value());

    const CUT_RPT_ATOM_LOCATIONS_MEMO memo;
    const auto kept = best(false);
    EXPECT_EQ(best(false), kept);
    EXPECT_NE(best(true), kept) << "the placement gives other locations than the estimate";
    const auto placed = best(true);
    EXPECT_EQ(best(true), placed);
    {
        const CUT_RPT_ATOM_LOCATIONS_MEMO inner;
        EXPECT_NE(best(true), placed) << "an inner memo keeps its own";
    }
    EXPECT_EQ(best(true), placed) << "the outer memo answers again";

    const CDB_ATOM_NODE* edit = design.lut("edit");
    const auto after_edit = best(true);
    EXPECT_NE(after_edit, placed);
    EXPECT_EQ(best(true), after_edit);
    EXPECT_TRUE(best(false)->get_slot(edit).has_value());
}

// Under a memo the logic of a netlist is found once and that of each part picked from it: every part counts as it
// counts alone, in the part's order too, which decides which of a place's registers is the primary one.
TEST(LogicSlots, APartCountsUnderAMemoAsItCountsAlone)
{
    ASSERT_TRUE(DMGR_UTILITY::choose_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    TEST_NETLIST design;
    CDB_ATOM_NODE* regs[4];
    CDB_ATOM_NODE* luts[3];
    for (int index = 0; index < 4; ++index)
        regs[index] = design.ff(fmt::format("reg{}", index));
    for (int index = 0; index < 3; ++index)
        luts[index] = design.lut(fmt::format("lut{}", index));
    regs[1]->set(CGA_BOOL_SECONDARY_REGISTER, false); // kept as primary, whichever comes first in its place
    // Two registers share each place; a LUT shares the first, another LAB holds two LUTs.
    CUT_RPT_ATOM_LOCATIONS::SLOTS_BY_ATOM_ID slots = {{regs[0]->get_id(), {1, 0, 0}}, {regs[1]->get_id(), {1, 0, 0}},
                                                      {regs[2]->get_id(), {1, 1, 0}}, {regs[3]->get_id(), {1, 1, 0}},
                                                      {luts[0]->get_id(), {1, 0, 0}}, {luts[1]->get_id(), {2, 0, 0}},
                                                      {luts[2]->get_id(), {2, 1, 0}}};
    CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(std::move(slots), false);

    const CDB_ATOM_NETLIST* netlist = design.netlist();
    using ATOMS = std::vector<const CDB_ATOM_NODE*>;
    const std::pair<const char*, ATOMS> parts[] = {
        {"in order", {regs[0], regs[1], luts[0], luts[1]}},
        {"reversed", {luts[1], luts[0], regs[1], regs[0]}},
        {"twice", {regs[0], regs[0], regs[1]}},
        {"the rest", {regs[2], regs[3], luts[2]}},
        {"none", {}},
    };
    using COUNTS = std::array<int, 8>;
    const auto counts_of = [](const CUT_RPT_ALE_COUNT& count) {
        return COUNTS{count.get_half_ale_count(),
                      count.get_comb_only_half_ale_count(),
                      count.get_reg_only_half_ale_count(),
                      count.get_comb_with_reg_half_ale_count(),
                      count.get_ale_count(),
                      count.get_logic_lab_count(),
                      count.get_primary_register_count(),
                      count.get_secondary_register_count()};
    };
    const auto count_all = [&] {
        std::vector<COUNTS> counts;
        const auto locations = CUT_RPT_ATOM_LOCATIONS_MEMO::best_locations(netlist, false);
        CUT_RPT_ALE_COUNT count;
        count.update_ale_counts_from_placement(netlist, *locations);
        counts.push_back(counts_of(count));
        for (const auto& [name, atoms] : parts) {
            count.update_ale_counts_from_placement(atoms, *locations);
            counts.push_back(counts_of(count));
        }
        return counts;
    };
    const std::vector<COUNTS> alone = count_all();
    std::vector<COUNTS> under_memo;
    {
        const CUT_RPT_ATOM_LOCATIONS_MEMO memo;
        under_memo = count_all();
    }
    CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations({}, false);

    EXPECT_EQ(alone[0], (COUNTS{4, 2, 1, 1, 4, 2, 3, 1})) << "the whole netlist";
    EXPECT_NE(alone[1], alone[2]) << "the order of a place's registers counts";
    for (std::size_t part = 0; part < std::size(parts); ++part)
        EXPECT_EQ(under_memo[part + 1], alone[part + 1]) << parts[part].first;
    EXPECT_EQ(under_memo[0], alone[0]);
}

// A half is counted by all that it holds, and so is the module that holds it and the LAB that holds the module: a
// module whose halves hold a register and a LUT apart holds both. On this family a register's primary place is its
// module's first half, so a register in the second half shares it with one in the first, which comes first.
TEST(LogicSlots, HalvesModulesAndLabsAreEachCountedByAllThatTheyHold)
{
    ASSERT_TRUE(DMGR_UTILITY::choose_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    TEST_NETLIST design;
    const CDB_ATOM_NODE* first_reg = design.ff("first_reg");
    const CDB_ATOM_NODE* second_lut = design.lut("second_lut");
    const CDB_ATOM_NODE* second_reg = design.ff("second_reg");
    const CDB_ATOM_NODE* paired_lut = design.lut("paired_lut");
    const CDB_ATOM_NODE* paired_reg = design.ff("paired_reg");
    const CDB_ATOM_NODE* lone_lut = design.lut("lone_lut");
    CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations({{first_reg->get_id(), {1, 0, 0}},
                                                             {second_lut->get_id(), {1, 0, 1}},
                                                             {second_reg->get_id(), {1, 0, 1}},
                                                             {paired_lut->get_id(), {1, 1, 0}},
                                                             {paired_reg->get_id(), {1, 1, 0}},
                                                             {lone_lut->get_id(), {2, 0, 0}}},
                                                            false);

    using COUNTS = std::array<int, 8>;
    const auto count = [&] {
        const auto locations = CUT_RPT_ATOM_LOCATIONS_MEMO::best_locations(design.netlist(), false);
        CUT_RPT_ALE_COUNT ales;
        ales.update_ale_counts_from_placement(design.netlist(), *locations);
        return COUNTS{ales.get_half_ale_count(),          ales.get_comb_only_half_ale_count(),
                      ales.get_reg_only_half_ale_count(), ales.get_comb_with_reg_half_ale_count(),
                      ales.get_ales().comb_with_reg,      ales.get_ale_count(),
                      ales.get_logic_lab_count(),         ales.get_secondary_register_count()};
    };
    const COUNTS alone = count();
    COUNTS under_memo{};
    {
        const CUT_RPT_ATOM_LOCATIONS_MEMO memo;
        under_memo = count();
    }
    CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations({}, false);

    EXPECT_EQ(alone, (COUNTS{4, 1, 1, 2, 2, 3, 2, 1}));
    EXPECT_EQ(under_memo, alone);
}

// The plain counts of a part of a netlist pick what each atom adds from the count of the whole netlist while a memo
// stands; an atom of another netlist counts as itself, and once the netlist is edited every atom is read again.
TEST(LogicCounts, APartCountsUnderAMemoAsItCountsAlone)
{
    ASSERT_TRUE(DMGR_UTILITY::choose_device(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")));
    TEST_NETLIST design;
    CDB_ATOM_OTERM* in = design.input_pin("in").signal;
    CDB_ATOM_NODE* narrow = design.lut("narrow", {in});
    CDB_ATOM_NODE* wide = design.lut("wide", {in, in, in, in});
    CDB_ATOM_NODE* reg = design.ff("reg", design.out(narrow));
    const TEST_NETLIST other;
    const CDB_ATOM_NODE* stranger = other.ff("stranger");

    using COUNTS = std::array<int, 5>;
    const auto counts_of = [](const CUT_RPT_ATOM_STATS& stats) {
        return COUNTS{stats.get_lut_count(), stats.get_nlut_count(1), stats.get_nlut_count(4),
                      stats.get_arithmetic_mode_lut_count(), stats.get_lab_dff_count()};
    };
    const auto count = [&](std::vector<const CDB_ATOM_NODE*> atoms) { return counts_of(CUT_RPT_ATOM_STATS(atoms)); };
    const CDB_ATOM_NETLIST* netlist = design.netlist();

    const CUT_RPT_ATOM_LOCATIONS_MEMO memo;
    EXPECT_EQ(counts_of(CUT_RPT_ATOM_STATS(netlist)), (COUNTS{2, 1, 1, 0, 1}));
    EXPECT_EQ(count({wide, reg}), (COUNTS{1, 0, 1, 0, 1}));
    EXPECT_EQ(count({stranger, narrow}), (COUNTS{1, 1, 0, 0, 1})) << "the stranger is a register";
    // A carry out that now drives a load makes the narrow LUT arithmetic.
    design.connect(design.out(narrow, DB_CARRY_OUT), wide, DB_CARRY_IN);
    EXPECT_EQ(count({narrow}), (COUNTS{1, 1, 0, 1, 0}));
}
