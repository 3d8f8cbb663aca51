// The programmable inversions of the inputs of Halvern V DQS groups. Each arch group inverts one input of one
// element; finding that element also checks that the group's termination and multi-rank register chains are wired as
// the device allows.
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// The input that an arch group inverts; nothing for an atom that is not the element it controls.
using INPUT = ASMIO_DQS_INPUT;
using ENTRY = ASMIO_DQS_ENTRY;

// The group that the status is worked out for, with the usages recorded for it.
struct STATUS_SITE {
    const CDB_ATOM_NODE* atom;
    const ASMDB_ARCH_GROUP_BASE* group;
    int32_t dqs_index;
    // Held by reference, so a site may not outlive the mask. process_atom builds the site inside
    // the very call that uses it.
    const ASMIO_USAGE_MASK& mask;

    ASMIO_IO_USAGE_ENUM usage() const { return ASM_MODEL::s_modular_io_pin_model->get_io_type(atom); }
    int32_t arch_index() const { return group->get_index(); }
    // Tells whether the element is recorded for the group as a whole, not whether this atom is
    // that element; usage() answers the latter. The chain checks set one against the other.
    bool has(ASMIO_IO_USAGE_ENUM part) const { return mask.test(part); }
    bool has_any(const std::vector<ASMIO_IO_USAGE_ENUM>& parts) const
    {
        return std::ranges::any_of(parts, [&](ASMIO_IO_USAGE_ENUM part) { return has(part); });
    }
};

// Picks the group whose usages are consulted: the current DQS index, else the one converted from
// the HSIO index, else the leveling index. Once s_hsio_index is valid the leveling index is not
// tried, even if the conversion gives -1.
int32_t find_status_group()
{
    int32_t dqs_index = ASM_MODEL::s_dqs_index;
    if (dqs_index == -1) {
        if (asmio_is_index(ASM_MODEL::s_hsio_index))
            dqs_index =
                ASM_MODEL::s_modular_io_pin_model->convert_index(ASM_MODEL::s_hsio_index, BLOCK_GPIO, BLOCK_DQS);
        else
            dqs_index = ASM_MODEL::s_leveling_index;
        // Fires only when the atom has neither an HSIO index nor a leveling index. A conversion
        // that gives -1 gets past it and stops at the plain assertion below, so the two failures
        // can be told apart.
        INTERNAL_ASSERT_TEXT(dqs_index != -1 || asmio_is_index(ASM_MODEL::s_hsio_index),
                             "non-I/O atom found in DQS input processing");
    }
    INTERNAL_ASSERT(dqs_index != -1);
    return dqs_index;
}

// The next element of a register chain, which the element's output must feed alone.
struct LINK {
    ASMIO_IO_USAGE_ENUM next;
    DB_OUTPUT_PORT_TYPE output;
    // Links into a DDIO enable register name DB_OUTPUT_ENABLE instead of this default.
    DB_INPUT_PORT_TYPE input = DB_DATA_IN;
};

// An element of a register chain: the earlier elements that take the signal from the core in its place, and the
// later ones, of which the first in use must follow it.
struct STAGE {
    ASMIO_IO_USAGE_ENUM usage;
    // Assertion text for an atom that has this usage while the group's mask does not record it.
    const char* absent;
    // If one of these is in use, the signal enters there and this element has no input to report.
    std::vector<ASMIO_IO_USAGE_ENUM> earlier;
    DB_INPUT_PORT_TYPE input;
    // The order is a priority: only the first link whose element is in use gets checked, so a
    // nearer element must stand before a farther one.
    std::vector<LINK> links;
};

// The ports and the next element come from the chain tables, so the message is put together at run
// time to show which link failed.
void check_link(const CDB_ATOM_NODE* atom, const LINK& link)
{
    if (!ASM_MODEL::s_modular_io_pin_model->is_single_or_2_fanout(atom, link.output, 0, link.next, link.input, 0,
                                                                  ASMIO_INV_POS))
        INTERNAL_ERROR_FMT("s_modular_io_pin_model->is_single_or_2_fanout( atom, {}, 0, "
                           "ASMIO_MODULAR_IO_PIN_MODEL::{}, {}, 0, ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_INV_POS)",
                           id_text(link.output), asmio_get_usage_name(link.next), id_text(link.input));
}

