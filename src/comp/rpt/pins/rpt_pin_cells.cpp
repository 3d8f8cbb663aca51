/*
 * Works out the text of single cells in the pin tables, mostly by walking the netlist outwards
 * from the pin. Many functions take two routes: an I/O pad has its settings and connections on
 * separate buffer atoms, which must be found first, while other pins carry them themselves. The
 * fan-out counts follow the signal forwards through a list of outputs still to be visited; the
 * output register, termination and output enable texts follow it backwards to its source. The
 * functions keep no state between calls, so the cells can be asked for in any order.
 */
#include "comp/rpt/pins/rpt_pin_cells.h"

#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/project/hdb_section.h"
#include "platform/toolbox/cut_clkbuf_util.h"
#include "platform/toolbox/cut_lcell_util.h"

namespace {

using OUTPUTS = std::vector<const CDB_ATOM_OTERM*>;

// Stands for a setting that is absent, so a stored -1 would be shown as absent too.
constexpr int k_no_value = -1;
constexpr int k_max_output_delay_chains = 2;

// For pins that are not I/O pads. With three fan-outs on a registered output and two on an
// unregistered one, the registered count is 3 and the combinational count is 2.
int count_own_fanouts(const CDB_ATOM_NODE* pin, bool registered)
{
    int count = 0;
    for (const CDB_ATOM_OTERM* output : pin->oterms())
        if (output->is_registered() == registered)
            count += output->get_number_of_fanout_nodes();
    return count;
}

// The enable output of a clock buffer is left out, so what hangs on it does not enter the fan-out
// counts.
void add_outputs(OUTPUTS& pending, const CDB_ATOM_NODE* atom)
{
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        if (!atom->is_clkbuf() || !output->is_used_as(DB_ENABLE_OUT))
            pending.push_back(output);
}

// The list must not be empty, which the callers' loops test. Taking from the end is cheap, and the
// order does not matter to a sum.
const CDB_ATOM_OTERM* take_last(OUTPUTS& pending)
{
    const CDB_ATOM_OTERM* output = pending.back();
    pending.pop_back();
    return output;
}

// A register counts only when it is reached by its data input; one that is clocked by the pin is a
// combinational fan-out. A delay chain is taken as the way to a register without a look at what
// follows it.
bool leads_to_input_register(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_NODE* atom = input->get_my_node();
    const bool is_register = atom->is_ddio_in() || (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_IO_IN_FF);
    return atom->is_delay_chain() || (is_register && input->is_used_as(DB_DATA_IN));
}

bool drives_out(const CDB_ATOM_NODE* pin)
{
    return pin->is_output() || pin->is_bidir();
}

// The property is passed as a pointer to a member function, so the power-up and turbo texts share
// this search. One driving macrocell that has it is enough.
bool is_driven_by_macrocell(const CDB_ATOM_NODE* pin, bool (CDB_ATOM_NODE::*has_property)() const)
{
    for (const CDB_ATOM_ITERM* input : pin->iterms())
        if (const CDB_ATOM_NODE* source = input->get_source_node();
            source && source->is_mcell() && (source->*has_property)())
            return true;
    return false;
}

bool drives_macrocell_that_powers_up(const CDB_ATOM_NODE* pin)
{
    for (const CDB_ATOM_OTERM* output : pin->oterms())
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->get_my_node()->is_mcell() && input->get_my_node()->powers_up())
                return true;
    return false;
}

bool has_output_phase_alignment(const CDB_ATOM_NODE* pad)
{
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_output_buffer(pad);
    const CDB_ATOM_NODE* driver = buffer ? buffer->get_source_node(DB_OBUF_IN) : nullptr;
    if (driver && driver->is_pseudo_diff_out())
        driver = driver->get_source_node(DB_BUFFER_IN);
    // Steps back over two delay chains at most. With buffer, chain, chain and phase alignment in a
    // row the answer is yes; with a third chain the walk ends on that chain and the answer is no.
    for (int chains = 0; chains < k_max_output_delay_chains && driver && driver->is_delay_chain(); ++chains)
        driver = driver->get_source_node(DB_DATA_IN);
    return driver && driver->is_output_phase_alignment();
}

