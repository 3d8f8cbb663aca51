#include "platform/toolbox/cut_equations.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/device/dev_device.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_transaction.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <fmt/format.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The equations of a large design are a few hundred thousand lines, so every piece, the paths of names too, is appended
// straight to the text, and only numbers are converted.
constexpr int k_hexadecimal = 16;
// The text of some atoms that is written at a time.
constexpr std::size_t k_part_bytes = std::size_t{1} << 20;

// Answers whether the object had a name, which is one that has a path.
bool append_path(std::string& out, const HDB_INSTANCE_NAME* name)
{
    const std::size_t start = out.size();
    if (name)
        name->append_short_hpath(out);
    return out.size() != start;
}

// In capitals, as most atoms have a mask or two: each digit is a letter of a table, where the C library's
// conversion of case was a call for each.
void append_hexadecimal(std::string& out, std::uint64_t value)
{
    static constexpr std::string_view k_digits = "0123456789ABCDEF";
    constexpr int k_bits_per_digit = 4;
    char digits[sizeof value * 2];
    char* first = std::end(digits);
    do {
        *--first = k_digits[value % k_hexadecimal];
        value >>= k_bits_per_digit;
    } while (value != 0);
    out.append(first, std::end(digits));
}

void write_output(std::string& out, const CDB_ATOM_OTERM& output)
{
    if (append_path(out, output.get_instance_name()))
        return;
    append_path(out, output.get_my_node()->get_instance_name());
    out.append(".").append(output.get_wysiwyg_port_name_view());
}

// The name of the atom whose equation is being written, as its heading gave it: most outputs bear their atom's name,
// whose text need not be made again.
struct ATOM_NAME {
    HDB_NAME_ID id = HDB_NO_NAME_ID; // none when the heading named the atom otherwise
    std::size_t start = 0;           // where the text lies in the part
    std::size_t size = 0;
};

// The texts of the outputs written last, each in a slot found from its address. An atom reads mostly signals made
// shortly before it, as a netlist lists the atoms of an instance together, so most loads find their driver's text
// here rather than walking its names again.
class OUTPUT_TEXTS {
public:
    void append(std::string& out, const CDB_ATOM_OTERM& output, const ATOM_NAME& atom_name = {})
    {
        ENTRY& entry = m_entries[slot_of(&output)];
        if (entry.output != &output) {
            entry.output = &output;
            entry.text.clear();
            if (atom_name.id != HDB_NO_NAME_ID && output.get_instance_name_id() == atom_name.id)
                entry.text.append(out, atom_name.start, atom_name.size);
            else
                write_output(entry.text, output);
        }
        out.append(entry.text);
    }

private:
    static constexpr int k_slot_bits = 12;
    static constexpr std::uint64_t k_golden_ratio = 0x9E3779B97F4A7C15;

    struct ENTRY {
        const CDB_ATOM_OTERM* output = nullptr;
        std::string text;
    };

    static std::size_t slot_of(const CDB_ATOM_OTERM* output)
    {
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(output) * k_golden_ratio >>
                                        (std::numeric_limits<std::uint64_t>::digits - k_slot_bits));
    }

    std::vector<ENTRY> m_entries = std::vector<ENTRY>(std::size_t{1} << k_slot_bits);
};

// An input is a bit of a bus when its port has a bit 1. An atom keeps its inputs in the order of port and bit, and only
// a generic atom's names its ports besides, so bit 1 of an ordinary atom's port follows its bit 0.
bool is_bit_of_bus(const CDB_ATOM_ITERM& input, const CDB_ATOM_ITERM* next)
{
    const CDB_ATOM_NODE& atom = *input.get_my_node();
    if (input.get_literal_index() > 0)
        return true;
    if (atom.is_generic())
        return atom.get_input_term_by_type(input.get_port_type(), 1) != nullptr;
    return next && next->get_port_type() == input.get_port_type() && next->get_literal_index() == 1;
}

void write_input(std::string& out, OUTPUT_TEXTS& outputs, const CDB_ATOM_ITERM& input, const CDB_ATOM_ITERM* next)
{
    const bool is_bus = is_bit_of_bus(input, next);
    out.append(input.get_wysiwyg_port_name_view());
    if (is_bus)
        out.append("[").append(fmt::format_int(input.get_literal_index()).c_str()).append("]");
    out.append(input.is_inverted() ? " = !" : " = ");
    if (input.get_source())
        outputs.append(out, *input.get_source());
    else
        out.append(input.is_vcc() ? "VCC" : "GND");
}

