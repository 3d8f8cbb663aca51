// How the netlist databases encode their fields: the checks that a field read holds a value of its kind, a record's
// fixed fields moved straight into the buffer or out of it, the fields of the structures that records hold, and the
// counts and positions that stand for pointers. Only the archiver's files include this.
#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/persist/pdb_segment.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// A netlist gives an atom only the terminals that its type lists, or any for a type that takes any port. A stored
// terminal of another port would reach code that looks the port up in the type's tables. This is asked of every
// terminal that is read, and the atoms of a netlist are of a few types with the same few ports, so the entry that a
// type's map has for a port is kept in a small table by the type and the port: the look along the map, which passes
// every input of a type before it comes to an output, is made about once for each.
class TERMINAL_CHECK {
public:
    template <class PORT>
    bool type_has_terminal(const CDB_ATOM_TYPE_INFO& type, PORT port, std::uint16_t index)
    {
        constexpr bool is_input = std::is_same_v<PORT, DB_INPUT_PORT_TYPE>;
        KEPT& kept = m_kept[slot_of(type, port, is_input)];
        if (kept.type != &type || kept.port != port || kept.is_input != is_input)
            kept = {&type, port, is_input, type.find_port(port)};
        return kept.entry ? (index == CDB_SCALAR_INDEX ? 0 : index) < kept.entry->width : type.accepts_any_port;
    }

private:
    struct KEPT {
        const CDB_ATOM_TYPE_INFO* type = nullptr;
        int port = 0;
        bool is_input = false;
        const WYS_PORT* entry = nullptr; // null where the map lacks the port
    };
    static constexpr std::size_t k_kept_count = 64; // a power of two
    static constexpr std::size_t k_type_alignment_bits = 4;

    static std::size_t slot_of(const CDB_ATOM_TYPE_INFO& type, int port, bool is_input)
    {
        const std::size_t type_bits = reinterpret_cast<std::uintptr_t>(&type) >> k_type_alignment_bits;
        return (type_bits + static_cast<std::size_t>(port) * 2 + is_input) & (k_kept_count - 1);
    }

    std::array<KEPT, k_kept_count> m_kept{};
};

[[noreturn, gnu::cold, gnu::noinline]] inline void fail_out_of_range(const char* what, int value)
{
    pdb_fail(fmt::format("{} has no value {}", what, value).c_str());
}

// An enumerated field holds one of its values: any other would index a table of texts or of settings beyond its end.
// The test is inline, as it comes for fields of every input, and only the failure is a call.
template <class ENUM>
[[gnu::always_inline]] inline void require_in_range(ENUM value, ENUM first, ENUM last, const char* what)
{
    if (value < first || value > last) [[unlikely]]
        fail_out_of_range(what, static_cast<int>(value));
}

// An input has one driver, or is tied to a constant: a file that lists it among the fan-outs of two outputs, or of one
// output although it is tied, has been changed.
template <class INPUT>
INPUT* unconnected(INPUT* input)
{
    pdb_require(input->get_source() == nullptr, "an input has two drivers");
    pdb_require(!input->is_vcc_or_gnd(), "an input that is tied to a constant has a driver");
    return input;
}

// The options of a chip that are enumerations; the others take any value of their type.
template <class VALUE>
void check_option(const VALUE&, const char*)
{}

inline void check_option(CDB_CHIP_DB_ENTRY::RESERVED_MODE mode, const char* name)
{
    require_in_range(mode, CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED, CDB_CHIP_DB_ENTRY::RESERVED_BY_COMPILER,
                     name);
}

inline void check_option(CDB_CHIP_DB_ENTRY::UPDATE_MODE mode, const char* name)
{
    require_in_range(mode, CDB_CHIP_DB_ENTRY::UPDATE_STANDARD, CDB_CHIP_DB_ENTRY::UPDATE_LOCAL, name);
}

inline void check_option(CDB_CHIP_DB_ENTRY::CVP_MODE mode, const char* name)
{
    require_in_range(mode, CDB_CHIP_DB_ENTRY::CVP_OFF, CDB_CHIP_DB_ENTRY::CVP_CORE_UPDATE, name);
}

