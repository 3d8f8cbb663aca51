/*
 * Drives the assembler end to end through a shared state object: a small project of lab blocks and
 * routed ports is opened, assembled into a device's CRAM, and read back as raw bits, as printed
 * text or from the written file. Devices are addressed by index, both in calls and in paths such
 * as /sof/0/..., so a path matches only if devices were opened in the expected order. Other tests
 * cover missing attributes, which either stop the assembly or take defaults, and the name mapping
 * between database and assembler. Debug switches and output captures have to be in place before
 * the project is opened.
 */
#include "brindle5_fixture.h"
#include "comp/asm2/asm2_bcm2bits.h"
#include "comp/asm2/asm2_convert_dbcm.h"
#include "comp/asm2/asm2_device.h"
#include "comp/asm2/asm2_state.h"
#include "support/base/test_support.h"

#include <sstream>

using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Several tests expect their first device at index 0, so the state must hold no devices when a
// test begins.
ASM2_STATE& state()
{
    return bcmasm_test_state();
}

std::string print(const std::string& path)
{
    std::ostringstream text;
    state().print(text, path);
    return text.str();
}

// lab_x1_y1 in mode ARITH (bits 1 0) with the mask 0101 (bits 1 0 1 0 from bit 0), and its port's routing bit set.
void set_up_one_block(BRINDLE5_PROJECT& project)
{
    DBCM_INSTANCE& lab = project.add_lab("lab_x1_y1", 1, 1);
    lab.set_symbol("lut__mode", BCM_SYMBOL::intern("LUT_MODE__ARITH"));
    // The string reads from the highest bit down, so its last character is bit 0: "0101" sets bits
    // 0 and 2 and clears bits 1 and 3.
    lab.set_bitvec("lut_mask", *ZTL_BOOL_VECTOR::from_string("0101"));
    project.add_routed_port("lab_x1_y1", 7, "lab_in0", true);
}

} // namespace

TEST(Assembly, WritesABlocksAttributesAndItsRoutingPortBitIntoTheCramAndTheFile)
{
    const TEMP_FOLDER folder;
    BRINDLE5_PROJECT project;
    set_up_one_block(project);
    // The name is relative and is used again for reopening, so the working directory must not
    // change between the two calls.
    project.output = "out.sof";

    // This one call both assembles the project and writes its output file; nothing else runs
    // before the file is reopened below.
    const int index = state().open_project(project);
    EXPECT_EQ(index, 0);
    auto& device = static_cast<ASM2_DEVICE&>(*state().get_device(index));
    const uint8_t* cram = device.get_sections().get_section(ASM2_DEVICE::SECTION_CRAM)->get_data();
    EXPECT_EQ(cram[0], 0b10101000) << "mode 1 0, mask 1 0 1 0, most significant bit first";
    EXPECT_TRUE(image_bit(cram, 1024)) << "the routing-port bit";
    EXPECT_FALSE(image_bit(cram, 1025));
    // No attribute drives lab_spare, so it prints as X even though its place in the CRAM image has
    // some definite value.
    EXPECT_EQ(print("/sof/0/lab_x1_y1/bits"), "lut_mode_0 = 1\n lut_mode_1 = 0\n lut_mask_0 = 1\n lut_mask_1 = 0\n"
                                              " lut_mask_2 = 1\n lut_mask_3 = 0\n lab_spare = X\n");
    EXPECT_EQ(print("/sof/0/lab_x2_y1/bits/lut_mode_0"), "X") << "a block that was not assembled";

    // What the file holds comes back, every bit known.
    const int reopened = state().open_sof("out.sof");
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(print("/sof/1/lab_x1_y1/bits/lut_mask_2"), "1");
    // The same bit was X in device 0. An image stores only 0 or 1, so the unknown state does not
    // survive the trip through the file.
    EXPECT_EQ(print("/sof/1/lab_x1_y1/bits/lab_spare"), "0");
    EXPECT_EQ(print("/sof/1/lab_x1_y1"), "Bits = {\nlut_mode_0 = 1\n lut_mode_1 = 0\n lut_mask_0 = 1\n lut_mask_1 = 0\n"
                                         " lut_mask_2 = 1\n lut_mask_3 = 0\n lab_spare = 0\n}\n");
    const auto& copy = static_cast<ASM2_DEVICE&>(*state().get_device(reopened));
    EXPECT_EQ(copy.get_header().get_creator(), "Creator: Should be Palvor II BXXX etc.");
    EXPECT_EQ(copy.get_header().get_part_name(), "part_name");
    EXPECT_EQ(copy.get_header().get_title(), "Untitled");
    // The product is 60170240, which fits in 32 unsigned bits.
    EXPECT_EQ(copy.get_sections().get_section(4)->get_size(), 520U * 115712U);
    EXPECT_EQ(copy.get_sections().get_section(5)->get_size(), 1277952U);
}

