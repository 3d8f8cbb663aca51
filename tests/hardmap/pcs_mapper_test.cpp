/*
 * Checks how PCS parameters turn into settings: enumerations and FIFO thresholds go through a text
 * that is looked up in the arch group, while bit vectors are copied bit by bit. Each test sets one
 * parameter by number on an atom of PCS_BENCH, adds a group on that atom's block type, runs the
 * assembly and reads the setting back. Since a text's setting is its position in the group's list,
 * the expected text is mostly put at position 1 behind another one, so that a zero cannot pass for
 * a hit. The failing runs cover values without a text, absent parameters, unknown families and
 * types outside a class.
 */
#include "comp/asmdd/hd/asmdd_hd_mapper.h"
#include "hardmap/hardmap_bench.h"

namespace {

constexpr auto k_pcs_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(398);
constexpr auto k_other_block = static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(399);

// The name has to be one that the lookup knows, because its result is dereferenced at once. The
// new mapper is handed over as a raw pointer to whoever called the factory.
ASM_ARCH_GROUP* make_class(const ASMDB_ARCH_GROUP_BASE* group, std::string_view name)
{
    return new ASMDD_HD_MAPPER(group, *asmdd_find_hd_mapper_class(name));
}

CGA_ENUM_DATA_ENUM enum_parameter(int32_t id)
{
    return static_cast<CGA_ENUM_DATA_ENUM>(id);
}

// One PCS atom and the texts of a few enumerations.
struct PCS_BENCH : BLOCK_BENCH {
    CDB_ATOM_NODE* pcs;
    // Same kind of atom as pcs but on another block type, so a group on k_pcs_block must leave it
    // alone.
    CDB_ATOM_NODE* other;

