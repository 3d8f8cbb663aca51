// The inputs of a JSON netlist that waited for their drivers, connected once every atom has been read, and the faults
// of the atoms' inputs, told in the order of the file.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/json/cdb_json_netlist_reader.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

/// Connects the inputs that wait, or tells the first fault of the inputs.
std::unique_ptr<CDB_ATOM_NETLIST> NETLIST_READER::connect_inputs()
{
    const std::vector<DRIVER> drivers = find_waiting_drivers();
    for (std::size_t index = m_waiting.size(); index-- > 0;) {
        CDB_ATOM_ITERM* input = m_waiting[index].input;
        const DRIVER& driver = drivers[index];
        if (input->get_source() != driver.output)
            input->link_in_read(driver.output, false);
        input->set_global(driver.global);
    }
    m_netlist->note_links_read();
    return std::move(m_netlist);
}

// The drivers of the inputs that wait, in the order of the file, which the faults come in. Every name has been
// made, so whatever a look finds is the answer.
std::vector<NETLIST_READER::DRIVER> NETLIST_READER::find_waiting_drivers()
{
    std::vector<DRIVER> drivers(m_waiting.size());
    std::size_t index = 0;
    for (std::size_t atom = 0; atom < m_waiting_atoms.size(); ++atom) {
        try {
            for (; index < m_waiting_atoms[atom].end_input; ++index) {
                CDB_ATOM_ITERM* input = m_waiting[index].input;
                const std::string_view net = waiting_net(index);
                bool is_sure = false;
                const DRIVER driver = find_driver(net, is_sure);
                if (!driver.output)
                    cdb_json_fail("net \"{}\" at input {} has no driver", net, input->get_wysiwyg_port_name());
                check_chain_link(input, driver.output, net);
                drivers[index] = driver;
            }
            if (const auto fault = m_waiting_faults.find(atom); fault != m_waiting_faults.end())
                throw CDB_JSON_FAULT{fault->second};
        } catch (const CDB_JSON_FAULT& fault) {
            cdb_json_fail("atom {}: {}", CDB_JSON(waiting_atom_name(atom)).dump(), fault.text);
        }
    }
    return drivers;
}

std::string_view NETLIST_READER::waiting_atom_name(std::size_t index) const
{
    const std::size_t first = index == 0 ? 0 : m_waiting_atoms[index - 1].name_end;
    return std::string_view(m_waiting_names).substr(first, m_waiting_atoms[index].name_end - first);
}

std::string_view NETLIST_READER::waiting_net(std::size_t index) const
{
    const std::size_t first = index == 0 ? 0 : m_waiting[index - 1].net_end;
    return std::string_view(m_waiting_nets).substr(first, m_waiting[index].net_end - first);
}

} // namespace
