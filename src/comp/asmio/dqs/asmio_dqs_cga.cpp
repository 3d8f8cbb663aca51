// The settings of a DQS group that are a parameter of one of its atoms.
#include "comp/asmio/dqs/asmio_dqs.h"

namespace {

using CONDITION = ASMIO_DQS_CONDITION;

// The kind is captured by value, because the returned predicate is kept and runs long after this
// call has ended.
CONDITION of_kind(CDB_ATOM_BASIC_TYPE kind)
{
    return [=](const ASMIO_DQS_SITE& site) { return site.atom->is_kind(kind); };
}

// k_writers copies these conditions while it is being built. Objects at namespace scope in one
// source file are initialized in the order of their definitions, so each condition constant must
// stay above the table, or it would be copied before it is constructed.
const CONDITION is_delay_chain = of_kind(CDB_KIND_DQS_DELAY_CHAIN);
const CONDITION is_enable = of_kind(CDB_KIND_DQS_ENABLE);
const CONDITION is_enable_ctrl = of_kind(CDB_KIND_DQS_ENABLE_CTRL);

// Tests the place of the atom as well as its kind. The conditions made by shifts_output_clock test
// the kind but not the place, so the two do not exclude each other by themselves.
bool is_oct_alignment(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_output_phase_alignment() && asmio_is_at_oct_register(site.atom);
}

bool is_registered_oct_alignment(const ASMIO_DQS_SITE& site)
{
    return is_oct_alignment(site) && !asmio_read_as(site.atom, CGA_BOOL_BYPASS_INPUT_REGISTER, "bypass_input_register");
}

// Narrower than is_enable_ctrl, since level_dqs_enable must also be on. The row that writes
// level_dqs_enable itself uses the wider condition, so that a value of false is reported too.
bool is_leveled_enable_ctrl(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_dqs_enable_ctrl() && asmio_read_as(site.atom, CGA_BOOL_LEVEL_DQS_ENABLE, "level_dqs_enable");
}

// Two kinds of atom can describe the shift of the resync clock. An input phase alignment always
// counts, but a divider counts only when its input is the phase-shifted clock; one that runs on
// the DQS bus must not set the resync phase.
bool shifts_resync_clock(const ASMIO_DQS_SITE& site)
{
    if (site.atom->is_io_clock_divider())
        return get_io_clock_divider_input_select(site.atom) == ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_PHASE_SHIFTED;
    return site.atom->is_input_phase_alignment();
}

// Compares the model's answer with dqs_clock, so an output phase alignment on the phase-controlled
// clock falls under either shifts_dq_clock or shifts_dqs_clock and not both. An atom with
// use_phasectrl_clock off meets neither.
CONDITION shifts_output_clock(bool dqs_clock)
{
    // The model pointer is read when the condition runs, not here, which matters because the two
    // constants below are built during static initialization.
    return [=](const ASMIO_DQS_SITE& site) {
        return site.atom->is_output_phase_alignment() &&
               asmio_read_as(site.atom, CGA_BOOL_USE_PHASECTRL_CLOCK, "use_phasectrl_clock") &&
               ASM_MODEL::s_modular_io_pin_model->out_phase_align_uses_dqs_clk(site.atom, site.index) == dqs_clock;
    };
}

const CONDITION shifts_dq_clock = shifts_output_clock(false);
const CONDITION shifts_dqs_clock = shifts_output_clock(true);

// Drops atoms whose phase comes from a port at run time, as they have no fixed phase to write. A
// divider with use_phasectrlin on still answers the RSC_PHASE_DYNAMIC row, which uses the bare
// condition, but not the RSC_PHASE row.
CONDITION with_static_phase(CONDITION condition)
{
    return [=](const ASMIO_DQS_SITE& site) {
        return condition(site) && !asmio_read_as(site.atom, CGA_BOOL_USE_PHASECTRLIN, "use_phasectrlin");
    };
}

// An output buffer with dynamic termination, in a group that does not drive that delay chain at run time.
CONDITION terminates_without(ASMIO_IO_USAGE_ENUM chain)
{
    return [=](const ASMIO_DQS_SITE& site) {
        // Each chain is tested by itself. In a group with ASMIO_DQS_T9_DELAY_RTENA but no
        // ASMIO_DQS_T10_DELAY_RTENA, the buffer supplies the T10 delay and not the T9 delay.
        return site.atom->is_io_obuf() && asmio_is_driven(site.atom, DB_DYNAMIC_TERMINATION_CONTROL) &&
               !site.has(chain);
    };
}

using CONTROL = ASMIO_DQS_CONTROL;

// Ties the dynamic value of a parameter to the one-bit port that must then carry the switch, and
// to the output port type expected to drive it. The fields are filled by position, so their order
// has to follow that of ASMIO_DQS_CONTROL.
CONTROL switch_control(DB_INPUT_PORT_TYPE port, const char* port_name, DB_OUTPUT_PORT_TYPE source)
{
    return {CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC,
            port,
            1,
            {{source}, "source_type == dyn_port"},
            fmt::format("found missing {} connection to DQS Logic atom", port_name)};
}

// The condition picks the atom and the named parameter gives the value. Without a control, as for
// the delay buffer mode, no port is tied to any value of the parameter.
ASMIO_WRITER_ROW enum_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, CGA_ENUM_DATA_ENUM id,
                          std::optional<CONTROL> control = {})
{
    return {"ASMIO_MIO_DQS_CGA_ENUM",
            ASMIO_DQS,
            {type},
            asmio_ask_dqs(asmio_copy_dqs(applies, asmio_dqs_property(id), control))};
}

