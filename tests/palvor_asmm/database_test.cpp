/*
 * Takes an assembler database from text to configuration bits and checks what comes out. A parsed
 * database yields a factory, and an instance made from it with a converter carries one block's
 * settings through three steps into buffers that the test owns. Other tests check the messages for
 * malformed or absent databases, and a second converter that looks up bit codes in a table per
 * family. The factory registry is shared, so a name registered by one call is seen by the next.
 */
#include "platform/asmm/asmm_instance.h"
#include "platform/asmm/bcm2bits.h"
#include "support/base/test_support.h"

namespace {

// The instance u0 starts at address 3, so its bits b0 and b1 land at 3 and 4. Each record takes
// one line, and a # starts a comment.
constexpr const char* k_database = R"(device d1 family fam icd d1_icd # a comment
dimensions 16 8 4
block_type blk
attribute mode symbol 1 A B
attribute mask vector 2 2
bit b0 0
bit b1 1
bit none -1
instance u0 blk 3
instance u1 blk 8 spare
rpi mux sig cram 30
)";

// Turns each setting into the value code 1 at its attribute's number, to see what reached it.
struct ECHO_CONVERTER : ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS {
    // Set by bind, which has to run before convert, as convert reaches the symbol table through
    // it. The instance is not owned.
    ASMM_IINSTANCE* bound = nullptr;
    void bind(ASMM_IINSTANCE& instance) override { bound = &instance; }
    void convert(const ASMM_ATTRIBUTE_VALUES& values, ASMM_BLOCK_BITS& bits) override
    {
        bits.set_bit(0, values.get_symbol(0) == bound->get_context().get_symbol_table().lookup("B"));
        // A vector's text starts with its highest bit, so "10" has bit 1 set and gives 1 here.
        bits.set_bit(1, values.get_bitvec(1).test(1));
    }
};

} // namespace

TEST(AssemblerDatabase, DescribesTheDeviceItsBlockTypesAndItsBlocks)
{
    const std::unique_ptr<ASMM_ITYPE_FACTORY> factory = asm_type_registry_parse_database(k_database, "d1.ddb");
    const ASMM_SYMBOL_TABLE& symbols = factory->get_symbol_table();
    const ASMM_DEVICE_DESC& device = *factory->get_devices().find(symbols.lookup("d1").id);
    EXPECT_EQ(symbols.get_text(device.family), "fam");
    EXPECT_EQ(device.dimensions.cram_data_width, 8U);
    EXPECT_EQ(device.instances.size(), 2U);
    EXPECT_TRUE(device.instances.at(1).is_in_spare_row());
    EXPECT_EQ(device.instances.index_of(symbols.lookup("nobody").id), ASMM_NO_INDEX);
    const ASMM_BLOCK_TYPE& type = factory->get_block_types().at(0);
    EXPECT_EQ(type.get_attribute_index(symbols.lookup("mask")), 1);
    EXPECT_EQ(type.get_attribute(1).width, 2U);
    EXPECT_EQ(type.bits.at(2).flat_address, -1);

    // The three steps put a block's bits at its addresses, value and mask, most significant bit first.
    ECHO_CONVERTER converter;
    const std::unique_ptr<ASMM_IINSTANCE> instance(asm_instance_maker_create_iinstance(*factory, converter));
    EXPECT_EQ(converter.bound, instance.get());
    const ASMM_OBJECT_FACTORY& objects = instance->get_object_factory();
    const ASMM_SYMBOL blk = symbols.lookup("blk");
    const std::unique_ptr<ASMM_ATTRIBUTE_VALUES> values(objects.create_attribute_values(blk));
    values->set_symbol(0, symbols.lookup("B"));
    values->set_bitvec(1, *ZTL_BOOL_VECTOR::from_string("10"));
    const std::unique_ptr<ASMM_BLOCK_BITS> bits(objects.create_block_bits(blk));
    const std::unique_ptr<ASMM_UID_BITS> uid_bits(objects.create_uid_bits(blk));
    EXPECT_EQ(uid_bits->get_row_width(), 8U);
    // Four rows of 8 CRAM bits take 4 bytes, and 16 CFF bits take 2. The object writes through
    // pointers into these vectors, so they must not be resized while it is in use.
    std::vector<uint8_t> cram(4), known(4), cff(2), cff_known(2);
    const std::unique_ptr<ASMM_DEVICE_OBJECT> object(objects.create_device_object(symbols.lookup("d1")));
    object->attach_cram(4, 8, cram.data(), known.data());
    object->attach_cff(16, cff.data(), cff_known.data());
    // Each step reads what the one before filled in, so the order is fixed. Both converted bits
    // are 1, and from u0's start at 3 they give 0x80 >> 3 plus 0x80 >> 4, which is 0b00011000.
    instance->get_assembler().step1(*values, *bits);
    instance->get_assembler().step2(*bits, *uid_bits);
    instance->get_assembler().step3(symbols.lookup("u0"), *uid_bits, *object);
    EXPECT_EQ(cram[0], 0b00011000);
    EXPECT_EQ(known[0], 0b00011000) << "the bit without an address is not written";
    // The database puts this bit at CRAM address 30, which is byte 3 and, within it, 0x80 >> 6.
    object->set_rpi_bit(symbols.lookup("mux"), symbols.lookup("sig"), true);
    EXPECT_EQ(cram[3], 0b00000010);
    EXPECT_TRUE(object->has_value({ASMM_AREA::CRAM, 30}));
    EXPECT_FALSE(object->has_value({ASMM_AREA::CRAM, 31}));
    // The symbol b0 exists but names a bit, not an instance.
    EXPECT_INTERNAL_ERROR(instance->get_assembler().step3(symbols.lookup("b0"), *uid_bits, *object), "ASMM",
                          "Unknown uid");
    EXPECT_INTERNAL_ERROR(object->write_bit({ASMM_AREA::CFF, 16}, true), "ASMM", "No CFF bit 16");
}

