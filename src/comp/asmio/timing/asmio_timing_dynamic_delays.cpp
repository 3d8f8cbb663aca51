// The delay chains and duty-cycle adjustments that a configuration block drives at run time. The connections are fixed
// in silicon, so these writers also check that the netlist has exactly those.
#include "comp/asmio/timing/asmio_timing.h"

namespace {

// Several checks share each of these texts, so every failure of a kind reads the same. They are
// worded as the failed condition even where the check itself is written differently.
constexpr const char* k_undriven = "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()";
constexpr const char* k_unknown_t10_source = "unknown control source for T10 output delay chain";
constexpr const char* k_wrong_control = "port_type == dynamic_ctrl_type";
constexpr const char* k_wrong_duty_cycle_setting = "port_type == DB_DUTY_CYCLE_DELAY_SETTINGS";
constexpr const char* k_unknown_duty_cycle_mode = "unknown duty cycle delay mode enum";
constexpr int k_duty_cycle_setting_width = 4;

// The form in which these writers state the usages that an I/O with such a chain must have.
void require_usage(const ASMIO_SITE& site, ASMIO_USAGES parts)
{
    // One of the parts is enough. A T9 chain passes on an I/O that has either the output or the
    // output enable usage, not necessarily both.
    if (site.has_any(parts))
        return;
    // The message is built only on failure and joins the parts with " || ". Two parts give
    // "mask.test(...) || mask.test(...)", and the empty text marks the first part, which gets no
    // separator.
    std::string text;
    for (const ASMIO_IO_USAGE_ENUM part : parts)
        text += fmt::format("{}mask.test(ASMIO_MODULAR_IO_PIN_MODEL::{})", text.empty() ? "" : " || ",
                            asmio_get_usage_name(part));
    INTERNAL_ERROR(text);
}

// Answers the output that drives the last bit.
const CDB_ATOM_OTERM* check_control(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int width,
                                    std::vector<DB_OUTPUT_PORT_TYPE> sources, const char* wrong_source)
{
    // Every control here must come from an IO_CONFIG atom. The sources say which of its outputs
    // are accepted, and wrong_source is the message for another one.
    asmio_check_drivers(atom, port, width,
                        {std::move(sources), wrong_source, CDB_KIND_IO_CONFIG, "io_config->is_io_config()", nullptr},
                        k_undriven);
    // Bits count from 0, so a width of 4 reads bit 3 and a width of 1 reads bit 0. This runs after
    // the driver check because it follows the source without testing it.
    return atom->get_input_term_by_type(port, width - 1)->get_source();
}

// Takes the output that check_control returned and reads the mode from the atom that owns it, so
// the caller needs no second search for the configuration block.
void require_enhanced_mode(const CDB_ATOM_OTERM* control)
{
    const bool enhanced_mode =
        asmio_read(control->get_my_node(), CGA_BOOL_ENHANCED_MODE, "Illegal IO_CONFIG atom found");
    INTERNAL_ASSERT(enhanced_mode);
}

bool has_fine_control(const CDB_ATOM_NODE* chain)
{
    return asmio_read(chain, CGA_BOOL_USE_FINE_DELAY_CTRL_IN, "Illegal DELAY_CHAIN atom found");
}

bool lies_at(const CDB_ATOM_NODE* atom, std::initializer_list<DEV_PHYS_IMPL_ENUM> places)
{
    return asmio_is_one_of(asmio_get_phys_impl(atom), places);
}

// The place is tested before the kind. An atom elsewhere is simply not meant and gives false,
// while an atom in one of the places that is no delay chain stops the run.
bool is_chain(const CDB_ATOM_NODE* atom, std::initializer_list<DEV_PHYS_IMPL_ENUM> places)
{
    if (!lies_at(atom, places))
        return false;
    INTERNAL_ASSERT(atom->is_delay_chain());
    return true;
}

// False means that the chain does not use its fine input, and then the input is not looked at.
// True is returned only after the source and the enhanced mode of its block have been checked.
bool check_fine_control(const CDB_ATOM_NODE* chain, DB_OUTPUT_PORT_TYPE source)
{
    if (!has_fine_control(chain))
        return false;
    require_enhanced_mode(check_control(chain, DB_FINE_DELAY_CTRL_IN, 1, {source}, k_wrong_control));
    return true;
}

// The T10 chain of the output has controls of its own, but may also follow those of the output enable's.
constexpr std::initializer_list<DB_OUTPUT_PORT_TYPE> k_t10_fine_sources = {DB_T10_FINE_DELAY_SETTING,
                                                                           DB_T10_OUT_ONLY_FINE_DELAY_SETTING};

// Checks the driver in full and then tells which of the two accepted outputs it is. Call it only
// for a chain with fine control, since the input must be driven.
DB_OUTPUT_PORT_TYPE get_t10_fine_source(const CDB_ATOM_NODE* chain)
{
    return check_control(chain, DB_FINE_DELAY_CTRL_IN, 1, k_t10_fine_sources, k_unknown_t10_source)->get_port_type();
}

// Which of the two the chain follows decides which arch group sets its fine control. Whether a configuration block
// drives it is checked only by that one.
DB_OUTPUT_PORT_TYPE peek_t10_fine_source(const CDB_ATOM_NODE* chain)
{
    const CDB_ATOM_ITERM* iterm = chain->get_input_term_by_type(DB_FINE_DELAY_CTRL_IN);
    // This must come before the source is followed in the next step, as an input without a driver
    // has no port type to read.
    INTERNAL_ASSERT_TEXT(cdb_is_driven(iterm), k_undriven);
    const DB_OUTPUT_PORT_TYPE source = iterm->get_source()->get_port_type();
    INTERNAL_ASSERT_TEXT(asmio_is_one_of(source, k_t10_fine_sources), k_unknown_t10_source);
    return source;
}

// Two arch groups ask this about the same output chain, each with its own source. A chain driven
// by DB_T10_FINE_DELAY_SETTING gets no answer in the group that passes
// DB_T10_OUT_ONLY_FINE_DELAY_SETTING and true in the other one, so only one of them sets it.
ASMIO_SETTING control_t10_out_fine(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE source)
{
    // The order matters. The fine control is read only from an atom in the T10 output place, and
    // the source is looked up only when the fine input is in use, because the lookup stops on an
    // undriven input.
    if (!lies_at(atom, {DEV_PHYS_IMPL_T10_OUT}) || !has_fine_control(atom) || peek_t10_fine_source(atom) != source)
        return std::nullopt;
    INTERNAL_ASSERT(atom->is_delay_chain());
    // The fine control was already found in use above, so this gives true or stops, but not false.
    return check_fine_control(atom, source);
}

// Handles the enable chain and the output chain in turn, since they differ in the usage required
// and in the sources accepted. Atoms in other places get no answer.
ASMIO_SETTING control_t10(const ASMIO_SITE& site)
{
    constexpr int k_width = 3;
    const CDB_ATOM_NODE* atom = site.atom;
    if (is_chain(atom, {DEV_PHYS_IMPL_T10_OE})) {
        require_usage(site, {ASMIO_T10_DELAY_OE});
        // The enable chain accepts a single source and needs no enhanced mode, unlike the output
        // chain on its separate control.
        check_control(atom, DB_DELAY_CTRL_IN, k_width, {DB_T10_DELAY_SETTING}, k_wrong_control);
        return true;
    }
    if (!is_chain(atom, {DEV_PHYS_IMPL_T10_OUT}))
        return std::nullopt;
    require_usage(site, {ASMIO_T10_DELAY_OUT});
    // Bit 0 must be proved driven here, as its source is read before check_control has tested
    // anything.
    INTERNAL_ASSERT_TEXT(asmio_is_driven(atom, DB_DELAY_CTRL_IN), k_undriven);
    // The port that drives bit 0 is handed to check_control as the one accepted source, so the
    // remaining bits are measured against bit 0.
    const DB_OUTPUT_PORT_TYPE source = atom->get_input_term_by_type(DB_DELAY_CTRL_IN)->get_source()->get_port_type();
    const CDB_ATOM_OTERM* control = check_control(atom, DB_DELAY_CTRL_IN, k_width, {source}, k_wrong_control);
    // Only the output's separate setting calls for the enhanced mode. A chain that follows
    // DB_T10_DELAY_SETTING passes without it.
    if (source == DB_T10_OUT_ONLY_DELAY_SETTING)
        require_enhanced_mode(control);
    return true;
}

// Gives no answer for atoms outside the places and true for a chain whose usage and four control
// bits pass. There is no false answer, because a chain found here without proper control is an
// error.
ASMIO_SETTING control_coarse(const ASMIO_SITE& site, std::initializer_list<DEV_PHYS_IMPL_ENUM> places,
                             ASMIO_USAGES usages, DB_OUTPUT_PORT_TYPE source)
{
    constexpr int k_width = 4;
    if (!is_chain(site.atom, places))
        return std::nullopt;
    require_usage(site, usages);
    check_control(site.atom, DB_DELAY_CTRL_IN, k_width, {source}, k_wrong_control);
    return true;
}

// Has three outcomes: no answer for an atom elsewhere, false for a chain that leaves its fine
// input unused, and true for one under checked fine control.
ASMIO_SETTING control_fine(const ASMIO_SITE& site, std::initializer_list<DEV_PHYS_IMPL_ENUM> places,
                           DB_OUTPUT_PORT_TYPE source)
{
    // The explicit ASMIO_SETTING gives both arms of the conditional a common type, which a plain
    // bool and std::nullopt do not have.
    return is_chain(site.atom, places) ? ASMIO_SETTING(check_fine_control(site.atom, source)) : std::nullopt;
}

// The location element is needed as well as the kind, so a phase alignment atom anywhere but at
// the data or enable output register is passed over.
bool is_data_or_enable_alignment(const CDB_ATOM_NODE* atom)
{
    return atom->is_output_phase_alignment() &&
           asmio_is_one_of(atom->get_location_element(), {DEV_ELEMENT_MP_DDIO_OUT, DEV_ELEMENT_MP_DDIO_OE});
}

ASMIO_SETTING control_duty_cycle(const CDB_ATOM_NODE* atom)
{
    if (!is_data_or_enable_alignment(atom))
        return std::nullopt;
    switch (asmio_read(atom, CGA_ENUM_DUTY_CYCLE_DELAY_MODE, "Illegal OUTPUT_PHASE_ALIGNMENT atom found")) {
    // An alignment atom with no duty cycle delay gives a definite false, not the empty answer that
    // other atoms get.
    case CDB_ATOM_DUTY_CYCLE_DELAY_MODE_NONE: return false;
    case CDB_ATOM_DUTY_CYCLE_DELAY_MODE_FIRST_EDGE:
    case CDB_ATOM_DUTY_CYCLE_DELAY_MODE_SECOND_EDGE:
        // Both edge modes need two controls: one bit for the mode and four for the amount. The
        // enhanced mode is asked only of the block that drives the four setting bits.
        check_control(atom, DB_DUTY_CYCLE_MODE_IN, 1, {DB_DUTY_CYCLE_DELAY_MODE},
                      "port_type == DB_DUTY_CYCLE_DELAY_MODE");
        require_enhanced_mode(check_control(atom, DB_DUTY_CYCLE_SETTINGS_IN, k_duty_cycle_setting_width,
                                            {DB_DUTY_CYCLE_DELAY_SETTINGS}, k_wrong_duty_cycle_setting));
        return true;
    default: INTERNAL_ERROR(k_unknown_duty_cycle_mode);
    }
}

// One rule serves eight arch group types, and the type of the group being written selects the
// check. The T1, T9 and T10 cases split into a coarse and a fine one, so the same chain is visited
// once for each.
ASMIO_SETTING control_delay_chain(const ASMIO_SITE& site)
{
    // The named list keeps its array alive until the function returns, so both T9 cases can pass
    // it on.
    const std::initializer_list<DEV_PHYS_IMPL_ENUM> t9 = {DEV_PHYS_IMPL_T9_OUT, DEV_PHYS_IMPL_T9_OE};
    asmio_get_phys_impl(site.atom); // every atom of the I/O must lie in a described place
    switch (site.type()) {
    case ASMDB_AT_IO_T1_DYNAMIC: return control_coarse(site, {DEV_PHYS_IMPL_T1}, {ASMIO_T1_DELAY}, DB_T1_DELAY_SETTING);
    case ASMDB_AT_IO_T1_FINE_DYNAMIC: return control_fine(site, {DEV_PHYS_IMPL_T1}, DB_T1_FINE_DELAY_SETTING);
    case ASMDB_AT_IO_T9_DYNAMIC:
        return control_coarse(site, t9, {ASMIO_T9_DELAY_OUT, ASMIO_T9_DELAY_OE}, DB_T9_DELAY_SETTING);
    case ASMDB_AT_IO_T9_FINE_DYNAMIC: return control_fine(site, t9, DB_T9_FINE_DELAY_SETTING);
    case ASMDB_AT_IO_T10_DYNAMIC: return control_t10(site);
    case ASMDB_AT_IO_T10_OUT_FINE_DYNAMIC: return control_t10_out_fine(site.atom, DB_T10_OUT_ONLY_FINE_DELAY_SETTING);
    case ASMDB_AT_IO_T10_OE_FINE_DYNAMIC: {
        // The enable chain is tried first. The test below asks whether there is an answer, not
        // what it is, so a false for an enable chain without fine control is kept. Only an atom
        // outside the enable place goes on to the output chain test, which looks for an output
        // chain that follows the shared control.
        const ASMIO_SETTING own = control_fine(site, {DEV_PHYS_IMPL_T10_OE}, DB_T10_FINE_DELAY_SETTING);
        return own ? own : control_t10_out_fine(site.atom, DB_T10_FINE_DELAY_SETTING);
    }
    case ASMDB_AT_IO_DUTY_CYCLE_DYNAMIC: return control_duty_cycle(site.atom);
    default: INTERNAL_ERROR("unknown arch_type for MIO_DELAY_CHAIN_DYNAMIC_CONTROL archgroup");
    }
}

// Tells whether the T10 output chain runs on the output enable's settings or on its own, and stops
// when its coarse and fine parts disagree about that. process_atom narrows the atoms down, so
// get_setting may take its atom for a T10 output chain.
class ASMIO_MIO_T10_OUTPUT_SETTINGS_SHARED_WITH_OE_SETTINGS : public ASMIO_WRITER {
public:
    // On DEV_FAMILY_BORELL the flag is false, which skips the comparison of the static fine
    // settings in get_setting.
    explicit ASMIO_MIO_T10_OUTPUT_SETTINGS_SHARED_WITH_OE_SETTINGS(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_WRITER(group), m_has_fine_delays(!asmio_family_is({DEV_FAMILY_BORELL}))
    {
        asmio_require_family({DEV_FAMILY_CLX, DEV_FAMILY_CLXIV, DEV_FAMILY_WJW, DEV_FAMILY_BORELL});
    }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // Without this filter get_setting would read delay chain inputs on atoms of other kinds
        // and stop there.
        if (asmio_get_phys_impl(atom) == DEV_PHYS_IMPL_T10_OUT && atom->is_delay_chain())
            ASMIO_WRITER::process_atom(atom, streams);
    }

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        // Bit 0 alone decides here. DB_T10_DELAY_SETTING makes the answer 1 and
        // DB_T10_OUT_ONLY_DELAY_SETTING makes it 0, while another source stops the run.
        const bool share_with_oe =
            check_control(site.atom, DB_DELAY_CTRL_IN, 1, {DB_T10_DELAY_SETTING, DB_T10_OUT_ONLY_DELAY_SETTING},
                          k_unknown_t10_source)
                ->is_used_as(DB_T10_DELAY_SETTING);
        // One setting covers both parts, so they must follow the same side. A coarse control from
        // DB_T10_DELAY_SETTING together with a fine one from DB_T10_OUT_ONLY_FINE_DELAY_SETTING is
        // refused, and so is the reverse.
        if (has_fine_control(site.atom)) {
            if (get_t10_fine_source(site.atom) == DB_T10_FINE_DELAY_SETTING)
                INTERNAL_ASSERT(share_with_oe);
            else
                INTERNAL_ASSERT(!share_with_oe);
        } else if (share_with_oe && m_has_fine_delays) {
            // With no run-time fine control, the fixed fine settings count instead. They matter
            // only when the settings are shared, since an output chain on its own control need not
            // agree with the enable.
            check_same_static_fine_delay(site);
        }
        return share_with_oe;
    }

