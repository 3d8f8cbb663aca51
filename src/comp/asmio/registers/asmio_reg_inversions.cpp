// The programmable inversions of the registers' control and data inputs.
#include "comp/asmio/registers/asmio_registers.h"

namespace {

// An empty input gives an empty setting, so a rule can let its chooser refuse an atom and pass the
// result straight through. The choosers below rely on this and do not test for an input
// themselves.
ASMIO_SETTING get_inversion(const ASMIO_SITE& site, ASMIO_MAYBE_INPUT input)
{
    return input ? asmio_get_inversion(site.atom, input->port, input->index) : std::nullopt;
}

template <DEV_PHYS_IMPL_ENUM PATH>
ASMIO_SETTING invert_clock_enable(const ASMIO_SITE& site)
{
    // A FIFO has its bit-slip input in place of a clock enable.
    if (PATH == DEV_PHYS_IMPL_IO_IN_FF && site.is(ASMIO_IR_FIFO_USERDES))
        return asmio_get_inversion(site.atom, DB_FIFO_BIT_SLIP);
    // In the fifth generation a missing enable register leaves its bit to the output register.
    const bool oe_follows_output =
        PATH == DEV_PHYS_IMPL_IO_OE_FF && asmio_is_fifth_generation() && !site.has_any({ASMIO_OE_FF, ASMIO_DDIO_OE});
    // The third case lets the output register answer for the enable path, in the fifth generation
    // and in an I/O with neither ASMIO_OE_FF nor ASMIO_DDIO_OE. If such a register existed, the
    // output register would give no setting here.
    const bool is_register = asmio_find_register(site, PATH) || asmio_find_phase_alignment(site, PATH) ||
                             (oe_follows_output && asmio_find_register(site, DEV_PHYS_IMPL_IO_OUT_FF));
    return get_inversion(site, asmio_input_if(is_register, DB_CLOCK_ENABLE));
}

void require_clock_enable_inversion()
{
    if (!asmio_family_is({DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII, DEV_FAMILY_MERROW, DEV_FAMILY_DASKIN}))
        asmio_require_modular_io_family();
}

bool is_ddio_register(const ASMIO_SITE& site)
{
    return site.is(ASMIO_DDIO_OE) || site.is(ASMIO_DDIO_OUT) || site.is(ASMIO_DDIO_IN);
}

bool is_half_rate_stage(const ASMIO_SITE& site)
{
    return site.find({ASMIO_DDIO_OUT_HR_OE, ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI, ASMIO_HALF_RATE_INPUT})
        .has_value();
}

bool is_output_alignment(const ASMIO_SITE& site)
{
    return site
        .find({ASMIO_OUTPUT_PHASE_ALIGN_OE, ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO,
               ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI})
        .has_value();
}

// A flip-flop has two candidate ports, and asmio_prefer picks between them. Other atoms have
// DB_ARESET, read just for DDIO registers, half-rate stages and alignment stages; a buffer or pad
// gets an empty input and so no setting.
ASMIO_SETTING invert_clear(const ASMIO_SITE& site)
{
    if (site.atom->is_ff())
        return get_inversion(site, asmio_prefer(site.atom, DB_CLEAR, DB_ALOAD));
    const bool is_alignment = ASM_MODEL::s_base_family != DEV_FAMILY_OBRELV &&
                              (site.atom->is_input_phase_alignment() || is_output_alignment(site));
    return get_inversion(site,
                         asmio_input_if(is_ddio_register(site) || is_half_rate_stage(site) || is_alignment, DB_ARESET));
}

ASMIO_MAYBE_INPUT choose_synchronous_reset(const ASMIO_SITE& site)
{
    if (site.atom->is_ff())
        return asmio_prefer(site.atom, DB_SCLEAR, DB_SLOAD);
    // The family decides which stages count beside the DDIO registers: half-rate stages in
    // DEV_FAMILY_OBRELV, enable DDIO atoms and output alignment elsewhere. Input alignment is in
    // neither set, unlike for the clear.
    const bool is_other_stage = ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV
                                    ? is_half_rate_stage(site)
                                    : site.atom->is_ddio_oe() || is_output_alignment(site);
    return asmio_input_if(is_ddio_register(site) || is_other_stage, DB_SRESET);
}

// Of an atom whose synchronous reset is connected.
bool uses_synchronous_reset(const ASMIO_SITE& site)
{
    // Plain registers are judged by their synchronous input and DDIO or output alignment stages by
    // their sync mode, where 0 counts as unused. What falls through, such as a half-rate stage,
    // needs no more than the connected reset.
    if (site.find({ASMIO_OE_FF, ASMIO_OUT_FF, ASMIO_IN_FF}))
        return asmio_get_synchronous_input(site.atom) != 0;
    if (site.find({ASMIO_DDIO_OE, ASMIO_DDIO_OUT, ASMIO_DDIO_IN}) || is_output_alignment(site))
        return asmio_read_sync_mode(site.atom) != 0;
    return true;
}

ASMIO_SETTING invert_synchronous_reset(const ASMIO_SITE& site)
{
    const ASMIO_SETTING inversion = get_inversion(site, choose_synchronous_reset(site));
    // The left operand tests that an inversion exists, not its value, so a setting of 0 still goes
    // out. It must come first, because the short circuit keeps atoms without an inversion away
    // from uses_synchronous_reset.
    return inversion && uses_synchronous_reset(site) ? inversion : std::nullopt;
}

// The two edges of a DDIO input may come from two pins, but have one inversion.
void check_negative_clock(const CDB_ATOM_NODE* ddio_in, ASMIO_SETTING use_invert)
{
    if (!asmio_read(ddio_in, CGA_BOOL_USE_CLKN, "Illegal DQS value"))
        return;
    // The assertion needs both inversions. If either clock has none, there is nothing to compare
    // and the pair is accepted.
    if (const ASMIO_SETTING neg_invert = asmio_get_inversion(ddio_in, DB_CLOCK_N); neg_invert && use_invert)
        INTERNAL_ASSERT(neg_invert == use_invert);
}

// A second arch group serves the half-rate registers.
template <DEV_PHYS_IMPL_ENUM PATH>
ASMIO_SETTING invert_clock(const ASMIO_SITE& site)
{
    if (PATH == DEV_PHYS_IMPL_IO_OUT_FF)
        asmio_check_half_rate_outputs(site);
    const ASMIO_PART part = asmio_find_register(site, PATH);
    // A register answers in the first group, and the resync register in other groups as well. In a
    // later group the other paths fall through to the half-rate test, where a full-rate register
    // finds no match.
    if (part && (site.is_first_group() || PATH == DEV_PHYS_IMPL_IO_IN_RESYNC_FF)) {
        const ASMIO_SETTING inversion =
            asmio_get_inversion(site.atom, part == ASMIO_DDIO_OUT ? DB_CLOCK_HIGH : DB_CLOCK);
        if (part == ASMIO_DDIO_IN)
            check_negative_clock(site.atom, inversion);
        return inversion;
    }
    // Both cases name a path, so the input and resync instances end here with no setting. On the
    // output path ASMIO_DDIO_OUT_HR_LO in group 1 gives the inversion of DB_CLOCK_HIGH, and the
    // same atom in group 0 gives none.
    const bool is_half_rate =
        (PATH == DEV_PHYS_IMPL_IO_OE_FF && site.is(ASMIO_DDIO_OUT_HR_OE)) ||
        (PATH == DEV_PHYS_IMPL_IO_OUT_FF && site.find({ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI}));
    return get_inversion(site, asmio_input_if(is_half_rate && site.group_index() == 1, DB_CLOCK_HIGH));
}

class ASMIO_MIO_DATA_INVERT : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    explicit ASMIO_MIO_DATA_INVERT(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_PIN_WRITER>(group, {BLOCK_HSIO_VARIANT_14})
    {}

private:
    static constexpr int32_t k_data_inputs = 4;

    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override { return get_inversion(site, choose_input(site)); }

    ASMIO_SETTING get_pin_setting(int32_t, IO_PIN_TYPE type) override
    {
        if (type == IO_PIN_TYPE::UNBONDED)
            return 1;
        return type == IO_PIN_TYPE::UNUSED ? ASMIO_SETTING(unused_pins_drive()) : std::nullopt;
    }

    static int32_t get_data_input(const ASMIO_SITE& site, const char* failure = "Illegal index")
    {
        INTERNAL_ASSERT_TEXT(site.group_index() >= 0 && site.group_index() < k_data_inputs, failure);
        return site.group_index();
    }

    // The fifth generation numbers its data inputs from the other end.
    static bool is_low(bool is_first) { return is_first != asmio_is_fifth_generation(); }
    static DB_INPUT_PORT_TYPE get_ddio_port(bool is_first)
    {
        return is_low(is_first) ? DB_DATA_IN_LOW : DB_DATA_IN_HIGH;
    }

    // The inversion belongs to the first stage of the output path that the I/O has.
    static ASMIO_MAYBE_INPUT choose_input(const ASMIO_SITE& site)
    {
        asmio_check_half_rate_outputs(site);
        const bool is_full_rate = !asmio_has_half_rate_output(site);
        if (!is_full_rate) {
            // The parity of the index picks the half-rate atom, and its half of the range picks
            // the port. Outside the fifth generation index 2 means ASMIO_DDIO_OUT_HR_LO and
            // DB_DATA_IN_HIGH; in the fifth it means ASMIO_DDIO_OUT_HR_HI and DB_DATA_IN_LOW.
            const int32_t input = get_data_input(site);
            if (site.is(is_low(input % 2 == 0) ? ASMIO_DDIO_OUT_HR_LO : ASMIO_DDIO_OUT_HR_HI))
                return ASMIO_INPUT{get_ddio_port(input < 2)};
        }
        // The first alignment stage that the I/O has ends the search, even if this atom is a
        // different one; otherwise the register or buffer behind it could claim the same bit. With
        // a half-rate output in front, alignment gives no setting.
        for (const ASMIO_IO_USAGE_ENUM alignment :
             {ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO, ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI})
            if (site.has(alignment))
                return asmio_input_if(is_full_rate && site.is(alignment) && get_data_input(site) < 2, DB_DATA_IN,
                                      site.group_index());

        const bool is_first = site.group_index() == 0;
        // A plain output register takes one data bit, so group 0 alone answers. The buffer's input
        // is checked when the atom is the buffer, but the setting belongs to the register.
        if (site.has(ASMIO_OUT_FF)) {
            site.require_none({ASMIO_DDIO_OUT, ASMIO_DDIO_OUT_HR_LO});
            if (site.atom->is_io_obuf())
                asmio_check_buffer_input(site.atom, DB_OBUF_IN);
            return asmio_input_if(is_full_rate && is_first && site.is(ASMIO_OUT_FF), DB_DATA_IN);
        }
        // A DDIO output uses groups 0 and 1. Groups 2 and 3 pass the range assertion and then get
        // no setting.
        if (site.has(ASMIO_DDIO_OUT))
            return asmio_input_if(is_full_rate && site.is(ASMIO_DDIO_OUT) &&
                                      get_data_input(site, "Illegal Data Index!") < 2,
                                  get_ddio_port(is_first));
        if (site.has(ASMIO_PSEUDO_DIFF_OUT))
            return asmio_input_if(is_first && site.is(ASMIO_PSEUDO_DIFF_OUT), DB_BUFFER_IN);
        return asmio_input_if(is_first && site.is(ASMIO_OBUF), DB_OBUF_IN);
    }
};

// Rows that share a name differ in the setting type they serve and in the path for which their
// rule was instantiated.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_CE_INVERT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_INREG_CE_INVERT},
     asmio_ask(invert_clock_enable<DEV_PHYS_IMPL_IO_IN_FF>, require_clock_enable_inversion)},
    {"ASMIO_MIO_CE_INVERT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OUTREG_CE_INVERT},
     asmio_ask(invert_clock_enable<DEV_PHYS_IMPL_IO_OUT_FF>, require_clock_enable_inversion)},
    {"ASMIO_MIO_CE_INVERT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OEREG_CE_INVERT},
     asmio_ask(invert_clock_enable<DEV_PHYS_IMPL_IO_OE_FF>, require_clock_enable_inversion)},
    {"ASMIO_MIO_CLR_INVERT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_CLR_INVERT},
     asmio_ask(invert_clear, asmio_require_modular_io_family)},
    {"ASMIO_MIO_SCLR_INVERT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_SCLR_INVERT},
     asmio_ask(invert_synchronous_reset, asmio_require_modular_io_family)},
    {"ASMIO_MIO_DATA_INVERT", ASMIO_EVERY_MIO, {ASMDB_AT_IO_DATA_INVERT}, asmio_new<ASMIO_MIO_DATA_INVERT>()},
    {"ASMIO_MIO_CLK_INVERT",
     ASMIO_MIO,
     {ASMDB_AT_IO_INREG_CLK_INVERT},
     asmio_ask(invert_clock<DEV_PHYS_IMPL_IO_IN_FF>)},
    {"ASMIO_MIO_CLK_INVERT",
     ASMIO_MIO,
     {ASMDB_AT_IO_RESYNC_CLK_INVERT},
     asmio_ask(invert_clock<DEV_PHYS_IMPL_IO_IN_RESYNC_FF>)},
    {"ASMIO_MIO_CLK_INVERT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OUTREG_CLK_INVERT},
     asmio_ask(invert_clock<DEV_PHYS_IMPL_IO_OUT_FF>)},
    {"ASMIO_MIO_CLK_INVERT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OEREG_CLK_INVERT},
     asmio_ask(invert_clock<DEV_PHYS_IMPL_IO_OE_FF>)},
};

} // namespace
