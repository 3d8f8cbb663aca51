/*
 * Builds small designs on a model chip, runs the assembler's DQS writers over them, and compares
 * what each requested arch group type wrote. A test adds atoms to DQS groups or pins, sets their
 * parameters, wires or routes their ports, and then runs the types under test. Results come back
 * as a map from group, or from I/O in the last test, to setting, so a missing key means nothing
 * was written there, which differs from a written 0. Many tests first provoke an internal error,
 * then complete the design and run again. They count on work done inside the error macro leaving
 * no trace in the chip afterwards.
 */
#include "iogen/test_io_chip.h"

namespace {

using SETTINGS = std::map<uint32_t, uint32_t>;

// The atoms go into DQS group 1, whose strobe is I/O 6.
class IoDqs : public testing::Test {
protected:
    static constexpr uint32_t k_group = 1;
    static constexpr int k_strobe = 6;

    // Puts the atom into group 1 itself. Tests that reach a group through one of its pins call
    // chip.add with an I/O number instead, and some writers treat the two differently.
    CDB_ATOM_NODE* add(CDB_ATOM_TYPE type, const TEST_PLACE& place)
    {
        return chip.add_to_dqs_group(k_group, type, place);
    }
    CDB_ATOM_NODE* add_delay_chain() { return add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN}); }
    CDB_ATOM_NODE* add_enable() { return add(CDB_ATOM_DQS_ENABLE_ENUM, {DEV_ELEMENT_DQS_ENABLE}); }
    CDB_ATOM_NODE* add_enable_ctrl() { return add(CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL}); }
    CDB_ATOM_NODE* add_config() { return add(CDB_ATOM_DQS_CONFIG_ENUM, {DEV_ELEMENT_DQS_CONFIG}); }
    CDB_ATOM_NODE* add_chain(DEV_PHYS_IMPL_ENUM place)
    {
        return add(CDB_ATOM_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DELAY_CHAIN, place});
    }

    // Starts from a divider with a fixed phase, no master and no phase inversion. A test that
    // needs a slave has to switch USE_MASTERIN on again after this call.
    CDB_ATOM_NODE* add_divider(int group, uint32_t phase)
    {
        CDB_ATOM_NODE* atom =
            chip.add_to_dqs_group(group, CDB_ATOM_IO_CLOCK_DIVIDER_ENUM, {DEV_ELEMENT_IO_CLOCK_DIVIDER});
        atom->set(CGA_BOOL_USE_PHASECTRLIN, false);
        atom->set(CGA_BOOL_USE_MASTERIN, false);
        atom->set(CGA_UINT_PHASE_SETTING, phase);
        atom->set(CGA_ENUM_INVERT_PHASE, CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE);
        return atom;
    }

    // Joins bit n of the output to bit n of the input, for n from 0 to width - 1. Tests pass a
    // width one short to provoke a missing-connection error, then call again with the full width.
    void wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE output, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE input,
              int width = 1)
    {
        for (int bit = 0; bit < width; ++bit)
            chip.design.connect(chip.design.out(from, output, bit), to, input, bit);
    }

    // Types are given by their numbers in the assembler database.
    void run(std::initializer_list<int> types, int32_t index = -1)
    {
        // A call registers its types under one index only. A test that needs a second index in the
        // same run registers those groups itself beforehand.
        for (const int type : types)
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, BLOCK_DQS, index);
        chip.run();
    }
    // A data pin of the group, whose atoms find the group through the pin's termination.
    static int data_pin(int group) { return TEST_IO_CHIP::IO_COUNT / TEST_IO_CHIP::DQS_GROUP_COUNT * group + 2; }

    // Moves the strobe pin to z = 31 of the cell where the local-bus multiplexers lie, where the bus writers look for
    // it.
    DEV_GLOBAL_ID move_to_bus_cell(int number)
    {
        // The returned id is the one to use in routes, as the pin no longer sits at the block it
        // was created with.
        const DEV_GLOBAL_ID pin = chip.device.add_block({.element = DEV_ELEMENT_IO_PAD, .x = 1, .y = 1, .z = 31});
        chip.device.pads().attach_to_pad(pin, chip.io(number).pad_id);
        chip.pad(number).set_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID, pin);
        // Replacing in place keeps the pin's position in each block list, so results are still
        // keyed by the same group or I/O number.
        for (auto& [type, gids] : chip.blocks)
            std::ranges::replace(gids, chip.io(number).pad, pin);
        return pin;
    }

    // Drives the input from the core over a LAB line, through further routing elements from the line on.
    CDB_ATOM_ITERM* feed_through(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int bit, int line,
                                 const std::vector<CDB_RE_TYPE>& path)
    {
        // The number of the LAB line is what the input writers are expected to report, so tests
        // give different inputs different numbers. The terminal is returned so that the caller can
        // invert it.
        CDB_ATOM_ITERM* input = chip.design.connect(chip.core_signal(), atom, port, bit);
        std::vector<TEST_HOP> hops = {chip.wire(CDB_RE_DKN_LAB_LINE_ENUM, line)};
        for (const CDB_RE_TYPE type : path)
            hops.push_back(chip.wire(type));
        chip.design.route(input, hops);
        return input;
    }

    // The index has to be the one the type was run with; with the default -1 it matches the
    // default of run.
    SETTINGS written(int type, int32_t index = -1) { return chip.settings(ASMDB_ARCH_GROUP_TYPE{type}, index); }
    // The map has a single key, so comparing with it also checks that no group but 1 was written.
    static SETTINGS in_group(uint32_t setting) { return {{k_group, setting}}; }

    // A fixture object is made anew for each test, so atoms and groups do not leak from one test
    // to the next.
    TEST_IO_CHIP chip{DEV_FAMILY_WJW};
};

