// The multiplexers that bring the core's signals into an I/O. The setting is the index of the line that drives the
// input.
#include "comp/asmio/registers/asmio_registers.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using RE_TYPES = std::vector<CDB_RE_TYPE>;
using INPUT_CHOICE = ASMIO_MAYBE_INPUT (*)(const ASMIO_SITE&);

constexpr int k_data_muxes = 4;

// The sources that reach an input without its multiplexer. The node of an atom need not have its family's own type.
const RE_TYPES k_beside_data_mux = {CDB_RE_ATOM_ENUM,
                                    CDB_RE_CL_IO_INPUT_ENUM,
                                    CDB_RE_SORREL_FF_ENUM,
                                    CDB_RE_IO_REGISTER_B_ENUM,
                                    CDB_RE_IO_REGISTER_C_ENUM,
                                    CDB_RE_IO_DELAY_CHAIN_A_ENUM,
                                    CDB_RE_IO_DELAY_CHAIN_B_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_A_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_B_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_C_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_D_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_E_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_F_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_G_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_H_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_I_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_J_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_K_ENUM,
                                    CDB_RE_IO_DATA_SOURCE_L_ENUM,
                                    CDB_RE_IO_DATA_OR_ENABLE_SOURCE_ENUM};
const RE_TYPES k_beside_enable_mux = {CDB_RE_ATOM_ENUM, CDB_RE_CL_IO_INPUT_ENUM, CDB_RE_IO_DATA_OR_ENABLE_SOURCE_ENUM};
const RE_TYPES k_beside_input_mux = {CDB_RE_LAB_CLOCK_ENUM, CDB_RE_FAST_CLOCK_ENUM, CDB_RE_DQS_CLOCK_LINE_ENUM,
                                     CDB_RE_NDQS_CLOCK_LINE_ENUM, CDB_RE_CL_IO_INPUT_ENUM};
const RE_TYPES k_beside_output_mux = {CDB_RE_LAB_CLOCK_ENUM, CDB_RE_FAST_CLOCK_ENUM, CDB_RE_CL_IO_INPUT_ENUM};
const RE_TYPES k_beside_clear_mux = {CDB_RE_CL_IO_INPUT_ENUM};

// Null when the input is open or constant.
const CDB_RE_NODE* find_source(const CDB_ATOM_NODE* atom, ASMIO_MAYBE_INPUT input, bool validate_polarity)
{
    const CDB_ATOM_ITERM* iterm = input ? atom->get_input_term_by_type(input->port, input->index) : nullptr;
    if (!cdb_is_connected(iterm))
        return nullptr;
    // This comes before the constant test, so an input tied to a constant has its polarity checked
    // too. The fast clock rule passes false, and the LAB-line and data rules pass true.
    if (validate_polarity)
        asm_validate_port_polarity(atom, iterm, input->port);
    if (iterm->is_vcc_or_gnd())
        return nullptr;
    return ASM_MODEL::s_re_proxy->get_first_useful_re_source(iterm->get_equivalent_re_iterm());
}

ASMIO_SETTING pass_over(const CDB_RE_NODE* source, const RE_TYPES& beside_mux)
{
    // The multiplexer rules end here when they have no setting to give. A null source is accepted,
    // and so is a listed type; a type that neither the multiplexer nor the list knows is an
    // internal error.
    INTERNAL_ASSERT_TEXT(!source || std::ranges::count(beside_mux, source->get_re_type()), "Illegal RE type");
    return std::nullopt;
}

// The rule keeps choose by value but beside_mux by reference, so the list must outlive the table.
// The lists at namespace scope do; a braced list written in a row would not.
ASMIO_RULE lab_line_mux(INPUT_CHOICE choose, const RE_TYPES& beside_mux)
{
    return [choose, &beside_mux](const ASMIO_SITE& site) -> ASMIO_SETTING {
        const CDB_RE_NODE* source = find_source(site.atom, choose(site), true);
        if (source && asmio_is_one_of(source->get_re_type(), {CDB_RE_PIA_ENUM, CDB_RE_DKN_LAB_LINE_ENUM}))
            return ASM_MODEL::s_re_proxy->get_index(source);
        return pass_over(source, beside_mux);
    };
}

