/*
 * Passes one block's attribute values to the BCM2BITS converter and sets the block's bits from the
 * image that comes back. bind() has to come before convert(), which asserts that there is an
 * instance and reads type, family and attribute names through its symbol table. The converter is
 * created by the first convert() and kept for later ones, while the image and the block instance
 * are made anew for each call.
 */
#include "comp/asm2/asm2_bcm2bits.h"

#include "comp/asm2/asm2_interfaces.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr int k_debug_level = 2;
constexpr const char* k_path_separator = "/";
constexpr const char* k_name_separator = "__";
// Every block goes to the converter under this same name; its type and family tell it apart.
constexpr const char* k_instance_name = "foo";

// The bits converter knows the family Brindle by the name of its process.
constexpr const char* k_brindle_family = "brindle";
constexpr const char* k_brindle_process = "20nm";
constexpr int k_family_hack_line = 207;
constexpr const char* k_family_hack_owner = "asm2";
constexpr int k_family_hack_case = 78004;

// Compared letter for letter, so "on" in lower case is not a boolean word and may be given a
// prefix.
constexpr std::string_view k_boolean_words[] = {"ON", "OFF", "TRUE", "FALSE", "ENABLE", "DISABLE"};

// Once in a run (a test program starts a run for each test).
std::uint64_t s_hack_warning_run = 0;

void print_family_hack_warning()
{
    // The exchange stores the current run's number and yields the one before it. With 3 stored,
    // the first call in run 4 prints and stores 4; later calls in that run find 4 and return.
    if (std::exchange(s_hack_warning_run, cfg_read_once_generation()) == cfg_read_once_generation())
        return;
    msg_local_debug(PALVOR_MODULE_TAG, k_debug_level, "****** HACK WARNING ******");
    msg_local_debug(PALVOR_MODULE_TAG, k_debug_level, "\t%s(%d) contains a hack by %s and is tracked by case %d",
                    __FILE__, k_family_hack_line, k_family_hack_owner, k_family_hack_case);
    msg_local_debug(PALVOR_MODULE_TAG, k_debug_level, "\tDescription: %s.",
                    "bcm2bits cannot use the brindle family name");
    msg_local_debug(PALVOR_MODULE_TAG, k_debug_level, "**** END HACK WARNING ****");
}

std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement is not itself searched. With
    // "/" and "__", "a/b/c" becomes "a__b/c", the search goes on from index 3, and the result is
    // "a__b__c". The text to find must not be empty, or the loop would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What the bits converter does with the code of an image position.
bool bit_of_code(uint8_t code)
{
    // The codes that give 0 are listed one by one, so that an unknown code stops the run instead
    // of passing for a clear bit.
    switch (code) {
    case BCM2BITS_SET: return true;
    case BCM2BITS_CLEAR:
    case BCM2BITS_DONT_CARE:
    case BCM2BITS_UNUSED:
    case BCM2BITS_RESERVED: return false;
    default: INTERNAL_ERROR_FMT("Illegal BCM2BITS type: {}", code);
    }
}

} // namespace

ASM2_BCM2BITS::ASM2_BCM2BITS() : m_factory(std::make_unique<BCM2BITS_FACTORY_MANAGER>()) {}

void ASM2_BCM2BITS::bind(ASMM_IINSTANCE& instance)
{
    // Only pointers are kept, so the instance must live as long as convert() is called.
    m_instance = &instance;
    m_symbols = &instance.get_context().get_symbol_table();
}

std::string ASM2_BCM2BITS::get_bits_value(const std::string& mapped_name, const std::string& value)
{
    if (std::ranges::find(k_boolean_words, value) != std::end(k_boolean_words))
        return value;
    // The last separator counts, so the whole parent path is kept: "a__b__mode" with the value "x"
    // gives "A__B__x". The value's own case is unchanged.
    const size_t last = mapped_name.rfind(k_name_separator);
    if (last == std::string::npos)
        return value;
    return gen_toupper(mapped_name.substr(0, last)) + k_name_separator + value;
}

void ASM2_BCM2BITS::convert(const ASMM_ATTRIBUTE_VALUES& values, ASMM_BLOCK_BITS& bits)
{
    INTERNAL_ASSERT(m_instance != nullptr);
    if (!m_converter)
        m_converter.reset(m_factory->create_converter());

    const ASMM_SYMBOL block_type_symbol = values.get_block_type_symbol();
    INTERNAL_ASSERT_TEXT(!block_type_symbol.is_null(), "!sblock_type.is_null()");
    const std::string& block_type = m_symbols->get_text(block_type_symbol);
    INTERNAL_ASSERT_TEXT(block_type.size() > 0, "block_type.size() > 0");

    std::string family = m_symbols->get_text(m_instance->get_context().get_family());
    print_family_hack_warning();
    // The family is a local copy, so the text in the symbol table keeps its name.
    if (family == k_brindle_family)
        family = k_brindle_process;

    const std::unique_ptr<BCM2BITS_BIT_IMAGE> image(m_factory->create_bit_image());
    const std::unique_ptr<BCM2BITS_BCM_INSTANCE> instance(
        m_factory->create_bcm_instance(k_instance_name, block_type, family));

    const ASMM_BLOCK_TYPE& type = values.get_type();
    for (uint32_t index = 0; index < type.get_num_attributes(); ++index) {
        // Two numberings meet here: the values are read by position in the block type, but handed
        // to the converter by the attribute's id. The mapped name serves only to build symbol
        // values.
        const ASMM_ATTRIBUTE_DESC& attribute = type.get_attribute(index);
        const std::string& name = m_symbols->get_text(attribute.name);
        const std::string mapped_name = replace_all(name, k_path_separator, k_name_separator);
        switch (attribute.kind) {
        case ASMM_ATTRIBUTE_DESC::BIT_VECTOR_VALUE: instance->set_bitvec(attribute.id, values.get_bitvec(index)); break;
        case ASMM_ATTRIBUTE_DESC::SYMBOL_VALUE: {
            const ASMM_SYMBOL value = values.get_symbol(index);
            INTERNAL_ASSERT_TEXT(!value.is_null(), fmt::format(" {} : {} has <NULL> value", block_type, name));
            instance->set_string(attribute.id, get_bits_value(mapped_name, m_symbols->get_text(value)));
            break;
        }
        default: INTERNAL_ERROR("Unknown AVALUE Type");
        }
    }

    m_converter->convert(*instance, *image);
    for (uint32_t bit = 0; bit < bits.get_num_bits(); ++bit) {
        const int32_t address = bits.get_bit(bit).flat_address;
        // A bit with address -1 has no place in the image and keeps the value it had.
        if (address != -1)
            bits.set_bit(bit, bit_of_code(image->get_value(static_cast<uint32_t>(address))));
    }
}

ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* bcmasm_create_bcm2bits()
{
    // Nothing here keeps the pointer, so the caller owns the object, which needs bind() before its
    // first convert().
    return new ASM2_BCM2BITS;
}