    // Called only when the output chain has no run-time fine control. The enable must then have
    // the same fixed fine setting on the pad and, if it has a chain, no run-time fine control
    // either.
    static void check_same_static_fine_delay(const ASMIO_SITE& site)
    {
        INTERNAL_ASSERT_TEXT(s_modular_io_pin_model->exists_io_pad_pointer(site.block_type(), site.index),
                             "pad_atom != NULL");
        const CDB_ATOM_NODE* pad = site.pad();
        // Sharing leaves room for one value only, so an output setting of 1 beside an enable
        // setting of 0 stops here.
        INTERNAL_ASSERT_TEXT(asmio_read(pad, CGA_UINT_T10_FINE_DELAY_CHAIN, "Illegal io pad atom") ==
                                 asmio_read(pad, CGA_UINT_T10_OE_FINE_DELAY_CHAIN, "Illegal io pad atom"),
                             "T10 output fine setting must match T10 output enable fine setting in this case");
        // Without an enable chain the pad comparison above is all there is to check, and the walk
        // below would not find a chain at the buffer's enable input.
        if (!site.has(ASMIO_T10_DELAY_OE))
            return;
        // The enable chain is reached backwards from the pad, first to the output buffer that
        // drives it and then to the source of that buffer's enable input. Each step is checked
        // before the next one uses it.
        const CDB_ATOM_NODE* obuf = pad->get_source_node(DB_PAD_IN);
        INTERNAL_ASSERT_TEXT(obuf, "cdb_is_connected(pad_in) && !pad_in->is_vcc_or_gnd()");
        INTERNAL_ASSERT(obuf->is_io_obuf());
        const CDB_ATOM_NODE* t10_oe = obuf->get_source_node(DB_OUTPUT_ENABLE);
        INTERNAL_ASSERT_TEXT(t10_oe, "cdb_is_connected(oe) && !oe->is_vcc_or_gnd()");
        INTERNAL_ASSERT(t10_oe->is_delay_chain());
        const DEV_PHYS_IMPL_ENUM t10_oe_phys_impl_type = asmio_get_phys_impl(t10_oe, "phys_impl_temp", "t10_oe_gid");
        INTERNAL_ASSERT(t10_oe_phys_impl_type == DEV_PHYS_IMPL_T10_OE);
        // The caller has already found no fine control on the output chain, so agreement means
        // that the enable chain has none either.
        INTERNAL_ASSERT_TEXT(!has_fine_control(t10_oe),
                             "T10 output fine control must match T10 output enable fine control in this case");
    }

