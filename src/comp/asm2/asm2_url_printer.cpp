/*
 * Turns a print path into text on a stream: the path is matched against a set of patterns, and the
 * action of the pattern that fits calls one print operation with the captured names and numbers.
 * Patterns and help text are built from one table when the printer is constructed. Paths under
 * /devices look names up through the factory registry, while those under /sof go through the state
 * to an open instance and device. Stream, path and target are set on each print call before
 * matching, and the operations depend on that order.
 */
#include "comp/asm2/asm2_url_printer.h"

#include "comp/asm2/asm2_state.h"
#include "platform/asmm/asmm_instance.h"
#include "platform/base/internal_error.h"

namespace {

// Width to which help paths are padded. The longest path in the table,
// /devices/<device>/<block>/attributes, has exactly 36 characters; a longer one would not be cut
// but would push its dash out of line.
constexpr size_t k_help_path_width = 36;

// The capture number counts all captures of the pattern from the left, integers included: in
// /sof/~I/~S the uid is text 1, because the index takes position 0.
const std::string& text_of(const ASM2_MATCH& match, size_t capture)
{
    return match.get_strings().at(capture);
}

// Shares its numbering with text_of, so the position asked for must be one that the pattern
// declares as ~I. In the /sof rows that is position 0.
int number_of(const ASM2_MATCH& match, size_t capture)
{
    return match.get_integers().at(capture);
}

// One path of the print command, in the order in which the paths are tried. Rows without a help path are left out of
// the help.
struct PRINT_ROW {
    const char* pattern;
    // A pointer to member lets the constant table name an action without owning one; each printer
    // binds it to its own m_actions when it adds the patterns.
    ASM2_URL_ACTIONS::A ASM2_URL_ACTIONS::*action;
    // A row with null here is still added as a pattern and can be matched; help is read only when
    // this is set.
    const char* help_path;
    const char* help;
};

// Order matters where patterns overlap. /devices/x/info fits both /devices/~S/info and
// /devices/~S/~S, so the rows with a fixed word stand before the general one; behind it, the word
// would be taken for a block name. A new fixed word under a device therefore belongs above the
// A3_1 row.
const PRINT_ROW k_print_rows[] = {
    {"/devices", &ASM2_URL_ACTIONS::A1, "/devices", "list all available devices"},
    {"/devices/~S", &ASM2_URL_ACTIONS::A2_1, "/devices/<device>", "list properties of <device>"},
    {"/devices/~S/blocks", &ASM2_URL_ACTIONS::A2_2, "/devices/<device>/blocks", "list blocks in <device>"},
    {"/devices/~S/dimensions", &ASM2_URL_ACTIONS::A2_3, "/devices/<device>/dimensions", "list dimensions of <device>"},
    {"/devices/~S/info", &ASM2_URL_ACTIONS::A2_4, "/devices/<device>/info", "print info for <device>"},
    {"/devices/~S/~S", &ASM2_URL_ACTIONS::A3_1, "/devices/<device>/<block>", "print info for <block>"},
    {"/devices/~S/~S/attributes", &ASM2_URL_ACTIONS::A3_2, "/devices/<device>/<block>/attributes",
     "print attribute names in <block>"},
    {"/devices/~S/~S/bits", &ASM2_URL_ACTIONS::A3_3, "/devices/<device>/<block>/bits", "print bit names in <block>"},
    {"/devices/~S/~S/uids", &ASM2_URL_ACTIONS::A3_4, "/devices/<device>/<block>/uids",
     "print uid names with type <block>"},
    {"/sof/~I", &ASM2_URL_ACTIONS::A4, "/sof/<index>", "print info about the indexth sof"},
    {"/sof/~I/~S", &ASM2_URL_ACTIONS::A6, "/sof/<index>/<uid>", "print info about <uid> in sof"},
    {"/sof/~I/~S/attributes", &ASM2_URL_ACTIONS::A7, nullptr, nullptr},
    {"/sof/~I/~S/bits", &ASM2_URL_ACTIONS::A8, "/sof/<index>/<uid>/bits", "print bit values"},
    {"/sof/~I/~S/block", &ASM2_URL_ACTIONS::A9, nullptr, nullptr},
    {"/sof/~I/~S/bits/~A", &ASM2_URL_ACTIONS::A10, "/sof/<index>/<uid>/bits/<bitname>", "print bit value"},
    {"/sof/~I/~S/attributes/~A", &ASM2_URL_ACTIONS::A11, nullptr, nullptr},
};

} // namespace

