// What joins the registers of an I/O to its pin and to the core, and the delays on the way.
#include "comp/asmio/registers/asmio_registers.h"

#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

constexpr const char* k_unknown_mask = "Unknown I/O mask state";
constexpr const char* k_unknown_fanout = "Unable to handle RE.";

// The input-register mode: what drives one of the I/O's four lines to the core.

enum LINE_SOURCE : uint32_t { FROM_BUFFER = 0, FROM_HALF_RATE = 1, FROM_ALIGNMENT = 2, FROM_REGISTER = 3 };

// find_line_driver fills this in and select_input_register_mode uses it twice: port and index
// choose the fan-outs to follow, and source goes out unchanged as the setting, so the enumerators'
// values count.
struct LINE_DRIVER {
    LINE_SOURCE source;
    DB_OUTPUT_PORT_TYPE port;
    uint16_t index = 0;
};

constexpr int32_t k_lines_per_group = 2;
constexpr int32_t k_last_line = 3;

// Where else the signals of the input path may go. The node of an atom need not have its family's own type.
constexpr CDB_RE_TYPE k_other_input_sinks[] = {CDB_RE_ATOM_ENUM,
                                               CDB_RE_IO_CLOCK_INPUT_ENUM,
                                               CDB_RE_IO_PLL_INPUT_ENUM,
                                               CDB_RE_IO_RAWDATAIN_ENUM,
                                               CDB_RE_IO_DQS_INPUT_ENUM,
                                               CDB_RE_CL_TURN_ENUM,
                                               CDB_RE_CL_CELL_ENUM,
                                               CDB_RE_PCS_SIDE_LINE_ENUM,
                                               CDB_RE_IO_DELAY_CHAIN_A_ENUM,
                                               CDB_RE_IO_DELAY_CHAIN_B_ENUM,
                                               CDB_RE_IO_INPUT_SINK_A_ENUM,
                                               CDB_RE_IO_INPUT_SINK_B_ENUM,
                                               CDB_RE_IO_INPUT_SINK_C_ENUM,
                                               CDB_RE_IO_INPUT_SINK_D_ENUM,
                                               CDB_RE_IO_INPUT_SINK_E_ENUM,
                                               CDB_RE_IO_INPUT_SINK_F_ENUM,
                                               CDB_RE_IO_INPUT_SINK_G_ENUM,
                                               CDB_RE_IO_INPUT_SINK_H_ENUM,
                                               CDB_RE_IO_INPUT_SINK_I_ENUM,
                                               CDB_RE_IO_INPUT_SINK_J_ENUM,
                                               CDB_RE_IO_INPUT_SINK_K_ENUM,
                                               CDB_RE_IO_INPUT_SINK_L_ENUM,
                                               CDB_RE_IO_INPUT_SINK_M_ENUM,
                                               CDB_RE_IO_INPUT_SINK_N_ENUM,
                                               CDB_RE_IO_INPUT_SINK_O_ENUM,
                                               CDB_RE_IO_DATAIN_ENUM};

