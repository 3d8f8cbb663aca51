/*
 * Checks what Brackwen keeps from one compile to the next and how it judges pins and outputs as
 * signal sources. The chip's Brackwen information is the shared state: a full fit writes the spare
 * pins there, and a later Brackwen compile reads them back. Tests choose the kind of compile
 * before start() and ask the implementation object afterwards. Some run a whole fit, while others
 * set up pads, flags or saved information by hand and call a single step.
 */
#include "fitcore/test_run.h"
#include "fitter/fitcc/incremental/fitcc_brackwen.h"
#include "fitter/fitcc/incremental/fitcc_brackwen_impl.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_section.h"
#include "platform/toolbox/cut_pll_util.h"

#include <fstream>
#include <optional>

using testing::ElementsAreArray;

namespace {

// A design on a family that keeps what Brackwen needs: an assigned pin, and logic.
struct BRACKWEN_DESIGN : TEST_RUN {
    // The atoms declared at the end of the struct have initializers, which run after the TEST_RUN
    // base is built and before this body, so lut and reg are ready to connect here. An atom added
    // in the body instead could not be used by those initializers.
    BRACKWEN_DESIGN() : TEST_RUN(WITH_FABRIC)
    {
        // Without this trait the family counts as unsupported and nothing is saved, as the test
        // with a plain TEST_RUN shows.
        device.set_traits({DEV_FAMILY_TRAIT_HAS_BRACKWEN_SUPPORT});
        connect(lut, reg, DB_DATA_IN);
        compile.assign(ACF_LOCATION, "PIN_P3", "clk");
    }

    FITCC_BRACKWEN_IMPL* brackwen() const { return env()->get_brackwen()->get_impl(); }
    const std::vector<std::string>& saved_pins() const
    {
        // The list is optional, and value() throws if no list was ever stored, which is not the
        // same as an empty one. The reference points into the chip's own information, so copy it
        // before starting another compile.
        return compile.chip()->get_brackwen_info()->unused_pins.value();
    }

    CDB_ATOM_NODE* pad = add_pad("clk");
    CDB_ATOM_NODE* lut = add_lut("sum");
    CDB_ATOM_NODE* reg = add_register("state");
};

TEST(Brackwen, AFullFitSavesTheSparePinsThatABrackwenCompileReadsBack)
{
    BRACKWEN_DESIGN fit;
    ASSERT_TRUE(fit.run());
    fit.end_run();
    const CDB_BRACKWEN_INFO* info = fit.compile.chip()->get_brackwen_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->flow_status, 2);
    EXPECT_EQ(info->part, fit.compile.chip()->get_part_enum());
    // A copy, so that the comparison after the second start does not read the very list that the
    // second compile works with.
    const std::vector<std::string> saved = fit.saved_pins();
    EXPECT_TRUE(std::ranges::is_sorted(saved));
    EXPECT_THAT(saved, testing::Not(testing::Contains("Pin_P3")));

    // The same design is started again, now as a Brackwen compile, and finds the information that
    // the first run left in the chip.
    fit.compile.facade()->set_brackwen(true);
    fit.start();
    EXPECT_TRUE(fit.messages.has(171067));
    EXPECT_TRUE(fit.brackwen()->is_brackwen_compile());
    EXPECT_FALSE(fit.brackwen()->is_save_to_database());
    EXPECT_TRUE(fit.brackwen()->load_brackwen_required_info());
    // Pads that became usable since are not looked at: the saved list is the list.
    fit.device.pad(fit.device.ios()[0]).set_bool_data(DEV_PAD_BOOL_IS_USER_IO, false);
    fit.brackwen()->build_unused_pin_list(false);
    EXPECT_THAT(fit.brackwen()->get_unused_pins(), ElementsAreArray(saved));
    // A Brackwen compile only reads the information, so asking it to save breaks the precondition
    // and raises an internal error.
    EXPECT_INTERNAL_ERROR(fit.brackwen()->save_brackwen_required_info(), "FITCC",
                          "m_save_to_database && m_is_device_family_supported");
}

TEST(Brackwen, ABrackwenCompileNeedsTheInformationOfAFullOne)
{
    BRACKWEN_DESIGN fit;
    fit.compile.facade()->set_brackwen(true);
    // Nothing has initialized the chip's Brackwen information, so start() itself stops with the
    // error, before any pin list is asked for.
    EXPECT_INTERNAL_ERROR(fit.start(), "FITCC", "brackwen_info != 0");
}

