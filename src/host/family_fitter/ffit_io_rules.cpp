/*
 * Judges each pin of the netlist against the device's I/O rules and keeps the outcome as one text
 * per pin and rule. The constructor does all the checking, pin by pin in netlist order, and that
 * order matters: the first pin to reach a pad or an I/O bank claims it, and later pins are
 * measured against the claim. The const methods afterwards only read the stored outcome, to post
 * errors, to answer whether the placement holds, to pass bank voltages to the chip database entry
 * and to fill the log.
 */
#include "host/family_fitter/ffit_io_rules.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "host/place_route/pnr_connections.h"
#include "host/place_route/pnr_fabric.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_changes.h"
#include "platform/project/logdb_database.h"
#include "platform/toolbox/cut_atom_io.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A true differential receiver compares the pad with its partner, which the netlist brings to its buffer at ibar.
std::string find_missing_partner(const CDB_ATOM_NODE* pin, const DEV_IO_STANDARD_DESC& standard)
{
    const CDB_ATOM_NODE* buffer = CUT_ATOM_IO::get_input_buffer(pin);
    // An empty text means that the rule holds. Pins that don't receive, standards without a true
    // differential input and the negative pad itself need no partner.
    if (!buffer || !standard.get_bool_data(DEV_IO_STANDARD_DESC_BOOL_USES_TRUE_DIFFERENTIAL_INPUT) ||
        pnr_is_negative_pad(pin) || cdb_is_connected(buffer->get_input_term_by_type(DB_BUFFER_IN_BAR)))
        return "";
    return fmt::format("its I/O standard, {}, receives differentially, so its input buffer \"{}\" needs the pad of "
                       "the pair at ibar",
                       dstr_get_user_string(standard.get_io_standard_enum()), pnr_name_of(buffer));
}

// The pins of the netlist, in its order. The rules are built anew by each step of a fit that asks them, three times
// after the engine alone, and a netlist's pins are its atoms of a pin's type, which an atom keeps for its life: the
// list of the netlist last asked holds while no atom netlist has been edited since, so a large netlist is walked for
// them once. Where they are placed and their standards are read anew each time.
const std::vector<const CDB_ATOM_NODE*>& pins_of(const CDB_ATOM_NETLIST& netlist)
{
    struct PINS {
        const CDB_ATOM_NETLIST* netlist = nullptr;
        std::uint64_t changes = 0;
        std::vector<const CDB_ATOM_NODE*> atoms;
    };
    // One list serves all callers, and the result refers to it, so a call for another netlist, or
    // after an edit, refills it under whoever still holds the reference.
    static PINS s_last;
    // Both keys are needed: the address doesn't change when the same netlist is edited, and the
    // count doesn't tell two netlists apart.
    if (s_last.netlist != &netlist || s_last.changes != cdb_netlist_change_count()) {
        s_last.atoms.clear();
        for (const CDB_ATOM_NODE* atom : netlist.nodes())
            if (atom->is_pin())
                s_last.atoms.push_back(atom);
        s_last.netlist = &netlist;
        s_last.changes = cdb_netlist_change_count();
    }
    return s_last.atoms;
}

} // namespace

FFIT_IO_RULES::FFIT_IO_RULES(const FITCC_ENV& env)
    : m_env(env), m_pads(*env.get_device()->get_dev_device()->get_pad_info())
{
    for (int id = 0; id < m_pads.get_number_of_pads(); ++id)
        m_user_pads += pnr_is_user_io(*m_pads.get_pad(id));
    for (const CDB_ATOM_NODE* atom : pins_of(*env.get_atom_netlist())) {
        const DEV_PAD* pad = atom->is_placed() ? m_pads.get_pad_by_global_id(atom->get_location_index())
                                               : env.get_design()->get_pad_from_atom(atom);
        // The pin joins the list before its check, so the capacity rule counts it too. The
        // reference is used only during the call, because the next emplace_back may move the
        // elements.
        check(m_pins.emplace_back(PIN{atom, pad}));
    }
}

