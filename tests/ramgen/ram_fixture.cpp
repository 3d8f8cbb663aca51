/*
 * Sets up a device with two memory blocks of one size, hand-routes atoms into the first and runs
 * the assembler over them. The constructor settles what depends on size and family: elements,
 * driver type and constants. Atoms, routes and groups are then added, an atom before its routes,
 * and assemble() starts the run, makes the model of that size and has the writers visit the
 * groups. Atoms and signals take their names from one counter.
 */
#include "ramgen/ram_fixture.h"

TEST_RAM::TEST_RAM(DEV_FAMILY_ENUM family, ASMDB_ARCH_GROUP_BLOCK_TYPE type, CONSTANTS constants)
    : TEST_ASSEMBLY(family, {.nx = 28, .ny = 16}), m_type(type)
{
    // Gives 0, 1 or 2 for the small, medium and large block. The arrays here are indexed by it, so
    // those enumerators have to stay consecutive and in this order.
    const int size = type - BLOCK_SEAB;
    m_element = std::array{DEV_ELEMENT_SMALL_EAB, DEV_ELEMENT_MEDIUM_EAB, DEV_ELEMENT_LARGE_EAB}[size];
    m_driver_type =
        std::array{CDB_RE_SMALL_EAB_BUFFER_ENUM, CDB_RE_MEDIUM_EAB_BUFFER_ENUM, CDB_RE_LARGE_RAM_BUFFER_ENUM}[size];
    for (const int x : {1, 14})
        blocks.push_back(device.add_block({.element = m_element, .x = x, .y = 1, .sub_location = 0}));
    add_block(type, blocks);

    const bool is_old = std::set{DEV_FAMILY_LOWBECK, DEV_FAMILY_PENDROWII, DEV_FAMILY_DASKIN}.contains(family);
    const int data_lines = std::array{18, family == DEV_FAMILY_HALVERNV ? 40 : 36, is_old ? 144 : 72}[size];
    // insert() leaves keys that are already present alone, so constants passed in by a test win
    // over these defaults.
    constants.insert({{ASMDB_DIRT_CONST_NUM_RAM_ROWS, type == BLOCK_SEAB ? 16
                                                      : is_old           ? 128
                                                                         : 256},
                      {ASMDB_DIRT_CONST_NUM_RAM_PIA_MUX_LINES, is_old ? 8 : 12},
                      {ASMDB_DIRT_CONST_NUM_RAM_CLEAR_LINES, 2},
                      {ASMDB_DIRT_CONST_NUM_RAM_CLOCK_LINES, 2},
                      {ASMDB_DIRT_CONST_NUM_RAM_CLOCK_ENABLE_LINES, is_old ? 2 : 4},
                      {ASMDB_DIRT_CONST_NUM_RAM_DATA_LINES, data_lines},
                      {ASMDB_DIRT_CONST_NUM_RAM_DATA_B_LINES, type == BLOCK_SEAB ? 0 : data_lines / 2},
                      {ASMDB_DIRT_CONST_NUM_RAM_READ_ENABLE_LINES, is_old ? 1 : 2},
                      {ASMDB_DIRT_CONST_NUM_RAM_WRITE_ENABLE_LINES, is_old ? 1 : 2},
                      {ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_LINES, 14},
                      {ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_B_LINES, 14},
                      {ASMDB_DIRT_CONST_NUM_RAM_READ_ADDRESS_LINES, is_old ? 16 : 0},
                      {ASMDB_DIRT_CONST_NUM_RAM_WRITE_ADDRESS_LINES, is_old ? 16 : 0},
                      {ASMDB_DIRT_CONST_NUM_RAM_BYTE_ENABLE_LINES, 4},
                      {ASMDB_DIRT_CONST_NUM_RAM_BYTE_ENABLE_B_LINES, 2},
                      {ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_STALL_LINES, 1},
                      {ASMDB_DIRT_CONST_NUM_RAM_ADDRESS_STALL_B_LINES, 1},
                      {ASMDB_DIRT_CONST_RAM_RIGHT_SECONDARY_OFFSET, 4}});
    add_constants(std::array{ASMDB_DIRT_SEAB, ASMDB_DIRT_MEAB, ASMDB_DIRT_MRAM}[size], constants);
    add_constants(ASMDB_DIRT_DEVICE, {{ASMDB_DIRT_CONST_NUM_CLOCKS_PER_LAB, 6}});
}

