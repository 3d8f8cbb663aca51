// The half-rate and phase-alignment stages of an I/O, and which stage drives its output and its output enable.
#include "comp/asmio/timing/asmio_timing.h"

namespace {

constexpr const char* k_missing_mode = "Illegal delay state";
constexpr const char* k_unknown_mode = "Unknown delay mode";

// The cycle-delay modes run from 0 up to this.
constexpr int k_cycle_delay_mode_count = 7;

enum class PATH { OUTPUT, ENABLE };

// Recognisers

bool has_half_rate(const ASMIO_SITE& site, PATH path)
{
    return path == PATH::ENABLE ? site.has(ASMIO_DDIO_OUT_HR_OE)
                                : site.has_any({ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI});
}

template <PATH P>
bool is_half_rate(const ASMIO_SITE& site)
{
    return P == PATH::ENABLE ? site.is(ASMIO_DDIO_OUT_HR_OE)
                             : site.is(ASMIO_DDIO_OUT_HR_LO) || site.is(ASMIO_DDIO_OUT_HR_HI);
}

template <ASMIO_IO_USAGE_ENUM... PARTS>
bool is_any(const ASMIO_SITE& site)
{
    return (site.is(PARTS) || ...);
}

template <ASMIO_IO_USAGE_ENUM... PARTS>
bool is_leading(const ASMIO_SITE& site)
{
    return asmio_find_leading(site, {PARTS...}).has_value();
}

using RECOGNISER = bool (*)(const ASMIO_SITE&);

constexpr ASMIO_IO_USAGE_ENUM k_oe = ASMIO_OUTPUT_PHASE_ALIGN_OE, k_out = ASMIO_OUTPUT_PHASE_ALIGN_OUT,
                              k_out_lo = ASMIO_OUTPUT_PHASE_ALIGN_OUT_LO, k_out_hi = ASMIO_OUTPUT_PHASE_ALIGN_OUT_HI;
constexpr RECOGNISER is_output_alignment = is_any<k_out, k_oe, k_out_hi, k_out_lo>;
constexpr RECOGNISER is_input_alignment = is_any<ASMIO_INPUT_PHASE_ALIGN_LO, ASMIO_INPUT_PHASE_ALIGN_HI>;
constexpr RECOGNISER leads_input_alignment = is_leading<ASMIO_INPUT_PHASE_ALIGN_LO, ASMIO_INPUT_PHASE_ALIGN_HI>;
constexpr RECOGNISER leads_cycle_delay = is_leading<k_oe, k_out, k_out_lo, k_out_hi>;
constexpr RECOGNISER leads_phase_transfer = is_leading<k_oe, k_out, k_out_hi, k_out_lo>;

// The writers that look for an input alignment first learn the place of every atom of the I/O, which must be one that
// the die describes.
template <RECOGNISER IS_THE_ATOM>
bool knows_place_and(const ASMIO_SITE& site)
{
    asmio_get_phys_impl(site.atom);
    return IS_THE_ATOM(site);
}

ASMIO_MAKER ask_of(RECOGNISER is_the_atom, std::function<ASMIO_SETTING(const CDB_ATOM_NODE*)> rule)
{
    return asmio_ask([=](const ASMIO_SITE& site) { return is_the_atom(site) ? rule(site.atom) : std::nullopt; });
}

ASMIO_MAKER set_for(RECOGNISER is_the_atom)
{
    return asmio_ask([=](const ASMIO_SITE& site) { return asmio_set_if(is_the_atom(site)); });
}

// Half rate

ASMIO_SETTING is_clocked_by_phy(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_NODE* source_atom_hi = atom->get_source_node(DB_CLOCK_HIGH);
    if (!source_atom_hi)
        return false;
    const CDB_ATOM_NODE* source_atom_lo = atom->get_source_node(DB_CLOCK_LOW);
    INTERNAL_ASSERT_TEXT(source_atom_lo, "cdb_is_connected(iterm_lo) && !iterm_lo->is_vcc_or_gnd()");
    INTERNAL_ASSERT(source_atom_hi == source_atom_lo);
    return source_atom_hi->is_clk_phase_select() || source_atom_hi->is_phy_clkbuf();
}

// In the half-rate multiplexers, 0 is the core's signal and 1 the half-rate register's; the taps of the alignment
// follow.
constexpr uint32_t k_first_tap = 2;

ASMIO_SETTING select_fifth_generation_rate(const ASMIO_SITE& site)
{
    const bool half_rate = has_half_rate(site, PATH::OUTPUT) || has_half_rate(site, PATH::ENABLE);
    if (!is_any<k_oe, k_out_hi, k_out_lo>(site))
        return asmio_set_if(half_rate && !site.has_any({k_oe, k_out_hi, k_out_lo}));
    switch (asmio_read(site.atom, CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY, k_missing_mode)) {
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE:
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_NONE: return half_rate;
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_TRUE:
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC: return k_first_tap;
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_TWO_CYCLES: return k_first_tap + 1;
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_THREE_CYCLES: return k_first_tap + 2;
    default: INTERNAL_ERROR(k_unknown_mode);
    }
}

template <PATH P>
ASMIO_SETTING select_rate(const ASMIO_SITE& site)
{
    if (asmio_is_fifth_generation())
        return select_fifth_generation_rate(site);
    const bool half_rate = has_half_rate(site, P);
    const ASMIO_IO_USAGE_ENUM alignment = P == PATH::ENABLE ? k_oe : k_out;
    if (!site.is(alignment))
        return asmio_set_if(half_rate && !site.has(alignment));

    const int mode = asmio_read(site.atom, CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY, k_missing_mode);
    if (asmio_read(site.atom, CGA_BOOL_BYPASS_INPUT_REGISTER, "Illegal input reg state"))
        return half_rate;
    switch (mode) {
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE:
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC: return k_first_tap;
    case CDB_ATOM_CYCLE_DELAY_MODE_VALUE_TRUE: return k_first_tap + 1;
    default: INTERNAL_ERROR(k_unknown_mode);
    }
}

ASMIO_SETTING select_input_alignment_output(const CDB_ATOM_NODE* atom)
{
    enum : uint32_t { REGISTERED = 2, BYPASSED = 3 };
    return asmio_read(atom, CGA_BOOL_BYPASS_OUTPUT_REGISTER, "Illegal reg state") ? BYPASSED : REGISTERED;
}

// Switches that are either fixed or driven by the DQS group

ASMIO_MAKER fixed_switch(RECOGNISER is_the_atom, CGA_ENUM_DATA_ENUM id)
{
    return ask_of(is_the_atom, [=](const CDB_ATOM_NODE* atom) -> ASMIO_SETTING {
        const int mode = asmio_read(atom, id, k_missing_mode);
        if (mode == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC)
            return std::nullopt;
        INTERNAL_ASSERT_TEXT(mode == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_TRUE ||
                                 mode == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE,
                             k_unknown_mode);
        return mode == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_TRUE;
    });
}

ASMIO_MAKER is_dynamic(RECOGNISER is_the_atom, CGA_ENUM_DATA_ENUM id)
{
    return ask_of(is_the_atom, [=](const CDB_ATOM_NODE* atom) {
        const int mode = asmio_read(atom, id, k_missing_mode);
        INTERNAL_ASSERT_TEXT(mode >= 0 && mode < k_cycle_delay_mode_count, k_unknown_mode);
        return mode == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC;
    });
}

// The first of the controls is that of the data pins, which the setting 0 selects; the others are those of the strobe.
ASMIO_MAKER control_source(RECOGNISER is_the_atom, DB_INPUT_PORT_TYPE port, std::vector<DB_OUTPUT_PORT_TYPE> controls,
                           const char* illegal)
{
    return ask_of(is_the_atom, [=](const CDB_ATOM_NODE* atom) -> ASMIO_SETTING {
        const CDB_ATOM_ITERM* atom_iterm = atom->get_input_term_by_type(port);
        if (!cdb_is_driven(atom_iterm))
            return std::nullopt;
        const CDB_ATOM_NODE* dqs_source = atom_iterm->get_source_node();
        INTERNAL_ASSERT(dqs_source->is_dqs_config());
        INTERNAL_ASSERT(!atom_iterm->is_inverted());
        const DB_OUTPUT_PORT_TYPE control = atom_iterm->get_source()->get_any_usage_as();
        INTERNAL_ASSERT_TEXT(std::ranges::count(controls, control) != 0, illegal);
        return control != controls.front();
    });
}

// The last stage of each path

ASMIO_SETTING select_if(bool is_the_atom, uint32_t setting)
{
    return is_the_atom ? ASMIO_SETTING(setting) : std::nullopt;
}

ASMIO_SETTING select_output_source(const ASMIO_SITE& site)
{
    enum : uint32_t { CORE, REGISTER, DDIO, REGISTER_2X, DDIO_2X, SERIALISER };

    if (site.has(ASMIO_OUT_2X_FF))
        return select_if(site.is(ASMIO_OUT_2X_FF), site.has(ASMIO_DDIO_OUT) ? DDIO_2X : REGISTER_2X);
    if (site.has_alone(ASMIO_OUT_FF))
        return select_if(site.is(ASMIO_OUT_FF), REGISTER);
    if (site.has(ASMIO_DDIO_OUT))
        return select_if(site.is(ASMIO_DDIO_OUT), DDIO);
    if (asmio_is_one_of(site.usage(), {k_out_hi, k_out_lo}))
        return asmio_translate(site.atom, CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, "Illegal Operation Mode",
                               {REGISTER, DDIO}, "Illegal operation mode for output phase alignment");
    if (!site.has(ASMIO_PSEUDO_DIFF_OUT))
        return select_if(site.has(ASMIO_OBUF) && site.atom->is_io_obuf(), CORE);

    if (!site.atom->is_pseudo_diff_out())
        return std::nullopt;
    if (const CDB_ATOM_NODE* source = site.atom->get_source_node(DB_BUFFER_IN); source && source->is_lvds_tx())
        return SERIALISER;
    INTERNAL_ASSERT_TEXT(site.has(ASMIO_OBUF), "mask.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_OBUF)");
    return CORE;
}

bool delays_registered_enable(const ASMIO_SITE& site)
{
    if (asmio_family_is({DEV_FAMILY_OBRELV}))
        return site.has_alone(ASMIO_DDIO_OUT);
    return asmio_read(site.pad(), CGA_UINT_T4_DELAY_CHAIN, "Illegal T4 delay setting") > 0;
}

ASMIO_SETTING select_enable_source(const ASMIO_SITE& site)
{
    enum : uint32_t { CORE = 0, REGISTER = 2, REGISTER_2X = 4, DELAYED_REGISTER = 6 };

    if (site.has(ASMIO_OE_2X_FF))
        return select_if(site.is(ASMIO_OE_2X_FF), REGISTER_2X);
    for (const ASMIO_IO_USAGE_ENUM part : {ASMIO_OE_FF, ASMIO_DDIO_OE, k_oe}) {
        if (!site.has_alone(part) || (part == k_oe && asmio_family_is({DEV_FAMILY_OBRELV})))
            continue;
        const bool is_delayed = delays_registered_enable(site);
        if (!site.is(part))
            return std::nullopt;
        const CDB_ATOM_ITERM* atom_iterm =
            site.atom->get_input_term_by_type(part == ASMIO_DDIO_OE ? DB_OUTPUT_ENABLE : DB_DATA_IN);
        INTERNAL_ASSERT(cdb_is_connected(atom_iterm));
        return is_delayed ? DELAYED_REGISTER : REGISTER;
    }
    return select_if(site.has(ASMIO_OBUF) && site.atom->is_io_obuf(), CORE);
}

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_USE_HALF_RATE_MUX", ASMIO_MIO, {ASMDB_AT_IO_OUT_USE_HALF_RATE}, set_for(is_half_rate<PATH::OUTPUT>)},
    {"ASMIO_MIO_USE_HALF_RATE_MUX", ASMIO_MIO, {ASMDB_AT_IO_OE_USE_HALF_RATE}, set_for(is_half_rate<PATH::ENABLE>)},
    {"ASMIO_MIO_HALF_RATE_CORE_OR_PHY_CLK_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_OUT_HALF_RATE_CLK_SELECT},
     ask_of(is_half_rate<PATH::OUTPUT>, is_clocked_by_phy)},
    {"ASMIO_MIO_HALF_RATE_CORE_OR_PHY_CLK_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_OE_HALF_RATE_CLK_SELECT},
     ask_of(is_half_rate<PATH::ENABLE>, is_clocked_by_phy)},
    {"ASMIO_MIO_HALF_RATE_SELECTION_MUX",
     ASMIO_MIO,
     {ASMDB_AT_IO_OUT_HALF_RATE_SELECT},
     asmio_ask(select_rate<PATH::OUTPUT>, asmio_require_modular_io_family)},
    {"ASMIO_MIO_HALF_RATE_SELECTION_MUX",
     ASMIO_MIO,
     {ASMDB_AT_IO_OE_HALF_RATE_SELECT},
     asmio_ask(select_rate<PATH::ENABLE>, asmio_require_modular_io_family)},
    {"ASMIO_MIO_DQS_OPA_CLK_SELECTION_MUX", ASMIO_MIO, {ASMDB_AT_IO_OPA_OUT_CLK_SELECT}, set_for(is_any<k_out>)},
    {"ASMIO_MIO_OPA_OE_CLK_SELECTION", ASMIO_MIO, {ASMDB_AT_IO_OPA_OE_CLK_SELECT}, set_for(is_any<k_oe>)},
    {"ASMIO_MIO_INPUT_OPA_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_INPUT_OPA_SELECT},
     ask_of(knows_place_and<leads_input_alignment>, select_input_alignment_output)},

