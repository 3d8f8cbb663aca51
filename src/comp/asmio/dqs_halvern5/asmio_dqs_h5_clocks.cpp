// The clock sources of a Halvern V DQS group, read from the routing that reaches each element's clock input, and its
// termination-output and DQS-enable delay selects.
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"
#include "comp/h/asmcc_util_export.h"

namespace {

// Of several ways that a clock may take, it must take exactly one.
void require_exactly_one(bool first, bool second, const char* neither_or_both)
{
    // The text names the condition that failed, for it fails both when neither path is found and
    // when both are.
    INTERNAL_ASSERT_TEXT(first ^ second, neither_or_both);
}

// An exclusive or of three is true for one path and also for all three, so it takes two assertions
// to pin down exactly one.
void require_exactly_one(bool first, bool second, bool third, const char* even, const char* all)
{
    // With two paths found, 1 ^ 1 ^ 0 gives 0 and this fails, just as it does when none is found.
    INTERNAL_ASSERT_TEXT(first ^ second ^ third, even);
    // This rejects the one case that the line above lets through: 1 ^ 1 ^ 1 is 1.
    INTERNAL_ASSERT_TEXT(!(first & second & third), all);
}

// Searches the routing to input 0 of the port for an element of that name. A caller that must know
// in which block the element lies passes a block to be filled in.
bool passes_named(const ASMIO_DQS_SITE& site, DB_INPUT_PORT_TYPE port, std::string_view name,
                  DEV_ELEMENT_ENUM* block = nullptr)
{
    return find_named_re_on_input_path(site.atom, port, 0, name, 0, block);
}

// Unlike passes_named, this restricts the search to routing elements of the DQS logic kind.
bool passes_dqs_logic(const ASMIO_DQS_SITE& site, DB_INPUT_PORT_TYPE port, const char* name)
{
    return asmcc_check_for_specific_re_on_input_path(site.atom, port, 0, CDB_RE_DQS_LOGIC_RE_ENUM, name, 0, true,
                                                     nullptr);
}

// Whatever the atom, the group's FIFO-control registers decide: 1 when they take the half-rate resync clock from
// the leveling multiplexers, not from the core.
class ASMIO_MIO_H5_DQS_HALF_RATE_RSC_CLOCK_SELECT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // Outside a group, or where the model holds no multiplexer usage for the group, nothing is
        // written and the setting keeps what it had.
        if (asmio_is_index(s_dqs_index))
            if (const ASMIO_H5_LEVELING_MUX_USAGE* usage =
                    s_modular_io_pin_model->get_h5_leveling_mux_usage(s_dqs_index))
                write(s_dqs_index, usage->hr_rsc_clk_from_core ? 0 : 1, streams);
        // This check does not depend on the group: it applies to an atom in a GPIO even when
        // nothing was written above.
        if (asmio_is_index(s_gpio_index))
            INTERNAL_ASSERT_TEXT(!atom->is_half_rate_input(), "Half rate input atom not supported");
    }
};

// The values are the settings themselves, as select_postamble_half_rate_clock returns them
// unchanged; renumbering them changes what is written.
enum PST_HALF_RATE_CLOCK : uint32_t { PST_FROM_HALF_RATE_IN = 0, PST_FROM_RESYNC = 1, PST_FROM_DIVIDER = 2 };

// Applies to the DQS-enable half-rate output register, and only when its clock comes through the
// postamble clock multiplexer. The element found further up the same path then tells which input
// of that multiplexer is in use.
ASMIO_SETTING select_postamble_half_rate_clock(const ASMIO_DQS_SITE& site)
{
    if (site.usage() != ASMIO_DQS_DDIO_OUT_DQSENA || !passes_named(site, DB_CLOCK_HIGH, "HR_RSC_CLK_PST"))
        return std::nullopt;
    const bool found_rsc_clk = passes_named(site, DB_CLOCK_HIGH, "IOEHR_RSC_CLK");
    const bool found_hr_clkin = passes_named(site, DB_CLOCK_HIGH, "HR_CLK_IN");
    // Filled in by the search for CLK_OUT. The name alone does not tell whose output it is, so the
    // block is checked before the find counts as the divider.
    DEV_ELEMENT_ENUM block_clkdiv = DEV_ELEMENT_INVALID;
    const bool found_clkdiv = passes_named(site, DB_CLOCK_HIGH, "CLK_OUT", &block_clkdiv);
    if (found_clkdiv)
        INTERNAL_ASSERT(block_clkdiv == DEV_ELEMENT_IO_CLOCK_DIVIDER);
    require_exactly_one(found_rsc_clk, found_hr_clkin, found_clkdiv, "found_rsc_clk ^ found_hr_clkin ^ found_clkdiv",
                        "!(found_rsc_clk & found_hr_clkin & found_clkdiv)");
    // Exactly one of the three was found, so when neither the resync clock nor the half-rate input
    // was, the divider remains.
    return found_rsc_clk ? PST_FROM_RESYNC : found_hr_clkin ? PST_FROM_HALF_RATE_IN : PST_FROM_DIVIDER;
}