// target is null after construction and is dereferenced here without a test, so it must be set
// before a path is matched. It is read at call time, so the action uses whatever target was set
// last.
void ASM2_URL_ACTIONS::A::execute(const ASM2_MATCH& match)
{
    m_operation(*m_actions.target, match);
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer
// OPERATION; what they need has to come in through print or match. The capture numbers must agree
// with the pattern in the row of k_print_rows that names the action: A10 belongs to
// /sof/~I/~S/bits/~A and so reads integer 0, text 1 and text 2.
ASM2_URL_ACTIONS::ASM2_URL_ACTIONS()
    : A1(*this, [](ASM2_IURL_PRINT& print, const ASM2_MATCH&) { print.print_devices(); }),
      A2_1(*this, [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) { print.print_device(text_of(match, 0)); }),
      A2_2(*this,
           [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) { print.print_device_blocks(text_of(match, 0)); }),
      A2_3(*this,
           [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) { print.print_device_dimensions(text_of(match, 0)); }),
      A2_4(*this, [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) { print.print_device_info(text_of(match, 0)); }),
      A3_1(*this, [](ASM2_IURL_PRINT& print,
                     const ASM2_MATCH& match) { print.print_block(text_of(match, 0), text_of(match, 1)); }),
      A3_2(*this, [](ASM2_IURL_PRINT& print,
                     const ASM2_MATCH& match) { print.print_block_attributes(text_of(match, 0), text_of(match, 1)); }),
      A3_3(*this, [](ASM2_IURL_PRINT& print,
                     const ASM2_MATCH& match) { print.print_block_bits(text_of(match, 0), text_of(match, 1)); }),
      A3_4(*this, [](ASM2_IURL_PRINT& print,
                     const ASM2_MATCH& match) { print.print_block_uids(text_of(match, 0), text_of(match, 1)); }),
      A4(*this, [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) { print.print_sof(number_of(match, 0)); }),
      A6(*this, [](ASM2_IURL_PRINT& print,
                   const ASM2_MATCH& match) { print.print_sof_uid(number_of(match, 0), text_of(match, 1)); }),
      A7(*this,
         [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) {
             print.print_sof_uid_attributes(number_of(match, 0), text_of(match, 1));
         }),
      A8(*this, [](ASM2_IURL_PRINT& print,
                   const ASM2_MATCH& match) { print.print_sof_uid_bits(number_of(match, 0), text_of(match, 1)); }),
      A9(*this, [](ASM2_IURL_PRINT& print,
                   const ASM2_MATCH& match) { print.print_sof_uid_block(number_of(match, 0), text_of(match, 1)); }),
      A10(*this,
          [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) {
              print.print_sof_uid_bit(number_of(match, 0), text_of(match, 1), text_of(match, 2));
          }),
      A11(*this,
          [](ASM2_IURL_PRINT& print, const ASM2_MATCH& match) {
              print.print_sof_uid_attribute(number_of(match, 0), text_of(match, 1), text_of(match, 2));
          }),
      NM(*this, [](ASM2_IURL_PRINT& print, const ASM2_MATCH&) { print.print_no_match(); })
{}

// The block of a uid in an opened device, with what its bits need.
struct ASM2_URL_PRINT::SOF_BLOCK {
    // The members are all references into the open device and its factory, so a SOF_BLOCK must not
    // outlive them. The print operations use it within a single call.
    ASMM_DEVICE_OBJECT& device;
    const ASMM_ITYPE_FACTORY& factory;
    // The placed block turns a bit number into an address in the device; type supplies the bit
    // names under the same numbering.
    const ASMM_BLOCK_INSTANCE& instance;
    const ASMM_BLOCK_TYPE& type;
};

// state is kept by reference and must outlive this object. The registry fetched here serves the
// /devices paths; the /sof paths take their factory from the open instance instead.
ASM2_URL_PRINT::ASM2_URL_PRINT(ASM2_ISTATE& state)
    : m_state(state), m_registry(asm_type_registry_get_type_factory_registry())
{}

// Has to run before a print operation, since m_stream starts out null and is used without a test.
// The stream is only borrowed: the pointer stays in place after the print until the next call
// replaces it.
void ASM2_URL_PRINT::begin(std::ostream& stream, const std::string& path)
{
    m_stream = &stream;
    m_path = path;
}

// Goes from the name to a factory, from that factory's symbol table to a symbol, and from the
// symbol to the device description. The description and *factory_out belong together, because the
// symbols stored in the one are turned into text by the table of the other.
const ASMM_DEVICE_DESC& ASM2_URL_PRINT::device_of(const std::string& name, const ASMM_ITYPE_FACTORY** factory_out)
{
    const ASMM_ITYPE_FACTORY& factory = m_registry.get_type_factory(name);
    const ASMM_SYMBOL symbol = factory.get_symbol_table().lookup(name);
    INTERNAL_ASSERT_TEXT(!symbol.is_null(), fmt::format("Unknown device name: {}", name));
    const ASMM_DEVICE_DESC* device = factory.get_devices().find(symbol.id);
    // A known symbol need not be a device, since block types, uids and bit names are looked up in
    // the same kind of table, so the result of find needs its own test.
    INTERNAL_ASSERT_TEXT(device != nullptr, fmt::format("Unknown device type: {}", name));
    // print_device_dimensions prints numbers only and passes no place for the factory.
    if (factory_out)
        *factory_out = &factory;
    return *device;
}

// The factory is a parameter because the /devices paths bring one from the registry and the /sof
// paths the one of the open instance.
const ASMM_BLOCK_TYPE& ASM2_URL_PRINT::block_type_of(const ASMM_ITYPE_FACTORY& factory, const std::string& name) const
{
    const ASMM_SYMBOL symbol = factory.get_symbol_table().lookup(name);
    INTERNAL_ASSERT_TEXT(!symbol.is_null(), fmt::format("Unknown block type {}", name));
    const ASMM_BLOCK_TYPE* type = factory.get_block_types().find(symbol.id);
    INTERNAL_ASSERT_TEXT(type != nullptr,
                         fmt::format("Unknown block type {}", factory.get_symbol_table().get_text(symbol)));
    return *type;
}

// The instance is needed to get the device object, so both are tested here. Callers that
// afterwards use get_instance() without a test rely on this one.
ASMM_DEVICE_OBJECT& ASM2_URL_PRINT::asm_device_of(int index) const
{
    ASM2_IINSTANCE* instance = m_state.get_instance();
    INTERNAL_ASSERT_TEXT(instance != nullptr, "asm2 instance not available");
    ASM2_IDEVICE* device = m_state.get_device(index);
    INTERNAL_ASSERT_TEXT(device != nullptr, fmt::format("device {} not opened", index));
    return device->get_asm_device(instance->get_asmm_instance());
}

ASM2_URL_PRINT::SOF_BLOCK ASM2_URL_PRINT::sof_block_of(int index, const std::string& uid) const
{
    // Must come first: it asserts that an instance exists, which the next line dereferences.
    ASMM_DEVICE_OBJECT& device = asm_device_of(index);
    const ASMM_ITYPE_FACTORY& factory = m_state.get_instance()->get_asmm_instance().get_type_factory();
    const ASMM_SYMBOL symbol = factory.get_symbol_table().lookup(uid);
    INTERNAL_ASSERT_TEXT(!symbol.is_null(), fmt::format("uid {} is unknown", uid));
    const ASMM_BLOCK_INSTANCE* instance = device.get_device_desc().instances.find(symbol.id);
    INTERNAL_ASSERT_TEXT(instance != nullptr, fmt::format("uid {} does not name block", uid));
    // print_block_uids leaves out blocks in a spare row as well, so a uid refused here is not one
    // that it lists.
    INTERNAL_ASSERT_TEXT(!instance->is_in_spare_row(), fmt::format("uid {} is in a spare row", uid));
    // The instance stores its type as a symbol while block_type_of takes a name, so the symbol
    // goes through its text and back.
    return {device, factory, *instance, block_type_of(factory, factory.get_symbol_table().get_text(instance->type))};
}

uint32_t ASM2_URL_PRINT::bit_of(const SOF_BLOCK& block, const std::string& name) const
{
    const ASMM_SYMBOL symbol = block.factory.get_symbol_table().lookup(name);
    INTERNAL_ASSERT_TEXT(!symbol.is_null(), fmt::format("bitname {} unknown", name));
    // The position in the type's bit list is also the number that get_bit_address expects.
    const uint32_t bit = block.type.bits.index_of(symbol.id);
    INTERNAL_ASSERT_TEXT(bit != ASMM_NO_INDEX, fmt::format("bitname {} unknown", name));
    return bit;
}

void ASM2_URL_PRINT::print_bit_value(const SOF_BLOCK& block, uint32_t bit)
{
    const ASMM_BIT_ADDRESS address = block.instance.get_bit_address(bit);
    // Asked before get_value so that a bit without a value shows as X and is not mistaken for a 0.
    if (!block.device.has_value(address))
        *m_stream << "X";
    else
        *m_stream << (block.device.get_value(address) ? "1" : "0");
}

void ASM2_URL_PRINT::print_info(const ASMM_ITYPE_FACTORY& factory, const ASMM_DEVICE_DESC& device)
{
    const ASMM_SYMBOL_TABLE& symbols = factory.get_symbol_table();
    *m_stream << "Name = " << symbols.get_text(device.name) << "\n"
              << "Family = " << symbols.get_text(device.family) << "\n"
              << "ICD Name = " << symbols.get_text(device.icd_name) << "\n";
}

void ASM2_URL_PRINT::print_dimensions(const ASMM_DEVICE_DESC& device)
{
    *m_stream << "cff_width = " << device.dimensions.cff_width << "\n"
              << "cram_data_width = " << device.dimensions.cram_data_width << "\n"
              << "cram_add_width = " << device.dimensions.cram_add_width << "\n";
}

// Lists the block types of the whole factory, whether or not a given device has an instance of
// them, so devices that share a factory get the same list.
void ASM2_URL_PRINT::print_block_list(const ASMM_ITYPE_FACTORY& factory)
{
    for (const ASMM_BLOCK_TYPE& type : factory.get_block_types())
        *m_stream << factory.get_symbol_table().get_text(type.symbol) << "\n";
}

void ASM2_URL_PRINT::print_devices()
{
    for (const std::string& name : m_registry.get_device_names())
        *m_stream << name << "\n";
}

void ASM2_URL_PRINT::print_device(const std::string& name)
{
    const ASMM_ITYPE_FACTORY* factory = nullptr;
    // Done before the first write, so an unknown name meets the assertion before any output
    // appears.
    const ASMM_DEVICE_DESC& device = device_of(name, &factory);
    *m_stream << "Info = {\n";
    print_info(*factory, device);
    *m_stream << "}\nDimensions = {\n";
    print_dimensions(device);
    *m_stream << "}\nBlocks = {\n";
    print_block_list(*factory);
    *m_stream << "}\n";
}

void ASM2_URL_PRINT::print_device_blocks(const std::string& name)
{
    const ASMM_ITYPE_FACTORY* factory = nullptr;
    // The returned description is not needed; the call checks the name and fills in factory.
    device_of(name, &factory);
    print_block_list(*factory);
}

void ASM2_URL_PRINT::print_device_dimensions(const std::string& name)
{
    print_dimensions(device_of(name));
}

void ASM2_URL_PRINT::print_device_info(const std::string& name)
{
    const ASMM_ITYPE_FACTORY* factory = nullptr;
    const ASMM_DEVICE_DESC& device = device_of(name, &factory);
    print_info(*factory, device);
}

void ASM2_URL_PRINT::print_block(const std::string& device, const std::string& block)
{
    const ASMM_ITYPE_FACTORY* factory = nullptr;
    device_of(device, &factory);
    // The type is looked up in the factory, not among the device's instances, so a type that the
    // device does not use still gets its counts.
    const ASMM_BLOCK_TYPE& type = block_type_of(*factory, block);
    *m_stream << "Number of Attributes = " << type.attributes.size() << "\n"
              << "Number of Bits = " << type.bits.size() << "\n";
}

void ASM2_URL_PRINT::print_block_attributes(const std::string& device, const std::string& block)
{
    const ASMM_ITYPE_FACTORY* factory = nullptr;
    device_of(device, &factory);
    for (const ASMM_ATTRIBUTE_DESC& attribute : block_type_of(*factory, block).attributes)
        *m_stream << factory->get_symbol_table().get_text(attribute.name) << "\n";
}

void ASM2_URL_PRINT::print_block_bits(const std::string& device, const std::string& block)
{
    const ASMM_ITYPE_FACTORY* factory = nullptr;
    device_of(device, &factory);
    for (const ASMM_BIT_DESC& bit : block_type_of(*factory, block).bits)
        *m_stream << factory->get_symbol_table().get_text(bit.name) << "\n";
}

void ASM2_URL_PRINT::print_block_uids(const std::string& name, const std::string& block)
{
    const ASMM_ITYPE_FACTORY* factory = nullptr;
    const ASMM_DEVICE_DESC& device = device_of(name, &factory);
    const ASMM_SYMBOL type = factory->get_symbol_table().lookup(block);
    // Tests only that the name is a known symbol. One that no instance has as its type passes and
    // gives an empty list.
    INTERNAL_ASSERT_TEXT(!type.is_null(), fmt::format("Unknown block type = {}", block));
    for (const ASMM_BLOCK_INSTANCE& instance : device.instances)
        if (instance.type == type && !instance.is_in_spare_row())
            *m_stream << factory->get_symbol_table().get_text(instance.uid) << "\n";
}

void ASM2_URL_PRINT::print_sof(int index)
{
    const ASMM_DEVICE_DESC& device = asm_device_of(index).get_device_desc();
    // The look-up above has already asserted that the instance exists.
    const ASMM_ITYPE_FACTORY& factory = m_state.get_instance()->get_asmm_instance().get_type_factory();
    *m_stream << "Device Info = {\n";
    print_info(factory, device);
    *m_stream << "}\nDevice Dimensions = {\n";
    print_dimensions(device);
    *m_stream << "}\n";
}

void ASM2_URL_PRINT::print_sof_uid(int index, const std::string& uid)
{
    *m_stream << "Bits = {\n";
    print_sof_uid_bits(index, uid);
    *m_stream << "}\n";
}

void ASM2_URL_PRINT::print_sof_uid_attributes(int, const std::string&)
{
    INTERNAL_ERROR("Not Yet Implemented");
}

void ASM2_URL_PRINT::print_sof_uid_bits(int index, const std::string& uid)
{
    // One look-up serves the whole loop, in which bit is both the index of the name and the number
    // of the value.
    const SOF_BLOCK block = sof_block_of(index, uid);
    for (uint32_t bit = 0; bit < block.type.bits.size(); ++bit) {
        if (bit > 0)
            *m_stream << " ";
        *m_stream << block.factory.get_symbol_table().get_text(block.type.bits.at(bit).name) << " = ";
        print_bit_value(block, bit);
        *m_stream << "\n";
    }
}

void ASM2_URL_PRINT::print_sof_uid_block(int, const std::string&)
{
    INTERNAL_ERROR("Not Yet Implemented");
}

void ASM2_URL_PRINT::print_sof_uid_attribute(int, const std::string&, const std::string&)
{
    INTERNAL_ERROR("Not Yet Implemented");
}

void ASM2_URL_PRINT::print_sof_uid_bit(int index, const std::string& uid, const std::string& name)
{
    // Writes the bare value, X, 1 or 0, without a name or a newline, unlike print_sof_uid_bits.
    const SOF_BLOCK block = sof_block_of(index, uid);
    print_bit_value(block, bit_of(block, name));
}

// Runs as the NM action. m_path is kept for this message alone, and m_help must have been set
// beforehand, as it is dereferenced without a test.
void ASM2_URL_PRINT::print_no_match()
{
    *m_stream << "print(" << m_path << ") failed to find a matching pattern\n"
              << "Available Patterns:\n"
              << *m_help << "\n";
}

ASM2_URL_PRINTER::ASM2_URL_PRINTER(ASM2_ISTATE& state) : m_print(state), m_patterns(asm2_create_pattern_set())
{
    std::ostringstream help;
    for (const PRINT_ROW& row : k_print_rows) {
        // The pattern set gets the address of an action inside this printer, so m_actions must
        // stay in place while the patterns are in use.
        m_patterns->add_pattern(row.pattern, &(m_actions.*row.action));
        // With the width of 36, /devices (8 characters) is followed by 28 spaces and then the
        // dash.
        if (row.help_path)
            help << fmt::format("{:<{}} - {}\n", row.help_path, k_help_path_width, row.help);
    }
    m_help = help.str();
    m_patterns->set_no_match_action(&m_actions.NM);
    // Hands over the address, not a copy, of the finished text.
    m_print.set_help_text(&m_help);
}

ASM2_URL_PRINTER::~ASM2_URL_PRINTER() = default;

void ASM2_URL_PRINTER::print(std::ostream& stream, const std::string& path)
{
    // Stream, path and target must all be in place before match_path, because the chosen action
    // uses them at once.
    m_print.begin(stream, path);
    m_actions.target = &m_print;
    m_patterns->match_path(path);
}

ASM2_IURL_PRINTER* asm2_create_url_printer(ASM2_ISTATE& state)
{
    // The caller owns the printer and deletes it through the interface; state has to outlive it.
    return new ASM2_URL_PRINTER(state);
}
