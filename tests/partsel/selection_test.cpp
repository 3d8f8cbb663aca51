/*
 * Checks which part is selected for a design, whether it is named by an assignment or chosen
 * automatically between a small and a large device. Much of the automatic choice rests on a table
 * of scenarios, each of which shapes the devices and fills the design with a given count of
 * something. One test runs the whole table at and just past both limits, and another combines
 * entries to see which shortage is reported. The remaining tests set up their own conditions, such
 * as switches, filters, I/O standards or an earlier fit. Many compare message numbers in order, so
 * a new or moved message shows up here.
 */
#include "comp/pks/pks_interface.h"
#include "partsel/part_selection.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/message_catalog.h"
#include "platform/base/regtest_values.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/toolbox/cut_pll_util.h"

using testing::HasSubstr;

namespace {

struct SELECTION : PART_SELECTION {
    using PART_SELECTION::PART_SELECTION;

    // Empty when no part is chosen.
    std::string choose(bool silent = false)
    {
        compile.assign(ACF_DEVICE, "auto");
        // The name is read only after a successful run, so that a part left on the chip entry by
        // an earlier run is not taken for a choice.
        return run(silent) ? chip().get_device_name() : "";
    }
};

// Makes the first pins of the device differential pairs.
void add_lvds_pairs(TEST_DEVICE& device, int count)
{
    device.element(DEV_ELEMENT_LVDS_RX, 100, "LVDS receiver");
    // Pair n takes pins 2n and 2n + 1, and only the even one carries the flags and the link to its
    // partner. The device must have 2 * count pins: 4 pairs use up the small device, 8 the large
    // one.
    for (int pair = 0; pair < count; ++pair) {
        DEV_PAD& pad = device.pad(device.ios()[2 * pair]);
        pad.set_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE);
        pad.set_bool_data(DEV_PAD_BOOL_IS_LVDS_RX);
        pad.set_int_data(DEV_PAD_INT_PARTNER_PAD_ID, device.ios()[2 * pair + 1].pad_id);
    }
}

// Each scenario gives the small device room for `fits_small` of something and the large one for `fits_large`.
struct SCENARIO {
    // Also the key by which a later test finds an entry, so the text must stay the same in both
    // places. A text that occurs twice would find the first entry.
    const char* error; // for one more than that
    // These are counts passed to `build`, not amounts of the resource: 20 cells of three blocks
    // each need 60 CLEs.
    int fits_small, fits_large;
    // A plain function pointer, so the lambdas in the table cannot capture anything. `build`
    // changes devices as well as the design and has to run before `choose`.
    void (*build)(SELECTION&, int count);
    DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL;
};