// The output by which this atom would drive the line, when it is the last stage of the input path.
std::optional<LINE_DRIVER> find_line_driver(const ASMIO_SITE& site, int32_t line)
{
    const auto when = [](bool condition, LINE_DRIVER driver) {
        return condition ? std::optional(driver) : std::nullopt;
    };
    const bool is_high_line = line == 0 || line == k_last_line;
    const bool is_line = line >= 0 && line <= k_last_line;
    // The stages are tested with the last one first. Once the I/O has a later stage, its branch
    // returns for the other atoms too, so an earlier register or buffer cannot also claim the
    // line.
    if (site.has(ASMIO_HALF_RATE_INPUT)) {
        site.require_any({ASMIO_DDIO_IN});
        const auto bit = static_cast<uint16_t>(is_line ? k_last_line - line : 0);
        return when(site.is(ASMIO_HALF_RATE_INPUT), {FROM_HALF_RATE, DB_DATA_OUT, bit});
    }
    if (site.has_any({ASMIO_INPUT_PHASE_ALIGN_LO, ASMIO_INPUT_PHASE_ALIGN_HI}))
        return when(is_high_line ? site.is(ASMIO_INPUT_PHASE_ALIGN_HI)
                                 : line == 1 && site.is(ASMIO_INPUT_PHASE_ALIGN_LO),
                    {FROM_ALIGNMENT, DB_DATA_OUT});
    if (site.has_any({ASMIO_INPUT_RESYNC_HI, ASMIO_INPUT_RESYNC_LO}))
        return when(line == 0 ? site.is(ASMIO_INPUT_RESYNC_HI) : line == 1 && site.is(ASMIO_INPUT_RESYNC_LO),
                    {FROM_ALIGNMENT, DB_REG_OUT});
    if (site.has_alone(ASMIO_IN_FF))
        return when(is_high_line && site.is(ASMIO_IN_FF), {FROM_REGISTER, DB_REG_OUT});
    if (site.has(ASMIO_DDIO_IN))
        return when(is_line && site.is(ASMIO_DDIO_IN),
                    {FROM_REGISTER, is_high_line ? DB_REG_OUT_HIGH : DB_REG_OUT_LOW});
    // With no other stage left, the I/O must at least have a buffer or a pad; anything else is a
    // combination this function does not know. The buffer's case sets no condition on the line, as
    // the caller's look at the routing decides that.
    INTERNAL_ASSERT_TEXT(site.has_any({ASMIO_IBUF, ASMIO_OBUF, ASMIO_PAD}), k_unknown_mask);
    return when(site.is(ASMIO_IBUF), {FROM_BUFFER, DB_BUFFER_OUT});
}

// Checks a fan-out and changes nothing. The three register node types must hold an atom that is an
// input register; another type must be in the list above, or it is an internal error.
void check_input_sink(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* sink)
{
    if (asmio_is_one_of(sink->get_re_type(),
                        {CDB_RE_IO_REGISTER_A_ENUM, CDB_RE_IO_REGISTER_B_ENUM, CDB_RE_IO_REGISTER_C_ENUM})) {
        const CDB_ATOM_NODE* in_reg = sink->get_atom();
        INTERNAL_ASSERT(in_reg != NULL);
        INTERNAL_ASSERT(ASM_MODEL::atom_is_a_ff_in_mode(in_reg, DEV_PHYS_IMPL_IO_IN_FF));
    } else if (!std::ranges::count(k_other_input_sinks, sink->get_re_type())) {
        asmio_debug_print("Failing Atom ID = %d", atom->get_id());
        INTERNAL_ERROR(k_unknown_fanout);
    }
}

ASMIO_SETTING select_input_register_mode(const ASMIO_SITE& site)
{
    const int32_t line =
        site.group_index() + (site.type() == ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE ? k_lines_per_group : 0);
    const std::optional<LINE_DRIVER> driver = find_line_driver(site, line);
    if (!driver)
        return std::nullopt;
    bool drives_line = false;
    // The loop goes on after a match, because check_input_sink has to see every fan-out and not
    // just those up to the line.
    for (const CDB_RE_NODE* sink : asmio_get_routed_fanouts(site.atom, driver->port, driver->index)) {
        check_input_sink(site.atom, sink);
        drives_line |= asmio_is_data_line(sink, line);
    }
    // A driver whose output is not routed to this line gives no setting, which differs from
    // FROM_BUFFER with its value of 0.
    return drives_line ? ASMIO_SETTING(driver->source) : std::nullopt;
}

// What feeds the pin.

enum PIN_SOURCE : uint32_t { PIN_FROM_CORE = 0, PIN_FROM_REGISTER = 2, PIN_FROM_DELAYED_PATH = 3 };

uint32_t read_delay(const CDB_ATOM_NODE* pad, CGA_UINT_DATA_ENUM chain)
{
    return asmio_read(pad, chain, "Illegal delay value");
}