inline void check_option(CDB_CHIP_DB_ENTRY::INITIALIZATION_CLOCK clock, const char* name)
{
    require_in_range(clock, CDB_CHIP_DB_ENTRY::INIT_INTERNAL_OSCILLATOR, CDB_CHIP_DB_ENTRY::INIT_DCLK, name);
}

inline void check_option(CDB_CHIP_DB_ENTRY::ACTIVE_SERIAL_CLOCK clock, const char* name)
{
    require_in_range(clock, CDB_CHIP_DB_ENTRY::AS_CLOCK_USER, CDB_CHIP_DB_ENTRY::AS_CLOCK_100_MHZ, name);
}

inline void check_option(CDB_MGR_PROGRAMMING_MODE_ENUM mode, const char* name)
{
    require_in_range(mode, CDB_PROGRAMMING_PASSIVE_SERIAL, CDB_PROGRAMMING_ACTIVE_SERIAL_X1, name);
}

// The fields of a fixed size that a record lists, in its order. Each goes straight into the buffer or out of it:
// through cereal, a field of a netlist's millions is several calls that the optimiser does not inline. The bytes are
// the same, as cereal writes a number, a truth value and an enumeration as the bytes of its type.
template <class FIELD>
inline constexpr bool k_is_fixed = std::is_arithmetic_v<FIELD> || std::is_enum_v<FIELD>;

template <class ARCHIVE, class... FIELDS>
void transfer(ARCHIVE& archive, FIELDS&&... fields)
{
    if constexpr (!(k_is_fixed<std::remove_cvref_t<FIELDS>> && ...))
        archive(std::forward<FIELDS>(fields)...);
    else if constexpr (ARCHIVE::is_loading::value)
        archive.load_fixed(fields...);
    else
        archive.save_fixed(fields...);
}

// The place of a type among the alternatives of a variant, which cereal writes in front of the value as 32 bits.
template <class VARIANT, class TYPE, std::size_t ALTERNATIVE = 0>
constexpr std::int32_t variant_alternative_of()
{
    static_assert(ALTERNATIVE < std::variant_size_v<VARIANT>, "the type is none of the variant's alternatives");
    if constexpr (std::is_same_v<std::variant_alternative_t<ALTERNATIVE, VARIANT>, TYPE>)
        return static_cast<std::int32_t>(ALTERNATIVE);
    else
        return variant_alternative_of<VARIANT, TYPE, ALTERNATIVE + 1>();
}

// A variant's value once the index of its alternative is read, as cereal reads it: the alternative made anew and read
// into, and an index that no alternative has refused with cereal's texts.
template <class... TYPES>
void load_alternative(PDB_SEGMENT_READER& in, std::int32_t alternative, std::variant<TYPES...>& value)
{
    if (alternative >= static_cast<std::int32_t>(sizeof...(TYPES)))
        throw cereal::Exception("Invalid 'index' selector when deserializing std::variant");
    const auto read = [&]<std::size_t... ALTERNATIVES>(std::index_sequence<ALTERNATIVES...>)
    {
        return ((alternative == static_cast<std::int32_t>(ALTERNATIVES) &&
                 (in(value.template emplace<ALTERNATIVES>()), true)) ||
                ...);
    };
    if (!read(std::index_sequence_for<TYPES...>()))
        throw cereal::Exception("Error traversing variant during load");
}

inline void save(PDB_SEGMENT_WRITER& out, const CDB_LUTMASK& mask)
{
    out(mask.get_input_count(), mask.get_value());
}

inline void load(PDB_SEGMENT_READER& in, CDB_LUTMASK& mask)
{
    int input_count = 0;
    std::uint64_t value = 0;
    transfer(in, input_count, value);
    pdb_require(input_count >= 0 && input_count <= CDB_LUTMASK::k_max_inputs, "a LUT mask has too many inputs");
    mask.set_value(input_count, value);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CDB_RAM_MODE& mode)
{
    for (int number = 0; number < CDB_RAM_FLAG_END; ++number) {
        const auto flag = static_cast<CDB_RAM_FLAG_ENUM>(number);
        bool is_set = mode.test(flag);
        archive(is_set);
        if constexpr (ARCHIVE::is_loading::value)
            mode.set(flag, is_set);
    }
}

