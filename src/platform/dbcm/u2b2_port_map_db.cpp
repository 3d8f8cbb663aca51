/*
 * Keeps the block ports of each atom terminal in a sorted map and stores them as text, one line an
 * entry, which reading feeds back through set. A terminal without ports has no entry and no line.
 */
#include "platform/dbcm/u2b2_port_map_db.h"

#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/persist/pdb_file.h"

#include <sstream>

namespace {

constexpr PDB_SEGMENT_INFO k_port_map_database = {"block port map", ".u2b2pm", 1};

} // namespace

const std::vector<uint32_t>& U2B2_PORT_MAP_DB::get(const U2B2_LOGICAL_PORT& port, int map_type) const
{
    // One empty vector serves all unmapped terminals, so a reference can be returned either way.
    static const std::vector<uint32_t> s_unmapped;
    INTERNAL_ASSERT(map_type == TERMINAL_TO_BLOCK_PORTS);
    const auto found = m_entries.find(port);
    return found == m_entries.end() ? s_unmapped : found->second;
}

void U2B2_PORT_MAP_DB::set(const U2B2_LOGICAL_PORT& port, std::vector<uint32_t> block_ports)
{
    // Keeps empty lists out of the map, as read_from_pdb rejects a line without block ports.
    if (block_ports.empty())
        m_entries.erase(port);
    else
        m_entries[port] = std::move(block_ports);
}

std::string U2B2_PORT_MAP_DB::get_database_path()
{
    return gen_get_db_dir_full_name() + k_port_map_database.extension;
}

// One line a terminal: its atom id, port type and index, then the ids of its block ports.
void U2B2_PORT_MAP_DB::write_to_pdb() const
{
    std::string text;
    for (const auto& [port, block_ports] : m_entries) {
        // Terminal 12, 1, 0 with block ports 5 and 6 becomes "12 1 0 5 6".
        text += fmt::format("{} {} {}", port.atom_id, port.port_type, port.index);
        for (const uint32_t block_port : block_ports)
            text += fmt::format(" {}", block_port);
        text += '\n';
    }
    pdb_write_file(get_database_path(), k_port_map_database, text);
}

std::unique_ptr<U2B2_PORT_MAP_DB> U2B2_PORT_MAP_DB::read_from_pdb()
{
    const std::string path = get_database_path();
    if (!FIO_FILE_SYSTEM::exists(path))
        return nullptr;
    auto map = std::make_unique<U2B2_PORT_MAP_DB>();
    std::istringstream lines(pdb_read_file(path, k_port_map_database));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        U2B2_LOGICAL_PORT port;
        std::vector<uint32_t> block_ports;
        if (!(words >> port.atom_id >> port.port_type >> port.index))
            pdb_throw_damaged(path, "a terminal is not three numbers");
        for (uint32_t block_port; words >> block_port;)
            block_ports.push_back(block_port);
        // The loop ends at the end of the line or at a word that is no number. In "12 1 0 5 x" it
        // stops at the x without reaching the end, so the line is rejected.
        if (!words.eof() || block_ports.empty())
            pdb_throw_damaged(path, "a terminal maps to no block port");
        map->set(port, std::move(block_ports));
    }
    return map;
}