TEST(Brackwen, ALastFitThatUsedEveryPinIsToldAndThePadsAreListedAfresh)
{
    BRACKWEN_DESIGN fit;
    // emplace() stores a list with no pins in it. That stands for a last fit that left no pin
    // spare, and leads to the message and a new list from the pads instead of an error.
    fit.compile.chip()->initialize_brackwen_info()->unused_pins.emplace();
    fit.compile.facade()->set_brackwen(true);
    fit.start();
    fit.brackwen()->build_unused_pin_list(false);
    EXPECT_TRUE(fit.messages.has(171069));
    // Nothing is removed for the fit's own pins before fitting.
    EXPECT_TRUE(fit.brackwen()->find_unused_pin("Pin_P3"));
    EXPECT_FALSE(fit.brackwen()->find_unused_pin("Pin_P99"));
}

TEST(Brackwen, APostFittingListLeavesOutUsedRefusedAndUnusablePads)
{
    BRACKWEN_DESIGN fit;
    // Pads count from 0 and pin names from 1, so ios()[1] is Pin_P2 and ios()[2] is Pin_P3. One
    // pad is made unusable, one is taken by the design's pin and Pin_P4 is refused below, each for
    // a different reason, which is why the list is three shorter than the pads.
    fit.device.pad(fit.device.ios()[1]).set_bool_data(DEV_PAD_BOOL_IS_USER_IO, false);
    fit.pad->set_location(DEV_ELEMENT_IO_PAD, fit.device.ios()[2].pad);
    fit.start();
    // The refused pins have to be in place before the list is built, because building it is what
    // leaves them out.
    fit.brackwen()->get_io_manager_refused_pin_list()->push_back("Pin_P4");
    fit.brackwen()->build_unused_pin_list(true);
    const std::vector<std::string>& pins = fit.brackwen()->get_unused_pins();
    EXPECT_TRUE(std::ranges::is_sorted(pins));
    EXPECT_EQ(pins.size(), fit.device.ios().size() - 3);
    for (const char* refused : {"Pin_P2", "Pin_P3", "Pin_P4"})
        EXPECT_FALSE(fit.brackwen()->find_unused_pin(refused)) << refused;
    EXPECT_TRUE(fit.brackwen()->find_unused_pin("Pin_P1"));
}

TEST(Brackwen, APostFittingListLeavesOutProgrammingPinsAndKeepsAnUndrivenOutputUnlessTold)
{
    for (const bool no_hijack : {false, true}) {
        BRACKWEN_DESIGN fit;
        // Pin_P1 is left out only through the pair of settings made here: the chip uses the device
        // clear, and the pad is marked as the one that serves it.
        fit.compile.chip()->set_dev_clr();
        fit.device.pad(fit.device.ios()[0]).set_bool_data(DEV_PAD_BOOL_IS_DEV_CLRN, true);
        fit.pad->set_bit(CDB_ATOM_BITS_OUTPUT);
        fit.pad->set_location(DEV_ELEMENT_IO_PAD, fit.device.ios()[1].pad);
        // The switch lasts as long as its object, so the optional turns it on for the second pass
        // alone and lets it go at the end of that pass.
        std::optional<SCOPED_SWITCH> dont_hijack;
        if (no_hijack)
            dont_hijack.emplace("brackwen_no_hijack");
        fit.start();
        fit.brackwen()->build_unused_pin_list(true);
        EXPECT_FALSE(fit.brackwen()->find_unused_pin("Pin_P1")) << no_hijack;
        // The pin on Pin_P2 is an output that nothing drives, so its pad still counts as spare
        // unless the switch forbids taking it. Pin_P3 is spare in both passes: the pin now sits on
        // Pin_P2, and its assignment to Pin_P3 does not hold the pad.
        EXPECT_EQ(fit.brackwen()->find_unused_pin("Pin_P2"), !no_hijack);
        EXPECT_TRUE(fit.brackwen()->find_unused_pin("Pin_P3")) << no_hijack;
    }
}

