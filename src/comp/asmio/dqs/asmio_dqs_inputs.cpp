// The signals that a DQS group takes from the core. Of the stages that a path has, the first takes the signal, and each
// later one is fed straight from the one before.
#include "comp/asmio/dqs/asmio_dqs.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using INPUT = ASMIO_DQS_INPUT;
using ENTRY = ASMIO_DQS_ENTRY;

// One possible stop on a path: which usage marks it in the group, and by which ports it receives
// and passes on the signal.
struct STAGE {
    ASMIO_IO_USAGE_ENUM usage;
    const char* usage_name;
    const char* absent; // the internal error for an atom of the stage that the group's usages lack
    int rank;           // stages of one rank are alternatives
    DB_INPUT_PORT_TYPE input;
    DB_OUTPUT_PORT_TYPE output = DB_DATA_OUT;
};

#define NAMED(usage) usage, #usage
// The rows must stay sorted by rank, since enter_chain takes the first row of higher rank as the
// next stage. Only DB_DATA_IN_LOW is listed for the half-rate register; its other data input
// belongs to the second arch group of the path.
constexpr STAGE k_post_amble_stages[] = {
    {NAMED(ASMIO_DQS_DDIO_OUT_DQSENA), "exists_ddio_out", 0, DB_DATA_IN_LOW},
    {NAMED(ASMIO_DQS_ENABLE_CTRL), "exists_enable_ctrl", 1, DB_DQS_ENABLE_IN, DB_DQS_ENABLE_OUT},
    {NAMED(ASMIO_DQS_T11_DELAY_CHAIN), "exists_delay_chain", 2, DB_DATA_IN},
    {NAMED(ASMIO_DQS_ENABLE), "exists_enable", 3, DB_DQS_ENABLE},
};
// The three rows of rank 1 are alternative registers, so none of them is looked for before or
// after another. The T9 delay feeds the T10 delay, hence their different ranks.
constexpr STAGE k_oct_stages[] = {
    {NAMED(ASMIO_DQS_DDIO_OUT_RTENA), "exists_ddio_out", 0, DB_DATA_IN_LOW},
    {NAMED(ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA), "exists_out_phase_align", 1, DB_DATA_IN},
    {NAMED(ASMIO_DQS_DDIO_OE_RTENA), "exists_ddio_oe", 1, DB_OUTPUT_ENABLE},
    {NAMED(ASMIO_DQS_FF_RTENA), "exists_ff", 1, DB_DATA_IN, DB_REG_OUT},
    {NAMED(ASMIO_DQS_T9_DELAY_RTENA), "exists_t9_delay", 2, DB_DATA_IN},
    {NAMED(ASMIO_DQS_T10_DELAY_RTENA), "exists_t10_delay", 3, DB_DATA_IN},
};
#undef NAMED

// Demands a direct, uninverted connection from this atom's output to the input of the next stage.
// The usage name is carried in the table so that the message can spell it out.
void check_link(const CDB_ATOM_NODE* atom, const STAGE& from, const STAGE& to)
{
    if (!ASM_MODEL::s_modular_io_pin_model->is_single_direct_connect(atom, from.output, 0, to.usage, to.input, 0,
                                                                     ASMIO_INV_POS))
        INTERNAL_ERROR_FMT("s_modular_io_pin_model->is_single_direct_connect( atom, {}, 0, "
                           "ASMIO_MODULAR_IO_PIN_MODEL::{}, {}, 0, ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_INV_POS)",
                           id_text(from.output), to.usage_name, id_text(to.input));
}