TEST(AssemblerDatabase, AFaultNamesItsFileAndLine)
{
    const struct {
        const char* text;
        const char* error;
    } faults[] = {
        {"device d family f", "d.ddb:1: \"device\" needs 5 words"},
        {"bit b 0", "d.ddb:1: a block type's record before any block type"},
        {"block_type t\nattribute a list 1", "d.ddb:2: an attribute is a symbol with its values"},
        {"device d family f icd i\ninstance u t 0", "d.ddb:2: the block type t is not defined"},
        {"device d family f icd i\ndimensions 1 x 2", "d.ddb:2: \"x\" is no number"},
        {"shape round", "d.ddb:1: unknown record \"shape\""},
        {"block_type t\nblock_type t", "d.ddb:2: the block type t is named twice"},
    };
    // Returns the message for comparison. A call that throws nothing gives "no error", which
    // matches no expectation here, and an exception of another type passes through.
    const auto error_of = [](const auto& read) {
        try {
            read();
        } catch (const ASMM_DATABASE_ERROR& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    for (const auto& [text, error] : faults)
        EXPECT_THAT(error_of([&] { asm_type_registry_parse_database(text, "d.ddb"); }), testing::StartsWith(error))
            << text;
    EXPECT_EQ(error_of([] { asm_type_registry_get_type_factory_registry().get_type_factory("unregistered"); }),
              "No assembler database for the device unregistered");
    // Registering succeeds without the file, which is opened, with .ddb added to its name, when
    // the factory is asked for.
    asm_type_registry_get_type_factory_registry().register_type_factory("missing", "no/such/ddb_missing_asmm");
    EXPECT_THAT(error_of([] { asm_type_registry_get_type_factory_registry().get_type_factory("missing"); }),
                testing::HasSubstr("no/such/ddb_missing_asmm.ddb"));

    // A database that reads as a whole but describes no device, or another one, as a cut or a changed byte leaves it.
    const TEMP_FOLDER folder;
    // The second name ends in the letter l, not the digit 1, so the record is well formed but
    // describes a device other than d1.
    for (const char* text : {"# the database of d1\n", "device dl family f icd i\n"}) {
        write_text_file("ddb_d1_asmm.ddb", text);
        asm_type_registry_get_type_factory_registry().register_type_factory("d1", "ddb_d1_asmm");
        EXPECT_EQ(error_of([] { asm_type_registry_get_type_factory_registry().get_type_factory("d1"); }),
                  "ddb_d1_asmm.ddb: the database describes no device d1")
            << text;
    }
}

TEST(BitsConverter, WritesTheCodesOfAFamilysTable)
{
    const TEMP_FOLDER folder;
    // The value MODE__B of attribute 1 gives bit 0 the code 1 and bit 4 the code 2, and the vector
    // of attribute 2 goes to bits 1 and 2.
    write_text_file("fam.bcm2bits", "block_type blk\nvalue 1 MODE__B 0=1 4=2\nvector 2 1 2\n");
    bcm2bits_set_table_directory(".");
    const BCM2BITS_FACTORY_MANAGER factory;
    const std::unique_ptr<BCM2BITS_CONVERTER_INTERFACE> converter(factory.create_converter());
    const std::unique_ptr<BCM2BITS_BCM_INSTANCE> block(factory.create_bcm_instance("foo", "blk", "fam"));
    const std::unique_ptr<BCM2BITS_BIT_IMAGE> image(factory.create_bit_image());
    block->set_string(1, "MODE__B");
    block->set_bitvec(2, *ZTL_BOOL_VECTOR::from_string("01"));
    converter->convert(*block, *image);
    // The vector "01" has its lowest bit set, so bit 1 gets 1 and bit 2 gets 0. Nothing in the
    // table names bit 3, which therefore reads as unused.
    const std::vector<int> codes = {image->get_value(0), image->get_value(1), image->get_value(2), image->get_value(3),
                                    image->get_value(4)};
    EXPECT_EQ(codes, (std::vector<int>{1, 1, 0, BCM2BITS_UNUSED, BCM2BITS_DONT_CARE}));

    block->set_string(1, "MODE__C");
    EXPECT_INTERNAL_ERROR(converter->convert(*block, *image), "ASMM",
                          "has no bits for the value MODE__C of attribute 1");
    // A block of a family without a table can be created; the error comes when it is converted.
    const std::unique_ptr<BCM2BITS_BCM_INSTANCE> other(factory.create_bcm_instance("foo", "blk", "nofamily"));
    other->set_string(1, "X");
    EXPECT_INTERNAL_ERROR(converter->convert(*other, *image), "ASMM", "No bit conversions for the family nofamily");
}
