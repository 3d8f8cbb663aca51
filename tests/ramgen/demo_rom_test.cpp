/*
 * Takes a small project from synthesis through fitting and assembly, then checks its ROM bits in
 * the programming file against the memory initialization file. The assembler runs inside the test,
 * so the registrar handed to it beforehand can be asked where it recorded each bit. Those
 * addresses must agree with the architecture database.
 */
#include "comp/h/asmcc_model_export.h"
#include "comp/h/asmram_mem_registrar_export.h"
#include "host/asmdrv/asmdrv_framework.h"
#include "platform/assembler/asmdb_reader.h"
#include "platform/assembler/pgmio_file.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_mif_file.h"
#include "support/flows/test_flow.h"

namespace {

TEST(DemoRom, ReadsBackFromTheProgrammingFileAtTheRegistrarsAddresses)
{
    const TEST_SAMPLE project("demo");
    std::filesystem::rename("sine.mif", "meabrom00.mif");
    // The atoms refer to the file by name, so they have to follow the rename before synthesis.
    project.edit("demo.atoms.json", "\"sine.mif\"", "\"meabrom00.mif\"");
    project.synthesize();
    const PROGRAM_RESULT fit = project.run_tool("palvor_fit");
    ASSERT_EQ(fit.status, 0) << fit.output;

    ASMDRV_FRAMEWORK assembler;
    ASSERT_TRUE(assembler.open_project("demo", ""));
    CMP_FACADE facade("demo", "demo");
    ASMRAM_MEMORY_CONTENT_REGISTRAR registrar(&facade);
    ASM_MODEL::register_memory_content_registrar(&registrar);
    ASSERT_TRUE(assembler.run());

    const auto image = pgmio_read_sof("demo.sof");
    ASSERT_TRUE(DMGR_UTILITY::create_device(DEV_PART_MANAGER().get_part_enum_by_string(image->get_name())));
    const auto database = asmdb_load_die(*DMGR_UTILITY::get_current_device());
    const ASMDB_ARCH_GROUP_BASE& enable = *database->find_arch_group(ASMDB_AT_RAM_ENABLE, BLOCK_MEAB);
    const ASMDB_ARCH_GROUP_BASE& content = *database->find_arch_group(ASMDB_AT_RAM_CONTENT_DKN_MEAB, BLOCK_MEAB);
    uint32_t block = 0;
    // Has no bound: it relies on the design having enabled one block.
    while (enable.read_setting(*image, block) != 1u)
        ++block;

    const CDB_MIF_FILE file = CDB_MIF_FILE::read("meabrom00.mif", nullptr).value();
    const auto& addresses = registrar.get_memory_content_rep("meabrom00.mif")->get_sof_addresses();
    ASSERT_EQ(addresses.size(), 1024 * 8);
    for (const auto& [place, found] : addresses) {
        // Each of the 256 rows has four words of nine columns.
        const auto [word, bit] = place;
        // Word 257, bit 2 lies in row 1 and column 1 * 9 + 2 = 11, so its index is 1 + 256 * 11 =
        // 2817.
        const uint32_t index = word % 256 + 256 * (word / 256 * 9 + bit);
        ASSERT_EQ(content.read_bit(*image, block, index), file.get_bit(word, bit)) << word << ' ' << bit;
        ASSERT_EQ(found, std::set<int32_t>{static_cast<int32_t>(content.get_address(block, index))});
    }
    EXPECT_EQ(registrar.get_memory_content_rep("sine.mif"), nullptr);
}

} // namespace
