// A DQS group has two clocks for its output phase-alignment atoms, the DQS and the DQ clock. Each atom's needs are a
// profile, and the profiles of a group must fit into these two.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"

namespace {

using PROFILE = ASMIO_OUTPUT_PHASE_ALIGNMENT_CLOCK_USAGE;
using SLOT = std::optional<PROFILE>;

// An input that a DQS_CONFIG atom drives from its DQS or from its DQ setting.
struct DYNAMIC_CONTROL {
    DB_INPUT_PORT_TYPE port;
    // Bits 0 to width - 1 of the port are examined.
    int width;
    DB_OUTPUT_PORT_TYPE dqs_source;
    DB_OUTPUT_PORT_TYPE dq_source;
};

constexpr DYNAMIC_CONTROL k_phase_setting = {DB_PHASE_CTRL_IN, 4, DB_DQS_OUTPUT_PHASE_SETTING,
                                             DB_DQ_OUTPUT_PHASE_SETTING};
constexpr DYNAMIC_CONTROL k_phase_invert = {DB_PHASE_INVERT_CTRL, 1, DB_DQS_OUTPUT_PHASE_INVERT,
                                            DB_DQ_OUTPUT_PHASE_INVERT};

// Looks one step ahead and returns the first fanout of the data output that is a delay chain or an
// output buffer. Other fanouts are passed over, and null means that there is none.
const CDB_ATOM_NODE* find_delay_chain_or_buffer_behind(const CDB_ATOM_NODE* atom)
{
    if (const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(DB_DATA_OUT))
        for (const CDB_ATOM_ITERM* fanout : output->fanouts())
            if (fanout->get_my_node()->is_delay_chain() || fanout->get_my_node()->is_io_obuf())
                return fanout->get_my_node();
    return nullptr;
}

const CDB_ATOM_NODE* get_pad_atom_for_output_phase_alignment(const CDB_ATOM_NODE* opa)
{
    const CDB_ATOM_NODE* atom = find_delay_chain_or_buffer_behind(opa);
    // Each turn steps over one delay chain. With two chains before the buffer the loop runs twice;
    // it ends with the buffer, or with null when the path breaks off.
    while (atom && atom->is_delay_chain())
        atom = find_delay_chain_or_buffer_behind(atom);
    const CDB_ATOM_NODE* pad = atom ? asmio_get_first_fanout(atom, DB_BUFFER_OUT) : nullptr;
    return pad && pad->is_io_pad() ? pad : nullptr;
}

// `indicates_dqs_clk` is what the inputs examined so far say; all must agree.
void read_dynamic_control(const CDB_ATOM_NODE* atom, const DYNAMIC_CONTROL& control,
                          std::optional<bool>& indicates_dqs_clk)
{
    const std::string is_dqs = fmt::format("(source_type == {})", id_name(control.dqs_source));
    const std::string is_dq = fmt::format("(source_type == {})", id_name(control.dq_source));
    const ASMIO_DRIVER_RULE rule = {
        .ports = {control.dqs_source, control.dq_source}, .wrong_port = is_dqs + " || " + is_dq, .not_direct = nullptr};
    for (int bit = 0; bit < control.width; ++bit) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(control.port, bit);
        // An undriven bit says nothing about the clock and leaves the finding as it was.
        if (!cdb_is_driven(iterm))
            continue;
        const bool from_dqs = asmio_check_driver(iterm, rule)->is_used_as(control.dqs_source);
        // For the first driven bit value_or yields from_dqs itself, so it cannot disagree. If bit
        // 0 comes from the DQS setting and bit 1 from the DQ setting, the second turn compares
        // true with false and raises the error.
        if (indicates_dqs_clk.value_or(from_dqs) != from_dqs)
            INTERNAL_ERROR_FMT("dqs_config_indicates_dqs_clk ? {} : {}", is_dqs, is_dq);
        indicates_dqs_clk = from_dqs;
    }
}

// Locking again to the same clock changes nothing, while locking to the other one is an error.
// This lets the profile code apply its reasons one after another without comparing them first.
void lock(PROFILE& profile, bool to_dqs_clock)
{
    INTERNAL_ASSERT_TEXT(!profile.locked || profile.locked_to_dqs_clock == to_dqs_clock,
                         to_dqs_clock ? "usage->locked_to_dqs_clock" : "!usage->locked_to_dqs_clock");
    profile.locked = true;
    profile.locked_to_dqs_clock = to_dqs_clock;
}

