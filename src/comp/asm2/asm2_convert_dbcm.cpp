/*
 * Moves the attributes of one configured block into an attribute set of the generic assembler.
 * convert makes the set and fill does the work in three passes: presence in the instance, transfer
 * under mapped names, and completeness against the assembler's type. A vector of flags, one for
 * each attribute of that type, carries what the setters have written to the last pass. Two
 * process-wide flags keep the console reports from repeating.
 */
#include "comp/asm2/asm2_convert_dbcm.h"

#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/dbcm/dbcm_chip.h"

#include <iostream>
#include <sstream>

namespace {

constexpr const char* k_populate_switch = "asm2_populate_missing_attributes";
constexpr const char* k_name_separator = "__";
constexpr const char* k_path_separator = "/";
constexpr const char* k_no_uid = "NULL";
constexpr size_t k_rule_width = 66;
constexpr const char* k_warning = "== WARNING: ";

const char* const k_populate_banner[] = {
    "== WARNING: asm2_populate_missing_attributes = true ",
    "== WARNING: ",
    "== WARNING: POPULATING MISSING BCM ATTRIBUTES WITH DEFAULTS",
    "== WARNING: SOF file NOT usable on HW. ",
    "== WARNING: Simulation results using SOF file may be invalid. ",
    "== WARNING: Use SOF ONLY for CORVANI INTERNAL testing. ",
};

// These last for the whole process, across converters and blocks.
bool s_missing_report_printed = false;
bool s_populate_banner_printed = false;

std::string rule()
{
    return std::string(k_rule_width, '=');
}

// Lists the gaps of the first incomplete block only; a later one gets no list, though fill still
// adds its defaults or raises its error. The flush brings the text out before an internal error
// that may follow.
void print_missing_report(const std::string& uid, const std::string& missing)
{
    if (s_missing_report_printed)
        return;
    s_missing_report_printed = true;
    std::cout << rule() << "\n"
              << k_warning << "\n"
              << "== WARNING: MISSING BCM Attributes for uid = " << uid << "\n"
              << "== WARNING:\n"
              << missing << "\n"
              << rule() << "\n"
              << std::flush;
}

void print_populate_banner()
{
    if (s_populate_banner_printed)
        return;
    s_populate_banner_printed = true;
    std::cout << rule() << "\n";
    for (const char* line : k_populate_banner)
        std::cout << line << "\n";
    std::cout << rule() << "\n" << std::flush;
}

} // namespace

ASM2_CONVERT_DBCM::ASM2_CONVERT_DBCM(ASMM_IINSTANCE& instance)
    : m_instance(instance), m_objects(instance.get_object_factory()),
      m_symbols(&instance.get_context().get_symbol_table())
{
    INTERNAL_ASSERT_TEXT(m_symbols != nullptr, "m_symbols != NULL");
}

std::string ASM2_CONVERT_DBCM::map_attribute_name(const std::string& name)
{
    std::string mapped = name;
    const std::string separator = k_name_separator;
    // The search resumes at the slash just written, so finished text is not looked at again. For
    // x____y the pair is found at 1, the third underscore moves it to 2, and the result is x_/_y;
    // the single underscore left over is no separator.
    for (size_t at = mapped.find(separator); at != std::string::npos; at = mapped.find(separator, at)) {
        // Of three underscores the first belongs to the name before them.
        if (at + separator.size() < mapped.size() && mapped[at + separator.size()] == '_')
            ++at;
        mapped.replace(at, separator.size(), k_path_separator);
    }
    return mapped;
}

// A name without a separator comes back whole. For p__q__fast the last pair starts at 4, so the
// result is fast.
std::string ASM2_CONVERT_DBCM::map_value_name(const std::string& name)
{
    const size_t last = name.rfind(k_name_separator);
    return last == std::string::npos ? name : name.substr(last + std::string_view(k_name_separator).size());
}

// The set belongs to the caller until release. No uid is passed on, so messages from this path
// name the block NULL.
ASMM_ATTRIBUTE_VALUES* ASM2_CONVERT_DBCM::convert(BCM_SYMBOL block_type, DBCM_INSTANCE& instance)
{
    ASMM_ATTRIBUTE_VALUES* values = m_objects.create_attribute_values(m_symbols->lookup(block_type.cname()));
    fill(*values, instance);
    return values;
}

