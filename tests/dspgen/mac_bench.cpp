/*
 * Builds small DSP netlists on an artificial device and reads back what the assembler writes for
 * them. The constructor lays out two blocks and their constants for a family, the add and join
 * functions create placed atoms with constant inputs, and the drive and chain functions replace
 * some of those constants with signals. add_groups records which settings to observe, assemble
 * runs the model over the netlist, and values collects the results, so the calls must come in that
 * order. Names are numbered by one shared counter to keep them unique within a bench.
 */
#include "dspgen/mac_bench.h"

using enum MAC_ARCHITECTURE;

MAC_BENCH::MAC_BENCH(DEV_FAMILY_ENUM family)
    : TEST_ASSEMBLY(family, {.ny = 20}), m_family(*asmmac_find_family(family)),
      m_rows(m_family.architecture == RWK   ? 1
             : m_family.architecture == DKN ? 8
                                            : 4)
{
    // The number of output places per block. They are stored block by block, so with eight of them
    // index 8 would be the first output of the second block.
    const int outputs = m_family.is_structured_asic() ? 1 : m_family.architecture == RWK ? 2 : 8;
    for (const int y : {Y, Y + m_rows}) {
        add_place(DEV_ELEMENT_MAC, X, y, 0);
        for (int index = 0; index < outputs; ++index)
            m_output_places.push_back(add_output_place(y, index));
    }
    add_constants_of_family();
    // The index is static and outlives a bench, so it is reset before each atom to keep one atom's
    // value from reaching the next.
    before_atom = [](ATOM) { ASM_MODEL::s_cl_index = 0; };
    // Describes cell 1, which a test selects by setting the cell id of an output atom to 1.
    if (m_family.is_structured_asic())
        device.device().describe_cell_library().add_cell(1, {"DSPSA1"});
}

void MAC_BENCH::add_constants_of_family()
{
    const bool is_rwk = m_family.architecture == RWK;
    std::map<ASMDB_DIRT_TYPE, int32_t> constants;
    // Gives each constant of the range a default first. The specific values must be assigned after
    // this loop, or it would overwrite them.
    for (int type = ASMDB_DIRT_CONST_NUM_MAC_ROWS; type <= ASMDB_DIRT_CONST_NUM_MAC_ROTATE_LINES; ++type)
        constants[ASMDB_DIRT_TYPE(type)] = is_rwk ? 1 : 4;
    constants[ASMDB_DIRT_CONST_NUM_MAC_ROWS] = m_rows;
    constants[ASMDB_DIRT_CONST_NUM_MAC_SIGN_LINES] = m_family.data_rows_per_row == 4 ? 4 : 2;
    constants[ASMDB_DIRT_CONST_NUM_MAC_LINES_PER_ROW] = 18;
    add_constants(ASMDB_DIRT_MAC, constants);
}

DEV_GLOBAL_ID MAC_BENCH::add_place(DEV_ELEMENT_ENUM element, int x, int y, int position)
{
    return device.add_block({.element = element, .x = x, .y = y, .sub_location = position, .z = position});
}

// Lwb puts two outputs on a row from the top down: index 5 is at block_y + 1, position 1. Borell
// puts four on each of two rows with positions from 2: index 5 is at block_y, position 3. The
// others stack them at block_y, for Dkn one column to the right.
DEV_GLOBAL_ID MAC_BENCH::add_output_place(int block_y, int index)
{
    if (m_family.architecture == LWB)
        return add_place(DEV_ELEMENT_MAC_OUT, X, block_y + 3 - index / 2, index % 2);
    if (m_family.architecture == BORELL)
        return add_place(DEV_ELEMENT_MAC_OUT, X, block_y + (index < 4 ? 2 : 0), 2 + index % 4);
    return add_place(DEV_ELEMENT_MAC_OUT, m_family.architecture == DKN ? X + 1 : X, block_y, index);
}

CDB_ATOM_NODE* MAC_BENCH::add_mult(int row, int position, int width)
{
    const ATOM mult = design.add(CDB_ATOM_MAC_MULT_ENUM, fmt::format("mult{}", ++m_names));
    mult->set(CGA_UINT_MAC_BASE_WIDTH, width);
    // Row 0 is the topmost, so y falls as the row grows. In an eight-row Dkn block the top is 6,
    // which puts row 2 at Y + 4.
    const int top = m_rows - (m_family.is_structured_asic() ? 0 : m_family.architecture == DKN ? 2 : 1);
    design.place(mult, add_place(DEV_ELEMENT_MAC_MULT, X, Y + top - row, position));
    design.routing()->get_or_create_atom_node(mult, m_family.architecture == DKN      ? CDB_RE_DKN_MAC_MULT_ENUM
                                                    : m_family.architecture == LWB    ? CDB_RE_LWB_MAC_MULT_ENUM
                                                    : m_family.architecture == MERROW ? CDB_RE_MERROW_MAC_MULT_ENUM
                                                                                      : CDB_RE_BORELL_MAC_MULT_ENUM);
    // Each input starts as a constant 0, since the model refuses an atom with a missing
    // connection. Tests then override the inputs they care about.
    for (const DB_INPUT_PORT_TYPE port : {DB_SIGN_A, DB_SIGN_B})
        design.tie(false, mult, port);
    for (const DB_INPUT_PORT_TYPE port : {DB_DATA_A, DB_DATA_B})
        for (int bit = 0; bit < width; ++bit)
            design.tie(false, mult, port, bit);
    return mult;
}