TEST_F(IoDqs, CopiesParametersOfTheAtomAndOfTheStrobePad)
{
    // This value sits on the strobe's pad and not on the delay chain. It must come back as the 9
    // of type 352, while the phase setting 2 of the chain comes back from type 338.
    chip.input(k_strobe).pad->set(CGA_UINT_DQS_BUS_DELAY_CHAIN, 9);
    CDB_ATOM_NODE* chain = add_delay_chain();
    chain->set(CGA_UINT_PHASE_SETTING, 2);
    chain->set(CGA_ENUM_DELAY_BUFFER_MODE, 1);
    chain->set(CGA_BOOL_USE_PHASECTRLIN, true);
    wire(add_config(), DB_DQS_INPUT_PHASE_SETTING, chain, DB_PHASE_CTRL_IN, 3);
    run({336, 337, 338, 341, 352, 362, 411});

    for (const auto& [type, setting] : {std::pair{337, 1}, {338, 2}, {341, 1}, {352, 9}, {362, 1}, {411, 0}})
        EXPECT_EQ(written(type), in_group(setting)) << type;
    // Type 336 must write nothing at all. That is not the same as the 0 that type 411 writes
    // above.
    EXPECT_EQ(written(336), SETTINGS{});
}

TEST_F(IoDqs, AStageAtTheTerminationRegisterSaysWhetherItExtendsTheEnable)
{
    // The stages are added to a data pin, not to the DQS group, so the writer has to get from the
    // pin to its group.
    const auto add_stage = [&](int group, CDB_ATOM_TYPE type) {
        return chip.add(data_pin(group), type, {DEV_ELEMENT_MP_DDIO_OCT});
    };
    // The DDIO stage alone stands for an extended enable and gives 1, the plain register in group
    // 1 gives 0. For the alignments in groups 2 and 3 the operation mode decides.
    add_stage(0, CDB_ATOM_DDIO_OE_ENUM);
    add_stage(1, CDB_ATOM_FF_ENUM)->set_mode(DEV_PHYS_IMPL_IO_OCT_FF);
    CDB_ATOM_NODE* extended = add_stage(2, CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM);
    CDB_ATOM_NODE* plain = add_stage(3, CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM);
    for (CDB_ATOM_NODE* alignment : {extended, plain})
        alignment->set(CGA_BOOL_USE_PHASECTRL_CLOCK, true); // as the pin model demands there
    extended->set(CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, 5);
    // Mode 3 is refused at this place. Of the modes tried here, 5 gives 1 and 4 gives 0.
    plain->set(CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, 3);
    EXPECT_INTERNAL_ERROR(run({397}), "ASMIO", "(opa_mode == CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_RTENA)");

    plain->set(CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, 4);
    // A reset tied to its active level would hold the register.
    chip.design.tie(plain->is_active_high(DB_SRESET), plain, DB_SRESET);
    EXPECT_INTERNAL_ERROR(run({397}), "ASMIO", "atom->is_active_high(DB_SRESET)");

    // The reset is tied to its inactive level: false if the port is active high, true if it is
    // active low. With that the run passes the check that failed before.
    chip.design.tie(!plain->is_active_high(DB_SRESET), plain, DB_SRESET);
    run({397});
    EXPECT_EQ(written(397), (SETTINGS{{0, 1}, {1, 0}, {2, 1}, {3, 0}}));
}

TEST_F(IoDqs, TheHalfRateResynchronisationClockComesFromTheDividerOrTheCore)
{
    const auto add_half_rate_input = [&](int group) { return chip.add(data_pin(group), ASMIO_HALF_RATE_INPUT); };
    // The kind of routing element that feeds the clock decides the setting, since the three inputs
    // are otherwise alike: the divider's wire gives 1, the core's input gives 0, and a clock tied
    // to a constant also gives 0.
    chip.feed(add_half_rate_input(0), DB_CLOCK, 0, CDB_RE_IO_CLOCK_DIVIDER_ENUM);
    chip.feed(add_half_rate_input(1), DB_CLOCK, 0, CDB_RE_CL_IO_INPUT_ENUM);
    chip.design.tie(false, add_half_rate_input(2), DB_CLOCK);
    CDB_ATOM_NODE* unclocked = add_half_rate_input(3);
    // The feed is made inside the macro, so in the run below this input has no clock, and group 3
    // is expected to have no entry.
    EXPECT_INTERNAL_ERROR(
        {
            chip.feed(unclocked, DB_CLOCK, 0, CDB_RE_DQS_CLOCK_LINE_ENUM);
            run({368});
        },
        "ASMIO", "unknown RE source for input half-rate resync clock");

    run({368});
    EXPECT_EQ(written(368), (SETTINGS{{0, 1}, {1, 0}, {2, 0}}));
}

TEST_F(IoDqs, TheZeroPhaseClockOfAnAlignmentIsDelayedOnlyWhenItIsUsed)
{
    // Expected by row: without the delayed clock the setting is 0, not the 3 set on the atom; with
    // it, the 3 is written. Rows 2 and 3 differ in the transfer register alone: the explicit FALSE
    // value suppresses the entry, while 0 leaves the 3 in place.
    const struct {
        bool delayed, bypassed, shifted;
        int transfer;
    } groups[] = {{false, false, false, 0},
                  {true, false, false, 0},
                  {true, true, true, CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE},
                  {true, true, true, 0}};
    for (int group = 0; group < std::ssize(groups); ++group) {
        CDB_ATOM_NODE* alignment = chip.add(data_pin(group), ASMIO_OUTPUT_PHASE_ALIGN_OUT);
        alignment->set(CGA_BOOL_USE_DELAYED_CLOCK, groups[group].delayed);
        alignment->set(CGA_BOOL_BYPASS_INPUT_REGISTER, groups[group].bypassed);
        alignment->set(CGA_BOOL_USE_PHASECTRL_CLOCK, groups[group].shifted);
        alignment->set(CGA_ENUM_ADD_PHASE_TRANSFER_REG, groups[group].transfer);
        // All four alignments get the same 3, so differences in the result come from the flags in
        // the table.
        alignment->set(CGA_UINT_PHASE_SETTING_FOR_DELAYED_CLOCK, 3);
    }
    run({418});
    EXPECT_EQ(written(418), (SETTINGS{{0, 0}, {1, 3}, {3, 3}}));
}