// Builds the profile anew from the atom's settings and wiring and stores nothing in the model.
// Entering an atom and asking for its clock later both start from here, so they compare like with
// like.
PROFILE create_opa_clock_profile(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT((atom != NULL) && atom->is_output_phase_alignment());
    const CDB_ATOM_NODE* pad = get_pad_atom_for_output_phase_alignment(atom);
    // When no pad is found behind the atom, it counts as not using a DQS pad.
    const bool using_dqs_pad = pad && asmio_read_as(pad, CGA_BOOL_IS_DQS, "using_dqs_pad", "pad_atom");

    PROFILE profile;
    profile.use_primary_clock = asmio_read_as(atom, CGA_BOOL_USE_PRIMARY_CLOCK, "use_primary_clock");
    profile.use_phasectrlin = asmio_read_as(atom, CGA_BOOL_USE_PHASECTRLIN, "use_phasectrlin");
    profile.use_delayed_clock = asmio_read_as(atom, CGA_BOOL_USE_DELAYED_CLOCK, "use_delayed_clock");
    profile.use_phasectrl_clock = asmio_read_as(atom, CGA_BOOL_USE_PHASECTRL_CLOCK, "use_phasectrl_clock");
    profile.phase_setting = asmio_read_as(atom, CGA_UINT_PHASE_SETTING, "phase_setting");
    profile.phase_setting_for_delayed_clock =
        asmio_read_as(atom, CGA_UINT_PHASE_SETTING_FOR_DELAYED_CLOCK, "phase_setting_for_delayed_clock");
    profile.invert_phase = asmio_read_as(atom, CGA_ENUM_INVERT_PHASE, "invert_phase");

    const bool is_on_oct_path = atom->get_location_element() == DEV_ELEMENT_MP_DDIO_OCT;
    INTERNAL_ASSERT_TEXT(!is_on_oct_path || profile.use_phasectrl_clock,
                         "must set USE_PHASECTRL_CLOCK=TRUE on OUTPUT_PHASE_ALIGNMENT on OCT path");

    std::optional<bool> found_dqs_config;
    read_dynamic_control(atom, k_phase_setting, found_dqs_config);
    // The invert input has not been read yet, so a driven bit of the phase setting is what
    // satisfies this check.
    if (profile.use_phasectrlin)
        INTERNAL_ASSERT(found_dqs_config);
    read_dynamic_control(atom, k_phase_invert, found_dqs_config);
    if (profile.invert_phase == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC)
        INTERNAL_ASSERT(found_dqs_config);

    // A driven control input binds the atom to the clock whose setting it receives, even if
    // use_phasectrlin is off.
    if (found_dqs_config)
        lock(profile, *found_dqs_config);
    // Any one of these reasons ties the atom to the DQS clock. A profile stays free when it uses
    // both the primary and the delayed clock and the phase-control clock, has no driven control
    // input, and is neither on a DQS pad nor on the OCT path.
    if ((profile.use_primary_clock && !profile.use_delayed_clock) || using_dqs_pad || !profile.use_phasectrl_clock ||
        is_on_oct_path)
        lock(profile, true);
    // Without the primary clock the atom needs the DQ clock. If a reason above has already locked
    // it to DQS, lock raises the error.
    if (!profile.use_primary_clock)
        lock(profile, false);
    return profile;
}

// Two profiles can share a clock if they agree on what both of them use. An empty slot matches
// nothing.
bool opa_clocks_match(const SLOT& usage1, const SLOT& usage2)
{
    if (!usage1 || !usage2 || usage1->use_primary_clock != usage2->use_primary_clock ||
        usage1->use_delayed_clock != usage2->use_delayed_clock)
        return false;
    if (usage1->use_delayed_clock && usage1->phase_setting_for_delayed_clock != usage2->phase_setting_for_delayed_clock)
        return false;
    // Phase settings count when both use the phase-control clock. Fixed settings 2 and 3 then
    // clash, but they are ignored if one side does not use that clock.
    if (usage1->use_phasectrl_clock && usage2->use_phasectrl_clock) {
        if (usage1->use_phasectrlin != usage2->use_phasectrlin || usage1->invert_phase != usage2->invert_phase)
            return false;
        if (!usage1->use_phasectrlin && usage1->phase_setting != usage2->phase_setting)
            return false;
        if (usage1->use_phasectrlin || usage1->invert_phase == CDB_ATOM_CYCLE_DELAY_MODE_VALUE_DYNAMIC)
            INTERNAL_ASSERT(usage1->locked && usage2->locked);
    }
    // Locks conflict when both sides have one and they name different clocks.
    return !usage1->locked || !usage2->locked || usage1->locked_to_dqs_clock == usage2->locked_to_dqs_clock;
}