// Only for I/O pads that have an output buffer, as the assertions demand. A setting of 0 is shown
// as "0"; just a missing one becomes RDB_NO.
std::string get_output_buffer_setting(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM parameter)
{
    INTERNAL_ASSERT(atom->is_io_pad());
    const CDB_ATOM_NODE* obuf = CUT_ATOM_IO::get_output_buffer(atom);
    INTERNAL_ASSERT(obuf != NULL);
    const int value = obuf->get_or(parameter, k_no_value);
    return value == k_no_value ? RDB_NO : std::to_string(value);
}

// The first assignment that is not a default wins at once, even if a default was met earlier. If
// the first name has a default and the second an explicit group 3, the result is group 3. Without
// an explicit one the first default is returned, and null if there is none at all.
const HDB_INT_OPTION* find_output_enable_group(const CDB_ATOM_NODE* pin)
{
    const HDB_INT_OPTION* by_default = nullptr;
    for (const HDB_INSTANCE_NAME* name : CUT_ATOM_IO::collect_all_inames_for_io_assignments_reading(pin)) {
        const HDB_INT_OPTION* option = HDB_INT_OPTION::get_int_option(name, ACF_OUTPUT_ENABLE_GROUP);
        if (option && !(option->get_assignment() && option->get_assignment()->test_flag(HDB_ASSIGNMENT::DEFAULT)))
            return option;
        if (!by_default)
            by_default = option;
    }
    return by_default;
}

std::string get_output_enable_source(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM internal_family)
{
    const CDB_ATOM_NODE* buffer = pin->is_io_pad() ? CUT_ATOM_IO::get_output_buffer(pin) : pin;
    if (!buffer)
        return "-";
    const CDB_ATOM_ITERM* enable = buffer->get_input_term_by_type(DB_OUTPUT_ENABLE);
    // An open-drain output drives while its data is low.
    bool is_inverted = (!enable || enable->is_logical_vcc()) && CUT_ATOM_IO::get_open_drain(pin);
    // With the enable missing or tied high, an open-drain output is switched by its data, so the
    // data input takes the place of the enable.
    if (is_inverted)
        enable = rpt_get_pin_data_input(pin);
    if (!enable)
        return "-";
    // Flips the sense when an active-high input is inverted or an active-low one is not. An
    // open-drain output starts as inverted: plain active-high data leaves it so and gives
    // "(inverted)", while inverted data flips it back and the suffix goes.
    is_inverted ^= buffer->is_active_high(enable->get_port_type()) == enable->is_inverted();

    const CDB_ATOM_OTERM* driver = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(enable)->get_source();
    // In these two families a constant can come from the combinational output of a logic cell. It
    // is then no real source, so it is shown as a dash like a missing driver.
    const bool ties_with_cells = internal_family == DEV_FAMILY_HALVERNJW || internal_family == DEV_FAMILY_DASKIN;
    if (!driver || (ties_with_cells && driver->is_used_as(DB_COMB_OUT) && driver->get_my_node()->is_lcell() &&
                    (CUT_LCELL_UTIL::oterm_is_comb_gnd(driver) || CUT_LCELL_UTIL::oterm_is_comb_vcc(driver))))
        return "-";
    return driver->get_string_hpath() + (is_inverted ? " (inverted)" : "");
}

} // namespace

// A pin without a pad, and a pad without a bank number, both show RDB_NONE; the number is read
// only after the test that it is there.
std::string rpt_get_pin_bank_text(const DEV_PAD_INFO& pad_info, const CDB_ATOM_NODE* pin)
{
    const DEV_PAD* pad = rpt_find_pad(pad_info, pin);
    if (!pad || !pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID))
        return RDB_NONE;
    return CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID));
}

std::string rpt_get_pin_combinational_fanout_text(const CDB_ATOM_NODE* pin)
{
    if (!pin->is_io_pad())
        return std::to_string(count_own_fanouts(pin, false));
    OUTPUTS pending;
    // A pad without an input buffer leaves the list empty, so its count is 0.
    if (const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pin))
        add_outputs(pending, buffer);
    int count = 0;
    while (!pending.empty()) {
        const CDB_ATOM_OTERM* output = take_last(pending);
        for (const CDB_ATOM_ITERM* input : output->fanouts()) {
            const CDB_ATOM_NODE* atom = input->get_my_node();
            // Such atoms are passed through and not counted themselves. If the buffer drives two
            // logic cells and a pure clock buffer with five such loads, the count is 2 + 5 = 7.
            // Inputs that lead to an input register are left to the registered count.
            if (atom->is_dqs_delay_chain() || output->get_my_node()->is_dqs_delay_chain() || atom->is_dqs_enable() ||
                (atom->is_clkbuf() && CUT_CLKBUF_UTIL::is_pure_clkbuf(atom)))
                add_outputs(pending, atom);
            else if (!leads_to_input_register(input))
                ++count;
        }
    }
    return std::to_string(count);
}