// Of the two clocks of a group, the alignment that needs the DQ clock is shifted by the DQ settings of the
// configuration block, and the one on the DQS clock by its DQS settings.
TEST_F(IoDqs, AnOutputAlignmentIsShiftedByTheSettingsOfItsClock)
{
    constexpr int k_inverted = 2;
    CDB_ATOM_NODE* config = add_config();
    const auto add_alignment = [&](int number, bool primary) {
        CDB_ATOM_NODE* alignment = chip.add(number, ASMIO_OUTPUT_PHASE_ALIGN_OUT);
        alignment->set(CGA_BOOL_USE_PRIMARY_CLOCK, primary);
        alignment->set(CGA_BOOL_USE_DELAYED_CLOCK, !primary);
        alignment->set(CGA_BOOL_USE_PHASECTRL_CLOCK, true);
        return alignment;
    };
    // This alignment uses the delayed clock and lies on the pin after the strobe and its
    // neighbour; with six I/Os to a group, that is 6 + 2 = 8. Types 356 and 426 must report it.
    CDB_ATOM_NODE* dq = add_alignment(data_pin(k_group), false);
    dq->set(CGA_BOOL_USE_PHASECTRLIN, true);
    // A dynamic inversion needs a wire from the configuration block as well as the phase bits.
    // Type 426 checks that wire and type 356 checks the phase bits, so the two errors can be
    // provoked separately.
    dq->set(CGA_ENUM_INVERT_PHASE, CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC);
    wire(config, DB_DQ_OUTPUT_PHASE_SETTING, dq, DB_PHASE_CTRL_IN, 3);
    // This one runs on the primary clock and does not take its phase from the configuration block,
    // so type 357 gives 0 and type 427 gives the fixed inversion 2.
    CDB_ATOM_NODE* dqs = add_alignment(data_pin(k_group) + 1, true);
    dqs->set(CGA_ENUM_INVERT_PHASE, k_inverted);
    // The clock of an alignment that is not shifted is no concern of these settings.
    add_alignment(data_pin(2), true)->set(CGA_BOOL_USE_PHASECTRL_CLOCK, false);
    EXPECT_INTERNAL_ERROR(run({356}), "ASMIO", "found missing PHASE_CTRL_IN connections to DQS Logic Block atom");

    // Four bits satisfy the phase check; the three wired above left bit 3 open.
    wire(config, DB_DQ_OUTPUT_PHASE_SETTING, dq, DB_PHASE_CTRL_IN, 4);
    EXPECT_INTERNAL_ERROR(run({426}), "ASMIO", "found missing PHASE_INVERT_CTRL connection to DQS Logic atom");

    // Completes the dynamic inversion, after which all four types can run together.
    wire(config, DB_DQ_OUTPUT_PHASE_INVERT, dq, DB_PHASE_INVERT_CTRL);
    run({356, 357, 426, 427});
    for (const auto& [type, setting] :
         {std::pair{356, 1}, {357, 0}, {426, int{CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC}}, {427, k_inverted}})
        EXPECT_EQ(written(type), in_group(setting)) << type;
}

// These two take the index of the group that the atom lies in, and an atom in an I/O has none.
TEST_F(IoDqs, TheTerminationRegisterClocksOnlyAnAlignmentFromThePhaseClock)
{
    // Unlike in the earlier test of the termination register, the atoms are added to the group
    // itself. All of them use the phase clock, so only kind and place tell them apart.
    const auto add_stage = [&](int group, CDB_ATOM_TYPE type, DEV_ELEMENT_ENUM element = DEV_ELEMENT_MP_DDIO_OCT) {
        CDB_ATOM_NODE* atom = chip.add_to_dqs_group(group, type, {element});
        atom->set(CGA_BOOL_USE_PHASECTRL_CLOCK, true);
        return atom;
    };
    add_stage(0, CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM);
    add_stage(1, CDB_ATOM_FF_ENUM)->set_mode(DEV_PHYS_IMPL_IO_OCT_FF);
    add_stage(2, CDB_ATOM_DDIO_OE_ENUM);
    // A register at the output element instead of the termination element: group 3 must stay
    // without an entry. The alignment on the data pin below must not supply one either.
    add_stage(3, CDB_ATOM_FF_ENUM, DEV_ELEMENT_MP_DDIO_OUT)->set_mode(DEV_PHYS_IMPL_IO_OUT_FF);
    chip.add(data_pin(3), CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_ENUM, {DEV_ELEMENT_MP_DDIO_OCT})
        ->set(CGA_BOOL_USE_PHASECTRL_CLOCK, true);
    run({432});
    EXPECT_EQ(written(432), (SETTINGS{{0, 1}, {1, 0}, {2, 0}}));
}