// The small device is passed over before it is full, here at 91 of 100 elements, while the large
// one may be filled to the last, 200 of 200. This is why `fits_small` is often less than the plain
// capacity.
const SCENARIO k_scenarios[] = {
    {"requires 201 Logic element resources -- too many to fit in 200", 90, 200,
     [](SELECTION& s, int count) { s.add(count, CDB_ATOM_DKN_LCELL_ENUM); }},
    {"requires 401 Logic element", 95, 400,
     [](SELECTION& s, int count) {
         // With packing on, the limits rise from 90 and 200 cells to 95 and 400, although the
         // devices are the same.
         s.compile.assign(ACF_REGISTER_PACKING, "NORMAL");
         s.add(count, CDB_ATOM_DKN_LCELL_ENUM);
     }},
    {"requires 17 I/O pin resources -- too many to fit in 16", 7, 16,
     [](SELECTION& s, int count) { s.add_pins(count); }},
    {"requires 19 I/O pin", 7, 18,
     [](SELECTION& s, int count) {
         // The dedicated inputs take pins too: 16 + 2 = 18 on the large device. The small one has
         // none and stays at 7.
         s.large.element(DEV_ELEMENT_DEDICATED_INPUT, 2);
         s.add_pins(count);
     }},
    {"requires 17 I/O pin", 5, 16,
     [](SELECTION& s, int count) {
         // The JTAG elements exist only on the small device, whose limit drops from 7 pins to 5.
         // The large one keeps all 16.
         s.compile.assign(ACF_JTAG_BOUNDARY_SCAN, "ON");
         s.small.element(DEV_ELEMENT_JTAG, 2);
         s.add_pins(count);
     }},
    {"too many RAM resources", 3, 6,
     [](SELECTION& s, int count) {
         // The small device gets 1 small and 2 large blocks, together 3, and the large device 2
         // and 4, together 6. Every block must be used to reach the limits, so the shallow
         // memories have to leave one large block for the deep one.
         s.on_both([](TEST_DEVICE& d, int size) {
             SELECTION::add_memory_blocks(d, DEV_ELEMENT_SMALL_EAB, size, 576);
             SELECTION::add_memory_blocks(d, DEV_ELEMENT_LARGE_EAB, 2 * size, 4608);
         });
         // The deep one can have only a large block, although it comes last.
         for (int i = 1; i <= count; ++i)
             s.design.ram(s.new_name(), i == count ? 9 : 5, 8);
     }},
    {"too many RAM resources", 2, 4,
     [](SELECTION& s, int count) {
         // The 50 small blocks must not count once they are switched off. Only the medium ones are
         // left, 2 and 4, though each memory would fit a small block.
         s.compile.assign(ACF_USE_SMALL_RAM_BLOCKS, "OFF");
         s.on_both([](TEST_DEVICE& d, int size) {
             SELECTION::add_memory_blocks(d, DEV_ELEMENT_SMALL_EAB, 50, 576);
             SELECTION::add_memory_blocks(d, DEV_ELEMENT_MEDIUM_EAB, 2 * size, 4608);
         });
         for (int i = 0; i < count; ++i)
             s.design.ram(s.new_name(), 5, 8);
     }},
    {"requires 3 DSP block resources -- too many to fit in 2", 2, 4,
     [](SELECTION& s, int count) {
         // Two of these multipliers share a block, so 1 block holds 2 and 2 blocks hold 4, while a
         // fifth asks for a third block. The 100 multipliers and outputs are plenty, so that the
         // blocks decide.
         s.on_both([](TEST_DEVICE& d, int size) {
             d.element(DEV_ELEMENT_MAC, size, "DSP block");
             d.element(DEV_ELEMENT_MAC_MULT, 100);
             d.element(DEV_ELEMENT_MAC_OUT, 100);
         });
         for (int i = 0; i < count; ++i)
             s.design.multiplier(s.new_name(), 9);
     }},
    {"requires 3 Fast PLL resources -- too many to fit in 2", 1, 2,
     [](SELECTION& s, int count) {
         s.on_both([](TEST_DEVICE& d, int size) {
             d.element(DEV_ELEMENT_PLL, 10).set_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PLL_COUNTS, {{27, 8}, {162, size}});
         });
         // Three PLLs that are not set to the fast type come along. Even with 3 fast ones the
         // design has 6 of the 10 PLLs, so the shortage can only be one of fast PLLs.
         s.add(3, CDB_ATOM_PLL_ENUM);
         for (CDB_ATOM_NODE* pll : s.add(count, CDB_ATOM_PLL_ENUM))
             CUT_PLL_UTIL::set_pll_type(pll, CDB_PLL_TYPE_FAST);
     }},
    {"requires 3 External Clock Output", 1, 2,
     [](SELECTION& s, int count) {
         s.on_both([](TEST_DEVICE& d, int size) {
             d.element(DEV_ELEMENT_PLL, 1).set_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PLL_COUNTS, {{27, 1}});
             for (int i = 0; i < size; ++i)
                 d.pad(d.ios()[i]).set_bool_data(DEV_PAD_BOOL_IS_PLL_CLOCK_OUTPUT);
         });
         // A single PLL drives all the outputs, which keeps the PLL count at 1 and leaves the
         // marked clock output pins, 1 and 2, to decide.
         CDB_ATOM_NODE* pll = s.add(1, CDB_ATOM_PLL_ENUM)[0];
         for (int i = 0; i < count; ++i)
             s.design.connect(s.design.out(pll, DB_EXT_CLOCK_OUT, i), s.add(1, CDB_ATOM_DKN_LCELL_ENUM)[0], DB_DATA_A);
     }},
    {"requires 9 LVDS receiver resources -- too many to fit in 8", 4, 8,
     [](SELECTION& s, int count) {
         // The 100 receiver elements are more than the pins can serve. The limit comes from the
         // pairs, 4 and 8.
         s.on_both([](TEST_DEVICE& d, int size) { add_lvds_pairs(d, 4 * size); });
         s.add(count, CDB_ATOM_DKN_LVDS_RX_ENUM);
     }},
    {"requires 5 SERDES per PLL resources -- too many to fit in 4", 2, 4,
     [](SELECTION& s, int count) {
         s.on_both([](TEST_DEVICE& d, int size) {
             add_lvds_pairs(d, 4 * size);
             d.element(DEV_ELEMENT_PLL, 1).set_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PLL_COUNTS, {{31, 1}});
         });
         // All receivers hang on the clock of one PLL. The limits of 2 and 4 are half the number
         // of pairs, so they are met before the receivers run out of pins.
         CDB_ATOM_OTERM* clock = s.design.out(s.add(1, CDB_ATOM_DKN_PLL_ENUM)[0], DB_VCO_CLOCK_OUT);
         for (CDB_ATOM_NODE* receiver : s.add(count, CDB_ATOM_DKN_LVDS_RX_ENUM))
             s.design.connect(clock, receiver, DB_CLOCK0);
     },
     DEV_FAMILY_DASKIN},
    {"requires 5 I/O pin resources -- too many to fit in 4", 2, 4,
     [](SELECTION& s, int count) {
         // Each LVDS pin needs a whole pair, so 2 and 4 pairs are the limit although the devices
         // have 8 and 16 pins. The assignment to "pin" reaches every pin[i].
         s.on_both([](TEST_DEVICE& d, int size) { add_lvds_pairs(d, 2 * size); });
         s.compile.assign(ACF_IO_STANDARD, "LVDS", "pin");
         s.add_pins(count);
     }},
    {"requires 5 DQ per DQS", 2, 4,
     [](SELECTION& s, int count) {
         s.on_both([](TEST_DEVICE& d, int size) {
             d.package().set_int_data(DEV_PKG_INFO_INT_MAX_DQ_PER_DQS_GROUP, 2 * size);
         });
         // One strobe clocks all the data pins, which puts them in a single group whose size is
         // then held against the package's 2 and 4.
         CDB_ATOM_NODE* strobe = s.add(1, CDB_ATOM_LWB_IO_ENUM)[0];
         strobe->set(CGA_BOOL_IS_DQS, true);
         for (CDB_ATOM_NODE* pin : s.add(count, CDB_ATOM_LWB_IO_ENUM)) {
             pin->set(CGA_BOOL_IS_DQ, true);
             s.design.connect(s.design.out(strobe, DB_DQS_BUS_OUT), pin, DB_IN_CLOCK);
         }
     }},
    {"requires 5 Output enable", 2, 4,
     [](SELECTION& s, int count) {
         s.on_both([](TEST_DEVICE& d, int size) {
             d.element(DEV_ELEMENT_OUTPUT_ENABLE, 2 * size, "Output enable");
             d.element(DEV_ELEMENT_MACROCELL, 100);
         });
         // Each pin gets an enable from a macrocell of its own. A shared one would be a single
         // signal and never reach the limit.
         for (CDB_ATOM_NODE* pin : s.add(count, CDB_ATOM_TOLLAN_IO_ENUM))
             s.design.connect(s.design.out(s.add(1, CDB_ATOM_TOLLAN_MCELL_ENUM)[0]), pin, DB_OUTPUT_ENABLE);
     }},
    {"requires 63 CLE resources -- too many to fit in 60", 9, 20,
     [](SELECTION& s, int count) {
         // Cell 7 takes 3 CLEs. Nine cells need 27 of the 30 on the small device; ten would need
         // all 30 and go to the large one. There 20 cells fill the 60, and 21 need 63. The id
         // given to the atoms has to match the one added to the library.
         s.on_both([](TEST_DEVICE& d, int size) {
             d.element(DEV_ELEMENT_CLE, 30 * size, "CLE");
             d.element(DEV_ELEMENT_LCELL_COMB, 0)
                 .set_int_data(DEV_ELEMENT_DESC_INT_BUILDING_BLOCK_ELEMENT, DEV_ELEMENT_CLE);
             d.device().describe_cell_library().add_cell(7, {.name = "and2", .building_block_count = 3});
         });
         for (CDB_ATOM_NODE* cell : s.add(count, CDB_ATOM_LCELL_COMB_ENUM))
             cell->set(CGA_INT_CELL_ID, 7);
     }},
};

} // namespace