// The last resort of both pin rules, reached when no register or alignment stage settles the
// matter. The output buffer answers; the I/O's other atoms get no setting.
ASMIO_SETTING feed_pin_from_buffer(const ASMIO_SITE& site)
{
    INTERNAL_ASSERT_TEXT(site.has_any({ASMIO_OBUF, ASMIO_IBUF, ASMIO_PAD}), k_unknown_mask);
    return site.is(ASMIO_OBUF) ? ASMIO_SETTING(PIN_FROM_CORE) : std::nullopt;
}

ASMIO_SETTING register_feeds_pin(const ASMIO_SITE& site)
{
    if (!site.has_any({ASMIO_OUT_FF, ASMIO_DDIO_OUT}))
        return feed_pin_from_buffer(site);
    // One atom speaks for the pin: the flip-flop if it stands alone, otherwise the DDIO output.
    // The I/O's other atoms stop here, before the delay is read.
    if (site.has_alone(ASMIO_OUT_FF) ? !site.is(ASMIO_OUT_FF) : !site.atom->is_ddio_out())
        return std::nullopt;
    // A delay of 1 still counts as undelayed in DEV_FAMILY_GALTOR and gives PIN_FROM_REGISTER; in
    // the other families it gives PIN_FROM_DELAYED_PATH.
    const uint32_t longest_undelayed = ASM_MODEL::s_base_family == DEV_FAMILY_GALTOR ? 1 : 0;
    return read_delay(site.pad(), CGA_UINT_OUTPUT_PIN_DELAY_CHAIN) <= longest_undelayed ? PIN_FROM_REGISTER
                                                                                        : PIN_FROM_DELAYED_PATH;
}

// Finds the source before the T4 delay is considered. PIN_FROM_DELAYED_PATH here stands for a DDIO
// output, or an alignment stage working as one, without a delay being involved.
ASMIO_SETTING find_undelayed_borell_source(const ASMIO_SITE& site)
{
    if (const ASMIO_PART part = asmio_find_register(site, DEV_PHYS_IMPL_IO_OUT_FF))
        return part == ASMIO_OUT_FF ? PIN_FROM_REGISTER : PIN_FROM_DELAYED_PATH;
    // The I/O has a register but this atom is not it. Without this return the output buffer would
    // go on and report PIN_FROM_CORE.
    if (site.has_any({ASMIO_OUT_FF, ASMIO_DDIO_OUT}))
        return std::nullopt;
    if (site.is(ASMIO_OUTPUT_PHASE_ALIGN_OUT))
        return asmio_aligns_as_ddio(site.atom, DEV_PHYS_IMPL_IO_OUT_FF) ? PIN_FROM_DELAYED_PATH : PIN_FROM_REGISTER;
    return site.has(ASMIO_OUTPUT_PHASE_ALIGN_OUT) ? std::nullopt : feed_pin_from_buffer(site);
}

// The T4 delay follows the registers of a positive pin; without a register it delays only the output enable.
ASMIO_SETTING register_feeds_borell_pin(const ASMIO_SITE& site)
{
    const ASMIO_SETTING source = find_undelayed_borell_source(site);
    const uint32_t t4_delay = asmio_read(site.pad(), CGA_UINT_T4_DELAY_CHAIN, "Illegal T4 delay setting");
    const bool is_negative_pin = asmio_read(site.pad(), CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN, "Illegal Negative Pin");
    // Only PIN_FROM_REGISTER can change, from 2 to 3. An empty source compares unequal and passes
    // through, and so does PIN_FROM_CORE, whatever the delay.
    return source == PIN_FROM_REGISTER && t4_delay != 0 && !is_negative_pin ? PIN_FROM_DELAYED_PATH : source;
}