// A slice holds a range of words and a bit of its logical memory, which the report fills by those numbers.
template <class ARCHIVE>
void serialize(ARCHIVE& archive, CDB_RAM_SLICE_INFO& slice)
{
    archive(slice.logical_name_id, slice.logical_depth, slice.logical_width, slice.first_address, slice.last_address,
            slice.bit_number, slice.mif_filename, slice.mif_view);
    if constexpr (ARCHIVE::is_loading::value) {
        pdb_require(slice.first_address <= slice.last_address && slice.last_address < slice.logical_depth &&
                        slice.bit_number < slice.logical_width,
                    "a memory slice lies outside its logical memory");
        require_in_range(slice.mif_view, CDB_RAM_PORT_A, CDB_RAM_PORT_B, "the port of a memory's contents");
    }
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CGA_OTERM_REF& reference)
{
    archive(reference.port, reference.index);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CGA_PARAMETERS::ENTRY& entry)
{
    archive(entry.key.kind, entry.key.id, entry.value);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CDB_RE_PHYSICAL_PATH_SEGMENT& segment)
{
    transfer(archive, segment.length, segment.layer);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CDB_RE_LOCATION_DATA& place)
{
    transfer(archive, place.x, place.y, place.index, place.port_type, place.port_offset);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CDB_DFP_RESULT_XR_BOX& box)
{
    archive(box.xmin, box.ymin, box.xmax, box.ymax);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CDB_DFP_RESULT_XR& region)
{
    archive(region.id, region.name, region.parent, region.origin, region.origin_x, region.origin_y, region.width,
            region.height, region.is_floating, region.is_fixed_size, region.boxes);
}

template <class ARCHIVE>
void serialize(ARCHIVE& archive, CDB_BRACKWEN_INFO& info)
{
    archive(info.unused_pins, info.output_to_bidir_names, info.flow_status, info.part);
}

using POSITION = std::int32_t;
inline constexpr POSITION k_nowhere = -1;
// The most terminals that a look along an atom's list passes to find one, rather than a search.
inline constexpr std::size_t k_short_list_of_terms = 8;

template <class OBJECT>
OBJECT* object_at(const std::vector<OBJECT*>& objects, POSITION position)
{
    pdb_require(position >= 0 && position < std::ssize(objects), "it refers to something that it does not hold");
    return objects[position];
}

template <class VALUE>
VALUE read_value(PDB_SEGMENT_READER& in)
{
    VALUE value{};
    transfer(in, value);
    return value;
}

template <class RANGE>
void write_count(PDB_SEGMENT_WRITER& out, const RANGE& range)
{
    transfer(out, static_cast<std::int32_t>(range.size()));
}

inline std::int32_t read_count(PDB_SEGMENT_READER& in)
{
    return read_value<std::int32_t>(in);
}

// A list of positions as cereal writes a vector of numbers, its count and then its elements' bytes. Most outputs drive
// one input, whose position goes with the count as one record rather than through a copy of a length only known here.
inline void write_positions(PDB_SEGMENT_WRITER& out, std::span<const POSITION> positions)
{
    const auto count = static_cast<cereal::size_type>(positions.size());
    if (count == 1) {
        out.save_fixed(count, positions.front());
    } else {
        out.save_fixed(count);
        out.saveBinary(positions.data(), positions.size_bytes());
    }
}

// A list of positions as cereal writes a vector of numbers, its count and then its elements' bytes, read into room
// that serves every call. The room only grows, so that a list longer than the one before costs no clearing of what
// the list then fills. Most lists hold one position, which is read as a number of its own size rather than through a
// copy of a length only known here.
inline std::span<const POSITION> read_positions(PDB_SEGMENT_READER& in, std::vector<POSITION>& room)
{
    const auto count = static_cast<std::size_t>(in.load_count());
    if (count > room.size())
        room.resize(count);
    if (count == 1)
        in.load_fixed(room.front());
    else
        in.loadBinary(room.data(), count * sizeof(POSITION));
    return {room.data(), count};
}

// Room to reserve for a count of records read from the file, each kept as an element of that type.
template <class ELEMENT>
std::size_t bounded_by_file(const PDB_SEGMENT_READER& in, std::int32_t count)
{
    return in.reservable<ELEMENT>(static_cast<std::uint64_t>(std::max(count, 0)));
}