    bool m_has_fine_delays;
};

// Halvern V, whose T1 and T9 are each two chains in a row

struct CHAIN_PAIR {
    // The two usages and the two ports belong together by position: the first port drives the
    // chain with the first usage. control_pair relies on that.
    ASMIO_IO_USAGE_ENUM first, second;
    DB_OUTPUT_PORT_TYPE first_source, second_source;

    // Looks at the usage of the atom itself, whereas is_complete looks at the whole I/O. A rule
    // needs both to know that its atom is half of a whole pair.
    bool holds_atom(const ASMIO_SITE& site) const { return site.usage() == first || site.usage() == second; }
    bool is_complete(const ASMIO_SITE& site) const { return site.has(first) && site.has(second); }
};

constexpr CHAIN_PAIR k_t1{ASMIO_T1_DELAY, ASMIO_T1B_DELAY, DB_T1_DELAY_SETTING, DB_T1B_DELAY_SETTING};
// The second T9 chain is driven from DB_T10_DELAY_SETTING. The output and the enable pair name the
// same two ports and differ only in their usages.
constexpr CHAIN_PAIR k_t9_out{ASMIO_T9_DELAY_OUT, ASMIO_T9B_DELAY_OUT, DB_T9_DELAY_SETTING, DB_T10_DELAY_SETTING};
constexpr CHAIN_PAIR k_t9_oe{ASMIO_T9_DELAY_OE, ASMIO_T9B_DELAY_OE, DB_T9_DELAY_SETTING, DB_T10_DELAY_SETTING};

