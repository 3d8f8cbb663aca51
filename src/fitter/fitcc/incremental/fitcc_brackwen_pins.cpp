// The spare pins that a Brackwen compile may route to, and how a pin serves as a source of a tap.
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_brackwen_impl.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "platform/base/debug_print.h"
#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

// Keeps the sorted list of pins that a tap may be routed to, and judges whether an output of a pin
// atom can serve as the source of a tap. A build takes the list saved in the chip database or
// scans the device's pads, and after fitting it also drops the pins that the netlist occupies;
// saving stores that result for a later build before fitting. The source check gathers facts on
// the pin, picks a status by direction and port, and reports it. It can also change the netlist,
// since an output pin may be turned into a bidirectional one, whose name is remembered for later
// checks.
constexpr const char* k_dump_file_name = "available_pin_list.txt";
// A Wendle I/O uses its DQS only below this delay setting.
constexpr unsigned k_wendle_dqs_delay_unused = 64;
// A DKN I/O whose DQS phase shift has this value does not use its DQS.
constexpr int k_dkn_dqs_phase_shift_unused = -1;
// The output port type of a pin that no tap can use; the port list has no name for it.
constexpr int k_untappable_pin_output_port = 253;

// "Pin_A3" for the pad at location "PIN_A3"; empty for a pad without a user name.
std::string get_pin_name(const DEV_PAD* pad)
{
    // The prefix is swapped, not just added: "PIN_A3" loses its first four characters and becomes
    // "Pin_A3", while a name without the prefix, such as "B7", is kept whole and becomes "Pin_B7".
    // The lists here hold and compare names in this form, with case significant.
    constexpr std::string_view k_location_prefix = "PIN_";
    const std::string& name = pad->get_string_data(DEV_PAD_STRING_USER_NAME);
    return name.empty() ? name
                        : "Pin_" + name.substr(name.starts_with(k_location_prefix) ? k_location_prefix.size() : 0);
}

bool has_non_constant_fanin(const CDB_ATOM_NODE* atom)
{
    // An input whose source is null does not count as driven, so an atom without inputs, or with
    // only such inputs, gives false.
    return std::ranges::any_of(atom->iterms(), [](const CDB_ATOM_ITERM* input) { return input->get_source(); });
}

// An I/O pad counts as undriven when its buffer is.
bool is_undriven(const CDB_ATOM_NODE* atom)
{
    if (!has_non_constant_fanin(atom))
        return true;
    if (!atom->is_io_pad())
        return false;
    // A pad can have a fan-in that is merely its own buffer, so the test looks one step further
    // back. A pad whose buffer can't be found counts as driven, which keeps its pin from being
    // given away.
    const CDB_ATOM_NODE* buffer = atom->get_source_node(DB_PAD_IN);
    return buffer && !has_non_constant_fanin(buffer);
}

// Binary search, so the list must be in ascending string order, where "Pin_A10" comes before
// "Pin_A3". Looking for "Pin_A7" in {"Pin_A3", "Pin_B1"} lands on "Pin_B1", which differs, so the
// answer is false.
bool contains_sorted(const std::vector<std::string>& list, const std::string& name)
{
    const auto found = std::ranges::lower_bound(list, name);
    return found != list.end() && *found == name;
}

bool has_valid_bool(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM which, bool value)
{
    // A flag that is not valid for the pad matches neither true nor false, so missing data never
    // meets a condition.
    return pad->is_valid_bool_enum(which) && pad->get_bool_data(which) == value;
}

bool has_input_of_type(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    return atom->get_any_input_term_at_type(port) != nullptr;
}

} // namespace

// What a pin's pad and kind say of it as a source.
struct FITCC_BRACKWEN_IMPL::PIN_FACTS {
    // At most one of the three directions is set; bidirectional wins over input, and input over
    // output.
    bool is_input = false;
    bool is_output = false;
    bool is_bidir = false;
    bool is_ddio = false;
    // Set from the pad's LVDS receive flag; input_pin_status refuses the pin only if the utility
    // also calls it an HSSI pin.
    bool input_side_transceiver = false;
    bool output_side_transceiver = false;
    bool uses_dqs = false;
};

// ---- The unused pin list

