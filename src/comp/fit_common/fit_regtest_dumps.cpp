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

using ATOM_LIST = std::vector<const CDB_ATOM_NODE*>;
using RECORDS = std::vector<std::string>;

void record(const char* key, const RECORDS& records)
{
    for (const std::string& text : records)
        tst_set_value(TST_GENERAL_SECTION, key, text);
}

const CDB_ATOM_NETLIST* find_netlist(const CMP_FACADE& facade)
{
    return facade.get_chip_entry() ? facade.get_chip_entry()->get_atom_netlist() : nullptr;
}

ATOM_LIST sort_by_name(const CDB_ATOM_NETLIST& netlist)
{
    std::vector<std::pair<std::string, const CDB_ATOM_NODE*>> named;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        INTERNAL_ASSERT(atom->get_instance_name() != 0);
        named.emplace_back(atom->get_string_hpath(), atom);
    }
    std::ranges::stable_sort(named, [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    ATOM_LIST atoms;
    for (const auto& [name, atom] : named)
        atoms.push_back(atom);
    return atoms;
}

RECORDS list_peripheral_registers(const ATOM_LIST& atoms)
{
    RECORDS records;
    for (const CDB_ATOM_NODE* atom : atoms) {
        const bool has_register = atom->test_bit(CDB_ATOM_BITS_INPUT_REGISTER) ||
                                  atom->test_bit(CDB_ATOM_BITS_OUTPUT_REGISTER) ||
                                  atom->test_bit(CDB_ATOM_BITS_OE_REGISTER);
        if (!atom->is_pin() || !has_register)
            continue;
        records.push_back(fmt::format("Pin {} has peripheral register; power-up{}{}{}", atom->get_string_hpath(),
                                      atom->powers_up() ? " HIGH" : " LOW",
                                      cdb_is_connected(atom->get_any_input_term_at_type(DB_CLEAR)) ? "; CLEAR" : "",
                                      cdb_is_connected(atom->get_any_input_term_at_type(DB_PRESET)) ? "; PRESET" : ""));
    }
    return records;
}

RECORDS count_fast_vertical_io(const ATOM_LIST& atoms)
{
    int left = 0;
    int right = 0;
    for (const CDB_ATOM_NODE* atom : atoms) {
        const CDB_RE_NODE* re_node = atom->get_routing_element();
        INTERNAL_ASSERT(re_node != NULL);
        if (atom->oterms().empty())
            continue;
        for (const CDB_ATOM_ITERM* fanout : (*atom->oterms().begin())->fanouts()) {
            const CDB_RE_OBJECT* route_end = fanout->get_equivalent_re_iterm();
            const CDB_RE_NODE* node = route_end ? route_end->get_source_node() : nullptr;
            // The element next to the destination is where the walk starts, and is not counted.
            while (node && !node->is_src_or_dest() && (node = node->get_source_node())) {
                left += node->get_re_type() == CDB_RE_FAST_VIO_LEFT_ENUM;
                right += node->get_re_type() == CDB_RE_FAST_VIO_RIGHT_ENUM;
            }
        }
    }
    return {fmt::format("num_left: {}, num_right: {} ", left, right)};
}

std::string describe_control_source(const CDB_ATOM_NODE& atom, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* input = atom.get_any_input_term_at_type(port);
    if (!cdb_is_driven(input))
        return "NONE";
    return (input->is_inverted() ? "!" : "") + input->get_source()->get_string_hpath();
}

RECORDS list_register_inputs(const ATOM_LIST& atoms)
{
    RECORDS records = {"Atom\t\tClear\t\tPreset\t\tAload\t\tClk_Enable"};
    for (const CDB_ATOM_NODE* atom : atoms) {
        const CDB_ATOM_NODE::OTERM_RANGE outputs = atom->oterms();
        const auto output = std::ranges::find_if(outputs, &CDB_ATOM_OTERM::is_registered);
        if (!(atom->is_ff() || atom->is_lcell_ff() || atom->is_lcell()) || output == outputs.end())
            continue;
        std::string row = (*output)->get_string_hpath();
        for (DB_INPUT_PORT_TYPE port : {DB_CLEAR, DB_PRESET, DB_ALOAD, DB_CLOCK_ENABLE})
            row += "\t\t" + describe_control_source(*atom, port);
        records.push_back(std::move(row));
    }
    return records;
}

constexpr struct {
    const char* key;
    RECORDS (*collect)(const ATOM_LIST&);
} k_atom_dumps[] = {
    {"CMP_PERIPH_REG", list_peripheral_registers},
    {"CMP_TDC_IO", list_peripheral_registers},
    {"CMP_DUMP_FAST_VIO", count_fast_vertical_io},
    {"CMP_TEST_NOTPUSH_FITTER", list_register_inputs},
};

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

void dump_regtest_option_listing(const CMP_FACADE* facade)
{
    constexpr const char* key = "CMP_LIST_OPTIONS";
    const std::string variable_name = tst_get_value(TST_GENERAL_SECTION, key);
    if (!tst_is_regtest_mode() || variable_name.empty())
        return;
    DEBUG_PRINTF("Listing all options for %s", variable_name.c_str());
    record(key, {variable_name});
    INTERNAL_ASSERT(facade != NULL);
    if (const ACF_VARIABLE_TYPE_ENUM variable = acf_string_to_variable_type(variable_name))
        record(key, list_options(*facade, variable));
}

void dump_regtest_atom_reports(const CMP_FACADE* facade)
{
    if (!tst_is_regtest_mode())
        return;
    INTERNAL_ASSERT(facade != 0);
    const CDB_ATOM_NETLIST* netlist = find_netlist(*facade);
    if (!netlist)
        return;
    const ATOM_LIST atoms = sort_by_name(*netlist);
    for (const auto& [key, collect] : k_atom_dumps)
        if (tst_get_value(TST_GENERAL_SECTION, key) == "ON")
            record(key, collect(atoms));
}
