// Copies the project's device-wide assignments to the chip entry.
#include "comp/pks/pks_common.h"
#include "comp/pks/pks_io_standards.h"
#include "comp/pks/pks_main.h"
#include "platform/base/text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/project/hdb_action_point.h"

#include <charconv>

namespace {

using CHIP = CDB_CHIP_DB_ENTRY;

// The options that hold for a family: the chip's own, or else the defaults.
class FAMILY_OPTIONS {
public:
    // Keeps plain pointers to the two sections and owns neither, so the object must not outlive
    // the action point they come from.
    FAMILY_OPTIONS(const HDB_CMP_ACTION_PT_INSTANCE* cap, const HDB_CHIP* chip, DEV_FAMILY_ENUM family)
        : m_chip(chip), m_defaults(cap->find_section(ACF_SECTION_DEFAULT_DEVICE_OPTIONS)), m_family(family)
    {}

    // Each is null when the assignment does not apply to the family or has no option; the fallback's option then
    // serves, where there is a fallback.
    const HDB_BOOL_OPTION* get_family_bool_option(ACF_VARIABLE_TYPE_ENUM variable,
                                                  ACF_VARIABLE_TYPE_ENUM fallback = ACF_VARIABLE_INVALID) const
    {
        return find<HDB_BOOL_OPTION>(variable, fallback);
    }
    const HDB_ENUM_OPTION* get_family_enum_option(ACF_VARIABLE_TYPE_ENUM variable,
                                                  ACF_VARIABLE_TYPE_ENUM fallback = ACF_VARIABLE_INVALID) const
    {
        return find<HDB_ENUM_OPTION>(variable, fallback);
    }
    const HDB_STRING_OPTION* get_family_string_option(ACF_VARIABLE_TYPE_ENUM variable) const
    {
        return find<HDB_STRING_OPTION>(variable, ACF_VARIABLE_INVALID);
    }
    const HDB_INT_OPTION* get_family_int_option(ACF_VARIABLE_TYPE_ENUM variable) const
    {
        return find<HDB_INT_OPTION>(variable, ACF_VARIABLE_INVALID);
    }

    // Unset and off give the same answer. Where the difference matters, as in init_nceo, the
    // option itself has to be fetched.
    bool is_on(ACF_VARIABLE_TYPE_ENUM variable, ACF_VARIABLE_TYPE_ENUM fallback = ACF_VARIABLE_INVALID) const
    {
        const HDB_BOOL_OPTION* option = get_family_bool_option(variable, fallback);
        return option && option->get_value();
    }

private:
    // That of the first variable which has one. ACF_VARIABLE_INVALID has none.
    template <class OPTION>
    const OPTION* find(ACF_VARIABLE_TYPE_ENUM variable, ACF_VARIABLE_TYPE_ENUM fallback) const
    {
        // The variable is the outer loop and the place the inner one, so the wanted variable's
        // default wins over a fallback that is set on the chip. With ACF_CRC_ERROR_CHECKING off in
        // the defaults and ACF_CRC_ERROR_PIN on for the chip, the CRC error flag is off. Swapping
        // the loops would turn it on.
        for (const ACF_VARIABLE_TYPE_ENUM wanted : {variable, fallback}) {
            // This skip lets callers without a fallback share the loop. It also makes an invalid
            // variable from the facade read as an unset option.
            if (wanted == ACF_VARIABLE_INVALID || !acf_variable_includes_family(wanted, m_family))
                continue;
            // The option found must be of the type that the getter names. The cast is to a
            // reference, so a mismatch throws std::bad_cast instead of giving a null that would
            // pass for an unset option.
            for (const HDB_OPTION_INTERFACE* place : {m_chip, m_defaults})
                if (const HDB_OPTION* option = HDB_OPTION::get_option(place, wanted))
                    return &dynamic_cast<const OPTION&>(*option);
        }
        return nullptr;
    }

    const HDB_SECTION* m_chip;
    const HDB_SECTION* m_defaults;
    DEV_FAMILY_ENUM m_family;
};

// From the values of an assignment to those of the chip entry.
struct VALUE_MAP {
    const char* error; // for any other value
    // Several assignment values may share one chip value, since the lookup goes only from left to
    // right. The right side is a plain int so that one type serves all the chip's enumerations;
    // the callers cast it back.
    std::vector<std::pair<ACF_ENUM_VALUE_ENUM, int>> values;