TEST(Assembly, AssemblingAgainReusesTheDevicesAssemblerObjectAndAnEmptyDatabaseChangesNothing)
{
    BRINDLE5_PROJECT empty;
    const int index = state().open_device("brindle5");
    ASM2_IDEVICE& device = *state().get_device(index);
    state().get_instance()->assemble(empty, device);
    // Keeps a reference to the object made or found after the first assembly; the address
    // comparison below fails if a later assembly replaces it.
    ASMM_DEVICE_OBJECT& first = device.get_asm_device(state().get_instance()->get_asmm_instance());
    const auto& sections = static_cast<ASM2_DEVICE&>(device).get_sections();
    const std::vector<uint8_t> cram(sections.get_section(2)->get_data(),
                                    sections.get_section(2)->get_data() + sections.get_section(2)->get_byte_count());
    // std::count returns a signed type, hence the cast of the size to avoid a signed and unsigned
    // comparison.
    EXPECT_EQ(std::count(cram.begin(), cram.end(), 0), static_cast<long>(cram.size()));

    BRINDLE5_PROJECT project;
    set_up_one_block(project);
    state().get_instance()->assemble(project, device);
    state().get_instance()->assemble(project, device);
    EXPECT_EQ(&device.get_asm_device(state().get_instance()->get_asmm_instance()), &first);
    EXPECT_EQ(print("/sof/0/lab_x1_y1/bits/lut_mode_0"), "1");
}

TEST(Assembly, AMissingAttributeStopsTheAssemblyAfterItsReport)
{
    BRINDLE5_PROJECT project;
    // Only the mode is given, so lut_mask is the attribute that is missing.
    project.add_lab("lab_x1_y1", 1, 1).set_symbol("lut__mode", BCM_SYMBOL::intern("ARITH"));
    const auto assemble = [&] {
        CaptureStdout();
        state().open_project(project);
    };
    EXPECT_INTERNAL_ERROR(assemble(), "ASM2", "MISSING BCM Attributes\n");
}

TEST(Assembly, WithDefaultsPopulatedAMissingAttributeTakesItsDefaultAndTheBannerAppearsOnce)
{
    const SCOPED_SWITCH populate("asm2_populate_missing_attributes");
    BRINDLE5_PROJECT project;
    // Each lab lacks what the other has: the first has no mask, the second no mode. Both kinds of
    // default are thus exercised in one assembly.
    project.add_lab("lab_x1_y1", 1, 1).set_symbol("lut__mode", BCM_SYMBOL::intern("ARITH"));
    project.add_lab("lab_x2_y1", 2, 1).set_bitvec("lut_mask", *ZTL_BOOL_VECTOR::from_string("1111"));
    CaptureStdout();
    state().open_project(project);
    const std::string output = GetCapturedStdout();

    EXPECT_EQ(print("/sof/0/lab_x1_y1/bits/lut_mask_0"), "0") << "an all-false vector";
    // Bit 1 tells the two modes apart: ARITH, as in the first test, leaves it 0, so a 1 here can
    // only come from the default.
    EXPECT_EQ(print("/sof/0/lab_x2_y1/bits/lut_mode_1"), "1") << "the default NORMAL";
    EXPECT_THAT(output, HasSubstr("== WARNING: MISSING BCM Attributes for uid = NULL\n"));
    EXPECT_THAT(output, HasSubstr("== WARNING: Missing BCM Attribute: lut_mask (added default)\n"));
    // The second lab still receives its default mode, as checked above, but without a report of
    // its own.
    EXPECT_THAT(output, testing::Not(HasSubstr("lut__mode (added default)"))) << "the report is printed once";
    const size_t banner = output.find("POPULATING MISSING BCM ATTRIBUTES WITH DEFAULTS");
    EXPECT_NE(banner, std::string::npos);
    // Starting one character past the first match keeps the search from finding the same banner
    // again.
    EXPECT_EQ(output.find("POPULATING", banner + 1), std::string::npos);

    // The converter fills in the instance that it is given.
    DBCM_INSTANCE lab(BCM_SYMBOL::intern("la_lab"), lab_intent());
    ASM2_ICONVERT_DBCM& converter = state().get_instance()->get_convert_dbcm();
    // The result of convert is handed back through release at once, since the checks look only at
    // the changes made to lab itself.
    converter.release(converter.convert(BCM_SYMBOL::intern("la_lab"), lab));
    EXPECT_EQ(lab.get_bitvec("lut_mask"), ZTL_BOOL_VECTOR(4));
    EXPECT_EQ(lab.get_symbol("lut__mode").str(), "LUT_MODE__NORMAL");
}