class ASMIO_MIO_PIN_MODE : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    explicit ASMIO_MIO_PIN_MODE(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_PIN_WRITER>(
              group, {BLOCK_HSIO_VARIANT_4, BLOCK_HSIO_VARIANT_5, BLOCK_MIIO_VARIANT_3, BLOCK_CLKN_VARIANT_2})
    {}

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const bool is_reg = has_enable_register(site);
        // These tests concern the whole I/O, so whichever of its atoms is asked reports the input
        // mode. An output mode comes from the output buffer alone, since get_output_mode reads
        // that atom's own properties.
        if (!is_reg && site.has(ASMIO_IBUF) && !site.has(ASMIO_OBUF))
            return ASM_IO_PIN_MODE_INPUT;
        return site.is(ASMIO_OBUF) ? ASMIO_SETTING(get_output_mode(site, is_reg)) : std::nullopt;
    }

    // Tells about the I/O, not about this atom, so the buffer learns that an enable register
    // exists. The connection is asserted just when the atom at hand is that register, as the port
    // looked up is its own.
    static bool has_enable_register(const ASMIO_SITE& site)
    {
        for (const ASMIO_IO_USAGE_ENUM part : {ASMIO_OUTPUT_PHASE_ALIGN_OE, ASMIO_OE_FF, ASMIO_DDIO_OE}) {
            if (!site.has_alone(part))
                continue;
            if (site.is(part))
                INTERNAL_ASSERT_TEXT(
                    asmio_is_connected(site.atom, part == ASMIO_DDIO_OE ? DB_OUTPUT_ENABLE : DB_DATA_IN),
                    "cdb_is_connected(atom_iterm)");
            return true;
        }
        return false;
    }

    static ASM_IO_PIN_MODE_TYPE get_output_mode(const ASMIO_SITE& site, bool is_reg)
    {
        const bool is_open_drain = asmio_read(site.atom, CGA_BOOL_OPEN_DRAIN, "Illegal open_drain atom state");
        if (ASMIO_STANDARD(site.pad()).uses_true_output) {
            const bool is_bidir = site.has(ASMIO_IBUF);
            INTERNAL_ASSERT(!is_bidir);
            INTERNAL_ASSERT(!is_open_drain);
            INTERNAL_ASSERT(!is_reg);
        }
        if (!asmio_is_connected(site.atom, DB_OUTPUT_ENABLE)) {
            INTERNAL_ASSERT(!is_reg);
            return is_open_drain ? ASM_IO_PIN_MODE_OPEN_DRAIN : ASM_IO_PIN_MODE_OUTPUT;
        }
        if (is_reg)
            return is_open_drain ? ASM_IO_PIN_MODE_REG_TRISTATE_OPEN_DRAIN : ASM_IO_PIN_MODE_REG_TRISTATE_OUTPUT;
        return is_open_drain ? ASM_IO_PIN_MODE_TRISTATE_OPEN_DRAIN : ASM_IO_PIN_MODE_TRISTATE_OUTPUT;
    }

    ASMIO_SETTING get_pin_setting(int32_t, IO_PIN_TYPE type) override
    {
        if (type == IO_PIN_TYPE::USED)
            return std::nullopt;
        // This stands before the unbonded and unused cases, so with the forced weak pull-up they
        // become inputs whatever the pin model says.
        if (type == IO_PIN_TYPE::VREF || m_force_weak_pull_up)
            return ASM_IO_PIN_MODE_INPUT;
        return type == IO_PIN_TYPE::UNBONDED ? s_modular_io_pin_model->get_unbonded_pin_mode()
                                             : s_modular_io_pin_model->get_unused_pin_mode();
    }

    bool m_force_weak_pull_up = cfg_is_on("asm_pe_force_weak_pull_up");
};

// Delays and DDIO selects.

bool has_input_register(const ASMIO_SITE& site)
{
    return site.has_any({ASMIO_IN_FF, ASMIO_DDIO_IN});
}

ASMIO_SETTING delay_pad_to_input_register(const ASMIO_SITE& site)
{
    constexpr uint32_t k_delay_settings = 8;
    if (!has_input_register(site))
        return std::nullopt;
    const uint32_t delay = read_delay(site.atom, CGA_UINT_PAD_TO_INPUT_REGISTER_DELAY_CHAIN);
    INTERNAL_ASSERT_TEXT(delay < k_delay_settings, "delay_value < m_max_delay_value");
    return delay;
}