// Setting 0 takes the clock from the LAB-line multiplexer, and the others from a fast line.
ASMIO_RULE fast_clock_mux(INPUT_CHOICE choose, RE_TYPES beside_mux = {})
{
    // Here the list is copied into the rule, which is why a row may pass a braced list.
    return [=](const ASMIO_SITE& site) -> ASMIO_SETTING {
        const CDB_RE_NODE* clk_source = find_source(site.atom, choose(site), false);
        if (clk_source && clk_source->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM)
            return 0;
        if (clk_source && asmio_is_one_of(clk_source->get_re_type(), {CDB_RE_LAB_CLOCK_ENUM, CDB_RE_FAST_CLOCK_ENUM}))
            return ASM_MODEL::s_re_proxy->get_index(clk_source) + 1;
        return pass_over(clk_source, beside_mux);
    };
}

void check_half_rate_has_full_rate(const ASMIO_SITE& site)
{
    // A half-rate output is accepted just in front of a full-rate stage, which may be a DDIO
    // output or an output alignment stage.
    if (asmio_has_half_rate_output(site))
        site.require_any({ASMIO_DDIO_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT});
}

void check_output_path(const ASMIO_SITE& site)
{
    // Together these tests leave at most one full-rate stage on the output path, so choose_data
    // can test for the stages one after another without weighing them against each other.
    check_half_rate_has_full_rate(site);
    if (site.has(ASMIO_OUT_FF))
        site.require_none({ASMIO_DDIO_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_DDIO_OUT_HR_HI, ASMIO_DDIO_OUT_HR_LO});
    if (site.has(ASMIO_DDIO_OUT))
        site.require_none({ASMIO_OUTPUT_PHASE_ALIGN_OUT});
}

bool is_half_rate_register(const ASMIO_SITE& site)
{
    return site.find({ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI, ASMIO_DDIO_OUT_HR_OE}).has_value();
}

bool is_phase_alignment(const ASMIO_SITE& site)
{
    return site.find({ASMIO_OUTPUT_PHASE_ALIGN_OUT, ASMIO_OUTPUT_PHASE_ALIGN_OE}).has_value();
}

ASMIO_PART find_any_register(const ASMIO_SITE& site)
{
    return site.find({ASMIO_OE_FF, ASMIO_OUT_FF, ASMIO_IN_FF, ASMIO_DDIO_OE, ASMIO_DDIO_OUT, ASMIO_DDIO_IN});
}

// The half-rate registers share the four multiplexers, the low one taking the even ones.
ASMIO_MAYBE_INPUT choose_data(const ASMIO_SITE& site)
{
    const bool is_negative_pin = asmio_read(site.pad(), CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, "Illegal neg pin setting");
    check_output_path(site);
    const int32_t mux = site.group_index();
    // Parity picks the half-rate atom, and the half of the range picks its port: multiplexers 0
    // and 1 feed DB_DATA_IN_LOW of the low and the high atom, 2 and 3 their DB_DATA_IN_HIGH.
    if (site.is(mux % 2 == 0 ? ASMIO_DDIO_OUT_HR_LO : ASMIO_DDIO_OUT_HR_HI))
        return ASMIO_INPUT{mux < 2 ? DB_DATA_IN_LOW : DB_DATA_IN_HIGH};

    // With a half-rate output the multiplexers belong to that stage, and the full-rate one gets no
    // setting. Otherwise a two-bit stage uses multiplexers 0 and 1, and 2 and 3 stay without a
    // setting.
    const bool serves_full_rate = mux < 2 && !asmio_has_half_rate_output(site);
    if (site.is(ASMIO_OUTPUT_PHASE_ALIGN_OUT))
        return asmio_input_if(serves_full_rate, DB_DATA_IN, mux);
    if (site.is(ASMIO_DDIO_OUT))
        return asmio_input_if(serves_full_rate, mux == 0 ? DB_DATA_IN_LOW : DB_DATA_IN_HIGH);
    if (site.find({ASMIO_OUT_FF, ASMIO_T9_DELAY_OUT, ASMIO_T10_DELAY_OUT}))
        return asmio_input_if(mux == 0, DB_DATA_IN);
    if (site.is(ASMIO_PSEUDO_DIFF_OUT))
        return asmio_input_if(mux == 0, DB_BUFFER_IN);
    // The negative pin of a differential pair is passed over, even if its buffer has a connected
    // input.
    return asmio_input_if(mux == 0 && site.is(ASMIO_OBUF) && !is_negative_pin, DB_OBUF_IN);
}