ENTRY enter_chain(const ASMIO_DQS_SITE& site, std::span<const STAGE> stages)
{
    // An atom whose usage is not among the stages has nothing to do with the path and yields no
    // entry.
    const auto own = std::ranges::find(stages, site.usage(), &STAGE::usage);
    if (own == stages.end())
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(site.has(own->usage), own->absent);

    // Looks for the nearest later stage that the group really has, passing over absent ones. In
    // the post-amble path with ASMIO_DQS_ENABLE_CTRL and ASMIO_DQS_ENABLE but no T11 delay chain,
    // rank 1 is checked against rank 3 directly. The last stage finds none and has no link to
    // check.
    const auto follows = [&](const STAGE& stage) { return stage.rank > own->rank && site.has(stage.usage); };
    if (const auto next = std::ranges::find_if(stages, follows); next != stages.end())
        check_link(site.atom, *own, *next);
    // Only the first present stage takes the signal from the core. In the same group without a
    // half-rate register, the enable control enters at DB_DQS_ENABLE_IN, while the enable atom
    // finds rank 1 before it and gives nothing.
    const auto precedes = [&](const STAGE& stage) { return stage.rank < own->rank && site.has(stage.usage); };
    return asmio_enter_if(std::ranges::none_of(stages, precedes), own->input);
}

bool is_half_rate_oct(const CDB_ATOM_NODE* atom)
{
    return asmio_is_stage(atom, CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OCT);
}

// The indexes of the two arch groups of a path that may begin with a half-rate register.
constexpr int32_t k_low_data = 0;
// Only a half-rate register has a second data input, so the rules for this index look at that
// register alone and leave the stages out.
constexpr int32_t k_high_data = 1;

ENTRY enter_post_amble(const ASMIO_DQS_SITE& site)
{
    if (site.group_index() == k_high_data)
        return asmio_enter_if(asmio_is_half_rate_dqs_enable(site.atom), DB_DATA_IN_HIGH);
    INTERNAL_ASSERT_TEXT(site.group_index() == k_low_data, "unknown LABLINE_TO_POST_AMBLE index");
    // The earlier stages make sense only if they lead to an enable atom and a delay chain, so both
    // must be present as soon as one of them is.
    if (site.has_any({ASMIO_DQS_DDIO_OUT_DQSENA, ASMIO_DQS_ENABLE_CTRL, ASMIO_DQS_T11_DELAY_CHAIN})) {
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_ENABLE), "exists_enable");
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_DELAY_CHAIN), "exists_dqs_delay_chain");
    }
    return enter_chain(site, k_post_amble_stages);
}

ENTRY enter_oct_control(const ASMIO_DQS_SITE& site)
{
    if (site.group_index() == k_high_data)
        return asmio_enter_if(is_half_rate_oct(site.atom), DB_DATA_IN_HIGH);
    INTERNAL_ASSERT_TEXT(site.group_index() == k_low_data, "unknown LABLINE_TO_OCT_CONTROL index");
    // The output buffer is the end of the path and not in k_oct_stages, so it cannot go through
    // enter_chain and is handled below.
    if (!site.atom->is_io_obuf())
        return enter_chain(site, k_oct_stages);

    // With no stage before it the buffer takes the signal itself, at its termination control port.
    if (std::ranges::none_of(k_oct_stages, [&](const STAGE& stage) { return site.has(stage.usage); }))
        return INPUT{DB_DYNAMIC_TERMINATION_CONTROL};
    const CDB_ATOM_ITERM* dyn_term_ctrl = site.atom->get_input_term_by_type(DB_DYNAMIC_TERMINATION_CONTROL);
    // A stage feeds the buffer here, so the signal has already entered elsewhere. An inversion at
    // the buffer would get no setting from this path, and so is ruled out.
    if (cdb_is_driven(dyn_term_ctrl))
        INTERNAL_ASSERT(!dyn_term_ctrl->is_inverted());
    return std::nullopt;
}

