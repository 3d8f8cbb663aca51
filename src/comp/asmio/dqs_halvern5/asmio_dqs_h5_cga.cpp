// The settings of a Halvern V DQS group that are a parameter of one of its atoms, or follow from one.
#include "comp/asmio/dqs_halvern5/asmio_dqs_h5.h"

namespace {

// Whether a setting is this atom's to decide.
using CONDITION = ASMIO_DQS_CONDITION;

// The kind is captured by value, so the condition can outlive this call and be kept in a row of
// the table.
CONDITION of_kind(CDB_ATOM_BASIC_TYPE kind)
{
    return [=](const ASMIO_DQS_SITE& site) { return site.atom->is_kind(kind); };
}

// The usages are copied into a vector that the returned condition owns, so it does not depend on
// the caller's list after this call. An atom meets the condition when its usage is any one of
// them.
CONDITION of_usage(ASMIO_USAGES usages)
{
    const std::vector<ASMIO_IO_USAGE_ENUM> any(usages);
    return [=](const ASMIO_DQS_SITE& site) { return std::ranges::count(any, site.usage()) != 0; };
}

// These conditions must stay above k_writers: objects at namespace scope are initialised in the
// order of their definitions within a file, and the rows of the table copy them.
const CONDITION is_delay_chain = of_kind(CDB_KIND_DQS_DELAY_CHAIN);
const CONDITION is_enable_ctrl = of_kind(CDB_KIND_DQS_ENABLE_CTRL);
const CONDITION is_divider = of_kind(CDB_KIND_IO_CLOCK_DIVIDER);
// Both output phase alignments count, the one for RTENA and the one for MRANK, so either can
// decide the OCT alignment settings.
const CONDITION is_oct_alignment = of_usage({ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA, ASMIO_DQS_OUTPUT_PHASE_ALIGN_MRANK});

// True for a delay chain whose phase is fixed by its parameter and not steered through
// PHASECTRLIN. The kind is tested first, so the parameter is read only from a delay chain.
bool has_static_phase(const ASMIO_DQS_SITE& site)
{
    return is_delay_chain(site) && !asmio_read_as(site.atom, CGA_BOOL_USE_PHASECTRLIN, "use_phasectrlin");
}

// An output buffer with dynamic termination, in a group that does not drive its T10 delay at run time.
bool terminates_with_static_t10(const ASMIO_DQS_SITE& site)
{
    // The three tests narrow from the atom to its group: the kind of atom, then its dynamic
    // termination input, then the absence of a T10 delay atom for RTENA.
    return site.atom->is_io_obuf() && asmio_is_driven(site.atom, DB_DYNAMIC_TERMINATION_CONTROL) &&
           !site.has(ASMIO_DQS_T10_DELAY_RTENA);
}

// Says whether a row's setting is mirrored to the complementary group. An enumeration instead of a
// bool keeps the calls below readable.
enum class MIRRORED { NO, YES };

// Obrel V and Pendrow V have these settings too, and the same rules for them.
constexpr ASMDB_ARCH_GROUP_TYPE k_shared_with_obrel[] = {
    ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_TRANSFER_SELECT, ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_TRANSFER_CFF,
    ASMDB_AT_MIO_DQS_PST_SELECT_PHASE_INVERT_SELECT, ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE_INVERT_CFF,
    ASMDB_AT_MIO_DQS_PST_SELECT_PHASE_INVERT_CFF};

// Every row of the table is built here, so the index resolution is the same for all of them,
// including those that other families share. The caller gives only the rule and, where needed, the
// mirroring.
ASMIO_WRITER_ROW row(const char* name, ASMDB_ARCH_GROUP_TYPE type, ASMIO_DQS_RULE rule,
                     MIRRORED mirrored = MIRRORED::NO)
{
    // The families follow from the type, not from the caller. ADDR_SELECT_PHASE_INVERT_CFF is in
    // the list and serves both sets of families, while ADDR_SELECT_PHASE_INVERT_SELECT is not and
    // serves Halvern V alone.
    const bool is_shared = std::ranges::count(k_shared_with_obrel, type) != 0;
    return {name,
            is_shared ? ASMIO_H5_DQS | ASMIO_OBRELV_DQS : ASMIO_H5_DQS,
            {type},
            asmio_ask_dqs(rule, {.resolve = resolve_h5_dqs_index, .mirrored = mirrored == MIRRORED::YES})};
}

// The integer writers serve only groups that have an I/O.
ASMIO_DQS_RULE in_group_with_io(ASMIO_DQS_RULE rule)
{
    // The result of the I/O lookup is dropped; the call is made for its own sake. It runs before
    // the rule and for each atom, even one that the rule then passes over.
    return [=](const ASMIO_DQS_SITE& site) {
        asmio_get_strobe_io(site.index);
        return rule(site);
    };
}

// Both integer rows read the same clock phase and differ only in their condition: one takes it
// from each DQS delay chain, the other only from a chain with a static phase.
ASMIO_WRITER_ROW int_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies)
{
    return row("ASMIO_MIO_H5_DQS_CGA_INT", type,
               in_group_with_io(asmio_copy_dqs(applies, asmio_dqs_property(CGA_INT_CLOCK_PHASE))));
}