void FITCC_BRACKWEN_IMPL::build_unused_pin_list(bool post_fitting)
{
    const DEV_DEVICE* device = m_env->get_device()->get_dev_device();
    INTERNAL_ASSERT_TEXT(device->get_pad_info() && device->get_die_info(), "pad_info != 0 && die_info != 0");
    bw_msg_vdebug("Begin to build unused pin list ...");
    if (!m_unused_pins.empty())
        bw_verbose_msg_vdebug("The unused pin list is being cleared.");
    m_unused_pins.clear();
    bw_verbose_msg_vdebug("The user reserved Brackwen pin list is being cleared.");
    // Reservations do not outlive a rebuild: each call empties this list too, whichever way the
    // unused pins are then obtained.
    m_user_reserved_pins.clear();

    // The saved list is taken as it stands, so the removal of used pins applies only to a list
    // freshly built from the pads.
    if (!take_saved_unused_pins(post_fitting)) {
        construct_unused_pin_list();
        if (post_fitting)
            remove_used_pins();
    }
    // find_unused_pin searches by halves, so the sort must come after the last change to the list,
    // and it covers saved names as well as scanned ones.
    std::ranges::sort(m_unused_pins);
    bw_msg_vdebug("End of building unused pin list. Pin list contains %d unused pins and pre-reserved Brackwen pins.",
                  static_cast<int>(m_unused_pins.size()));
}

// False when the list must be built from the pads, as it always is after fitting.
bool FITCC_BRACKWEN_IMPL::take_saved_unused_pins(bool post_fitting)
{
    const CDB_BRACKWEN_INFO* info = m_chip_db_entry->get_brackwen_info();
    // The count is -1 when there is no saved info or when fitting is done. With 40 saved pins, a
    // build before fitting copies all 40, while one after fitting ignores them and scans the pads.
    const int count = info && !post_fitting ? info->get_num_unused_pins() : -1;
    if (count > 0) {
        m_unused_pins.insert(m_unused_pins.end(), info->unused_pins->begin(), info->unused_pins->end());
        bw_msg_vdebug("Using unused pin list from database.");
        return true;
    }
    if (count == 0) {
        bw_msg_vdebug("No unused pins.");
        post_fitcc_message(WFITCC_FITCC_BRACKWEN_ALL_PINS_USED());
    } else {
        bw_msg_vdebug("No unused pin info in database, or rebuilding from scratch");
    }
    return false;
}

// Visits each pad once and keeps those for which find_reason_to_refuse gives no reason. The result
// takes no account of the netlist; that is left to remove_used_pins.
void FITCC_BRACKWEN_IMPL::construct_unused_pin_list()
{
    bw_msg_vdebug("Constructing initial unused pin list");
    const DEV_PAD_INFO* pad_info = m_env->get_device()->get_dev_device()->get_pad_info();
    for (int pad_id = 0; pad_id < pad_info->get_number_of_pads(); ++pad_id) {
        const DEV_PAD* this_pad = pad_info->get_pad(pad_id);
        INTERNAL_ASSERT(this_pad != 0);
        // Declared afresh for each pad because the callee leaves it untouched for a pad without a
        // global ID. Such a pad, like one without a user name, is dropped without a message.
        std::string name;
        const std::string reason = find_reason_to_refuse(this_pad, &name);
        if (reason.empty())
            m_unused_pins.push_back(name);
        else if (!name.empty())
            bw_verbose_msg_vdebug("Brackwen Pin List: %s is invalid for Brackwen: (%s not included as it %s).",
                                  name.c_str(), name.c_str(), reason.c_str());
    }
}

