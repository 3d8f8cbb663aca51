// A chip of any family that the plug-in serves, with all the data that its pin model needs:
//
//   TEST_IO_CHIP chip(DEV_FAMILY_SORREL);
//   const TEST_PIN pin = chip.output(0);                     1. pins, further atoms and their connections
//   CDB_ATOM_NODE* ff = chip.add(0, ASMIO_OUT_FF);
//   chip.feed(ff, DB_CLOCK, 5);
//   chip.add_group(ASMDB_AT_IO_PIN_MODE, chip.io_block());   2. arch groups; or the list that run() takes
//   chip.run();                                              3. the pin model, then the writers
//   EXPECT_EQ(chip.setting(ASMDB_AT_IO_PIN_MODE, 0), 1);
//
// It has 24 I/Os: 0 to 11 on the left in bank 0, and 12 to 23 at the top in bank 1. Where a family tells HIOs from
// VIOs, I/O 12 is VIO 0; elsewhere an I/O's number is its GPIO index. Each even I/O is the positive pin of a
// differential pair with the next. I/Os 6n to 6n + 5 are DQS group n, with the strobe first and its complement second;
// in the fifth generation 4n to 4n + 3 are module n, and all groups share leveling block 0.
#pragma once

#include "comp/asmio/asmio_pin_model.h"
#include "support/assembler/test_assembly.h"

// A place for an atom. The fifth generation reads path and name, and the others the physical implementation.
struct TEST_PLACE {
    DEV_ELEMENT_ENUM element;
    DEV_PHYS_IMPL_ENUM phys_impl = DEV_PHYS_IMPL_DEFAULT;
    DEV_ELEMENT_ENUM path = DEV_ELEMENT_INVALID;
    std::string name = {};
};

class TEST_IO_CHIP : public TEST_ASSEMBLY {
public:
    static constexpr int IO_COUNT = 24;
    static constexpr int DQS_GROUP_COUNT = 4;

    // DEV_FAMILY_PENDROWV is that user family on the base family DEV_FAMILY_OBRELV.
    explicit TEST_IO_CHIP(DEV_FAMILY_ENUM family, const TEST_DEVICE_OPTIONS& options = {});

    // Both may be changed until the model is made.
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, std::vector<uint32_t>> blocks;
    std::map<std::string, std::vector<int32_t>> conversions;

    // The block type of I/O 0: BLOCK_HIO or BLOCK_GPIO.
    ASMDB_ARCH_GROUP_BLOCK_TYPE io_block() const { return blocks.contains(BLOCK_GPIO) ? BLOCK_GPIO : BLOCK_HIO; }
    const TEST_IO& io(int number) const { return device.ios().at(number); }
    DEV_PAD& pad(int number) const { return device.pad(io(number)); }

    // Placed pins. Inputs that are given no source stay open.
    TEST_PIN input(int number, DEV_IO_STANDARD_ENUM standard = DEV_IO_STANDARD_2_5);
    TEST_PIN output(int number, DEV_IO_STANDARD_ENUM standard = DEV_IO_STANDARD_2_5);
    TEST_PIN bidir(int number, DEV_IO_STANDARD_ENUM standard = DEV_IO_STANDARD_2_5);
    // The pad of I/O number + 1, joined to the complement ports of the pin's buffers.
    CDB_ATOM_NODE* complement(int number, const TEST_PIN& pin);

    // An atom without terminals in an I/O: one of the common registers, alignments and delay chains, or any other.
    CDB_ATOM_NODE* add(int number, ASMIO_IO_USAGE_ENUM usage);
    CDB_ATOM_NODE* add(int number, CDB_ATOM_TYPE type, const TEST_PLACE& place);
    CDB_ATOM_NODE* add_to_dqs_group(int group, CDB_ATOM_TYPE type, const TEST_PLACE& place);
    // In the fifth generation's leveling block.
    CDB_ATOM_NODE* add_to_leveling_block(CDB_ATOM_TYPE type, const TEST_PLACE& place);

    // The output of a logic cell that no writer sees.
    CDB_ATOM_OTERM* core_signal();
    // A new routing element with that index; with a port such as "DQ_CLK[0]", a block-level connection.
    TEST_HOP wire(CDB_RE_TYPE type, int index = 0, const std::string& blc_port = {});
    // Drives the input from the core through one such element.
    CDB_ATOM_ITERM* feed(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int line = 0,
                         CDB_RE_TYPE type = CDB_RE_DKN_LAB_LINE_ENUM);
    // Takes the output to the core over the I/O's data line with that index.
    void tap(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int line = 0);

    // Joins what is not routed yet, starts the run and makes the pin model, unless that has been done.
    ASMIO_MODULAR_IO_PIN_MODEL& model();
    // Adds groups of these types, without an index, to io_block(), and visits the atoms with the plug-in's writers.
    void run(const std::vector<ASMDB_ARCH_GROUP_TYPE>& types = {});

private:
    void describe_standards();
    void describe_pads();
    void list_blocks();
    void describe_fifth_generation();
    TEST_PIN place_pin(int number, const TEST_PIN& pin, DEV_IO_STANDARD_ENUM standard);
    CDB_ATOM_NODE* add_inside(DEV_GLOBAL_ID parent, CDB_ATOM_TYPE type, const TEST_PLACE& place);
    bool is_fifth_generation() const;
    std::string new_name(const char* stem) { return stem + std::to_string(m_names++); }

    ASMIO_MODULAR_IO_PIN_MODEL* m_model = nullptr;
    int m_names = 0;
};