TEST_F(IoDqs, TheTerminationControlReachesTheTestOutputWhenItLeavesTheBuffers)
{
    const auto add_stage = [&](int group, DEV_PHYS_IMPL_ENUM chain) {
        return chip.add_to_dqs_group(group, CDB_ATOM_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DELAY_CHAIN, chain});
    };
    const auto terminate = [&](CDB_ATOM_NODE* stage, DB_OUTPUT_PORT_TYPE port, int group) {
        // Takes the first two I/Os of the group, for example 12 and 13 for group 2. Buffers alone
        // as readers do not lead to a setting.
        for (const int number : {6 * group, 6 * group + 1})
            chip.design.connect(chip.design.out(stage, port), chip.output(number).output_buffer,
                                DB_DYNAMIC_TERMINATION_CONTROL);
    };
    // Group 0 also takes the control to the core; in group 2 the T9 chain feeds the T10 chain, which ends the path.
    CDB_ATOM_NODE* to_core = add_stage(0, DEV_PHYS_IMPL_T10_OCT);
    terminate(to_core, DB_DATA_OUT, 0);
    // The lookup table is a reader outside the output buffers. It is what makes group 0 write 3,
    // while group 1, with the same chain and the same kind of buffers, writes nothing.
    chip.design.lut("reader", {chip.design.out(to_core, DB_DATA_OUT)});
    terminate(add_stage(1, DEV_PHYS_IMPL_T10_OCT), DB_DATA_OUT, 1);
    CDB_ATOM_NODE* last = add_stage(2, DEV_PHYS_IMPL_T10_OCT);
    // The T9 chain has no buffer among its readers, only the T10 chain. Group 2 must still count
    // as staying within the termination path and write nothing.
    chip.design.connect(chip.design.out(add_stage(2, DEV_PHYS_IMPL_T9_OCT), DB_DATA_OUT), last, DB_DATA_IN);
    terminate(last, DB_DATA_OUT, 2);
    // Without either chain the register ends the path, through its own output.
    CDB_ATOM_NODE* reg = chip.add_to_dqs_group(3, CDB_ATOM_FF_ENUM, {DEV_ELEMENT_MP_DDIO_OCT});
    reg->set_mode(DEV_PHYS_IMPL_IO_OCT_FF);
    terminate(reg, DB_REG_OUT, 3);
    chip.design.lut("probe", {chip.design.out(reg, DB_REG_OUT)});
    run({410});
    EXPECT_EQ(written(410), (SETTINGS{{0, 3}, {3, 3}}));
}

TEST_F(IoDqs, ADynamicDelayNeedsAllItsControlsFromTheConfigurationBlock)
{
    CDB_ATOM_NODE* config = add_config();
    CDB_ATOM_NODE* t7 = add_chain(DEV_PHYS_IMPL_T7);
    t7->set(CGA_BOOL_USE_FINE_DELAY_CTRL_IN, true);
    wire(config, DB_T7_FINE_DELAY_SETTING, t7, DB_FINE_DELAY_CTRL_IN);
    // Three of the four delay bits are wired, which type 354 refuses. Type 440 fails for a
    // different reason, the enhanced mode that is not yet set.
    wire(config, DB_T7_DELAY_SETTING, t7, DB_DELAY_CTRL_IN, 3);
    EXPECT_INTERNAL_ERROR(run({354}), "ASMIO", "found missing DELAY_CTRL_IN connections");
    EXPECT_INTERNAL_ERROR(run({440}), "ASMIO", "enhanced_mode");

    // Both faults are corrected before the joint run. Type 399 must still write nothing for this
    // chain.
    config->set(CGA_BOOL_ENHANCED_MODE, true);
    wire(config, DB_T7_DELAY_SETTING, t7, DB_DELAY_CTRL_IN, 4);
    run({290, 354, 399, 440});
    for (const int type : {290, 354, 440})
        EXPECT_EQ(written(type), in_group(1)) << type;
    EXPECT_EQ(written(399), SETTINGS{});
}

TEST_F(IoDqs, OnlyTheFirstStageOfThePostAmbleTakesTheCoreSignal)
{
    add_delay_chain();
    CDB_ATOM_NODE* enable = add_enable();
    CDB_ATOM_NODE* control = add_enable_ctrl();
    control->set(CGA_BOOL_DELAY_DQS_ENABLE_BY_HALF_CYCLE, true);
    // The 5 here and the 2 of the clock below are expected back as the settings of types 319 and
    // 372, which shows that each type looks at its own input.
    chip.feed(control, DB_DQS_ENABLE_IN, 5)->set_invert();
    chip.feed(control, DB_CLOCK, 2, CDB_RE_FAST_CLOCK_ENUM);
    // At this point the output of the control block leads nowhere, and the writer insists on a
    // single direct connection. Wiring it to the enable below satisfies that.
    EXPECT_INTERNAL_ERROR(run({319}, 0), "ASMIO", "is_single_direct_connect");

    wire(control, DB_DQS_ENABLE_OUT, enable, DB_DQS_ENABLE);
    run({319, 417, 436, 438, 372}, 0);
    for (const auto& [type, setting] : {std::pair{319, 5}, {417, 1}, {438, 3}, {372, 2}})
        EXPECT_EQ(written(type, 0), in_group(setting)) << type;
    EXPECT_EQ(written(436, 0), SETTINGS{});
}