TEST(NamedPart, BecomesTheCurrentDeviceAndLandsOnTheChipEntry)
{
    SELECTION s;
    // A marker for the routing: it must survive when the same part is selected again and be gone
    // once another part takes over.
    s.design.routing()->add_element(CDB_RE_WIRE_ENUM, 1, nullptr);
    EXPECT_TRUE(s.run_on(s.large));
    EXPECT_FALSE(s.chip().is_re_netlist_empty()) << "the part has not changed";

    // The value has to be requested before the run that records it. What is recorded is the name
    // of the die, not that of the part.
    tst_request_value(TST_GENERAL_SECTION, "PKS_SELECTED_DEVICE");
    EXPECT_TRUE(s.run_on(s.small));
    EXPECT_EQ(s.messages.numbers(), NUMBERS{119006});
    EXPECT_EQ(s.messages.text_of(119006), "Selected device TESTPART1 for design \"top\"");
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), &s.small.device());
    EXPECT_EQ(s.chip().get_part_enum(), s.small.part());
    EXPECT_EQ(s.compile.facade()->get_part(), s.small.part());
    EXPECT_TRUE(s.chip().netlist_initialized_by_pks() && s.chip().is_re_netlist_empty());
    EXPECT_EQ(s.chip().get_nominal_core_voltage(), 1200);
    EXPECT_EQ(tst_get_recorded_value(TST_GENERAL_SECTION, "PKS_SELECTED_DEVICE"), "TESTDIE1");
    // The number of message ids registered for "PKS", which has to be changed here along with the
    // catalog.
    EXPECT_EQ(MSG_ID_REGISTRAR::get_ids("PKS").size(), 45u);
}

