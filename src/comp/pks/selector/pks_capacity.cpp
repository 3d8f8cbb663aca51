// Capacities and reserves, the comparison that every constraint ends in, and the error for a shortage.
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/facade/cmp_facade.h"
#include "platform/project/hdb_action_point.h"

namespace {

constexpr int k_whole = 100; // per cent
// Share of the capacity that has to stay free on all but the largest device, so that the design is
// not matched to a nearly full part. 10 per cent of 2000 cells keeps 200 free.
constexpr int k_logic_reserve = 10;
// Replaces the 10 per cent for logic cells while register packing is on.
constexpr int k_packed_logic_reserve = 5;
constexpr int k_combinational_reserve = 40;
// Packing can put a register and a function into each cell, so the largest device may be asked for twice its cells.
constexpr int k_packed_logic_slack = -100;

// A demand for these is always taken as met, whatever the device offers.
constexpr DEV_ELEMENT_ENUM k_never_required[] = {DEV_ELEMENT_CMU_CLOCK_DIVIDER, DEV_ELEMENT_CMU, DEV_ELEMENT_CMU_PLL,
                                                 DEV_ELEMENT_CALIBRATION_BLOCK, DEV_ELEMENT_HSSI_CMU_CHANNEL};

// name_cause() looks here only for causes above DEV_ELEMENT_MAX, so the constraint numbers must
// not overlap the element numbers.
const std::map<int, const char*> k_constraint_names = {
    {PKS_CONSTRAINT_RAM, "RAM"},
    {PKS_CONSTRAINT_DEEP_RAM, "Deep RAM"},
    {PKS_CONSTRAINT_EXTERNAL_CLOCK_OUTPUTS, "External Clock Output"},
    {PKS_CONSTRAINT_SERDES_PER_PLL, "SERDES per PLL"},
    {PKS_CONSTRAINT_DQ_PER_DQS, "DQ per DQS"},
    {PKS_CONSTRAINT_ENHANCED_PLLS, "Enhanced PLL"},
    {PKS_CONSTRAINT_SHORT_CHAIN_PLLS, "Enhanced (short chain) PLL"},
    {PKS_CONSTRAINT_LONG_CHAIN_PLLS, "Enhanced (long chain) PLL"},
    {PKS_CONSTRAINT_FAST_PLLS, "Fast PLL"},
    {PKS_CONSTRAINT_CDR_PLLS, "CDR PLL"},
    {PKS_CONSTRAINT_CARRY_CHAIN, "carry-chain logic cell"},
};

// Prefers the user name, then the MGI name, then the MCF name. Without any of them the caller
// makes up a numbered name.
std::optional<std::string> find_element_name(const DEV_ELEMENT_DESC* element)
{
    if (!element)
        return std::nullopt;
    if (element->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME))
        return element->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME);
    if (element->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_MGI_NAME)) {
        DEBUG_PRINTF("Warning: Using MGI name for the error message");
        return element->get_string_data(DEV_ELEMENT_DESC_STRING_MGI_NAME);
    }
    if (element->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_MCF_NAME)) {
        DEBUG_PRINTF("Warning: Using MCF name for the error message");
        return element->get_string_data(DEV_ELEMENT_DESC_STRING_MCF_NAME);
    }
    return std::nullopt;
}

} // namespace

// An element the device does not describe has capacity 0, so any demand checked against it fails
// unless the element is exempt. Otherwise the extra count is added: 100 and 4 give 104.
int get_element_capacity(DEV_ELEMENT_ENUM element, const DEV_BASIC_INFO* basic_info)
{
    INTERNAL_ASSERT(basic_info != NULL);
    const DEV_ELEMENT_DESC* description = basic_info->get_element_by_enum(element);
    if (!description || !description->is_valid_int_enum(DEV_ELEMENT_DESC_INT_TOTAL_COUNT)) {
        DEBUG_PRINTF("DEV_ELEMENT_%s is undefined or has no total count set", dstr_get_debug_string(element).c_str());
        return 0;
    }
    const int capacity = description->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT) +
                         description->get_int_data(DEV_ELEMENT_DESC_INT_EXTRA_COUNT);
    DEBUG_PRINTF("DEV_ELEMENT_%s capacity = %d", dstr_get_debug_string(element).c_str(), capacity);
    return capacity;
}

