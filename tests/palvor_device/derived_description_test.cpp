// Families described by what differs from another family of their generation.
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"
#include "support/device/test_device.h"

using testing::HasSubstr;

namespace {

const DEV_DEVICE& create(const char* part)
{
    EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part)));
    return *DMGR_UTILITY::get_current_device();
}

// The Obrel V and Pendrow V parts are Halvern V's blocks, routing and pads on dies of their own, but for the Obrel V
// triplet's six reference and six receiver IQ clock lines, beside its two lines of the fractional PLLs; the rest of
// that triplet, such as its LC PLL, is Halvern V's. They have no assembler data of their own, so no programming file is
// made for them.
TEST(SampleDevices, TheObrelVAndPendrowVPartsDeriveFromHalvernV)
{
    CAPTURED_MESSAGES messages;
    const struct {
        const char* part;
        DEV_FAMILY_ENUM family;
        int triplets;
        // Of each triplet's IQ clock network: its lines, the reference lines' hops, the divider's output and the LC
        // PLL's two IQ elements, and the receiver lines' hops with each channel's divider output and select.
        int iq_clock_wires;
        int plls;
        int lcells;
    } parts[] = {
        {"OV2KQ144C2", DEV_FAMILY_OBRELV, 2, (6 + 6 + 2) + (4 * 6 + 1 + 2) + (4 * 6 + 3 * 2), 2, 1600},
        {"PV1KQ100C3", DEV_FAMILY_PENDROWV, 0, 0, 2, 720},
    };
    for (const auto& [part, family, triplets, iq_clock_wires, plls, lcells] : parts) {
        const DEV_DEVICE& device = create(part);
        const DEV_PART_ENUM id = dstr_get_dev_part_enum_by_string(part);
        EXPECT_EQ(DEV_PART_MANAGER().get_family_of(id), family) << part;
        EXPECT_EQ(DEV_FAMILY_MANAGER().get_base_family_enum(family), DEV_FAMILY_OBRELV) << part;
        const DDKN_DIE_INFO& die = *device.get_die_info()->get_ddkn_die_info();
        EXPECT_EQ(die.get_num_elements(DEV_ELEMENT_HSSI_PMA_TRIPLET), triplets) << part;
        EXPECT_EQ(die.get_num_elements(DEV_ELEMENT_IQTXRX_CLOCK), triplets * iq_clock_wires) << part;
        EXPECT_EQ(die.get_num_elements(DEV_ELEMENT_LC_PLL), triplets) << part;
        EXPECT_EQ(die.get_num_elements(DEV_ELEMENT_FRACTIONAL_PLL), plls) << part;
        EXPECT_EQ(die.get_num_elements(DEV_ELEMENT_LCELL_COMB), lcells) << part;
        EXPECT_NE(die.find_element("pll_r0"), DEV_ILLEGAL_GLOBAL_ID) << part;
        EXPECT_EQ(device.get_assembler_data_path(), "") << part;
        // The Halvern V family's texts of enumerations and traits serve these families too.
        EXPECT_TRUE(DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_TCL_FITTER)) << part;
        EXPECT_EQ(DEV_CATALOG::get().get_family(family).enumeration_texts.at("CDB_HD_KORPE3_HIP_VC_ENABLE_ENUM").at(1),
                  "multi_vc");
    }
    EXPECT_EQ(messages.text(), "");
    DEV_CATALOG::forget();
}

// The keys that a derived description gives replace those of the description that it names; a derived description
// cannot be named in turn, and a fault of the named one, even in a key that the derived one replaces, is told under
// the key that names it.
TEST(DeviceDescription, ADerivedDescriptionReplacesTheKeysThatItGives)
{
    TEMP_FOLDER folder;
    const std::string halvern = source_path("data/devices/halvern_v.json");
    const auto derived = [&](const std::string& base, const std::string& family, int die, int part) {
        return fmt::format(R"({{"derived_from": "{}", "family": "{}", "core_millivolts": 1200, "devices": [
  {{"id": {}, "name": "D{}", "columns": "LLL", "rows": 4, "clock_regions": {{"columns": 1, "rows": 1}},
    "wires": [{{"row_element": "row_wire", "column_element": "column_wire", "length": 2, "count": 8}}],
    "parts": [{{"id": {}, "name": "D{}Q64C1", "package": "QFP", "pins": 64, "speed": 1}}]}}]}})",
                           base, family, die, die, part, die);
    };
    write_text_file("obrel.json", derived(halvern, "Obrel V", 90, 901));
    CAPTURED_MESSAGES messages;
    ASSERT_TRUE(DEV_CATALOG::reset().load_file("obrel.json")) << messages.text();
    const DEV_DEVICE& device = create("D90Q64C1");
    EXPECT_EQ(DEV_PART_MANAGER().get_family_of(device.get_basic_info()->get_part_enum()), DEV_FAMILY_OBRELV);
    EXPECT_EQ(device.get_part_info()->get_millivolts(DEV_POWER_SUPPLY_VCC), 1200);
    EXPECT_EQ(device.get_die_info()->get_ddkn_die_info()->get_place_info()->get_num_element(DEV_ELEMENT_LAB), 12);
    EXPECT_EQ(messages.text(), "");

    const struct {
        std::string base;
        const char* error;
    } faults[] = {
        {"obrel.json", "pendrow.json\": derived_from: names no description of its own family"},
        {"pendrow.json", "pendrow.json\": derived_from: names no description of its own family"},
        {"missing.json", "pendrow.json\": derived_from: "},
        // A fault of the named file is its own, though this file takes the key.
        {"broken.json", "pendrow.json\": derived_from: core_millivolts: is no known voltage"},
    };
    std::string broken = read_text_file(halvern);
    broken.replace(broken.find(R"("core_millivolts": 900)"), 22, R"("core_millivolts": 901)");
    write_text_file("broken.json", broken);
    for (const auto& [base, error] : faults) {
        write_text_file("pendrow.json", derived(base, "Pendrow V", 91, 911));
        CAPTURED_MESSAGES faulty;
        EXPECT_FALSE(DEV_CATALOG::reset().load_file("pendrow.json")) << base;
        EXPECT_THAT(faulty.text(), HasSubstr(error)) << base;
        EXPECT_FALSE(DEV_CATALOG::get().get_part(static_cast<DEV_PART_ENUM>(911)).make_device) << base;
    }

    // A named file that was read without a fault before is read and checked again once it holds another text.
    write_text_file("base.json", read_text_file(halvern));
    write_text_file("pendrow.json", derived("base.json", "Pendrow V", 91, 911));
    ASSERT_TRUE(DEV_CATALOG::reset().load_file("base.json"));
    EXPECT_TRUE(DEV_CATALOG::get().load_file("pendrow.json"));
    write_text_file("base.json", broken);
    CAPTURED_MESSAGES changed;
    EXPECT_FALSE(DEV_CATALOG::reset().load_file("pendrow.json"));
    EXPECT_THAT(changed.text(), HasSubstr("derived_from: core_millivolts: is no known voltage"));
    DEV_CATALOG::forget();
}

} // namespace
