/*
 * Runs the generic writers over a design with atoms in DSP block 1 and checks the bits written for
 * each block. A u2b model gives the writer one atom for a block, merged from a configuration,
 * taken from a ready netlist or supplied as a dummy, and the groups turn that atom's parameters
 * into bits. Polarity bits are tested both ways: written from the inputs, and read from an image
 * back onto the atom. Groups and descriptions are added before the assembly starts.
 */
#include "asmcore/asmcore_test.h"
#include "comp/h/asmcc_pld_fcl_db_export.h"
#include "comp/h/asmcc_rpi_export.h"
#include "comp/h/asmcc_u2b_model_export.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/netlist/cdb_atom_views.h"

using testing::ElementsAre;
using testing::Pair;

static_assert(!std::is_copy_constructible_v<ASMCC_U2B_MODEL> && !std::is_copy_constructible_v<ASMCC_U2B_MODEL_DUMMY>);

namespace {

// Two DSP blocks, with two multipliers in block 1.
class GenericWriters : public testing::Test {
protected:
    GenericWriters()
    {
        // The blocks come first, as the multipliers placed below belong to them: numbers 2 and 3
        // are the two of block 1.
        assembly.add_block(BLOCK_MAC, {device.add_dsp(6, 1), device.add_dsp(6, 2)});
        design.place(first, device.die().get_global_id(DEV_ELEMENT_MAC_MULT, 2));
        design.place(second, device.die().get_global_id(DEV_ELEMENT_MAC_MULT, 3));
        assembly.database.add_arch_group({.type = ASMDB_AT_U2B_BITVEC,
                                          .block_type = BLOCK_MAC,
                                          .width = 4,
                                          .parameter_name = "CGA_BITVEC_RAM_CONTENT"});
        // The number 40 is written as 3 and the text "fast" as 2; which table counts depends on
        // whether the atom holds a number or a text.
        assembly.database.add_arch_group({.type = ASMDB_AT_U2B_ENUM,
                                          .block_type = BLOCK_MAC,
                                          .width = 2,
                                          .enum_values = {{40, 3}},
                                          .enum_texts = {{"fast", 2}},
                                          .parameter_name = "CGA_ENUM_MODE"});
    }

    // Each call starts the assembly again, so a test can try a failing model and then a valid one.
    // The assembly takes the model over; u2b only points at it.
    void run_u2b(std::unique_ptr<ASMCC_U2B_MODEL_BASE> model)
    {
        u2b = assembly.start().add_model(std::move(model));
        ASM_MODEL::register_asm_block_model(u2b, BLOCK_MAC);
        assembly.run(asm_search_for_u2b_arch_groups);
    }

    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL};
    TEST_DEVICE& device = assembly.device;
    TEST_NETLIST& design = assembly.design;
    CDB_ATOM_NODE* first = design.add(CDB_ATOM_MAC_MULT_ENUM, "first");
    CDB_ATOM_NODE* second = design.add(CDB_ATOM_MAC_MULT_ENUM, "second");
    ASMCC_U2B_MODEL_BASE* u2b = nullptr;
};

