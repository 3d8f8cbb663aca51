// Which elements of a Halvern V DQS group are in use, and for a few which variant.
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"

namespace {

// An element that is in use, and whether its clock enable and resets must be free because it has none.
struct USE {
    // The setting to write. For elements with variants it can be 0, which still means in use; an
    // unused element is expressed by having no USE at all.
    uint32_t value = 1;
    // Cleared for the FIFO-control registers, for which mark_used then skips the check of clock
    // enable and resets.
    bool checks_controls = true;
};

// The kind of atom is tested first, so the physical implementation is asked only of delay chains.
// It tells T11 chains from the others, and the usage then tells which T11 chain it is.
bool is_t11_chain(const ASMIO_DQS_SITE& site, ASMIO_USAGES usages)
{
    return site.atom->is_delay_chain() && asmio_get_phys_impl(site.atom) == DEV_PHYS_IMPL_T11 &&
           asmio_is_one_of(site.usage(), usages);
}

constexpr ASMIO_USAGES k_t11_chains = {ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN, ASMIO_DQS_T11_ENABLE_DELAY_CHAIN};

// 1 unless the group's logic sets the T11 delay.
uint32_t find_t11_control(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_DELAY_CTRL_IN);
    // The chain's control must come from a real driver. The lines below follow the connection to
    // its source and use that source without a test.
    INTERNAL_ASSERT(cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd());
    const CDB_ATOM_OTERM* source = iterm->get_source();
    // A driver other than the configuration block, such as the enable control, counts as static
    // and gives 1.
    if (!source->get_my_node()->is_dqs_config())
        return 1;
    const DB_OUTPUT_PORT_TYPE source_type = source->get_any_usage_as();
    // When the configuration block drives the chain, the signal must come from its disable or
    // enable delay output.
    INTERNAL_ASSERT((source_type == DB_OPORT_DQS_DISABLE_DELAY_SETTING) ||
                    (source_type == DB_OPORT_DQS_ENABLE_DELAY_SETTING));
    return 0;
}

// Looks for the resync clock on the path to the given clock input. Callers choose the port, since
// half-rate output registers are clocked through DB_CLOCK_HIGH and plain flip-flops through
// DB_CLOCK.
bool takes_resync_clock(const ASMIO_DQS_SITE& site, DB_INPUT_PORT_TYPE clock)
{
    return find_named_re_on_input_path(site.atom, clock, 0, "IOEHR_RSC_CLK", 0);
}

// Several kinds of register can need the resync clock, and one that does is enough. Output
// registers count only if their clock path shows it, while a half-rate input register counts as it
// stands.
std::optional<USE> find_half_rate_resync_use(const ASMIO_DQS_SITE& site)
{
    switch (site.usage()) {
    case ASMIO_DQS_DDIO_OUT_DQSENA:
        return takes_resync_clock(site, DB_CLOCK_HIGH) ? std::optional(USE{}) : std::nullopt;
    case ASMIO_HALF_RATE_INPUT: return USE{};
    case ASMIO_DDIO_OUT_FIFO_CTRL:
        // The FIFO-control registers count as users of the clock, but their clock enable and
        // resets are not checked here.
        return takes_resync_clock(site, DB_CLOCK_HIGH) ? std::optional(USE{1, false}) : std::nullopt;
    case ASMIO_FF_FIFO_CTRL: return takes_resync_clock(site, DB_CLOCK) ? std::optional(USE{1, false}) : std::nullopt;
    default: return std::nullopt;
    }
}

// A termination-enable register, or an alignment register of the extended or the plain kind.
uint32_t find_oct_register_kind(const CDB_ATOM_NODE* atom)
{
    // A double-data-rate register gives 1 and a flip-flop 0. An alignment register gives 1 in the
    // extended mode and 0 in the plain one.
    if (atom->is_ddio_oe())
        return 1;
    if (atom->is_ff())
        return 0;
    // The only kind left. The operation mode read below is a parameter of alignment atoms, so
    // another atom must not get past this line.
    INTERNAL_ASSERT(atom->is_output_alignment());
    constexpr int k_rtena = 4;
    constexpr int k_extended_rtena = 5;
    const int opa_mode = asmio_read_as(atom, CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, "opa_mode");
    INTERNAL_ASSERT_TEXT(opa_mode == k_rtena || opa_mode == k_extended_rtena,
                         "(opa_mode == CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_RTENA) || (opa_mode == "
                         "CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_EXTENDED_RTENA)");
    return opa_mode == k_extended_rtena;
}