ASMIO_SETTING control_h5_chain(const CDB_ATOM_NODE* chain, int width, DB_OUTPUT_PORT_TYPE source)
{
    check_control(chain, DB_DELAY_CTRL_IN, width, {source}, "port_type == dynamic_src_type");
    return true;
}

// The atom must already be known to belong to the pair, because a usage other than the first is
// taken for the second.
ASMIO_SETTING control_pair(const ASMIO_SITE& site, const CHAIN_PAIR& pair)
{
    constexpr int k_width = 6;
    return control_h5_chain(site.atom, k_width, site.usage() == pair.first ? pair.first_source : pair.second_source);
}

// The two T8 chains are independent, so neither needs the other to be present, and each has two
// control bits where the T1 and T9 chains have six.
ASMIO_SETTING control_h5_t8(const ASMIO_SITE& site)
{
    constexpr int k_width = 2;
    const auto part = site.find({ASMIO_T8A_DELAY_IN, ASMIO_T8B_DELAY_IN});
    if (!part)
        return std::nullopt;
    return control_h5_chain(site.atom, k_width,
                            part == ASMIO_T8A_DELAY_IN ? DB_T8A_DELAY_SETTING : DB_T8B_DELAY_SETTING);
}

ASMIO_SETTING control_h5_t1(const ASMIO_SITE& site)
{
    if (!k_t1.holds_atom(site))
        return std::nullopt;
    // A lone T1 chain stops the run, while a lone T9 chain in control_h5_t9 only leaves a debug
    // message and no setting.
    INTERNAL_ASSERT_TEXT(k_t1.is_complete(site), "Found only one T1 delay chain in the input path of IO register.");
    return control_pair(site, k_t1);
}