TEST(Assembly, AnAttributeThatTheIntentDoesNotProvideIsListedAndStopsTheAssembly)
{
    // This intent declares the mode but not lut_mask. The attribute is therefore unknown to the
    // intent, not merely left without a value as in the tests above.
    auto intent = std::make_shared<DBCM_INTENT>();
    intent->add_attribute("lut__mode", {DBCM_ATTRIBUTE::CUSTOM, BCM_SYMBOL::intern("NORMAL")});
    BRINDLE5_PROJECT project;
    project.add_lab("lab_x1_y1", 1, 1, intent).set_symbol("lut__mode", BCM_SYMBOL::intern("ARITH"));
    const auto assemble = [&] {
        CaptureStdout();
        state().open_project(project);
    };
    EXPECT_INTERNAL_ERROR(assemble(), "ASM2", "Missing 1 attributes for UID = NULL");
}

TEST(Assembly, APortWithoutARoutingSettingOnlyWarns)
{
    BRINDLE5_PROJECT project;
    set_up_one_block(project);
    // The setting has three states: true, false and absent. Absent gives the warning and leaves
    // the bit at 0, and the assembly carries on.
    project.add_routed_port("lab_x1_y1", 8, "lab_in1", std::nullopt);
    CaptureStdout();
    state().open_project(project);
    // The whole output is compared, so port 7, which has its setting, must print nothing.
    EXPECT_EQ(GetCapturedStdout(), "WARNING: rpi bit for port datain on block lab_x1_y1 is not set!\n");
    const auto& device = static_cast<ASM2_DEVICE&>(*state().get_device(0));
    EXPECT_FALSE(image_bit(device.get_sections().get_section(2)->get_data(), 1025));
}

TEST(AttributeNames, MapBetweenTheDatabaseAndTheAssembler)
{
    const struct {
        const char* name;
        const char* mapped;
    } attributes[] = {{"a__b", "a/b"}, {"a___b", "a_/b"}, {"__x", "/x"}, {"a__b__c", "a/b/c"}, {"plain", "plain"}};
    // In a run of three underscores the last two become the slash and the first stays, so a___b
    // gives a_/b.
    for (const auto& [name, mapped] : attributes)
        EXPECT_EQ(ASM2_CONVERT_DBCM::map_attribute_name(name), mapped) << name;
    // Only the part after the last double underscore is kept, so LUT_MODE__ARITH and plain ARITH
    // both come out as ARITH.
    EXPECT_EQ(ASM2_CONVERT_DBCM::map_value_name("X__Y__Z"), "Z");
    EXPECT_EQ(ASM2_CONVERT_DBCM::map_value_name("Z"), "Z");

    // A lower-case value gets the attribute name up to its last double underscore, in upper case,
    // as a prefix: a__b__c with x gives A__B__x. The upper-case ON passes unchanged, and mode has
    // no double underscore and so adds no prefix.
    EXPECT_EQ(ASM2_BCM2BITS::get_bits_value("lut__mode", "on"), "LUT__on");
    EXPECT_EQ(ASM2_BCM2BITS::get_bits_value("lut__mode", "ON"), "ON");
    EXPECT_EQ(ASM2_BCM2BITS::get_bits_value("a__b__c", "x"), "A__B__x");
    EXPECT_EQ(ASM2_BCM2BITS::get_bits_value("mode", "x"), "x");
}

TEST(Assembly, TellsOnceThatBrindleReachesTheBitsConverterAsItsProcessAndNotesEachAssembly)
{
    const SCOPED_SWITCH debug("debug_messages", "ASM2");
    const CAPTURED_DEBUG lines;
    BRINDLE5_PROJECT project;
    set_up_one_block(project);
    state().open_project(project);
    // The second run separates messages given once from those repeated for each assembly, which
    // are expected twice below.
    state().open_project(project);
    const auto count = [&](const std::string& piece) {
        // Counts matching lines, not occurrences, so a line holding the text twice counts once.
        return std::ranges::count_if(lines.lines(),
                                     [&](const std::string& line) { return line.find(piece) != line.npos; });
    };
    EXPECT_EQ(count("****** HACK WARNING ******"), 1);
    EXPECT_EQ(count("bcm2bits cannot use the brindle family name"), 1);
    EXPECT_EQ(count("NYI: dump_asmre"), 2);
    EXPECT_EQ(count("NYI: dump_asm_netlist"), 2);
}