    explicit PCS_BENCH(DEV_FAMILY_ENUM family = DEV_FAMILY_HALVERNV) : BLOCK_BENCH(family)
    {
        pcs = add_atom(CDB_ATOM_HSSI_10G_RX_PCS_ENUM, k_pcs_block);
        other = add_atom(CDB_ATOM_HSSI_10G_RX_PCS_ENUM, k_other_block);
        name_values("CDB_HD_G3PCS_RX_CHNL_BLOCK_SYNC_ENUM", "block_sync_", 3);
        auto& widths = assembly.device.family_record().enumeration_texts;
        // Value 2 has a text that is no key of the width translation; AWidthThatIsNoKeyStopsTheRun
        // depends on it.
        widths["CDB_HD_PCS10G_RX_CHNL_GB_RX_WIDTH_ENUM"] = {{0, "width_32_default"}, {1, "width_40"}, {2, "Width_67"}};
        // Value 0 means another width here than in the receive enumeration above, so a mapper that
        // used the wrong one of the two would give another text.
        widths["CDB_HD_PCS10G_TX_CHNL_GB_TX_WIDTH_ENUM"] = {{0, "width_67"}};
    }
};

TEST(PcsMappers, AnEnumerationIsWrittenAsTheTextOfItsValue)
{
    PCS_BENCH bench;
    bench.cga.set_enum_data(bench.pcs, enum_parameter(7753), 2);
    // A different value on the atom of the other block type: if it were served too, a 1 would show
    // up next to or instead of the 2.
    bench.cga.set_enum_data(bench.other, enum_parameter(7753), 1);
    bench.add_text_group(3658, k_pcs_block, {"block_sync_0", "block_sync_1", "block_sync_2"});
    bench.assembly.run(hardmap_factory);
    EXPECT_EQ(bench.assembly.settings(arch_group_type(3658)), (std::map<uint32_t, uint32_t>{{0, 2}}));
}

// The gearbox widths are translated: "width_<n>" becomes "idwidth_<n>" or "odwidth_<n>".
TEST(PcsMappers, GearboxWidthsTakeTheTextsOfTheBlock)
{
    struct CASE {
        int32_t type, parameter, value;
        std::string block_text;
    };
    for (const CASE& test : {CASE{3736, 7583, 1, "idwidth_40"}, CASE{3736, 7583, 0, "idwidth_32_default"},
                             CASE{3737, 7584, 0, "odwidth_32_default"}, CASE{3831, 7656, 0, "odwidth_67"}}) {
        PCS_BENCH bench;
        bench.cga.set_enum_data(bench.pcs, enum_parameter(test.parameter), test.value);
        // The untranslated "width_40" stands at position 0. For value 1 of parameter 7583 a mapper
        // that skipped the translation would find it and write 0 instead of 1.
        bench.add_text_group(test.type, k_pcs_block, {"width_40", test.block_text});
        bench.assembly.run(hardmap_factory);
        EXPECT_EQ(bench.setting(test.type), 1u) << test.block_text;
    }
}

TEST(PcsMappers, AWidthThatIsNoKeyStopsTheRun)
{
    PCS_BENCH bench;
    bench.cga.set_enum_data(bench.pcs, enum_parameter(7583), 2);
    // The group does offer "idwidth_67", so the stop is due to the text of the value and not to a
    // setting lacking in the group.
    bench.add_text_group(3736, k_pcs_block, {"idwidth_67"});
    EXPECT_HARDMAP_ERROR(bench.assembly.run(hardmap_factory),
                         "Cannot find legal attribute setting in IDWIDTH to an CDB_HD_PCS10G_RX_CHNL_GB_RX_WIDTH_ENUM");
}

// The FIFO thresholds: the receive side reads the full threshold at 3793, the transmit side the empty one at 3835.
TEST(PcsMappers, ThresholdsAreWrittenAsTheirTexts)
{
    struct CASE {
        int32_t type, parameter;
        uint32_t value;
        std::string text;
    };
    // A number becomes a text in one of two ways: 10 gives "pempty10" with the number in it, while
    // the outermost values 0 and 31 of the plain empty and full thresholds give a default text.
    for (const CASE& test : {CASE{3791, 520, 1, "pempty1"}, CASE{3791, 520, 10, "pempty10"},
                             CASE{3792, 521, 28, "pfull28"}, CASE{3793, 522, 31, "full_default"},
                             CASE{3835, 526, 0, "empty_default"}, CASE{3836, 527, 31, "full_default"}}) {
        PCS_BENCH bench;
        bench.cga.set_uint_data(bench.pcs, static_cast<CGA_UINT_DATA_ENUM>(test.parameter), test.value);
        bench.add_text_group(test.type, k_pcs_block, {"none", test.text});
        bench.assembly.run(hardmap_factory);
        EXPECT_EQ(bench.setting(test.type), 1u) << test.type << " " << test.value;
    }
}

TEST(PcsMappers, AThresholdWithoutATextStopsTheRun)
{
    struct CASE {
        int32_t type, parameter;
        uint32_t value;
        std::string error;
    };
    // The first three rows hold numbers without a text, such as 11, one past the "pempty10" that
    // is accepted above. The last row sets parameter 999 where type 3836 reads 527, so it already
    // fails at reading the atom.
    for (const CASE& test :
         {CASE{3791, 520, 11, "Cannot find legal attribute setting on CGA_UINT_HD_PCS10G_RX_CHNL_RXFIFO_PEMPTY"},
          CASE{3792, 521, 22, "Cannot find legal attribute setting on CGA_UINT_HD_PCS10G_RX_CHNL_RXFIFO_PFULL"},
          CASE{3835, 526, 1, "Cannot find legal attribute setting on CGA_UINT_HD_PCS10G_TX_CHNL_TXFIFO_EMPTY"},
          CASE{3836, 999, 0, "Failed to get CGA_UINT data from 10G_TX atom."}}) {
        PCS_BENCH bench;
        bench.cga.set_uint_data(bench.pcs, static_cast<CGA_UINT_DATA_ENUM>(test.parameter), test.value);
        bench.add_text_group(test.type, k_pcs_block, {"pempty1"});
        EXPECT_HARDMAP_ERROR(bench.assembly.run(hardmap_factory), test.error);
    }
}

// The PCS-to-core interfaces read another parameter of type 3507 on base family 8, and know no family but 8 and 48.
TEST(PcsMappers, TheCoreInterfacesChooseTheirParametersByFamily)
{
    for (const auto& [family, parameter] :
         {std::pair{DEV_FAMILY_OBRELV, 4900}, std::pair{DEV_FAMILY_HALVERNV, 11567}}) {
        PCS_BENCH bench(family);
        bench.cga.set_enum_data(bench.pcs, enum_parameter(parameter), 0);
        // Both enumerations get a text on both families, and the group lists both. The setting
        // alone then tells which one was read: "pld_side" at position 1 on OBRELV, "pld" at 0 on
        // HALVERNV.
        bench.assembly.device.family_record().enumeration_texts["CDB_HD_SMRT_COM_PCS_PLD_IF_DATA_SOURCE_ENUM"] = {
            {0, "pld"}};
        bench.assembly.device.family_record()
            .enumeration_texts["CDB_HD_SMRT_COM_PCS_PLD_IF_PLD_SIDE_DATA_SOURCE_ENUM"] = {{0, "pld_side"}};
        bench.add_text_group(3507, k_pcs_block, {"pld", "pld_side"});
        bench.assembly.run(hardmap_factory);
        EXPECT_EQ(bench.setting(3507), family == DEV_FAMILY_OBRELV ? 1u : 0u);
    }
    PCS_BENCH bench;
    bench.add_text_group(3507, k_pcs_block, {"pld"});
    bench.assembly.start();
    // Replaced only after start(), so that the bench itself is still built for a known family.
    ASM_MODEL::register_base_family(DEV_FAMILY_PENDROWV);
    EXPECT_HARDMAP_ERROR(bench.assembly.run(hardmap_factory), "unknown family for HSSI COM_PCS_PLD_IF");
}

// The type check comes after the atom is found to be served.
TEST(PcsMappers, ATypeOutsideTheClassStopsTheRunAtTheFirstServedAtom)
{
    PCS_BENCH bench;
    bench.assembly.add_group(arch_group_type(3680), k_other_block);
    // The class is forced on the group here, because hardmap_factory chooses by itself and this
    // test needs a type that the class does not handle.
    const auto factory = [](const ASMDB_ARCH_GROUP_BASE* group, auto...) {
        return make_class(group, "ASMDD_HD_G3PCS_TX_CHNL_BITVEC_TO_BITVEC");
    };
    bench.cga.set_bitvec_data(bench.other, static_cast<CGA_BITVEC_DATA_ENUM>(3885), ZTL_BOOL_VECTOR(3));
    EXPECT_HARDMAP_ERROR(bench.assembly.run(factory),
                         "unknown arch_type for ASMDD_HD_G3PCS_TX_CHNL_BITVEC_TO_BITVEC archgroup");

    PCS_BENCH unserved;
    // No atom of this bench has block type 450, so the same wrong type is never checked: the run
    // ends normally and writes nothing.
    unserved.assembly.add_group(arch_group_type(3680), block_type(450));
    unserved.assembly.run(factory);
    EXPECT_TRUE(unserved.assembly.settings(arch_group_type(3680)).empty());
}

TEST(PcsMappers, BitVectorsAreCopied)
{
    PCS_BENCH bench;
    bench.cga.set_bitvec_data(bench.pcs, static_cast<CGA_BITVEC_DATA_ENUM>(3899), *ZTL_BOOL_VECTOR::from_string("110"));
    bench.assembly.add_group(arch_group_type(3724), k_pcs_block, -1, 4);
    bench.assembly.run(hardmap_factory);
    // bits() lists bit 0 first, the reverse of the string above, so "110" reads "011". The group
    // is four bits wide and the vector has three; the last bit stays unwritten and shows as a
    // dash.
    EXPECT_EQ(bench.bits(3724), "011-");
}

} // namespace