TEST_F(GenericWriters, TheAtomsOfAConfigurationAreWrittenAsOneBlock)
{
    // Each atom holds only one of the two parameters, so a block with both proves that the atoms
    // were merged.
    first->set(CGA_BITVEC_RAM_CONTENT, *ZTL_BOOL_VECTOR::from_string("101"));
    second->set(CGA_ENUM_MODE, 40);
    design.tie(true, second, DB_CLOCK, 2);
    U2B_CONFIG_DB configs;
    // An empty database is an error, while the null pointer below means that no configurations are
    // used.
    EXPECT_ASMCC_ERROR(run_u2b(std::make_unique<ASMCC_U2B_MODEL>(BLOCK_MAC, &configs)),
                       "ASMCC_U2B_MODEL for the MAC block has encounted an atom, named \"first\", with a NULL config.");
    // Without configurations the last atom of a block wins, and that one lacks the vector.
    EXPECT_ASMCC_ERROR(run_u2b(std::make_unique<ASMCC_U2B_MODEL>(BLOCK_MAC, nullptr)), "CGA_BITVEC_RAM_CONTENT");

    configs.add_config({first, second});
    run_u2b(std::make_unique<ASMCC_U2B_MODEL>(BLOCK_MAC, &configs));

    // Block 0 has no atom and stays unwritten. In block 1 the vector has three bits for a group of
    // four, so the last bit stays unwritten too.
    EXPECT_EQ(assembly.bits(ASMDB_AT_U2B_BITVEC, 0), "----");
    EXPECT_EQ(assembly.bits(ASMDB_AT_U2B_BITVEC, 1), "101-");
    EXPECT_THAT(assembly.settings(ASMDB_AT_U2B_ENUM), ElementsAre(Pair(1, 3)));
    U2B_PORT logical;
    // The merged atom keeps a way back: its clock input 2 leads to one logical port, on the atom
    // where the tie was made.
    EXPECT_EQ(u2b->get_u2b_port_mapping(1)->get_physical_to_logical_mapping(
                  {u2b->get_bcm_atom(1)->get_id(), DB_CLOCK, 2}, &logical),
              1u);
    EXPECT_EQ(logical.get_atom_id(), second->get_id());
    EXPECT_ASMCC_ERROR(u2b->get_bcm_atom(0), "iter != m_u2b_bcm_data.end()");
}

TEST_F(GenericWriters, AGenericAtomIsReadByNameAndNamedInBitErrors)
{
    SCOPED_SWITCH debug("asm_prevent_caching_settings");
    std::unique_ptr<CDB_ATOM_NODE> atom = CDB_ATOM_NODE::create(CDB_ATOM_BCM_ENUM);
    // The text matches "fast" without regard to case.
    atom->cast_to_generic()->set_enum_data("CGA_ENUM_MODE", "FAST");
    atom->cast_to_generic()->set_bitvec_data("CGA_BITVEC_RAM_CONTENT", ZTL_BOOL_VECTOR(4, true));
    run_u2b(std::make_unique<ASMCC_U2B_MODEL_DUMMY>(BLOCK_MAC, std::move(atom)));

    EXPECT_EQ(assembly.setting(ASMDB_AT_U2B_BITVEC, 1), 15);
    EXPECT_EQ(assembly.setting(ASMDB_AT_U2B_ENUM, 1), 2);
    std::vector<DB_BIT_SETTING> stray{{1000, 1}};
    // The stray bit is set directly, yet the message names the group written last: the enum was
    // added after the vector, and block 1 is the last block.
    EXPECT_ASMCC_ERROR(
        ASM_MODEL::s_fullchip_bitfield->set_bits(stray),
        "; last archgroup encountered: type = U2B_ENUM, index = 1, block_type = MAC, u2b_attribute = CGA_ENUM_MODE");
}

TEST_F(GenericWriters, AReadyNetlistMustHaveOneEntryForEachBlock)
{
    first->set(CGA_BITVEC_RAM_CONTENT, ZTL_BOOL_VECTOR(1, true));
    first->set(CGA_ENUM_MODE, 40);
    U2B_BCM_NETLIST netlist;
    const auto add_entry = [&](std::vector<CDB_ATOM_NODE*> atoms) {
        netlist.cache_logical_to_physical_translation(std::make_unique<U2B_ATOM_CONTENT>(atoms),
                                                      std::make_unique<U2B_BCM_CONTENT>(std::vector{first}));
    };
    add_entry({first});
    add_entry({second});
    // Both multipliers lie in block 1 but have entries of their own, which conflict even though
    // both name the same BCM atom.
    EXPECT_ASMCC_ERROR(run_u2b(std::make_unique<ASMCC_U2B_NETLIST_MODEL>(BLOCK_MAC, &netlist)),
                       "named \"second\", with a BCM netlist entry that conflicts");
    // The joint entry replaces the two single ones, so both atoms now lead to the same entry.
    add_entry({first, second});
    run_u2b(std::make_unique<ASMCC_U2B_NETLIST_MODEL>(BLOCK_MAC, &netlist));
    EXPECT_EQ(assembly.bits(ASMDB_AT_U2B_BITVEC, 1), "1---");
}