CDB_ATOM_NODE* MAC_BENCH::add_out(int index, CUT_MAC_MODE_ENUM mode)
{
    const std::map<CUT_MAC_MODE_ENUM, CDB_ATOM_BITS_ENUM> bits = {
        {CUT_MAC_MODE_OUTPUT_ONLY, CDB_ATOM_BITS_MAC_OUTPUT_ONLY},
        {CUT_MAC_MODE_ACCUM, CDB_ATOM_BITS_MAC_ACCUMULATOR},
        {CUT_MAC_MODE_1ADDER, CDB_ATOM_BITS_MAC_ONE_LEVEL_ADDER},
        {CUT_MAC_MODE_2ADDER, CDB_ATOM_BITS_MAC_TWO_LEVEL_ADDER},
        {CUT_MAC_MODE_36X36, CDB_ATOM_BITS_MAC_36_BIT_MULTIPLY}};
    const ATOM out = design.add(CDB_ATOM_MAC_OUT_ENUM, fmt::format("out{}", ++m_names));
    out->set(CGA_ENUM_MAC_MODE, mode);
    out->set(CGA_INT_CELL_ID, 0);
    // A mode without an entry, such as the chained accumulator, sets no bit.
    if (bits.contains(mode))
        out->set_bit(bits.at(mode));
    // An index beyond the places of both blocks throws here.
    design.place(out, m_output_places.at(index));
    for (const DB_INPUT_PORT_TYPE port : {DB_SIGN_A, DB_SIGN_B})
        design.tie(false, out, port);
    return out;
}

void MAC_BENCH::join(const std::vector<ATOM>& mults, ATOM out)
{
    // The position in the vector chooses the port: the first multiplier feeds data A, the second
    // the port after it.
    for (size_t i = 0; i < mults.size(); ++i)
        design.connect(design.out(mults[i], DB_DATA_OUT), out, DB_INPUT_PORT_TYPE(DB_DATA_A + i));
}

// Connects a new signal through a single routing node and returns that node, so that a caller can
// compare it with a source or change its location data.
CDB_RE_NODE* MAC_BENCH::drive(ATOM atom, DB_INPUT_PORT_TYPE port, int bit, int row_offset, int line, CDB_RE_TYPE type)
{
    CDB_ATOM_OTERM* signal = design.out(design.lut(fmt::format("signal{}", ++m_names)));
    const DEV_GLOBAL_ID wire =
        device.add_wire({.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .x = X, .y = Y + row_offset, .index = line});
    return design.route(design.connect(signal, atom, port, bit), {{type, wire}}).front();
}

// Gives the atom a constant clock that is enabled and not cleared, on clock 0. Call it before
// driving any of these ports or choosing another clock, since it sets them again.
void MAC_BENCH::register_result(ATOM atom)
{
    design.tie(false, atom, DB_CLOCK);
    design.tie(true, atom, DB_CLOCK_ENABLE);
    design.tie(false, atom, DB_CLEAR);
    atom->set(CGA_INT_MAC_OUTPUT_CLOCK, 0);
}

void MAC_BENCH::drive_output_buffer(ATOM atom, DB_OUTPUT_PORT_TYPE port, int bit, int row, int line)
{
    // Rows count from the top here too: row 4 of eight is at Y + 3.
    const DEV_GLOBAL_ID buffer =
        device.add_wire({.element = DEV_ELEMENT_MAC_OUTPUT_BUFFER, .x = X, .y = Y + m_rows - 1 - row, .index = line});
    const ATOM sink = design.lut(fmt::format("sink{}", ++m_names));
    design.route(design.connect(design.out(atom, port, bit), sink, DB_DATA_A),
                 {{CDB_RE_DSP_OUTPUT_BUFFER_ENUM, buffer}});
}

void MAC_BENCH::chain(ATOM from, ATOM to, int bits)
{
    // The route has no hops, as the scan chain is a direct connection. Fewer bits than the operand
    // has leave its upper bits on their constants.
    for (int bit = 0; bit < bits; ++bit)
        design.route(design.connect(design.out(from, DB_SCAN_OUT_A, bit), to, DB_DATA_A, bit));
}

void MAC_BENCH::add_groups(const std::vector<ASMDB_ARCH_GROUP_TYPE>& types, int count,
                           ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    // A count of 0 adds a single group with index -1, for settings without an index. A count of 2
    // adds indexes 0 and 1.
    for (const ASMDB_ARCH_GROUP_TYPE type : types)
        for (int index = count == 0 ? -1 : 0; index < count; ++index) {
            add_group(type, block_type, index, 8);
            // Remembered because values asks for the settings by these indexes.
            m_indexes.emplace(type, index);
        }
}

void MAC_BENCH::assemble()
{
    // The pointer must be set before the run, which passes it to the factory for the groups.
    m_model = start().add_model(std::make_unique<ASM_MAC_MODEL>());
    run([this](auto... arguments) { return asmmac_search_for_arch_groups(arguments..., m_model); });
}

MAC_BENCH::VALUES MAC_BENCH::values(ASMDB_ARCH_GROUP_TYPE type, uint32_t instance)
{
    VALUES written;
    // Groups without a written value are left out, so a comparison with the map tells a written 0
    // from no setting.
    for (auto [at, end] = m_indexes.equal_range(type); at != end; ++at)
        if (const std::optional<uint32_t> value = setting(type, instance, at->second))
            written[at->second] = *value;
    return written;
}