// The arch group's index is that of a line to the core.
uint32_t read_line_delay(const ASMIO_SITE& site, CGA_UINT_DATA_ENUM line0, CGA_UINT_DATA_ENUM line1)
{
    INTERNAL_ASSERT_TEXT(site.group_index() == 0 || site.group_index() == 1, "Invalid I/O index");
    return read_delay(site.pad(), site.group_index() == 0 ? line0 : line1);
}

uint32_t read_unregistered_line_delay(const ASMIO_SITE& site)
{
    return read_line_delay(site, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1);
}

// The last setting of the delay selects the input register in place of the buffer.
ASMIO_SETTING delay_pad_to_core(const ASMIO_SITE& site)
{
    constexpr uint32_t k_from_register = 7;
    const bool is_register = site.is(ASMIO_IN_FF);
    if (!is_register && !site.is(ASMIO_IBUF)) {
        INTERNAL_ASSERT_TEXT(site.has_any({ASMIO_IBUF, ASMIO_OBUF, ASMIO_PAD}), k_unknown_mask);
        return std::nullopt;
    }
    for (const CDB_RE_NODE* sink : asmio_get_routed_fanouts(site.atom, is_register ? DB_REG_OUT : DB_BUFFER_OUT)) {
        // The first fan-out on this group's data line ends the search. A register then gives 7, a
        // buffer the delay of chain 0 or 1. Fan-outs met before it must be of a known type.
        if (asmio_is_data_line(sink, site.group_index()))
            return is_register ? k_from_register : read_unregistered_line_delay(site);
        INTERNAL_ASSERT_TEXT(
            asmio_is_one_of(sink->get_re_type(), {CDB_RE_IO_DATAIN_ENUM, CDB_RE_IO_RAWDATAIN_ENUM, CDB_RE_ATOM_ENUM,
                                                  CDB_RE_SORREL_FF_ENUM, CDB_RE_SORREL_DDIO_IN_ENUM}),
            k_unknown_fanout);
    }
    return std::nullopt;
}

ASMIO_SETTING delay_data_in(const ASMIO_SITE& site)
{
    if (!has_input_register(site))
        return read_unregistered_line_delay(site);
    return read_line_delay(site, CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN0,
                           CGA_UINT_REGISTERED_PAD_TO_CORE_DELAY_CHAIN1);
}

ASMIO_SETTING select_ddio_enable(const ASMIO_SITE& site)
{
    // The polarity of the select turns in DEV_FAMILY_HALVERNV: a lone enable DDIO gives 0 there
    // and 1 elsewhere.
    const bool is_active_low = ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV;
    if (site.has_alone(ASMIO_DDIO_OE))
        return !is_active_low;
    if (is_active_low || !site.has(ASMIO_OUTPUT_PHASE_ALIGN_OE))
        return std::nullopt;
    site.require_none({ASMIO_OE_FF});
    if (!asmio_find_phase_alignment(site, DEV_PHYS_IMPL_IO_OE_FF))
        return std::nullopt;
    return asmio_aligns_as_ddio(site.atom, DEV_PHYS_IMPL_IO_OE_FF);
}

ASMIO_SETTING select_ddio_output(const ASMIO_SITE& site)
{
    // The DDIO output is looked for in the whole I/O, so the setting is 1 whichever of its atoms
    // is asked. The alignment stage must be this atom, and gives 1 or 0 by whether it works as
    // DDIO.
    if (site.has(ASMIO_DDIO_OUT)) {
        site.require_none({ASMIO_OUT_FF, ASMIO_OUTPUT_PHASE_ALIGN_OUT});
        return 1;
    }
    if (!site.is(ASMIO_OUTPUT_PHASE_ALIGN_OUT))
        return std::nullopt;
    site.require_none({ASMIO_OUT_FF});
    return asmio_aligns_as_ddio(site.atom, DEV_PHYS_IMPL_IO_OUT_FF);
}