ENTRY enter_delay_control(const ASMIO_DQS_SITE& site)
{
    // Each arch group of this path stands for one bit of the code, so the group index is the bit
    // number.
    const auto bit = static_cast<uint16_t>(site.group_index());
    if (!site.atom->is_dqs_delay_chain() || !asmio_is_driven(site.atom, DB_DELAY_CTRL_IN, bit))
        return std::nullopt;
    // The routing is followed back in two steps: the element before the input must be the delay
    // control selector, and only the element before that tells core from DLL.
    const CDB_RE_NODE* selector =
        asmio_get_source_element(site.atom->get_input_term_by_type(DB_DELAY_CTRL_IN, bit)->get_equivalent_re_iterm());
    const CDB_RE_TYPE src_re_type = selector->get_re_type();
    INTERNAL_ASSERT(src_re_type == CDB_RE_DQS_DELAYCTRL_ENUM);
    switch (asmio_get_source_element(selector->get_single_iterm())->get_re_type()) {
    case CDB_RE_CL_TURN_ENUM:
    case CDB_RE_LEIM_ENUM: return INPUT{DB_DELAY_CTRL_IN, bit};
    // A code from the DLL does not come through a LAB line, so it has no entry here;
    // select_delay_chain_input records that source.
    case CDB_RE_DLL_DELAYCTRL_ENUM: return std::nullopt;
    default: INTERNAL_ERROR("unknown DELAYCTRLIN source");
    }
}

// Unlike the delay control, one step back through the routing is enough to tell a core signal from
// one of the DLL.
ENTRY enter_update_enable(const ASMIO_DQS_SITE& site)
{
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_DQS_UPDATE_ENABLE);
    // The terminal is fetched for any atom, but its routing is followed only once the atom is
    // known to be a delay chain with a driven port.
    if (!site.atom->is_dqs_delay_chain() || !cdb_is_driven(iterm))
        return std::nullopt;
    switch (asmio_get_source_element(iterm->get_equivalent_re_iterm())->get_re_type()) {
    case CDB_RE_CL_TURN_ENUM:
    case CDB_RE_DQS_UPDATE_ENABLE_INPUT_ENUM: return INPUT{DB_DQS_UPDATE_ENABLE};
    case CDB_RE_DLL_ATOM_ENUM: return std::nullopt;
    default: INTERNAL_ERROR("unknown DQS UPDATE_ENABLE source");
    }
}

// The port is a template argument, so that each instance is a plain function that fits
// PATH::enter. All configuration atoms of the group share these signals.
template <DB_INPUT_PORT_TYPE PORT>
ENTRY enter_config(const ASMIO_DQS_SITE& site)
{
    return asmio_enter_if(asmio_is_config(site.atom), PORT);
}

// The first enable is that of the group's own configuration block; those of its I/Os follow.
ENTRY enter_config_enable(const ASMIO_DQS_SITE& site)
{
    // Index 0 accepts only the DQS configuration atom, and the indexes above it only I/O
    // configuration atoms.
    if (site.group_index() <= 0 || !site.atom->is_io_config())
        return asmio_enter_if(site.group_index() == 0 && site.atom->is_dqs_config(), DB_CLOCK_ENABLE);
    INTERNAL_ASSERT_TEXT(asmio_is_index(asmio_get_local_io().second), "can't resolve this IO config atom");
    const int32_t config_index = asmio_convert_local_io(BLOCK_IO_CONFIG);
    INTERNAL_ASSERT(config_index != -1);
    // Shifted by one because index 0 is taken: the I/O configuration block with index 2 enters
    // only in arch group 3.
    return asmio_enter_if(site.group_index() == config_index + 1, DB_CLOCK_ENABLE);
}

// A clock that comes from the group's divider is not taken from the core. Atoms at the OCT
// register are exempt and enter with their clock whatever feeds it.
ENTRY enter_unless_divided(const ASMIO_DQS_SITE& site, DB_INPUT_PORT_TYPE clock)
{
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(clock);
    if (asmio_is_at_oct_register(site.atom) || !asmio_is_fed_by_divider(site.atom, clock))
        return INPUT{clock};
    INTERNAL_ASSERT_TEXT(site.has(ASMIO_IO_CLOCK_DIVIDER), "exists_io_clock_divider");
    // A half-rate input gets no entry on this branch and hence no inversion setting, so its
    // divided clock must not be inverted.
    if (site.atom->is_half_rate_input())
        INTERNAL_ASSERT(!iterm->is_inverted());
    return std::nullopt;
}