// The holder says whose parameter is read. It is the atom itself by default; the T10 row names the
// local pad instead, although the condition is still asked of the output buffer.
ASMIO_WRITER_ROW uint_row(ASMDB_ARCH_GROUP_TYPE type, CONDITION applies, CGA_UINT_DATA_ENUM id,
                          ASMIO_DQS_HOLDER holder = ASMIO_DQS_HOLDER::ATOM)
{
    return row("ASMIO_MIO_H5_DQS_CGA_UINT", type, asmio_copy_dqs_delay(applies, id, holder));
}

// An enumerated parameter gives a flag: whether it configures the element (value 0), or lets the group select at run
// time (value 4).
enum class FLAG { CFF, SELECTOR };

// Turns one enumerated parameter into a flag, so that a CFF row and a SELECTOR row can share the
// parameter. With the value 0 the CFF row writes 1 and the SELECTOR row 0; with 4 it is the
// reverse; with any other value both write 0.
ASMIO_WRITER_ROW enum_row(ASMDB_ARCH_GROUP_TYPE type, CGA_ENUM_DATA_ENUM id, CONDITION applies, FLAG flag,
                          MIRRORED mirrored = MIRRORED::NO)
{
    constexpr uint32_t k_configured = 0;
    constexpr uint32_t k_selected = 4;
    // Made once for the row and captured by the rule, so each atom only has to be read.
    const ASMIO_PROPERTY property = asmio_dqs_property(id);
    // The return type is spelled out because the two returns have different types, an empty
    // optional and a bool, from which a lambda could not deduce one.
    const auto rule = [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        // An atom that the condition rejects gives no setting, which leaves the decision to other
        // atoms; a 0 would itself be a decision.
        if (!applies(site))
            return std::nullopt;
        return property.read(site.atom) == (flag == FLAG::CFF ? k_configured : k_selected);
    };
    return row("ASMIO_MIO_H5_DQS_CGA_ENUM", type, rule, mirrored);
}

// The phase inversion of a clock-phase select of one usage follows the complementary group.
ASMIO_WRITER_ROW phase_invert_row(ASMDB_ARCH_GROUP_TYPE type, ASMIO_IO_USAGE_ENUM usage, FLAG flag)
{
    // The select is recognised by its usage here, whereas dynamic_phase_row and phase_row
    // recognise it by the kind that get_h5_clk_phase_type returns.
    return enum_row(type, CGA_ENUM_INVERT_PHASE, of_usage({usage}), flag, MIRRORED::YES);
}

// Every atom's place is checked, whether it is a clock-phase select of the kind or not.
using KIND_CONDITION = std::function<bool(const ASMIO_DQS_SITE&, ASM_DQS_CLK_PHASE_TYPE)>;

// Lets a plain condition stand where bool_row expects one that also takes the clock-phase kind, so
// that delay chain and enable control rows can use the same builder.
KIND_CONDITION ignoring_kind(CONDITION applies)
{
    return [=](const ASMIO_DQS_SITE& site, ASM_DQS_CLK_PHASE_TYPE) { return applies(site); };
}

// An atom that is no clock-phase select has the kind ASM_DQS_CLK_PHASE_TYPE_MAX. No row asks for
// that value, so such an atom never matches.
KIND_CONDITION of_phase_kind(ASM_DQS_CLK_PHASE_TYPE wanted)
{
    return [=](const ASMIO_DQS_SITE&, ASM_DQS_CLK_PHASE_TYPE kind) { return kind == wanted; };
}

