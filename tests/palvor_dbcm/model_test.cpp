/*
 * Checks the block-configuration model in memory and through the revision's database. A helper
 * builds the same small chip on each call, with two instances sharing one intent, their places on
 * the device and their ports. One test queries that chip by path, location and port; the other
 * hands it to the database manager, writes it, drops it and compares what is read back. Damaged
 * texts must then fail with an error that names the file and the reason.
 */
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/persist/pdb_file.h"
#include "support/base/test_support.h"

using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

BCM_HPATH path_of(const std::string& text)
{
    return BCM_HPATH::parse(text);
}

// Two blocks of one type, one port that meets a routing multiplexer and one that does not.
std::unique_ptr<DBCM_CHIP> sample_chip()
{
    // Both instances share this intent. Port ids follow the order of adding: the bus takes 0 and
    // 1, dataout 2 and pad 3, which the database test relies on.
    auto intent = std::make_shared<DBCM_INTENT>();
    intent->add_attribute("lut__mode", {DBCM_ATTRIBUTE::CUSTOM, BCM_SYMBOL::intern("NORMAL")});
    intent->add_attribute("lut_mask", {.kind = DBCM_ATTRIBUTE::DIRECT, .width = 4});
    intent->edit_block().add_bus("datain", 2, IHC_PORT_TYPE_INPUT);
    intent->edit_block().add_port("dataout", IHC_PORT_TYPE_OUTPUT);
    intent->edit_block().add_port("pad", IHC_PORT_TYPE_BIDIR);
    auto chip = std::make_unique<DBCM_CHIP>();
    chip->set_device_name("brindle5");
    for (const char* uid : {"lab_b", "lab_a"}) {
        DBCM_INSTANCE& lab = chip->add_instance(path_of(uid), DBCM_INSTANCE(BCM_SYMBOL::intern("la_lab"), intent));
        lab.set_symbol("lut__mode", BCM_SYMBOL::intern("ARITH"));
    }
    // Only lab_a gets a mask, four bits long to fit the declared width; lab_b stays without one,
    // which the check on the flattened copy needs.
    chip->get_instance(path_of("lab_a"))->set_bitvec("lut_mask", *ZTL_BOOL_VECTOR::from_string("0110"));
    chip->get_device().add_top_level_instance(path_of("lab_a"), {BCM_SYMBOL::intern("la_lab"), "a"}, {1, 2, 0});
    chip->get_device().add_top_level_instance(path_of("lab_b"), {BCM_SYMBOL::intern("la_lab"), ""}, {1, 3, 0});
    chip->get_device().add_port(9, {path_of("lab_a"), "datain", "re_mux", "in0"});
    // Empty multiplexer and signal names mark a port that meets no routing multiplexer, so port 4
    // is known by name but has no entry in the port-to-RPI map.
    chip->get_device().add_port(4, {path_of("lab_b"), "dataout", "", ""});
    chip->edit_rpi(path_of("lab_a")).set_rpi_bit(9, true);
    return chip;
}

} // namespace

TEST(BlockConfigurationModel, AnswersBlocksByPathLocationAndPort)
{
    const std::unique_ptr<DBCM_CHIP> chip = sample_chip();
    const DBCM_DEVICE& device = chip->get_device();
    EXPECT_EQ(*device.get_instance(1, 2, 0), path_of("lab_a"));
    // No block stands at this place, and the answer is null, not an error.
    EXPECT_EQ(device.get_instance(2, 2, 0), nullptr);
    EXPECT_EQ(*device.get_uid_mapping(BCM_SYMBOL::intern("lab_b")), path_of("lab_b"));
    EXPECT_EQ(chip->get_instance(BCM_SYMBOL::intern("lab_a")), chip->get_instance(path_of("lab_a")));

    std::string mux, signal;
    EXPECT_TRUE(device.get_rpi_mux_and_signal_name(9, mux, signal));
    EXPECT_EQ(mux + " " + signal, "re_mux in0");
    EXPECT_FALSE(device.get_rpi_mux_and_signal_name(4, mux, signal));
    EXPECT_EQ(std::distance(device.port_to_rpi_map_begin(), device.port_to_rpi_map_end()), 1);
    EXPECT_EQ(device.get_port_name(4), "dataout");
    EXPECT_EQ(device.get_port_path(5), nullptr);
    EXPECT_EQ(device.get_ports().at(9).get_full_name(), "lab_a|datain");
    EXPECT_TRUE(chip->get_rpi(path_of("lab_a")).get_rpi_bit(9));
    // No settings were ever edited for lab_b, yet asking for them gives an object that can be
    // queried.
    EXPECT_FALSE(chip->get_rpi(path_of("lab_b")).has_rpi_setting(4));

    const std::unique_ptr<DBCM_INSTANCE> flat = chip->flatten(*chip->get_instance(path_of("lab_b")));
    // As lab_b has no mask, one that appeared in the chip after this would show that the copy
    // shares its values.
    flat->set_bitvec("lut_mask", ZTL_BOOL_VECTOR(4));
    EXPECT_FALSE(chip->get_instance(path_of("lab_b"))->bitvec_exists("lut_mask")) << "the copy is the caller's";

    // The first argument is put in front of the result; the second chooses between the whole path
    // and its last part.
    EXPECT_EQ(path_of("top|sub").get_path(">", true), ">top|sub");
    EXPECT_EQ(path_of("top|sub").get_path("", false), "sub");
    // Looking a name up does not intern it, so an unknown name gives a null symbol.
    EXPECT_TRUE(BCM_SYMBOL::find("never interned anywhere").is_null());
}