std::string rpt_get_pin_registered_fanout_text(const CDB_ATOM_NODE* pin)
{
    if (!pin->is_io_pad())
        return std::to_string(count_own_fanouts(pin, true));
    OUTPUTS pending;
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pin);
    // Starts behind the input register and not at the buffer, so a pad without such a register has
    // a count of 0.
    if (const CDB_ATOM_NODE* input_register = buffer ? CUT_ATOM_IO::get_in_reg_from_ibuf(buffer) : nullptr)
        add_outputs(pending, input_register);
    int count = 0;
    while (!pending.empty()) {
        const CDB_ATOM_OTERM* output = take_last(pending);
        // The path ends here: whatever a flip-flop or a half-rate block drives is counted in full
        // and not followed further.
        if (output->get_my_node()->is_ff() || output->get_my_node()->is_half_rate_input()) {
            count += output->get_number_of_fanout_nodes();
            continue;
        }
        for (const CDB_ATOM_ITERM* input : output->fanouts()) {
            const CDB_ATOM_NODE* atom = input->get_my_node();
            // Passed through without being counted. If an input register that is not a flip-flop
            // drives one logic cell and a half-rate block with four fan-outs, the count is 1 + 4 =
            // 5.
            if (atom->is_input_phase_alignment() || atom->is_half_rate_input())
                add_outputs(pending, atom);
            else
                ++count;
        }
    }
    return std::to_string(count);
}

std::string rpt_get_pin_global_text(const CDB_ATOM_NODE* pin)
{
    // An output pad of this netlist has no input buffer (only pads that are read get one), so it stands for itself
    // here instead of stopping the report.
    const CDB_ATOM_NODE* buffer = pin->is_io_pad() ? CUT_ATOM_IO::get_input_buffer(pin) : nullptr;
    return RPT_COLLECTOR::get_drives_global_text(buffer ? buffer : pin);
}

std::string rpt_get_pin_input_register_text(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM base_family)
{
    // In these two families the register sits in a macrocell, so the fan-outs of the pin are
    // searched for a macrocell's register input.
    if (base_family != DEV_FAMILY_MACROCELL_B && base_family != DEV_FAMILY_TOLLAN)
        return rpt_yes_or_no(CUT_ATOM_IO::uses_input_register(pin));
    if (const CDB_ATOM_OTERM* output = pin->get_output_term_by_type(DB_DATA_OUT))
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->is_used_as(DB_MCELL_REG_IN))
                return RDB_YES;
    return RDB_NO;
}

std::string rpt_get_pin_output_register_text(const CDB_ATOM_NODE* pin)
{
    // An output phase alignment block counts as an output register, even when it is reached
    // through delay chains.
    return rpt_yes_or_no(CUT_ATOM_IO::uses_output_register(pin) || has_output_phase_alignment(pin));
}

std::string rpt_get_pin_powers_up_text(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM base_family)
{
    // The level belongs to the macrocells here: those that the pin drives on its input side and
    // those that drive it on its output side. A bidirectional pin is tested both ways.
    if (base_family == DEV_FAMILY_TOLLAN)
        return rpt_yes_or_no(((pin->is_input() || pin->is_bidir()) && drives_macrocell_that_powers_up(pin)) ||
                             (drives_out(pin) && is_driven_by_macrocell(pin, &CDB_ATOM_NODE::powers_up)));
    return rpt_yes_or_no(
        (pin->is_input() && CUT_ATOM_IO::uses_input_register(pin) && CUT_ATOM_IO::input_register_powers_up_high(pin)) ||
        (pin->is_output() && CUT_ATOM_IO::uses_output_register(pin) &&
         CUT_ATOM_IO::output_register_powers_up_high(pin)));
}

