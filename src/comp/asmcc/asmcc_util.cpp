/*
 * Reads project options and offers small helpers for devices, element dumps and numbers in names.
 * Options are searched in two ways: the functions that take a chip try it first and then the
 * default device options, while those that take a default value look only at the last existing
 * place for the variable. The index functions share append_digit and differ in how they treat the
 * characters between digits.
 */
#include "comp/h/asmcc_util_export.h"

#include "comp/h/asmcc_model_export.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/project/hdb_action_point.h"

namespace {

// Lets read_device_option serve the four option classes. Default arguments don't apply through a
// function pointer, so the third argument has to be written out at each call.
template <class OPTION>
using OPTION_READER = OPTION* (*)(const HDB_OPTION_INTERFACE*, ACF_VARIABLE_TYPE_ENUM, bool);

template <class OPTION>
const OPTION* read_device_option(OPTION_READER<OPTION> read, const HDB_CMP_ACTION_PT_INSTANCE* cap,
                                 const HDB_CHIP* chip, ACF_VARIABLE_TYPE_ENUM variable)
{
    // An option on the chip hides the one in the default device options, whatever its value.
    if (const OPTION* option = read(chip, variable, true))
        return option;
    return read(cap->find_section(ACF_SECTION_DEFAULT_DEVICE_OPTIONS), variable, true);
}

// The last place decides, even when it lacks an option that an earlier one has.
const HDB_OPTION_INTERFACE* find_last_place(const HDB_CMP_ACTION_PT_INSTANCE* cap, ACF_VARIABLE_TYPE_ENUM variable)
{
    const HDB_OPTION_INTERFACE* last = nullptr;
    // The action point is cap itself, and the other sections are looked up in it. Sections that
    // don't exist are passed over: if the list ends with a missing one, the place before it
    // decides. The result is null when none exists.
    for (const ACF_SECTION_TYPE_ENUM type : acf_get_variable_section_types(variable))
        if (const HDB_SECTION* place = type == ACF_SECTION_ACTION_POINT ? cap : cap->find_section(type))
            last = place;
    return last;
}

bool is_digit(char c)
{
    // Plain comparison doesn't depend on the locale and also takes negative char values, for which
    // std::isdigit is undefined.
    return c >= '0' && c <= '9';
}

// Unsigned, so that a number that is too long wraps around.
int32_t append_digit(int32_t number, char digit)
{
    // 12 and '3' give 12 * 10 + 3 = 123. The text 2147483648 wraps to -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(number) * 10 + static_cast<uint32_t>(digit - '0'));
}

} // namespace

const HDB_BOOL_OPTION* asmcc_get_bool_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                             ACF_VARIABLE_TYPE_ENUM variable)
{
    return read_device_option(HDB_BOOL_OPTION::get_bool_option, cap, chip, variable);
}

const HDB_ENUM_OPTION* asmcc_get_enum_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                             ACF_VARIABLE_TYPE_ENUM variable)
{
    return read_device_option(HDB_ENUM_OPTION::get_enum_option, cap, chip, variable);
}

const HDB_STRING_OPTION* asmcc_get_string_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                                 ACF_VARIABLE_TYPE_ENUM variable)
{
    return read_device_option(HDB_STRING_OPTION::get_string_option, cap, chip, variable);
}

const HDB_INT_OPTION* asmcc_get_int_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip,
                                           ACF_VARIABLE_TYPE_ENUM variable)
{
    return read_device_option(HDB_INT_OPTION::get_int_option, cap, chip, variable);
}

// Looks in the named section alone, with no fallback, and ignores the chip.
const HDB_BOOL_OPTION* asmcc_get_bool_option_from_section(const HDB_CMP_ACTION_PT_INSTANCE* cap,
                                                          const HDB_CHIP* /*chip*/, ACF_VARIABLE_TYPE_ENUM variable,
                                                          ACF_SECTION_TYPE_ENUM section)
{
    return HDB_BOOL_OPTION::get_bool_option(cap->find_section(section), variable);
}

