/*
 * Turns an atom's "memory" object and its port parameters into one slice record per data bit of
 * each port, and loads initial content from a memory file where one is named. The reader works out
 * the port A shape, places it within a logical memory, then describes port B by converting that
 * same slice to port B's width. Unusable values end in a fault. Files already read are kept in the
 * reader, so atoms naming the same file share one parse.
 */
#include "platform/netlist/json/cdb_json_reader.h"
#include "platform/project/hdb_instance_name.h"

#include <nlohmann/json.hpp>

namespace {

// 2^28 is 268435456, so a size accepted up to this limit fits the 32-bit cast in read_size.
constexpr std::int64_t k_max_logical_size = 1 << 28;

// The parameter and port ids that differ between the two ports, so that the same helpers serve
// either.
struct PORT_ROW {
    CDB_RAM_PORT_ENUM port;
    const char* name_prefix; // of its parameters
    CGA_UINT_DATA_ENUM address_width, data_width, first_address, last_address;
    DB_INPUT_PORT_TYPE address;
    DB_OUTPUT_PORT_TYPE data_out;
};

constexpr PORT_ROW k_port_a{CDB_RAM_PORT_A,         "",
                            CGA_UINT_ADDRESS_WIDTH, CGA_UINT_DATA_WIDTH,
                            CGA_UINT_FIRST_ADDRESS, CGA_UINT_LAST_ADDRESS,
                            DB_PORT_A_ADDRESS,      DB_PORT_A_DATA_OUT};
constexpr PORT_ROW k_port_b{CDB_RAM_PORT_B,
                            "port_b_",
                            CGA_UINT_PORT_B_ADDRESS_WIDTH,
                            CGA_UINT_PORT_B_DATA_WIDTH,
                            CGA_UINT_PORT_B_FIRST_ADDRESS,
                            CGA_UINT_PORT_B_LAST_ADDRESS,
                            DB_PORT_B_ADDRESS,
                            DB_PORT_B_DATA_OUT};

struct PORT_SHAPE {
    std::uint32_t depth;
    std::uint32_t width;
};

// Needs the atom's parameters and outputs in place, which is why make_atom reads those before the
// memory.
PORT_SHAPE read_shape(const CDB_ATOM_NODE* atom, const PORT_ROW& row)
{
    const CDB_ATOM_TYPE_INFO& type = atom->get_type_info();
    const auto read = [&](CGA_UINT_DATA_ENUM id, const char* name, const WYS_PORT* bus) {
        const auto value = atom->get(id);
        return static_cast<std::uint32_t>(cdb_json_number(value ? CDB_JSON(*value) : CDB_JSON(),
                                                          fmt::format("{}{}", row.name_prefix, name), 1, bus->width));
    };
    // The depth follows from the address bits: an address_width of 10 gives 1024 words.
    const PORT_SHAPE shape{1u << read(row.address_width, "address_width", type.find_port(row.address)),
                           read(row.data_width, "data_width", type.find_port(DB_PORT_A_DATA_IN))};
    // Output indexes count from 0, so a data_width of 8 admits bits 0 to 7.
    for (const CDB_ATOM_OTERM* output : atom->oterms())
        if (output->is_used_as(row.data_out) && output->get_literal_index() >= shape.width)
            cdb_json_fail("{} has more bits than {}data_width", output->get_wysiwyg_port_name(), row.name_prefix);
    return shape;
}

// The limits apply to a value that is given; the default is taken as it comes.
std::uint32_t read_size(const CDB_JSON& memory, const char* key, std::int64_t min, std::int64_t absent)
{
    return static_cast<std::uint32_t>(memory.contains(key) ? cdb_json_number(memory[key], key, min, k_max_logical_size)
                                                           : absent);
}

// Takes the slice by value, as the loop advances its bit_number. A first bit of 16 and a width of
// 8 give slices for bits 16 to 23, alike in all else.
void describe_port(CDB_ATOM_NODE* atom, const PORT_ROW& row, CDB_RAM_SLICE_INFO slice, std::uint32_t width)
{
    atom->set(row.first_address, slice.first_address);
    atom->set(row.last_address, slice.last_address);
    std::vector<CDB_RAM_SLICE_INFO> slices;
    for (; slices.size() < width; ++slice.bit_number)
        slices.push_back(slice);
    atom->set(row.port, std::move(slices));
}

// The same slice in the words of a port of another width.
CDB_RAM_SLICE_INFO rescale(CDB_RAM_SLICE_INFO slice, std::uint64_t old_width, std::uint64_t new_width)
{
    // The product is formed in 64 bits before the division. From 8 bits to 32, addresses 1024 to
    // 2047 become 256 to 511.
    const auto words = [&](std::uint64_t count) { return static_cast<std::uint32_t>(count * old_width / new_width); };
    const auto bits = [&](std::uint64_t count) { return static_cast<std::uint32_t>(count * new_width / old_width); };
    slice.logical_depth = words(slice.logical_depth);
    slice.first_address = words(slice.first_address);
    // The end is converted as an exclusive bound, and the range keeps at least one word even when
    // it fills less than one of the new width.
    slice.last_address = std::max(words(slice.last_address + 1), slice.first_address + 1) - 1;
    slice.logical_width = bits(slice.logical_width);
    slice.bit_number = bits(slice.bit_number);
    return slice;
}

} // namespace