// Several registers share this clock but receive it at different ports, DB_CLOCK_HIGH for the
// half-rate DQS enable and DB_CLOCK for the rest. An atom that is none of them has no entry.
ENTRY enter_half_rate_clock(const ASMIO_DQS_SITE& site)
{
    const CDB_ATOM_NODE* atom = site.atom;
    if (asmio_is_half_rate_dqs_enable(atom)) {
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_DDIO_OUT_DQSENA), "exists_ddio_out_dqsena");
        // This register has an inverter of its own.
        return site.type() == ASMDB_AT_MIO_DQS_HR_CLK_INVERT ? std::nullopt : enter_unless_divided(site, DB_CLOCK_HIGH);
    }
    if (atom->is_half_rate_input())
        return enter_unless_divided(site, DB_CLOCK);
    if (!asmio_is_at_oct_register(atom))
        return std::nullopt;
    // The register must also be known under its usage, because the OCT control path finds its
    // stages by usage alone.
    if (atom->is_ff())
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_FF_RTENA), "exists_ff_rtena");
    if (atom->is_ddio_oe())
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_DDIO_OE_RTENA), "exists_ddio_oe_rtena");
    return asmio_enter_if(atom->is_ff() || atom->is_ddio_oe(), DB_CLOCK);
}

ENTRY enter_oct_half_rate_clock(const ASMIO_DQS_SITE& site)
{
    return asmio_enter_if(is_half_rate_oct(site.atom), DB_CLOCK_HIGH);
}

// The numbers matter: the value that the proxy returns is converted straight into this enum, so
// they must match its encoding.
enum class LEVELING_CLOCK { PRIMARY = 0, RESYNC = 1, SECONDARY = 2 };

// The kind is tested first, so the clock source is asked only of leveling delay chains. A chain
// enters the one path whose clock it carries.
ENTRY enter_leveling_chain(const CDB_ATOM_NODE* atom, LEVELING_CLOCK clock)
{
    return asmio_enter_if(atom->is_leveling_delay_chain() &&
                              LEVELING_CLOCK{ASM_MODEL::s_io_atom_proxy->get_leveling_delay_clock_source(atom)} ==
                                  clock,
                          DB_LEVELING_CLOCK_IN);
}

// Enable controls and input phase alignments always run on the resync clock. A divider does so
// unless it divides the DQS bus, and a leveling chain only if it carries this clock.
ENTRY enter_resync_clock(const ASMIO_DQS_SITE& site)
{
    const CDB_ATOM_NODE* atom = site.atom;
    if (atom->is_dqs_enable_ctrl())
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_ENABLE_CTRL), "exists_dqs_ena_ctrl");
    if (atom->is_dqs_enable_ctrl() || atom->is_input_phase_alignment())
        return INPUT{DB_CLOCK};
    if (!atom->is_io_clock_divider())
        return enter_leveling_chain(atom, LEVELING_CLOCK::RESYNC);
    INTERNAL_ASSERT_TEXT(site.has(ASMIO_IO_CLOCK_DIVIDER), "exists_io_clock_divider");
    // The divider has an inverter of its own.
    return asmio_enter_if(site.type() != ASMDB_AT_MIO_DQS_RSC_CLK_INVERT &&
                              get_io_clock_divider_input_select(atom) != ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_DQS_BUS,
                          DB_CLOCK);
}

