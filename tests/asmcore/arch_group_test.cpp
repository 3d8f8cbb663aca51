/*
 * Tests how a group's writer finds the index of an atom's block and where its bits then go: the
 * chip's image, a subspace or a caddy. The fixture supplies an assembly with its netlist, and the
 * tests steer the writers through static members of ASM_MODEL. Whatever a test registers there
 * must be in place before the writer's call that needs it.
 */
#include "asmcore/asmcore_test.h"
#include "comp/h/asmcc_subspace_czar_export.h"

using testing::ElementsAre;
using testing::Pair;

namespace {

constexpr ASMDB_ARCH_GROUP_TYPE k_type = ASMDB_AT_U2B_ENUM;

class ArchGroup : public testing::Test {
protected:
    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL};
    // Refers into the assembly, so it must be declared after it.
    TEST_NETLIST& design = assembly.design;
    ASMDB_SETTING_STREAMS streams;
    int32_t index = 0;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_DEFAULT;
};

// Writes the value 5 for each atom that resolves to a block of its group, and skips the others,
// whose index is -1.
struct WRITES_FIVE : OPEN_WRITER {
    using OPEN_WRITER::OPEN_WRITER;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        int32_t index = 0;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type{};
        resolve_index(atom, &index, &block_type);
        if (index != -1)
            mux_select(index, 5, streams);
    }
};

TEST_F(ArchGroup, AWriterSetsExactlyTheBitsOfItsAtomsBlock)
{
    const std::vector<uint32_t> rams = {assembly.device.add_ram(3, 1), assembly.device.add_ram(3, 2)};
    // Placed on the second of the two blocks, so the expected index is 1. The cell below is never
    // placed and must leave no setting.
    design.place(design.ram("memory", 4, 1), rams[1]);
    design.lut("unplaced");
    assembly.add_block(BLOCK_MEAB, rams);
    assembly.add_group(k_type, BLOCK_MEAB, -1, 4);
    // The same group type on another block type, for which no atom is placed; it must add nothing
    // to the settings.
    assembly.add_group(k_type, BLOCK_MAC, 0, 4);

    assembly.run([](const ASMDB_ARCH_GROUP_BASE* group, auto, auto) { return new WRITES_FIVE(group); });

    EXPECT_THAT(assembly.settings(k_type), ElementsAre(Pair(1, 5)));
    // Lowest bit first: 5 is 0101 in binary and reads "1010".
    EXPECT_EQ(assembly.bits(k_type, 1), "1010");
    const auto bytes = assembly.start().get_image().get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM);
    // Each block has four bits, so those of index 1 fill the upper half of the first byte: 5 << 4
    // = 0x50.
    EXPECT_EQ(bytes[0], 0x50);
    EXPECT_EQ(std::ranges::count(bytes, 0), std::ssize(bytes) - 1);
}

TEST_F(ArchGroup, TheChipModelIsAskedOnceForEachAtom)
{
    // Answers index 7 in a BLOCK_MAC for any atom and counts the questions. The using declaration
    // keeps the base's other overloads from being hidden, and the counter is mutable because the
    // method is const.
    struct COUNTING_MODEL : ASMCC_CHIP_MODEL {
        using ASMCC_CHIP_MODEL::get_index_and_type;
        void get_index_and_type(const CDB_ATOM_NODE*, int32_t* index, ASMDB_ARCH_GROUP_BLOCK_TYPE* type) const override
        {
            ++calls;
            *index = 7;
            *type = BLOCK_MAC;
        }
        mutable int calls = 0;
    } chip_model;
    struct PUBLISHES_NOTHING : ASM_ATOM_PREPROCESSOR {
        PUBLISHES_NOTHING() : ASM_ATOM_PREPROCESSOR(0) {}
        void publish_atom_indices(CDB_ATOM_NODE*) override {}
    } preprocessor;
    CDB_ATOM_NODE* atom = design.lut("a");
    const OPEN_WRITER dsp(nullptr, BLOCK_MAC), memory(nullptr, BLOCK_MEAB);
    EXPECT_ASMCC_ERROR(dsp.resolve_index(atom, &index, &block_type), "s_chip_model != NULL");
    ASM_MODEL::register_chip_model(&chip_model);
    // A second registration is refused even for the same model.
    EXPECT_ASMCC_ERROR(ASM_MODEL::register_chip_model(&chip_model), "s_chip_model == NULL");

    memory.resolve_index(atom, &index, &block_type);
    // The model names a BLOCK_MAC, so the writer for BLOCK_MEAB gets no index and no type.
    EXPECT_EQ(std::pair(index, block_type), std::pair(-1, BLOCK_NO_TYPE));
    dsp.resolve_index(atom, &index, &block_type);
    EXPECT_EQ(std::pair(index, block_type), std::pair(7, BLOCK_MAC));
    // Two writers have asked about the atom, yet the model was called once: the answer is kept
    // between them.
    EXPECT_EQ(chip_model.calls, 1);

    ASM_MODEL::s_clkbuf_gid = 3;
    // Preprocessing resets the buffer id to all ones and drops the kept answer, so the next
    // resolve asks the model again.
    preprocessor.pre_process_atom(atom);
    EXPECT_EQ(ASM_MODEL::s_clkbuf_gid, 0xFFFFFFFFu);
    dsp.resolve_index(atom, &index, &block_type);
    EXPECT_EQ(chip_model.calls, 2);
    // The model is a local object, so the static pointer to it must be dropped before the test
    // ends.
    ASM_MODEL::unregister_chip_model();
}

