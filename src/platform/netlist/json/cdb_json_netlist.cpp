// Reads the JSON form of a netlist: every atom with its terminals as the text is parsed, and at the end the inputs
// whose drivers came after them. The reader's events are here: the ports of an atom's inputs, which wait until the
// atom has been read, and the atom itself.
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/json/cdb_json_netlist_atoms.h"
#include "platform/netlist/json/cdb_json_netlist_beside.h"
#include "platform/netlist/json/cdb_json_netlist_inputs.h"
#include "platform/netlist/json/cdb_json_netlist_reader.h"
#include "platform/netlist/json/cdb_json_netlist_waiting.h"
#include "platform/project/hdb_action_point.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace {

// The ports of the atom that is being parsed, which are connected once the atom has been read. A fault among them
// waits, to come after the faults of the ports before it.
void NETLIST_READER::begin_inputs()
{
    m_input_ports.clear();
    m_port_names.clear();
    m_input_bits.clear();
    m_staged_fault.clear();
    m_staged_port_names.clear();
    m_has_listed_staged_names = false;
    m_staged_name_marks = 0;
    m_has_staged_inputs = true;
}

bool NETLIST_READER::begin_input_port(std::string_view name)
{
    if (!m_staged_fault.empty())
        return m_staged_port_names.insert(name);
    const bool is_new = is_new_staged_name(name);
    m_port_names.append(name);
    push_pending(m_input_ports, {pending_index(m_port_names.size()), pending_index(m_input_bits.size())});
    return is_new;
}

void NETLIST_READER::add_input_text(std::string_view text)
{
    if (!m_staged_fault.empty())
        return;
    try {
        m_input_bits.append_text(text);
        m_input_ports.back().end_bit = pending_index(m_input_bits.size());
    } catch (const CDB_JSON_FAULT& fault) {
        // The port is left out whole, so that the next one begins where the one before it ended. Its name still
        // counts among those that the atom has given.
        list_staged_names();
        m_staged_fault = fault.text;
        const std::size_t port = m_input_ports.size() - 1;
        m_input_bits.truncate(first_bit_of(port));
        m_port_names.truncate(m_port_names.size() - name_of(port).size());
        m_input_ports.pop_back();
    }
}

void NETLIST_READER::add_input_value(const CDB_JSON& value)
{
    if (!m_staged_fault.empty())
        return;
    m_input_bits.append_value(value);
    m_input_ports.back().end_bit = pending_index(m_input_bits.size());
}

// Names the atom in any fault of its outputs; those of its inputs wait.
void NETLIST_READER::read_atom(const CDB_JSON_ATOM& description)
{
    ++m_atom_count;
    CDB_ATOM_NODE* atom = nullptr;
    try {
        atom = make_atom(description);
    } catch (const CDB_JSON_FAULT& fault) {
        const CDB_JSON& name = description.get(CDB_JSON_ATOM::NAME);
        cdb_json_fail("atom {}: {}", name.is_string() ? name.dump() : fmt::format("number {}", m_atom_count),
                      fault.text);
    }
    make_inputs(atom, description);
}

// Whether the atom that is being parsed has not given a port of that name. While no fault has left a port out, a
// look along a few of its ports so far finds a name with no copy of it; the names of an atom with more, and those
// after a fault, go into the set of names seen. The few are marked by the numbers of their names, which the ports
// of one atom mostly differ in, so that a name whose mark no port before it has is new without a look.
bool NETLIST_READER::is_new_staged_name(std::string_view name)
{
    if (!m_has_listed_staged_names && m_input_ports.size() < k_staged_names_looked_along) {
        const std::uint64_t mark = staged_name_mark(name);
        const bool may_be_given = (m_staged_name_marks & mark) != 0;
        m_staged_name_marks |= mark;
        if (!may_be_given)
            return true;
        for (std::size_t port = 0; port < m_input_ports.size(); ++port)
            if (cdb_json_same_text(name_of(port), name))
                return false;
        return true;
    }
    list_staged_names();
    return m_staged_port_names.insert(name);
}

std::uint64_t NETLIST_READER::staged_name_mark(std::string_view name)
{
    constexpr std::size_t k_mark_count = std::numeric_limits<std::uint64_t>::digits;
    return std::uint64_t{1} << (spread_port_name(name) % k_mark_count);
}

void NETLIST_READER::list_staged_names()
{
    if (std::exchange(m_has_listed_staged_names, true))
        return;
    for (std::size_t port = 0; port < m_input_ports.size(); ++port)
        m_staged_port_names.insert(name_of(port));
}

template <class TEXT>
std::unique_ptr<CDB_ATOM_NETLIST> read_netlist(TEXT& text, std::size_t text_size, const std::string& path,
                                               HDB_CMP_ACTION_PT_INSTANCE* cap_inst)
{
    NETLIST_READER reader(cap_inst->get_rooted_at(), FIO_PATH(path).full_directory());
    reader.reserve_for_text(text_size);
    if (text_size >= CDB_JSON_BYTES_PARSED_BESIDE)
        parse_atoms_beside(text, reader);
    else
        cdb_json_parse_atoms(text, reader);
    return reader.connect_inputs();
}

} // namespace

std::unique_ptr<CDB_ATOM_NETLIST> cdb_parse_json_netlist(std::string_view text, const std::string& path,
                                                         HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string* error)
{
    try {
        return read_netlist(text, text.size(), path, cap_inst);
    } catch (const CDB_JSON_FAULT& fault) {
        // A NUL byte or too deep a nesting is told before any other fault, wherever it lies. The parser stops at either
        // or before it, and a text that it reads whole has neither, so only a text that it could not read is scanned.
        const std::optional<std::string> text_fault = gen_find_json_text_fault(text);
        *error = fmt::format("{}: {}", path, text_fault ? *text_fault : fault.text);
        return nullptr;
    }
}

// A sound file is parsed as it is read, without holding its text, which would take as much memory again as a fifth of
// the netlist. A file that cannot be read so is read again whole, so that its fault, or the failure to read it, is told
// as that of a text at hand. Only a regular file can be read again: a pipe's text is gone once read, so anything else
// is read whole at once.
std::unique_ptr<CDB_ATOM_NETLIST> cdb_read_json_netlist(const std::string& path, HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                                        std::string* error)
{
    std::error_code unknown_kind;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, unknown_kind))
        file.open(path, std::ios::binary);
    if (file.is_open()) {
        try {
            const std::uintmax_t size = std::filesystem::file_size(path, unknown_kind);
            const std::size_t text_size = unknown_kind ? 0 : static_cast<std::size_t>(size);
            if (std::unique_ptr<CDB_ATOM_NETLIST> netlist = read_netlist(file, text_size, path, cap_inst); !file.bad())
                return netlist;
        } catch (const CDB_JSON_FAULT&) {
        } catch (const std::ios_base::failure&) { // as the file's buffer throws when a read fails
        }
    }
    const std::optional<std::string> text = fio_read_file(path, error);
    return text ? cdb_parse_json_netlist(*text, path, cap_inst, error) : nullptr;
}