TEST(Brackwen, OveruseComesFromTheCompileOrForAnIncrementalOneFromThePins)
{
    // For a Brackwen compile only the compile's option counts, so the second case is refused
    // although the pins' assignment is on. For an incremental one either is enough, and only the
    // last case, with neither, is refused.
    const struct {
        bool incremental;
        bool allow_option;
        bool incremental_assignment;
        bool allowed;
    } cases[] = {
        {false, true, false, true}, {false, false, true, false}, {true, false, true, true},
        {true, true, false, true},  {true, false, false, false},
    };
    for (const auto& c : cases) {
        BRACKWEN_DESIGN fit;
        // Stands in for an earlier full fit, without which a Brackwen compile fails to start.
        fit.compile.chip()->initialize_brackwen_info();
        (c.incremental ? fit.compile.facade()->set_incremental_tapwell(true)
                       : fit.compile.facade()->set_brackwen(true));
        if (c.allow_option)
            fit.compile.assign(ACF_BRACKWEN_ALLOW_OVERUSE, "ON");
        if (c.incremental_assignment)
            fit.compile.chip()->get_chip()->create_assignment({ACF_BRACKWEN_INCREMENTAL_OVERUSE, "ON"});
        fit.start();
        EXPECT_EQ(fit.brackwen()->is_brackwen_overuse_allowed(), c.allowed)
            << c.incremental << c.allow_option << c.incremental_assignment;
        EXPECT_FALSE(fit.brackwen()->is_smart_compile() || fit.brackwen()->is_brackwen_as_part_of_normal() ||
                     fit.brackwen()->is_tapwell_in_operation());
    }
}

TEST(Brackwen, AFullCompileForgetsTheConvertedPinsAndMaySkipSaving)
{
    BRACKWEN_DESIGN fit;
    // A name left from an earlier compile. Starting a full compile must drop it, or a pin that is
    // a plain output again would still be taken for a converted one.
    fit.compile.chip()->initialize_brackwen_info()->output_to_bidir_names = {"old"};
    SCOPED_SWITCH dont_save("brackwen_dont_save_required_info");
    fit.start();
    EXPECT_TRUE(fit.compile.chip()->get_brackwen_info()->output_to_bidir_names.empty());
    EXPECT_FALSE(fit.brackwen()->is_save_to_database());
    EXPECT_FALSE(fit.brackwen()->find_output_to_bidir("old"));
}

TEST(Brackwen, AnUnsupportedFamilyHasNoBrackwenState)
{
    TEST_RUN fit;
    fit.start();
    EXPECT_FALSE(fit.env()->get_brackwen()->is_device_family_supported());
    EXPECT_FALSE(fit.env()->get_brackwen()->is_save_to_database());
}

TEST(Brackwen, DebugPinsRefuseReferenceAndDifferentialStandards)
{
    BRACKWEN_DESIGN fit;
    fit.start();
    FITCC_BRACKWEN* brackwen = fit.env()->get_brackwen();
    EXPECT_TRUE(brackwen->io_standard_ok_for_incremental_debug_pin(static_cast<DEV_IO_STANDARD_ENUM>(2)));
    EXPECT_FALSE(brackwen->io_standard_ok_for_incremental_debug_pin(DEV_IO_STANDARD_NONE));
    EXPECT_FALSE(brackwen->io_standard_ok_for_incremental_debug_pin(DEV_IO_STANDARD_LVDS));
    EXPECT_FALSE(brackwen->io_standard_ok_for_incremental_debug_pin(static_cast<DEV_IO_STANDARD_ENUM>(105)));

    // Adding a name a second time leaves the first text in place.
    brackwen->add_to_unconnected_design_pins_list("a", "first");
    brackwen->add_to_unconnected_design_pins_list("a", "second");
    EXPECT_EQ(fit.brackwen()->get_unconnected_design_pins().at("a"), "first");
}

TEST(Brackwen, EveryStatusHasItsTextAndOthersAreUndefined)
{
    EXPECT_STREQ(FITCC_BRACKWEN_IMPL::convert_status_to_report_string(BW_ASSIGN_NOT_INITIALIZED),
                 "assignment not initialized");
    EXPECT_STREQ(FITCC_BRACKWEN_IMPL::convert_status_to_report_string(BW_ASSIGN_SWITCHED_TO_COMB_OUT),
                 "switched from a physical pad to a comb out");
    EXPECT_STREQ(FITCC_BRACKWEN_IMPL::convert_status_to_report_string(BW_ASSIGN_UNKNOWN_ERROR), "unknown error");
    // The casts make values that have no text of their own, a negative one among them, and all
    // three must give the same fallback text.
    for (const int undefined : {6, 49, -1})
        EXPECT_STREQ(FITCC_BRACKWEN_IMPL::convert_status_to_report_string(static_cast<BW_ASSIGN_STATUS>(undefined)),
                     "Status undefined");
}