// Each control bit of the delay chain enters from the core only when it does not come from a DLL.
TEST_F(IoDqs, TheDelayControlBitOfTheArchGroupEntersFromTheCore)
{
    constexpr int k_bit = 2;
    const auto add_chain_in = [&](int group) {
        return chip.add_to_dqs_group(group, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    };
    // The first path lacks the delay-control element next to the atom. The second has it, but it
    // is fed by an element that the writer does not accept as a source.
    const struct {
        std::vector<CDB_RE_TYPE> path;
        const char* error;
    } faults[] = {
        {{CDB_RE_LEIM_ENUM}, "src_re_type == CDB_RE_DQS_DELAYCTRL_ENUM"},
        {{CDB_RE_FAST_CLOCK_ENUM, CDB_RE_DQS_DELAYCTRL_ENUM}, "unknown DELAYCTRLIN source"},
    };
    // Both faults use group 0, yet the final results have no entry for it, since the chains added
    // inside the macro are gone by then.
    for (const auto& fault : faults)
        EXPECT_INTERNAL_ERROR(
            {
                feed_through(add_chain_in(0), DB_DELAY_CTRL_IN, k_bit, 5, fault.path);
                run({321}, k_bit);
            },
            "ASMIO", fault.error);

    feed_through(add_chain_in(1), DB_DELAY_CTRL_IN, k_bit, 5, {CDB_RE_LEIM_ENUM, CDB_RE_DQS_DELAYCTRL_ENUM})
        ->set_invert();
    CDB_ATOM_NODE* from_dll = add_chain_in(2);
    CDB_ATOM_NODE* dll = chip.design.add(CDB_ATOM_DKN_DLL_ENUM, "dll");
    // This route starts at the DLL's own wire and has no LAB line, so there is no line to select
    // and group 2 must not appear in either result.
    chip.design.route(
        chip.design.connect(chip.design.out(dll, DB_DELAY_CTRL_OUT, k_bit), from_dll, DB_DELAY_CTRL_IN, k_bit),
        {chip.wire(CDB_RE_DLL_DELAYCTRL_ENUM), chip.wire(CDB_RE_DQS_DELAYCTRL_ENUM)});
    // A bit that the arch group does not look at.
    feed_through(add_chain_in(3), DB_DELAY_CTRL_IN, 0, 1, {CDB_RE_FAST_CLOCK_ENUM});
    // The index of the arch group is the bit it looks at. With index 2, the unusual path on bit 0
    // of group 3 goes unnoticed and raises no error.
    run({321, 364}, k_bit);
    EXPECT_EQ(written(321, k_bit), in_group(5));
    EXPECT_EQ(written(364, k_bit), in_group(1));
}

TEST_F(IoDqs, TheUpdateEnableEntersFromTheCoreUnlessADllDrivesIt)
{
    const auto add_chain_in = [&](int group) {
        return chip.add_to_dqs_group(group, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    };
    EXPECT_INTERNAL_ERROR(
        {
            feed_through(add_chain_in(0), DB_DQS_UPDATE_ENABLE, 0, 1, {CDB_RE_FAST_CLOCK_ENUM});
            run({322});
        },
        "ASMIO", "unknown DQS UPDATE_ENABLE source");

    feed_through(add_chain_in(1), DB_DQS_UPDATE_ENABLE, 0, 6, {CDB_RE_DQS_UPDATE_ENABLE_INPUT_ENUM})->set_invert();
    feed_through(add_chain_in(2), DB_DQS_UPDATE_ENABLE, 0, 3, {CDB_RE_DQS_UPDATE_ENABLE_INPUT_ENUM});
    // The net still starts at the core signal. The last routing element before the port is the
    // DLL's, and that is enough for both types to leave the group out.
    feed_through(add_chain_in(3), DB_DQS_UPDATE_ENABLE, 0, 4, {CDB_RE_DLL_ATOM_ENUM});
    run({322, 363});
    EXPECT_EQ(written(322), (SETTINGS{{1, 6}, {2, 3}}));
    EXPECT_EQ(written(363), (SETTINGS{{1, 1}, {2, 0}}));
}

// Arch group 0 takes the enable of the group's configuration block, and group n + 1 that of the n-th pin of a group.
TEST_F(IoDqs, EachConfigurationBlockHasAnArchGroupForItsClockEnable)
{
    constexpr int k_position = 2;
    feed_through(add_config(), DB_CLOCK_ENABLE, 0, 4, {});
    feed_through(chip.add(k_strobe + k_position, ASMIO_IO_CONFIG), DB_CLOCK_ENABLE, 0, 6, {})->set_invert();
    feed_through(chip.add(k_strobe + k_position + 1, ASMIO_IO_CONFIG), DB_CLOCK_ENABLE, 0, 7, {});
    // The two types are needed under index 0 as well, for the group's own configuration block. run
    // adds them only under index 3, and its single pass then serves both.
    for (const int type : {323, 431})
        chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, BLOCK_DQS, 0);
    run({323, 431}, k_position + 1);
    EXPECT_EQ(written(323, 0), in_group(4));
    EXPECT_EQ(written(431, 0), in_group(0));
    EXPECT_EQ(written(323, k_position + 1), in_group(6));
    EXPECT_EQ(written(431, k_position + 1), in_group(1));
}

// The half-rate clock enters at the first register that takes it from the core; a divider of the group clocks a
// register by a path of its own, and the register at the enable of the strobe has an inverter of its own. The stages
// of a group lie at its strobe.
TEST_F(IoDqs, TheHalfRateClockEntersWhereTheCoreDrivesIt)
{
    const auto add_half_rate_input = [&](int group) { return chip.add(data_pin(group), ASMIO_HALF_RATE_INPUT); };
    const auto divide = [&](CDB_ATOM_NODE* atom) {
        return chip.design.connect(chip.design.out(add_divider(2, 0)), atom, DB_CLOCK);
    };
    // An inverted clock is refused when it comes from the divider. The input is added anew below
    // with a plain clock, and group 2 then has no entry in any of the three maps.
    EXPECT_INTERNAL_ERROR(
        {
            divide(add_half_rate_input(2))->set_invert();
            run({324});
        },
        "ASMIO", "!iterm->is_inverted()");

    chip.feed(add_half_rate_input(0), DB_CLOCK, 3);
    CDB_ATOM_NODE* reg = chip.add(k_strobe, CDB_ATOM_FF_ENUM, {DEV_ELEMENT_MP_DDIO_OCT});
    reg->set_mode(DEV_PHYS_IMPL_IO_OCT_FF);
    // This clock arrives over a fast clock and not a LAB line. Group 1 therefore has no entry for
    // type 324 and shows up as 3 for type 330, where groups 0 and 3 have 0; the inversion gives
    // the 1 of type 433.
    chip.feed(reg, DB_CLOCK, 2, CDB_RE_FAST_CLOCK_ENUM)->set_invert();
    divide(add_half_rate_input(2));
    CDB_ATOM_NODE* enable_register =
        chip.add(3 * k_strobe, CDB_ATOM_DDIO_OUT_ENUM, {DEV_ELEMENT_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_DQS_ENABLE});
    // One source drives the high clock, the low clock and the multiplexer select, so the register
    // sees a single half-rate clock.
    CDB_ATOM_OTERM* half_rate_clock = chip.feed(enable_register, DB_CLOCK_HIGH, 9)->get_source();
    for (const auto port : {DB_CLOCK_LOW, DB_MUX_SELECT})
        chip.design.connect(half_rate_clock, enable_register, port);
    run({324, 330, 433});
    EXPECT_EQ(written(324), (SETTINGS{{0, 3}, {3, 9}}));
    EXPECT_EQ(written(330), (SETTINGS{{0, 0}, {1, 3}, {3, 0}}));
    EXPECT_EQ(written(433), (SETTINGS{{0, 0}, {1, 1}}));
}

TEST_F(IoDqs, ADataPinReachesTheTerminationSettingsOfItsGroup)
{
    // No atom is added to the group itself. The settings must be found through the data pin at I/O
    // 8 and still be filed under group 1.
    const TEST_PIN pin = chip.output(k_strobe + 2);
    pin.pad->set(CGA_UINT_T10_OCT_DELAY_CHAIN, 3);
    chip.feed(pin.output_buffer, DB_DYNAMIC_TERMINATION_CONTROL, 7);
    run({320, 398, 405}, 0);
    for (const auto& [type, setting] : {std::pair{320, 7}, {398, 4}, {405, 3}})
        EXPECT_EQ(written(type, 0), in_group(setting)) << type;
}

TEST_F(IoDqs, TwoInversionsOfTheDividersClockCancelUnlessItRunsOnTheStrobe)
{
    for (const int group : {1, 2}) {
        const auto source = group == 1 ? CDB_RE_DKN_LAB_LINE_ENUM : CDB_RE_DQS_LOCAL_BUS_MUX_ENUM;
        // The comparison doubles as the phase setting, 1 for group 1 and 0 for group 2, and type
        // 370 must return these values. Both dividers get an inverted clock; only the routing
        // element feeding it differs.
        chip.feed(add_divider(group, group == 1), DB_CLOCK, 0, source)->set_invert();
        chip.feed(chip.add_to_dqs_group(group, CDB_ATOM_DQS_ENABLE_CTRL_ENUM, {DEV_ELEMENT_DQS_ENABLE_CTRL}), DB_CLOCK)
            ->set_invert();
    }
    run({370, 391});
    // For type 391, the inversions at divider and enable control cancel to 0 in group 1, but group
    // 2, clocked from the strobe's local bus, gives 1. Groups 0 and 3 have no atoms and still get
    // 0.
    EXPECT_EQ(written(370), (SETTINGS{{1, 1}, {2, 0}}));
    EXPECT_EQ(written(391), (SETTINGS{{0, 0}, {1, 0}, {2, 1}, {3, 0}}));
}

TEST_F(IoDqs, AGroupBeyondTheDevicesIsAnError)
{
    add_enable();
    chip.add_group(ASMDB_AT_MIO_DQS_DDIO_OUT_DQSENA_CLK_INVERT, BLOCK_LEVELING_DELAY_CHAIN);
    // Groups count from 0, so the group count itself is the first index out of range. The hook
    // forces that value into the model's static leveling index during the run.
    chip.before_atom = [](CDB_ATOM_NODE*) { ASM_MODEL::s_leveling_index = TEST_IO_CHIP::DQS_GROUP_COUNT; };
    EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", "dqs_index < m_dqs_count");
}

TEST_F(IoDqs, ASlaveDividerMustBeClockedLikeItsMaster)
{
    CDB_ATOM_NODE* master = add_divider(0, 1);
    CDB_ATOM_NODE* slave = add_divider(1, 2);
    // Overrides the false that add_divider has set; the wire below then gives the slave its
    // master.
    slave->set(CGA_BOOL_USE_MASTERIN, true);
    wire(master, DB_SLAVE_OUT, slave, DB_MASTER_IN);
    // Both dividers get the same kind of feed, so the phases, 1 for the master and 2 for the
    // slave, are the difference that raises the error.
    for (CDB_ATOM_NODE* divider : {master, slave})
        chip.feed(divider, DB_CLOCK);
    EXPECT_INTERNAL_ERROR(run({428}), "ASMIO", "slave_phase_setting == master_phase_setting");

    slave->set(CGA_UINT_PHASE_SETTING, 1);
    run({428});
    EXPECT_EQ(written(428), (SETTINGS{{0, 0}, {1, 1}}));
}

TEST_F(IoDqs, ADelayChainSelectsTheDllByItsSide)
{
    // The groups lie at x = 1 to 4 of the bottom row.
    CDB_ATOM_NODE* dll = chip.design.add(CDB_ATOM_DKN_DLL_ENUM, "dll");
    // With the DLL at x = 3, group 0 at x = 1 lies to its left and group 3 at x = 4 to its right.
    chip.design.place(dll, chip.device.add_block({.element = DEV_ELEMENT_DLL_BLOCK, .x = 3, .y = 0}));
    for (const int group : {0, 3}) {
        CDB_ATOM_NODE* chain =
            chip.add_to_dqs_group(group, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
        // With the offset control off, type 347 must write the same as type 346.
        chain->set(CGA_BOOL_DQS_OFFSET_CTRL_ENABLE, false);
        wire(dll, DB_DELAY_CTRL_OUT, chain, DB_DELAY_CTRL_IN, 6);
        chip.design.tie(group == 0, chain, DB_DQS_UPDATE_ENABLE);
    }
    run({345, 346, 347});
    EXPECT_EQ(written(345), (SETTINGS{{0, 3}, {3, 4}}));
    EXPECT_EQ(written(346), (SETTINGS{{0, 1}, {3, 0}}));
    EXPECT_EQ(written(347), written(346));
}

// The grid is 12 by 8, and the groups lie at x = 1 to 4 of row 0. Each chain takes its code from a DLL and its offset
// from an offset control at the same place.
struct DLL_FEED {
    // The group that receives the delay chain; x, y and z below place the source blocks and not
    // the chain.
    int group;
    int x, y, z;
    int pad_of_io = -1; // the pad whose side gives the chain its edge; -1 for none
};

// Builds one complete feed on the given chip: chain, DLL and offset control, with six bits from
// each source. Feeds on one chip need different groups, as the source atoms are named after type
// and group.
void feed_from_dll(TEST_IO_CHIP& chip, const DLL_FEED& feed)
{
    CDB_ATOM_NODE* chain =
        chip.add_to_dqs_group(feed.group, CDB_ATOM_DQS_DELAY_CHAIN_ENUM, {DEV_ELEMENT_DQS_DELAY_CHAIN});
    // Switched on so that type 347 has an offset control to look at.
    chain->set(CGA_BOOL_DQS_OFFSET_CTRL_ENABLE, true);
    // Ties the chain's block to the pad of an I/O, from which the writer can tell the side of the
    // chip. Without a pad number the chain has only its position.
    if (feed.pad_of_io >= 0)
        chip.device.pads().attach_to_pad(chain->get_location_index(), chip.io(feed.pad_of_io).pad_id);
    for (const auto& [type, output, input] : {std::tuple{CDB_ATOM_DKN_DLL_ENUM, DB_DELAY_CTRL_OUT, DB_DELAY_CTRL_IN},
                                              {CDB_ATOM_DLL_OFFSET_CTRL_ENUM, DB_OFFSET_CTRL_OUT, DB_OFFSET_CTRL_IN}}) {
        CDB_ATOM_NODE* source = chip.design.add(type, fmt::format("{}_{}", id_name(type), feed.group));
        chip.design.place(
            source, chip.device.add_block({.element = DEV_ELEMENT_DLL_BLOCK, .x = feed.x, .y = feed.y, .z = feed.z}));
        for (int bit = 0; bit < 6; ++bit)
            chip.design.connect(chip.design.out(source, output, bit), chain, input, bit);
    }
}

TEST(IoDqsDll, EachFamilyFindsTheDllOfADelayChainInItsOwnWay)
{
    // In both cases group 0 finds DLL 0 with offset 5 from z = 2, and group 1 finds DLL 1 with
    // offset 6 from z = 1. For the second family the 12 by 8 grid gives the places: the top row is
    // y = 8 - 1 = 7, and three columns from the right is x = 12 - 3 = 9.
    const struct {
        DEV_FAMILY_ENUM family;
        std::vector<DLL_FEED> feeds;
        SETTINGS dll, offset; // of types 346 and 347
    } cases[] = {
        // Here the edge is the side of the chain's pad: along the left side the DLL above is the first; along the
        // top the DLL to the right is the second.
        {DEV_FAMILY_CLX, {{0, 3, 5, 2, 0}, {1, 3, 5, 1, 12}}, {{0, 0}, {1, 1}}, {{0, 5}, {1, 6}}},
        // Here there are two DLLs, one on the top row and one three columns from the right on the bottom row; a chain
        // on the bottom row takes the offset of the top one at z = 2 and of the other at z = 1.
        {DEV_FAMILY_GALTOR, {{0, 5, 7, 2}, {1, 9, 0, 1}}, {{0, 0}, {1, 1}}, {{0, 5}, {1, 6}}},
    };
    for (const auto& c : cases) {
        // The family is fixed when the chip is built, so each case has a chip of its own and the
        // fixture is not used.
        TEST_IO_CHIP chip(c.family);
        for (const DLL_FEED& feed : c.feeds)
            feed_from_dll(chip, feed);
        for (const int type : {346, 347})
            chip.add_group(ASMDB_ARCH_GROUP_TYPE{type}, BLOCK_DQS);
        chip.run();
        EXPECT_EQ(chip.settings(ASMDB_ARCH_GROUP_TYPE{346}), c.dll) << id_text(c.family);
        EXPECT_EQ(chip.settings(ASMDB_ARCH_GROUP_TYPE{347}), c.offset) << id_text(c.family);
    }

    // Each fault changes a working feed in one respect: z = 1 where 2 is demanded, a pad on no
    // side, or a DLL at x = 10 where one is expected at x = 9.
    const struct {
        DEV_FAMILY_ENUM family;
        DLL_FEED feed;
        const char* error;
    } faults[] = {
        {DEV_FAMILY_CLX, {0, 3, 5, 1, 0}, "z_src == 2"},
        {DEV_FAMILY_CLX, {1, 3, 5, 1, 2}, "Unknown Destination Location"},
        {DEV_FAMILY_GALTOR, {0, 10, 0, 1}, "Unable to find DLL"},
        {DEV_FAMILY_GALTOR, {0, 5, 7, 1}, "z_src == 2"},
    };
    for (const auto& fault : faults) {
        TEST_IO_CHIP chip(fault.family);
        // Only the second fault uses pad 2; the others use pad 0 or none, so clearing the flag on
        // every chip does not affect them.
        chip.pad(2).set_bool_data(DEV_PAD_BOOL_IS_LEFT, false); // a pad on no side
        feed_from_dll(chip, fault.feed);
        chip.add_group(ASMDB_ARCH_GROUP_TYPE{347}, BLOCK_DQS);
        EXPECT_INTERNAL_ERROR(chip.run(), "ASMIO", fault.error) << id_text(fault.family);
    }
}

TEST_F(IoDqs, TheBusModeIsWrittenAtEachGroupThatTheStrobeReaches)
{
    // The strobe starts in group 1 but is read through the multiplexers of I/O 0 and I/O 6, so
    // groups 0 and 1 must both be written.
    CDB_ATOM_OTERM* strobe = chip.design.out(add_delay_chain(), DB_DQS_BUS_OUT);
    const std::vector<TEST_HOP> to_bus = {chip.wire(CDB_RE_IO_RAWDATAIN_ENUM), chip.wire(CDB_RE_DQS_LOCAL_BUS_ENUM),
                                          chip.wire(CDB_RE_DQS_BUS_MUX_X16_ENUM)};
    // The two groups are in banks of opposite orientation.
    for (const auto& [number, name] : {std::pair{0, "DQS_B1"}, {k_strobe, "DQS_B2"}}) {
        chip.pad(number).set_string_data(DEV_PAD_STRING_IC_AUXILIARY_FUNCTION_NAME, name);
        // Both routes copy the same first three hops and part at the local-bus multiplexer, so the
        // strobe's net is one tree with two branches.
        std::vector<TEST_HOP> hops = to_bus;
        hops.push_back({CDB_RE_DQS_LOCAL_BUS_MUX_ENUM, chip.io(number).pad});
        hops.push_back(chip.wire(CDB_RE_DQS_CLOCK_TO_CORE_ENUM));
        CDB_ATOM_NODE* reader = chip.design.lut(name, {strobe});
        chip.design.route(reader->get_input_term_by_type(DB_DATA_A), hops);
    }
    run({369, 371, 412, 413});
    // The orientation of the bank picks the type that carries the mode: group 0 appears under 412
    // and group 1 under 413, both with 2. Types 371 and 369 write both groups.
    EXPECT_EQ(written(412), (SETTINGS{{0, 2}}));
    EXPECT_EQ(written(413), (SETTINGS{{1, 2}}));
    EXPECT_EQ(written(371), (SETTINGS{{0, 0}, {1, 1}}));
    EXPECT_EQ(written(369), (SETTINGS{{0, 0}, {1, 0}}));
}

TEST_F(IoDqs, TheComplementaryStrobeSetsTheModeOfTheSecondBus)
{
    // I/O 18 is the strobe pin of group 3, while the enable that drives the net lies in group 1.
    // The mode must be written where the multiplexer is, hence the key 3 below.
    const DEV_GLOBAL_ID pin = move_to_bus_cell(18);
    CDB_ATOM_NODE* reader = chip.design.lut("reader", {chip.design.out(add_enable(), DB_DQS_BUS_OUT)});
    chip.design.route(reader->get_input_term_by_type(DB_DATA_A), {chip.wire(CDB_RE_IO_RAWDATAIN_ENUM),
                                                                  chip.wire(CDB_RE_DQS_LOCAL_BUS_ENUM),
                                                                  chip.wire(CDB_RE_NDQS_BUS_MUX_X48_ENUM),
                                                                  {CDB_RE_NDQS_LOCAL_BUS_MUX_ENUM, pin}});
    // Type 412 does not know the complementary bus elements on this route. Types 441 and 442
    // handle it, and only 442 writes a value.
    EXPECT_INTERNAL_ERROR(run({412}), "ASMIO", "unknown DQSBUS fanout");

    run({441, 442});
    EXPECT_EQ(written(441), SETTINGS{});
    EXPECT_EQ(written(442), (SETTINGS{{3, 4}}));
}

TEST_F(IoDqs, TheStrobeCrossesOverOnlyToTheSecondClockOfADdioInput)
{
    // The pin has to be moved before the hops are built, because the last common hop names the new
    // block.
    const DEV_GLOBAL_ID strobe_pin = move_to_bus_cell(0);

    CDB_ATOM_OTERM* strobe = chip.design.out(add_delay_chain(), DB_DQS_BUS_OUT);
    const std::vector<TEST_HOP> to_pins = {chip.wire(CDB_RE_IO_RAWDATAIN_ENUM),
                                           chip.wire(CDB_RE_DQS_LOCAL_BUS_ENUM),
                                           chip.wire(CDB_RE_DQS_BUS_MUX_X8_ENUM),
                                           {CDB_RE_DQS_LOCAL_BUS_MUX_ENUM, strobe_pin}};
    // A data pin's clock line lies in the pin's cell, with the line of the strobe's branch as its index.
    const auto clock = [&](int number, DB_INPUT_PORT_TYPE port) {
        CDB_ATOM_NODE* ddio = chip.add(number, ASMIO_DDIO_IN);
        chip.design.routing()->get_or_create_atom_node(ddio, CDB_RE_BORELL_DDIO_IN_ENUM);
        std::vector<TEST_HOP> hops = to_pins;
        // The clock line is created with the x, y and z of the data pin's own pad, so lines of
        // different pins do not share a place.
        const DEV_LOCATION pad = chip.device.die().get_location(chip.io(number).pad);
        hops.push_back({CDB_RE_DQS_CLOCK_LINE_ENUM, chip.device.add_wire({.element = DEV_ELEMENT_BLOCK_INPUT_LINE,
                                                                          .x = pad[DEV_LOCATION_X],
                                                                          .y = pad[DEV_LOCATION_Y],
                                                                          .z = pad[DEV_LOCATION_Z],
                                                                          .index = 0})});
        chip.design.route(chip.design.connect(strobe, ddio, port), hops);
    };
    // I/O 2 takes the strobe at its second clock and I/O 4 at its first. Only the former may lead
    // to a setting.
    clock(2, DB_CLOCK_N);
    clock(4, DB_CLOCK);
    // These groups are registered on the I/O block, so the results are keyed by I/O number and not
    // by DQS group.
    chip.add_group(ASMDB_AT_MIO_DQS_NDQS_TO_CLOCK_SELECT, chip.io_block());
    chip.add_group(ASMDB_AT_MIO_DQS_DQS_TO_CLOCK_N_SELECT, chip.io_block());
    // A data input is neither of the two clock ports, so the writer cannot name the port that the
    // strobe drives. I/O 8 is wired inside the macro and does not disturb the run below.
    EXPECT_INTERNAL_ERROR(
        {
            clock(8, DB_DATA_IN);
            chip.run();
        },
        "ASMIO", "Unable to find which clock port of ddio atom dqs drives");

    chip.run();
    // The key 2 is the I/O whose second clock is on the strobe. I/O 4 has no entry, and no route
    // here uses the complementary bus, so the other type stays empty.
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_DQS_TO_CLOCK_N_SELECT), (SETTINGS{{2, 1}}));
    EXPECT_EQ(chip.settings(ASMDB_AT_MIO_DQS_NDQS_TO_CLOCK_SELECT), SETTINGS{});
}

} // namespace