void FFIT_IO_RULES::check(PIN& pin)
{
    // With 100 user pads, the 100th pin still holds (100 <= 100), and the 101st and those after it
    // breach.
    pin.breaches[DEV_IO_RULE_PIN_CAPACITY] =
        std::ssize(m_pins) <= m_user_pads
            ? ""
            : fmt::format("all {} user I/O pads of the device are needed by other pins", m_user_pads);

    const DEV_IO_STANDARD_ENUM standard = pin.atom->get_io_standard();
    // A pin with a pad is judged by what that pad offers, one without by what the device offers in
    // general.
    const DEV_IO_STANDARD_DESC* offered =
        pin.pad ? pin.pad->get_io_standard_desc_by_enum(standard) : m_pads.get_default_desc_for_io_standard(standard);
    pin.breaches[DEV_IO_RULE_STANDARD_SUPPORTED] =
        offered ? find_missing_partner(pin.atom, *offered)
                : fmt::format("the {} does not support its I/O standard, {}", pin.pad ? "pad" : "device",
                              dstr_get_user_string(standard));
    // The remaining rules depend on a pad. They get no entry here, which status_of reads as
    // inapplicable.
    if (!pin.pad)
        return;
    check_location(pin);

    if (offered && offered->get_voltage_enum() != DEV_VOLTAGE_INVALID) {
        const BANK wanted{offered->get_voltage_enum(), pin.atom};
        // try_emplace leaves an existing entry alone, so the bank keeps the voltage of its first
        // pin. If pins wanting 3.3 V, 2.5 V and 3.3 V come in that order, only the second
        // breaches.
        const BANK& bank = m_banks.try_emplace(pin.pad->get_int_data(DEV_PAD_INT_IO_BANK_ID), wanted).first->second;
        pin.breaches[DEV_IO_RULE_ONE_VCCIO_PER_BANK] =
            bank.voltage == wanted.voltage
                ? ""
                : fmt::format("it needs a VCCIO of {}, but pin \"{}\" in the same I/O bank needs {}",
                              dstr_get_user_string(wanted.voltage), pnr_name_of(bank.first_pin),
                              dstr_get_user_string(bank.voltage));
    }
}

// Needs a pin with a pad, which it dereferences without a test; check returns early for the
// others.
void FFIT_IO_RULES::check_location(PIN& pin)
{
    const std::string location = m_env.get_device()->get_loc_device()->get_location_name(pin.pad->get_global_id());
    // The first pin on a pad stays its owner and passes; each later one on the same pad breaches
    // and names the owner.
    const CDB_ATOM_NODE* owner = m_pin_on_pad.try_emplace(pin.pad, pin.atom).first->second;
    pin.breaches[DEV_IO_RULE_ONE_PIN_PER_LOCATION] =
        owner == pin.atom ? "" : fmt::format("{} is taken by pin \"{}\"", location, pnr_name_of(owner));

    // Asks the device rather than the pad, so the pair is still checked when this pad doesn't
    // offer the standard.
    const DEV_IO_STANDARD_DESC* standard = m_pads.get_default_desc_for_io_standard(pin.atom->get_io_standard());
    const bool needs_pair = standard && standard->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL) &&
                            !pnr_is_negative_pad(pin.atom);
    // Taking the reference creates the entry with an empty text, so the rule counts as passed
    // unless a branch below fills it.
    std::string& breach = pin.breaches[DEV_IO_RULE_LOCATION_SUPPORTS_PIN];
    if (!pnr_is_user_io(*pin.pad))
        breach = location + " is not a user I/O";
    else if (needs_pair && !pin.pad->get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE))
        breach = location + " is not the positive pad of a differential pair";
}

// A missing entry and an empty one differ: the first means the rule was not applied to the pin,
// the second that it holds.
DEV_IO_RULE_STATUS_ENUM FFIT_IO_RULES::status_of(const PIN& pin, DEV_IO_RULE_ENUM rule)
{
    const auto breach = pin.breaches.find(rule);
    if (breach == pin.breaches.end())
        return DEV_IO_RULE_STATUS_INAPPLICABLE;
    return breach->second.empty() ? DEV_IO_RULE_STATUS_PASS : DEV_IO_RULE_STATUS_FAIL;
}

bool FFIT_IO_RULES::post_errors() const
{
    bool all_hold = true;
    for (const PIN& pin : m_pins) {
        // A pin that breaks several rules gets an error for each of them, in the order of the rule
        // enum.
        for (const auto& [rule, breach] : pin.breaches) {
            if (!breach.empty())
                msg_post_error(fmt::format("Can't place pin \"{}\": {}", pnr_name_of(pin.atom), breach));
            all_hold &= breach.empty();
        }
    }
    return all_hold;
}