TEST(NamedPart, AnUnknownNameLeavesTheChipEntryUntouched)
{
    SELECTION s;
    // The name is set on the chip's device directly, not through an assignment, and belongs to
    // neither part.
    s.compile.cap()->get_chip()->get_device()->set_name("TESTPART9");
    // Comparing two saved files covers whatever `save` writes, without naming single fields.
    s.chip().save("before.cdb");
    EXPECT_FALSE(s.run());
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119002, 119003}));
    s.chip().save("after.cdb");
    EXPECT_TRUE(read_text_file("before.cdb") == read_text_file("after.cdb"));
}

TEST(NamedPart, ASwitchOverridesTheDefaultPartWhichOverridesTheSearch)
{
    SELECTION s;
    // An empty design would fit TESTPART1, so TESTPART2 shows that the default was used. It is
    // reported with 119006, like a named part, and not with 119004.
    s.large.family_record().auto_default_part = s.large.part();
    EXPECT_EQ(s.choose(), "TESTPART2");
    EXPECT_EQ(s.messages.numbers(), NUMBERS{119006});

    // Stays set to the end of the test, so the last run is forced to TESTPART1 as well.
    const SCOPED_SWITCH forced("sutil_set_device", "TESTPART1");
    EXPECT_EQ(s.choose(), "TESTPART1");
    EXPECT_EQ(s.compile.cap()->get_chip()->get_device()->get_name(), "TESTPART1");
    s.small.part_record().make_device = {};
    EXPECT_INTERNAL_ERROR(s.run(), "PKS", "User-assigned device is not installed!");
}

TEST(NamedPart, IsTestedOnlyOnRequest)
{
    SELECTION s;
    // One pin more than TESTPART1 has. A named part is accepted all the same until the switch asks
    // for the test.
    s.add_pins(9);
    EXPECT_TRUE(s.run_on(s.small));
    const SCOPED_SWITCH test("pks_test_user_as_auto");
    EXPECT_FALSE(s.run());
    EXPECT_EQ(s.messages.numbers(), NUMBERS{119003});
}

TEST(AutomaticPart, TheReserveMovesADesignToTheLargerDevice)
{
    SELECTION s;
    s.add(90, CDB_ATOM_DKN_LCELL_ENUM);
    EXPECT_EQ(s.choose(), "TESTPART1");
    EXPECT_EQ(s.messages.numbers(), NUMBERS{119004});

    // Now 95 cells. They would still fit the 100 elements of TESTPART1, but not with the reserve,
    // which allows 90.
    s.add(5, CDB_ATOM_DKN_LCELL_ENUM);
    const SCOPED_SWITCH resources("pks_dump_resource_summary"), summary("pks_dump_summary");
    EXPECT_EQ(s.choose(), "TESTPART2");
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119004, 119005}));
    EXPECT_EQ(s.messages.text_of(119004), "Automatically selected device TESTPART2 for design top");
    EXPECT_THAT(read_text_file("top.resource_summary"), HasSubstr("  95\t\t  200\t\t\t"));
    EXPECT_EQ(read_text_file("top.pks_summary"), "top, TESTPART2, 95, 0, 0, 0\n");
}