ASMIO_SETTING delay_output_enable(const ASMIO_SITE& site)
{
    // The range is 0 to 6 in DEV_FAMILY_GALTOR and 0 to 1 in the others. A delay other than 0 also
    // needs a register on the enable path.
    const uint32_t delay_settings = ASM_MODEL::s_base_family == DEV_FAMILY_GALTOR ? 7 : 2;
    const bool reg_exists = site.has_alone(ASMIO_DDIO_OE) || site.has(ASMIO_OE_FF);
    const uint32_t delay = read_delay(site.pad(), CGA_UINT_OUTPUT_ENABLE_PIN_DELAY_CHAIN);
    if (delay != 0)
        INTERNAL_ASSERT(reg_exists);
    INTERNAL_ASSERT_TEXT(delay < delay_settings, "tcoe_delay < m_max_tcoe_delay");
    return delay;
}

template <DEV_FAMILY_ENUM... FAMILIES>
void require()
{
    asmio_require_family({FAMILIES...});
}

// The template turns a list of families into a function without arguments, the form in which the
// rows pass their check to asmio_ask. Two rows share this instance.
constexpr auto k_low_cost_families = require<DEV_FAMILY_SORREL, DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON>;

// One row serves both input-register types, as its rule reads the type from the site to find the
// line. The rows for ASMIO_MIO_PIN_MODE build the same writer, so a change to it reaches three
// setting types.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_SELECT_INPUT_REGISTER_MODE",
     ASMIO_MIO,
     {ASMDB_AT_IO_UPPER_INPUT_REGISTER_MODE, ASMDB_AT_IO_LOWER_INPUT_REGISTER_MODE},
     asmio_ask(select_input_register_mode,
               require<DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_GALTOR, DEV_FAMILY_WJW, DEV_FAMILY_BORELL>)},
    {"ASMIO_MIO_REG_FEEDS_PIN_OUT",
     ASMIO_MIO,
     {ASMDB_AT_IO_REG_FEEDS_PIN},
     asmio_ask(register_feeds_pin, k_low_cost_families)},
    {"ASMIO_MIO_REG_FEEDS_PIN_OUT_BORELL",
     ASMIO_MIO,
     {ASMDB_AT_IO_BORELL_REG_FEEDS_PIN},
     asmio_ask(register_feeds_borell_pin,
               require<DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_WJW, DEV_FAMILY_BORELL>)},
    {"ASMIO_MIO_PIN_MODE", ASMIO_MIO, {ASMDB_AT_IO_PIN_MODE, ASMDB_AT_IO_PIN_MODE_B}, asmio_new<ASMIO_MIO_PIN_MODE>()},
    {"ASMIO_MIO_PIN_MODE", ASMIO_EVERY_MIO, {ASMDB_AT_IO_PIN_MODE_C}, asmio_new<ASMIO_MIO_PIN_MODE>()},
    {"ASMIO_MIO_SET_PAD_TO_INPUT_REG_DELAY",
     ASMIO_MIO,
     {ASMDB_AT_IO_PAD_TO_INREG_DELAY},
     asmio_ask(CDB_KIND_IO_PAD, delay_pad_to_input_register, require<DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON>)},
    {"ASMIO_MIO_SET_PAD_TO_CORE_DUAL_FUNC_DELAY",
     ASMIO_MIO,
     {ASMDB_AT_IO_PAD_TO_CORE_DUAL_FUNC_DELAY},
     asmio_ask(delay_pad_to_core)},
    {"ASMIO_MIO_SET_IO_DATAIN_DELAY", ASMIO_MIO, {ASMDB_AT_IO_DATAIN_DELAY}, asmio_ask(CDB_KIND_IO_PAD, delay_data_in)},
    {"ASMIO_MIO_CLR_SELECT_DDIO_OE",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_CLR_SELECT_DDIO_OE},
     asmio_ask(select_ddio_enable, asmio_require_modular_io_family)},
    {"ASMIO_MIO_DDIO_SELECT_REG", ASMIO_MIO, {ASMDB_AT_IO_DDIO_SELECT_REG}, asmio_ask(select_ddio_output)},
    {"ASMIO_MIO_OE_DELAY_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_OE_DELAY},
     asmio_ask(delay_output_enable, k_low_cost_families)},
};

} // namespace
