// The database form of a set of constraints.
#include "platform/route_constraints/rcf_db_manager.h"

#include "platform/base/file_system.h"
#include "platform/base/flat_map.h"
#include "platform/base/internal_error.h"
#include "platform/base/parts_ahead.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_segment.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/route_constraints/rcf_net_walk.h"

#include <cereal/types/common.hpp>
#include <cereal/types/memory.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <latch>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Version 1: nets with their steps and choices, and the placement records.
constexpr PDB_SEGMENT_INFO k_segment{"routing constraints", ".rcfdb", 1};
// A placement record in the file is its place and its name's count at the least.
constexpr std::size_t k_least_placement_record_bytes = sizeof(DEV_GLOBAL_ID) + sizeof(std::uint64_t);

// The set that the process wrote last with save_pdb_and_keep, and its file. Any other write or removal of the file lets
// it go, and so does a file that has changed since, or another put in its place.
struct KEPT_SET {
    std::string path;
    FIO_FILE_IDENTITY stamp;
    std::unique_ptr<RCF_INTERFACE_WRAPPER> set;

    void forget(const std::string& of_path)
    {
        if (of_path == path)
            *this = {};
    }
    bool holds(const std::string& of_path) const { return set && of_path == path; }
    std::unique_ptr<RCF_INTERFACE_WRAPPER> take(const std::string& of_path)
    {
        if (!set || of_path != path)
            return nullptr;
        const std::optional<FIO_FILE_IDENTITY> now = FIO_FILE_SYSTEM::get_identity(path);
        const bool is_unchanged = now && *now == stamp;
        KEPT_SET taken = std::exchange(*this, {});
        return is_unchanged ? std::move(taken.set) : nullptr;
    }
};

KEPT_SET& kept_set()
{
    static KEPT_SET s_kept;
    return s_kept;
}

// The read that start_early() began, until start() takes it or forget_kept() lets it go.
std::unique_ptr<RCF_DB_READ_AHEAD>& early_read()
{
    static std::unique_ptr<RCF_DB_READ_AHEAD> s_read;
    return s_read;
}

} // namespace

namespace {

// The read of a set's database, net by net: the contents, and the set's arena, where the destinations of the choices
// read take their room. A read ahead of a filter pass finds whether each net stands as a rebuild would leave it, as
// the pass would find it on its own thread (RCF_INTERFACE_SIGNAL_CONSTRAINT::find_whether_as_rebuilt).
struct SET_READER {
    PDB_SEGMENT_READER& contents;
    bool finds_nets_as_rebuilt = false;
    std::pmr::memory_resource* arena = nullptr;
};

} // namespace