// Merges the profile into the slot when the two match.
bool update_opa_clock_profile(SLOT& cached, const PROFILE& profile)
{
    // An empty slot returns here too, so the slot can be dereferenced below.
    if (!opa_clocks_match(cached, profile))
        return false;
    // The slot had no use for the phase controls so far, so it takes them over. If the profile
    // brings a fixed setting of 5, a later one with a fixed 3 no longer matches.
    if (!cached->use_phasectrl_clock && profile.use_phasectrl_clock) {
        cached->use_phasectrl_clock = true;
        cached->invert_phase = profile.invert_phase;
        cached->phase_setting = profile.phase_setting;
        cached->use_phasectrlin = profile.use_phasectrlin;
    }
    return true;
}

// The profile must have this clock; one that holds it without needing it moves to the other.
void claim_clock(SLOT& clock, SLOT& other_clock, const PROFILE& profile, const char* already_locked)
{
    if (update_opa_clock_profile(clock, profile))
        return;
    // The slot holds a profile that does not match. It may be displaced if it is not locked, and
    // it must then find room in the other slot, either empty or matching.
    if (clock) {
        INTERNAL_ASSERT_TEXT(!clock->locked, already_locked);
        if (!other_clock)
            other_clock = clock;
        else
            INTERNAL_ASSERT_TEXT(update_opa_clock_profile(other_clock, *clock), "dqs_usage_matches_dq_usage");
    }
    clock = profile;
}

} // namespace

void ASMIO_MODULAR_IO_PIN_MODEL::process_output_phase_alignment(const CDB_ATOM_NODE* atom, int32_t dqs_index)
{
    const PROFILE profile = create_opa_clock_profile(atom);
    // Indexing creates an empty entry for a new group in both maps, so the two have the same
    // groups afterwards; print_clock_usages relies on this.
    std::optional<CLOCK_USAGE>& dqs = m_dqs_clock_usage[dqs_index];
    std::optional<CLOCK_USAGE>& dq = m_dq_clock_usage[dqs_index];
    // A clock is taken for this profile if its holder is locked and does not match. An unlocked
    // holder could still move.
    const auto is_taken = [&](const SLOT& clock) {
        return clock && clock->locked && !opa_clocks_match(clock, profile);
    };

    if (is_taken(dq) || (profile.locked && profile.locked_to_dqs_clock)) {
        claim_clock(dqs, dq, profile, "!dqs_usage->locked");
    } else if (is_taken(dqs) || profile.locked) {
        claim_clock(dq, dqs, profile, "!dq_usage->locked");
    } else if (!update_opa_clock_profile(dqs, profile) && !update_opa_clock_profile(dq, profile)) {
        // A free profile that fits neither clock needs an empty one. The DQ clock is filled first,
        // so the first free profile of a new group lands there.
        INTERNAL_ASSERT_TEXT(!dqs || !dq, "(dqs_usage == NULL) || (dq_usage == NULL)");
        (dq ? dqs : dq) = profile;
    }
}

// Holds for the final state of the group, so its atoms must all have been entered before: a later
// one can still move a profile from one clock to the other.
bool ASMIO_MODULAR_IO_PIN_MODEL::out_phase_align_uses_dqs_clk(const CDB_ATOM_NODE* atom, int32_t dqs_index) const
{
    const PROFILE profile = create_opa_clock_profile(atom);
    const auto usage_of = [dqs_index](const CLOCK_USAGES& usages) {
        const auto group = usages.find(dqs_index);
        // A group that was not entered gives an empty slot, which matches nothing and leads to the
        // assertion below. find is used because the lookup must not add a group.
        return group == usages.end() ? std::optional<CLOCK_USAGE>() : group->second;
    };
    // The DQS clock is tried first, so a profile that fits both clocks is reported as using DQS.
    const bool uses_dqs_clock = opa_clocks_match(usage_of(m_dqs_clock_usage), profile);
    INTERNAL_ASSERT_TEXT(uses_dqs_clock || opa_clocks_match(usage_of(m_dq_clock_usage), profile),
                         "can't find match for OUTPUT_PHASE_ALIGNMENT atom clock usage");
    return uses_dqs_clock;
}
