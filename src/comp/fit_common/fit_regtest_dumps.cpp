/*
 * Reports options and atom facts of a netlist as text lines in the regression-test store. The
 * store is switch and output at once: a dump reads its key first, then records its lines under
 * that same key. One entry point lists the options of a variable that the key's value names; the
 * other sorts the atoms by name once and hands that list to the register, routing and
 * control-input dumps. Those dumps test only their own switch, so the check for regression-test
 * mode rests with the entry points.
 */
#include "comp/fit_common/fit_regtest_dumps.h"

#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/regtest_values.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <algorithm>

namespace {

using RECORDS = std::vector<std::string>;

void record(const char* key, const RECORDS& records)
{
    for (const std::string& text : records)
        fit_regtest_record(key, text);
}

// The value must be exactly "ON"; an empty or differently spelled value leaves the dump off.
bool is_switched_on(const char* key)
{
    return tst_get_value(TST_GENERAL_SECTION, key) == "ON";
}

const CDB_ATOM_NETLIST* find_netlist(const CMP_FACADE& facade)
{
    return facade.get_chip_entry() ? facade.get_chip_entry()->get_atom_netlist() : nullptr;
}

// The sort is stable, so atoms with equal names stay in netlist order. With two or more atoms,
// each needs an instance name, as the comparison asserts it.
FIT_REGTEST_ATOMS sort_by_name(const CDB_ATOM_NETLIST& netlist)
{
    FIT_REGTEST_ATOMS atoms(netlist.nodes().begin(), netlist.nodes().end());
    if (atoms.size() >= 2)
        std::ranges::stable_sort(atoms, fit_regtest_atom_name_less);
    return atoms;
}

// The line of the whole compile comes first, then each atom followed by its outputs, in netlist
// order rather than by name. A name without the option adds no line, so a value of "ON" set only
// for the compile gives the single line "ON CAPI".
RECORDS list_options(const CMP_FACADE& facade, ACF_VARIABLE_TYPE_ENUM variable)
{
    RECORDS records;
    if (const HDB_OPTION* option = HDB_OPTION::get_option(facade.get_cap_instance(), variable))
        records.push_back(option->get_value_str() + " CAPI");

    const auto list_option_of = [&](const HDB_INSTANCE_NAME* name, const char* label) {
        if (const HDB_OPTION* option = HDB_OPTION::get_option(name, variable))
            records.push_back(option->get_value_str() + label + name->get_hpath_to_root());
    };
    if (const CDB_ATOM_NETLIST* netlist = find_netlist(facade))
        for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
            list_option_of(atom->get_instance_name(), " ATOM ");
            for (const CDB_ATOM_OTERM* output : atom->oterms())
                list_option_of(output->get_instance_name(), " ATOM OTERM");
        }
    return records;
}

} // namespace

void fit_regtest_record(const char* key, const std::string& value)
{
    tst_set_value(TST_GENERAL_SECTION, key, value);
}

bool fit_regtest_atom_name_less(const CDB_ATOM_NODE* lhs, const CDB_ATOM_NODE* rhs)
{
    INTERNAL_ASSERT(lhs != 0);
    INTERNAL_ASSERT(rhs != 0);
    INTERNAL_ASSERT(lhs->get_instance_name() != 0);
    INTERNAL_ASSERT(rhs->get_instance_name() != 0);
    return lhs->get_string_hpath() < rhs->get_string_hpath();
}

void fit_regtest_dump_peripheral_registers(const char* key, const FIT_REGTEST_ATOMS& atoms)
{
    if (!is_switched_on(key))
        return;
    for (const CDB_ATOM_NODE* atom : atoms) {
        INTERNAL_ASSERT(atom != 0);
        const bool has_register = atom->test_bit(CDB_ATOM_BITS_INPUT_REGISTER) ||
                                  atom->test_bit(CDB_ATOM_BITS_OUTPUT_REGISTER) ||
                                  atom->test_bit(CDB_ATOM_BITS_OE_REGISTER);
        if (!atom->is_pin() || !has_register)
            continue;
        // A lone atom is never compared in the sort, so its name has not been checked there.
        INTERNAL_ASSERT(atom->get_instance_name() != 0);
        // A pin "a" that powers up high and has only its clear connected gives "Pin a has
        // peripheral register; power-up HIGH; CLEAR".
        fit_regtest_record(
            key, fmt::format("Pin {} has peripheral register; power-up{}{}{}", atom->get_string_hpath(),
                             atom->powers_up() ? " HIGH" : " LOW",
                             cdb_is_connected(atom->get_any_input_term_at_type(DB_CLEAR)) ? "; CLEAR" : "",
                             cdb_is_connected(atom->get_any_input_term_at_type(DB_PRESET)) ? "; PRESET" : ""));
    }
}