// A set of a whole design's kept routing is read and written at every recompile, so a choice's fields of a fixed size
// are read together, with one check against the end of the contents, its names are copied as they lie there, and each
// field is written straight into the database's buffer. The bytes are those that the archive gives each field in turn.
template <class ARCHIVE>
void serialize(ARCHIVE& archive, RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice)
{
    if constexpr (std::is_same_v<ARCHIVE, SET_READER>) {
        // A choice of an element gives no field of a destination, which then takes no room.
        PDB_SEGMENT_READER& contents = archive.contents;
        bool is_destination = false;
        contents.load_fixed(choice.m_element, choice.m_values, choice.m_resource, is_destination);
        const std::string_view instance_name = contents.load_text();
        const std::string_view port_name = contents.load_text();
        int port_index = -1;
        contents.load_fixed(port_index);
        choice.take_destination_fields(instance_name, port_name, port_index, is_destination, archive.arena);
    } else if constexpr (std::is_same_v<ARCHIVE, PDB_SEGMENT_WRITER>) {
        // A choice of an element, most of a route, has empty texts: its fields go to the buffer together.
        if (!choice.m_destination) {
            constexpr std::uint64_t k_no_text = 0;
            constexpr int k_no_port = -1;
            archive.save_fixed(choice.m_element, choice.m_values, choice.m_resource, false, k_no_text, k_no_text,
                               k_no_port);
            return;
        }
        const auto& destination = *choice.m_destination;
        archive.save_fixed(choice.m_element, choice.m_values, choice.m_resource, destination.is_destination());
        archive.save_text(destination.instance_name());
        archive.save_text(destination.port_name());
        archive.save_fixed(destination.port_index());
    } else {
        const auto& fields = choice.destination_fields();
        std::string instance_name(fields.instance_name());
        std::string port_name(fields.port_name());
        int port_index = fields.port_index();
        bool is_destination = fields.is_destination();
        archive(choice.m_element, choice.m_values, choice.m_resource, is_destination, instance_name, port_name,
                port_index);
        if constexpr (ARCHIVE::is_loading::value)
            choice.take_destination_fields(instance_name, port_name, port_index, is_destination, nullptr);
    }
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, RCF_CHOICE_LIST& choices)
{
    std::uint32_t count = static_cast<std::uint32_t>(choices.size());
    if constexpr (ARCHIVE::is_loading::value) {
        archive(count);
        // A step that is read is new, and its list empty.
        if (!choices.empty())
            choices = {};
        for (std::uint32_t choice = 0; choice < count; ++choice)
            serialize(archive, choices.emplace_back());
    } else {
        archive(count);
        for (RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice : choices)
            archive(choice);
    }
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step)
{
    // As a choice's, the fixed fields and the count of the choices, which follow them as the list writes them, are
    // read together and written together. A step that is read is new, and its list empty.
    if constexpr (std::is_same_v<ARCHIVE, SET_READER>) {
        std::uint32_t count = 0;
        archive.contents.load_fixed(step.m_id, step.m_source_step, step.m_flags, step.m_line, count);
        for (std::uint32_t choice = 0; choice < count; ++choice)
            serialize(archive, step.m_choices.emplace_back());
    } else if constexpr (std::is_same_v<ARCHIVE, PDB_SEGMENT_WRITER>) {
        archive.save_fixed(step.m_id, step.m_source_step, step.m_flags, step.m_line,
                           static_cast<std::uint32_t>(step.m_choices.size()));
        for (RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice : step.m_choices)
            serialize(archive, choice);
    } else {
        archive(step.m_id, step.m_source_step, step.m_flags, step.m_line);
        archive(step.m_choices);
    }
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, RCF_INTERFACE_SIGNAL_CONSTRAINT& signal)
{
    // The steps go as a vector of them goes, its count and then each step, without a call of the archive for each.
    if constexpr (std::is_same_v<ARCHIVE, SET_READER>) {
        PDB_SEGMENT_READER& contents = archive.contents;
        signal.m_name = contents.load_text();
        contents.load_fixed(signal.m_line);
        // Most nets of a stored routing were made in memory, and have no file.
        if (const std::string_view file_name = contents.load_text(); !file_name.empty())
            signal.m_file_name = file_name;
        // A damaged count reserves no more than the bytes left would hold, and the read fails as they run out.
        const std::uint64_t count = contents.load_count();
        signal.m_steps.reserve(contents.reservable<RCF_INTERFACE_ROUTE_CONSTRAINT_STEP>(count));
        for (std::uint64_t step = 0; step < count; ++step)
            serialize(archive, signal.m_steps.emplace_back());
    } else if constexpr (std::is_same_v<ARCHIVE, PDB_SEGMENT_WRITER>) {
        archive.save_text(signal.m_name);
        archive.save_fixed(signal.m_line);
        archive.save_text(signal.m_file_name);
        archive.save_fixed(static_cast<std::uint64_t>(signal.m_steps.size()));
        for (RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step : signal.m_steps)
            serialize(archive, step);
    } else {
        archive(signal.m_name, signal.m_line, signal.m_file_name, signal.m_steps);
    }
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, RCF_PLACEMENT_RECORD& record)
{
    archive(record.gid, record.instance_name);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, RCF_INTERFACE_WRAPPER& wrapper)
{
    if constexpr (std::is_same_v<ARCHIVE, PDB_SEGMENT_READER>) {
        SET_READER reader{archive};
        serialize(reader, wrapper);
    } else if constexpr (std::is_same_v<ARCHIVE, SET_READER>) {
        // The nets as the archive reads a vector of owned pointers: its count, then for each a mark of whether it is
        // there and the net. Each net, its steps and its destinations take their room from the set's arena.
        PDB_SEGMENT_READER& contents = archive.contents;
        archive.arena = wrapper.add_arena();
        const std::uint64_t count = contents.load_count();
        wrapper.m_read_source.reset(); // until the reader names the database
        wrapper.m_signals.clear();
        wrapper.m_signals.reserve(contents.template reservable<RCF_OWNED_SIGNAL>(count));
        for (std::uint64_t net = 0; net < count; ++net) {
            std::uint8_t is_there = 0;
            contents.load_fixed(is_there);
            RCF_OWNED_SIGNAL& signal = wrapper.m_signals.emplace_back();
            if (!is_there)
                continue;
            void* room = archive.arena->allocate(sizeof(RCF_INTERFACE_SIGNAL_CONSTRAINT),
                                                 alignof(RCF_INTERFACE_SIGNAL_CONSTRAINT));
            signal =
                RCF_OWNED_SIGNAL(new (room) RCF_INTERFACE_SIGNAL_CONSTRAINT(archive.arena), RCF_SIGNAL_RELEASE(true));
            serialize(archive, *signal);
            signal->m_read_place = static_cast<std::size_t>(net);
            if (archive.finds_nets_as_rebuilt)
                signal->find_whether_as_rebuilt();
        }
        // The placement records as the archive reads a vector of them, its count and then each record's place and
        // name. Each is checked as it is read, and kept as it lies until the set is asked about the records.
        const std::uint64_t records = contents.load_count();
        wrapper.begin_read_placements(contents.reservable_for_records(records, k_least_placement_record_bytes),
                                      contents.get_bytes_left());
        for (std::uint64_t record = 0; record < records; ++record) {
            DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
            contents.load_fixed(gid);
            wrapper.add_read_placement(gid, contents.load_text());
        }
        wrapper.m_file_name = contents.load_text();
    } else {
        if constexpr (ARCHIVE::is_loading::value) {
            wrapper.m_read_source.reset();
            wrapper.forget_read_placements();
        } else {
            wrapper.read_placements();
        }
        archive(wrapper.m_signals, wrapper.m_placements, wrapper.m_file_name);
    }
}