// Both instances see every output phase alignment, and exactly one accepts it: use_primary_clock
// on gives an entry for PRIMARY, off gives one for SECONDARY. Atoms of other kinds are judged as
// leveling chains.
template <LEVELING_CLOCK CLOCK>
ENTRY enter_write_clock(const ASMIO_DQS_SITE& site)
{
    if (!site.atom->is_output_phase_alignment())
        return enter_leveling_chain(site.atom, CLOCK);
    const bool use_primary_clock = asmio_read_as(site.atom, CGA_BOOL_USE_PRIMARY_CLOCK, "use_primary_clock");
    // An alignment at the OCT register may not use the secondary clock. Only the SECONDARY
    // instance needs to check this, as it is the one that would let such an atom in.
    if (CLOCK == LEVELING_CLOCK::SECONDARY && asmio_is_at_oct_register(site.atom))
        INTERNAL_ASSERT(use_primary_clock);
    return asmio_enter_if(use_primary_clock == (CLOCK == LEVELING_CLOCK::PRIMARY), DB_CLOCK);
}

ENTRY enter_enable_ctrl_clock(const ASMIO_DQS_SITE& site)
{
    return asmio_enter_if(site.atom->is_dqs_enable_ctrl(), DB_CLOCK);
}

// Keeps one entry rule for the LAB line, the fast multiplexer and the inverter of a signal, so
// that the three settings cannot be taken from different inputs.
struct PATH {
    ENTRY (*enter)(const ASMIO_DQS_SITE&);
    ASMDB_ARCH_GROUP_TYPE lab_line;
    ASMDB_ARCH_GROUP_TYPE invert;
    ASMDB_ARCH_GROUP_TYPE fast_mux = ASMDB_AT_NO_TYPE; // only clocks have one
};

// A type may occur only once in its column, because path_row looks up the path by type and takes
// the first match. Rows that end after the inverter leave fast_mux at ASMDB_AT_NO_TYPE.
constexpr PATH k_paths[] = {
    {enter_config<DB_CONFIG_UPDATE>, ASMDB_AT_MIO_DQS_LABLINE_TO_CONFIG_UPDATE, ASMDB_AT_MIO_DQS_CONFIG_UPDATE_INVERT},
    {enter_config<DB_DATA_IN>, ASMDB_AT_MIO_DQS_LABLINE_TO_CONFIG_DATA, ASMDB_AT_MIO_DQS_CONFIG_DATA_INVERT},
    {enter_post_amble, ASMDB_AT_MIO_DQS_LABLINE_TO_POST_AMBLE, ASMDB_AT_MIO_DQS_POST_AMBLE_INVERT},
    {enter_oct_control, ASMDB_AT_MIO_DQS_LABLINE_TO_OCT_CONTROL, ASMDB_AT_MIO_DQS_OCT_CONTROL_INVERT},
    {enter_delay_control, ASMDB_AT_MIO_DQS_LABLINE_TO_DELAY_CTRL, ASMDB_AT_MIO_DQS_DELAY_CTRL_INVERT},
    {enter_update_enable, ASMDB_AT_MIO_DQS_LABLINE_TO_UPDATE_ENABLE, ASMDB_AT_MIO_DQS_UPDATE_ENABLE_INVERT},
    {enter_config_enable, ASMDB_AT_MIO_DQS_LABLINE_TO_CONFIG_ENABLE, ASMDB_AT_MIO_DQS_CONFIG_ENABLE_INVERT},
    {enter_half_rate_clock, ASMDB_AT_MIO_DQS_LABLINE_TO_HR_CLK, ASMDB_AT_MIO_DQS_HR_CLK_INVERT,
     ASMDB_AT_MIO_DQS_HR_CLK_FAST_MUX},
    {enter_oct_half_rate_clock, ASMDB_AT_MIO_DQS_LABLINE_TO_OCT_HR_CLK, ASMDB_AT_MIO_DQS_OCT_HR_CLK_INVERT,
     ASMDB_AT_MIO_DQS_OCT_HR_CLK_FAST_MUX},
    {enter_config<DB_CLOCK>, ASMDB_AT_MIO_DQS_LABLINE_TO_CONFIG_CLK, ASMDB_AT_MIO_DQS_CONFIG_CLK_INVERT,
     ASMDB_AT_MIO_DQS_CONFIG_CLK_FAST_MUX},
    {enter_resync_clock, ASMDB_AT_MIO_DQS_LABLINE_TO_RSC_CLK, ASMDB_AT_MIO_DQS_RSC_CLK_INVERT,
     ASMDB_AT_MIO_DQS_RSC_CLK_FAST_MUX},
    {enter_write_clock<LEVELING_CLOCK::SECONDARY>, ASMDB_AT_MIO_DQS_LABLINE_TO_SECONDARY_CLK,
     ASMDB_AT_MIO_DQS_SECONDARY_CLK_INVERT, ASMDB_AT_MIO_DQS_SECONDARY_CLK_FAST_MUX},
    {enter_write_clock<LEVELING_CLOCK::PRIMARY>, ASMDB_AT_MIO_DQS_LABLINE_TO_PRIMARY_CLK,
     ASMDB_AT_MIO_DQS_PRIMARY_CLK_INVERT, ASMDB_AT_MIO_DQS_PRIMARY_CLK_FAST_MUX},
    {enter_enable_ctrl_clock, ASMDB_AT_MIO_DQS_LABLINE_TO_ENABLE_CTRL_CLK, ASMDB_AT_MIO_DQS_ENABLE_CTRL_CLK_INVERT,
     ASMDB_AT_MIO_DQS_ENABLE_CTRL_CLK_FAST_MUX},
};