// A chain, and the input that the last element takes from the core when no register of the chain is in use.
struct CHAIN {
    std::vector<STAGE> stages;
    std::vector<ASMIO_IO_USAGE_ENUM> registers; // those that leave the input to the chain
    DB_INPUT_PORT_TYPE bypass_input;
    const char* inverted_bypass;
    // A plain function pointer, so a lambda given here cannot capture anything.
    bool (*takes_bypass)(const CDB_ATOM_NODE* atom);
};

// The elements of one register chain. The termination and multi-rank chains are wired alike and differ only in
// their elements and in what the last one takes from the core when no register is in use.
struct CHAIN_ELEMENTS {
    // Both chains fill these fields by position, and the fields share one type. Two swapped
    // entries would still compile and would describe a wrongly wired chain, so a change of order
    // here must be made in both chains as well.
    ASMIO_IO_USAGE_ENUM ddio_out;
    ASMIO_IO_USAGE_ENUM ddio_oe;
    ASMIO_IO_USAGE_ENUM ff;
    ASMIO_IO_USAGE_ENUM phase_align;
    ASMIO_IO_USAGE_ENUM t9_delay;
    ASMIO_IO_USAGE_ENUM t10_delay;
    ASMIO_IO_USAGE_ENUM doubler; // the 2x register that the enable and register paths feed
};

// Stages are looked up by usage, so their order is free, but the order of the links inside a stage
// decides what is checked. With ddio_out, phase_align and t9_delay in use, ddio_out must feed
// phase_align, and t9_delay is checked from the stage of phase_align. The doubler is only a link
// target: it has no stage and is not among the registers, so its use alone does not rule out the
// bypass input.
CHAIN make_chain(const CHAIN_ELEMENTS& e, DB_INPUT_PORT_TYPE bypass_input, const char* inverted_bypass,
                 bool (*takes_bypass)(const CDB_ATOM_NODE* atom))
{
    return {
        {
            {e.ddio_out,
             "exists_ddio_out",
             {},
             DB_DATA_IN_HIGH,
             {{e.phase_align, DB_DATA_OUT},
              {e.ddio_oe, DB_DATA_OUT, DB_OUTPUT_ENABLE},
              {e.ff, DB_DATA_OUT},
              {e.t9_delay, DB_DATA_OUT},
              {e.t10_delay, DB_DATA_OUT}}},
            {e.ddio_oe,
             "exists_ddio_oe",
             {e.ddio_out},
             DB_OUTPUT_ENABLE,
             {{e.doubler, DB_DATA_OUT}, {e.t9_delay, DB_DATA_OUT}, {e.t10_delay, DB_DATA_OUT}}},
            {e.ff,
             "exists_ff",
             {e.ddio_out},
             DB_DATA_IN,
             {{e.doubler, DB_REG_OUT}, {e.t9_delay, DB_REG_OUT}, {e.t10_delay, DB_REG_OUT}}},
            {e.phase_align,
             "exists_out_phase_align",
             {e.ddio_out},
             DB_DATA_IN,
             {{e.ff, DB_DATA_OUT},
              {e.ddio_oe, DB_DATA_OUT, DB_OUTPUT_ENABLE},
              {e.t9_delay, DB_DATA_OUT},
              {e.t10_delay, DB_DATA_OUT}}},
            {e.t9_delay,
             "exists_t9_delay",
             {e.ddio_out, e.ddio_oe, e.phase_align, e.ff},
             DB_DATA_IN,
             {{e.t10_delay, DB_DATA_OUT}}},
            {e.t10_delay, "exists_t10_delay", {e.ddio_out, e.ddio_oe, e.phase_align, e.t9_delay, e.ff}, DB_DATA_IN, {}},
        },
        {e.ddio_out, e.ddio_oe, e.phase_align, e.t9_delay, e.t10_delay, e.ff},
        bypass_input,
        inverted_bypass,
        takes_bypass,
    };
}

