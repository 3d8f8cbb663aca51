#include "platform/toolbox/cut_equations.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <fmt/format.h>

namespace {

std::string describe_output(const CDB_ATOM_OTERM& output)
{
    const std::string name = output.get_string_hpath();
    return name.empty() ? output.get_my_node()->get_string_hpath() + "." + output.get_wysiwyg_port_name() : name;
}

std::string describe_input(const CDB_ATOM_ITERM& input)
{
    const std::string source = input.get_source() ? describe_output(*input.get_source())
                               : input.is_vcc()   ? "VCC"
                                                  : "GND";
    const bool is_bus =
        input.get_literal_index() > 0 || input.get_my_node()->get_input_term_by_type(input.get_port_type(), 1);
    return fmt::format("{}{} = {}{}", input.get_wysiwyg_port_name(),
                       is_bus ? fmt::format("[{}]", input.get_literal_index()) : "", input.is_inverted() ? "!" : "",
                       source);
}

std::string describe_atom(const CDB_ATOM_NODE& atom)
{
    std::vector<std::string> results;
    for (const CDB_ATOM_OTERM* output : atom.oterms())
        results.push_back(describe_output(*output));
    if (results.empty())
        results.push_back(atom.get_string_hpath());

    std::vector<std::string> operands;
    for (const CDB_ATOM_ITERM* input : atom.iterms())
        if (input->is_connected())
            operands.push_back(describe_input(*input));
    for (const auto& [id, label] : {std::pair(CGA_LUTMASK_SUM, "mask"), std::pair(CGA_LUTMASK_CARRY, "carry mask")})
        if (const auto mask = atom.get(id))
            operands.push_back(fmt::format("{} = 0x{:X}", label, mask->get_value()));

    return fmt::format("-- {} at {}\n{} = {}({});\n\n", CUT_RPT_UTILITY::get_atom_name(&atom),
                       CUT_RPT_UTILITY::get_atom_location_name(&atom, true), fmt::join(results, ", "),
                       atom.get_type_info().name, fmt::join(operands, ", "));
}

} // namespace

std::string cut_write_equation_files(const CMP_FACADE* facade, bool after_fitting)
{
    std::string text;
    for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes())
        text += describe_atom(*atom);

    const std::string base = facade->get_output_base_name() + (after_fitting ? ".fit" : ".map");
    const std::string path = facade->get_output_directory().base(base).extension(FIO_TYPE_EQUATIONS).fullpath();
    std::string error;
    if (fio_write_file(path, text, &error))
        return path;
    msg_post_error(error);
    return {};
}