// The summaries are for developers, but one that is not written is told, not skipped.
TEST(AutomaticPart, ASummaryThatCannotBeWrittenIsAnError)
{
    SELECTION s;
    s.add(95, CDB_ATOM_DKN_LCELL_ENUM);
    // A directory in the place of each file makes opening it for writing fail, whatever the rights
    // of the user.
    for (const char* summary : {"top.resource_summary", "top.pks_summary"})
        std::filesystem::create_directory(summary);
    const SCOPED_SWITCH resources("pks_dump_resource_summary"), summary("pks_dump_summary");
    s.choose();
    EXPECT_THAT(s.messages.text(), testing::AllOf(HasSubstr("top.resource_summary\": Is a directory"),
                                                  HasSubstr("top.pks_summary\": Is a directory")));
}

TEST(AutomaticPart, EachResourceCanDecide)
{
    for (const SCENARIO& scenario : k_scenarios) {
        // For the first entry this gives 90 for TESTPART1, 91 and 200 for TESTPART2, and 201 for
        // no part.
        const std::pair<int, const char*> cases[] = {{scenario.fits_small, "TESTPART1"},
                                                     {scenario.fits_small + 1, "TESTPART2"},
                                                     {scenario.fits_large, "TESTPART2"},
                                                     {scenario.fits_large + 1, ""}};
        for (const auto& [count, part] : cases) {
            // Each count needs a fresh fixture, since `build` adds to the devices and the design.
            SELECTION s(scenario.family);
            scenario.build(s, count);
            EXPECT_EQ(s.choose(), part) << count << " in the case of \"" << scenario.error << '"';
            if (*part)
                continue;
            EXPECT_THAT(s.messages.numbers(), testing::ElementsAre(testing::AnyOf(119026, 119027), 119003));
            EXPECT_THAT(s.messages.text(), HasSubstr(scenario.error));
        }
    }
}

// The constraints of a die are checked in the order of their numbers, after the counts of the elements, and the
// first that fails is the one reported.
TEST(AutomaticPart, TheFirstConstraintOfTheDieThatFailsIsReported)
{
    // `error` must equal the text of an entry in full, because the result of the search is
    // dereferenced at once. The entry is returned as a copy; the references below keep the copies
    // alive for the pointers in `cases`.
    const auto scenario_of = [](std::string_view error) {
        return *std::ranges::find_if(k_scenarios, [&](const SCENARIO& s) { return s.error == error; });
    };
    const SCENARIO& cells = scenario_of("requires 201 Logic element resources -- too many to fit in 200");
    const SCENARIO& cles = scenario_of("requires 63 CLE resources -- too many to fit in 60");
    const SCENARIO& enables = scenario_of("requires 5 Output enable");
    // The first two cases hold the same shortages built in opposite order, so the order of
    // building cannot be what decides. The third sets a count of elements against a constraint of
    // the die.
    const struct {
        std::vector<const SCENARIO*> shortages;
        const SCENARIO* reported;
    } cases[] = {
        {{&enables, &cles}, &cles},
        {{&cles, &enables}, &cles},
        {{&enables, &cells}, &cells},
    };
    for (const auto& [shortages, reported] : cases) {
        SELECTION s;
        // Both are built on one fixture, which works because these scenarios describe different
        // elements.
        for (const SCENARIO* shortage : shortages)
            shortage->build(s, shortage->fits_large + 1);
        EXPECT_EQ(s.choose(), "");
        EXPECT_THAT(s.messages.text(), HasSubstr(reported->error));
        for (const SCENARIO* shortage : shortages) {
            if (shortage != reported) {
                EXPECT_THAT(s.messages.text(), testing::Not(HasSubstr(shortage->error)));
            }
        }
    }
}

TEST(AutomaticPart, SilentlyOrWithoutANetlistTheLargestDeviceIsTaken)
{
    SELECTION s;
    // More pins than either device has, so a check of resources would leave no part.
    s.add_pins(50);
    s.compile.assign(ACF_DEVICE, "Sorrel");
    EXPECT_EQ(PKS_INTERFACE().select_device(s.compile.facade()), s.large.part());
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119004, 119005}));
    // Selecting through the interface returns the part but does not make it the current device.
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);

    s.chip().release_atom_netlist();
    // A normal run insists on a netlist; only after `set_check_ios` does the same design without
    // one get a part.
    EXPECT_INTERNAL_ERROR(s.run(), "PKS", "m_this->m_netlist != NULL");
    s.compile.facade()->set_check_ios(true);
    EXPECT_EQ(s.choose(), "TESTPART2");
}