bool FFIT_IO_RULES::hold_with_every_pin_placed() const
{
    // A locked pin that isn't placed yet also has a pad and so counts as placed here. Without pins
    // the answer is true.
    return std::ranges::all_of(m_pins, [](const PIN& pin) {
        return pin.pad && std::ranges::all_of(pin.breaches, [](const auto& entry) { return entry.second.empty(); });
    });
}

void FFIT_IO_RULES::set_bank_voltages() const
{
    // A bank whose pins disagree gets the voltage of its first pin. A pin whose standard is not
    // offered, or has no voltage, sets none.
    for (const auto& [id, bank] : m_banks)
        m_env.get_chip_db_entry()->set_dev_voltage_at_iobank(id, bank.voltage);
}

void FFIT_IO_RULES::write_log() const
{
    if (!LOGDB_DATABASE::load_database())
        return;
    LOGDB_DATABASE& log = *LOGDB_DATABASE::get_database();
    // The log holds the rules of one placement. A run that finishes a stored fit, or that keeps the last fit, starts
    // from the log that the earlier run wrote, rules and all: those are replaced, not repeated.
    log.remove_entries({LOGDB_IO_RULES_DETAILS, LOGDB_IO_RULES_SUMMARY, LOGDB_IO_RULES_MATRIX});
    const std::vector<const DEV_IO_RULE*> rules = m_pads.get_io_rules();

    std::vector<std::string> ids;
    std::map<DEV_IO_RULE_STATUS_ENUM, int> totals;
    for (const DEV_IO_RULE* rule : rules) {
        const DEV_IO_RULE_ENUM id = rule->get_io_rule_enum();
        const auto count = [&](DEV_IO_RULE_STATUS_ENUM status) {
            return std::ranges::count(m_pins, status, [id](const PIN& pin) { return status_of(pin, id); });
        };
        // The order of the two declarators matters, as the second uses the first. With 2 pins
        // failing, 5 passing and 3 inapplicable, the log reads 2 of 7 and the rule fails.
        const auto failed = count(DEV_IO_RULE_STATUS_FAIL), checked = failed + count(DEV_IO_RULE_STATUS_PASS);
        const auto status = failed    ? DEV_IO_RULE_STATUS_FAIL
                            : checked ? DEV_IO_RULE_STATUS_PASS
                                      : DEV_IO_RULE_STATUS_INAPPLICABLE;
        // Each rule adds to exactly one total, so the three totals add up to the number of rules.
        ++totals[status];
        ids.push_back(rule->get_string_data(DEV_IO_RULE_STRING_ID));
        // The panel takes the cells that are empty here from the device's rule.
        log.add_entry(LOGDB_IO_RULES_DETAILS, {dstr_get_debug_string(id), dstr_get_debug_string(status), "", "",
                                               rule->get_string_data(DEV_IO_RULE_STRING_DESCRIPTION), "",
                                               fmt::format("{} of {} pins checked break the rule.", failed, checked),
                                               m_env.get_device()->get_device_name(), "", ""});
    }

    log.add_entry(LOGDB_IO_RULES_SUMMARY, {"Total I/O Rules", std::to_string(rules.size())});
    // Indexing the map yields 0 for a status that no rule reached, so its line is still written.
    for (const auto& [label, status] : {std::pair{"Passed", DEV_IO_RULE_STATUS_PASS},
                                        {"Failed", DEV_IO_RULE_STATUS_FAIL},
                                        {"Inapplicable", DEV_IO_RULE_STATUS_INAPPLICABLE}})
        log.add_entry(LOGDB_IO_RULES_SUMMARY,
                      {fmt::format("Number of I/O Rules {}", label), std::to_string(totals[status])});

    // The header and the rows below walk the same rule list, which keeps each cell under the ID of
    // its rule.
    log.add_entry(LOGDB_IO_RULES_MATRIX, {"Pin/Rules", fmt::to_string(fmt::join(ids, ";"))});
    for (const PIN& pin : m_pins) {
        std::vector<std::string> cells;
        for (const DEV_IO_RULE* rule : rules)
            cells.push_back(dstr_get_user_string(status_of(pin, rule->get_io_rule_enum())));
        log.add_entry(LOGDB_IO_RULES_MATRIX, {pnr_name_of(pin.atom), fmt::to_string(fmt::join(cells, ";"))});
    }
}
