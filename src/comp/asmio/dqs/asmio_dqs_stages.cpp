// Which optional stages a DQS group uses, the end of its termination path, and its configuration blocks.
#include "comp/asmio/dqs/asmio_dqs.h"
#include "comp/h/asmcc_util_export.h"

namespace {

// A rule that finds its stage answers with this value. One that finds nothing returns an empty
// setting, not 0, so "no answer" and "answered with 0" stay apart in the rules below.
constexpr uint32_t k_used = 1;

// These learn the place of every atom of the group first, which must be one that the die describes.
ASMIO_WRITER_ROW exists_row(ASMDB_ARCH_GROUP_TYPE type, ASMIO_DQS_RULE rule)
{
    return {"ASMIO_MIO_DQS_EXISTS_ATOM", ASMIO_DQS, {type}, asmio_ask_dqs([=](const ASMIO_DQS_SITE& site) {
                // The result is dropped because only the lookup matters here. It runs ahead of the
                // rule so that atoms which the rule would pass over are looked up as well.
                asmio_get_phys_impl(site.atom);
                return rule(site);
            })};
}

// Needs no look at the site, since at_stage has already matched the atom's kind before it calls
// this.
ASMIO_SETTING mark_used(const ASMIO_DQS_SITE&)
{
    return k_used;
}

// The stage is an atom of that kind, in a place with that physical implementation when one is given.
ASMIO_DQS_RULE at_stage(CDB_ATOM_BASIC_TYPE kind, std::optional<DEV_PHYS_IMPL_ENUM> phys_impl, ASMIO_DQS_RULE rule)
{
    // Captures by value, because the returned rule runs long after kind, phys_impl and rule have
    // gone out of scope. A reference capture would dangle.
    return [=](const ASMIO_DQS_SITE& site) {
        // An empty phys_impl accepts the kind in any place, as the DQS_ENABLE row does. The kind
        // is tested first, so the place is compared just for atoms of the right kind.
        const bool is_stage = site.atom->is_kind(kind) && (!phys_impl || asmio_get_phys_impl(site.atom) == *phys_impl);
        return is_stage ? rule(site) : std::nullopt;
    };
}

// The width is that of the chain's DELAY_CTRL_IN bus and source is the one port type given to the
// check as a driver. The T7 row, for example, asks for 4 inputs driven from DB_T7_DELAY_SETTING,
// the T11 row for 3. A chain that passes gives 1.
ASMIO_DQS_RULE dynamic_delay(DEV_PHYS_IMPL_ENUM chain, int width, DB_OUTPUT_PORT_TYPE source)
{
    return at_stage(CDB_KIND_DELAY_CHAIN, chain, [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        asmio_check_drivers(site.atom, DB_DELAY_CTRL_IN, width, {{source}, "source_type == dyn_source"},
                            "found missing DELAY_CTRL_IN connections to DELAY_CHAIN atom");
        return k_used;
    });
}

ASMIO_DQS_RULE dynamic_fine_delay(DEV_PHYS_IMPL_ENUM chain, DB_OUTPUT_PORT_TYPE source)
{
    return at_stage(CDB_KIND_DELAY_CHAIN, chain, [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        // A chain that leaves the fine control unused answers 0, unlike an atom that is no such
        // chain, which gives nothing. Its fine input is then not checked at all, so this test has
        // to come before the driver check.
        if (!asmio_dqs_property(CGA_BOOL_USE_FINE_DELAY_CTRL_IN).read(site.atom))
            return false;
        asmio_check_drivers(site.atom, DB_FINE_DELAY_CTRL_IN, 1, {{source}, "source_type == dyn_source"},
                            "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
        // The mode belongs to the atom that drives the fine control, not to the chain. The driver
        // check above comes first because this line reads through that source.
        const bool enhanced_mode = asmio_read(site.atom->get_source_node(DB_FINE_DELAY_CTRL_IN), CGA_BOOL_ENHANCED_MODE,
                                              "Illegal DQS_CONFIG atom state");
        INTERNAL_ASSERT(enhanced_mode);
        return true;
    });
}

// Shared by the DQS enable and the OCT rows. at_stage has fixed the kind and the place by now, so
// what is left is to check that the register runs at half rate with its controls unused.
ASMIO_SETTING use_half_rate_register(const ASMIO_DQS_SITE& site)
{
    asmio_check_register_controls_unused(site.atom);
    INTERNAL_ASSERT_TEXT(asmio_read_as(site.atom, CGA_BOOL_HALF_RATE_MODE, "half_rate_mode"),
                         "DDIO_OUT placed in DQSENA or OCT locations must have half_rate_mode=TRUE");
    return k_used;
}

ASMIO_SETTING use_oct_alignment_register(const ASMIO_DQS_SITE& site)
{
    // The bypass property is read only for an atom at the OCT register. A bypassed input register
    // counts as no alignment register, and the row then gets no answer from this atom.
    if (!asmio_is_at_oct_register(site.atom) ||
        asmio_read_as(site.atom, CGA_BOOL_BYPASS_INPUT_REGISTER, "bypass_input_reg"))
        return std::nullopt;
    asmio_check_register_controls_unused(site.atom);
    return k_used;
}

// Runs without at_stage, so it sees atoms of other kinds and has to filter by place itself. At the
// OCT register a DDIO_OE gives 1, a plain flip-flop 0, and a phase alignment atom 1 or 0 by its
// operation mode. Another kind there is an internal error.
ASMIO_SETTING extends_termination(const ASMIO_DQS_SITE& site)
{
    const CDB_ATOM_NODE* atom = site.atom;
    if (!asmio_is_at_oct_register(atom))
        return std::nullopt;
    // The branch takes both register kinds, and the returned test tells them apart: true for
    // DDIO_OE, false for the flip-flop.
    if (atom->is_ddio_oe() || atom->is_ff())
        return atom->is_ddio_oe();
    INTERNAL_ASSERT(atom->is_output_phase_alignment());
    const int opa_mode = asmio_read_as(atom, CGA_ENUM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE, "opa_mode");
    // Other modes are rejected before the comparison below, so a 0 from it means plain RTENA and
    // nothing else.
    INTERNAL_ASSERT((opa_mode == CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_RTENA) ||
                    (opa_mode == CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_EXTENDED_RTENA));
    asmio_check_register_controls_unused(atom);
    return opa_mode == CDB_ATOM_OUTPUT_PHASE_ALIGNMENT_OPERATION_MODE_EXTENDED_RTENA;
}

ASMIO_SETTING select_oct_register_clock(const ASMIO_DQS_SITE& site)
{
    if (!asmio_is_at_oct_register(site.atom))
        return std::nullopt;
    // Phase alignment gives 1 and any other atom at the OCT register gives 0; atoms elsewhere have
    // already left without an answer.
    return site.atom->is_output_phase_alignment();
}

ASMIO_SETTING select_oct_output(const ASMIO_DQS_SITE& site)
{
    enum : uint32_t { DELAYED_REGISTER = 2, REGISTER = 3, UNREGISTERED = 4 };

    INTERNAL_ASSERT_TEXT(asmio_is_index(asmio_get_local_io().second), "local_io_index != -1");
    // A buffer without a driven termination control has no OCT output to select, so it gives no
    // answer instead of one of the three codes.
    if (!asmio_is_driven(site.atom, DB_DYNAMIC_TERMINATION_CONTROL))
        return std::nullopt;
    // Any one of these three stages means that the control is registered. The T4 delay on the
    // local pad then picks the code: a t4_delay of 5 gives 2, a t4_delay of 0 gives 3.
    if (site.has_any({ASMIO_DQS_FF_RTENA, ASMIO_DQS_DDIO_OE_RTENA, ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA})) {
        const CDB_ATOM_NODE* pad = asmio_get_local_pad("local_io_index != -1", "pad_atom != NULL");
        return asmio_read_as(pad, CGA_UINT_T4_DELAY_CHAIN, "t4_delay", "pad_atom") != 0 ? DELAYED_REGISTER : REGISTER;
    }
    // Getting here means that no register stage is in use. A half-rate DDIO_OUT may not stand in
    // the path without one, so this is checked before the unregistered code is returned.
    INTERNAL_ASSERT_TEXT(!site.has(ASMIO_DQS_DDIO_OUT_RTENA),
                         "!usage_flag.test(ASMIO_MODULAR_IO_PIN_MODEL::ASMIO_DQS_DDIO_OUT_RTENA)");
    return UNREGISTERED;
}

// Tells whether this atom is the last stage of the termination path. The stages are tried from the
// end backwards and the first one in use decides: with both T10 and T9 present, only the T10 chain
// answers true. Testing T9 first would end the path too early.
bool ends_oct_path(const ASMIO_DQS_SITE& site)
{
    const CDB_ATOM_NODE* atom = site.atom;
    asmio_get_phys_impl(atom); // every atom of the group must lie in a described place
    if (site.has(ASMIO_DQS_T10_DELAY_RTENA))
        return asmio_is_stage(atom, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T10_OCT);
    if (site.has(ASMIO_DQS_T9_DELAY_RTENA))
        return asmio_is_stage(atom, CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T9_OCT);
    if (!asmio_is_at_oct_register(atom))
        return false;
    INTERNAL_ASSERT_TEXT(atom->is_ff() || atom->is_ddio_oe() || atom->is_output_phase_alignment(),
                         "unknown atom in MP_OCT_CONTROL_REG");
    return true;
}

// The termination control reaches anything but the buffers through the group's test output.
ASMIO_SETTING select_test_output(const ASMIO_DQS_SITE& site)
{
    constexpr uint32_t k_termination_control = 3;

    if (!ends_oct_path(site))
        return std::nullopt;
    const CDB_ATOM_NODE* atom = site.atom;
    // A flip-flop drives its result from a different port than the delay chains, DDIO_OE and phase
    // alignment atoms that can also end the path.
    const DB_OUTPUT_PORT_TYPE out_port_type = atom->is_ff() ? DB_REG_OUT : DB_DATA_OUT;
    INTERNAL_ASSERT(atom->implements(out_port_type));
    if (!asmio_is_connected(atom, out_port_type))
        return std::nullopt;
    // One reader is enough to need the test output. Two buffers that take the signal directly as
    // termination control give nothing; add a third reader of another kind, or a buffer reached
    // indirectly, and the result is 3.
    for (const CDB_ATOM_ITERM* reader : atom->get_output_term_by_type(out_port_type)->fanouts())
        if (!reader->get_my_node()->is_io_obuf() || !reader->is_used_as(DB_DYNAMIC_TERMINATION_CONTROL) ||
            !asm_is_direct_connection(atom, reader))
            return k_termination_control;
    return std::nullopt;
}

ASMIO_SETTING disable_test_capture(const ASMIO_DQS_SITE& site)
{
    // Answers with an explicit 0 on the configuration atom. The cast is needed because a bare 0
    // and std::nullopt share no common type.
    return asmio_is_config(site.atom) ? ASMIO_SETTING(0) : std::nullopt;
}

bool has_enhanced_shift_registers()
{
    return asmio_family_is({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_WJW});
}

// Accepts a wider set than has_enhanced_shift_registers: the additional families are known but
// have no enhanced mode. They pass here and fail only if a configuration atom asks for that mode.
void require_shift_register_family()
{
    INTERNAL_ASSERT_TEXT(has_enhanced_shift_registers() ||
                             asmio_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON, DEV_FAMILY_BORELL}),
                         "Unknown Family");
}