void CDB_JSON_MEMORY_READER::read(CDB_ATOM_NODE* atom, const CDB_JSON& memory)
{
    cdb_json_allow_keys(cdb_json_object(memory, "memory"),
                        {"name", "depth", "width", "first_address", "first_bit", "init_file"});
    const PORT_SHAPE shape = read_shape(atom, k_port_a);

    CDB_RAM_SLICE_INFO slice;
    slice.logical_name_id = memory.contains("name")
                                ? cdb_json_create_name(m_root, cdb_json_text(memory["name"], "name"))->get_id()
                                : atom->get_instance_name_id();
    slice.first_address = read_size(memory, "first_address", 0, 0);
    slice.bit_number = read_size(memory, "first_bit", 0, 0);
    // By default the memory ends where this atom's slice does, so the two offsets must be read
    // first: a first_address of 1024 and a depth of 1024 give 2048 words.
    slice.logical_depth = read_size(memory, "depth", 1, slice.first_address + shape.depth);
    slice.logical_width = read_size(memory, "width", 1, slice.bit_number + shape.width);
    // The bits must fit entirely, but only the first address must lie inside, as the next step
    // cuts the end.
    if (slice.first_address >= slice.logical_depth || slice.bit_number + shape.width > slice.logical_width)
        cdb_json_fail("it lies outside its memory of {} words of {} bits", slice.logical_depth, slice.logical_width);
    // With 10 address bits and a memory of 1000 words, the last address is 999, not 1023.
    slice.last_address = std::min(slice.first_address + shape.depth, slice.logical_depth) - 1;
    if (memory.contains("init_file")) {
        // Set before the ports are described, so that every bit's slice carries the file name.
        slice.mif_filename = cdb_json_text(memory["init_file"], "init_file");
        load_content(atom, slice, shape.width);
    }
    describe_port(atom, k_port_a, slice, shape.width);

    // A LUT RAM is read through port B in the shape in which it is written.
    if (atom->parameters().has(k_port_b.data_width) ||
        (atom->is_ram() && atom->get_any_output_term_at_type(k_port_b.data_out))) {
        const PORT_SHAPE shape_b = read_shape(atom, k_port_b);
        // Rescaling holds only if both ports span the same bits, as 1024 words of 8 and 256 words
        // of 32 do.
        if (std::uint64_t{shape.depth} * shape.width != std::uint64_t{shape_b.depth} * shape_b.width)
            cdb_json_fail("its two ports address different numbers of bits");
        describe_port(atom, k_port_b, rescale(slice, shape.width, shape_b.width), shape_b.width);
    } else if (atom->is_lutram()) {
        describe_port(atom, k_port_b, slice, shape.width);
    }
}

void CDB_JSON_MEMORY_READER::load_content(CDB_ATOM_NODE* atom, const CDB_RAM_SLICE_INFO& first_slice,
                                          std::uint32_t width)
{
    const std::string& file_name = first_slice.mif_filename;
    // The key is the name as the netlist gives it, and a file that fails to read is never stored.
    if (!m_files.contains(file_name)) {
        std::string error;
        std::optional<CDB_MIF_FILE> file = CDB_MIF_FILE::read(cdb_resolve_mif_path(file_name, m_directory), &error);
        if (!file)
            cdb_json_fail("{}", error);
        m_files.emplace(file_name, std::move(*file));
    }
    const CDB_MIF_FILE& file = m_files.at(file_name);
    // The file describes the whole logical memory, not just the part that this atom holds.
    if (file.get_depth() != first_slice.logical_depth || file.get_width() != first_slice.logical_width)
        cdb_json_fail("{} has {} words of {} bits, but the memory has {} of {}", file_name, file.get_depth(),
                      file.get_width(), first_slice.logical_depth, first_slice.logical_width);

    const std::size_t depth = first_slice.last_address - first_slice.first_address + 1;
    atom->set(CGA_BITVEC_RAM_CONTENT,
              file.get_columns(first_slice.first_address, depth, first_slice.bit_number, width));

    // The mode is read back first so that flags already set on the atom survive.
    CDB_RAM_MODE mode = atom->get_or(CGA_FLAG_PORT_A_MODE, {});
    mode.set(CDB_RAM_INIT_FILE);
    atom->set(CGA_FLAG_PORT_A_MODE, mode);
}