namespace {

// A pointer through which a net is written as the set writes its own.
struct NOT_OWNED {
    template <class T>
    void operator()(const T*) const
    {}
};

bool save_set(const std::string& path, const RCF_INTERFACE_WRAPPER* wrapper, FIO_DURABILITY durability)
{
    INTERNAL_ASSERT(wrapper);
    kept_set().forget(path);
    // In parts as they come, like every large database: the routing of every net of a fit is stored at the end of
    // the fit, beside all that the fit still holds.
    return pdb_try([&] {
        pdb_write_segment(
            path, k_segment, [&](PDB_SEGMENT_WRITER& writer) { writer(*const_cast<RCF_INTERFACE_WRAPPER*>(wrapper)); },
            durability);
    });
}

} // namespace

bool RCF_DB_MANAGER::save_pdb(const std::string& base_name, const RCF_INTERFACE_WRAPPER* wrapper)
{
    return save_set(get_file_name(base_name), wrapper, FIO_DURABILITY::FLUSHED);
}

bool RCF_DB_MANAGER::save_scratch_pdb(const std::string& base_name, const RCF_INTERFACE_WRAPPER* wrapper)
{
    return save_set(get_file_name(base_name), wrapper, FIO_DURABILITY::LEFT_TO_SYSTEM);
}

void RCF_DB_MANAGER::write_scratch_pdb(const std::string& base_name, const RCF_INTERFACE_WRAPPER& nets_of,
                                       const RCF_PLACEMENTS_LET_GO& placements)
{
    // As serialize() writes a set: its nets as a vector of owned pointers is written, then the records and its file's
    // name. Only the set's own nets are read, as they stand.
    pdb_write_segment(
        get_file_name(base_name), k_segment,
        [&](PDB_SEGMENT_WRITER& writer) {
            const std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*> nets = nets_of.get_signal_constraints();
            writer(cereal::make_size_tag(static_cast<cereal::size_type>(nets.size())));
            for (const RCF_INTERFACE_SIGNAL_CONSTRAINT* net : nets)
                writer(std::unique_ptr<const RCF_INTERFACE_SIGNAL_CONSTRAINT, NOT_OWNED>(net));
            placements.save(writer);
            writer(nets_of.get_file_name());
        },
        FIO_DURABILITY::LEFT_TO_SYSTEM);
}

bool RCF_DB_MANAGER::save_pdb_and_keep(const std::string& base_name, std::unique_ptr<RCF_INTERFACE_WRAPPER> wrapper)
{
    if (!save_pdb(base_name, wrapper.get()))
        return false;
    const std::string path = get_file_name(base_name);
    // Without a stamp of the file written, the next load reads it.
    if (const std::optional<FIO_FILE_IDENTITY> stamp = FIO_FILE_SYSTEM::get_identity(path))
        kept_set() = {path, *stamp, std::move(wrapper)};
    return true;
}

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

// Whether two of the nets may have one name, by the hashes of their names: a set keeps one net of a name, where the
// first of them was added. The hashes are taken a part of the nets at a time, while the thread that writes behind
// writes the part before: a sort of them all after the last part was a wait at the end of the store.
class NAME_HASHES {
public:
    explicit NAME_HASHES(std::size_t nets) { m_hashes.reserve(nets); }

    void add(std::span<const std::size_t> hashes)
    {
        for (const std::size_t hash : hashes)
            m_may_repeat |= !m_hashes.try_emplace(hash, true);
        m_count += hashes.size();
    }

    bool may_repeat() const { return m_may_repeat; }
    std::size_t count() const { return m_count; }

private:
    GEN_FLAT_MAP<std::size_t, bool> m_hashes; // the hash is the key itself, which the map spreads
    std::size_t m_count = 0;
    bool m_may_repeat = false;
};

// Whether collect() takes the routing of the output: whether it drives a routing tree.
const CDB_RE_OBJECT* routed_root(const CDB_ATOM_OTERM* output)
{
    const CDB_RE_OBJECT* root = output->get_equivalent_re_oterm();
    return root && root->has_fanout() ? root : nullptr;
}

// The atoms of a netlist in its order, and the count of the outputs whose routing collect() takes.
struct ROUTED_ATOMS {
    std::vector<const CDB_ATOM_NODE*> atoms;
    std::size_t outputs = 0;
};

ROUTED_ATOMS routed_atoms(const CDB_ATOM_NETLIST& netlist)
{
    ROUTED_ATOMS routed;
    routed.atoms.reserve(static_cast<std::size_t>(netlist.size()));
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        routed.atoms.push_back(atom);
        routed.outputs += static_cast<std::size_t>(std::ranges::count_if(atom->oterms(), routed_root));
    }
    return routed;
}

// Thrown out of a write of the collected routing that would not be the set's database; the file stays as it was.
struct UNLIKE_THE_SET {};