TEST_F(GenericWriters, AnRpiBitIsSetForAnInputThatIsNotAtItsNaturalLevel)
{
    // Inputs 0 to 4 are inverted, plain, tied high, tied low and unconnected. High is the natural
    // level, so the inverted and the low one give 1, and the open one writes no bit: 1001-.
    design.connect(design.out(second), first, DB_DATA_A, 0)->set_invert();
    design.connect(design.out(second), first, DB_DATA_A, 1);
    design.tie(true, first, DB_DATA_A, 2);
    design.tie(false, first, DB_DATA_A, 3);
    std::vector<std::string> entries;
    for (int bit = 0; bit < 5; ++bit) {
        entries.push_back(fmt::format(
            R"({{"ASMDB_DIRT_RPI_ATOM_TYPE": "MAC_MULT", "ASMDB_DIRT_RPI_PORT_TYPE": "DATA_A", "ASMDB_DIRT_RPI_BUS_INDEX": {}}})",
            bit));
        assembly.add_group(ASMDB_AT_SIMPLE_RPI, BLOCK_MAC, bit, 1);
    }
    assembly.describe(fmt::format(R"({{"dirt": {{"ASMDB_DIRT_RPI_CACHE": [{}]}}}})", fmt::join(entries, ",")));
    assembly.start().add_model(std::make_unique<ASMCC_RPI_CACHE_MODEL>());
    assembly.run(asmcc_search_for_rpi_arch_groups);

    std::string bits;
    for (int bit = 0; bit < 5; ++bit)
        bits += assembly.bits(ASMDB_AT_SIMPLE_RPI, 1, bit);
    EXPECT_EQ(bits, "1001-");
    // Only one instance may exist at a time, and the one added above is still alive.
    EXPECT_ASMCC_ERROR(ASMCC_RPI_CACHE_MODEL(), "m_instance == NULL");
}

// Bit 3 of the image is the polarity of the wire "fcl", which leads to the clear input 1 of block 8.
class RpiReadBack : public GenericWriters {
protected:
    RpiReadBack()
    {
        // The signal database finds the wire by this name and the bit database by its gid, so the
        // name must be set before the start.
        device.die().set_element_name(wire, "fcl");
        assembly.describe(fmt::format(R"({{"dirt": {{
            "ASMDB_DIRT_PLD_FCL_DB": [{{"ASMDB_DIRT_FCL_RE_NAME": "fcl", "ASMDB_DIRT_FCL_BVP_UID": 8,
                "ASMDB_DIRT_FCL_IS_INPUT": 1, "ASMDB_DIRT_FCL_PORT_NAME": "CLEAR", "ASMDB_DIRT_FCL_PORT_INDEX": 1}}],
            "ASMDB_DIRT_RPI_BIT_DB": [{{"ASMDB_DIRT_RPI_RE_GID": {}, "ASMDB_DIRT_RPI_BIT_ADDRESS": 3}},
                                      {{"ASMDB_DIRT_RPI_RE_GID": 0, "ASMDB_DIRT_RPI_BIT_ADDRESS": 4}}]}}}})",
                                      wire));
        signals = assembly.start().add_model(std::make_unique<ASMCC_PLD_FCL_DB_MODEL>());
        // UID 8 of the description means bcm only through this map.
        const ASMCC_PLD_FCL_DB_MODEL::UID_ATOM_MAP blocks = {{8, bcm}};
        signals->set_bvp_uid_atom_map(&blocks);
    }

    // These initialisers run after the base constructor and before this class's own body, which
    // needs wire and bcm.
    uint32_t wire = device.add_wire({.element = DEV_ELEMENT_PIA, .index = 0});
    CDB_ATOM_NODE* bcm = design.add(CDB_ATOM_FAMILY_BCM_ENUM, "bcm");
    ASMCC_PLD_FCL_DB_MODEL* signals = nullptr;
};