class ASMIO_MIO_LABLINE_TO_DATA : public ASMIO_GATED<ASMIO_WRITER> {
public:
    explicit ASMIO_MIO_LABLINE_TO_DATA(const ASMDB_ARCH_GROUP_BASE* group) : ASMIO_GATED<ASMIO_WRITER>(group)
    {
        asmio_require_family_except({DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV});
        // choose_data works out the atom and the port from the index by parity and size, so an
        // index outside 0 to 3 has to be stopped before get_setting runs.
        INTERNAL_ASSERT_TEXT(group->get_index() >= 0 && group->get_index() < k_data_muxes, "Unsupported index");
    }

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const CDB_RE_NODE* source = find_source(site.atom, choose_data(site), true);
        if (source && source->get_re_type() == CDB_RE_LEIM_ENUM) {
            // A LEIM node stands between the LAB line and the input. The setting counts LAB lines,
            // so the step back to the node's source is needed before the index is read.
            source = source->get_source_node();
            INTERNAL_ASSERT_TEXT(source && source->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM, "Illegal source");
        }
        if (source && source->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM)
            return s_re_proxy->get_index(source);
        return pass_over(source, k_beside_data_mux);
    }
};

template <DB_INPUT_PORT_TYPE PORT>
ASMIO_MAYBE_INPUT choose_input_control(const ASMIO_SITE& site)
{
    return asmio_input_if(asmio_find_register(site, DEV_PHYS_IMPL_IO_IN_FF) || asmio_is_resync_register(site), PORT);
}

// The registers of the output and the enable path share a clock and its enable; the half-rate ones have a second clock.
ASMIO_MAYBE_INPUT choose_output_register_control(const ASMIO_SITE& site, DB_INPUT_PORT_TYPE port)
{
    check_half_rate_has_full_rate(site);
    const bool is_clock = port == DB_CLOCK;
    // Registers answer in the first group only. For the clock a DDIO output uses DB_CLOCK_HIGH,
    // while its clock enable keeps the port asked for.
    if (const ASMIO_PART part = site.find({ASMIO_OUT_FF, ASMIO_OE_FF, ASMIO_DDIO_OUT, ASMIO_DDIO_OE}))
        return asmio_input_if(site.is_first_group(), is_clock && part == ASMIO_DDIO_OUT ? DB_CLOCK_HIGH : port);
    // Half-rate registers answer for the clock in group 1; asked for a clock enable they give no
    // input.
    return asmio_input_if(is_clock && site.group_index() == 1 && is_half_rate_register(site), DB_CLOCK_HIGH);
}

template <DB_INPUT_PORT_TYPE PORT>
ASMIO_MAYBE_INPUT choose_output_control(const ASMIO_SITE& site)
{
    check_output_path(site);
    if (site.has_any({ASMIO_OE_FF, ASMIO_DDIO_OE}))
        site.require_none({ASMIO_OUTPUT_PHASE_ALIGN_OE});
    if (!is_phase_alignment(site))
        return choose_output_register_control(site, PORT);
    // Alignment stages answer in the group with index -1. Their clock enters on DB_CLOCK_HIGH when
    // the I/O has ASMIO_DDIO_OUT_HR_HI, and on DB_CLOCK otherwise; the port of the clock enable
    // does not depend on it.
    const bool is_behind_half_rate = PORT == DB_CLOCK && site.has(ASMIO_DDIO_OUT_HR_HI);
    return asmio_input_if(site.group_index() == -1, is_behind_half_rate ? DB_CLOCK_HIGH : PORT);
}

