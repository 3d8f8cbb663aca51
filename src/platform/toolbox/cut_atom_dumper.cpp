#include "platform/toolbox/cut_atom_dumper.h"

#include "platform/base/developer_file.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/persist/pdb_file.h"

#include <fmt/format.h>

#include <sstream>

static std::string describe_signal(const CDB_ATOM_ITERM* iterm)
{
    const char* inversion = iterm->is_inverted() ? "!" : "";
    if (const CDB_ATOM_OTERM* source = iterm->get_source())
        return fmt::format("{}{} (atom {}){}", inversion, source->get_string_hpath(), source->get_my_node()->get_id(),
                           iterm->is_global() ? ", global" : "");
    return fmt::format("{}{}", inversion, iterm->is_vcc() ? "VCC" : iterm->is_gnd() ? "GND" : "open");
}

void CUT_ATOM_DUMPER::dump_atom(std::ostream& out, const CDB_ATOM_NODE* atom)
{
    out << fmt::format("Atom {}: {} {}\n", atom->get_id(), atom->get_type_info().name, atom->get_string_hpath());
    if (atom->is_placed())
        out << fmt::format("    at {} {}\n", dstr_get_debug_string(atom->get_location_element()),
                           atom->get_location_index());
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        out << fmt::format("    {}[{}] <- {}\n", iterm->get_wysiwyg_port_name(), iterm->get_literal_index(),
                           describe_signal(iterm));
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        out << fmt::format("    {}[{}] -> {}, fan-out {}\n", oterm->get_wysiwyg_port_name(), oterm->get_literal_index(),
                           oterm->get_string_hpath(), oterm->get_number_of_fanout());
}

bool CUT_ATOM_DUMPER::dump_current_atom_netlist(const std::string& path) const
{
    std::ostringstream out;
    for (const CDB_ATOM_NODE* atom : m_chip_entry->get_atom_netlist()->nodes())
        dump_atom(out, atom);
    return gen_write_developer_file(path, out.str());
}

bool cga_write_atm_file(const std::string& path, const CDB_ATOM_NETLIST& netlist)
{
    return pdb_try([&] { cdb_save_atom_netlist(path, netlist); });
}