// The termination-enable registers take the strobe's clock or the resync clock.
ASMIO_SETTING select_oct_leveled_clock(const ASMIO_DQS_SITE& site)
{
    // Other atoms of the group also reach this rule; they must return no setting, because the path
    // assertion below would fail for a register clocked in another way.
    if (!asmio_is_one_of(site.usage(), {ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA}))
        return std::nullopt;
    const bool found_dqsclk = passes_named(site, DB_CLOCK, "DQS_CLK");
    const bool found_ioehr_rsc_clk = passes_named(site, DB_CLOCK, "IOEHR_RSC_CLK");
    require_exactly_one(found_ioehr_rsc_clk, found_dqsclk, "found_ioehr_rsc_clk ^ found_dqsclk");
    // 0 selects the strobe's clock and 1 the resync clock. The assertion above makes testing one
    // of the two flags enough.
    return found_dqsclk ? 0 : 1;
}

// The half-rate termination register takes either its own half-rate clock, OCT_HR_CLK, which gives
// 0, or the group's HR_CLK_IN, which gives 1. A path through both or neither stops the assembler.
ASMIO_SETTING select_oct_half_rate_clock(const ASMIO_DQS_SITE& site)
{
    if (site.usage() != ASMIO_DQS_DDIO_OUT_RTENA)
        return std::nullopt;
    const bool found_oct_hr_clk = passes_dqs_logic(site, DB_CLOCK_HIGH, "OCT_HR_CLK");
    const bool found_hr_clk_in = passes_dqs_logic(site, DB_CLOCK_HIGH, "HR_CLK_IN");
    require_exactly_one(found_oct_hr_clk, found_hr_clk_in, "found_oct_hr_clk ^ found_hr_clk_in");
    return found_oct_hr_clk ? 0 : 1;
}

// The shared helper derives the setting from the divider atom. The table below hands this rule IO
// clock dividers only.
ASMIO_SETTING select_divider_input(const ASMIO_DQS_SITE& site)
{
    return get_h5_io_clock_divider_input_select(site.atom);
}

// The flag becomes the setting as it is, true as 1 and false as 0. An atom without the parameter
// is reported with the text given here.
ASMIO_SETTING use_master_in(const ASMIO_DQS_SITE& site)
{
    return asmio_read(site.atom, CGA_BOOL_USE_MASTERIN, "Illegal IO_CLOCK_DIVIDER atom state");
}

// Where the group's termination enable leaves its register chain.
enum OCTRT_OUTPUT : uint32_t {
    // These values are written to the select as they stand, by the termination rule and the
    // rank-select rule alike.
    OCTRT_FROM_DELAYED_REGISTER = 2,
    OCTRT_FROM_REGISTER = 3,
    OCTRT_FROM_DDIO_OUT = 4,
    OCTRT_FROM_2X_REGISTER = 5,
};

// Registers that can end the termination-enable path. One of them in use also silences
// select_mrank_output, so the list decides which of the two rules sets the shared select.
constexpr ASMIO_USAGES k_oct_registers = {ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA,
                                          ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA, ASMIO_OCT_2X_FF};
// The same for the rank-select path. The half-rate output register is in neither list, since it
// cannot be the last register of a path.
constexpr ASMIO_USAGES k_mrank_registers = {ASMIO_DQS_FF_MRANK, ASMIO_DQS_DDIO_OE_MRANK,
                                            ASMIO_DQS_OUTPUT_PHASE_ALIGN_MRANK, ASMIO_MRANK_2X_FF};