// The atom's port is the same for each such row; what tells the rows apart is the DQS logic output
// that must drive it, so source has to match the clock or path that type stands for.
ASMIO_WRITER_ROW phase_transfer_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, DB_OUTPUT_PORT_TYPE source)
{
    return enum_row(type, applies, CGA_ENUM_ADD_PHASE_TRANSFER_REG,
                    switch_control(DB_ENA_PHASE_TRANSFER_REG, "ENA_PHASE_TRANSFER_REG", source));
}

ASMIO_WRITER_ROW phase_invert_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, DB_OUTPUT_PORT_TYPE source)
{
    return enum_row(type, applies, CGA_ENUM_INVERT_PHASE,
                    switch_control(DB_PHASE_INVERT_CTRL, "PHASE_INVERT_CTRL", source));
}

ASMIO_WRITER_ROW bool_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, CGA_BOOL_DATA_ENUM id,
                          std::optional<CONTROL> control = {})
{
    return {"ASMIO_MIO_DQS_CGA_BOOL",
            ASMIO_DQS,
            {type},
            asmio_ask_dqs(asmio_copy_dqs(applies, asmio_dqs_property(id), control))};
}

// Here the value that calls for a connected port is true, not the dynamic enum value. The width is
// the number of phase bits: the table passes 3 for the delay chain and 4 for the other clocks.
ASMIO_WRITER_ROW dynamic_phase_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, int width, DB_OUTPUT_PORT_TYPE source)
{
    return bool_row(type, applies, CGA_BOOL_USE_PHASECTRLIN,
                    CONTROL{true,
                            DB_PHASE_CTRL_IN,
                            width,
                            {{source}, "source_type == port_type"},
                            "found missing PHASE_CTRL_IN connections to DQS Logic Block atom"});
}

using HOLDER = ASMIO_DQS_HOLDER;

// The condition chooses the atom, while holder separately names where the delay is to be looked
// up. The two differ for the pad delays, whose rows pass STROBE_PAD or LOCAL_PAD.
ASMIO_WRITER_ROW uint_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, CGA_UINT_DATA_ENUM id,
                          HOLDER holder = HOLDER::ATOM)
{
    return {"ASMIO_MIO_DQS_CGA_UINT", ASMIO_DQS, {type}, asmio_ask_dqs(asmio_copy_dqs_delay(applies, id, holder))};
}

// Derives the setting from the wiring alone: an undriven phase select gives 0, and a driven one
// gives the dynamic value.
ASMIO_SETTING select_divider_phase(const ASMIO_DQS_SITE& site)
{
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_PHASE_SELECT);
    if (!cdb_is_driven(iterm))
        return 0;
    // A driven select must come from the divider phase output of the DQS logic, because the
    // dynamic value written next does not say which signal does the selecting.
    asmio_check_driver(iterm, {{DB_DIVIDER_PHASE_SETTING}, "source_type == DB_DIVIDER_PHASE_SETTING"});
    return CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC;
}

