/*
 * Exercises the shack, which holds a caddy for each block added under a type and index, and the
 * caddies, which turn streams of settings into parameters, bits and input levels. A setting finds
 * its caddy by block; a level ties an input of the atom or becomes a bit of the block that drives
 * it, while polarities are cached first. The clean_house step applies what is cached and reduces
 * the netlist to the target atoms, so it comes after the settings.
 */
#include "asmcore/asmcore_test.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/cga_interface.h"

using testing::ElementsAre;

namespace {

ASMDB_BLOCK_SIGNAL_SETTING level(const char* port, bool value)
{
    return {{BLOCK_MAC, 0}, port, value, ASMDB_BLOCK_SIGNAL_CONFIG_DATA};
}

ASMDB_BLOCK_SIGNAL_SETTING polarity(const char* port, bool inverted)
{
    return {{BLOCK_MAC, 0}, port, inverted, ASMDB_BLOCK_SIGNAL_POLARITY_DATA};
}

// Carries both an id and a name: bcm is read back by CGA_BITVEC_RAM_CONTENT, generic by "bits".
ASMDB_BLOCK_PARAMETER_SETTING vector_bit(uint32_t bit, uint32_t value, ASMDB_BLOCK_RECORD block = {BLOCK_MAC, 0})
{
    return {block, ASMDB_BLOCK_PARAMETER_BITVEC_DATA, CGA_BITVEC_RAM_CONTENT, "bits", value, bit};
}

class Caddy : public testing::Test {
protected:
    Caddy()
    {
        // Members are built before this body runs, so the atoms made by their initialisers are
        // already in the design when it is routed.
        design.route_all();
        assembly.add_group(ASMDB_AT_U2B_ENUM, BLOCK_PLL, -1, 8);
        assembly.start();
    }

    void send(const ASMDB_BLOCK_SIGNAL_SETTING& setting)
    {
        ASMDB_SETTING_STREAMS streams{.block_signal_settings = {setting}};
        shack.set_block_signal_stream(streams, false);
    }