TEST(Brackwen, AnOutputPinServesAsASourceOnceItIsBidirectional)
{
    BRACKWEN_DESIGN fit;
    // Adds a pin with the given direction and makes sure it has both a comb out and a pad output,
    // since the checks below ask for each by type. An output created here takes the pin's own
    // name.
    const auto add_pin = [&](const std::string& name, CDB_ATOM_BITS_ENUM direction) {
        CDB_ATOM_NODE* pin = fit.add_atom("dkn_io", name);
        pin->set_bit(direction);
        for (const DB_OUTPUT_PORT_TYPE port : {DB_COMB_OUT, DB_PAD_IO})
            if (!pin->get_output_term_by_type(port))
                pin->create_output_term(port)->set_instance_name(pin->get_instance_name());
        return pin;
    };
    CDB_ATOM_NODE* out = add_pin("out", CDB_ATOM_BITS_OUTPUT);
    CDB_ATOM_NODE* in = add_pin("in", CDB_ATOM_BITS_INPUT);
    CDB_ATOM_NODE* early = add_pin("early", CDB_ATOM_BITS_OUTPUT);
    fit.start();
    FITCC_BRACKWEN_IMPL* brackwen = fit.brackwen();

    const CDB_ATOM_OTERM* comb_out = out->get_output_term_by_type(DB_COMB_OUT);
    ASSERT_TRUE(comb_out);
    // Asking about the output is not a mere query: it turns the pin from output to bidirectional
    // and records its name in the chip's information.
    EXPECT_EQ(brackwen->check_tappable_flag_for_pins(out, comb_out), BW_ASSIGN_SWITCHED_TO_COMB_OUT);
    EXPECT_TRUE(out->is_bidir());
    EXPECT_FALSE(out->is_output());
    EXPECT_TRUE(brackwen->find_output_to_bidir("out"));
    // A later conversion keeps the list sorted, and converting again adds nothing.
    EXPECT_EQ(brackwen->check_tappable_flag_for_pins(early, early->get_output_term_by_type(DB_COMB_OUT)),
              BW_ASSIGN_SWITCHED_TO_COMB_OUT);
    // Puts the direction back by hand, so that the next call has to convert the pin once more
    // while its name is already recorded. The order of conversion was out, early, out, yet the
    // list must read early, out.
    out->clear_bit(CDB_ATOM_BITS_BIDIR);
    out->set_bit(CDB_ATOM_BITS_OUTPUT);
    brackwen->check_tappable_flag_for_pins(out, comb_out);
    EXPECT_THAT(fit.compile.chip()->get_brackwen_info()->output_to_bidir_names, testing::ElementsAre("early", "out"));
    // Its pad now serves as the converted pin's source.
    const CDB_ATOM_OTERM* out_pad = out->get_output_term_by_type(DB_PAD_IO);
    ASSERT_TRUE(out_pad);
    EXPECT_EQ(brackwen->check_tappable_flag_for_pins(out, out_pad), BW_ASSIGN_SWITCHED_TO_COMB_OUT);

    const CDB_ATOM_OTERM* in_pad = in->get_output_term_by_type(DB_PAD_IO);
    ASSERT_TRUE(in_pad);
    // Unlike the pad of a converted output, the pad of a pure input is refused as a source.
    EXPECT_EQ(brackwen->check_tappable_flag_for_pins(in, in_pad), BW_ASSIGN_INPUT_PIN_PAD);
    // Once the pin carries the tap bit, its comb out is reported as created for Brackwen and not
    // judged as a design pin's.
    in->set_bit(CDB_ATOM_BITS_TAP);
    EXPECT_EQ(brackwen->check_tappable_flag_for_pins(in, in->get_output_term_by_type(DB_COMB_OUT)),
              BW_ASSIGN_CREATED_FOR_BRACKWEN);
}