// Empty for a pad that can take a tap. A later reason replaces an earlier one.
std::string FITCC_BRACKWEN_IMPL::find_reason_to_refuse(const DEV_PAD* pad, std::string* name) const
{
    std::string reason;
    // Without a global ID the die can't be asked for the element's type, so both the name and the
    // type check are skipped.
    if (pad->get_global_id() == DEV_ILLEGAL_GLOBAL_ID) {
        reason = "has no global ID";
    } else {
        *name = get_pin_name(pad);
        if (name->empty())
            reason = "does not have a user name";
        const DEV_DIE_INFO* die = m_env->get_device()->get_dev_device()->get_die_info();
        if (!element_supported_as_brackwen_sink(die->get_element_enum(pad->get_global_id())))
            reason = "is not a supported sink type";
    }
    // Both flags must be valid and say so: the pad is bonded, yet not for user I/O. A pad that
    // lacks either flag is not refused here.
    if (has_valid_bool(pad, DEV_PAD_BOOL_IS_BONDED, true) && has_valid_bool(pad, DEV_PAD_BOOL_IS_USER_IO, false))
        reason = "is not usable as regular IO";
    if (!reason.empty())
        return reason;
    // The utility answers with USABLE_PIN or with the reason itself, which the caller's message
    // puts after "as it". This point is reached only with a name and a supported element type.
    if (std::string use = m_incremental_utility->is_pin_needed_for_programming(pad);
        use != FITCC_INCREMENTAL_UTILITY::USABLE_PIN)
        return use;
    return find_io_manager_refused_pin(*name) ? "has been rejected by the IO manager" : "";
}

// Walks the netlist and erases the pin under each pin atom. Atoms marked as taps are passed over,
// so the pins they occupy remain available to a tap.
void FITCC_BRACKWEN_IMPL::remove_used_pins()
{
    bw_verbose_msg_vdebug("Post-Fitting: removing used pins from list.");
    const DEV_PAD_INFO* pad_info = m_env->get_device()->get_dev_device()->get_pad_info();
    const bool may_hijack = !cfg_is_on("brackwen_no_hijack");
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes()) {
        if (!atom->is_pin() || atom->test_bit(CDB_ATOM_BITS_TAP) || !atom->get_instance_name())
            continue;
        const std::string atom_name = atom->get_string_hpath();
        const DEV_PAD* pad = pad_info->get_pad_by_global_id(atom->get_location_index());
        if (!pad) {
            bw_msg_vdebug("atom %s is a pin atom without a pad", atom_name.c_str());
            continue;
        }
        const std::string pin = get_pin_name(pad);
        if (pin.empty()) {
            bw_msg_vdebug("No user name for pad with atom %s", atom_name.c_str());
            continue;
        }
        // An output pin that nothing drives can be taken over by a tap, so its pin stays in the
        // list unless it is an HSSI pin or brackwen_no_hijack is on. With that setting on, such a
        // pin is erased like any other.
        const bool stays =
            may_hijack && atom->is_output() && !m_incremental_utility->is_hssi_pin(atom) && is_undriven(atom);
        if (!stays && std::erase(m_unused_pins, pin) > 0)
            bw_verbose_msg_vdebug("%s is non-Brackwen and used by %s", pin.c_str(), atom_name.c_str());
    }
}

// Rebuilds the list from the pads and the fitted netlist, then copies it to the chip database,
// where take_saved_unused_pins finds it in a build before fitting. The database must already hold
// a Brackwen info record.
void FITCC_BRACKWEN_IMPL::save_usable_pin_list()
{
    build_unused_pin_list(true);
    if (m_unused_pins.empty())
        bw_msg_vdebug("All Pins used!");
    bw_msg_vdebug("%d useable output pins.\n", static_cast<int>(m_unused_pins.size()));
    CDB_BRACKWEN_INFO* brackwen_info = m_chip_db_entry->get_brackwen_info();
    INTERNAL_ASSERT(brackwen_info != 0);
    brackwen_info->unused_pins = m_unused_pins;
    bw_msg_vdebug("%d pins saved to database in usable pin list", brackwen_info->get_num_unused_pins());
    brackwen_info->set_unused_pins_saved(true);
}

// Writes one name per line in the list's sorted order, and only if the setting asks for it. An
// empty list gives a file with a sentence saying so, rather than an empty file.
void FITCC_BRACKWEN_IMPL::dump_unused_pin_list() const
{
    if (!cfg_is_on("brackwen_dump_available_pin_list"))
        return;
    bw_verbose_msg_vdebug("Dumping list of available pins to %s", k_dump_file_name);
    std::string file;
    for (const std::string& name : m_unused_pins)
        file += name + '\n';
    if (m_unused_pins.empty())
        file += "Available pin list is empty\n";
    gen_write_developer_file(k_dump_file_name, file);
}

bool FITCC_BRACKWEN_IMPL::find_unused_pin(const std::string& name) const
{
    return contains_sorted(m_unused_pins, name);
}