// Answers for one atom and one arch group. No value means that this atom says nothing about the
// element; it does not mean that 0 should be written.
std::optional<USE> find_use(const ASMIO_DQS_SITE& site)
{
    const auto if_used = [](bool used) { return used ? std::optional(USE{}) : std::nullopt; };
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    switch (site.type()) {
    case ASMDB_AT_MIO_DQS_USE_STROBE_DELAY_CHAIN:
        if (!site.atom->is_dqs_delay_chain())
            return std::nullopt;
        // The strobe chain is in use either way. The value tells the variant: 1 when the auxiliary
        // input is unconnected and 0 when it is connected.
        return USE{!asmio_is_connected(site.atom, DB_DQS_DELAY_CHAIN_AUX_IN)};
    case ASMDB_AT_MIO_DQS_USE_T11_DELAY_CHAIN: return if_used(is_t11_chain(site, k_t11_chains));
    case ASMDB_AT_MIO_DQS_T11_STATIC_CONTROL:
        if (!is_t11_chain(site, k_t11_chains))
            return std::nullopt;
        // Uses the same test as the group above, so the control setting is written only for a
        // chain that is also marked as used.
        return USE{find_t11_control(site.atom)};
    case ASMDB_AT_MIO_DQS_USE_ENABLE_CTRL: return if_used(site.atom->is_dqs_enable_ctrl());
    case ASMDB_AT_MIO_DQS_USE_DDIO_OUT_DQSENA: return if_used(usage == ASMIO_DQS_DDIO_OUT_DQSENA);
    case ASMDB_AT_MIO_DQS_USE_HALF_RATE_RESYNC_CLOCK: return find_half_rate_resync_use(site);
    case ASMDB_AT_MIO_DQS_USE_OCT_ENABLE_REGISTER:
        // Termination and rank-select registers share this element, so either kind marks it as
        // used and gives its register kind.
        if (!asmio_is_one_of(
                usage, {ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA, ASMIO_DQS_FF_MRANK, ASMIO_DQS_DDIO_OE_MRANK}))
            return std::nullopt;
        return USE{find_oct_register_kind(site.atom)};
    case ASMDB_AT_MIO_DQS_USE_OCT_DDIO_OUT:
        return if_used(usage == ASMIO_DQS_DDIO_OUT_RTENA || usage == ASMIO_DQS_DDIO_OUT_MRANK);
    case ASMDB_AT_MIO_DQS_USE_T11_MRANK_DELAY_CHAIN: return if_used(is_t11_chain(site, {ASMIO_DQS_T11_DELAY_MRANK}));
    // Narrower than USE_OCT_DDIO_OUT: the same register used for rank select does not count here.
    case ASMDB_AT_MIO_DQS_USE_OCT_HALF_RATE_REGISTER: return if_used(usage == ASMIO_DQS_DDIO_OUT_RTENA);
    default: INTERNAL_ERROR("unknown arch_type for MIO_DQS_EXISTS_ATOM archgroup");
    }
}

// The registers of the group that have no clock enable or resets.
bool lacks_register_controls(const CDB_ATOM_NODE* atom)
{
    // An alignment atom alone is not enough; the place where it lies decides. Half-rate output
    // registers lack the controls wherever they are.
    const DEV_ELEMENT_ENUM element = atom->get_location_element();
    return atom->is_ddio_out() || (atom->is_output_phase_alignment() && element == DEV_ELEMENT_MP_DDIO_OCT) ||
           (atom->is_output_alignment() && element == DEV_ELEMENT_OCT_OUTPUT_ALIGNMENT);
}

ASMIO_SETTING mark_used(const ASMIO_DQS_SITE& site)
{
    asmio_get_phys_impl(site.atom);
    const std::optional<USE> use = find_use(site);
    if (!use)
        return std::nullopt;
    // An element without clock enable and resets cannot honour them, so an atom that uses them
    // must stop here and not be marked as used. Both conditions are needed, since the other
    // registers of the group do have these controls.
    if (use->checks_controls && lacks_register_controls(site.atom))
        asmio_check_register_controls_unused(site.atom);
    return use->value;
}

// One rule serves all these arch groups and tells them apart by type. A type added here also needs
// a case in find_use, or it ends in the internal error there.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_H5_DQS_EXISTS_ATOM",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_USE_STROBE_DELAY_CHAIN, ASMDB_AT_MIO_DQS_USE_T11_DELAY_CHAIN,
      ASMDB_AT_MIO_DQS_T11_STATIC_CONTROL, ASMDB_AT_MIO_DQS_USE_ENABLE_CTRL, ASMDB_AT_MIO_DQS_USE_DDIO_OUT_DQSENA,
      ASMDB_AT_MIO_DQS_USE_HALF_RATE_RESYNC_CLOCK, ASMDB_AT_MIO_DQS_USE_OCT_ENABLE_REGISTER,
      ASMDB_AT_MIO_DQS_USE_OCT_DDIO_OUT, ASMDB_AT_MIO_DQS_USE_T11_MRANK_DELAY_CHAIN,
      ASMDB_AT_MIO_DQS_USE_OCT_HALF_RATE_REGISTER},
     asmio_ask_dqs(mark_used, {.resolve = resolve_h5_dqs_index})},
};

} // namespace