TEST(Brackwen, SomePrimitivesMarkOutputsTappableThatAreNot)
{
    constexpr DEV_PHYS_IMPL_ENUM k_memory_mode = static_cast<DEV_PHYS_IMPL_ENUM>(3);
    constexpr DEV_PHYS_IMPL_ENUM k_other_memory_mode = static_cast<DEV_PHYS_IMPL_ENUM>(2);
    // Most rows come in pairs that differ in one column, so that the column alone turns the
    // answer: the memory mode, the PLL type (6 against 0), the port, or whether the output is
    // connected. A pll_type of -1 leaves the type unset.
    const struct {
        const char* type;
        DB_OUTPUT_PORT_TYPE port;
        DEV_PHYS_IMPL_ENUM mode;
        int pll_type;
        bool connected;
        bool mistaken;
    } cases[] = {
        {"dkn_ram", DB_PORT_A_DATA_OUT, k_memory_mode, -1, true, true},
        {"dkn_ram", DB_PORT_A_DATA_OUT, k_other_memory_mode, -1, true, false},
        {"dkn_pll", DB_LOCKED, DEV_PHYS_IMPL_INVALID, 6, true, true},
        {"dkn_pll", DB_LOCKED, DEV_PHYS_IMPL_INVALID, 0, true, false},
        {"dkn_lvds_rx", DB_LOCKED, DEV_PHYS_IMPL_INVALID, -1, true, true},
        {"dkn_lvds_rx", DB_DATA_OUT, DEV_PHYS_IMPL_INVALID, -1, true, false},
        // An output that drives nothing is not to be trusted, except on a pin or a logic cell.
        {"ff", DB_REG_OUT, DEV_PHYS_IMPL_INVALID, -1, false, true},
        {"ff", DB_REG_OUT, DEV_PHYS_IMPL_INVALID, -1, true, false},
    };
    for (const auto& c : cases) {
        BRACKWEN_DESIGN fit;
        CDB_ATOM_NODE* atom = fit.add_atom(c.type, "block");
        CDB_ATOM_OTERM* output = atom->get_output_term_by_type(c.port);
        if (!output)
            output = atom->create_output_term(c.port);
        if (c.mode != DEV_PHYS_IMPL_INVALID)
            atom->set_mode(c.mode);
        if (c.pll_type >= 0)
            CUT_PLL_UTIL::set_pll_type(atom, static_cast<CDB_PLL_TYPE_ENUM>(c.pll_type));
        // The load keeps the rule for outputs that drive nothing from deciding a case that is
        // meant to turn on something else.
        if (c.connected)
            fit.add_lut("load")->create_input_term(DB_DATA_A)->insert_fanin(output);
        fit.start();
        EXPECT_EQ(fit.brackwen()->catch_tappable_mistakes_in_wysiwyg(atom, output), c.mistaken)
            << c.type << " " << c.port << " " << c.pll_type;
    }
}

TEST(Brackwen, TheDumpListsTheSparePinsOnlyWhenAsked)
{
    BRACKWEN_DESIGN fit;
    fit.start();
    TEMP_FOLDER folder;
    // Reads the file by a name relative to the current folder. If the file is missing, the result
    // is simply no lines, which the comparisons below then refuse.
    const auto read_dump = [] {
        std::ifstream file("available_pin_list.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    };
    fit.brackwen()->dump_unused_pin_list();
    // Without the switch no file may appear at all, not even an empty one.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));

    SCOPED_SWITCH dump("brackwen_dump_available_pin_list");
    fit.brackwen()->dump_unused_pin_list();
    // No list has been built yet, so the file holds this one sentence. The dump after building
    // must replace it, as the lines read then have to be exactly the pins.
    EXPECT_THAT(read_dump(), testing::ElementsAre("Available pin list is empty"));
    fit.brackwen()->build_unused_pin_list(true);
    fit.brackwen()->dump_unused_pin_list();
    EXPECT_THAT(read_dump(), ElementsAreArray(fit.brackwen()->get_unused_pins()));
}

TEST(Brackwen, ProbingAllSignalsMarksEveryNamedOutputWithoutCounting)
{
    BRACKWEN_DESIGN fit;
    // Marks the cell as virtual I/O, which must not keep its name from being tappable while every
    // signal may be probed.
    fit.lut->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    SCOPED_SWITCH all("brackwen_allow_probing_all_signal");
    ASSERT_TRUE(fit.run());
    EXPECT_TRUE(fit.lut->get_instance_name()->check_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE));
    EXPECT_TRUE(fit.reg->get_instance_name()->check_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE));
}

TEST(Brackwen, AnOutputNameThatIsAlsoAnotherAtomsNameStaysTappable)
{
    BRACKWEN_DESIGN fit;
    SCOPED_SWITCH all("brackwen_allow_probing_all_signal");
    ASSERT_TRUE(fit.run());
    // Each atom takes the other's output name, so that whichever comes later clears a name judged tappable before.
    ASSERT_FALSE(fit.lut->oterms().empty());
    ASSERT_FALSE(fit.reg->oterms().empty());
    HDB_INSTANCE_NAME* lut_output = (*fit.lut->oterms().begin())->get_instance_name();
    HDB_INSTANCE_NAME* reg_output = (*fit.reg->oterms().begin())->get_instance_name();
    ASSERT_TRUE(lut_output && reg_output);
    // If both outputs shared one name, the swap below would give each atom its own output's name
    // and test nothing.
    ASSERT_NE(lut_output, reg_output);
    fit.lut->set_instance_name(reg_output);
    fit.reg->set_instance_name(lut_output);
    // The run has already set the flags once, so they are worked out again here for the swapped
    // names. Both must end up set, whichever atom is visited last.
    fit.live_env()->get_brackwen()->update_oterm_hdb_instance_tappable_flags();
    EXPECT_TRUE(lut_output->check_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE));
    EXPECT_TRUE(reg_output->check_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE));
}

} // namespace
