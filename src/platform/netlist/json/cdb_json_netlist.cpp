// Reads the JSON form of a netlist: every atom with its terminals as the text is parsed, and at the end the inputs
// whose drivers came after them.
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
#include <memory>
#include <string>

namespace {

// Names the atom in any fault of its outputs; those of its inputs wait.
void NETLIST_READER::read_staged_atom(const CDB_JSON_ATOM& description, STAGED_INPUTS& inputs)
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
    make_inputs(atom, description, inputs);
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