std::string rpt_get_pin_turbo_bit_text(const CDB_ATOM_NODE* pin, DEV_FAMILY_ENUM base_family)
{
    if (base_family == DEV_FAMILY_TOLLAN)
        return rpt_yes_or_no(pin->is_output() && is_driven_by_macrocell(pin, &CDB_ATOM_NODE::is_turbo));
    return rpt_yes_or_no(pin->is_turbo());
}

std::string rpt_get_pin_slew_rate_text(const CDB_ATOM_NODE* pin)
{
    if (!pin->is_io_pad())
        return rpt_yes_or_no(pin->is_slow_slew_rate());
    // Pads that do not drive out are answered here, because get_output_buffer_setting asserts that
    // there is an output buffer.
    return drives_out(pin) ? get_output_buffer_setting(pin, CGA_INT_SLEW_RATE) : RDB_NO;
}

std::string rpt_get_pin_tri_primitive_text(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_output_buffer(pin);
    // On the pin itself the enable input need only exist; on the buffer it must also be connected.
    return rpt_yes_or_no(pin->get_input_term_by_type(DB_OUTPUT_ENABLE) ||
                         (buffer && cdb_is_connected(buffer->get_input_term_by_type(DB_OUTPUT_ENABLE))));
}

std::string rpt_get_pin_pre_emphasis_text(const CDB_ATOM_NODE* pin)
{
    return get_output_buffer_setting(pin, CGA_INT_PRE_EMPHASIS);
}

std::string rpt_get_pin_differential_voltage_text(const CDB_ATOM_NODE* pin)
{
    return get_output_buffer_setting(pin, CGA_INT_VOD);
}

std::string rpt_get_pin_oct_text(const CDB_ATOM_NODE* pin, RPT_PIN_SIDE side)
{
    if (!pin->is_io_pad())
        return dstr_get_user_string(CUT_ATOM_IO::get_oct_impedance_matching(pin));
    const CDB_ATOM_NODE* buffer =
        side == RPT_PIN_SIDE::INPUT ? CUT_ATOM_IO::get_input_buffer(pin) : CUT_ATOM_IO::get_output_buffer(pin);
    constexpr int k_off = DEV_OCT_IMPEDANCE_MATCHING_OFF;
    // A missing buffer and a buffer without the setting both read as off. The side matters to I/O
    // pads only, as other pins were answered above.
    return dstr_get_user_string(
        DEV_OCT_IMPEDANCE_MATCHING_ENUM(buffer ? buffer->get_or(CGA_ENUM_OCT_TYPE, k_off) : k_off));
}

std::string rpt_get_pin_termination_control_block_text(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_output_buffer(pin);
    const CDB_ATOM_NODE* control = buffer ? buffer->get_source_node(DB_TERMINATION_CONTROL) : nullptr;
    // Serial-to-parallel logic may stand between the buffer and the termination block, so one step
    // more is taken through it. The name is given only if the walk ends on a termination block.
    if (control && control->is_termination_s2p_logic())
        control = control->get_source_node(control->implements(DB_SERIAL_TERMINATION_IN) ? DB_SERIAL_TERMINATION_IN
                                                                                         : DB_S2P_LOAD);
    return control && control->is_termination() ? control->get_string_hpath() : RDB_NONE;
}

std::string rpt_get_pin_io_bypass_out_text(const CDB_ATOM_NODE* pin)
{
    const CDB_ATOM_NODE* source = pin->get_source_node(DB_DATA_IN);
    const CDB_RE_NODE* start = source ? source->get_routing_element() : nullptr;
    const CDB_RE_NODE* end = pin->get_routing_element();
    // There is a route to search only if source and pin sit on different routing elements;
    // otherwise the answer is no.
    const CDB_RE_OBJECT* input = start && end && start != end ? end->get_input_term_by_type(DB_DATA_IN) : nullptr;
    if (!input || !input->get_source())
        return RDB_NO;
    // Goes back from the pin towards the source and stops at the first bypass element. The source
    // element itself is not tested, and the pin's own element is tested after the loop. Running
    // out of elements before the source is reached trips the assertion.
    for (const CDB_RE_NODE* current_re = input->get_source_node(); current_re != start;
         current_re = current_re->get_source_node()) {
        INTERNAL_ASSERT(current_re != NULL);
        if (current_re->get_re_type() == CDB_RE_IO_BYPASS_ENUM)
            return RDB_YES;
    }
    return rpt_yes_or_no(end->get_re_type() == CDB_RE_IO_BYPASS_ENUM);
}