// The bypass is asked of the I/O output buffer: with none of the six registers in use, the
// inversion of its termination control is the one that counts.
const CHAIN k_oct_chain = make_chain({ASMIO_DQS_DDIO_OUT_RTENA, ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_FF_RTENA,
                                      ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA, ASMIO_DQS_T9_DELAY_RTENA,
                                      ASMIO_DQS_T10_DELAY_RTENA, ASMIO_OCT_2X_FF},
                                     DB_DYNAMIC_TERMINATION_CONTROL, "!dyn_term_ctrl->is_inverted()",
                                     [](const CDB_ATOM_NODE* atom) { return atom->is_io_obuf(); });

// Here the bypass is an input of the configuration blocks. Only arch index 0 of the multi-rank
// control group reaches this chain; index 1 is answered without it.
const CHAIN k_mrank_chain = make_chain({ASMIO_DQS_DDIO_OUT_MRANK, ASMIO_DQS_DDIO_OE_MRANK, ASMIO_DQS_FF_MRANK,
                                        ASMIO_DQS_OUTPUT_PHASE_ALIGN_MRANK, ASMIO_DQS_T9_DELAY_MRANK,
                                        ASMIO_DQS_T10_DELAY_MRANK, ASMIO_MRANK_2X_FF},
                                       DB_RANK_SELECT_WRITE, "!rank_select_write->is_inverted()", asmio_is_config);

// The chain checks run for every element of the chain, whether it takes the signal or not.
ENTRY enter_chain(const STATUS_SITE& site, const CHAIN& chain)
{
    // An atom is handled either as an element of the chain or as the possible owner of the bypass
    // input. Suppose only the T9 and T10 delays are in use: the T9 atom has its output checked
    // against T10 and returns DB_DATA_IN, while the T10 atom finds T9 among its earlier elements
    // and returns nothing.
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    const auto own = std::ranges::find(chain.stages, usage, &STAGE::usage);
    if (own != chain.stages.end()) {
        INTERNAL_ASSERT_TEXT(site.has(own->usage), own->absent);
        // Finding no later element in use is allowed: the element then ends the chain and its
        // output is not checked.
        const auto next = std::ranges::find_if(own->links, [&](const LINK& link) { return site.has(link.next); });
        if (next != own->links.end())
            check_link(site.atom, *next);
        return asmio_enter_if(!site.has_any(own->earlier), own->input);
    }
    if (!chain.takes_bypass(site.atom))
        return std::nullopt;
    const CDB_ATOM_ITERM* bypass = site.atom->get_input_term_by_type(chain.bypass_input);
    if (!cdb_is_driven(bypass))
        return std::nullopt;
    // With no register in use the bypass is the signal's way in, so the arch group's inversion is
    // that of this input.
    if (!site.has_any(chain.registers))
        return INPUT{chain.bypass_input};
    // The setting now belongs to an element of the chain and nothing is returned for the bypass.
    // An inversion on it would be dropped without notice, hence the assertion.
    INTERNAL_ASSERT_TEXT(!bypass->is_inverted(), chain.inverted_bypass);
    return std::nullopt;
}

ENTRY get_h5_mrank_input_port_status(const STATUS_SITE& site)
{
    INTERNAL_ASSERT_TEXT(site.dqs_index != -1, "dqs_index != -1");
    return enter_chain(site, k_mrank_chain);
}