    {"ASMIO_MIO_SELECT_NEG_EDGE_OUT_REG",
     ASMIO_MIO,
     {ASMDB_AT_IO_NEG_EDGE_OUT_REG},
     fixed_switch(is_output_alignment, CGA_ENUM_ADD_PHASE_TRANSFER_REG)},
    {"ASMIO_MIO_ENABLE_INPUT_CYCLE_DELAY",
     ASMIO_MIO,
     {ASMDB_AT_IO_INPUT_CYCLE_DELAY},
     fixed_switch(knows_place_and<leads_input_alignment>, CGA_ENUM_ADD_INPUT_CYCLE_DELAY)},
    {"ASMIO_MIO_ENABLE_PHASE_TRANSFER_REG",
     ASMIO_MIO,
     {ASMDB_AT_IO_PHASE_TRANSFER_REG},
     fixed_switch(knows_place_and<leads_input_alignment>, CGA_ENUM_ADD_PHASE_TRANSFER_REG)},
    {"ASMIO_MIO_DYNAMIC_PHASE_TRANSFER_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_INPUT_PHASE_TRANSFER_DYNAMIC},
     is_dynamic(knows_place_and<leads_input_alignment>, CGA_ENUM_ADD_PHASE_TRANSFER_REG)},
    {"ASMIO_MIO_DYNAMIC_PHASE_TRANSFER_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_OUTPUT_PHASE_TRANSFER_DYNAMIC},
     is_dynamic(knows_place_and<leads_phase_transfer>, CGA_ENUM_ADD_PHASE_TRANSFER_REG)},
    {"ASMIO_MIO_DYNAMIC_INPUT_CYCLE_DELAY_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_INPUT_CYCLE_DELAY_DYNAMIC},
     is_dynamic(knows_place_and<is_input_alignment>, CGA_ENUM_ADD_INPUT_CYCLE_DELAY)},
    {"ASMIO_MIO_DYNAMIC_OUTPUT_CYCLE_DELAY_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_OUTPUT_CYCLE_DELAY_DYNAMIC},
     is_dynamic(is_output_alignment, CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY)},
    {"ASMIO_MIO_DYNAMIC_OE_CYCLE_DELAY_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_OE_CYCLE_DELAY_DYNAMIC},
     is_dynamic(is_any<k_oe>, CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY)},
    {"ASMIO_MIO_SET_DYNAMIC_OUTPUT_CYCLE_DELAY",
     ASMIO_MIO,
     {ASMDB_AT_IO_OUTPUT_CYCLE_DELAY_SOURCE},
     control_source(leads_cycle_delay, DB_ENA_OUTPUT_CYCLE_DELAY,
                    {DB_OPORT_ENA_OUTPUT_CYCLE_DELAY, DB_OPORT_ENA_OCT_CYCLE_DELAY, DB_ENA_DQS_CYCLE_DELAY},
                    "OUTPUT CYCLE DELAY BEING FED BY ILLEGAL DQS CONFIG PORT!")},
    {"ASMIO_MIO_SET_DYNAMIC_PHASE_TRANSFER_REG",
     ASMIO_MIO,
     {ASMDB_AT_IO_PHASE_TRANSFER_REG_SOURCE},
     control_source(leads_phase_transfer, DB_ENA_PHASE_TRANSFER_REG,
                    {DB_ENA_OUTPUT_PHASE_TRANSFER_REG, DB_ENA_OCT_PHASE_TRANSFER_REG, DB_ENA_DQS_PHASE_TRANSFER_REG},
                    "PHASE TRANSFER REG BEING FED BY ILLEGAL DQS CONFIG PORT!")},

    {"ASMIO_MIO_REG_OUTREG_SELECT_OUTPUT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OUTREG_SELECT_OUTPUT},
     asmio_ask(select_output_source)},
    {"ASMIO_MIO_REG_OEREG_SELECT_OUTPUT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_OEREG_SELECT_OUTPUT},
     asmio_ask(select_enable_source, asmio_require_modular_io_family)},
};

} // namespace