// A net as the walk gives it, written with the bytes of the set's constraint of it. A fit's routing is millions of
// steps, so each is held as a small record rather than as a step with its choices and their texts, and the texts of a
// destination are its atom's and its port's as they are written. The steps are numbered and branched as
// RCF_INTERFACE_SIGNAL_CONSTRAINT::add_step() numbers and branches them.
class STREAMED_NET {
public:
    STREAMED_NET(const DEV_DIE_INFO& die, RCF_NET_WALKER& walker) : m_die(die), m_places(die), m_walker(walker) {}

    // Takes the net of the output anew; the room of the last net's steps is kept.
    void take(const CDB_ATOM_OTERM* output, const CDB_RE_OBJECT* root)
    {
        m_name = m_walker.net_name_of(output);
        m_steps.clear();
        m_walker.walk(root, *this);
    }
    std::string_view name() const { return m_name; }

    // What the walk hands over.
    int add_wire(DEV_GLOBAL_ID gid, int from) { return add({.gid = gid}, from); }
    void add_destination(const CDB_ATOM_ITERM* input, int from)
    {
        add({.flags = flag(STEP::IS_DESTINATION), .input = input}, from);
    }

    // cereal's save of a net, which writes it through a pointer as the set's own are written.
    void save(PDB_SEGMENT_WRITER& archive) const;

private:
    // A net of so many steps is written in pieces side by side: a clock reaches most of a design's registers, and its
    // steps, each destination with the name of its atom, were a part that every other part of a store waited for.
    static constexpr std::size_t k_steps_in_pieces = std::size_t{1} << 15;
    static constexpr std::size_t k_pieces = 4;

    struct STEP_RECORD {
        int id = 0;
        int source_step = STEP::NO_SOURCE_STEP;
        std::uint32_t flags = 0;
        DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID; // of a wire
        const CDB_ATOM_ITERM* input = nullptr;     // of a destination
        bool is_branch() const { return (flags & flag(STEP::IS_BRANCH)) != 0; }
    };

    static constexpr std::uint32_t flag(STEP::BOOL_DATA data) { return 1U << data; }

    int add(STEP_RECORD record, int from)
    {
        const int previous = static_cast<int>(m_steps.size()) - 1;
        if (from != previous) {
            // A branch is a step of its own that takes up the route at `from`.
            m_steps.push_back(
                {.id = static_cast<int>(m_steps.size()), .source_step = from, .flags = flag(STEP::IS_BRANCH)});
            if (from >= 0)
                m_steps[from].flags |= flag(STEP::IS_BRANCH_POINT);
        }
        record.id = static_cast<int>(m_steps.size());
        m_steps.push_back(record);
        return record.id;
    }

    void save_steps(PDB_SEGMENT_WRITER& archive, std::span<const STEP_RECORD> steps, RCF_NET_WALKER& namer) const;
    void save_steps_in_pieces(PDB_SEGMENT_WRITER& archive) const;
    static std::size_t room_for(std::span<const STEP_RECORD> steps);

    const DEV_DIE_INFO& m_die;
    RCF_ELEMENT_PLACES m_places;
    RCF_NET_WALKER& m_walker;
    std::string_view m_name; // the walker's, which holds it until the next net is named
    std::vector<STEP_RECORD> m_steps;
};

// The placement records of a store, as a set's add_placement_record() keeps them: one for each name, in the order in
// which the names first come, with the last place given. A record views its name where the walker keeps it, which
// outlasts the records, rather than holding a copy of its own: an atom's name is longer than a text holds in place, so
// each copy was a block of the heap to make and to free.
class PLACEMENT_RECORDS {
public:
    explicit PLACEMENT_RECORDS(std::size_t most)
    {
        m_records.reserve(most);
        m_by_name.reserve(most);
    }

    // `name` lasts as long as the records. Nearly every name is new, and is searched for once as it is added.
    void add(DEV_GLOBAL_ID gid, std::string_view name)
    {
        if (m_by_name.try_emplace(name, m_records.size())) {
            m_records.push_back({gid, name});
            return;
        }
        m_records[*m_by_name.find(name)].gid = gid;
    }

    // As the set's vector of RCF_PLACEMENT_RECORD is written: its count, then each record's place and name.
    void save(PDB_SEGMENT_WRITER& archive) const
    {
        archive.save_fixed(static_cast<std::uint64_t>(m_records.size()));
        for (const RECORD& record : m_records) {
            archive.save_fixed(record.gid);
            archive.save_text(record.instance_name);
        }
    }

private:
    struct RECORD {
        DEV_GLOBAL_ID gid;
        std::string_view instance_name;
    };
    std::vector<RECORD> m_records;
    GEN_FLAT_MAP<std::string_view, std::size_t> m_by_name;
};

// A net made in memory stands on no line of a file.
constexpr int k_no_line = 0;

// As serialize() writes a constraint, a step and a choice, field by field.
void STREAMED_NET::save(PDB_SEGMENT_WRITER& archive) const
{
    archive.save_text(m_name);
    archive.save_fixed(k_no_line);
    archive.save_text(std::string_view()); // of the file, which a net made in memory has not
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(m_steps.size())));
    if (m_steps.size() >= k_steps_in_pieces && m_die.has_every_element_made())
        save_steps_in_pieces(archive);
    else
        save_steps(archive, m_steps, m_walker);
}

