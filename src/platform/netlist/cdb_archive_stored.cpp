// A chip database read in part, without making its netlist: the entry's fields and the places, the shapes or the
// records of the netlist's atoms, each atom read into room that every record of its type reuses; and the part of a
// stored netlist that some of its atoms make, written from its records' bytes.
#include "platform/netlist/cdb_archive_records.h"
#include "platform/netlist/cdb_stored_places.h"
#include "platform/persist/pdb_streamed_file.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The name id of an atom or a terminal without a name.
constexpr HDB_NAME_ID k_no_name = 0;

// A chip database's records where they lie in its contents. The atoms' inputs and outputs are numbered in the order
// of the file, as the fan-outs refer to the inputs.
struct CDB_STORED_RECORDS::STORE {
    // Where an atom's record lies, and where its terminals' names and its outputs begin among all of them.
    struct RECORD {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::uint32_t first_name = 0;
        std::uint32_t first_input = 0;
        std::uint32_t first_output = 0;
    };

    explicit STORE(PDB_CONTENTS read) : contents(std::move(read)) {}

    std::string_view bytes(std::size_t begin, std::size_t end) const
    {
        return contents.view().substr(begin, end - begin);
    }
    std::uint32_t input_count(std::size_t atom) const
    {
        return records[atom + 1].first_input - records[atom].first_input;
    }

    PDB_CONTENTS contents;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    bool has_netlist = false;
    std::size_t head_end = 0; // of the entry's fields and the netlist's, before the count of its atoms
    std::vector<ATOM> atoms;
    std::vector<RECORD> records;        // one after the last atom's, where the last ends
    std::vector<HDB_NAME_ID> names;     // of each atom, then of its inputs and of its outputs
    std::vector<std::uint32_t> fanouts; // where each output's fan-outs begin, one after the last output's
    std::vector<POSITION> fanout_inputs;
    std::vector<std::int32_t> atom_of_input;
};

// Each atom's record goes into one atom of its type and one input and output of that atom, which every record of
// the type reuses: an atom's fields and terminals are checked as they are in a whole read, but nothing is made of
// them that lasts beyond the record.
CDB_STORED_PLACES CDB_ARCHIVER::read_places(PDB_SEGMENT_READER& in)
{
    CDB_STORED_PLACES stored;
    stored.chip = read_fields(in);
    stored.has_netlist = read_value<bool>(in);
    if (!stored.has_netlist)
        return stored;
    const std::int32_t count = read_netlist_fields(in);
    stored.places.reserve(bounded_by_file<CDB_STORED_PLACE>(in, count));
    read_records(in, count, [&](const CDB_ATOM_NODE& atom, int id) {
        if (atom.is_placed()) {
            stored.places.push_back(cdb_stored_place_of(atom));
            stored.places.back().id = id;
        }
    });
    return stored;
}

// The same, keeping each atom's type, name and inputs, and then the connections between them, each input taking
// the position of the atom that drives it.
CDB_STORED_SHAPES CDB_ARCHIVER::read_shapes(PDB_SEGMENT_READER& in)
{
    CDB_STORED_SHAPES stored;
    read_fields(in);
    stored.has_netlist = read_value<bool>(in);
    if (!stored.has_netlist)
        return stored;
    const std::int32_t count = read_netlist_fields(in);
    stored.atoms.reserve(bounded_by_file<CDB_STORED_ATOM>(in, count));
    std::vector<std::int32_t> output_counts;
    output_counts.reserve(bounded_by_file<std::int32_t>(in, count));
    std::int32_t outputs = 0;
    std::uint32_t first_input = 0;
    const auto add_input = [&](const TERM_KEY& key, const CDB_ATOM_ITERM&) {
        stored.inputs.push_back({static_cast<DB_INPUT_PORT_TYPE>(key.port), key.kept_index()});
    };
    const auto add_atom = [&](const CDB_ATOM_NODE& atom, int) {
        const auto input_count = static_cast<std::uint32_t>(stored.inputs.size() - first_input);
        stored.atoms.push_back({atom.get_atom_type(), atom.m_name_id, first_input, input_count});
        first_input += input_count;
        output_counts.push_back(std::exchange(outputs, 0));
    };
    read_records(in, count, add_atom, add_input, [&](const TERM_KEY&, const CDB_ATOM_OTERM&) { ++outputs; });
    std::vector<POSITION> room;
    for (std::size_t atom = 0; atom < stored.atoms.size(); ++atom) {
        for (std::int32_t output = output_counts[atom]; output > 0; --output) {
            for (const POSITION input : read_positions(in, room)) {
                pdb_require(input >= 0 && input < std::ssize(stored.inputs),
                            "it refers to something that it does not hold");
                std::int32_t& source = stored.inputs[input].source;
                pdb_require(source < 0, "an input has two drivers");
                source = static_cast<std::int32_t>(atom);
            }
        }
    }
    return stored;
}