const HDB_SECTION* PKS_DEV_SELECTOR_PRIVATE::get_default_logic_options() const
{
    const HDB_SECTION* default_section = m_facade->get_cap_instance()->find_section(ACF_SECTION_DEFAULT_LOGIC_OPTIONS);
    INTERNAL_ASSERT(default_section != 0);
    return default_section;
}

// Off for a family that has no such variable, and also when the option is not set.
bool PKS_DEV_SELECTOR_PRIVATE::is_register_packing_on() const
{
    const ACF_VARIABLE_TYPE_ENUM variable = acf_get_register_packing_variable(m_facade->get_external_family());
    return variable != ACF_VARIABLE_INVALID &&
           HDB_ENUM_OPTION::get_value_or(get_default_logic_options(), variable, ACF_VALUE_OFF) != ACF_VALUE_OFF;
}

// Depends on m_basic_info and m_testing_largest_device, so it must be called again whenever either
// changes. Both branches write the same four logic entries, which keeps the slack of one call from
// leaking into the next.
void PKS_DEV_SELECTOR_PRIVATE::compute_reserves()
{
    const bool packs_registers = is_register_packing_on();
    int pins = 0;
    if (m_testing_largest_device) {
        if (packs_registers)
            DEBUG_PRINTF("Reg. Packing - %d%% LE (FF, LE_COMB) slack allowed for the largest device",
                         k_packed_logic_slack);
        for (const DEV_ELEMENT_ENUM element : {DEV_ELEMENT_LE, DEV_ELEMENT_LCELL_COMB, DEV_ELEMENT_FF})
            m_reserve_percent[element] = packs_registers ? k_packed_logic_slack : 0;
        m_reserve_percent[DEV_ELEMENT_CLE] = 0;
        // Negative because these places can take signals beyond the I/O count; the largest device
        // may use them to the full.
        pins = -get_capacity(DEV_ELEMENT_DEDICATED_INPUT);
        pins -= get_capacity(DEV_ELEMENT_EXTRA_IO);
    } else {
        if (packs_registers)
            DEBUG_PRINTF("Reg. Packing - LE reserve reduced");
        m_reserve_percent[DEV_ELEMENT_LE] = packs_registers ? k_packed_logic_reserve : k_logic_reserve;
        m_reserve_percent[DEV_ELEMENT_LCELL_COMB] = k_combinational_reserve;
        m_reserve_percent[DEV_ELEMENT_FF] = k_logic_reserve;
        m_reserve_percent[DEV_ELEMENT_CLE] = k_logic_reserve;
        pins = count_reserved_pins();
    }

    // One per cent more makes up for the rounding.
    if (const int capacity = get_capacity(DEV_ELEMENT_IO); capacity > 0) {
        // The division drops the fraction towards zero, so the correction moves away from it. With
        // 200 I/Os, 15 reserved pins give 7 + 1 = 8 per cent; on the largest device, -15 gives -7
        // - 1 = -8.
        m_reserve_percent[DEV_ELEMENT_IO] = pins * k_whole / capacity + (m_testing_largest_device ? -1 : 1);
        DEBUG_PRINTF("IO reserve is now %d (or %d percent)", pins, m_reserve_percent[DEV_ELEMENT_IO]);
    }
}

// Dedicated inputs can take signals although they are no I/O pins, so the count may be negative.
int PKS_DEV_SELECTOR_PRIVATE::count_reserved_pins() const
{
    int pins = m_basic_info->get_int_data(DEV_BASIC_INFO_INT_IO_RESERVE);
    DEBUG_PRINTF("IO reserve is modified by the family default, %d", pins);
    if (HDB_BOOL_OPTION::is_on(m_hdb_chip, ACF_ENABLE_VREF_A)) {
        DEBUG_PRINTF("VREFA pin reserved");
        ++pins;
    }
    if (HDB_BOOL_OPTION::is_on(m_hdb_chip, ACF_ENABLE_VREF_B)) {
        DEBUG_PRINTF("VREFB pin reserved");
        ++pins;
    }
    // One condition for both options, so the JTAG pins are counted once even if both are on.
    if (HDB_BOOL_OPTION::is_on(m_hdb_chip, ACF_JTAG_BOUNDARY_SCAN) ||
        HDB_BOOL_OPTION::is_on(m_hdb_chip, ACF_MACROCELL_JTAG_BOUNDARY_SCAN)) {
        DEBUG_PRINTF("JTAG BST pins reserved");
        pins += get_capacity(DEV_ELEMENT_JTAG);
    }
    // A family default of 2, both VREF pins and 4 JTAG pins make 8; with 10 dedicated inputs the
    // result is -2.
    return pins - get_capacity(DEV_ELEMENT_DEDICATED_INPUT);
}