// The steps of a piece lie one after the other in the file, and each is written as it would be alone: the pieces'
// bytes, one after the other, are those of the steps written in one go. Each piece names its destinations with a
// walker of its own, and the die is asked only once it has every element made, as the parts of a store are made.
void STREAMED_NET::save_steps_in_pieces(PDB_SEGMENT_WRITER& archive) const
{
    const std::size_t piece_steps = (m_steps.size() + k_pieces - 1) / k_pieces;
    const auto piece = [&](std::size_t number) {
        const std::size_t first = std::min(number * piece_steps, m_steps.size());
        return std::span(m_steps).subspan(first, std::min(piece_steps, m_steps.size() - first));
    };
    // The later pieces are written into buffers of their own, which go after the first; their threads end before
    // the buffers go, as the futures go first. Each buffer, and the part's for the whole net, takes the room that its
    // steps are known to need at once.
    archive.reserve(archive.bytes().size() + room_for(m_steps));
    std::array<PDB_SEGMENT_WRITER, k_pieces> later;
    std::vector<std::future<void>> written;
    for (std::size_t number = 1; number < k_pieces; ++number) {
        const auto save_piece = [this, &later, piece, number] {
            RCF_NET_WALKER namer(piece(number).size());
            later[number].reserve(room_for(piece(number)));
            save_steps(later[number], piece(number), namer);
        };
        try {
            written.push_back(std::async(std::launch::async, save_piece));
        } catch (const std::system_error&) { // without a thread, the piece is written here
            save_piece();
        }
    }
    save_steps(archive, piece(0), m_walker);
    for (std::future<void>& piece_written : written)
        piece_written.get();
    std::size_t later_size = 0;
    for (std::size_t number = 1; number < k_pieces; ++number)
        later_size += later[number].bytes().size();
    archive.reserve(archive.bytes().size() + later_size);
    for (std::size_t number = 1; number < k_pieces; ++number)
        archive.save_made(later[number].bytes());
}

// The bytes that save_steps() writes of the steps, with the texts of each destination's atom and port taken to be as
// long as most designs' names are: a step's fixed fields, and for a step other than a branch its one choice's.
std::size_t STREAMED_NET::room_for(std::span<const STEP_RECORD> steps)
{
    constexpr std::size_t k_step_bytes = sizeof(STEP_RECORD::id) + sizeof(STEP_RECORD::source_step) +
                                         sizeof(STEP_RECORD::flags) + sizeof(k_no_line) + sizeof(std::uint32_t);
    constexpr std::size_t k_choice_bytes = sizeof(DEV_ELEMENT_ENUM) + sizeof(std::int16_t) * CHOICE::NUM_VALUES +
                                           sizeof(DEV_GLOBAL_ID) + sizeof(bool) + 2 * sizeof(std::uint64_t) +
                                           sizeof(int);
    constexpr std::size_t k_texts_room = 64;
    std::size_t room = 0;
    for (const STEP_RECORD& step : steps) {
        room += k_step_bytes;
        if (!step.is_branch())
            room += k_choice_bytes + (step.input ? k_texts_room : 0);
    }
    return room;
}

// The fixed fields of a step and its choice go to the buffer together.
void STREAMED_NET::save_steps(PDB_SEGMENT_WRITER& archive, std::span<const STEP_RECORD> steps,
                              RCF_NET_WALKER& namer) const
{
    constexpr std::uint64_t k_no_text = 0;    // the length of an empty text
    constexpr int k_no_port = -1;             // the port of a choice of an element
    constexpr std::uint32_t k_one_choice = 1; // the count of a step's choices, where it has any
    using VALUES = std::array<std::int16_t, CHOICE::NUM_VALUES>;
    for (const STEP_RECORD& step : steps) {
        if (step.is_branch()) {
            archive.save_fixed(step.id, step.source_step, step.flags, k_no_line, std::uint32_t{0});
        } else if (!step.input) {
            const RCF_ELEMENT_PLACE place = m_places.of(step.gid);
            const auto x = static_cast<std::int16_t>(place.x), y = static_cast<std::int16_t>(place.y);
            const auto sub_location = static_cast<std::int16_t>(place.sub_location);
            const auto index = static_cast<std::int16_t>(place.index);
            const VALUES values = {x, y, sub_location, index, x, y, sub_location, index};
            archive.save_fixed(step.id, step.source_step, step.flags, k_no_line, k_one_choice, place.type, values,
                               step.gid, false, k_no_text, k_no_text, k_no_port);
        } else {
            VALUES open;
            open.fill(CHOICE::ANY);
            archive.save_fixed(step.id, step.source_step, step.flags, k_no_line, k_one_choice, DEV_ELEMENT_INVALID,
                               open, DEV_ILLEGAL_GLOBAL_ID, true);
            archive.save_text(namer.name_of(step.input->get_my_node()));
            if (const std::string_view port = rcf_port_type_name(step.input); !port.empty())
                archive.save_text(port);
            else
                archive.save_text(rcf_port_name(step.input));
            archive.save_fixed(static_cast<int>(step.input->get_literal_index())); // a choice keeps the bit in an int
        }
    }
}