ASMIO_SETTING control_h5_t9(const ASMIO_SITE& site)
{
    constexpr int k_debug_level = 2;
    // No usage occurs in both T9 pairs, so an atom that is not in the enable pair can only belong
    // to the output pair or to neither.
    const bool is_enable = k_t9_oe.holds_atom(site);
    if (!is_enable && !k_t9_out.holds_atom(site))
        return std::nullopt;
    if (const CHAIN_PAIR& pair = is_enable ? k_t9_oe : k_t9_out; pair.is_complete(site))
        return control_pair(site, pair);
    msg_local_debug(PALVOR_MODULE_TAG, k_debug_level, "%s",
                    is_enable ? "Found only one T9 delay chain in the output enable path of IO register."
                              : "Found only one T9 delay chain in the output path of IO register.");
    return std::nullopt;
}

// The rows share one writer name and differ in arch group type and rule. Each rule is asked about
// delay chain atoms only.
ASMIO_WRITER_ROW h5_control_row(ASMDB_ARCH_GROUP_TYPE type, ASMIO_RULE rule)
{
    return {"ASMIO_MIO_H5_DELAY_CHAIN_DYNAMIC_CONTROL", ASMIO_MIO, {type}, asmio_ask(CDB_KIND_DELAY_CHAIN, rule)};
}