// m_refused_pins must already be sorted when the pads are scanned, or a refused pin could be
// missed and offered to a tap.
bool FITCC_BRACKWEN_IMPL::find_io_manager_refused_pin(const std::string& name) const
{
    return contains_sorted(m_refused_pins, name);
}

// A plain linear search, so unlike the other lists this one needs no order.
bool FITCC_BRACKWEN_IMPL::find_user_reserved_brackwen_pin(const std::string& name) const
{
    return std::ranges::find(m_user_reserved_pins, name) != m_user_reserved_pins.end();
}

bool FITCC_BRACKWEN_IMPL::find_output_to_bidir(const std::string& name) const
{
    // The set of names is optional for a lookup: without one, no pin counts as converted.
    // convert_output_to_bidir, by contrast, asserts that it exists.
    return m_output_to_bidir_names && contains_sorted(*m_output_to_bidir_names, name);
}

bool FITCC_BRACKWEN_IMPL::element_supported_as_brackwen_sink(DEV_ELEMENT_ENUM element)
{
    return element == DEV_ELEMENT_IO || element == DEV_ELEMENT_IO_PAD;
}

// ---- A pin as the source of a tap

BW_ASSIGN_STATUS FITCC_BRACKWEN_IMPL::check_tappable_flag_for_pins(CDB_ATOM_NODE* atom_node,
                                                                   const CDB_ATOM_OTERM* atom_oterm)
{
    INTERNAL_ASSERT(atom_oterm != NULL && atom_node != NULL && atom_node->is_pin());
    INTERNAL_ASSERT_TEXT(atom_oterm->get_instance_name(), "atom_iname != 0");
    const int port = atom_oterm->get_port_type();
    // Taken before any conversion, so the branches below see the direction the pin had on entry,
    // even if convert_output_to_bidir changes the atom.
    const PIN_FACTS facts = find_pin_facts(atom_node);
    const std::string name = atom_node->get_string_hpath();

    BW_ASSIGN_STATUS status = BW_ASSIGN_INITIALIZED;
    // A pin made for a tap is refused before its direction matters, so it is never converted. A
    // pin that fits no branch keeps BW_ASSIGN_INITIALIZED, which counts as usable.
    if (atom_node->test_bit(CDB_ATOM_BITS_TAP))
        status = BW_ASSIGN_CREATED_FOR_BRACKWEN;
    else if (facts.is_input)
        status = input_pin_status(atom_oterm, facts);
    else if (facts.is_output && port == DB_PAD_IO)
        status = output_pad_status(atom_node, facts);
    else if (facts.is_output && port == DB_COMB_OUT)
        status = convert_output_to_bidir(atom_node, name);
    else if (facts.is_output && port == k_untappable_pin_output_port)
        status = BW_ASSIGN_UNSUPPORTED_PORT_TYPE;
    else if (facts.is_bidir)
        status = bidir_pin_status(atom_node, port, facts, name);

    // Runs last so that a JTAG pad overrides whatever the branches decided, including a usable
    // status.
    const DEV_PAD_INFO* pad_info = m_env->get_device()->get_dev_device()->get_pad_info();
    if (const DEV_PAD* located = pad_info->get_pad_by_global_id(atom_node->get_location_index());
        located && located->get_bool_data(DEV_PAD_BOOL_IS_JTAG))
        status = BW_ASSIGN_UNSUPPORTED_PORT_TYPE;
    report_pin_source_check(atom_node, atom_oterm, status, name);
    return status;
}