// Eight address bits give the last address 255. The width flag of a port is set apart from its
// data width, so a port can be built 8 bits wide and use one bit, as {flags, 8, 1} does.
CDB_ATOM_NODE* TEST_RAM::add_atom(unsigned address_width, const TEST_RAM_PORT& a, const TEST_RAM_PORT& b)
{
    CDB_ATOM_NODE* atom = design.add(CDB_ATOM_RAM_ENUM, fmt::format("ram{}", m_name_count++));
    atom->set(CGA_UINT_ADDRESS_WIDTH, address_width);
    atom->set(CGA_UINT_LAST_ADDRESS, (1u << address_width) - 1);
    atom->set(CGA_UINT_DATA_WIDTH, a.data_width);
    atom->set(CGA_UINT_PORT_B_DATA_WIDTH, b.data_width);
    for (const auto& [port, given] : {std::pair(CDB_RAM_PORT_A, a), std::pair(CDB_RAM_PORT_B, b)}) {
        CDB_RAM_MODE mode;
        for (const CDB_RAM_FLAG_ENUM flag : given.flags)
            mode.set(flag);
        CUT_RAM_UTIL::set_ram_mode(atom, port, mode);
        CUT_RAM_UTIL::set_data_width_mode(atom, port, given.mode_width);
    }
    // Another atom goes into the same block, which is how tests pack two.
    design.place(atom, m_element, blocks[0]);
    return atom;
}

DEV_GLOBAL_ID TEST_RAM::add_wire(int index, int dx, int dy)
{
    return device.add_wire({.element = DEV_ELEMENT_BLOCK_INPUT_LINE, .x = 1 + dx, .y = 1 + dy, .index = index});
}

// The hops run from the signal to the input, so the last one is the element that feeds the block.
CDB_ATOM_ITERM* TEST_RAM::drive(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int bit,
                                const std::vector<std::pair<CDB_RE_TYPE, int>>& hops)
{
    CDB_ATOM_OTERM* signal = design.out(design.lut(fmt::format("signal{}", m_name_count++)));
    CDB_ATOM_ITERM* input = design.connect(signal, atom, port, bit);
    std::vector<TEST_HOP> route;
    for (const auto& [type, index] : hops)
        route.push_back({type, add_wire(index)});
    design.route(input, route);
    return input;
}

void TEST_RAM::drive_bus(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, std::vector<int> pins, int first_line)
{
    for (int bit = 0; bit < std::ssize(pins); ++bit)
        drive(atom, port, bit, {{CDB_RE_DKN_LAB_LINE_ENUM, first_line + bit}});
    atom->set(port == DB_PORT_A_ADDRESS ? CGA_INT_VEC_PORT_A_ADDRESS_PINS : CGA_INT_VEC_PORT_A_DATA_IN_PINS, pins);
}

void TEST_RAM::read(CDB_ATOM_NODE* atom, int bit, int driver, DB_OUTPUT_PORT_TYPE port, int dx, int dy)
{
    design.routing()->add_element(m_driver_type, add_wire(driver, dx, dy),
                                  design.routing()->get_or_create_term(design.out(atom, port, bit)));
}

void TEST_RAM::read_cl(CDB_ATOM_NODE* atom, int bit, DB_OUTPUT_PORT_TYPE port, DB_OUTPUT_PORT_TYPE buffer_port,
                       int line)
{
    CDB_RE_NODE* buffer =
        design.routing()->add_element(CDB_RE_CL_OUTPUT_BUFFER_ENUM, add_wire(line),
                                      design.routing()->get_or_create_term(design.out(atom, port, bit)));
    buffer->get_location_data().port_type = buffer_port;
    buffer->get_location_data().port_offset = line;
}

// The content is laid out bit by bit, all words of bit 0 first. In a RAM of 32 words, word 17 of
// bit 8 is at 17 + 8 * 32 = 273.
void TEST_RAM::set_ones(CDB_ATOM_NODE* atom, const std::vector<std::pair<unsigned, unsigned>>& ones)
{
    const unsigned words = CUT_RAM_UTIL::get_last_address(atom, CDB_RAM_PORT_A) + 1;
    ZTL_BOOL_VECTOR content(words * CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A));
    for (const auto& [word, bit] : ones)
        content.set(word + bit * words);
    atom->set(CGA_BITVEC_RAM_CONTENT, content);
}

const ASM_RAM_MODEL_BASE& TEST_RAM::assemble()
{
    ASMH_RUN& assembly = start();
    std::unique_ptr<ASM_RAM_MODEL_BASE> made;
    if (m_type == BLOCK_SEAB)
        made = std::make_unique<ASM_RAM_MODEL_DKN_SEAB>();
    else if (m_type == BLOCK_MEAB)
        made = std::make_unique<ASM_RAM_MODEL_DKN_MEAB>();
    else
        made = std::make_unique<ASM_RAM_MODEL_DKN_MRAM>();
    // The run takes over the model, so the plain pointer is what remains for the writers and the
    // caller. It lasts as long as the run keeps the model.
    const ASM_RAM_MODEL_BASE* model = assembly.add_model(std::move(made), ASMH_VISIT::WITH_WRITERS);
    run([model](auto group, auto chip, auto path) { return asmram_search_for_arch_groups(group, chip, path, model); });
    return *model;
}

// Places come out in ascending order, for block 0.
std::vector<size_t> TEST_RAM::ones(ASMDB_ARCH_GROUP_TYPE type, int32_t index)
{
    std::vector<size_t> places;
    const std::string text = bits(type, 0, index);
    for (size_t place = 0; place < text.size(); ++place)
        if (text[place] == '1')
            places.push_back(place);
    return places;
}