// The nets of a run of atoms, in the bytes that the file holds of them, with the hashes of their names, and the
// placement records of the atoms, in the order in which the store takes them.
struct STORED_PART {
    // A part of 1,024 atoms' nets takes a few hundred kilobytes, at most about 650 at 100,000 atoms but for the part
    // that holds the clock: its room is taken at once, rather than doubled from a page and copied at each step.
    static constexpr std::size_t k_room = std::size_t{1} << 20;

    STORED_PART() { nets.reserve(k_room); }

    PDB_SEGMENT_WRITER nets;
    std::vector<std::size_t> name_hashes;
    std::vector<std::pair<DEV_GLOBAL_ID, std::string_view>> placements; // names that last as long as the parts

    void clear()
    {
        nets.clear();
        name_hashes.clear();
        placements.clear();
    }
};

// The parts of a store, made ahead of the thread that writes them. Walking and naming the routing of every net of a
// fit is most of a store's work, and each part is walked apart from the others, from what nothing changes while the
// store runs: the netlists, the names and the die. The die's questions of places change it while it still has
// elements or blocks to make, and the parts are then made on the writer's thread. A part is a few hundred kilobytes,
// and up to two dozen are made ahead of the one written: the makers go on with them while the first part, which holds
// a design's clock, is still being made, and more held more memory without being written sooner. The makers share the
// process's one heap, so a part's room and the walker that made it serve the parts after it, rather than each part
// taking and freeing room of its own while the others wait for the heap.
class STORE_PARTS {
public:
    STORE_PARTS(std::span<const CDB_ATOM_NODE* const> atoms, const DEV_DIE_INFO& die, int mode)
        : m_atoms(atoms), m_die(die), m_mode(mode),
          m_parts(count(), threads_for(die, count()), k_parts_ahead, [this](int number) { return make(number); })
    {}

    int count() const { return static_cast<int>((m_atoms.size() + k_atoms_per_part - 1) / k_atoms_per_part); }
    // In their order, each once. The names of a part's placement records last as long as the parts.
    std::unique_ptr<STORED_PART> take(int number) { return m_parts.take(number); }
    // A part that has been written, whose room the next part takes.
    void give_back(std::unique_ptr<STORED_PART> part)
    {
        const std::lock_guard lock(m_mutex);
        m_idle_parts.push_back(std::move(part));
    }

private:
    static constexpr std::size_t k_atoms_per_part = 1024;
    static constexpr int k_threads = 4;
    static constexpr int k_parts_ahead = 24;

    // A store of one part makes it as it is written.
    static int threads_for(const DEV_DIE_INFO& die, int parts)
    {
        return parts > 1 && die.has_every_element_made() ? k_threads : 0;
    }

    // A walker names each atom once, however many parts it walks, and keeps the names; the net is the one in hand.
    struct WORKSHOP {
        WORKSHOP(const DEV_DIE_INFO& die, std::size_t atoms) : walker(atoms), net(die, walker) {}
        RCF_NET_WALKER walker;
        STREAMED_NET net;
    };

    template <class T>
    std::unique_ptr<T> take_idle(std::vector<std::unique_ptr<T>>& idle)
    {
        const std::lock_guard lock(m_mutex);
        if (idle.empty())
            return nullptr;
        std::unique_ptr<T> taken = std::move(idle.back());
        idle.pop_back();
        return taken;
    }

    std::unique_ptr<STORED_PART> make(int number)
    {
        std::unique_ptr<WORKSHOP> workshop = take_idle(m_idle_workshops);
        if (!workshop)
            workshop = std::make_unique<WORKSHOP>(m_die, m_atoms.size());
        std::unique_ptr<STORED_PART> part = take_idle(m_idle_parts);
        if (part)
            part->clear();
        else
            part = std::make_unique<STORED_PART>();
        const std::size_t first = static_cast<std::size_t>(number) * k_atoms_per_part;
        walk(m_atoms.subspan(first, std::min(k_atoms_per_part, m_atoms.size() - first)), *workshop, *part);
        const std::lock_guard lock(m_mutex);
        m_idle_workshops.push_back(std::move(workshop));
        return part;
    }

    void walk(std::span<const CDB_ATOM_NODE* const> atoms, WORKSHOP& workshop, STORED_PART& part) const
    {
        for (const CDB_ATOM_NODE* atom : atoms) {
            if (m_mode == RCF_COLLECT_ROUTING_AND_PLACEMENT && atom->get_location_index() != DEV_ILLEGAL_GLOBAL_ID)
                part.placements.emplace_back(atom->get_location_index(), workshop.walker.name_of(atom));
            for (const CDB_ATOM_OTERM* output : atom->oterms()) {
                const CDB_RE_OBJECT* root = routed_root(output);
                if (!root)
                    continue;
                workshop.net.take(output, root);
                part.name_hashes.push_back(std::hash<std::string_view>{}(workshop.net.name()));
                // As the set's own pointer to a net is written, which marks it as present.
                part.nets(std::unique_ptr<const STREAMED_NET, NOT_OWNED>(&workshop.net));
            }
        }
    }