FITCC_BRACKWEN_IMPL::PIN_FACTS FITCC_BRACKWEN_IMPL::find_pin_facts(const CDB_ATOM_NODE* atom) const
{
    PIN_FACTS facts;
    facts.is_bidir = atom->is_bidir();
    facts.is_input = !facts.is_bidir && atom->is_input();
    facts.is_output = !facts.is_bidir && !facts.is_input && atom->is_output();
    facts.is_ddio = facts.is_bidir    ? atom->test_bit(CDB_ATOM_BITS_DDIO_BIDIR)
                    : facts.is_input  ? atom->test_bit(CDB_ATOM_BITS_DDIO_INPUT)
                    : facts.is_output ? atom->test_bit(CDB_ATOM_BITS_DDIO_OUTPUT)
                                      : false;

    // Without a pad, or on a clock pad, the transceiver and DQS facts stay false. The tests that
    // follow exclude each other, so an LVDS pad is never looked at for DQS.
    const DEV_PAD* pad = m_design->get_pad_from_atom(atom);
    if (!pad || pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD))
        return facts;
    if (pad->get_bool_data(DEV_PAD_BOOL_IS_LVDS_RX)) {
        facts.input_side_transceiver = true;
    } else if (pad->get_bool_data(DEV_PAD_BOOL_IS_LVDS_TX)) {
        facts.output_side_transceiver = true;
    } else if (pad->get_bool_data(DEV_PAD_BOOL_IS_DQS_PAD)) {
        // The defaults make a missing parameter mean unused. A Wendle I/O with a nonzero period
        // and a delay setting of 63 uses its DQS; with 64, or no setting, it does not.
        const bool has_period = atom->get_or(CGA_INT_DQS_INPUT_PERIOD, 0) != 0;
        if (atom->get_atom_type() == CDB_ATOM_DKN_IO_ENUM)
            facts.uses_dqs = has_period && atom->get_or(CGA_INT_DQS_PHASE_SHIFT, k_dkn_dqs_phase_shift_unused) != -1;
        else if (atom->get_atom_type() == CDB_ATOM_WENDLE_IO_ENUM)
            facts.uses_dqs = has_period && atom->get_or(CGA_UINT_DQS_BUS_DELAY_CHAIN, k_wendle_dqs_delay_unused) <
                                               k_wendle_dqs_delay_unused;
    }
    return facts;
}

// The first match decides. The pad side of an input is refused outright, while a DDIO input is
// refused only at its combinational output. BW_ASSIGN_INITIALIZED at the end means that nothing
// speaks against the tap.
BW_ASSIGN_STATUS FITCC_BRACKWEN_IMPL::input_pin_status(const CDB_ATOM_OTERM* oterm, const PIN_FACTS& facts) const
{
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (oterm->get_port_type() == DB_PAD_IO)
        return BW_ASSIGN_INPUT_PIN_PAD;
    if (facts.is_ddio && oterm->get_port_type() == DB_COMB_OUT)
        return BW_ASSIGN_DDIO_COMB_OUT;
    if (m_incremental_utility->is_hssi_pin(atom) && facts.input_side_transceiver)
        return BW_ASSIGN_HSSI_OR_VREF_PIN;
    if (m_incremental_utility->does_oterm_feed_pll(oterm))
        return BW_ASSIGN_FEEDS_PLL;
    return BW_ASSIGN_INITIALIZED;
}

// The pad of an output pin can serve only once the pin is made bidirectional.
BW_ASSIGN_STATUS FITCC_BRACKWEN_IMPL::output_pad_status(const CDB_ATOM_NODE* atom, const PIN_FACTS& facts) const
{
    const DEV_IO_STANDARD_ENUM standard = atom->get_io_standard();
    if (facts.is_ddio)
        return BW_ASSIGN_DDIO_OUTPUT_PAD;
    if (m_incremental_utility->is_differential_neg_pin(atom))
        return BW_ASSIGN_NEGATIVE_DIFFERENTIAL_OUTPUT;
    // The three I/O standards are refused on any output pin, transceiver or not, as the status
    // also covers pins that would need a new VREF pin.
    if ((m_incremental_utility->is_hssi_pin(atom) && facts.output_side_transceiver) ||
        standard == DEV_IO_STANDARD_GTL || standard == DEV_IO_STANDARD_GTL_PLUS || standard == DEV_IO_STANDARD_HSTL)
        return BW_ASSIGN_HSSI_OR_VREF_PIN;
    if (!has_input_of_type(atom, DB_DATA_IN))
        return BW_ASSIGN_OUTPUT_WITHOUT_DATA_IN;
    if (m_incremental_utility->is_atom_fed_by_pll(atom))
        return BW_ASSIGN_OUTPUT_FED_BY_PLL;
    if (facts.uses_dqs)
        return BW_ASSIGN_DQS_PIN;
    bw_verbose_msg_vdebug("%s is an output pin signal which needs conversion before use as a Brackwen source",
                          atom->get_string_hpath().c_str());
    // Nothing is converted here: the atom is const, and the status only says that the
    // combinational output is to be used instead. The change itself happens when that port is
    // checked.
    return BW_ASSIGN_SWITCHED_TO_COMB_OUT;
}