ASMIO_SETTING lengthen_shift_register(const ASMIO_DQS_SITE& site)
{
    // The mode is read from configuration atoms alone. With the mode off the result is empty
    // rather than 0.
    if (!asmio_is_config(site.atom) || !asmio_read_as(site.atom, CGA_BOOL_ENHANCED_MODE, "set_bits"))
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(has_enhanced_shift_registers(), "m_is_enhanced_mode_valid");
    return k_used;
}

// Rows made by exists_row share one writer name and differ in group type and rule. The rows
// written out in full skip its place lookup, though select_test_output makes the same lookup
// through ends_oct_path.
const ASMIO_WRITER_TABLE k_writers = {
    exists_row(ASMDB_AT_MIO_DQS_USE_ENABLE, at_stage(CDB_KIND_DQS_ENABLE, {}, mark_used)),
    exists_row(ASMDB_AT_MIO_DQS_USE_DELAY_CHAIN, at_stage(CDB_KIND_DQS_DELAY_CHAIN, {}, mark_used)),
    exists_row(ASMDB_AT_MIO_DQS_T7_DYNAMIC, dynamic_delay(DEV_PHYS_IMPL_T7, 4, DB_T7_DELAY_SETTING)),
    exists_row(ASMDB_AT_MIO_DQS_T11_DYNAMIC, dynamic_delay(DEV_PHYS_IMPL_T11, 3, DB_OPORT_DQS_ENABLE_DELAY_SETTING)),
    exists_row(ASMDB_AT_MIO_DQS_T10_OCT_DYNAMIC, dynamic_delay(DEV_PHYS_IMPL_T10_OCT, 3, DB_T10_OCT_DELAY_SETTING)),
    exists_row(ASMDB_AT_MIO_DQS_T9_OCT_DYNAMIC, dynamic_delay(DEV_PHYS_IMPL_T9_OCT, 4, DB_T9_OCT_DELAY_SETTING)),
    exists_row(ASMDB_AT_MIO_DQS_T7_FINE_DYNAMIC, dynamic_fine_delay(DEV_PHYS_IMPL_T7, DB_T7_FINE_DELAY_SETTING)),
    exists_row(ASMDB_AT_MIO_DQS_T11_FINE_DYNAMIC, dynamic_fine_delay(DEV_PHYS_IMPL_T11, DB_T11_FINE_DELAY_SETTING)),
    exists_row(ASMDB_AT_MIO_DQS_USE_DDIO_OUT_DQSENA,
               at_stage(CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_DQS_ENABLE, use_half_rate_register)),
    exists_row(ASMDB_AT_MIO_DQS_USE_DDIO_OUT_RTENA,
               at_stage(CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OCT, use_half_rate_register)),
    exists_row(ASMDB_AT_MIO_DQS_USE_OCT_ALIGNMENT_REG,
               at_stage(CDB_KIND_OUTPUT_PHASE_ALIGNMENT, {}, use_oct_alignment_register)),
    exists_row(ASMDB_AT_MIO_DQS_OCT_EXTENDED, extends_termination),

    {"ASMIO_MIO_DQS_OCTRT_REG_CLOCK_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_OCTRT_REG_CLOCK_SELECT},
     asmio_ask_dqs(select_oct_register_clock, {.resolve = asmio_get_own_dqs_index})},
    {"ASMIO_MIO_DQS_OCTRT_OUTPUT_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_OCTRT_OUTPUT_SELECT},
     asmio_ask_dqs(CDB_KIND_IO_OBUF, select_oct_output)},
    {"ASMIO_MIO_DQS_CONFIG_DFT_OUTPUT_SELECT",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_CONFIG_DFT_OUTPUT_SELECT},
     asmio_ask_dqs(select_test_output, {.resolve = asmio_get_own_dqs_index})},
    {"ASMIO_MIO_DQS_CONFIG_TEST_CAPTURE",
     ASMIO_DQS,
     {ASMDB_AT_MIO_DQS_CONFIG_TEST_CAPTURE},
     asmio_ask_dqs(disable_test_capture)},
    {"ASMIO_MIO_SHIFT_REGISTER_LENGTH_SELECTION",
     ASMIO_DQS,
     {ASMDB_AT_IO_SHIFT_REGISTER_LENGTH},
     asmio_ask_dqs(lengthen_shift_register, {.check = require_shift_register_family})},
};

} // namespace