ASMIO_WRITER_ROW pvt_row(ASMDB_ARCH_GROUP_TYPE type, std::vector<CHAIN_PAIR> pairs)
{
    // The rule outlives this function, so it holds a copy of the pairs. The inner lambda may
    // capture by reference, as it is used up within one call.
    const auto rule = [=](const ASMIO_SITE& site) {
        // The atom must lie in the very pair that is complete. For T9, a whole output pair does
        // not answer for a chain on the enable path.
        const auto is_whole = [&](const CHAIN_PAIR& pair) { return pair.holds_atom(site) && pair.is_complete(site); };
        return asmio_set_if(
            asmio_read(site.atom, CGA_BOOL_USE_PVT_COMPENSATION, "Not able to fetch use pvt compensation parameter.") &&
            std::ranges::any_of(pairs, is_whole));
    };
    return {"ASMIO_MIO_H5_PVT_DELAY_SETTING", ASMIO_MIO, {type}, asmio_ask(CDB_KIND_DELAY_CHAIN, rule)};
}

// Power saving is on by default, and goes off when the I/O uses all these chains; without any it stays on.
ASMIO_WRITER_ROW power_row(std::vector<ASMDB_ARCH_GROUP_TYPE> types, std::vector<ASMIO_IO_USAGE_ENUM> chains)
{
    const auto rule = [=](const ASMIO_SITE& site) {
        // The test for an empty list is needed because all_of is true for an empty range. Without
        // it, the rows that name no chains would switch their power saving off.
        const bool in_use = !chains.empty() && std::ranges::all_of(chains, [&](auto chain) { return site.has(chain); });
        // The answer depends on the I/O and not on the atom at hand, so each delay chain atom of
        // one I/O gives the same one.
        return in_use ? ASMIO_SETTING(0) : std::nullopt;
    };
    return {"ASMIO_MIO_H5_DELAY_CHAIN_POWER_SAVING", ASMIO_MIO, std::move(types),
            asmio_ask(CDB_KIND_DELAY_CHAIN, rule)};
}

