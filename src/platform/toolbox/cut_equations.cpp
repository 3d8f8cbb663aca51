#include "platform/toolbox/cut_equations.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <fmt/format.h>

namespace {

// The equations of a large design are a few hundred thousand lines, so every piece is written straight into the text.
using TEXT_OUT = std::back_insert_iterator<std::string>;

void write_output(TEXT_OUT out, const CDB_ATOM_OTERM& output)
{
    const std::string name = output.get_string_hpath();
    if (name.empty())
        fmt::format_to(out, "{}.{}", output.get_my_node()->get_string_hpath(), output.get_wysiwyg_port_name());
    else
        fmt::format_to(out, "{}", name);
}

void write_input(TEXT_OUT out, const CDB_ATOM_ITERM& input)
{
    const bool is_bus =
        input.get_literal_index() > 0 || input.get_my_node()->get_input_term_by_type(input.get_port_type(), 1);
    fmt::format_to(out, "{}", input.get_wysiwyg_port_name());
    if (is_bus)
        fmt::format_to(out, "[{}]", input.get_literal_index());
    fmt::format_to(out, " = {}", input.is_inverted() ? "!" : "");
    if (input.get_source())
        write_output(out, *input.get_source());
    else
        fmt::format_to(out, "{}", input.is_vcc() ? "VCC" : "GND");
}

void write_atom(TEXT_OUT out, const CDB_ATOM_NODE& atom)
{
    fmt::format_to(out, "-- {} at {}\n", CUT_RPT_UTILITY::get_atom_name(&atom),
                   CUT_RPT_UTILITY::get_atom_location_name(&atom, true));
    const char* separator = "";
    for (const CDB_ATOM_OTERM* output : atom.oterms()) {
        fmt::format_to(out, "{}", std::exchange(separator, ", "));
        write_output(out, *output);
    }
    if (!*separator)
        fmt::format_to(out, "{}", atom.get_string_hpath());

    fmt::format_to(out, " = {}(", atom.get_type_info().name);
    separator = "";
    for (const CDB_ATOM_ITERM* input : atom.iterms())
        if (input->is_connected()) {
            fmt::format_to(out, "{}", std::exchange(separator, ", "));
            write_input(out, *input);
        }
    for (const auto& [id, label] : {std::pair(CGA_LUTMASK_SUM, "mask"), std::pair(CGA_LUTMASK_CARRY, "carry mask")})
        if (const auto mask = atom.get(id))
            fmt::format_to(out, "{}{} = 0x{:X}", std::exchange(separator, ", "), label, mask->get_value());
    fmt::format_to(out, ");\n\n");
}

} // namespace

std::string cut_write_equation_files(const CMP_FACADE* facade, bool after_fitting)
{
    std::string text;
    for (const CDB_ATOM_NODE* atom : facade->get_chip_entry()->get_atom_netlist()->nodes())
        write_atom(std::back_inserter(text), *atom);

    const std::string base = facade->get_output_base_name() + (after_fitting ? ".fit" : ".map");
    const std::string path = facade->get_output_directory().base(base).extension(FIO_TYPE_EQUATIONS).fullpath();
    std::string error;
    if (fio_write_file(path, text, &error))
        return path;
    msg_post_error(error);
    return {};
}