// A shifted clock has one row for whether its phase is dynamic and another for the fixed phase.
// Both must use the same base condition, or the two settings could describe different atoms.
const ASMIO_WRITER_TABLE k_writers = {
    enum_row(ASMDB_AT_MIO_DQS_DELAY_BUFFER_MODE, is_delay_chain, CGA_ENUM_DELAY_BUFFER_MODE),
    enum_row(ASMDB_AT_MIO_DQS_OCT_CYCLE_DELAY, is_registered_oct_alignment, CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY,
             switch_control(DB_ENA_OUTPUT_CYCLE_DELAY, "ENA_OUTPUT_CYCLE_DELAY", DB_OPORT_ENA_OCT_CYCLE_DELAY)),
    {"ASMIO_MIO_DQS_CGA_ENUM",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_PHASE},
     asmio_ask_dqs(CDB_KIND_IO_CLOCK_DIVIDER, select_divider_phase)},
    phase_transfer_row(ASMDB_AT_MIO_DQS_OCT_PHASE_TRANSFER_REG, is_oct_alignment, DB_ENA_OCT_PHASE_TRANSFER_REG),
    phase_transfer_row(ASMDB_AT_MIO_DQS_ENABLE_PHASE_TRANSFER_REG, is_leveled_enable_ctrl,
                       DB_ENA_DQS_ENABLE_PHASE_TRANSFER_REG),
    phase_invert_row(ASMDB_AT_MIO_DQS_RSC_PHASE_INVERT, shifts_resync_clock, DB_RSC_PHASE_INVERT),
    phase_invert_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_INVERT, is_enable_ctrl, DB_DQS_ENABLE_CTRL_PHASE_INVERT),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQ_OUTPUT_PHASE_INVERT, shifts_dq_clock, DB_DQ_OUTPUT_PHASE_INVERT),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQS_OUTPUT_PHASE_INVERT, shifts_dqs_clock, DB_DQS_OUTPUT_PHASE_INVERT),

    dynamic_phase_row(ASMDB_AT_MIO_DQS_INPUT_PHASE_DYNAMIC, is_delay_chain, 3, DB_DQS_INPUT_PHASE_SETTING),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_RSC_PHASE_DYNAMIC, shifts_resync_clock, 4, DB_RSC_PHASE_SETTING),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_DQ_OUTPUT_PHASE_DYNAMIC, shifts_dq_clock, 4, DB_DQ_OUTPUT_PHASE_SETTING),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_DQS_OUTPUT_PHASE_DYNAMIC, shifts_dqs_clock, 4, DB_DQS_OUTPUT_PHASE_SETTING),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_DYNAMIC, is_enable_ctrl, 4, DB_DQS_ENABLE_PHASE_SETTING),
    bool_row(ASMDB_AT_MIO_DQS_CTRL_LATCHES_ENABLE, is_delay_chain, CGA_BOOL_DQS_CTRL_LATCHES_ENABLE),
    bool_row(ASMDB_AT_MIO_DQS_LEVEL_DQS_ENABLE, is_enable_ctrl, CGA_BOOL_LEVEL_DQS_ENABLE),
    bool_row(ASMDB_AT_MIO_DQS_DELAY_CHAIN_TEST_ENABLE, is_delay_chain, CGA_BOOL_TEST_ENABLE),

    uint_row(ASMDB_AT_MIO_DQS_INPUT_PHASE, is_delay_chain, CGA_UINT_PHASE_SETTING),
    uint_row(ASMDB_AT_MIO_DQS_DELAY_CHAIN_TEST_SELECT, is_delay_chain, CGA_UINT_TEST_SELECT),
    uint_row(ASMDB_AT_MIO_DQS_RSC_PHASE, with_static_phase(shifts_resync_clock), CGA_UINT_PHASE_SETTING),
    uint_row(ASMDB_AT_MIO_DQS_DQ_OUTPUT_PHASE, with_static_phase(shifts_dq_clock), CGA_UINT_PHASE_SETTING),
    uint_row(ASMDB_AT_MIO_DQS_DQS_OUTPUT_PHASE, with_static_phase(shifts_dqs_clock), CGA_UINT_PHASE_SETTING),
    uint_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE, is_enable_ctrl, CGA_UINT_PHASE_SETTING),
    uint_row(ASMDB_AT_MIO_DQS_T7_DELAY, is_delay_chain, CGA_UINT_T7_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T7_FINE_DELAY, is_delay_chain, CGA_UINT_T7_FINE_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_BUS_DELAY, is_delay_chain, CGA_UINT_DQS_BUS_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T11_DELAY, is_enable, CGA_UINT_T11_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T11_FINE_DELAY, is_enable, CGA_UINT_T11_FINE_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_ENABLE_DELAY, is_enable, CGA_UINT_DQS_ENABLE_DELAY_CHAIN, HOLDER::STROBE_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T10_OCT_DELAY, terminates_without(ASMIO_DQS_T10_DELAY_RTENA),
             CGA_UINT_T10_OCT_DELAY_CHAIN, HOLDER::LOCAL_PAD),
    uint_row(ASMDB_AT_MIO_DQS_T9_OCT_DELAY, terminates_without(ASMIO_DQS_T9_DELAY_RTENA), CGA_UINT_T9_OCT_DELAY_CHAIN,
             HOLDER::LOCAL_PAD),
};

} // namespace