ASMIO_MAYBE_INPUT choose_output_clock(const ASMIO_SITE& site)
{
    // Beside a plain output register the half-rate clock is not used.
    const ASMIO_MAYBE_INPUT clock = choose_output_register_control(site, DB_CLOCK);
    // With ASMIO_OUT_FF in the I/O the half-rate atoms are refused here, while the flip-flop
    // itself keeps its clock.
    return site.has(ASMIO_OUT_FF) && is_half_rate_register(site) ? std::nullopt : clock;
}

// An alignment stage must stand without a register on the enable path. The part returned is that
// of this atom, and empty for the I/O's other atoms.
ASMIO_PART find_enable_register(const ASMIO_SITE& site)
{
    if (site.has(ASMIO_OUTPUT_PHASE_ALIGN_OE))
        site.require_none({ASMIO_OE_FF, ASMIO_DDIO_OE});
    return site.find({ASMIO_OE_FF, ASMIO_DDIO_OE, ASMIO_OUTPUT_PHASE_ALIGN_OE});
}

ASMIO_MAYBE_INPUT choose_enable_clock_enable(const ASMIO_SITE& site)
{
    return asmio_input_if(find_enable_register(site).has_value(), DB_CLOCK_ENABLE);
}

// The multiplexer feeds the first stage of the enable path.
ASMIO_MAYBE_INPUT choose_output_enable(const ASMIO_SITE& site)
{
    const int32_t mux = site.group_index();
    const ASMIO_PART part = find_enable_register(site);
    // Multiplexer 0 feeds the low and 1 the high data input. This branch returns for the other
    // atoms too, so the stages behind the half-rate one get no setting.
    if (site.has(ASMIO_DDIO_OUT_HR_OE)) {
        INTERNAL_ASSERT_TEXT(mux == 0 || mux == 1, "Invalid Index");
        return asmio_input_if(site.is(ASMIO_DDIO_OUT_HR_OE), mux == 0 ? DB_DATA_IN_LOW : DB_DATA_IN_HIGH);
    }
    if (site.has(ASMIO_OUTPUT_PHASE_ALIGN_OE))
        return asmio_input_if(part && mux == 0, DB_DATA_IN);
    // The port depends on the register: a flip-flop takes the enable on DB_DATA_IN and a DDIO atom
    // on DB_OUTPUT_ENABLE. If part is empty the condition fails, and the port named beside it does
    // not matter.
    if (site.has_any({ASMIO_OE_FF, ASMIO_DDIO_OE}))
        return asmio_input_if(part && site.is_first_group(), part == ASMIO_OE_FF ? DB_DATA_IN : DB_OUTPUT_ENABLE);
    // ASMIO_T9_DELAY_OE is looked for before ASMIO_T10_DELAY_OE, and the first one present
    // decides. Without an output buffer it gives no setting.
    for (const ASMIO_IO_USAGE_ENUM delay : {ASMIO_T9_DELAY_OE, ASMIO_T10_DELAY_OE})
        if (site.has(delay))
            return asmio_input_if(site.has(ASMIO_OBUF) && site.is(delay), DB_DATA_IN);
    return asmio_input_if(site.is(ASMIO_OBUF), DB_OUTPUT_ENABLE);
}

ASMIO_MAYBE_INPUT choose_clear(const ASMIO_SITE& site)
{
    check_half_rate_has_full_rate(site);
    // The clear reaches more stages than the synchronous clear below: resync registers, half-rate
    // stages and input alignment count here too. Buffers and pads get no input.
    const bool has_clear = find_any_register(site) || asmio_is_resync_register(site) || is_half_rate_register(site) ||
                           is_phase_alignment(site) ||
                           site.find({ASMIO_HALF_RATE_INPUT, ASMIO_INPUT_PHASE_ALIGN_HI, ASMIO_INPUT_PHASE_ALIGN_LO});
    if (!has_clear)
        return std::nullopt;
    return site.atom->is_ff() ? asmio_prefer(site.atom, DB_ALOAD, DB_CLEAR) : ASMIO_INPUT{DB_ARESET};
}