TEST_F(RpiReadBack, ASetBitFlipsTheTieOfAnOpenInput)
{
    design.route_all();
    const ASMCC_RPI_BIT_DB_MODEL rpi_bits;
    std::vector<DB_BIT_SETTING> bits{{3, 1}};
    ASM_MODEL::s_fullchip_bitfield->set_bits(bits);
    TEST_SHACK shack;
    // A set bit needs a caddy to receive its polarity, and none has been added yet.
    EXPECT_ASMCC_ERROR(rpi_bits.extract_rpi_bits_to_caddy_shack(ASM_MODEL::s_fullchip_bitfield, &shack),
                       "has no caddy");

    ASMCC_ATOM_CADDY* caddy = shack.add(BLOCK_MAC, 0, bcm, 0);
    // The wire of bit 3 leads to clear input 1, and the set bit inverts the tie of that input to
    // high.
    rpi_bits.extract_rpi_bits_to_caddy_shack(ASM_MODEL::s_fullchip_bitfield, &shack);
    EXPECT_TRUE(bcm->get_input_term_by_type(DB_CLEAR, 1)->is_vcc());
    // While the image decides the polarities, those of the writers are dropped.
    shack.apply_signal_polarity_setting_to_caddy(BLOCK_MAC, 0,
                                                 {{}, "CLEAR[1]", false, ASMDB_BLOCK_SIGNAL_POLARITY_DATA});
    // Applies the image's inversion once more, from vcc back to gnd; the dropped value, false,
    // would have left vcc.
    caddy->download_cached_signal_polarity_data_to_atom();
    EXPECT_TRUE(bcm->get_input_term_by_type(DB_CLEAR, 1)->is_gnd());
    EXPECT_EQ(rpi_bits.lookup_gid_for_rpi_bit(3), wire);
    EXPECT_EQ(rpi_bits.lookup_gid_for_rpi_bit(5), DEV_ILLEGAL_GLOBAL_ID);
}

TEST_F(RpiReadBack, SignalsAreFoundAlongARoute)
{
    // Both routes share the wire, but near goes to clear input 0, which is not in the description,
    // and far goes to input 1 through a LEIM node.
    CDB_ATOM_ITERM* near = design.connect(design.out(first), bcm, DB_CLEAR, 0);
    CDB_ATOM_ITERM* far = design.connect(design.out(first), bcm, DB_CLEAR, 1);
    CDB_RE_NODE* signal = design.route(near, {{CDB_RE_WIRE_ENUM, wire}}).front();
    design.route(far, {{CDB_RE_WIRE_ENUM, wire}, {CDB_RE_LEIM_ENUM}});

    EXPECT_EQ(signals->trace_fanin(near->get_equivalent_re_iterm()), nullptr);
    EXPECT_EQ(signals->trace_fanin(far->get_equivalent_re_iterm()), signal);
    std::vector<CDB_RE_NODE*> found;
    signals->trace_fanout(design.out(first)->get_equivalent_re_oterm(), found);
    // Listed once, though two routes pass through it.
    EXPECT_THAT(found, ElementsAre(signal));
    EXPECT_THAT(signals->get_all_pld_fcl_gids_for_bvp_atom(bcm), ElementsAre(wire));
    EXPECT_ASMCC_ERROR(signals->get_all_pld_fcl_gids_for_bvp_atom(first), "found_atom");
}

} // namespace