TEST_F(ArchGroup, AnIoGroupReadsTheIndexOfItsKindOfIo)
{
    // Five different values, so that each result shows which member was read.
    ASM_MODEL::s_io_index = 1;
    ASM_MODEL::s_vio_index = 2;
    ASM_MODEL::s_miio_index = 3;
    ASM_MODEL::s_hsio_index = 4;
    ASM_MODEL::s_clkn_index = 5;
    // Takes a plain int so that a number outside the accepted types, such as 211, can be passed
    // too.
    const auto resolve = [](int type) {
        const ASMDB_ARCH_GROUP_BASE group({k_type, static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(type)}, {});
        return OPEN_WRITER(&group, BLOCK_MAC).resolve_io_index_for_block();
    };
    // Type 5 is answered with -1, whereas 211 raises an error.
    for (const auto& [type, expected] : {std::pair{0, 1}, {5, -1}, {6, 2}, {205, 3}, {210, 4}, {167, 5}})
        EXPECT_EQ(resolve(type), expected) << type;
    EXPECT_ASMCC_ERROR(resolve(211), "Illegal block type");
}

TEST_F(ArchGroup, ALogicGroupServesTheAtomsOfItsUse)
{
    assembly.start();
    CDB_ATOM_NODE* cell = design.add(CDB_ATOM_DKN_LCELL_ENUM, "cell");
    CDB_ATOM_NODE* lut = design.lut("lut");
    CDB_ATOM_NODE* ff = design.ff("ff");
    ff->set_mode(DEV_PHYS_IMPL_LAB_FF);
    ASM_MODEL::s_le_index = 9;
    // One character for each of the uses 0 to 6.
    const auto uses = [](const CDB_ATOM_NODE* atom, int ble) {
        const ASMDB_ARCH_GROUP_BASE group({k_type, BLOCK_LAB, ble}, {});
        std::string served;
        // An 'x' marks a use for which the writer returns the logic cell index set above;
        // "x.x.x.." means that uses 0, 2 and 4 are served.
        for (int use = 0; use <= 6; ++use)
            served += OPEN_WRITER(&group).resolve_lcell_index_for_use(atom, static_cast<LCELL_USE_TYPE>(use)) == 9
                          ? 'x'
                          : '.';
        return served;
    };
    EXPECT_EQ(uses(cell, 0), "x.x.x..");
    EXPECT_EQ(uses(lut, 0), "....xx.");
    // With this index at 0, the flip-flop is served in the group numbered 1 but not in the one
    // numbered 0, until the second index is set as well.
    ASM_MODEL::s_ble1_ff_index = 0;
    EXPECT_EQ(uses(ff, 1), ".xxx...");
    EXPECT_EQ(uses(ff, 0), ".......");
    ASM_MODEL::s_ble1_ff1_index = 0;
    EXPECT_EQ(uses(ff, 0), ".x.....");
    // A register output makes the cell serve use 1 too; as a BLOCK_MEMLAB it then keeps only use
    // 0.
    design.out(cell, DB_REG_OUT);
    EXPECT_EQ(uses(cell, 0), "xxx.x..");
    ASM_MODEL::s_lab_type = BLOCK_MEMLAB;
    EXPECT_EQ(uses(cell, 0), "x......");

    const auto range = [](const CDB_ATOM_NODE* atom) {
        std::pair<uint32_t, uint32_t> ports;
        OPEN_WRITER::resolve_atom_output_port_range(ports.first, ports.second, atom);
        return ports;
    };
    // The cell has gained its register output by now and spans 9 to 10. The LUT and the flip-flop
    // have equal ends, and a memory gives zeros.
    EXPECT_THAT((std::vector{range(cell), range(lut), range(ff), range(design.ram("r", 1, 1))}),
                ElementsAre(Pair(9, 10), Pair(9, 9), Pair(10, 10), Pair(0, 0)));
}

// Two instances share a subspace.
struct PAIRING_CZAR : ASMCC_SUBSPACE_CZAR {
    using ASMCC_SUBSPACE_CZAR::generate_new_subspace;
    void set_bits(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE type, std::vector<DB_BIT_SETTING>& bits) override
    {
        // Instance 7 belongs to subspace 7 / 2 = 3 and takes position 7 % 2 = 1 in it.
        write_bits_to_subspace(index / 2, type, bits);
    }
    uint32_t get_subspace_index(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE) override { return index % 2; }
    void print(std::ostream* stream, std::vector<std::string>*, uint32_t id,
               ASMDB_ARCH_GROUP_BLOCK_TYPE type) const override
    {
        *stream << fmt::format("{:02x}", *m_subspaces.at(type).at(id)->get_cff_base_address());
    }
    void initialize_subspaces(const ASMDB_DIE*) override {}
    uint32_t get_gid_for_subspace(ASMDB_ARCH_GROUP_BLOCK_TYPE, uint32_t id) const override { return id; }
};