    // Must stay first: design refers into it, and the members after that use design.
    TEST_ASSEMBLY assembly{DEV_FAMILY_SORREL};
    TEST_NETLIST& design = assembly.design;
    CDB_ATOM_NODE* bcm = design.add(CDB_ATOM_FAMILY_BCM_ENUM, "bcm");
    CDB_ATOM_GENERIC* generic = design.add(CDB_ATOM_BCM_ENUM, "generic")->cast_to_generic();
    TEST_SHACK shack;
};

TEST_F(Caddy, ParameterSettingsApplyFromTheBackOfTheStream)
{
    bcm->set(CGA_BITVEC_RAM_CONTENT, ZTL_BOOL_VECTOR(2));
    bcm->set(CGA_ENUM_MODE, 0);
    generic->set_bitvec_data("bits", {});
    // Taken from the back: bit 2 grows the two-bit vector to three, 0x100 leaves bit 1 at zero,
    // and bit 0 gets 0 and then 1, so the first entry holds.
    shack.add(BLOCK_MAC, 0, bcm, 0,
              {.block_parameter_settings = {vector_bit(0, 1),
                                            vector_bit(0, 0),
                                            vector_bit(1, 0x100),
                                            vector_bit(2, 1),
                                            {{}, ASMDB_BLOCK_PARAMETER_ENUM_DATA, CGA_ENUM_MODE, "", 9}}});
    EXPECT_EQ(bcm->get(CGA_BITVEC_RAM_CONTENT)->to_string(), "101");
    EXPECT_EQ(bcm->get(CGA_ENUM_MODE), 9);

    shack.add(BLOCK_PLL, 1, generic, 0);
    // From here on settings for BLOCK_MAC are dropped, so its vector stays 101 although bit 1 is
    // sent again.
    ASMCC_ATOM_CADDY::add_block_to_settings_bypass(BLOCK_MAC);
    // No PLL block 2 was added; the true in the last record lets its setting pass, and without it
    // the same setting fails below.
    ASMDB_SETTING_STREAMS streams{.block_parameter_settings = {vector_bit(1, 1, {BLOCK_PLL, 1}), vector_bit(1, 1),
                                                               vector_bit(0, 1, {BLOCK_PLL, 2, true})}};
    shack.set_param_stream(streams);
    ZTL_BOOL_VECTOR bits;
    generic->get_bitvec_data("bits", &bits);
    EXPECT_EQ(bits.to_string(), "10");
    EXPECT_EQ(bcm->get(CGA_BITVEC_RAM_CONTENT)->to_string(), "101");

    streams.block_parameter_settings = {vector_bit(0, 1, {BLOCK_PLL, 2})};
    EXPECT_ASMCC_ERROR(shack.set_param_stream(streams), "Atom not found for block type: BLOCK_PLL at index 2");
    streams.block_parameter_settings = {{{BLOCK_PLL, 1}, ASMDB_BLOCK_PARAMETER_ENUM_DATA, 0, "absent"}};
    EXPECT_ASMCC_ERROR(shack.set_param_stream(streams), "Illegal access");
}

TEST_F(Caddy, AMappedBitAlsoLandsInItsDataBuffer)
{
    ASMDB_BLOCK_INFO info{.tamarel_buffers = {{"buffer", 1}}};
    // Data buffers without a bit map are refused.
    EXPECT_ASMCC_ERROR(shack.add(BLOCK_MAC, 0, bcm, 8, {}, &info), "m_block_bit_to_tamarel_bit_map != NULL");
    info.block_bit_to_tamarel_bit_map = {{2, {"buffer", 15}}};
    // Both bits land in the block's own image, but only bit 2 has an entry in the map; buffer bit
    // 15 is the top bit of byte 1.
    const ASMCC_ATOM_CADDY* caddy =
        shack.add(BLOCK_MAC, 0, bcm, 8, {.block_settings = {{{}, 2, 1}, {{}, 3, 1}}}, &info);
    EXPECT_EQ(*shack.get_bitfield(BLOCK_MAC, 0)->get_base_address(), 0b1100);
    EXPECT_THAT(caddy->get_data_buffer("buffer")->get_pgmio_bitfield()->get_bytes(PGMIO_AREA::CRAM),
                ElementsAre(0, 0x80));
}

TEST_F(Caddy, ALevelWaitsForPrewiringAndTheFirstTieIsOnlyADefault)
{
    const ASMCC_ATOM_CADDY* caddy =
        shack.add(BLOCK_MAC, 0, bcm, 0, {.block_signal_settings = {level("ACLR[3]", true)}});
    // The level stays queued until the defaults are downloaded, and clean_house refuses to run
    // before that.
    EXPECT_FALSE(caddy->cached_signal_config_queue_is_empty());
    EXPECT_ASMCC_ERROR(shack.clean_house(), "caddy->cached_signal_config_queue_is_empty()");
    shack.download_cached_signal_config_defaults_from_caddies_to_atoms(ASM_MODEL::s_fullchip_bitfield);
    const CDB_ATOM_ITERM* clear = bcm->get_input_term_by_type(DB_CLEAR, 3);
    EXPECT_TRUE(clear->is_vcc());

    // The downloaded tie may still be overturned; the level sent now is final, so the opposite one
    // fails. Port names ignore case.
    send(level("aclr[3]", false));
    EXPECT_TRUE(clear->is_gnd());
    EXPECT_TRUE(clear->get_equivalent_re_iterm()->is_gnd());
    EXPECT_ASMCC_ERROR(send(level("aclr[3]", true)), "dest_iterm->is_vcc() == signal_setting");
    EXPECT_ASMCC_ERROR(send(level("aclr[3", true)), "end_bracket_pos != -1");
    EXPECT_ASMCC_ERROR(send(level("nonsense", true)), "found_dest_port");
}

TEST_F(Caddy, ALevelOnADrivenInputBecomesABitOfTheDrivingBlock)
{
    const ASMDB_BLOCK_INFO info{.first_frame = 8, .frame_bits = 8, .exported_ports = {{"out", 2}}};
    design.connect(generic->create_output_term("OUT", 0), bcm, DB_SIGN_A);
    design.connect(generic->create_output_term("OUT", 1), bcm, DB_SIGN_B);
    shack.add(BLOCK_MAC, 0, bcm, 0);
    shack.add(BLOCK_PLL, 3, generic, 8, {}, &info);

    // Another block drives this input, so instead of a tie the level becomes bit 2 of that block,
    // where its port is exported.
    send(level("signa", true));
    EXPECT_TRUE(shack.get_bitfield(BLOCK_PLL, 3)->get_bit(2));
    // 8 + 3 * 8 + 2 = 34: the first frame, block index 3 times the frame bits, and the exported
    // bit.
    EXPECT_TRUE(ASM_MODEL::s_fullchip_bitfield->get_bit(34));
    // This input hangs on output 1, which the block info does not export.
    EXPECT_ASMCC_ERROR(send(level("signb", true)), "Port not found");
}

TEST_F(Caddy, CleanHouseKeepsOnlyTheConfiguredTargetAtoms)
{
    CDB_ATOM_NODE* memory = design.ram("memory", 1, 2);
    CDB_ATOM_NODE* logical = design.ff("logical");
    logical->set(CGA_OTERM_VEC_REGOUT_OTERMS, {});
    design.place(logical, 77);
    CDB_ATOM_ITERM* driven = design.connect(design.out(memory), bcm, DB_SIGN_A);
    const CDB_ATOM_ITERM* tied = design.tie(true, bcm, DB_SIGN_B);
    const CDB_RE_NODE* wire = design.route(driven, {{CDB_RE_WIRE_ENUM}}).front();
    design.route_all();

    // Bit 33 is bit 1 of the second 32-bit word, hence the words 1 and 2 below.
    shack.add(BLOCK_MAC, 0, bcm, 40, {.block_settings = {{{}, 0, 1}, {{}, 33, 1}}});
    shack.add(BLOCK_MEAB, 0, memory, 0);
    // The second input gets the same polarity twice: it is a state and not a toggle, so the tie
    // flips once, from vcc to gnd.
    for (const char* port : {"signa", "signb", "signb"})
        send(polarity(port, true));
    shack.m_gid_to_block_map[77] = {BLOCK_MAC, 0};
    shack.create_registered_oterm_list(logical, BLOCK_MAC, 0);
    const std::vector outputs = {design.out(bcm, DB_DATA_OUT, 0), design.out(bcm, DB_DATA_OUT, 1)};
    // One logical output is registered for two physical ones; the later one, bit 1, holds.
    for (const uint16_t bit : {0, 1})
        shack.add_oterm_to_registered_list(logical, design.out(logical), design.out(logical)->get_port_type(),
                                           DB_DATA_OUT, bit);
    shack.push_atom_on_purge_list(logical);
    ASM_MODEL::s_netlist_faq->add_block_to_bcm_parameters_mapped_to_bits_set(BLOCK_MAC);

    shack.clean_house();

    // The generic atom goes as well, though it is not on the purge list: no caddy has it as its
    // target.
    EXPECT_THAT(std::vector(design.netlist()->begin(), design.netlist()->end()), ElementsAre(memory, bcm));
    EXPECT_EQ(design.routing()->size(), 3);
    EXPECT_EQ(driven->get_equivalent_re_iterm()->get_source_node(), wire);
    EXPECT_EQ(wire->get_source_node(), memory->get_routing_element());
    EXPECT_THAT(*bcm->get(CGA_UINT_VEC_CONFIGURATION_WORDS), ElementsAre(1, 2));
    EXPECT_EQ(bcm->get(CGA_BOOL_WRITE_BCM_USING_BITS), true);
    EXPECT_TRUE(driven->is_inverted());
    EXPECT_TRUE(tied->is_gnd());
    CDB_ATOM_OTERM* first = nullptr;
    ASM_MODEL::s_cga_interface->get_oterm_vec_data(bcm, CGA_OTERM_VEC_REGOUT_OTERMS, 0, &first);
    EXPECT_EQ(first, outputs[1]);
}

TEST_F(Caddy, TheShackFindsBlocksByGidAndName)
{
    design.place(bcm, DEV_ELEMENT_MAC, 20);
    design.place(generic, DEV_ELEMENT_MAC, 20);
    shack.add(BLOCK_MAC, 4, bcm, 0);
    EXPECT_EQ(shack.get_index_for_gid(BLOCK_MAC, 20), 4u);
    shack.add(BLOCK_MAC, 2, generic, 0);
    // Both atoms sit at gid 20, and the one added later takes over the gid; bcm can still be found
    // by name.
    EXPECT_EQ(shack.get_target_atom_by_gid(20), generic);
    EXPECT_EQ(shack.get_index_for_gid(BLOCK_PLL, 20), 0xFFFFFFFFu);

    std::string name;
    shack.get_phys_atom_name(BLOCK_MAC, 4, name);
    EXPECT_EQ(name, "bcm");
    EXPECT_EQ(shack.get_index_for_name(BLOCK_MAC, &name), 4u);
    // The error tells a missing index from a type of which no block was added.
    EXPECT_ASMCC_ERROR(shack.get_bitfield(BLOCK_MAC, 3), "Block not found: BLOCK_MAC, Index: 3");
    EXPECT_ASMCC_ERROR(shack.get_bitfield(BLOCK_PLL, 3), "Block type not found: BLOCK_PLL");
}

TEST_F(Caddy, ASecondRunMayHaveOtherNetlistQuestions)
{
    shack.add(BLOCK_MAC, 0, bcm, 0);
    auto other = std::make_unique<ASMCC_NETLIST_FAQ>(*ASM_MODEL::s_netlist_faq);
    const auto add_with_other = [&] {
        ASM_MODEL::register_netlist_faq(other.release());
        shack.add(BLOCK_MAC, 1, bcm, 0);
    };
    // The copy has equal contents and is still refused: the check wants the same object until that
    // one is unregistered.
    EXPECT_ASMCC_ERROR(add_with_other(), "s_netlist_faq == netlist_faq");
    ASM_MODEL::unregister_netlist_faq();
    add_with_other();
}

} // namespace