// Works from the output buffer whose termination control is driven. The registers in use in the
// group, not the buffer itself, tell where the signal leaves the chain.
ASMIO_SETTING select_oct_output_of_buffer(const ASMIO_DQS_SITE& site)
{
    // The pad is looked up by the current GPIO further down, so an output buffer must lie in one,
    // even if its termination control turns out not to be driven.
    INTERNAL_ASSERT_TEXT(asmio_is_index(asmio_get_local_io().second), "local_io_index != -1");
    if (!asmio_is_driven(site.atom, DB_DYNAMIC_TERMINATION_CONTROL))
        return std::nullopt;
    // With no register of the list in use the setting is 4. A half-rate register must then be
    // unused too, as it would have no register to feed.
    if (!site.has_any(k_oct_registers)) {
        INTERNAL_ASSERT_TEXT(!site.has(ASMIO_DQS_DDIO_OUT_RTENA),
                             "!usage_flag.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DQS_DDIO_OUT_RTENA)");
        return OCTRT_FROM_DDIO_OUT;
    }
    const CDB_ATOM_NODE* pad_atom = asmio_get_local_pad("local_io_index != -1", "pad_atom != NULL");
    // Read before the test for the double-rate register, so the pad has to carry a T4 delay even
    // where the delay does not affect the result.
    const uint32_t t4_delay = asmio_read_as(pad_atom, CGA_UINT_T4_DELAY_CHAIN, "t4_delay", "pad_atom");
    // The double-rate register takes precedence over the T4 delay. Without it, a T4 delay of 0
    // gives 3 and a delay of 1 or more gives 2.
    if (site.has(ASMIO_OCT_2X_FF))
        return OCTRT_FROM_2X_REGISTER;
    return t4_delay > 0 ? OCTRT_FROM_DELAYED_REGISTER : OCTRT_FROM_REGISTER;
}

// The rank-select counterpart of select_oct_output_of_buffer, asked for the DQS configuration
// atom. It has no delayed variant, so it never returns 2.
ASMIO_SETTING select_mrank_output(const ASMIO_DQS_SITE& site)
{
    // Both paths share one select. When a termination register is in use, the output buffer's rule
    // decides and this one must stay silent.
    if (!asmio_is_driven(site.atom, DB_RANK_SELECT_WRITE) || site.has_any(k_oct_registers))
        return std::nullopt;
    if (!site.has_any(k_mrank_registers)) {
        INTERNAL_ASSERT_TEXT(!site.has(ASMIO_DQS_DDIO_OUT_MRANK),
                             "!usage_flag.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DQS_DDIO_OUT_MRANK)");
        return OCTRT_FROM_DDIO_OUT;
    }
    return site.has(ASMIO_MRANK_2X_FF) ? OCTRT_FROM_2X_REGISTER : OCTRT_FROM_REGISTER;
}

// Two kinds of atom can set this select: the output buffer for termination and the configuration
// block for rank select. All other atoms leave it alone.
ASMIO_SETTING select_oct_output(const ASMIO_DQS_SITE& site)
{
    if (site.atom->is_io_obuf())
        return select_oct_output_of_buffer(site);
    return asmio_is_config(site.atom) ? select_mrank_output(site) : std::nullopt;
}

// Translates the atom's delay mode into the setting. Modes 0 and 1 trade places while 2 and 3
// stay, so mode 0 writes 1 and mode 1 writes 0.
ASMIO_SETTING select_oct_cycle_delay(const ASMIO_DQS_SITE& site)
{
    // This mode has no entry in the table below, so it has to return before the range assertion,
    // which would reject it.
    constexpr int k_no_cycle_delay = 4;
    const int mode = asmio_read_as(site.atom, CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY, "cycle_delay_mode");
    if (mode == k_no_cycle_delay)
        return std::nullopt;
    constexpr uint32_t k_settings[] = {1, 0, 2, 3};
    // The range is checked before the mode is used as an index, because a mode beyond the table
    // would read past its end.
    INTERNAL_ASSERT_TEXT(mode >= 0 && mode < std::ssize(k_settings), "Unknown delay mode");
    return k_settings[mode];
}

enum DQS_ENABLE_DELAY : uint32_t { DQS_ENABLE_UNCONTROLLED = 0, DQS_ENABLE_FULL_CYCLE = 1, DQS_ENABLE_HALF_CYCLE = 2 };

// An enable control decides between full and half cycle. Only when the group has none does the
// delay chain write 0; without that test the two atoms would write different values to the same
// select.
ASMIO_SETTING select_dqs_enable_delay(const ASMIO_DQS_SITE& site)
{
    if (site.atom->is_dqs_enable_ctrl()) {
        const bool delay_dqs_enable_by_half_cycle =
            asmio_read_as(site.atom, CGA_BOOL_DELAY_DQS_ENABLE_BY_HALF_CYCLE, "delay_dqs_enable_by_half_cycle");
        return delay_dqs_enable_by_half_cycle ? DQS_ENABLE_HALF_CYCLE : DQS_ENABLE_FULL_CYCLE;
    }
    if (site.atom->is_dqs_delay_chain() && !site.has(ASMIO_DQS_ENABLE_CTRL))
        return DQS_ENABLE_UNCONTROLLED;
    return std::nullopt;
}