    std::span<const CDB_ATOM_NODE* const> m_atoms;
    const DEV_DIE_INFO& m_die;
    int m_mode;
    std::mutex m_mutex; // of the idle room
    std::vector<std::unique_ptr<WORKSHOP>> m_idle_workshops;
    std::vector<std::unique_ptr<STORED_PART>> m_idle_parts;
    GEN_PARTS_AHEAD<std::unique_ptr<STORED_PART>> m_parts; // last, so that its threads end first
};

} // namespace

bool RCF_DB_MANAGER::save_collected_pdb(const std::string& base_name, const CDB_ATOM_NETLIST& netlist, int mode)
{
    INTERNAL_ASSERT(mode == RCF_COLLECT_ROUTING || mode == RCF_COLLECT_ROUTING_AND_PLACEMENT);
    // The file gives the count of the nets before them: the nets are counted first, and go to the file a part at a
    // time, so that neither the set nor the file's bytes are held whole. The placement records come after the nets.
    const ROUTED_ATOMS routed = routed_atoms(netlist);
    if (routed.outputs == 0)
        return remove_pdb(base_name);
    const std::string path = get_file_name(base_name);
    kept_set().forget(path);
    try {
        return pdb_try([&] {
            pdb_write_segment(path, k_segment, [&](PDB_SEGMENT_WRITER& writer) {
                const DEV_DIE_INFO* die = rcf_current_die();
                if (!die)
                    throw UNLIKE_THE_SET{};
                // As a vector of the nets is written: its count, then each net.
                writer(cereal::make_size_tag(static_cast<cereal::size_type>(routed.outputs)));
                STORE_PARTS parts(routed.atoms, *die, mode);
                PLACEMENT_RECORDS placements(routed.atoms.size());
                NAME_HASHES name_hashes(routed.outputs);
                for (int number = 0; number < parts.count(); ++number) {
                    std::unique_ptr<STORED_PART> part = parts.take(number);
                    writer.save_made(part->nets);
                    name_hashes.add(part->name_hashes);
                    for (const auto& [gid, name] : part->placements)
                        placements.add(gid, name);
                    parts.give_back(std::move(part));
                }
                if (name_hashes.count() != routed.outputs || name_hashes.may_repeat())
                    throw UNLIKE_THE_SET{};
                // As a set's records and its file name, which a set made in memory has not, are written.
                placements.save(writer);
                writer.save_text(std::string_view());
            });
        });
    } catch (const UNLIKE_THE_SET&) {
        // The set knows what a netlist without a device gives, and which of two nets of one name it keeps.
        RCF_INTERFACE_WRAPPER routing;
        if (!routing.collect(&netlist, mode) || routing.get_num_constraints() == 0)
            return remove_pdb(base_name);
        return save_pdb(base_name, &routing);
    }
}

void RCF_DB_MANAGER::forget_kept()
{
    kept_set() = {};
    early_read().reset();
}

// The set that the file was written from is what a load of it would give, indexes and all. The set is read from the
// contents as they lie in the file, mapped where the system maps it: the kept routing of a whole design is tens of
// megabytes, which a copy would first take fresh memory for.
namespace {

// Reads the set of the contents of the file at `path` into `set`, which is new, and prepares it; throws
// PDB_DATABASE_EXCEPTION where the contents are damaged, when the set is left as far as it was read.
void read_set_of(const PDB_CONTENTS& contents, const std::string& path, RCF_INTERFACE_WRAPPER& set,
                 bool finds_nets_as_rebuilt = false)
{
    PDB_SEGMENT_READER reader(contents.view());
    try {
        SET_READER set_reader{reader, finds_nets_as_rebuilt};
        serialize(set_reader, set);
    } catch (const cereal::Exception& fault) {
        pdb_throw_damaged(path, fault.what());
    }
    if (!reader.is_at_end())
        pdb_throw_damaged(path, "it holds more than its contents");
    set.prepare_after_load();
}

// A set read from the file at `path`, which stood as `before` when the read began, is that file's where it stands so
// still: the database is replaced whole, never written in place, so the read took the bytes of the file so stamped.
void note_read_source(const std::string& path, const std::optional<FIO_FILE_IDENTITY>& before,
                      RCF_INTERFACE_WRAPPER& set)
{
    if (const std::optional<FIO_FILE_IDENTITY> after = FIO_FILE_SYSTEM::get_identity(path); before && after == before)
        set.set_read_source(path, *before);
}

// The same from the file; throws also where it cannot be read.
void read_set(const std::string& path, RCF_INTERFACE_WRAPPER& set)
{
    read_set_of(pdb_read_contents(path, k_segment), path, set);
}

// The contents of the file, once they are read or the read has failed, let `bound` go: from then on what the read
// gives is the file as it was opened, whatever takes its place.
PDB_CONTENTS read_bound_contents(const std::string& path, std::latch& bound)
{
    struct COUNT_DOWN {
        std::latch& latch;
        ~COUNT_DOWN() { latch.count_down(); }
    } count_down{bound};
    return pdb_read_contents(path, k_segment);
}

} // namespace