TEST(AutomaticPart, FiltersAndTraitsNarrowTheCandidates)
{
    SELECTION s;
    // The empty design would otherwise go to TESTPART1.
    s.small.device_record().traits = {DEV_DEVICE_TRAIT_NEVER_AUTO_SELECTED};
    EXPECT_EQ(s.choose(), "TESTPART2");
    EXPECT_EQ(s.messages.numbers(), NUMBERS{119004});

    s.compile.assign(ACF_PACKAGE_FILTER, "BGA");
    EXPECT_EQ(s.choose(), "");
    EXPECT_THAT(s.messages.text_of(119011), HasSubstr("package = BGA, pin count = Any, speed grade = Any"));
    // Neither device is of this family, so the search has no candidates at all, which gives 119001
    // in place of the filter message.
    s.compile.set_families(DEV_FAMILY_BORELL, DEV_FAMILY_BORELL, DEV_FAMILY_BORELL);
    EXPECT_EQ(s.choose(), "");
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119001, 119003}));
}

TEST(AutomaticPart, PinsNeedTheirStandardsAndClampDiodes)
{
    SELECTION s;
    s.add_pins(2);
    s.compile.assign(ACF_IO_STANDARD, "1.5 V", "pin");
    EXPECT_EQ(s.choose(), "");
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119032, 119032, 119034, 119003}));
    // Two pins on each of two devices make 4, while 119032 comes once for each device.
    EXPECT_EQ(s.messages.count(119033), 4);

    s.on_both([](TEST_DEVICE& device, int) { device.pads().describe_io_standard(DEV_IO_STANDARD_1_5); });
    // Only one of the two pins asks for the diode, and that is enough to rule out both devices.
    s.compile.assign(ACF_PCI_CLAMP_DIODE, "ON", "pin[1]");
    EXPECT_EQ(s.choose(), "");
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119035, 119035, 119036, 119003}));
    // Describing PCI-X on the large device alone is what lets it meet the clamp diode request.
    s.large.pads().describe_io_standard(DEV_IO_STANDARD_PCI_X);
    EXPECT_EQ(s.choose(), "TESTPART2");
}

TEST(AutomaticPart, FlashMemoryMustHaveTheDevicesAddressWidth)
{
    SELECTION s;
    s.on_both([](TEST_DEVICE& d, int size) {
        // The address widths are 10 on the small device and 11 on the large one.
        d.element(DEV_ELEMENT_UNVM, 1).set_int_data(DEV_ELEMENT_DESC_INT_UFM_ADDRESS_WIDTH, 9 + size);
    });
    CDB_ATOM_NODE* flash = s.add(1, CDB_ATOM_UNVM_ENUM)[0];
    flash->set(CGA_UINT_UFM_ADDRESS_WIDTH, 11);
    EXPECT_EQ(s.choose(), "TESTPART2");
    // Narrower than both devices offer and still refused: the width must be equal, not merely
    // small enough.
    flash->set(CGA_UINT_UFM_ADDRESS_WIDTH, 9);
    EXPECT_EQ(s.choose(), "");
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119031, 119026, 119003}));
    EXPECT_THAT(s.messages.text_of(119026), HasSubstr("<Unnamed #1809>"));
}

TEST(AutomaticPart, AnEarlierFitKeepsItsDevice)
{
    SELECTION s;
    // The manager is made by a function bound from a library and has to go back to the matching
    // delete function, which serves as the deleter of the pointer.
    const auto destroy = DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_delete);
    const std::unique_ptr<BPM_BOUNDARY_PORT_MANAGER, decltype(destroy)> partitions(
        DRL_BIND("partition_ports", bpm_drl_boundary_port_manager_factory)(s.compile.facade()), destroy);
    partitions->initialize();
    // The design is empty, so only this record can lead to TESTPART2. A part named by assignment
    // still wins over it, with message 119040.
    partitions->edit_partition(0).post_fit_device = s.large.device_enum();
    EXPECT_EQ(s.choose(), "TESTPART2");
    EXPECT_EQ(s.messages.numbers(), (NUMBERS{119041, 119004}));
    EXPECT_TRUE(s.run_on(s.small));
    EXPECT_EQ(s.messages.text_of(119040), "Partition Top was previously fit on device TESTDIE2");

    s.compile.facade()->set_brackwen(true);
    // The partition still records the large device, so TESTPART1 shows that the part given here
    // takes precedence.
    s.chip().initialize_brackwen_info()->part = s.small.part();
    EXPECT_EQ(s.choose(), "TESTPART1");
}