// No entry means no reserve. compute_reserves() writes none for DEV_ELEMENT_NEUTRAL, so
// check_limit() compares the bare numbers.
int PKS_DEV_SELECTOR_PRIVATE::get_reserve_percent(DEV_ELEMENT_ENUM element) const
{
    const auto found = m_reserve_percent.find(element);
    return found == m_reserve_percent.end() ? 0 : found->second;
}

// The reserve is a share of `base`.
bool PKS_DEV_SELECTOR_PRIVATE::check_element_requirement(DEV_ELEMENT_ENUM elem_enum, int required, int available,
                                                         int base, std::string display_name) const
{
    INTERNAL_ASSERT(elem_enum < DEV_ELEMENT_MAX);
    // Nothing needed means nothing to check, even if the device has none and a reserve is set.
    if (required <= 0)
        return true;
    if (std::ranges::count(k_never_required, elem_enum) != 0) {
        DEBUG_PRINTF("%s not required for auto-part selection", dstr_get_debug_string(elem_enum).c_str());
        return true;
    }

    const DEV_ELEMENT_DESC* description = m_basic_info->get_element_by_enum(elem_enum);
    if (display_name.empty())
        display_name = "DEV_ELEMENT_" + (description ? dstr_get_debug_string(elem_enum) : std::to_string(elem_enum));
    // In 64 bits because a percentage times a large capacity can overflow an int: 100 times 30
    // million is already 3 billion.
    const std::int64_t reserved_hundredths = std::int64_t{get_reserve_percent(elem_enum)} * base;
    const int reserved = static_cast<int>(reserved_hundredths / k_whole);
    // An element made from another one is not judged by its own count.
    if (description && description->is_valid_int_enum(DEV_ELEMENT_DESC_INT_BUILDING_BLOCK_ELEMENT)) {
        const auto carrier =
            static_cast<DEV_ELEMENT_ENUM>(description->get_int_data(DEV_ELEMENT_DESC_INT_BUILDING_BLOCK_ELEMENT));
        DEBUG_PRINTF("%s |> Required: %d + Reserved: %d     Use building block element %s  -> skip",
                     display_name.c_str(), required, reserved, dstr_get_debug_string(carrier).c_str());
        return true;
    }

    // Compared in hundredths because the rounded reserve would be too lenient. With 105 available,
    // 95 required and 10 per cent reserved, 1000 is less than 1050, so it is exceeded, although 95
    // + 10 is just 105. With a reserve of -100 per cent, 100 cells satisfy 200 but not 201.
    const bool exceeded = (std::int64_t{available} - required) * k_whole < reserved_hundredths;
    DEBUG_PRINTF("%s |> Required: %d + Reserved: %d     Available: %d   -> %s", display_name.c_str(), required,
                 reserved, available, exceeded ? "exceeded" : "satisfied");
    return !exceeded;
}

// An empty verdict means enough. The shortage carries the plain numbers without the reserve, so a
// message can show fewer needed than available.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_element(DEV_ELEMENT_ENUM element, int required, int available) const
{
    if (check_element_requirement(element, required, available, available))
        return std::nullopt;
    return PKS_SHORTAGE{element, required, available};
}