    // Unlike the operator of std::map, this one never adds an entry: a value without a row is an
    // internal error. A new assignment value therefore needs its row here before a project can use
    // it.
    int operator[](ACF_ENUM_VALUE_ENUM value) const
    {
        const auto found = std::ranges::find(values, value, &std::pair<ACF_ENUM_VALUE_ENUM, int>::first);
        INTERNAL_ASSERT_TEXT(found != values.end(), error);
        return found->second;
    }
};

// Off and regular I/O both leave the pin unreserved, and a programming pin gets the same mode as
// an output that drives ground. One table serves all the reserved pins, so a value that a
// particular pin must refuse has to be caught by the caller, as init_nceo does.
const VALUE_MAP k_reserved_modes{"Bad reserved mode",
                                 {{ACF_VALUE_OFF, CHIP::NOT_RESERVED},
                                  {ACF_VALUE_REGULAR_IO, CHIP::NOT_RESERVED},
                                  {ACF_VALUE_INPUT_TRI_STATED, CHIP::RESERVED_AS_INPUT_TRI_STATED},
                                  {ACF_VALUE_OUTPUT_GROUND, CHIP::RESERVED_AS_OUTPUT_DRIVING_GROUND},
                                  {ACF_VALUE_PROGRAMMING_PIN, CHIP::RESERVED_AS_OUTPUT_DRIVING_GROUND},
                                  {ACF_VALUE_OUTPUT_UNSPECIFIED, CHIP::RESERVED_AS_OUTPUT_DRIVING_UNSPECIFIED},
                                  {ACF_VALUE_OUTPUT_SIGNAL, CHIP::RESERVED_AS_OUTPUT_DRIVING_UNSPECIFIED},
                                  {ACF_VALUE_INPUT_BUS_HOLD, CHIP::RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD},
                                  {ACF_VALUE_INPUT_WEAK_PULL_UP, CHIP::RESERVED_AS_INPUT_TRI_STATED_WITH_WEAK_PULL_UP},
                                  {ACF_VALUE_COMPILER_CONFIGURED, CHIP::RESERVED_BY_COMPILER}}};

const VALUE_MAP k_programming_modes{
    "Bad programming mode",
    {{ACF_VALUE_INTERNAL_CONFIGURATION, CDB_PROGRAMMING_INTERNAL},
     {ACF_VALUE_PASSIVE_SERIAL, CDB_PROGRAMMING_PASSIVE_SERIAL},
     {ACF_VALUE_ACTIVE_SERIAL_X1, CDB_PROGRAMMING_ACTIVE_SERIAL_X1},
     {ACF_VALUE_ACTIVE_SERIAL_X4, CDB_PROGRAMMING_ACTIVE_SERIAL_X4},
     {ACF_VALUE_ACTIVE_SERIAL, CDB_PROGRAMMING_ACTIVE_SERIAL},
     {ACF_VALUE_FAST_PASSIVE_PARALLEL, CDB_PROGRAMMING_FAST_PASSIVE_PARALLEL},
     {ACF_VALUE_PASSIVE_PARALLEL_X8, CDB_PROGRAMMING_PASSIVE_PARALLEL_X8},
     {ACF_VALUE_PASSIVE_PARALLEL_X16, CDB_PROGRAMMING_PASSIVE_PARALLEL_X16},
     {ACF_VALUE_PASSIVE_PARALLEL_X32, CDB_PROGRAMMING_PASSIVE_PARALLEL_X32},
     {ACF_VALUE_PASSIVE_PARALLEL_ASYNCHRONOUS, CDB_PROGRAMMING_PASSIVE_PARALLEL_ASYNCHRONOUS},
     {ACF_VALUE_PASSIVE_PARALLEL_SYNCHRONOUS, CDB_PROGRAMMING_PASSIVE_PARALLEL_SYNCHRONOUS},
     {ACF_VALUE_ACTIVE_PARALLEL, CDB_PROGRAMMING_ACTIVE_PARALLEL}}};

// A missing option leaves the pin a regular I/O.
CDB_CHIP_DB_ENTRY::RESERVED_MODE to_reserved_mode(const HDB_ENUM_OPTION* option)
{
    // The null test has to come first, since the table is asked with the option's value and has no
    // row for a missing option.
    return option ? static_cast<CHIP::RESERVED_MODE>(k_reserved_modes[option->get_value()]) : CHIP::NOT_RESERVED;
}

const VALUE_MAP k_update_modes{"Bad UPDATE mode",
                               {{ACF_VALUE_STANDARD_UPDATE, CHIP::UPDATE_STANDARD},
                                {ACF_VALUE_REMOTE_UPDATE, CHIP::UPDATE_REMOTE},
                                {ACF_VALUE_LOCAL_UPDATE, CHIP::UPDATE_LOCAL}}};

// A missing option is the standard update.
CDB_CHIP_DB_ENTRY::UPDATE_MODE to_update_mode(const HDB_ENUM_OPTION* option)
{
    return option ? static_cast<CHIP::UPDATE_MODE>(k_update_modes[option->get_value()]) : CHIP::UPDATE_STANDARD;
}

// The 12 MHz assignment selects the chip's 12.5 MHz clock; the other rows carry the same figure on
// both sides.
const VALUE_MAP k_active_serial_clocks{"Bad Active Serial Clock Source",
                                       {{ACF_VALUE_SERIAL_USER_CLOCK, CHIP::AS_CLOCK_USER},
                                        {ACF_VALUE_SERIAL_12_MHZ, CHIP::AS_CLOCK_12_5_MHZ},
                                        {ACF_VALUE_SERIAL_20_MHZ, CHIP::AS_CLOCK_20_MHZ},
                                        {ACF_VALUE_SERIAL_25_MHZ, CHIP::AS_CLOCK_25_MHZ},
                                        {ACF_VALUE_SERIAL_40_MHZ, CHIP::AS_CLOCK_40_MHZ},
                                        {ACF_VALUE_SERIAL_50_MHZ, CHIP::AS_CLOCK_50_MHZ},
                                        {ACF_VALUE_SERIAL_100_MHZ, CHIP::AS_CLOCK_100_MHZ}}};

const VALUE_MAP k_initialization_clocks{"Bad Initialization Clock Source",
                                        {{ACF_VALUE_INIT_OSCILLATOR, CHIP::INIT_INTERNAL_OSCILLATOR},
                                         {ACF_VALUE_INIT_USER_CLOCK, CHIP::INIT_CLKUSR},
                                         {ACF_VALUE_INIT_DCLK, CHIP::INIT_DCLK}}};

const VALUE_MAP k_cvp_modes{"Unknown CVP mode",
                            {{ACF_VALUE_OFF, CHIP::CVP_OFF},
                             {ACF_VALUE_CVP_INITIALIZATION, CHIP::CVP_CORE_INITIALIZATION},
                             {ACF_VALUE_CVP_UPDATE, CHIP::CVP_CORE_UPDATE}}};

// A flag is off unless its option is on.
struct FLAG_ROW {
    ACF_VARIABLE_TYPE_ENUM variable;
    // The setter must take a bool and return nothing to fit this type. A call through the pointer
    // passes the value explicitly, whatever default argument the setter may have.
    void (CHIP::*set)(bool);
    ACF_VARIABLE_TYPE_ENUM fallback = ACF_VARIABLE_INVALID;
};

// Each row is written on every run, so a flag that was on before is cleared when its option is off
// or missing. Only the CRC error row has a fallback, which is read when the first variable has no
// usable option.
constexpr FLAG_ROW k_flags[] = {
    {ACF_USER_START_UP_CLOCK, &CHIP::set_user_start_up_clock},
    {ACF_AUTO_RESTART, &CHIP::set_auto_restart},
    {ACF_RELEASE_CLEARS_FIRST, &CHIP::set_release_clears_first},
    {ACF_DEVICE_WIDE_CLEAR, &CHIP::set_dev_clr},
    {ACF_DEVICE_WIDE_OUTPUT_ENABLE, &CHIP::set_dev_oe},
    {ACF_INIT_DONE_OUTPUT, &CHIP::set_init_done},
    {ACF_PR_PINS, &CHIP::set_pr_pins},
    {ACF_TRI_STATE_SPI_PINS, &CHIP::set_tri_state_spi_pins},
    {ACF_CVP_CONFDONE, &CHIP::set_cvp_confdone},
    {ACF_CVP_CONFDONE_OPEN_DRAIN, &CHIP::set_cvp_confdone_open_drain},
    {ACF_INIT_DONE_OPEN_DRAIN, &CHIP::set_init_done_open_drain},
    {ACF_PR_ERROR_OPEN_DRAIN, &CHIP::set_pr_error_open_drain},
    {ACF_PR_READY_OPEN_DRAIN, &CHIP::set_pr_ready_open_drain},
    {ACF_PR_DONE_OPEN_DRAIN, &CHIP::set_pr_done_open_drain},
    {ACF_PR_PINS_OPEN_DRAIN, &CHIP::set_pr_pins_open_drain},
    {ACF_NCEO_OPEN_DRAIN, &CHIP::set_nceo_open_drain},
    {ACF_CRC_ERROR_CHECKING, &CHIP::set_crc_error, ACF_CRC_ERROR_PIN},
    {ACF_CRC_ERROR_OPEN_DRAIN, &CHIP::set_crc_error_open_drain},
    {ACF_INTERNAL_SCRUBBING, &CHIP::set_internal_scrubbing},
    {ACF_PLL_LOCK_OUTPUT, &CHIP::set_pll_lock},
    {ACF_ENABLE_VREF_A, &CHIP::set_enable_vref_a},
    {ACF_ENABLE_VREF_B, &CHIP::set_enable_vref_b},
    {ACF_ENFORCE_CONFIGURATION_VCCIO, &CHIP::set_enforce_configuration_vccio},
};

// A mode stays as it is unless its option is set.
struct MODE_ROW {
    // MODE is deduced from the setter, and the lambda casts the map's int back to it. That hides
    // the enumeration, so rows with different modes fit in one vector. The price is that the
    // compiler cannot tell whether the map belongs to the setter: a wrong pair compiles and sets a
    // wrong mode.
    template <class MODE>
    MODE_ROW(ACF_VARIABLE_TYPE_ENUM variable, const VALUE_MAP& map, void (CHIP::*setter)(MODE))
        : variable(variable), map(&map),
          set([setter](CHIP* chip, int mode) { (chip->*setter)(static_cast<MODE>(mode)); })
    {}