TEST_F(ArchGroup, ASubspaceGroupReachesOnlyItsInstancesImage)
{
    assembly.describe(R"({"blocks": {"type": "BLOCK_JW_CMU", "count": 2, "subspace": true}, "arch_groups":
        {"block": "BLOCK_JW_CMU", "groups": {"type": "ASMDB_AT_U2B_ENUM", "width": 4, "area": "cff"}}})");
    OPEN_WRITER writer(&assembly.group(k_type));
    writer.set_in_subspace();
    PAIRING_CZAR czar;
    ASM_MODEL::register_subspace_czar(&czar);
    // Eight bits hold two instances of four bits each. The ids are created in descending order, so
    // the listing below shows that subspaces are sorted by id.
    czar.generate_new_subspace(12, BLOCK_JW_CMU, 8);
    czar.generate_new_subspace(3, BLOCK_JW_CMU, 8);

    // The second position is the upper half of the byte, so 0xA becomes 0xa0 in subspace 3.
    writer.mux_select(7, 0xA, streams);
    writer.mux_select(8, 0xF, streams); // has no subspace

    // Neither the settings nor the full chip's image may receive anything from a subspace group.
    EXPECT_TRUE(streams.bit_settings.empty());
    EXPECT_EQ(ASM_MODEL::s_fullchip_bitfield->get_cff_base_address(), nullptr);
    std::ostringstream text;
    czar.print_all_subspaces(text);
    EXPECT_EQ(text.str(), "subspace BLOCK_JW_CMU3\na0\nsubspace BLOCK_JW_CMU12\n00\n");
    EXPECT_EQ(czar.get_nth_subspace_id(BLOCK_JW_CMU, 1), 12u);
    EXPECT_EQ(czar.get_num_subspaces(BLOCK_MAC), 0);
    EXPECT_THAT(czar.get_block_types(), ElementsAre(BLOCK_JW_CMU));
    EXPECT_EQ(*czar.get_subspace(BLOCK_JW_CMU, 3)->get_cff_base_address(), 0xA0);
    EXPECT_EQ(czar.get_subspace(BLOCK_JW_CMU, 4), nullptr);
    EXPECT_ASMCC_ERROR(czar.get_nth_subspace_id(BLOCK_JW_CMU, 2),
                       "(n >= 0) && (n < static_cast<int>(index_map->size()))");
    EXPECT_ASMCC_ERROR(czar.generate_new_subspace(3, BLOCK_JW_CMU, 8), "already exists");
    // The overload for a single bit and the one for enumerations both refuse a subspace group.
    EXPECT_ASMCC_ERROR(writer.mux_select(7, 0, true, streams), "Not implemented");
    EXPECT_ASMCC_ERROR(writer.mux_select_cga_enum(7, 0, streams), "!m_is_subspace_group");
}

// The mode is static, so the test switches it off again at its end.
TEST_F(ArchGroup, InStructuredAsicModeBitsReachTheCaddyAndThenItsAtom)
{
    CDB_ATOM_NODE* atom = design.ram("memory", 4, 1);
    assembly.add_group(k_type, BLOCK_MEAB, -1, 10);
    const OPEN_WRITER writer(&assembly.group(k_type));
    TEST_SHACK shack;
    shack.add(BLOCK_MEAB, 5, atom, 10);
    ASM_MODEL::set_castline_mode(true);

    writer.mux_select(5, 0x2A5, streams);
    EXPECT_TRUE(streams.bit_settings.empty());
    // The first write set bit 0 to 1, so clearing it now conflicts. Index 4, tried next, has no
    // caddy at all.
    EXPECT_ASMCC_ERROR(writer.mux_select(5, 0, false, streams), "Found conflicting assignments for CRAM address");
    EXPECT_ASMCC_ERROR(writer.mux_select(4, 1, streams), "Block not found: BLOCK_MEAB");
    EXPECT_ASMCC_ERROR(writer.force_all_bits_to_zero(5, streams), "Not implemented");
    // Forgets which bits were written but keeps their values: the same write now passes and turns
    // 0x2A5 into 0x2A4.
    shack.clear_out_all_set_arrays();
    writer.mux_select(5, 0, false, streams);
    // Only this step carries the caddy's bits over to the atom.
    shack.clean_house();

    EXPECT_THAT(*atom->get(CGA_UINT_VEC_CONFIGURATION_WORDS), ElementsAre(3, 0x2A4));
    ASM_MODEL::set_castline_mode(false);
}

} // namespace