// Duty cycle

ASMIO_SETTING select_duty_cycle_edge(const ASMIO_SITE& site)
{
    // Each choice has a bit of its own here: no adjustment gives 1, the second edge 2 and the
    // first edge 4. The list passed below runs none, first, second, which is not the numeric
    // order.
    enum : uint32_t { NEITHER_EDGE = 1, SECOND_EDGE = 2, FIRST_EDGE = 4 };
    if (!is_data_or_enable_alignment(site.atom))
        return std::nullopt;
    return asmio_translate(site.atom, CGA_ENUM_DUTY_CYCLE_DELAY_MODE, "Illegal delay enum",
                           {NEITHER_EDGE, FIRST_EDGE, SECOND_EDGE},
                           "unknown OUTPUT_PHASE_ALIGNMENT duty cycle delay mode enum");
}

ASMIO_SETTING select_h5_duty_cycle_edge(const ASMIO_SITE& site)
{
    // These codes differ from those in select_duty_cycle_edge: none is 3, the first edge 2 and the
    // second edge 0. The two sets must not be merged.
    enum : uint32_t { SECOND_EDGE = 0, FIRST_EDGE = 2, NEITHER_EDGE = 3 };
    return asmio_translate(site.atom, CGA_ENUM_DUTY_CYCLE_DELAY_MODE, "Illegal DCA dleay mode specified.",
                           {NEITHER_EDGE, FIRST_EDGE, SECOND_EDGE}, k_unknown_duty_cycle_mode);
}

ASMIO_SETTING select_duty_cycle_source(const ASMIO_SITE& site)
{
    enum : uint32_t { IO_CONFIG = 1, FIRST_OF_DQS_CONFIG = 2 };

    // The driving node is found once and every bit is then compared with it, so all four setting
    // bits must come from a single configuration atom. The loop also has to pass before the node
    // is used below.
    const CDB_ATOM_NODE* config = site.atom->get_source_node(DB_DELAY_CTRL_IN);
    for (int bit = 0; bit < k_duty_cycle_setting_width; ++bit) {
        const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_DELAY_CTRL_IN, bit);
        INTERNAL_ASSERT_TEXT(cdb_is_driven(iterm), k_undriven);
        INTERNAL_ASSERT_TEXT(iterm->get_source_node() == config, "result == true");
        INTERNAL_ASSERT_TEXT(iterm->get_source()->is_used_as(DB_DUTY_CYCLE_DELAY_SETTINGS), k_wrong_duty_cycle_setting);
    }
    if (config->is_io_config())
        return IO_CONFIG;
    INTERNAL_ASSERT_TEXT(config->is_dqs_config(), "unknown duty cycle adjustment configuration mode.");
    const int control = asmio_read(site.atom, CGA_INT_DUTY_CYCLE_CONFIG_MODE, "Illegal delay value");
    // The answer is 1 for an IO_CONFIG source, 2 for a DQS configuration in mode 0 and 3 for one
    // in mode 1. Another mode value gives no setting.
    return control == 0 || control == 1 ? ASMIO_SETTING(FIRST_OF_DQS_CONFIG + control) : std::nullopt;
}