// The intent drives the first two passes and the assembler's type the third, so the two must
// agree: the setters reject a name that the type lacks, and the last pass rejects an attribute
// that the intent does not supply. A type with five attributes of which the intent covers four
// ends in "Missing 1 attributes".
void ASM2_CONVERT_DBCM::fill(ASMM_ATTRIBUTE_VALUES& values, DBCM_INSTANCE& instance, const char* uid_text) const
{
    const std::string uid = uid_text ? uid_text : k_no_uid;
    const bool populate = cfg_is_on(k_populate_switch);
    const DBCM_INTENT& intent = instance.get_intent();

    // Presence: every attribute of the intent must be set, or take its default.
    std::ostringstream missing;
    bool any_missing = false;
    for (auto attribute = intent.attribute_begin(); attribute != intent.attribute_end(); ++attribute) {
        const auto& [name, description] = *attribute;
        bool present;
        // A default is written into the caller's instance, not just into the result. The value
        // pass can therefore read each attribute without asking again whether it exists.
        if (description.kind == DBCM_ATTRIBUTE::CUSTOM) {
            present = instance.symbol_exists(name);
            if (!present && populate)
                instance.set_symbol(name, description.default_value);
        } else if (description.kind == DBCM_ATTRIBUTE::DIRECT) {
            // The default of a bit vector is all zeros, in the width that the intent gives.
            present = instance.bitvec_exists(name);
            if (!present && populate)
                instance.set_bitvec(name, ZTL_BOOL_VECTOR(description.width, false));
        } else {
            INTERNAL_ERROR("Unknown attribute type");
        }
        // The flag still holds the answer from before the default was added, so a filled gap is
        // reported too.
        if (!present) {
            any_missing = true;
            missing << "== WARNING: Missing BCM Attribute: " << name << (populate ? " (added default)" : "") << "\n";
        }
    }
    // Decided after the loop, so that the report names all missing attributes of the block and not
    // just the first.
    if (any_missing) {
        print_missing_report(uid, missing.str());
        if (!populate)
            INTERNAL_ERROR("MISSING BCM Attributes\n");
        print_populate_banner();
    }

    // Values, under the assembler's names.
    std::vector<bool> set(values.get_type().get_num_attributes(), false);
    // An attribute keeps its whole path, while a symbol value is cut to its last part: clk__mode
    // with the value clk__mode__fast arrives as clk/mode with the value fast. Other kinds have
    // already been refused by the first pass.
    for (auto attribute = intent.attribute_begin(); attribute != intent.attribute_end(); ++attribute) {
        const auto& [name, description] = *attribute;
        if (description.kind == DBCM_ATTRIBUTE::CUSTOM)
            set_symbol_value(values, set, map_attribute_name(name), map_value_name(instance.get_symbol(name).str()));
        else if (description.kind == DBCM_ATTRIBUTE::DIRECT)
            set_bitvec_value(values, set, map_attribute_name(name), instance.get_bitvec(name));
    }

    // Completeness: the assembler's type must have every attribute set.
    const ASMM_BLOCK_TYPE& type = values.get_type();
    size_t unset = 0;
    std::ostringstream listing;
    for (uint32_t index = 0; index < set.size(); ++index)
        if (!set[index]) {
            ++unset;
            listing << "   " << m_symbols->get_text(type.get_attribute(index).name) << "\n";
        }
    if (unset) {
        std::cout << "The following attributes for UID = " << uid << " are missing:\n" << listing.str() << std::flush;
        INTERNAL_ERROR_FMT("Missing {} attributes for UID = {}", unset, uid);
    }
}

// Both the mapped name and the mapped value must already be symbols of the assembler's table; a
// null symbol means that the text is unknown there.
void ASM2_CONVERT_DBCM::set_symbol_value(ASMM_ATTRIBUTE_VALUES& values, std::vector<bool>& set, const std::string& name,
                                         const std::string& value) const
{
    const ASMM_SYMBOL name_symbol = m_symbols->lookup(name);
    INTERNAL_ASSERT_TEXT(!name_symbol.is_null(), "!sym_name.is_null()");
    const int index = values.get_type().get_attribute_index(name_symbol);
    INTERNAL_ASSERT_TEXT(index != -1, "index != -1");
    const ASMM_SYMBOL value_symbol = m_symbols->lookup(value);
    INTERNAL_ASSERT_TEXT(!value_symbol.is_null(), "!sym_value.is_null()");
    values.set_symbol(index, value_symbol);
    set[index] = true;
}

void ASM2_CONVERT_DBCM::set_bitvec_value(ASMM_ATTRIBUTE_VALUES& values, std::vector<bool>& set, const std::string& name,
                                         const ZTL_BOOL_VECTOR& bits) const
{
    const ASMM_SYMBOL name_symbol = m_symbols->lookup(name);
    INTERNAL_ASSERT_TEXT(!name_symbol.is_null(), fmt::format("Unknown bitvec attribute {}", name));
    // A name can be in the symbol table and still not belong to this type, hence the second check.
    // It also keeps -1 from being used as an index into the flags.
    const int index = values.get_type().get_attribute_index(name_symbol);
    INTERNAL_ASSERT_TEXT(index != -1, fmt::format("Unknown name: {}", name));
    values.set_bitvec(index, bits);
    set[index] = true;
}