// The writer's own index may be that of a leveling block, whereas stages are recorded by DQS group.
int32_t get_group_of_current_atom()
{
    // A valid DQS index has priority. Next comes a local I/O, whose OCT block leads to the group,
    // and the leveling index is used only when neither is there.
    if (asmio_is_index(ASM_MODEL::s_dqs_index))
        return ASM_MODEL::s_dqs_index;
    if (asmio_is_index(asmio_get_local_io().second)) {
        const int32_t dqs_index = asmio_convert_local_io(BLOCK_OCT_DQS);
        INTERNAL_ASSERT(dqs_index != -1);
        return dqs_index;
    }
    INTERNAL_ASSERT_TEXT(asmio_is_index(ASM_MODEL::s_leveling_index), "non-I/O atom found in DQS input processing");
    return ASM_MODEL::s_leveling_index;
}

// The atom's input that takes the path's signal; null when it is not the first stage or lacks the terminal.
const CDB_ATOM_ITERM* get_dqs_input_port_status(const ASMIO_DQS_SITE& site, const PATH& path)
{
    const int32_t dqs_index = get_group_of_current_atom();
    asmio_get_phys_impl(site.atom); // every atom of the group must lie in a described place
    // The site is built anew with the DQS group's index, so that the usages the rule asks about
    // are those of the group and not of the writer's own block.
    const ENTRY entry = path.enter({site.atom, site.group, dqs_index});
    if (!entry)
        return nullptr;
    // Tells a wrong rule from an unused port: the atom must be able to have this port, though the
    // terminal itself may still be null.
    INTERNAL_ASSERT_TEXT(site.atom->implements(entry->port), "atom->implements(input_port)");
    return site.atom->get_input_term_by_type(entry->port, entry->bit);
}

ASMIO_SETTING select_lab_line(const ASMIO_DQS_SITE& site, const CDB_ATOM_ITERM* iterm)
{
    // Done before constants are turned away, so that their polarity is checked as well.
    asm_validate_port_polarity(site.atom, iterm, iterm->get_port_type());
    if (iterm->is_vcc_or_gnd())
        return std::nullopt;
    const CDB_RE_NODE* source = asmio_get_useful_source(iterm);
    // Clock networks and direct I/O inputs do not use a LAB line and leave the setting open. Any
    // other element is an error, so that a route unknown here is not passed over.
    switch (source->get_re_type()) {
    case CDB_RE_DKN_LAB_LINE_ENUM: return ASM_MODEL::s_re_proxy->get_index(source);
    case CDB_RE_LAB_CLOCK_ENUM:
    case CDB_RE_FAST_CLOCK_ENUM:
    case CDB_RE_CL_IO_INPUT_ENUM: return std::nullopt;
    default: INTERNAL_ERROR("Illegal RE type found in DQS LEIM processing");
    }
}