// Each row ties a writer name and its arch group types to a rule. Where a row has several types,
// they share the rule: both T1 power saving settings go off together, and only when both chains
// are used, while T8A and T8B have separate rows and go off separately. The duty cycle enable
// needs no condition, since finding an adjustment atom is enough.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_DELAY_CHAIN_DYNAMIC_CONTROL",
     ASMIO_MIO,
     {ASMDB_AT_IO_T1_DYNAMIC, ASMDB_AT_IO_T1_FINE_DYNAMIC, ASMDB_AT_IO_T9_DYNAMIC, ASMDB_AT_IO_T9_FINE_DYNAMIC,
      ASMDB_AT_IO_T10_DYNAMIC, ASMDB_AT_IO_T10_OUT_FINE_DYNAMIC, ASMDB_AT_IO_T10_OE_FINE_DYNAMIC,
      ASMDB_AT_IO_DUTY_CYCLE_DYNAMIC},
     asmio_ask(control_delay_chain)},
    {"ASMIO_MIO_T10_OUTPUT_SETTINGS_SHARED_WITH_OE_SETTINGS",
     ASMIO_MIO,
     {ASMDB_AT_IO_T10_SHARED_WITH_OE},
     asmio_new<ASMIO_MIO_T10_OUTPUT_SETTINGS_SHARED_WITH_OE_SETTINGS>()},

    h5_control_row(ASMDB_AT_IO_H5_T8_DYNAMIC, control_h5_t8),
    h5_control_row(ASMDB_AT_IO_H5_T1_DYNAMIC, control_h5_t1),
    h5_control_row(ASMDB_AT_IO_H5_T9_DYNAMIC, control_h5_t9),
    pvt_row(ASMDB_AT_IO_T1_PVT, {k_t1}),
    pvt_row(ASMDB_AT_IO_T9_PVT, {k_t9_out, k_t9_oe}),
    power_row({ASMDB_AT_IO_T1A_POWER_SAVING, ASMDB_AT_IO_T1B_POWER_SAVING}, {k_t1.first, k_t1.second}),
    power_row({ASMDB_AT_IO_T9A_OUT_POWER_SAVING, ASMDB_AT_IO_T9B_OUT_POWER_SAVING}, {k_t9_out.first, k_t9_out.second}),
    power_row({ASMDB_AT_IO_T9A_OE_POWER_SAVING, ASMDB_AT_IO_T9B_OE_POWER_SAVING}, {k_t9_oe.first, k_t9_oe.second}),
    power_row({ASMDB_AT_IO_T8A_POWER_SAVING}, {ASMIO_T8A_DELAY_IN}),
    power_row({ASMDB_AT_IO_T8B_POWER_SAVING}, {ASMIO_T8B_DELAY_IN}),
    power_row({ASMDB_AT_IO_OE_POWER_SAVING_A, ASMDB_AT_IO_OE_POWER_SAVING_B, ASMDB_AT_IO_OE_POWER_SAVING_C,
               ASMDB_AT_IO_IN_POWER_SAVING_A, ASMDB_AT_IO_IN_POWER_SAVING_B, ASMDB_AT_IO_OUT_POWER_SAVING_A,
               ASMDB_AT_IO_OUT_POWER_SAVING_B, ASMDB_AT_IO_OUT_POWER_SAVING_C},
              {}),

    {"ASMIO_MIO_SET_OUTPUT_DUTY_CYCLE_EDGE_SELECTION",
     ASMIO_MIO,
     {ASMDB_AT_IO_DUTY_CYCLE_EDGE},
     asmio_ask(select_duty_cycle_edge)},
    {"ASMIO_MIO_H5_DUTY_CYCLE_ADJUSTMENT_ENA",
     ASMIO_MIO,
     {ASMDB_AT_IO_DUTY_CYCLE_ADJUSTMENT_ENA},
     asmio_ask(CDB_KIND_DUTY_CYCLE_ADJUSTMENT, [](const ASMIO_SITE&) { return true; })},
    {"ASMIO_MIO_H5_DUTY_CYCLE_DELAY_MODE",
     ASMIO_MIO,
     {ASMDB_AT_IO_DUTY_CYCLE_DELAY_MODE},
     asmio_ask(CDB_KIND_DUTY_CYCLE_ADJUSTMENT, select_h5_duty_cycle_edge)},
    {"ASMIO_MIO_H5_DUTY_CYCLE_ADJUSTMENT",
     ASMIO_MIO,
     {ASMDB_AT_IO_DUTY_CYCLE_ADJUSTMENT},
     asmio_ask(CDB_KIND_DUTY_CYCLE_ADJUSTMENT, select_duty_cycle_source)},
};

} // namespace