std::string rpt_get_pin_current_strength_text(const CDB_ATOM_NODE* pin)
{
    // A pin with series or parallel termination shows no current strength, so this is settled
    // before the I/O standard is looked at.
    const DEV_OCT_IMPEDANCE_MATCHING_ENUM termination = CUT_ATOM_IO::get_oct_impedance_matching(pin);
    if (CUT_ATOM_IO::is_series_oct(termination) || CUT_ATOM_IO::is_parallel_oct(termination))
        return RDB_NONE;
    switch (rpt_get_pin_io_standard(pin)) {
    case DEV_IO_STANDARD_PCI:
    case DEV_IO_STANDARD_PCI_X:
    case DEV_IO_STANDARD_3_0_PCI:
    case DEV_IO_STANDARD_3_0_PCI_X:
    case DEV_IO_STANDARD_AGP_1X: return RDB_PCI_COMPLIANT;
    default: return dstr_get_user_string(CUT_ATOM_IO::get_current_strength(pin));
    }
}

std::string rpt_get_pin_duty_cycle_control_text(const CDB_ATOM_NODE* pin)
{
    return drives_out(pin) ? dstr_get_user_string(CUT_ATOM_IO::get_output_duty_cycle(pin)) : "";
}

std::string rpt_get_pin_duty_cycle_delay_text(const CDB_ATOM_NODE* pin)
{
    return pin->is_io_pad() && drives_out(pin) ? std::to_string(CUT_ATOM_IO::get_output_duty_cycle_delay(pin)) : "";
}

std::string rpt_get_pin_load_text(const DEV_PAD_INFO& pad_info, const CDB_ATOM_NODE* pin)
{
    // The load is the default of the pin's I/O standard. A default of 0 is shown as "0 pF"; a
    // negative or missing one, or an unknown standard, is "Unspecified".
    const DEV_IO_STANDARD_DESC* standard = pad_info.get_default_desc_for_io_standard(rpt_get_pin_io_standard(pin));
    const int load =
        standard ? standard->get_int_data_or(DEV_IO_STANDARD_DESC_INT_DEFAULT_LOAD, k_no_value) : k_no_value;
    return load < 0 ? "Unspecified" : fmt::format("{} pF", load);
}

// Fills at most one of the two texts: where a group applies, the source stays a dash. Both strings
// are overwritten, whatever they held before.
void RPT_COLLECTOR::get_pin_output_enable_texts(const CDB_ATOM_NODE* pin, std::string& source, std::string& group) const
{
    source = group = "-";
    const auto take_group = [&group](const HDB_INT_OPTION* option) {
        // A negative value names no group and leaves the dash; 0 is a proper group and gives
        // "Group 0".
        if (option->get_value() >= 0)
            group = fmt::format("Group {}", option->get_value());
    };
    if (pin->is_output()) {
        const CDB_ATOM_NODE* buffer = pin->is_io_pad() ? CUT_ATOM_IO::get_output_buffer(pin) : pin;
        const CDB_ATOM_OTERM* output = buffer ? buffer->get_preferred_oterm() : nullptr;
        const HDB_INSTANCE_NAME* iname = output ? output->get_instance_name() : nullptr;
        INTERNAL_ASSERT_TEXT(iname != NULL, "iname!=NULL");
        const HDB_INT_OPTION* option = find_output_enable_group(pin);
        if (!option)
            return;
        // A negative value does not end the search for an output; it goes on below with the name
        // of the pin's own output.
        if (option->get_value() >= 0)
            return take_group(option);
    }
    const CDB_ATOM_OTERM* output = pin->get_preferred_oterm();
    const HDB_INSTANCE_NAME* name = output ? output->get_instance_name() : nullptr;
    if (const HDB_INT_OPTION* option = name ? HDB_INT_OPTION::get_int_option(name, ACF_OUTPUT_ENABLE_GROUP) : nullptr)
        return take_group(option);
    // The netlist is traced for a source only when no group option was found under the name above.
    source = get_output_enable_source(pin, get_internal_family());
}