// The post-amble path: the enable control, or the T11 chains when the group has neither that nor its DDIO register.
ENTRY enter_post_amble(const STATUS_SITE& site)
{
    // Three places can take the signal, in this order: the DDIO register, the enable control, the
    // T11 chains. With the first two in use, the DDIO atom returns DB_DATA_IN_HIGH and the enable
    // control returns nothing, though its links to the T11 chains are still checked.
    const bool ena_ctrl = site.has(ASMIO_DQS_ENABLE_CTRL);
    const bool ddio_dqsena = site.has(ASMIO_DQS_DDIO_OUT_DQSENA);
    const bool t11 = site.has(ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN) || site.has(ASMIO_DQS_T11_ENABLE_DELAY_CHAIN);
    switch (site.usage()) {
    case ASMIO_DQS_ENABLE_CTRL:
        INTERNAL_ASSERT_TEXT(ena_ctrl, "exists_enable_ctrl");
        // One recorded T11 chain is enough to demand that the enable control feeds both of them.
        if (t11) {
            const ASMIO_MODULAR_IO_PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
            const auto feeds = [&](ASMIO_IO_USAGE_ENUM chain) {
                return model->is_single_or_2_fanout(site.atom, DB_DQS_ENABLE_OUT, 0, chain, DB_DATA_IN, 0,
                                                    ASMIO_INV_POS);
            };
            INTERNAL_ASSERT_TEXT(
                feeds(ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN) && feeds(ASMIO_DQS_T11_ENABLE_DELAY_CHAIN),
                "(s_modular_io_pin_model->is_single_or_2_fanout( atom, DB_DQS_ENABLE_OUT, 0, "
                "ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN, DB_DATA_IN, 0, "
                "ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_INV_POS)) && (s_modular_io_pin_model->is_single_or_2_fanout( "
                "atom, DB_DQS_ENABLE_OUT, 0, ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DQS_T11_ENABLE_DELAY_CHAIN, "
                "DB_DATA_IN, 0, ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_INV_POS))");
        }
        return asmio_enter_if(!ddio_dqsena, DB_DQS_ENABLE_IN);
    case ASMIO_DQS_DDIO_OUT_DQSENA: INTERNAL_ASSERT_TEXT(ddio_dqsena, "exists_ddio_out"); return INPUT{DB_DATA_IN_HIGH};
    case ASMIO_DQS_T11_DISABLE_N_DELAY_CHAIN:
    case ASMIO_DQS_T11_ENABLE_DELAY_CHAIN:
        // The two chains share one flag and one answer. With neither the DDIO register nor the
        // enable control in use, either chain atom returns its own DB_DATA_IN for the same arch
        // group.
        INTERNAL_ASSERT_TEXT(t11, "exists_delay_chain");
        return asmio_enter_if(!ddio_dqsena && !ena_ctrl, DB_DATA_IN);
    default: return std::nullopt;
    }
}

// Decides by the name of a routing element found on the way to the input, so the string has to
// match the name in the netlist exactly.
bool passes_resync_clock(const STATUS_SITE& site, DB_INPUT_PORT_TYPE port)
{
    return find_named_re_on_input_path(site.atom, port, 0, "IOEHR_RSC_CLK", 0);
}

bool is_core_driven(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index)
{
    // The search needs a list to fill, but only its yes or no is wanted here; the elements found
    // are dropped.
    std::vector<CDB_RE_NODE*> core_elements;
    return asmcc_find_core_res_to_input(atom, port, index, core_elements);
}

ENTRY enter_update_enable(const STATUS_SITE& site)
{
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_DQS_UPDATE_ENABLE);
    // Other atoms and undriven inputs leave here, before the source is traced through the term's
    // connection.
    if (!site.atom->is_dqs_delay_chain() || !cdb_is_driven(iterm))
        return std::nullopt;
    const CDB_RE_TYPE src_re_type = asmio_get_source_element(iterm->get_equivalent_re_iterm())->get_re_type();
    // An unexpected source stops the run. The expected one yields the input only if the signal
    // comes from the core; otherwise no inversion is written.
    INTERNAL_ASSERT_TEXT(src_re_type == CDB_RE_DQS_DELAY_CHAIN_INPUT_ENUM, "unknown DQS UPDATE_ENABLE source");
    return asmio_enter_if(is_core_driven(site.atom, DB_DQS_UPDATE_ENABLE, 0), DB_DQS_UPDATE_ENABLE);
}

ENTRY enter_delay_control(const STATUS_SITE& site)
{
    // The arch index doubles as the bit of the bus: the group with index 3 holds the inversion of
    // bit 3. The bit goes into the entry too, so that process_atom reads the inversion of that
    // same bit.
    const auto bit = static_cast<uint16_t>(site.arch_index());
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_DELAY_CTRL_IN, bit);
    if (!site.atom->is_dqs_delay_chain() || !cdb_is_connected(iterm))
        return std::nullopt;
    // A constant has no source element to walk back to, so it is answered before the trace, and
    // its inversion still counts.
    if (iterm->is_vcc_or_gnd())
        return INPUT{DB_DELAY_CTRL_IN, bit};
    const CDB_RE_NODE* selector = asmio_get_source_element(iterm->get_equivalent_re_iterm());
    const CDB_RE_TYPE src_re_type = selector->get_re_type();
    INTERNAL_ASSERT(src_re_type == CDB_RE_DQS_DELAYCTRL_ENUM || (src_re_type == CDB_RE_DQS_DELAY_CHAIN_INPUT_ENUM));
    // Looks two elements back: past the selector, at what feeds its single input. Both types are
    // checked before the core is asked about, so an unforeseen route stops here instead of passing
    // unnoticed.
    const CDB_RE_TYPE feeder_type = asmio_get_source_element(selector->get_single_iterm())->get_re_type();
    INTERNAL_ASSERT_TEXT(feeder_type == CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM, "unknown DELAYCTRLIN source");
    return asmio_enter_if(is_core_driven(site.atom, DB_DELAY_CTRL_IN, bit), DB_DELAY_CTRL_IN, bit);
}