// What names the atoms' places, asked of the device once for the whole file.
struct PLACES {
    const DLOC_TRANSLATOR& translator;
    const CDB_ATOM_LOCATIONS& locations;
};

// As CUT_RPT_UTILITY::get_atom_location_name() names an atom's place, a pin's with its prefix. Without places, as
// without a die, no atom is placed.
void append_place(std::string& out, const PLACES* places, const CDB_ATOM_NODE& atom)
{
    if (places && atom.is_placed()) {
        const std::size_t start = out.size();
        places->translator.append_location_name(out, atom.get_location_index(), places->locations.get_location(atom),
                                                places->locations.get_element_enum(atom));
        if (out.size() != start)
            return;
    }
    out.append(RDB_UNASSIGNED);
}

void write_atom(std::string& out, OUTPUT_TEXTS& outputs, const PLACES* places, const CDB_ATOM_NODE& atom)
{
    out.append("-- ");
    ATOM_NAME name{.start = out.size()};
    if (const HDB_INSTANCE_NAME* own_name = atom.get_instance_name()) {
        // As CUT_RPT_UTILITY::append_atom_name() names an atom that has a name of its own.
        own_name->append_short_hpath(out);
        name.size = out.size() - name.start;
        // An output of this name is written as the name, unless that is empty.
        if (name.size > 0)
            name.id = atom.get_instance_name_id();
    } else {
        CUT_RPT_UTILITY::append_atom_name(out, &atom);
    }
    out.append(" at ");
    append_place(out, places, atom);
    out.append("\n");
    // The separators' lengths are known, where a pointer's text would be measured at each.
    std::string_view separator;
    for (const CDB_ATOM_OTERM* output : atom.oterms()) {
        out.append(std::exchange(separator, ", "));
        outputs.append(out, *output, name);
    }
    if (separator.empty())
        append_path(out, atom.get_instance_name());

    out.append(" = ").append(atom.get_type_info().name).append("(");
    separator = {};
    const auto inputs = atom.iterms();
    for (std::size_t place = 0; place < inputs.size(); ++place)
        if (inputs[place]->is_connected()) {
            out.append(std::exchange(separator, ", "));
            write_input(out, outputs, *inputs[place], place + 1 < inputs.size() ? inputs[place + 1] : nullptr);
        }
    using namespace std::string_view_literals;
    for (const auto& [id, label] : {std::pair(CGA_LUTMASK_SUM, "mask"sv), std::pair(CGA_LUTMASK_CARRY, "carry mask"sv)})
        if (const auto mask = atom.get(id)) {
            out.append(std::exchange(separator, ", ")).append(label).append(" = 0x");
            append_hexadecimal(out, mask->get_value());
        }
    out.append(");\n\n");
}

} // namespace

std::string cut_write_equation_files(const CMP_FACADE* facade, bool after_fitting)
{
    const CDB_ATOM_NETLIST& netlist = facade->get_chip_entry()->get_atom_netlist()->nodes();
    auto atom = netlist.begin();
    const auto end = netlist.end();
    OUTPUT_TEXTS outputs;
    // Every atom's place is named, read in the atoms' order from the netlist's table, which the post-fit checks have
    // mostly read already.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    std::optional<PLACES> places;
    if (device && device->get_die_info())
        places.emplace(*device->get_translator(),
                       cdb_get_atom_locations(*facade->get_chip_entry()->get_atom_netlist(), *device));
    // The file is written in parts of some atoms each, as the equations of a large design are hundreds of megabytes.
    const DBM_OUTPUT_PARTS parts = [&](std::string& part) {
        while (atom != end && part.size() < k_part_bytes) {
            write_atom(part, outputs, places ? &*places : nullptr, **atom);
            ++atom;
        }
        return atom != end;
    };

    const std::string base = facade->get_output_base_name() + (after_fitting ? ".fit" : ".map");
    const std::string path = facade->get_output_directory().base(base).extension(FIO_TYPE_EQUATIONS).fullpath();
    // The file changes with the databases that it tells of.
    std::string error;
    if (dbm_write_output(path, parts, &error))
        return path;
    msg_post_error(error);
    return {};
}
