#include "platform/toolbox/cut_equations.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"
#include "platform/base/parts_ahead.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dloc_translator.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/dbm_transaction.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_short_paths.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The equations of a large design are a few hundred thousand lines, so every piece, the paths of names too, is appended
// straight to the text, and only numbers are converted.
constexpr int k_hexadecimal = 16;
// The atoms whose text is made and written at a time: most of a megabyte, and few enough that the parts of a large
// design share out among the threads that make them.
constexpr std::size_t k_atoms_per_part = 4096;
// A design of fewer atoms has its text made on the caller's thread, where threads would take longer to start than the
// work.
constexpr std::size_t k_least_atoms_made_beside = 8'192;
constexpr int k_threads = 3;
// The parts made and not yet written, each of some hundred kilobytes.
constexpr int k_parts_ahead = 2 * k_threads;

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
    // By its length, where a range of characters would be replaced into the text.
    out.append(first, static_cast<std::size_t>(std::end(digits) - first));
}

// An output of a name of its own is named by its path, which most such outputs share with the output named before.
void write_output(std::string& out, HDB_SHORT_PATHS& paths, const CDB_ATOM_OTERM& output)
{
    const std::size_t start = out.size();
    paths.append(output.get_instance_name(), out);
    if (out.size() != start)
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
                write_output(entry.text, m_paths, output);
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
    HDB_SHORT_PATHS m_paths; // of the outputs' own names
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
    // Each text of its own length, which is copied without a call.
    if (input.is_inverted())
        out.append(" = !");
    else
        out.append(" = ");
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

// What the text of atoms is made with: the texts of the outputs written last, and the path of the parent of the atom
// before, which most atoms share with it. Each holds only what is so of the netlist's outputs and names, whichever
// atoms it made before.
class ATOM_EQUATIONS {
public:
    explicit ATOM_EQUATIONS(const PLACES* places) : m_places(places) {}

    void write(std::string& out, const CDB_ATOM_NODE& atom);

private:
    const PLACES* m_places;
    OUTPUT_TEXTS m_outputs;
    HDB_SHORT_PATHS m_paths; // of the atoms' own names
};

void ATOM_EQUATIONS::write(std::string& out, const CDB_ATOM_NODE& atom)
{
    out.append("-- ");
    ATOM_NAME name{.start = out.size()};
    if (const HDB_INSTANCE_NAME* own_name = atom.get_instance_name()) {
        // As CUT_RPT_UTILITY::append_atom_name() names an atom that has a name of its own.
        m_paths.append(own_name, out);
        name.size = out.size() - name.start;
        // An output of this name is written as the name, unless that is empty.
        if (name.size > 0)
            name.id = atom.get_instance_name_id();
    } else {
        CUT_RPT_UTILITY::append_atom_name(out, &atom);
    }
    out.append(" at ");
    append_place(out, m_places, atom);
    out.append("\n");
    // A separator comes before every item but the first: a text of known length, copied without a call, where one of
    // two lengths would be measured and copied at each item.
    bool listed = false;
    const auto separate = [&] {
        if (std::exchange(listed, true))
            out.append(", ");
    };
    for (const CDB_ATOM_OTERM* output : atom.oterms()) {
        separate();
        m_outputs.append(out, *output, name);
    }
    if (!listed)
        append_path(out, atom.get_instance_name());

    out.append(" = ").append(atom.get_type_info().name).append("(");
    listed = false;
    const auto inputs = atom.iterms();
    for (std::size_t place = 0; place < inputs.size(); ++place)
        if (inputs[place]->is_connected()) {
            separate();
            write_input(out, m_outputs, *inputs[place], place + 1 < inputs.size() ? inputs[place + 1] : nullptr);
        }
    using namespace std::string_view_literals;
    for (const auto& [id, label] : {std::pair(CGA_LUTMASK_SUM, "mask"sv), std::pair(CGA_LUTMASK_CARRY, "carry mask"sv)})
        if (const auto mask = atom.get(id)) {
            separate();
            out.append(label).append(" = 0x");
            append_hexadecimal(out, mask->get_value());
        }
    out.append(");\n\n");
}

// The texts of the parts, made in the atoms' order. Each part is made with what an earlier part left, on whichever
// thread made it, so that the outputs' texts mostly carry over from part to part.
class EQUATION_PARTS {
public:
    EQUATION_PARTS(std::span<const CDB_ATOM_NODE* const> atoms, const PLACES* places) : m_atoms(atoms), m_places(places)
    {}

    int count() const { return static_cast<int>((m_atoms.size() + k_atoms_per_part - 1) / k_atoms_per_part); }

    std::string make(int number)
    {
        std::unique_ptr<ATOM_EQUATIONS> equations = take_idle();
        const std::size_t first = static_cast<std::size_t>(number) * k_atoms_per_part;
        std::string text;
        text.reserve(m_room.load(std::memory_order_relaxed));
        for (const CDB_ATOM_NODE* atom : m_atoms.subspan(first, std::min(k_atoms_per_part, m_atoms.size() - first)))
            equations->write(text, *atom);
        give_back(std::move(equations));
        make_room_for(text.size());
        return text;
    }

private:
    std::unique_ptr<ATOM_EQUATIONS> take_idle()
    {
        const std::lock_guard lock(m_mutex);
        if (m_idle.empty())
            return std::make_unique<ATOM_EQUATIONS>(m_places);
        std::unique_ptr<ATOM_EQUATIONS> equations = std::move(m_idle.back());
        m_idle.pop_back();
        return equations;
    }

    void give_back(std::unique_ptr<ATOM_EQUATIONS> equations)
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(equations));
    }

    // The parts of a design are much alike: each is given room for the longest part made before and some more, so
    // that a text is seldom moved as it grows.
    void make_room_for(std::size_t made)
    {
        const std::size_t room = made + made / k_spare_room_share;
        std::size_t before = m_room.load(std::memory_order_relaxed);
        while (before < room && !m_room.compare_exchange_weak(before, room, std::memory_order_relaxed)) {
        }
    }

    static constexpr std::size_t k_spare_room_share = 8;

    const std::span<const CDB_ATOM_NODE* const> m_atoms;
    const PLACES* const m_places;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<ATOM_EQUATIONS>> m_idle;
    std::atomic<std::size_t> m_room{0}; // of the next part's text
};