// The enables of the group's own configuration block and of those of its I/Os, which follow.
ENTRY enter_config_enable(const STATUS_SITE& site)
{
    // Arch index 0 is the group's own block, and the I/O block with configuration index i answers
    // to arch index i + 1. Block 2, for example, returns DB_PLL_ENABLE for arch index 3 and
    // nothing for the others.
    if (site.atom->is_dqs_config() && site.arch_index() == 0)
        return INPUT{DB_PLL_ENABLE};
    if (!site.atom->is_io_config() || site.arch_index() < 1)
        return std::nullopt;
    const int32_t config_index = get_io_config_index(site.atom);
    // An index of -1 would become 0 in the sum below, which no arch index that gets this far
    // equals, so the block would be skipped silently without this check.
    INTERNAL_ASSERT(config_index != -1);
    return asmio_enter_if(site.arch_index() == config_index + 1, DB_PLL_ENABLE);
}

// A leveling delay chain takes the clock of the arch group's input only from that source.
ENTRY enter_leveling_clock(const STATUS_SITE& site, ASMIO_LEVELING_CLOCK clock)
{
    // The resync, secondary and primary groups each pass their own clock, so a chain whose source
    // is the primary clock answers the primary group and returns nothing to the other two.
    const int source = ASM_MODEL::s_io_atom_proxy->get_leveling_delay_clock_source(site.atom);
    return asmio_enter_if(source == clock, DB_LEVELING_CLOCK_IN);
}

ENTRY enter_resync_clock(const STATUS_SITE& site)
{
    if (site.atom->is_leveling_delay_chain())
        return enter_leveling_clock(site, ASMIO_LEVELING_RESYNC);
    if (site.atom->is_dqs_enable_ctrl()) {
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_ENABLE_CTRL), "exists_dqs_ena_ctrl");
        return INPUT{DB_CLOCK};
    }
    if (site.atom->is_input_phase_alignment())
        return INPUT{DB_CLOCK};
    // A clock divider is only checked against the mask here. The inversion of its clock is held by
    // the arch group for the clock divider input.
    if (site.atom->is_io_clock_divider())
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_IO_CLOCK_DIVIDER), "exists_io_clock_divider");
    return std::nullopt;
}

// Shares out the output phase alignment atoms between two arch groups: true gives DB_CLOCK to the
// primary clock group, false to the secondary one, so an atom does not answer both.
bool uses_primary_clock(const CDB_ATOM_NODE* atom)
{
    return asmio_read_as(atom, CGA_BOOL_USE_PRIMARY_CLOCK, "use_primary_clock");
}

ENTRY enter_secondary_clock(const STATUS_SITE& site)
{
    if (site.atom->is_leveling_delay_chain())
        return enter_leveling_clock(site, ASMIO_LEVELING_SECONDARY);
    if (!site.atom->is_output_phase_alignment())
        return std::nullopt;
    const bool use_primary_clock = uses_primary_clock(site.atom);
    // At this location only the primary clock is accepted, so the secondary group has nothing to
    // hold and the primary group reports the clock.
    if (site.atom->get_location_element() == DEV_ELEMENT_MP_DDIO_OCT) {
        INTERNAL_ASSERT(use_primary_clock);
        return std::nullopt;
    }
    return asmio_enter_if(!use_primary_clock, DB_CLOCK);
}

ENTRY enter_primary_clock(const STATUS_SITE& site)
{
    if (site.atom->is_leveling_delay_chain())
        return enter_leveling_clock(site, ASMIO_LEVELING_PRIMARY);
    return asmio_enter_if(site.atom->is_output_phase_alignment() && uses_primary_clock(site.atom), DB_CLOCK);
}