ASMIO_WRITER_ROW bool_row(ASMDB_ARCH_GROUP_TYPE type, CGA_BOOL_DATA_ENUM id, KIND_CONDITION applies,
                          MIRRORED mirrored = MIRRORED::NO)
{
    // Joins the kind of the atom to the condition, since asmio_copy_dqs takes a condition on the
    // site alone. The kind is worked out before the condition is asked, also for the rows that
    // ignore it.
    const auto applies_to_kind = [=](const ASMIO_DQS_SITE& site) {
        return applies(site, get_h5_clk_phase_type(site.atom));
    };
    return row("ASMIO_MIO_H5_DQS_CGA_BOOL", type, asmio_copy_dqs(applies_to_kind, asmio_dqs_property(id)), mirrored);
}

// Writes whether the phase of one kind of select is steered at run time. The phase itself is
// written by phase_row.
ASMIO_WRITER_ROW dynamic_phase_row(ASMDB_ARCH_GROUP_TYPE type, ASM_DQS_CLK_PHASE_TYPE kind)
{
    return bool_row(type, CGA_BOOL_USE_PHASECTRLIN, of_phase_kind(kind), MIRRORED::YES);
}

// The setting is not a plain copy of a parameter: it also depends on which clock the leveling
// delay chain before the select carries. It therefore has a rule of its own that calls
// get_h5_clock_phase_setting.
ASMIO_WRITER_ROW phase_row(ASMDB_ARCH_GROUP_TYPE type, ASM_DQS_CLK_PHASE_TYPE kind)
{
    const auto rule = [=](const ASMIO_DQS_SITE& site) -> ASMIO_SETTING {
        // The kind must be compared first, because a phase setting has a meaning only for a
        // clock-phase select.
        if (get_h5_clk_phase_type(site.atom) != kind)
            return std::nullopt;
        return get_h5_clock_phase_setting(site.atom);
    };
    return row("ASMIO_MIO_H5_DQS_CLK_PHASE_CGA_INT", type, rule, MIRRORED::YES);
}