RCF_INTERFACE_WRAPPER* RCF_DB_MANAGER::load_pdb(const std::string& base_name)
{
    if (std::unique_ptr<RCF_INTERFACE_WRAPPER> kept = kept_set().take(get_file_name(base_name)))
        return kept.release();
    auto wrapper = std::make_unique<RCF_INTERFACE_WRAPPER>();
    const std::string path = get_file_name(base_name);
    const std::optional<FIO_FILE_IDENTITY> before = FIO_FILE_SYSTEM::get_identity(path);
    if (!pdb_try([&] { read_set(path, *wrapper); }))
        return nullptr;
    note_read_source(path, before, *wrapper);
    return wrapper.release();
}

bool RCF_DB_MANAGER::exists_pdb(const std::string& base_name)
{
    return FIO_FILE_SYSTEM::exists(get_file_name(base_name));
}

bool RCF_DB_MANAGER::remove_pdb(const std::string& base_name)
{
    kept_set().forget(get_file_name(base_name));
    return FIO_FILE_SYSTEM::remove_if_exists(get_file_name(base_name));
}

bool RCF_DB_MANAGER::share_unchanged_source(const std::string& base_name, const RCF_INTERFACE_WRAPPER& set)
{
    const RCF_INTERFACE_WRAPPER::READ_SOURCE* source = set.get_unchanged_source();
    if (!source)
        return false;
    const std::optional<FIO_FILE_IDENTITY> now = FIO_FILE_SYSTEM::get_identity(source->path);
    const std::string path = get_file_name(base_name);
    if (!now || *now != source->stamp || path == source->path)
        return false;
    kept_set().forget(path);
    return FIO_FILE_SYSTEM::share(source->path, path);
}

bool RCF_DB_MANAGER::copy_pdb(const std::string& from_base_name, const std::string& to_base_name)
{
    kept_set().forget(get_file_name(to_base_name));
    // The database is replaced whole, never written in place, so the copy may be the same file.
    return exists_pdb(from_base_name) &&
           FIO_FILE_SYSTEM::share(get_file_name(from_base_name), get_file_name(to_base_name));
}

std::unique_ptr<RCF_DB_READ_AHEAD> RCF_DB_READ_AHEAD::start(const std::string& base_name)
{
    std::string path = RCF_DB_MANAGER::get_file_name(base_name);
    // Whether the file is still the one that the early read opened is asked when the read is chosen, as for any.
    if (early_read() && early_read()->m_path == path)
        return std::move(early_read());
    if (kept_set().holds(path))
        return nullptr;
    const std::optional<FIO_FILE_IDENTITY> stamp = FIO_FILE_SYSTEM::get_identity(path);
    if (!stamp)
        return nullptr;
    try {
        return std::make_unique<RCF_DB_READ_AHEAD>(std::move(path), *stamp);
    } catch (const std::system_error&) { // without a thread of its own the set is loaded when it is wanted
        return nullptr;
    }
}

void RCF_DB_READ_AHEAD::start_early(const std::string& base_name)
{
    early_read().reset();
    early_read() = start(base_name);
}

// The set is made here and let go on the caller's thread, which alone names the process's set: the read fills it.
// The set read ahead is an earlier fit's routing, which the recompile's filter pass walks next: the read finds which
// nets stand as a rebuild would leave them, each as it is read, beside the tool's thread.
RCF_DB_READ_AHEAD::RCF_DB_READ_AHEAD(std::string path, const FIO_FILE_IDENTITY& stamp)
    : m_path(std::move(path)), m_stamp(stamp), m_set(std::make_unique<RCF_INTERFACE_WRAPPER>())
{
    constexpr bool k_finds_nets_as_rebuilt = true;
    m_read = std::async(std::launch::async, [this] {
        read_set_of(read_bound_contents(m_path, m_bound), m_path, *m_set, k_finds_nets_as_rebuilt);
        note_read_source(m_path, m_stamp, *m_set);
    });
}

RCF_DB_READ_AHEAD::~RCF_DB_READ_AHEAD()
{
    if (m_read.valid())
        m_read.wait();
}

RCF_INTERFACE_WRAPPER* RCF_DB_READ_AHEAD::load(const std::string& base_name)
{
    INTERNAL_ASSERT(m_read.valid());
    m_read.wait();
    return is_of_the_file(base_name) ? take() : RCF_DB_MANAGER::load_pdb(base_name);
}

bool RCF_DB_READ_AHEAD::is_of_the_file(const std::string& base_name) const
{
    m_bound.wait();
    const std::string path = RCF_DB_MANAGER::get_file_name(base_name);
    const std::optional<FIO_FILE_IDENTITY> now = FIO_FILE_SYSTEM::get_identity(path);
    return path == m_path && now && *now == m_stamp && !kept_set().holds(path);
}

RCF_INTERFACE_WRAPPER* RCF_DB_READ_AHEAD::take()
{
    INTERNAL_ASSERT(m_read.valid());
    if (!pdb_try([&] { m_read.get(); }))
        return nullptr;
    return m_set.release();
}