// The records as they lie in the contents, read as read_shapes reads them, with the names of each atom and its
// terminals and, for an atom without a name of its own, the name of the output that the netlist would prefer.
void CDB_ARCHIVER::read_stored_records(PDB_SEGMENT_READER& in, CDB_STORED_RECORDS::STORE& stored)
{
    const auto offset = [&] { return stored.contents.view().size() - in.get_bytes_left(); };
    stored.chip = read_fields(in);
    stored.has_netlist = read_value<bool>(in);
    if (!stored.has_netlist) {
        stored.head_end = offset();
        return;
    }
    decltype(CDB_ATOM_NETLIST::m_id_bound) id_bound{};
    decltype(CDB_ATOM_NETLIST::m_bool_data) bool_data;
    decltype(CDB_ATOM_NETLIST::m_created_from) created_from;
    in(id_bound, bool_data, created_from);
    stored.head_end = offset();
    const std::int32_t count = read_count(in);
    stored.atoms.reserve(bounded_by_file<CDB_STORED_RECORDS::ATOM>(in, count));
    stored.records.reserve(bounded_by_file<CDB_STORED_RECORDS::STORE::RECORD>(in, count) + 1);
    // The outputs of an atom without a name, ranked as the netlist ranks them once their fan-outs are known.
    struct UNNAMED {
        std::size_t atom;
        std::vector<std::ptrdiff_t> ranks;
    };
    std::vector<UNNAMED> unnamed;
    std::vector<std::ptrdiff_t> ranks;
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    stored.records.push_back({.begin = offset()});
    const auto add_input = [&](const TERM_KEY&, const CDB_ATOM_ITERM& input) {
        stored.names.push_back(input.get_instance_name_id());
        ++inputs;
    };
    // The atom's own fields, its name among them, are read before its terminals, so only the outputs of an atom
    // without a name are ranked.
    const auto add_output = [&](const TERM_KEY& key, const CDB_ATOM_OTERM& output) {
        stored.names.push_back(output.get_instance_name_id());
        ++outputs;
        const CDB_ATOM_NODE& atom = *m_last_room->atom;
        if (atom.m_name_id != k_no_name)
            return;
        const CDB_ATOM_TYPE_INFO& type = *atom.m_type;
        const WYS_PORT* port = type.find_port(static_cast<DB_OUTPUT_PORT_TYPE>(key.port));
        ranks.push_back(port ? port - type.ports.data() : std::ssize(type.ports));
    };
    const auto add_atom = [&](const CDB_ATOM_NODE& atom, int id) {
        CDB_STORED_RECORDS::STORE::RECORD& record = stored.records.back();
        stored.names[record.first_name] = atom.m_name_id;
        stored.atoms.push_back({id, atom.m_name_id});
        if (!ranks.empty()) {
            unnamed.push_back({stored.atoms.size() - 1, ranks});
            ranks.clear();
        }
        record.end = offset();
        stored.records.push_back({.begin = record.end,
                                  .first_name = static_cast<std::uint32_t>(stored.names.size()),
                                  .first_input = inputs,
                                  .first_output = outputs});
        stored.names.push_back(k_no_name);
    };
    stored.names.push_back(k_no_name);
    read_records(in, count, add_atom, add_input, add_output);
    stored.names.pop_back();

    stored.atom_of_input.resize(inputs);
    for (std::size_t atom = 0; atom < stored.atoms.size(); ++atom)
        std::fill_n(stored.atom_of_input.begin() + stored.records[atom].first_input, stored.input_count(atom),
                    static_cast<std::int32_t>(atom));
    std::vector<bool> driven(inputs);
    std::vector<POSITION> room;
    stored.fanouts.reserve(outputs + std::size_t{1});
    stored.fanout_inputs.reserve(inputs); // each input has one driver at most
    for (std::uint32_t output = 0; output < outputs; ++output) {
        stored.fanouts.push_back(static_cast<std::uint32_t>(stored.fanout_inputs.size()));
        for (const POSITION input : read_positions(in, room)) {
            pdb_require(input >= 0 && input < static_cast<POSITION>(inputs),
                        "it refers to something that it does not hold");
            pdb_require(!driven[input], "an input has two drivers");
            driven[input] = true;
            stored.fanout_inputs.push_back(input);
        }
    }
    stored.fanouts.push_back(static_cast<std::uint32_t>(stored.fanout_inputs.size()));

    // The output that the netlist prefers has fan-outs before one that has none, and then its port comes first
    // among its type's; of equals, the first.
    for (const UNNAMED& atom : unnamed) {
        const std::uint32_t first = stored.records[atom.atom].first_output;
        const auto rank = [&](std::size_t output) {
            const bool has_fanout = stored.fanouts[first + output + 1] != stored.fanouts[first + output];
            return std::pair(!has_fanout, atom.ranks[output]);
        };
        std::size_t preferred = 0;
        for (std::size_t output = 1; output < atom.ranks.size(); ++output)
            if (rank(output) < rank(preferred))
                preferred = output;
        const std::size_t names = stored.records[atom.atom].first_name + 1 + stored.input_count(atom.atom);
        stored.atoms[atom.atom].name_id = stored.names[names + preferred];
    }
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> CDB_ARCHIVER::read_chip_and_records(PDB_SEGMENT_READER& in,
                                                                       CDB_STORED_RECORDS::STORE& stored, bool* is_kept)
{
    m_marks.emplace();
    m_marks->contents_size = stored.contents.view().size();
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip = read_chip(in);
    *is_kept = keep_records(*chip, stored);
    m_marks.reset();
    return chip;
}

// The records that read_stored_records() reads, from the netlist that a whole read of the same contents made and
// the marks that it left: the atoms and their terminals lie in the netlist in the order of the file.
bool CDB_ARCHIVER::keep_records(const CDB_CHIP_DB_ENTRY& chip, CDB_STORED_RECORDS::STORE& stored)
{
    if (!chip.get_atom_netlist() || m_is_reordered)
        return false;
    RECORD_MARKS& marks = *m_marks;
    PDB_SEGMENT_READER head(stored.contents.view());
    stored.chip = read_fields(head);
    stored.has_netlist = true;
    stored.head_end = marks.head_end;
    stored.atoms.reserve(m_atoms.size());
    stored.records.reserve(m_atoms.size() + 1);
    stored.names.reserve(m_atoms.size() + m_inputs.size() + marks.fanouts.size() - 1);
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    for (std::size_t position = 0; position < m_atoms.size(); ++position) {
        const CDB_ATOM_NODE& atom = *m_atoms[position];
        stored.records.push_back({.begin = marks.atom_begins[position],
                                  .end = marks.atom_begins[position + 1],
                                  .first_name = static_cast<std::uint32_t>(stored.names.size()),
                                  .first_input = inputs,
                                  .first_output = outputs});
        stored.names.push_back(atom.m_name_id);
        for (const CDB_ATOM_ITERM* input : atom.iterms())
            stored.names.push_back(input->get_instance_name_id());
        for (const CDB_ATOM_OTERM* output : atom.oterms())
            stored.names.push_back(output->get_instance_name_id());
        inputs += static_cast<std::uint32_t>(atom.m_inputs.size());
        outputs += static_cast<std::uint32_t>(atom.m_outputs.size());
        stored.atoms.push_back({atom.m_id, atom.m_name_id});
    }
    stored.records.push_back({.begin = marks.atom_begins.back(),
                              .first_name = static_cast<std::uint32_t>(stored.names.size()),
                              .first_input = inputs,
                              .first_output = outputs});
    stored.atom_of_input.resize(inputs);
    for (std::size_t atom = 0; atom < stored.atoms.size(); ++atom)
        std::fill_n(stored.atom_of_input.begin() + stored.records[atom].first_input, stored.input_count(atom),
                    static_cast<std::int32_t>(atom));
    stored.fanouts = std::move(marks.fanouts);
    stored.fanout_inputs = std::move(marks.fanout_inputs);

    // An atom without a name is known by its preferred output's, chosen as read_stored_records() chooses it.
    for (std::size_t position = 0; position < m_atoms.size(); ++position) {
        const CDB_ATOM_NODE& atom = *m_atoms[position];
        if (atom.m_name_id != k_no_name || atom.m_outputs.empty())
            continue;
        const CDB_ATOM_TYPE_INFO& type = *atom.m_type;
        const std::uint32_t first = stored.records[position].first_output;
        const auto rank = [&](std::size_t output) {
            const bool has_fanout = stored.fanouts[first + output + 1] != stored.fanouts[first + output];
            const WYS_PORT* port = type.find_port(atom.m_outputs[output]->get_port_type());
            return std::pair(!has_fanout, port ? port - type.ports.data() : std::ssize(type.ports));
        };
        std::size_t preferred = 0;
        for (std::size_t output = 1; output < atom.m_outputs.size(); ++output)
            if (rank(output) < rank(preferred))
                preferred = output;
        const std::size_t names = stored.records[position].first_name + 1 + stored.input_count(position);
        stored.atoms[position].name_id = stored.names[names + preferred];
    }
    return true;
}

namespace {

// The fan-outs of a part of a stored netlist, made of the atoms at some positions of it, which rise, as the part's
// file holds them: output by output in the order of the part, each the positions among the part's inputs of the
// inputs that it drives within the part. The inputs of each atom are numbered on from those of the atoms of the part
// before it.
class STORED_PART_FANOUTS {
public:
    STORED_PART_FANOUTS(const CDB_STORED_RECORDS::STORE& stored, std::span<const std::int32_t> atoms)
        : m_stored(stored), m_atoms(atoms), m_first_input(stored.atoms.size(), k_nowhere)
    {
        POSITION inputs = 0;
        for (const std::int32_t atom : atoms) {
            m_first_input[atom] = inputs;
            inputs += static_cast<POSITION>(stored.input_count(atom));
        }
    }

    // `take` sees each output's list in turn; the walk ends where it returns false, and then returns false too.
    template <class TAKE>
    bool each(const TAKE& take)
    {
        for (const std::int32_t atom : m_atoms)
            for (std::uint32_t output = m_stored.records[atom].first_output;
                 output < m_stored.records[atom + 1].first_output; ++output)
                if (!take(std::span<const POSITION>(positions_of(output))))
                    return false;
        return true;
    }

private:
    const std::vector<POSITION>& positions_of(std::uint32_t output)
    {
        m_positions.clear();
        for (std::uint32_t fanout = m_stored.fanouts[output]; fanout < m_stored.fanouts[output + 1]; ++fanout) {
            const POSITION input = m_stored.fanout_inputs[fanout];
            const std::int32_t load = m_stored.atom_of_input[input];
            if (m_first_input[load] != k_nowhere)
                m_positions.push_back(m_first_input[load] + input -
                                      static_cast<POSITION>(m_stored.records[load].first_input));
        }
        return m_positions;
    }

    const CDB_STORED_RECORDS::STORE& m_stored;
    std::span<const std::int32_t> m_atoms;
    std::vector<POSITION> m_first_input; // of each atom of the stored netlist, k_nowhere for one not in the part
    std::vector<POSITION> m_positions;   // room for the list of one output
};

} // namespace

// The part of the stored netlist that the atoms at these positions make, as write_part writes it.
void CDB_ARCHIVER::write_stored_part(PDB_SEGMENT_WRITER& out, const CDB_STORED_RECORDS::STORE& stored,
                                     std::span<const std::int32_t> atoms)
{
    out.saveBinary(stored.contents.view().data(), stored.head_end);
    if (stored.has_netlist) {
        transfer(out, static_cast<std::int32_t>(atoms.size()));
        for (const std::int32_t atom : atoms) {
            const std::string_view record = stored.bytes(stored.records[atom].begin, stored.records[atom].end);
            out.saveBinary(record.data(), record.size());
        }
        STORED_PART_FANOUTS(stored, atoms).each([&](std::span<const POSITION> positions) {
            write_positions(out, positions);
            return true;
        });
    }
    write_routing(out, CDB_RE_NETLIST());
}

// Whether the contents hold, as far as read_shapes() reads, what write_stored_part() writes of the same atoms but
// for their ids: the same count of atoms, each record of the same bytes but for the id, and the same fan-outs. The
// entry's fields and the ids are read with read_shapes()' checks; the rest of the contents is left unread from the
// first difference on.
bool CDB_ARCHIVER::holds_stored_part(PDB_SEGMENT_READER& in, const CDB_STORED_RECORDS::STORE& stored,
                                     std::span<const std::int32_t> atoms)
{
    read_fields(in);
    if (!read_value<bool>(in) || !stored.has_netlist || read_netlist_fields(in) != std::ssize(atoms))
        return false;
    CDB_ID_SET ids;
    std::vector<char> room; // of the bytes of a record, which only grows
    const auto holds_next = [&](std::string_view bytes) {
        if (bytes.size() > room.size())
            room.resize(bytes.size());
        in.loadBinary(room.data(), bytes.size());
        return std::memcmp(room.data(), bytes.data(), bytes.size()) == 0;
    };
    // Each record begins with the atom's type and then its id, as write_atom() writes them.
    constexpr std::size_t k_id_end = sizeof(CDB_ATOM_TYPE) + sizeof(int);
    for (const std::int32_t atom : atoms) {
        const std::string_view record = stored.bytes(stored.records[atom].begin, stored.records[atom].end);
        INTERNAL_ASSERT(record.size() >= k_id_end);
        CDB_ATOM_TYPE type{};
        std::memcpy(&type, record.data(), sizeof type);
        if (read_value<CDB_ATOM_TYPE>(in) != type)
            return false;
        check_id(read_value<int>(in), ids);
        if (!holds_next(record.substr(k_id_end)))
            return false;
    }
    std::vector<POSITION> room_of_positions;
    return STORED_PART_FANOUTS(stored, atoms).each([&](std::span<const POSITION> positions) {
        return std::ranges::equal(read_positions(in, room_of_positions), positions);
    });
}

// The netlist's own fields, which a read of its atoms' records alone passes over; the count of its atoms.
std::int32_t CDB_ARCHIVER::read_netlist_fields(PDB_SEGMENT_READER& in)
{
    decltype(CDB_ATOM_NETLIST::m_id_bound) id_bound{};
    decltype(CDB_ATOM_NETLIST::m_bool_data) bool_data;
    decltype(CDB_ATOM_NETLIST::m_created_from) created_from;
    in(id_bound, bool_data, created_from);
    return read_count(in);
}

// Reads the records of `count` atoms, each into the room of its type, and hands each atom, with its id, to `take`
// once its terminals are read; `each_input` and `each_output` see every terminal with its key once its fields are
// read.
template <class TAKE, class EACH_INPUT, class EACH_OUTPUT>
void CDB_ARCHIVER::read_records(PDB_SEGMENT_READER& in, std::int32_t count, const TAKE& take,
                                const EACH_INPUT& each_input, const EACH_OUTPUT& each_output)
{
    CDB_ID_SET ids;
    for (int left = count; left > 0; --left) {
        const CDB_ATOM_TYPE_INFO& type = read_type(in);
        const int id = read_value<int>(in);
        check_id(id, ids);
        RECORD_ROOM& room = room_for(type);
        CDB_ATOM_NODE& atom = *room.atom;
        transfer_fields(in, atom);
        read_terminals(
            in, atom, [&](const TERM_KEY&) -> CDB_ATOM_ITERM& { return *room.input; },
            [&](const TERM_KEY&) -> CDB_ATOM_OTERM& { return *room.output; }, each_input, each_output);
        take(atom, id);
    }
}

// A netlist's atoms are of a few types, and most follow one of the same type.
CDB_ARCHIVER::RECORD_ROOM& CDB_ARCHIVER::room_for(const CDB_ATOM_TYPE_INFO& type)
{
    if (m_last_room && m_last_room->atom->m_type == &type)
        return *m_last_room;
    auto room = std::ranges::find(m_rooms, &type, [](const RECORD_ROOM& room) { return room.atom->m_type; });
    if (room == m_rooms.end()) {
        std::unique_ptr<CDB_ATOM_NODE> atom = CDB_ATOM_NODE::create_with_id(type, 0);
        auto input = std::unique_ptr<CDB_ATOM_ITERM>(new CDB_ATOM_ITERM(atom.get(), 0, 0, {}));
        auto output = std::unique_ptr<CDB_ATOM_OTERM>(new CDB_ATOM_OTERM(atom.get(), 0, 0, {}));
        m_rooms.push_back({std::move(atom), std::move(input), std::move(output)});
        room = std::prev(m_rooms.end());
    }
    m_last_room = &*room;
    return *room;
}

CDB_STORED_PLACE cdb_stored_place_of(const CDB_ATOM_NODE& atom)
{
    INTERNAL_ASSERT(atom.is_placed());
    return {atom.get_id(),
            atom.get_atom_type(),
            atom.get_instance_name_id(),
            atom.get_location_element(),
            atom.get_location_index(),
            atom.bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom.test_bit(CDB_ATOM_BITS_POST_FIT)};
}

CDB_STORED_PLACES cdb_stored_places_of(std::unique_ptr<CDB_CHIP_DB_ENTRY> chip)
{
    CDB_STORED_PLACES stored;
    const CDB_ATOM_NETLIST* netlist = chip ? chip->get_atom_netlist() : nullptr;
    stored.has_netlist = netlist != nullptr;
    if (netlist)
        for (const CDB_ATOM_NODE* atom : netlist->nodes())
            if (atom->is_placed())
                stored.places.push_back(cdb_stored_place_of(*atom));
    stored.chip = std::move(chip);
    return stored;
}

CDB_STORED_PLACES::CDB_STORED_PLACES() = default;
CDB_STORED_PLACES::CDB_STORED_PLACES(CDB_STORED_PLACES&&) noexcept = default;
CDB_STORED_PLACES& CDB_STORED_PLACES::operator=(CDB_STORED_PLACES&&) noexcept = default;
CDB_STORED_PLACES::~CDB_STORED_PLACES() = default;

namespace {

// A read of the chip database's contents as far as `read` goes: the rest is left unread.
template <class READ>
auto read_chip_in_part(const std::string& path, const READ& read)
{
    const PDB_CONTENTS contents = pdb_read_contents(path, k_chip_segment);
    try {
        PDB_SEGMENT_READER in(contents.view());
        CDB_ARCHIVER archiver;
        return read(archiver, in);
    } catch (const cereal::Exception& failure) {
        pdb_throw_damaged(path, failure.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
}

// The positions of a part's atoms rise, each that of an atom of the netlist.
void assert_is_part(std::span<const std::int32_t> atoms, std::size_t atom_count)
{
    INTERNAL_ASSERT(std::ranges::is_sorted(atoms) && std::ranges::adjacent_find(atoms) == atoms.end());
    INTERNAL_ASSERT(atoms.empty() || (atoms.front() >= 0 && atoms.back() < static_cast<std::int64_t>(atom_count)));
}

} // namespace

CDB_STORED_PLACES cdb_load_chip_places(const std::string& path)
{
    return read_chip_in_part(path,
                             [](CDB_ARCHIVER& archiver, PDB_SEGMENT_READER& in) { return archiver.read_places(in); });
}

CDB_STORED_SHAPES cdb_load_chip_shapes(const std::string& path)
{
    return read_chip_in_part(path,
                             [](CDB_ARCHIVER& archiver, PDB_SEGMENT_READER& in) { return archiver.read_shapes(in); });
}

CDB_STORED_RECORDS::CDB_STORED_RECORDS(std::unique_ptr<STORE> store) : m_store(std::move(store)) {}
CDB_STORED_RECORDS::CDB_STORED_RECORDS(CDB_STORED_RECORDS&&) noexcept = default;
CDB_STORED_RECORDS& CDB_STORED_RECORDS::operator=(CDB_STORED_RECORDS&&) noexcept = default;
CDB_STORED_RECORDS::~CDB_STORED_RECORDS() = default;

const CDB_CHIP_DB_ENTRY& CDB_STORED_RECORDS::get_chip() const
{
    return *m_store->chip;
}

bool CDB_STORED_RECORDS::has_netlist() const
{
    return m_store->has_netlist;
}

const std::vector<CDB_STORED_RECORDS::ATOM>& CDB_STORED_RECORDS::get_atoms() const
{
    return m_store->atoms;
}

std::span<const HDB_NAME_ID> CDB_STORED_RECORDS::get_name_ids(std::size_t atom) const
{
    const std::uint32_t first = m_store->records.at(atom).first_name;
    return std::span(m_store->names).subspan(first, m_store->records.at(atom + 1).first_name - first);
}

PDB_SEALED_SEGMENT CDB_STORED_RECORDS::seal_part(std::span<const std::int32_t> atoms, std::size_t room) const
{
    assert_is_part(atoms, m_store->atoms.size());
    return PDB_SEALED_SEGMENT(
        k_chip_segment, [&](PDB_SEGMENT_WRITER& out) { CDB_ARCHIVER().write_stored_part(out, *m_store, atoms); }, room);
}

bool CDB_STORED_RECORDS::holds_part(const std::string& path, std::span<const std::int32_t> atoms) const
{
    assert_is_part(atoms, m_store->atoms.size());
    return read_chip_in_part(path, [&](CDB_ARCHIVER& archiver, PDB_SEGMENT_READER& in) {
        return archiver.holds_stored_part(in, *m_store, atoms);
    });
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> cdb_load_chip_and_records(const std::string& path,
                                                             std::optional<CDB_STORED_RECORDS>* records)
{
    records->reset();
    auto store = std::make_unique<CDB_STORED_RECORDS::STORE>(pdb_read_contents(path, k_chip_segment));
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    bool is_kept = false;
    try {
        PDB_SEGMENT_READER in(store->contents.view());
        chip = CDB_ARCHIVER().read_chip_and_records(in, *store, &is_kept);
        pdb_require(in.is_at_end(), "data follow its contents");
    } catch (const cereal::Exception& failure) {
        pdb_throw_damaged(path, failure.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
    if (is_kept)
        records->emplace(std::move(store));
    return chip;
}

CDB_STORED_RECORDS cdb_load_chip_records(const std::string& path)
{
    auto store = std::make_unique<CDB_STORED_RECORDS::STORE>(pdb_read_contents(path, k_chip_segment));
    try {
        PDB_SEGMENT_READER in(store->contents.view());
        CDB_ARCHIVER().read_stored_records(in, *store);
    } catch (const cereal::Exception& failure) {
        pdb_throw_damaged(path, failure.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
    return CDB_STORED_RECORDS(std::move(store));
}