// Two arch groups together encode the mode: mode 0 gives A=1 and B=0, mode 2 gives A=0 and B=1,
// and any other mode gives 0 in both.
ASMIO_SETTING add_postamble_delay(const ASMIO_DQS_SITE& site)
{
    const uint32_t mode = asmio_dqs_property(CGA_UINT_POSTAMBLE_MODE).read(site.atom);
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_POSTAMBLE_EXTRA_DELAY_A: return mode == 0;
    case ASMDB_AT_MIO_DQS_POSTAMBLE_EXTRA_DELAY_B: return mode == 2;
    default: INTERNAL_ERROR("Unknown arch group");
    }
}

bool is_output_alignment(const ASMIO_DQS_SITE& site)
{
    return site.atom->is_output_alignment();
}

// Puts a test in front of a rule, so that the rule never sees an atom for which the test fails.
// The cycle-delay rule needs this because it reads a parameter of output alignment atoms at once.
// Both arguments are captured by value, since the returned rule outlives this call.
ASMIO_DQS_RULE only(bool (*applies)(const ASMIO_DQS_SITE&), ASMIO_DQS_RULE rule)
{
    return [=](const ASMIO_DQS_SITE& site) { return applies(site) ? rule(site) : std::nullopt; };
}

// The two option sets differ in how the group's index is found for an atom. A rule is tied to the
// one named in its table row, and swapping them may direct the setting to another group.
constexpr ASMIO_DQS_OPTIONS k_h5{.resolve = resolve_h5_dqs_index};
constexpr ASMIO_DQS_OPTIONS k_own_group{.resolve = asmio_get_own_dqs_index};

// Each row ties a writer's name and its arch groups to the rule that computes the setting. Rows
// that name an atom kind spare their rule the test for it; the other rules must sort out the atoms
// themselves.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_H5_DQS_HALF_RATE_RSC_CLOCK_SELECT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_H5_HALF_RATE_RSC_CLOCK_SELECT},
     asmio_new<ASMIO_MIO_H5_DQS_HALF_RATE_RSC_CLOCK_SELECT>()},
    {"ASMIO_MIO_H5_DQS_PST_HALF_RATE_RESYNC_CLOCK_SELECT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_PST_HALF_RATE_RESYNC_CLOCK_SELECT},
     asmio_ask_dqs(select_postamble_half_rate_clock, k_h5)},
    {"ASMIO_MIO_H5_DYN_OCT_LVL_CLK_SOURCE_SEL",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_DYN_OCT_LVL_CLK_SOURCE_SELECT},
     asmio_ask_dqs(select_oct_leveled_clock, k_own_group)},
    {"ASMIO_MIO_H5_DYN_OCT_HR_CLK_SOURCE_SEL",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_DYN_OCT_HR_CLK_SOURCE_SELECT},
     asmio_ask_dqs(select_oct_half_rate_clock, k_own_group)},
    {"ASMIO_MIO_H5_DQS_CLOCK_DIVIDER_INPUT_SELECT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_H5_CLOCK_DIVIDER_INPUT_SELECT},
     asmio_ask_dqs(CDB_KIND_IO_CLOCK_DIVIDER, select_divider_input, {.needs_index = true})},
    // A divider outside a group has nowhere to write.
    {"ASMIO_MIO_H5_DQS_USE_MASTER_IN",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_USE_MASTER_IN},
     asmio_ask_dqs(CDB_KIND_IO_CLOCK_DIVIDER, use_master_in, k_own_group)},
    {"ASMIO_MIO_H5_DQS_OCTRT_OUT_SEL",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_OCTRT_OUT_SELECT},
     asmio_ask_dqs(select_oct_output, k_h5)},
    {"ASMIO_MIO_H5_OCT_OUT_CYCLE_DLY_SELECT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_OCT_OUT_CYCLE_DELAY_SELECT},
     asmio_ask_dqs(only(is_output_alignment, select_oct_cycle_delay), k_own_group)},
    {"ASMIO_MIO_H5_DQS_DELAY_DQS_ENABLE_SELECTION",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_DELAY_DQS_ENABLE_SELECTION},
     asmio_ask_dqs(select_dqs_enable_delay, k_h5)},
    {"ASMIO_MIO_H5_DQS_PSTAMBLE_EXTRA_DELAY",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_POSTAMBLE_EXTRA_DELAY_A, ASMDB_AT_MIO_DQS_POSTAMBLE_EXTRA_DELAY_B},
     asmio_ask_dqs(CDB_KIND_DQS_ENABLE_CTRL, add_postamble_delay, k_h5)},
};

} // namespace