// Changes the netlist: once the bits are swapped, a later check sees a bidirectional pin and goes
// to bidir_pin_status. The stored name then lets the pad of that pin be accepted too. Repeating
// the call adds no second entry.
BW_ASSIGN_STATUS FITCC_BRACKWEN_IMPL::convert_output_to_bidir(CDB_ATOM_NODE* atom, const std::string& name)
{
    bw_msg_vdebug("marking %s as bi-directional", name.c_str());
    INTERNAL_ASSERT(m_output_to_bidir_names != 0);
    // Kept sorted by inserting in place, not by sorting again after every conversion.
    const auto place = std::ranges::lower_bound(*m_output_to_bidir_names, name);
    if (place == m_output_to_bidir_names->end() || *place != name) {
        m_output_to_bidir_names->insert(place, name);
        bw_msg_vdebug(".. and added to converted bi-dir list");
    }
    atom->clear_bit(CDB_ATOM_BITS_OUTPUT);
    atom->set_bit(CDB_ATOM_BITS_BIDIR);
    return BW_ASSIGN_SWITCHED_TO_COMB_OUT;
}

BW_ASSIGN_STATUS FITCC_BRACKWEN_IMPL::bidir_pin_status(const CDB_ATOM_NODE* atom, int port, const PIN_FACTS& facts,
                                                       const std::string& name) const
{
    if (port == DB_COMB_OUT) {
        BW_ASSIGN_STATUS status = facts.is_ddio    ? BW_ASSIGN_DDIO_COMB_OUT
                                  : facts.uses_dqs ? BW_ASSIGN_DQS_PIN
                                                   : BW_ASSIGN_INITIALIZED;
        // Tested last so that it overrides the other two: a DDIO pin without data input reports
        // the missing input, not the DDIO output.
        if (!has_input_of_type(atom, DB_DATA_IN))
            status = BW_ASSIGN_OUTPUT_WITHOUT_DATA_IN;
        return status;
    }
    // The pad of a bidirectional pin is accepted only if the pin began as an output and was
    // converted; one that was bidirectional in the design is refused.
    if (port == DB_PAD_IO)
        return find_output_to_bidir(name) ? BW_ASSIGN_SWITCHED_TO_COMB_OUT : BW_ASSIGN_UNSUPPORTED_PORT_TYPE;
    if (port == k_untappable_pin_output_port)
        return BW_ASSIGN_UNSUPPORTED_PORT_TYPE;
    return BW_ASSIGN_INITIALIZED;
}

void FITCC_BRACKWEN_IMPL::report_pin_source_check(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm,
                                                  BW_ASSIGN_STATUS status, const std::string& name) const
{
    if (!m_verbose_debug)
        return;
    // Read from the atom rather than from the facts, so a pin converted during this check is
    // already shown as "bidir" and "created from output pin".
    const char* input = atom->is_input() && !atom->is_bidir() ? "input" : "";
    const char* output = atom->is_output() && !atom->is_bidir() ? "output" : "";
    const char* bidir = atom->is_bidir() ? "bidir" : "";
    const std::string port = atom->get_output_port_string(oterm->get_port_type());
    // These two statuses are the ones that leave the output usable; any other is printed with its
    // text from convert_status_to_report_string.
    if (status == BW_ASSIGN_INITIALIZED || status == BW_ASSIGN_SWITCHED_TO_COMB_OUT) {
        const char* converted = atom->is_bidir() && find_output_to_bidir(name) ? "created from output pin" : "";
        bw_verbose_msg_vdebug("...... %s%s%s pin source check: %s (%s) ok %s", input, output, bidir,
                              oterm->get_string_hpath().c_str(), port.c_str(), converted);
    } else {
        bw_msg_vdebug("...... %s%s%s pin source check: %s (%s) INVALID (%s)", input, output, bidir,
                      oterm->get_string_hpath().c_str(), port.c_str(), convert_status_to_report_string(status));
    }
}