    void apply(CHIP* chip, const FAMILY_OPTIONS& options) const
    {
        // The map is asked only when there is an option, so an unset assignment cannot trigger the
        // map's internal error.
        if (const HDB_ENUM_OPTION* option = options.get_family_enum_option(variable))
            set(chip, (*map)[option->get_value()]);
    }

    ACF_VARIABLE_TYPE_ENUM variable;
    // Points at one of the constant maps above, which live until the program ends. A row made from
    // a temporary map would be left with a dangling pointer.
    const VALUE_MAP* map;
    std::function<void(CHIP*, int)> set;
};

// Built on each call because the variable for the unused pins depends on the family. No two rows
// share a setter, so their order does not matter.
std::vector<MODE_ROW> list_modes(DEV_FAMILY_ENUM family)
{
    return {
        {ACF_RESERVE_NWS, k_reserved_modes, &CHIP::set_nws_reserved_mode},
        {ACF_RESERVE_RDYNBUSY, k_reserved_modes, &CHIP::set_rdynbusy_reserved_mode},
        {acf_get_reserve_all_unused_pins_variable(family), k_reserved_modes, &CHIP::set_unused_pins_reserved_mode},
        {ACF_RESERVE_DATA0, k_reserved_modes, &CHIP::set_data0_reserved_mode},
        {ACF_RESERVE_DATA1, k_reserved_modes, &CHIP::set_data1_reserved_mode},
        {ACF_RESERVE_DATA7_TO_1, k_reserved_modes, &CHIP::set_data7to1_reserved_mode},
        {ACF_RESERVE_DATA7_TO_2, k_reserved_modes, &CHIP::set_data7to2_reserved_mode},
        {ACF_RESERVE_DATA7_TO_5, k_reserved_modes, &CHIP::set_data7to5_reserved_mode},
        {ACF_RESERVE_DATA15_TO_8, k_reserved_modes, &CHIP::set_data15to8_reserved_mode},
        {ACF_RESERVE_DATA31_TO_16, k_reserved_modes, &CHIP::set_data31to16_reserved_mode},
        {ACF_RESERVE_FLASH_NCE, k_reserved_modes, &CHIP::set_flash_nce_reserved_mode},
        {ACF_RESERVE_OTHER_APF_PINS, k_reserved_modes, &CHIP::set_other_apf_reserved_mode},
        {ACF_RESERVE_DCLK, k_reserved_modes, &CHIP::set_dclk_reserved_mode},
        {ACF_RESERVE_SDO, k_reserved_modes, &CHIP::set_sdo_reserved_mode},
        {ACF_ACTIVE_SERIAL_CLOCK, k_active_serial_clocks, &CHIP::set_active_serial_clock},
        {ACF_INITIALIZATION_CLOCK, k_initialization_clocks, &CHIP::set_initialization_clock},
        {ACF_CVP_MODE, k_cvp_modes, &CHIP::set_cvp_mode},
    };
}

// Apart from list_modes because the facade supplies the variable. An invalid one finds no option,
// and the mode stays as it is.
void init_programming_mode(CHIP* chip, const FAMILY_OPTIONS& options, ACF_VARIABLE_TYPE_ENUM variable)
{
    MODE_ROW(variable, k_programming_modes, &CHIP::set_programming_mode).apply(chip, options);
}

void init_configuration_vccio(CHIP* chip, const FAMILY_OPTIONS& options)
{
    // Automatic is set first, so a missing option and an unknown voltage both end there. The
    // unknown one also gets a warning, which gives Auto as the value in use.
    chip->set_configuration_vccio_level(DEV_VOLTAGE_AUTO);
    const HDB_STRING_OPTION* option = options.get_family_string_option(ACF_CONFIGURATION_VCCIO_LEVEL);
    if (option && dstr_exists_dev_voltage_enum_by_string(option->get_value()))
        chip->set_configuration_vccio_level(dstr_get_dev_voltage_enum_by_string(option->get_value()));
    else if (option)
        WPKS_PKS_ILLEGAL_CSF_SETTING.post(option->get_value(), "Auto");
}

// Takes an optional 0x and then hexadecimal digits up to the end of the text, with a value that
// fits in 32 bits. "0x1F" gives 31; "1G", "0x" alone and "100000000" give nothing.
std::optional<std::uint32_t> parse_hexadecimal(std::string_view text)
{
    constexpr int radix = 16;
    text = gen_trim(text);
    // std::from_chars does not know the prefix, even in base 16: it would read the 0 and stop at
    // the x, and the whole text would be refused.
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
    // Both tests are needed. The error covers a text without digits and a value that is too large,
    // while the end pointer reveals characters left over after a valid number.
    return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

void init_jtag(CHIP* chip, const FAMILY_OPTIONS& options, const CMP_FACADE* facade)
{
    // A variable of zero means that there is no such assignment, and the chip's setting is left
    // alone. Where there is one, an unset option turns the support off.
    if (const ACF_VARIABLE_TYPE_ENUM boundary_scan = facade->get_jtag_bst_support_variable())
        chip->set_jtag_bst_support(options.is_on(boundary_scan));

    const HDB_STRING_OPTION* user_code = options.get_family_string_option(facade->get_jtag_user_code_variable());
    if (!user_code)
        return;
    // A text that does not parse leaves the chip's present code in place, and the warning shows
    // that code in upper-case hexadecimal, such as FF for 255.
    if (const std::optional<std::uint32_t> code = parse_hexadecimal(user_code->get_value()))
        chip->set_jtag_code(*code);
    else
        WPKS_PKS_ILLEGAL_CSF_SETTING.post(user_code->get_value(), fmt::format("{:X}", chip->get_jtag_code()));
}

// A remote or local update falls back on the factory image after an error, which takes a restart.
void init_update_mode(CHIP* chip, const FAMILY_OPTIONS& options)
{
    const HDB_ENUM_OPTION* option = options.get_family_enum_option(ACF_UPDATE_MODE, ACF_UPDATE_MODE_FALLBACK);
    if (!option)
        return;
    chip->set_update_mode(to_update_mode(option));
    // The restart flag must already hold the project's value here. If the flags were written
    // later, they would undo the restart that is forced below. A remote update with
    // ACF_AUTO_RESTART off ends with the restart on and an information message.
    if (chip->get_update_mode() != CHIP::UPDATE_STANDARD && !chip->is_auto_restart()) {
        IPKS_SET_AUTO_RESTART_ON_WHEN_UPDATE_MODE_IS_REMOTE_OR_LOCAL.post();
        chip->set_auto_restart();
    }
}

void init_nceo(CHIP* chip, const FAMILY_OPTIONS& options)
{
    const HDB_ENUM_OPTION* option = options.get_family_enum_option(ACF_RESERVE_NCEO, ACF_RESERVE_NCEO_FALLBACK);
    // The shared table has a row for a tri-stated input, so this pin has to refuse it before the
    // lookup.
    INTERNAL_ASSERT_TEXT(!option || option->get_value() != ACF_VALUE_INPUT_TRI_STATED, "Bad reserved mode for nCEO");
    chip->set_nceo_reserved_mode(to_reserved_mode(option));
    // When this option is set it has the last word in both directions: on makes the pin drive
    // ground, and off leaves it unreserved even if the reserve option asked for a programming pin.
    // When it is unset, the mode from the reserve option stands.
    if (const HDB_BOOL_OPTION* output = options.get_family_bool_option(ACF_ENABLE_NCEO_OUTPUT))
        chip->set_nceo_reserved_mode(output->get_value() ? CHIP::RESERVED_AS_OUTPUT_DRIVING_GROUND
                                                         : CHIP::NOT_RESERVED);
}

} // namespace

// The facade's families have separate roles: the external one selects which assignments apply, the
// internal one goes with the default I/O standard, and the base one decides whether bank voltages
// are set. The steps are not freely interchangeable, since some write a setting that an earlier
// one has written or read.
void PKS_ROOT::init_device_options(CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    INTERNAL_ASSERT(m_facade != NULL);
    const HDB_CHIP* chip_options = cap->get_chip();
    const DEV_FAMILY_ENUM family = m_facade->get_external_family();
    const FAMILY_OPTIONS options(cap, chip_options, family);

    // Runs before init_update_mode, which reads the restart flag and may turn it on.
    for (const FLAG_ROW& flag : k_flags)
        (chip->*flag.set)(options.is_on(flag.variable, flag.fallback));
    if (const HDB_INT_OPTION* divisor = options.get_family_int_option(ACF_CRC_CLOCK_DIVISOR))
        chip->set_crc_clock_divisor(divisor->get_value());
    init_configuration_vccio(chip, options);

    init_programming_mode(chip, options, m_facade->get_programming_mode_variable());
    for (const MODE_ROW& mode : list_modes(family))
        mode.apply(chip, options);
    // Has to follow the modes, because the ACF_RESERVE_SDO row writes the same setting. With the
    // switch on, the pin ends as a tri-stated input whatever the project says.
    if (cfg_is_on("pks_enable_spi_programming"))
        chip->set_sdo_reserved_mode(CHIP::RESERVED_AS_INPUT_TRI_STATED);
    init_jtag(chip, options, m_facade);
    init_update_mode(chip, options);
    init_nceo(chip, options);

    // This assignment is looked up on the chip alone, without the defaults or the family test of
    // FAMILY_OPTIONS. If the facade has no variable for it, null is passed on instead of an
    // option.
    const ACF_VARIABLE_TYPE_ENUM default_standard = m_facade->get_default_io_standard_variable();
    init_default_io_standard(chip, m_facade->get_internal_family(),
                             default_standard ? HDB_STRING_OPTION::get_string_option(chip_options, default_standard)
                                              : nullptr);
    if (m_facade->get_base_family() == DEV_FAMILY_TOLLAN)
        init_chip_bank_voltages(chip, chip_options);
}