TEST(BlockConfigurationModel, ComesBackFromTheRevisionsDatabaseAsItWasWritten)
{
    const TEMP_FOLDER folder;
    // The revision's name decides the file names, here db/top.bcm, so it is set before the manager
    // is used.
    gen_set_db_name("top");
    DBCM_DB_MANAGER& manager = DBCM_DB_MANAGER::get_or_create_instance();
    EXPECT_EQ(manager.read_chip(), nullptr) << "a revision without a model";

    auto port_map = std::make_unique<U2B2_PORT_MAP_DB>();
    port_map->set({7, 3, 1}, {4, 5});
    // The manager takes over both objects but writes nothing yet: the file appears only with
    // write(), which also clears the unwritten mark.
    manager.set_chip(sample_chip(), std::move(port_map));
    EXPECT_TRUE(manager.has_unwritten_chip());
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists("db/top.bcm"));
    manager.write();
    EXPECT_FALSE(manager.has_unwritten_chip());
    // Without this, the comparisons below could be met by the chip still held in memory instead of
    // the one in the file.
    manager.forget();

    const std::unique_ptr<U2B2_PORT_MAP_DB> map = U2B2_PORT_MAP_DB::read_from_pdb();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get({7, 3, 1}, U2B2_PORT_MAP_DB::TERMINAL_TO_BLOCK_PORTS), (std::vector<uint32_t>{4, 5}));
    EXPECT_TRUE(map->get({7, 3, 0}, U2B2_PORT_MAP_DB::TERMINAL_TO_BLOCK_PORTS).empty()) << "unmapped";

    const DBCM_CHIP* chip = manager.read_chip();
    ASSERT_NE(chip, nullptr);
    // Comparing texts covers all that the writer puts out. The checks after it look at single
    // values, since something the writer left out would be missing from both texts.
    EXPECT_EQ(dbcm_write_text(*chip), dbcm_write_text(*sample_chip()));
    EXPECT_EQ(chip->get_device_name(), "brindle5");
    EXPECT_EQ(chip->get_instance(path_of("lab_a"))->get_bitvec("lut_mask").to_string(), "0110");
    EXPECT_EQ(chip->get_instance(path_of("lab_a"))->get_intent().get_attributes().size(), 2U);
    EXPECT_EQ(chip->get_device().get_location(path_of("lab_b")), DBCM_DEVICE::LOCATION(1, 3, 0));
    const IHC_BLOCK& ports = chip->get_instance(path_of("lab_b"))->get_intent().get_block();
    const std::vector<uint32_t> inputs(ports.begin_port_id(IHC_PORT_TYPE_INPUT),
                                       ports.end_port_id(IHC_PORT_TYPE_INPUT));
    EXPECT_EQ(inputs, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(ports.get_port_from_id(1).get_name(), "datain[1]");
    EXPECT_TRUE(ports.get_port_from_id(3).is_inout());
    EXPECT_TRUE(ports.get_port_from_id(2).is_output());

    // Each text breaks at a different stage: an unclosed object, an instance whose type has no
    // intent, a port type number that is not known, and a bit string with a 2. The last one
    // declares its intent, so that reading gets as far as the bits.
    const struct {
        const char* text;
        const char* reason;
    } damaged[] = {
        {"{", "syntax error"},
        {R"({"device_name": "x", "intents": {}, "instances": [{"path": "a", "type": "t"}]})", "intent"},
        {R"({"device_name": "x", "intents": {"t": {"attributes": [], "ports": [["p", 4]]}}})", "unknown type"},
        {R"({"device_name": "x", "intents": {"t": {"attributes": [], "ports": []}}, "instances": [{"path": "a", "type": "t",
                       "symbols": {}, "bitvecs": {"v": "012"}}], "rpis": [], "device": {}})",
         "other than 0 and 1"}};
    for (const auto& [text, reason] : damaged)
        EXPECT_THAT([&] { dbcm_read_text(text, "db/top.bcm"); },
                    ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::AllOf(HasSubstr("db/top.bcm"), HasSubstr(reason))))
            << text;
}