ASMIO_MAYBE_INPUT choose_synchronous_clear(const ASMIO_SITE& site)
{
    if (!find_any_register(site) && !is_phase_alignment(site))
        return std::nullopt;
    return site.atom->is_ff() ? asmio_prefer(site.atom, DB_SLOAD, DB_SCLEAR) : ASMIO_INPUT{DB_SRESET};
}

void require_lab_lines()
{
    asmio_require_family_except({DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV});
}

void require_programmable_lab_lines()
{
    // DEV_FAMILY_CLX and DEV_FAMILY_CLXIV are refused for the clear, synchronous clear and output
    // fast-clock rows, although require_lab_lines lets them through for the other LAB-line rows.
    asmio_require_family_except({DEV_FAMILY_OBRELV, DEV_FAMILY_HALVERNV, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV});
}

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_LABLINE_TO_DATA", ASMIO_MIO, {ASMDB_AT_IO_LABLINE_TO_DATA}, asmio_new<ASMIO_MIO_LABLINE_TO_DATA>()},
    {"ASMIO_MIO_LABLINE_TO_INPUT",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_INREG_CE},
     asmio_ask(lab_line_mux(choose_input_control<DB_CLOCK_ENABLE>, k_beside_input_mux), require_lab_lines)},
    {"ASMIO_MIO_LABLINE_TO_INPUT",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_INREG_CLK},
     asmio_ask(lab_line_mux(choose_input_control<DB_CLOCK>, k_beside_input_mux), require_lab_lines)},
    {"ASMIO_MIO_LABLINE_TO_OUTPUT",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_OUTREG_CE},
     asmio_ask(lab_line_mux(choose_output_control<DB_CLOCK_ENABLE>, k_beside_output_mux), require_lab_lines)},
    {"ASMIO_MIO_LABLINE_TO_OUTPUT",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_OUTREG_CLK},
     asmio_ask(lab_line_mux(choose_output_control<DB_CLOCK>, k_beside_output_mux), require_lab_lines)},
    {"ASMIO_MIO_LABLINE_TO_OE",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_OE},
     asmio_ask(lab_line_mux(choose_output_enable, k_beside_enable_mux), require_lab_lines)},
    {"ASMIO_MIO_LABLINE_TO_OE",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_OEREG_CE},
     asmio_ask(lab_line_mux(choose_enable_clock_enable, k_beside_enable_mux), require_lab_lines)},
    {"ASMIO_MIO_LABLINE_TO_CLR",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_CLR},
     asmio_ask(lab_line_mux(choose_clear, k_beside_clear_mux), require_programmable_lab_lines)},
    {"ASMIO_MIO_LABLINE_TO_SCLR",
     ASMIO_MIO,
     {ASMDB_AT_IO_LABLINE_TO_SCLR},
     asmio_ask(lab_line_mux(choose_synchronous_clear, k_beside_clear_mux), require_programmable_lab_lines)},
    {"ASMIO_MIO_INREG_CLK_FAST_MUX",
     ASMIO_MIO,
     {ASMDB_AT_IO_INREG_CLK_FAST_MUX},
     asmio_ask(
         fast_clock_mux(choose_input_control<DB_CLOCK>, {CDB_RE_DQS_CLOCK_LINE_ENUM, CDB_RE_NDQS_CLOCK_LINE_ENUM}))},
    {"ASMIO_MIO_OUTREG_CLK_FAST_MUX",
     ASMIO_MIO,
     {ASMDB_AT_IO_OUTREG_CLK_FAST_MUX},
     asmio_ask(fast_clock_mux(choose_output_clock), require_programmable_lab_lines)},
};

} // namespace