// The default is also returned when an earlier place has the option but the last one lacks it.
bool asmcc_get_bool_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, ACF_VARIABLE_TYPE_ENUM variable, bool default_value)
{
    const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_bool_option(find_last_place(cap, variable), variable);
    return option != nullptr ? option->parse_on_off_value() : default_value;
}

ACF_ENUM_VALUE_ENUM asmcc_get_enum_option(const HDB_CMP_ACTION_PT_INSTANCE* cap, ACF_VARIABLE_TYPE_ENUM variable,
                                          ACF_ENUM_VALUE_ENUM default_value)
{
    return HDB_ENUM_OPTION::get_value_or(find_last_place(cap, variable), variable, default_value);
}

void asmcc_corvani_assert(bool condition, const char* text, const char* module, const char* file, int line)
{
    if (condition)
        return;
    // A failed check becomes an internal error only with this switch on; otherwise it just goes to
    // the debug print.
    if (cfg_is_on("asmcc_corvani_assert"))
        MSG_INTERNAL_ERROR::report(text, module, file, line);
    asmcc_debug_print("ASSERT: \"%s\" in module %s %s:%d", text, module, file, line);
}

DEV_DEVICE_ENUM asmcc_get_base_device(DEV_DEVICE_ENUM device)
{
    const DEV_DEVICE_ENUM base_device = DEV_PART_MANAGER().get_base_device_of(device);
    // A device without a base device counts as its own base, so the caller needn't test for the
    // invalid value.
    return base_device != DEV_DEVICE_INVALID ? base_device : device;
}

void asm_dump_element(DEV_ELEMENT_ENUM element, const DEV_BASIC_INFO* basic_info, const DEV_DIE_INFO* die_info,
                      const FIO_PATH& path)
{
    const DEV_ELEMENT_DESC* elem_desc = basic_info->get_element_by_enum(element);
    INTERNAL_ASSERT(elem_desc != NULL);

    // The table is built in memory and written in one call. Element 0 with global id 57 at X3 Y4,
    // sub-location 0 and Z1 gives the fields 0, 57, X3, Y4, S0 and Z1, each followed by a tab.
    std::string text;
    for (int index = 0; index < die_info->get_num_elements(elem_desc); ++index) {
        const DEV_GLOBAL_ID gid = die_info->get_global_id(elem_desc, index);
        const DEV_LOCATION location = die_info->get_location(gid);
        text += fmt::format("{}\t{}\tX{}\tY{}\tS{}\tZ{}\t\n", index, gid, location[DEV_LOCATION_X],
                            location[DEV_LOCATION_Y], location[DEV_LOCATION_SUB_LOC], location[DEV_LOCATION_Z]);
    }
    // A dump that can't be written is only a warning, so the caller goes on.
    if (std::string error; !fio_write_file(path.fullpath(), text, &error))
        msg_post_warning(error);
}

// Joins all digits and skips the rest: "A1B23" gives 123. Text without digits gives 0, just like
// "0".
int32_t asm_get_index_from_string(std::string_view text)
{
    int32_t number = 0;
    for (const char c : text)
        if (is_digit(c))
            number = append_digit(number, c);
    return number;
}

int32_t asm_get_index_from_string_at_end(std::string_view text)
{
    int32_t number = 0;
    // Any other character resets the number, so only digits at the very end count: "A12B3" gives 3
    // and "A12B" gives 0.
    for (const char c : text)
        number = is_digit(c) ? append_digit(number, c) : 0;
    return number;
}

int32_t asmcc_get_index_from_string2(std::string_view text, std::string* rest)
{
    // The other characters are appended to what rest already holds: "io12_3" adds "io_" and
    // returns 123. The text must not be a view of that same string, because appending can move its
    // buffer.
    if (rest != nullptr)
        std::ranges::remove_copy_if(text, std::back_inserter(*rest), is_digit);
    // The separate test for a digit tells text without a number, -1, from a real 0.
    return std::ranges::any_of(text, is_digit) ? asm_get_index_from_string(text) : -1;
}