// Each row binds one arch group type to one rule. Types that share a parameter have separate rows:
// the CFF and SELECT rows of a pair read the same enumeration and differ in their FLAG, and
// OPTION_A_0 and OPTION_A_1 both copy CGA_BOOL_DQS_ENABLE_CTRL_OPTION_A. A select's phase, its
// dynamic flag and its inversion are likewise rows of their own, so a change to one kind of select
// may touch up to four rows.
const ASMIO_WRITER_TABLE k_writers = {
    int_row(ASMDB_AT_MIO_DQS_DELAY_CHAIN_PHASE, is_delay_chain),
    int_row(ASMDB_AT_MIO_DQS_DELAY_CHAIN_STATIC_PHASE, has_static_phase),
    uint_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_SETTING, is_enable_ctrl, CGA_UINT_DQS_ENABLE_CTRL_SETTING),
    uint_row(ASMDB_AT_MIO_DQS_H5_T10_OCT_DELAY, terminates_with_static_t10, CGA_UINT_T10_OCT_DELAY_CHAIN,
             ASMIO_DQS_HOLDER::LOCAL_PAD),

    enum_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_TRANSFER_SELECT, CGA_ENUM_ADD_PHASE_TRANSFER_REG, is_enable_ctrl,
             FLAG::SELECTOR),
    enum_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_PHASE_TRANSFER_CFF, CGA_ENUM_ADD_PHASE_TRANSFER_REG, is_enable_ctrl,
             FLAG::CFF),
    enum_row(ASMDB_AT_MIO_DQS_OCT_ALIGNMENT_PHASE_TRANSFER_CFF, CGA_ENUM_ADD_PHASE_TRANSFER_REG, is_oct_alignment,
             FLAG::CFF),
    enum_row(ASMDB_AT_MIO_DQS_OCT_ALIGNMENT_PHASE_TRANSFER_SELECT, CGA_ENUM_ADD_PHASE_TRANSFER_REG, is_oct_alignment,
             FLAG::SELECTOR),
    enum_row(ASMDB_AT_MIO_DQS_OCT_ALIGNMENT_CYCLE_DELAY_SELECT, CGA_ENUM_ADD_OUTPUT_CYCLE_DELAY, is_oct_alignment,
             FLAG::SELECTOR),
    enum_row(ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_PHASE_INVERT_CFF, CGA_ENUM_INVERT_PHASE, is_divider, FLAG::CFF),
    enum_row(ASMDB_AT_MIO_DQS_CLOCK_DIVIDER_PHASE_INVERT_SELECT, CGA_ENUM_INVERT_PHASE, is_divider, FLAG::SELECTOR),

    bool_row(ASMDB_AT_MIO_DQS_DELAY_CHAIN_PHASE_DYNAMIC, CGA_BOOL_USE_PHASECTRLIN, ignoring_kind(is_delay_chain)),
    bool_row(ASMDB_AT_MIO_DQS_DELAY_CHAIN_OPTION, CGA_BOOL_DQS_DELAY_CHAIN_OPTION, ignoring_kind(is_delay_chain)),
    bool_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_PVT_COMPENSATION, CGA_BOOL_USE_PVT_COMPENSATION,
             ignoring_kind(is_enable_ctrl)),
    bool_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_BYPASS_OUTPUT_REGISTER, CGA_BOOL_BYPASS_OUTPUT_REGISTER,
             ignoring_kind(is_enable_ctrl)),
    bool_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_OPTION_A_0, CGA_BOOL_DQS_ENABLE_CTRL_OPTION_A, ignoring_kind(is_enable_ctrl)),
    bool_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_OPTION_A_1, CGA_BOOL_DQS_ENABLE_CTRL_OPTION_A, ignoring_kind(is_enable_ctrl)),
    bool_row(ASMDB_AT_MIO_DQS_ENABLE_CTRL_OPTION_B, CGA_BOOL_DQS_ENABLE_CTRL_OPTION_B, ignoring_kind(is_enable_ctrl)),

    // The clock-phase selects, by the clock that each chooses a phase of.
    dynamic_phase_row(ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_ADDR_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_CK_2X_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_CK_2X_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_DQS_0PHASE_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_DQS_0PHASE_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_DQS_2X_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_DQS_2X_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_DQS_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_DQS_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_DQ_2X_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_DQ_2X_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_DQ_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_DQ_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_PST_0PHASE_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_PST_0PHASE_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_PST_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_PST_SELECT),
    dynamic_phase_row(ASMDB_AT_MIO_DQS_RSC_SELECT_PHASE_DYNAMIC, ASM_DQS_CLK_PHASE_RSC_SELECT),

    phase_row(ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE, ASM_DQS_CLK_PHASE_ADDR_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_CK_2X_SELECT_PHASE, ASM_DQS_CLK_PHASE_CK_2X_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_DQS_0PHASE_SELECT_PHASE, ASM_DQS_CLK_PHASE_DQS_0PHASE_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_DQS_2X_SELECT_PHASE, ASM_DQS_CLK_PHASE_DQS_2X_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_DQS_SELECT_PHASE, ASM_DQS_CLK_PHASE_DQS_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_DQ_0PHASE_SELECT_PHASE, ASM_DQS_CLK_PHASE_DQ_0PHASE_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_DQ_2X_SELECT_PHASE, ASM_DQS_CLK_PHASE_DQ_2X_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_DQ_SELECT_PHASE, ASM_DQS_CLK_PHASE_DQ_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_PST_0PHASE_SELECT_PHASE, ASM_DQS_CLK_PHASE_PST_0PHASE_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_PST_SELECT_PHASE, ASM_DQS_CLK_PHASE_PST_SELECT),
    phase_row(ASMDB_AT_MIO_DQS_RSC_SELECT_PHASE, ASM_DQS_CLK_PHASE_RSC_SELECT),
    phase_invert_row(ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_ADDR_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_ADDR_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_ADDR_SELECT, FLAG::SELECTOR),
    phase_invert_row(ASMDB_AT_MIO_DQS_CK_2X_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_CK_2X_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_CK_2X_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_CK_2X_SELECT, FLAG::SELECTOR),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQS_2X_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_DQS_2X_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQS_2X_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_DQS_2X_SELECT, FLAG::SELECTOR),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQS_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_DQS_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQS_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_DQS_SELECT, FLAG::SELECTOR),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQ_2X_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_DQ_2X_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQ_2X_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_DQ_2X_SELECT, FLAG::SELECTOR),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQ_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_DQ_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_DQ_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_DQ_SELECT, FLAG::SELECTOR),
    phase_invert_row(ASMDB_AT_MIO_DQS_PST_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_PST_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_PST_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_PST_SELECT, FLAG::SELECTOR),
    phase_invert_row(ASMDB_AT_MIO_DQS_RSC_SELECT_PHASE_INVERT_CFF, ASMIO_CLK_PHASE_RSC_SELECT, FLAG::CFF),
    phase_invert_row(ASMDB_AT_MIO_DQS_RSC_SELECT_PHASE_INVERT_SELECT, ASMIO_CLK_PHASE_RSC_SELECT, FLAG::SELECTOR),
};

} // namespace