// Threads may name the atoms' places where the die asks nothing new of itself: a die that has not made every element
// may make one as it is asked, which only its own thread may do.
int threads_for(std::size_t atoms)
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const bool may_name_places_beside =
        !device || !device->get_die_info() || device->get_die_info()->has_every_element_made();
    return atoms >= k_least_atoms_made_beside && may_name_places_beside ? k_threads : 0;
}

} // namespace

std::string cut_write_equation_files(const CMP_FACADE* facade, bool after_fitting)
{
    const CDB_ATOM_NETLIST& netlist = facade->get_chip_entry()->get_atom_netlist()->nodes();
    const std::vector<const CDB_ATOM_NODE*> atoms(netlist.begin(), netlist.end());
    // Every atom's place is named, read in the atoms' order from the netlist's table, which the post-fit checks have
    // mostly read already.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    std::optional<PLACES> places;
    if (device && device->get_die_info())
        places.emplace(*device->get_translator(),
                       cdb_get_atom_locations(*facade->get_chip_entry()->get_atom_netlist(), *device));
    // The file is written in parts of some atoms each, as the equations of a large design are hundreds of megabytes.
    // Threads make the parts ahead of this one, which writes them in their order; nothing edits the netlist, its names
    // or the die meanwhile.
    EQUATION_PARTS texts(atoms, places ? &*places : nullptr);
    const int count = texts.count();
    GEN_PARTS_AHEAD<std::string> made(count, threads_for(atoms.size()), k_parts_ahead,
                                      [&texts](int number) { return texts.make(number); });
    int taken = 0;
    const DBM_OUTPUT_PARTS parts = [&](std::string& part) {
        if (taken < count)
            part = made.take(taken++);
        return taken < count;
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