// Follows each route backwards from its destination, adding up the two kinds of fast vertical
// element over all atoms. The totals count uses, not distinct elements: one shared by two fanouts
// counts twice.
void fit_regtest_dump_fast_vertical_io(const FIT_REGTEST_ATOMS& atoms)
{
    if (!is_switched_on("CMP_DUMP_FAST_VIO"))
        return;
    int left = 0;
    int right = 0;
    for (const CDB_ATOM_NODE* atom : atoms) {
        INTERNAL_ASSERT(atom != 0);
        const CDB_RE_NODE* re_node = atom->get_routing_element();
        INTERNAL_ASSERT(re_node != NULL);
        if (atom->oterms().empty())
            continue;
        // Only the atom's first output is followed.
        for (const CDB_ATOM_ITERM* fanout : (*atom->oterms().begin())->fanouts()) {
            const CDB_RE_OBJECT* route_end = fanout->get_equivalent_re_iterm();
            const CDB_RE_NODE* node = route_end ? route_end->get_source_node() : nullptr;
            // The element next to the destination is where the walk starts, and is not counted.
            while (node && !node->is_src_or_dest() && (node = node->get_source_node())) {
                // Each comparison adds 0 or 1. The loop tests a node before stepping to its
                // source, so the node that ends the walk is still counted if its type matches.
                left += node->get_re_type() == CDB_RE_FAST_VIO_LEFT_ENUM;
                right += node->get_re_type() == CDB_RE_FAST_VIO_RIGHT_ENUM;
            }
        }
    }
    fit_regtest_record("CMP_DUMP_FAST_VIO", fmt::format("num_left: {}, num_right: {} ", left, right));
}

// An inverted input driven by "rst" appends two tabs and "!rst".
void fit_regtest_append_control_source(const CDB_ATOM_NODE& atom, DB_INPUT_PORT_TYPE port, std::string& row)
{
    const CDB_ATOM_ITERM* input = atom.get_any_input_term_at_type(port);
    row += "\t\t";
    if (!cdb_is_driven(input))
        row += "NONE";
    else
        row += (input->is_inverted() ? "!" : "") + input->get_source()->get_string_hpath();
}

void fit_regtest_record_register_row(const CDB_ATOM_NODE& atom)
{
    const CDB_ATOM_NODE::OTERM_RANGE outputs = atom.oterms();
    // The first registered output names the row; an atom without one gets no row.
    const auto output = std::ranges::find_if(outputs, &CDB_ATOM_OTERM::is_registered);
    if (output == outputs.end())
        return;
    std::string row = (*output)->get_string_hpath();
    // This order must match the column titles that fit_regtest_dump_register_inputs records.
    for (DB_INPUT_PORT_TYPE port : {DB_CLEAR, DB_PRESET, DB_ALOAD, DB_CLOCK_ENABLE})
        fit_regtest_append_control_source(atom, port, row);
    fit_regtest_record("CMP_TEST_NOTPUSH_FITTER", row);
}

void fit_regtest_dump_register_inputs(const FIT_REGTEST_ATOMS& atoms)
{
    if (!is_switched_on("CMP_TEST_NOTPUSH_FITTER"))
        return;
    fit_regtest_record("CMP_TEST_NOTPUSH_FITTER", "Atom\t\tClear\t\tPreset\t\tAload\t\tClk_Enable");
    for (const CDB_ATOM_NODE* atom : atoms)
        if (atom->is_ff() || atom->is_lcell_ff() || atom->is_lcell())
            fit_regtest_record_register_row(*atom);
}

void dump_regtest_option_listing(const CMP_FACADE* facade)
{
    constexpr const char* key = "CMP_LIST_OPTIONS";
    // Here the key holds the name of the variable to list, not "ON". It is copied before anything
    // is recorded under the same key.
    const std::string variable_name = tst_get_value(TST_GENERAL_SECTION, key);
    if (!tst_is_regtest_mode() || variable_name.empty())
        return;
    DEBUG_PRINTF("Listing all options for %s", variable_name.c_str());
    record(key, {variable_name});
    INTERNAL_ASSERT(facade != NULL);
    // A name that converts to zero leaves just the heading line with the name.
    if (const ACF_VARIABLE_TYPE_ENUM variable = acf_string_to_variable_type(variable_name))
        record(key, list_options(*facade, variable));
}

void dump_regtest_atom_reports(const CMP_FACADE* facade)
{
    if (!tst_is_regtest_mode())
        return;
    // Asserted after the mode check, so a null facade is accepted outside regression-test mode.
    INTERNAL_ASSERT(facade != 0);
    const CDB_ATOM_NETLIST* netlist = find_netlist(*facade);
    if (!netlist)
        return;
    // Sorting happens before any switch is read, so the naming rule of the comparison holds even
    // when every dump is off.
    const FIT_REGTEST_ATOMS atoms = sort_by_name(*netlist);
    fit_regtest_dump_peripheral_registers("CMP_PERIPH_REG", atoms);
    fit_regtest_dump_peripheral_registers("CMP_TDC_IO", atoms);
    fit_regtest_dump_fast_vertical_io(atoms);
    fit_regtest_dump_register_inputs(atoms);
}