// For limits that are no element of the device. The check runs under the neutral element, and the
// real cause goes into the shortage so that the error can name it.
PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_limit(const PKS_LIMIT& limit) const
{
    if (check_element_requirement(DEV_ELEMENT_NEUTRAL, limit.needed, limit.available, limit.available,
                                  limit.display_name))
        return std::nullopt;
    return PKS_SHORTAGE{limit.cause, limit.needed, limit.available};
}

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_element_counts() const
{
    for (int kind = DEV_ELEMENT_INVALID + 1; kind < DEV_ELEMENT_NEUTRAL; ++kind) {
        const auto element = static_cast<DEV_ELEMENT_ENUM>(kind);
        // Elements that the design does not use are passed over without asking for their capacity.
        // The first shortage ends the loop.
        if (const int required = m_atom_counter.get_count_of(element); required > 0)
            if (const PKS_VERDICT shortage = check_element(element, required, get_capacity(element)))
                return shortage;
    }
    return std::nullopt;
}

// Runs the checks in the order given and stops at the first shortage, so one call reports at most
// one error. Smaller devices fail quietly, because a larger one may still fit.
bool PKS_DEV_SELECTOR_PRIVATE::passes(std::initializer_list<CHECK> checks) const
{
    INTERNAL_ASSERT(m_netlist != NULL);
    for (const CHECK check : checks) {
        if (const PKS_VERDICT shortage = (this->*check)()) {
            if (m_testing_largest_device)
                report_failed_constraint(*shortage);
            return false;
        }
    }
    return true;
}

bool PKS_DEV_SELECTOR_PRIVATE::passes_numbered(std::span<const NUMBERED_CONSTRAINT> rows, int first, int last,
                                               const char* unknown_format) const
{
    for (int number = first; number <= last; ++number) {
        const auto row = std::ranges::find(rows, number, &NUMBERED_CONSTRAINT::number);
        // A number without a row fails the device, but leaves just a debug line and no error. A
        // range with first above last passes.
        if (row == rows.end()) {
            DEBUG_PRINTF(unknown_format, number);
            return false;
        }
        if (!passes({row->check}))
            return false;
    }
    return true;
}

std::string PKS_DEV_SELECTOR_PRIVATE::name_cause(int cause) const
{
    if (cause <= DEV_ELEMENT_INVALID) {
        DEBUG_PRINTF("Illegal cause index %d", cause);
        INTERNAL_ERROR("Illegal cause_index for report_error!");
    }
    const std::string unnamed = fmt::format("<Unnamed #{}>", cause);
    // Numbers up to DEV_ELEMENT_MAX are elements and are named from the device's own description;
    // larger ones are constraints.
    if (cause <= DEV_ELEMENT_MAX)
        return find_element_name(m_basic_info->get_element_by_enum(static_cast<DEV_ELEMENT_ENUM>(cause)))
            .value_or(unnamed);
    if (k_constraint_names.contains(cause))
        return k_constraint_names.at(cause);
    // These two have messages of their own that do not use the name, so their missing entry is not
    // recorded.
    if (cause != PKS_CONSTRAINT_IO_STANDARDS && cause != PKS_CONSTRAINT_PCI_CLAMP_DIODE) {
        DEBUG_PRINTF("WARNING: name of the failed constraint is not defined!");
        pks_record_selected_device("UNNAMED CONSTRAINT");
    }
    return unnamed;
}

// Reads the family from the device under test, so one must exist, even in silent mode.
void PKS_DEV_SELECTOR_PRIVATE::report_failed_constraint(const PKS_SHORTAGE& shortage) const
{
    const DEV_FAMILY_ENUM family = get_device_under_test().get_basic_info()->get_family_enum();
    INTERNAL_ASSERT(family != DEV_FAMILY_INVALID);
    const std::string name = name_cause(shortage.cause);
    if (m_silent)
        DEBUG_PRINTF("SILENT MODE - no error for %s", name.c_str());
    else if (shortage.cause == PKS_CONSTRAINT_IO_STANDARDS)
        EPKS_PKS_UNAVAILABLE_IO_STANDARD_IN_FAMILY.post(dstr_get_user_string(family));
    else if (shortage.cause == PKS_CONSTRAINT_PCI_CLAMP_DIODE)
        EPKS_PKS_UNAVAILABLE_PCI_IO_IN_FAMILY.post(dstr_get_user_string(family));
    else if (shortage.needed < 1 || shortage.available < 0)
        EPKS_PKS_DEVICE_CAPABILITY_EXCEEDED.post(name);
    else
        EPKS_PKS_DEVICE_CAPABILITY_EXCEEDED_DETAILED.post(name, shortage.needed, shortage.available);
}