ENTRY get_h5_dqs_input_port_status(const STATUS_SITE& site)
{
    const CDB_ATOM_NODE* atom = site.atom;
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    const bool is_config = asmio_is_config(atom);
    // The arch group's type fixes which input is meant, and the tests on the atom decide whether
    // it is the element that owns it. Types whose choice needs more than one condition go to a
    // function of their own.
    switch (site.group->get_type()) {
    case ASMDB_AT_MIO_DQS_OCT_DDIO_LOW_INVERT: return asmio_enter_if(usage == ASMIO_DQS_DDIO_OUT_RTENA, DB_DATA_IN_LOW);
    case ASMDB_AT_MIO_DQS_OCT_CONTROL_INPUT_INVERT: return enter_chain(site, k_oct_chain);
    case ASMDB_AT_MIO_DQS_DQSENA_HR_CLK_INVERT:
        // A half-rate input has no inversion in this group. It is looked at only to refuse a clock
        // that comes through the resynchronisation path, after which the return below yields
        // nothing for it.
        if (usage == ASMIO_HALF_RATE_INPUT)
            INTERNAL_ASSERT_TEXT(!passes_resync_clock(site, DB_CLOCK),
                                 "Half rate input not supported in register input path");
        return asmio_enter_if(usage == ASMIO_DQS_DDIO_OUT_DQSENA && passes_resync_clock(site, DB_CLOCK_HIGH),
                              DB_CLOCK_HIGH);
    case ASMDB_AT_MIO_DQS_CONFIG_AUX_INVERT: return asmio_enter_if(is_config, DB_CONFIG_AUX_IN);
    case ASMDB_AT_MIO_DQS_MRANK_CONTROL_INVERT:
        // Index 0 is the chain, whose DDIO register reports its high data input, and index 1 is
        // the low data input of that register. Other indexes yield nothing.
        if (site.arch_index() == 0)
            return get_h5_mrank_input_port_status(site);
        if (site.arch_index() != 1 || usage != ASMIO_DQS_DDIO_OUT_MRANK)
            return std::nullopt;
        INTERNAL_ASSERT_TEXT(site.has(ASMIO_DQS_DDIO_OUT_MRANK), "exists_mrank_ddio_out");
        return INPUT{DB_DATA_IN_LOW};
    case ASMDB_AT_MIO_DQS_RANK_SELECT_READ_INVERT: return asmio_enter_if(atom->is_dqs_config(), DB_RANK_SELECT_READ);
    case ASMDB_AT_MIO_DQS_UPDATE_ENABLE_INVERT: return enter_update_enable(site);
    case ASMDB_AT_MIO_DQS_DELAY_CTRL_INVERT: return enter_delay_control(site);
    case ASMDB_AT_MIO_DQS_CONFIG_DATA_INVERT: return asmio_enter_if(is_config, DB_DATA_IN);
    case ASMDB_AT_MIO_DQS_POST_AMBLE_INPUT_INVERT:
        // The DDIO register has its two data inputs in separate arch groups: low under index 1,
        // high under index 0 by way of enter_post_amble.
        if (site.arch_index() == 1)
            return asmio_enter_if(usage == ASMIO_DQS_DDIO_OUT_DQSENA, DB_DATA_IN_LOW);
        INTERNAL_ASSERT_TEXT(site.arch_index() == 0, "unknown LABLINE_TO_POST_AMBLE index");
        return enter_post_amble(site);
    case ASMDB_AT_MIO_DQS_CONFIG_CLK_INVERT: return asmio_enter_if(is_config, DB_CLOCK);
    case ASMDB_AT_MIO_DQS_CONFIG_UPDATE_INVERT: return asmio_enter_if(is_config, DB_CONFIG_UPDATE);
    case ASMDB_AT_MIO_DQS_CONFIG_ENABLE_INVERT: return enter_config_enable(site);
    case ASMDB_AT_MIO_DQS_OCT_HALF_RATE_CLOCK_INVERT:
        // The register's high clock belongs to this group only when it arrives over the half-rate
        // clock element; from another source it yields nothing.
        return asmio_enter_if(usage == ASMIO_DQS_DDIO_OUT_RTENA &&
                                  find_named_re_on_input_path(atom, DB_CLOCK_HIGH, 0, "OCT_HR_CLK", 0),
                              DB_CLOCK_HIGH);
    case ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_INPUT_INVERT: return asmio_enter_if(atom->is_io_clock_divider(), DB_CLOCK);
    case ASMDB_AT_MIO_DQS_RSC_CLK_INVERT: return enter_resync_clock(site);
    case ASMDB_AT_MIO_DQS_SECONDARY_CLK_INVERT: return enter_secondary_clock(site);
    case ASMDB_AT_MIO_DQS_PRIMARY_CLK_INVERT: return enter_primary_clock(site);
    case ASMDB_AT_MIO_DQS_ENABLE_CTRL_AUX_INVERT:
        return asmio_enter_if(atom->is_dqs_enable_ctrl(), DB_DQS_ENABLE_CTRL_AUX_IN);
    // A type added to k_writers needs a case here as well, or its first atom ends in this error.
    default: INTERNAL_ERROR("don't know how to process this archgroup in get_h5_dqs_input_port_status");
    }
}