ASMIO_SETTING select_fast_line(const ASMIO_DQS_SITE& site, const CDB_ATOM_ITERM* iterm)
{
    if (iterm->is_vcc_or_gnd())
        return std::nullopt;
    const CDB_RE_NODE* source = asmio_get_useful_source(iterm);
    const bool is_fast = asmio_is_one_of(source->get_re_type(), {CDB_RE_LAB_CLOCK_ENUM, CDB_RE_FAST_CLOCK_ENUM});
    INTERNAL_ASSERT_TEXT(is_fast || source->get_re_type() == CDB_RE_DKN_LAB_LINE_ENUM,
                         "Illegal RE type found in DQS FAST MUX processing");
    // The first input of the multiplexer is the chosen LAB line.
    const uint32_t value = is_fast ? ASM_MODEL::s_re_proxy->get_index(source) + 1 : 0;
    // Prints for tracing only and does not affect the value.
    if (site.type() == ASMDB_AT_MIO_DQS_RSC_CLK_FAST_MUX && cfg_is_on("asmio_dump_rsc_clk_atoms"))
        asmio_debug_print("RSC_CLOCK_FAST_MUX setting: atom=%d, io index=%d, value = %d", site.atom->get_id(),
                          site.index, static_cast<int>(value));
    return value;
}

// The bit index goes along with the port, since the delay control path enters one bit at a time
// and each bit has its own inversion.
ASMIO_SETTING invert(const ASMIO_DQS_SITE& site, const CDB_ATOM_ITERM* iterm)
{
    return asmio_get_inversion(site.atom, iterm->get_port_type(), iterm->get_literal_index());
}

// One writer for a column of k_paths; `decide` sees each connected entry.
ASMIO_WRITER_ROW path_row(const char* name, ASMDB_ARCH_GROUP_TYPE PATH::*column,
                          ASMIO_SETTING (*decide)(const ASMIO_DQS_SITE&, const CDB_ATOM_ITERM*))
{
    // Captures everything by value, because the rule outlives this call inside the returned row.
    const auto rule = [=](const ASMIO_DQS_SITE& site) {
        // The lookup is used without a test for failure. This holds because the row's types are
        // filled below from the same column, so each type the rule is asked about is in k_paths.
        const CDB_ATOM_ITERM* iterm = get_dqs_input_port_status(site, *std::ranges::find(k_paths, site.type(), column));
        // A null terminal and an unconnected one are treated alike and give no setting, so
        // `decide` need not test its argument.
        return cdb_is_connected(iterm) ? decide(site, iterm) : std::nullopt;
    };
    ASMIO_WRITER_ROW row{name, ASMIO_DQS, {}, asmio_ask_dqs(rule)};
    // Paths without a type in this column are left out, which limits the fast multiplexer row to
    // the clocks. A new path in the table needs no change here.
    for (const PATH& path : k_paths)
        if (path.*column != ASMDB_AT_NO_TYPE)
            row.types.push_back(path.*column);
    return row;
}

// The three writers run the same entry rules, so the assertions in those rules are met once for
// each setting of an atom and not just once. A rule must therefore have no side effects.
const ASMIO_WRITER_TABLE k_writers = {
    path_row("ASMIO_MIO_DQS_LABLINE_TO_PORT", &PATH::lab_line, select_lab_line),
    path_row("ASMIO_MIO_DQS_FAST_MUX", &PATH::fast_mux, select_fast_line),
    path_row("ASMIO_MIO_DQS_PROGRAMMABLE_INVERT", &PATH::invert, invert),
};

} // namespace