// Joins the steps for one atom: find where to write, find the usages to consult, ask which input
// counts, then read and write its inversion. An atom that does not own the arch group's input
// leaves the streams untouched.
class ASMIO_MIO_H5_DQS_PROGRAMMABLE_INVERT : public ASMIO_MIO_DQS_ARCH_GROUP {
public:
    using ASMIO_MIO_DQS_ARCH_GROUP::ASMIO_MIO_DQS_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        const int32_t index = resolve_h5_dqs_index(m_asmdb_arch_group);
        if (!asmio_is_index(index))
            return;
        // This index selects the usage mask, whereas the one resolved above says where the setting
        // is written. They are worked out separately and must not be exchanged.
        const int32_t dqs_index = find_status_group();
        const ENTRY input =
            get_h5_dqs_input_port_status({atom, m_asmdb_arch_group, dqs_index, get_dqs_io_usage_mask(dqs_index)});
        if (!input)
            return;
        const DB_INPUT_PORT_TYPE input_port = input->port;
        INTERNAL_ASSERT(atom->implements(input_port));
        // An inversion of false is still a value and gets written; only an empty result writes
        // nothing.
        if (const std::optional<bool> inverted = asmio_get_inversion(atom, input_port, input->bit))
            write(index, *inverted, streams);
    }
};

// Each type listed here is sent to the one class above, which tells them apart by the switch in
// get_h5_dqs_input_port_status.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_H5_DQS_PROGRAMMABLE_INVERT",
     ASMIO_H5_DQS,
     {ASMDB_AT_MIO_DQS_UPDATE_ENABLE_INVERT, ASMDB_AT_MIO_DQS_DELAY_CTRL_INVERT, ASMDB_AT_MIO_DQS_CONFIG_DATA_INVERT,
      ASMDB_AT_MIO_DQS_POST_AMBLE_INPUT_INVERT, ASMDB_AT_MIO_DQS_CONFIG_CLK_INVERT,
      ASMDB_AT_MIO_DQS_CONFIG_UPDATE_INVERT, ASMDB_AT_MIO_DQS_CONFIG_ENABLE_INVERT,
      ASMDB_AT_MIO_DQS_OCT_HALF_RATE_CLOCK_INVERT, ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_INPUT_INVERT,
      ASMDB_AT_MIO_DQS_RSC_CLK_INVERT, ASMDB_AT_MIO_DQS_SECONDARY_CLK_INVERT, ASMDB_AT_MIO_DQS_PRIMARY_CLK_INVERT,
      ASMDB_AT_MIO_DQS_ENABLE_CTRL_AUX_INVERT, ASMDB_AT_MIO_DQS_OCT_DDIO_LOW_INVERT,
      ASMDB_AT_MIO_DQS_OCT_CONTROL_INPUT_INVERT, ASMDB_AT_MIO_DQS_DQSENA_HR_CLK_INVERT,
      ASMDB_AT_MIO_DQS_CONFIG_AUX_INVERT, ASMDB_AT_MIO_DQS_MRANK_CONTROL_INVERT,
      ASMDB_AT_MIO_DQS_RANK_SELECT_READ_INVERT},
     asmio_new<ASMIO_MIO_H5_DQS_PROGRAMMABLE_INVERT>()},
};

} // namespace
