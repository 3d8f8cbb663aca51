// The small options of an Obrel V or Pendrow V I/O register block: which stages exist, the inversions and enables of
// its clocks, its bypasses, and the control of its delay chains.
#include "comp/asmio/midrange_registers/asmio_midrange.h"
#include "comp/asmio/registers/asmio_registers.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_pad_info.h"

namespace {

// Works out the option settings of an I/O register block, mostly through one small function for a
// related set of arch group types. Each function takes a site, tests its atom's usage or kind, and
// answers with a value, or with an empty setting when the atom has no say. Where a function serves
// several types it picks the case by site.type(), so its cases have to match the types listed for
// it in k_writers at the end. Settings that need a fact fixed at construction, or the index of
// another block, are classes instead of functions.
constexpr uint16_t k_delay_controls = 5;

// A false condition gives an empty setting, not 0, so callers can state a 1 but cannot state a 0
// through this.
ASMIO_SETTING set_if(bool condition)
{
    return condition ? ASMIO_SETTING(1) : std::nullopt;
}

// Unlike set_if, this keeps false as an explicit 0; an empty value alone stays empty.
ASMIO_SETTING as_setting(std::optional<bool> value)
{
    return value ? ASMIO_SETTING(*value) : std::nullopt;
}

bool is_input_stage(ASMIO_IO_USAGE_ENUM usage)
{
    return asmio_is_one_of(usage, {ASMIO_IN_FF, ASMIO_DDIO_IN, ASMIO_IR_FIFO_USERDES});
}

bool is_half_rate_stage(ASMIO_IO_USAGE_ENUM usage)
{
    return asmio_is_one_of(usage, {ASMIO_DDIO_OUT_HR_OE, ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI});
}

// The die must know what the atom's place implements.
void check_place(const CDB_ATOM_NODE* atom)
{
    asmio_get_phys_impl(atom);
}

// The three types differ in how they say no. An atom that is no input stage gives an empty setting
// for the input register, while a half-rate atom whose DB_OE_DATA_IN is undriven gives an explicit
// 0 for the half-rate type.
ASMIO_SETTING tell_stage_exists(const ASMIO_SITE& site)
{
    // Runs before the usage is looked at, so it also covers atoms that end up with an empty
    // setting.
    check_place(site.atom);
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    switch (site.type()) {
    case ASMDB_AT_IO_INPUT_REGISTER_EXISTS: return set_if(is_input_stage(usage));
    case ASMDB_AT_IO_OE_HALF_RATE_EXISTS:
        return is_half_rate_stage(usage) ? ASMIO_SETTING(asmio_is_driven(site.atom, DB_OE_DATA_IN)) : std::nullopt;
    case ASMDB_AT_IO_READ_CLOCK_SELECT_EXISTS:
        return usage == ASMIO_READ_FIFO_READ_CLOCK_SELECT
                   ? ASMIO_SETTING(asmio_is_driven(site.atom, DB_READ_CLOCK_SELECT))
                   : std::nullopt;
    default: INTERNAL_ERROR("unknown arch_type for MIO_DQS_EXISTS_ATOM archgroup");
    }
}

// The input whose inversion the arch group holds, for an atom that has it.
std::optional<DB_INPUT_PORT_TYPE> find_inverted_input(const ASMIO_SITE& site)
{
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    switch (site.type()) {
    case ASMDB_AT_IO_INPUT_CLOCK_INVERT:
        // Plain and double-rate input registers have their inversion on DB_CLOCK. The FIFO has two
        // clocks, so its LVDS clock answers for this type and its read clock for the next one.
        if (usage == ASMIO_IN_FF || usage == ASMIO_DDIO_IN)
            return DB_CLOCK;
        return usage == ASMIO_IR_FIFO_USERDES ? std::optional(DB_IR_FIFO_LVDS_CLOCK) : std::nullopt;
    case ASMDB_AT_IO_IR_FIFO_READ_CLOCK_INVERT:
        return usage == ASMIO_IR_FIFO_USERDES ? std::optional(DB_IR_FIFO_READ_CLOCK) : std::nullopt;
    default: INTERNAL_ERROR("don't know how to process this archgroup in get_obrelv_dqs_input_port_status");
    }
}

ASMIO_SETTING invert_input(const ASMIO_SITE& site)
{
    const std::optional<DB_INPUT_PORT_TYPE> input_port = find_inverted_input(site);
    if (!input_port)
        return std::nullopt;
    // The usage already implies the port, so an atom without it is an internal error and not a
    // case for an empty setting.
    INTERNAL_ASSERT_TEXT(site.atom->implements(*input_port), "atom->implements(input_port)");
    // An inversion that comes back empty is passed on as empty, and is not turned into "not
    // inverted".
    return as_setting(asmio_get_inversion(site.atom, *input_port));
}

// Whether a double-rate register of that usage is the atom, and recorded for its I/O.
bool is_recorded_as(const ASMIO_SITE& site, std::initializer_list<ASMIO_IO_USAGE_ENUM> usages)
{
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    return asmio_is_one_of(usage, usages) && site.has(usage);
}

ASMIO_SETTING enable_double_rate_clock(const ASMIO_SITE& site)
{
    // The usage alone decides here; invert_double_rate_clock also requires the register to be
    // recorded for its I/O.
    return set_if(asmio_is_one_of(site.usage(), {ASMIO_OUT_2X_FF, ASMIO_OE_2X_FF}));
}

ASMIO_SETTING invert_double_rate_clock(const ASMIO_SITE& site)
{
    if (!is_recorded_as(site, {ASMIO_OUT_2X_FF, ASMIO_OE_2X_FF}))
        return std::nullopt;
    return as_setting(asmio_get_inversion(site.atom, DB_CLOCK));
}

ASMIO_SETTING bypass_half_rate(const ASMIO_SITE& site)
{
    if (!is_recorded_as(site, {ASMIO_DDIO_OUT_HR_OE, ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI}))
        return std::nullopt;
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(DB_OE_DATA_IN);
    // The connection test comes first so that is_vcc is asked of a connected terminal. An
    // unconnected one gives 1.
    return cdb_is_connected(iterm) && iterm->is_vcc() ? 0 : 1;
}

// These numbers are returned as the setting itself, so changing them changes what is written for
// the clock select.
enum HALF_RATE_CLOCK : uint32_t { HALF_RATE_CLOCK_CORE = 0, HALF_RATE_CLOCK_PHY = 1 };

// Both half-rate clocks come from one source; a phase select or a PHY clock buffer is the PHY's.
ASMIO_SETTING select_half_rate_clock(const ASMIO_SITE& site)
{
    if (!is_recorded_as(site, {ASMIO_DDIO_OUT_HR_OE, ASMIO_DDIO_OUT_HR_LO, ASMIO_DDIO_OUT_HR_HI}))
        return std::nullopt;
    // An undriven high clock settles on the core clock at once, and the low clock is then not
    // examined.
    if (!asmio_is_driven(site.atom, DB_CLOCK_HIGH))
        return HALF_RATE_CLOCK_CORE;
    const CDB_ATOM_ITERM* iterm_lo = site.atom->get_input_term_by_type(DB_CLOCK_LOW);
    // Once the high clock is driven, the low clock has to carry a real signal too, because its
    // source is compared below.
    INTERNAL_ASSERT(cdb_is_connected(iterm_lo) && !iterm_lo->is_vcc_or_gnd());
    const CDB_ATOM_NODE* source_atom_hi = site.atom->get_source_node(DB_CLOCK_HIGH);
    const CDB_ATOM_NODE* source_atom_lo = iterm_lo->get_source_node();
    // There is one select for both clocks, so two different sources could not be expressed by it.
    INTERNAL_ASSERT(source_atom_hi == source_atom_lo);
    return source_atom_hi->is_clk_phase_select() || source_atom_hi->is_phy_clkbuf() ? HALF_RATE_CLOCK_PHY
                                                                                    : HALF_RATE_CLOCK_CORE;
}

// The FIFO answers by whether its bit slip input is connected. For the input registers, an
// unconnected enable gives 0, one tied to VCC on a port that floats high gives an empty setting,
// and the rest give 1, including VCC on a port that does not float high.
ASMIO_SETTING use_clock_enable(const ASMIO_SITE& site)
{
    const ASMIO_IO_USAGE_ENUM usage = site.usage();
    if (usage == ASMIO_IR_FIFO_USERDES)
        return asmio_is_connected(site.atom, DB_FIFO_BIT_SLIP);
    if (usage != ASMIO_IN_FF && usage != ASMIO_DDIO_IN)
        return std::nullopt;
    const CDB_ATOM_ITERM* enable = site.atom->get_input_term_by_type(DB_CLOCK_ENABLE);
    if (!cdb_is_connected(enable))
        return 0;
    // An enable tied to the level at which it floats is as good as none, and keeps the default.
    if (enable->is_vcc() && site.atom->floats_high(DB_CLOCK_ENABLE))
        return std::nullopt;
    return 1;
}

ASMIO_SETTING save_delay_chain_power(const ASMIO_SITE& site)
{
    // A delay chain gives 1 when none of the three delay usages is recorded for its I/O. One
    // recorded usage is enough to leave the setting empty.
    return set_if(site.atom->is_delay_chain() &&
                  !site.has_any({ASMIO_T1_DELAY, ASMIO_T9_DELAY_OUT, ASMIO_T9_DELAY_OE}));
}

// A delay chain under dynamic control takes all five control bits from the I/O's configuration block.
struct DYNAMIC_CHAIN {
    ASMDB_ARCH_GROUP_TYPE type;
    ASMIO_IO_USAGE_ENUM usage;
    // The output port named in the driver rule for the chain's control inputs.
    DB_OUTPUT_PORT_TYPE source;
};

// enable_dynamic_control finds its row by arch group type, so a type added to its entry in
// k_writers needs a row here as well.
constexpr DYNAMIC_CHAIN k_dynamic_chains[] = {
    {ASMDB_AT_IO_T1_IPSC_CONTROL, ASMIO_T1_DELAY, DB_T1_DELAY_SETTING},
    {ASMDB_AT_IO_T9_OUT_IPSC_CONTROL, ASMIO_T9_DELAY_OUT, DB_T9_OUT_DELAY_SETTING},
    {ASMDB_AT_IO_T9_OE_IPSC_CONTROL, ASMIO_T9_DELAY_OE, DB_T9_OE_DELAY_SETTING},
};

// The same function serves three types, and a chain answers for its own: a T1 chain gives 1 for
// the T1 type and an empty setting for both T9 types.
ASMIO_SETTING enable_dynamic_control(const ASMIO_SITE& site)
{
    if (!site.atom->is_delay_chain())
        return std::nullopt;
    const auto chain = std::ranges::find(k_dynamic_chains, site.type(), &DYNAMIC_CHAIN::type);
    // Has to come before chain is dereferenced, since a failed search yields the end of the table.
    INTERNAL_ASSERT_TEXT(chain != std::end(k_dynamic_chains),
                         "Unsupported Dynamic Delay Chain in IO register detected.");
    if (site.usage() != chain->usage)
        return std::nullopt;
    INTERNAL_ASSERT_TEXT(site.has(chain->usage), "set_bit");
    const ASMIO_DRIVER_RULE rule{
        {chain->source}, "port_type == dynamic_src_type", CDB_KIND_IO_CONFIG, "io_config->is_io_config()", nullptr};
    // Checks the k_delay_controls inputs of DB_DELAY_CTRL_IN against the rule before control is
    // reported as on. There is no path that returns 0.
    asmio_check_drivers(site.atom, DB_DELAY_CTRL_IN, k_delay_controls, rule,
                        "cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
    return 1;
}

// The values come from the I/O pad atom and not from the delay chains, so chain atoms leave these
// settings empty. The number read is handed on unchanged.
ASMIO_SETTING copy_deskew(const ASMIO_SITE& site)
{
    if (!site.atom->is_io_pad())
        return std::nullopt;
    constexpr std::pair<ASMDB_ARCH_GROUP_TYPE, CGA_UINT_DATA_ENUM> k_deskews[] = {
        {ASMDB_AT_IO_T1_DESKEW, CGA_UINT_T1_DELAY_CHAIN},
        {ASMDB_AT_IO_T9_OUT_DESKEW, CGA_UINT_T9_DELAY_CHAIN},
        {ASMDB_AT_IO_T9_OE_DESKEW, CGA_UINT_T9_OE_DELAY_CHAIN},
    };
    const auto deskew =
        std::ranges::find(k_deskews, site.type(), &std::pair<ASMDB_ARCH_GROUP_TYPE, CGA_UINT_DATA_ENUM>::first);
    INTERNAL_ASSERT_TEXT(deskew != std::end(k_deskews), "Unknown delay chain arch group detected.");
    return asmio_read(site.atom, deskew->second, "Illegal io pad atom");
}

// Obrel V bypasses the serial registers for a DPA channel that does not use them.
class ASMIO_MIO_RB_IREG_T1T3_BYPASS : public ASMIO_GATED<ASMIO_WRITER> {
public:
    ASMIO_MIO_RB_IREG_T1T3_BYPASS(const ASMDB_ARCH_GROUP_BASE* group, bool is_user_family_8)
        : ASMIO_GATED<ASMIO_WRITER>(group), m_user_family_8(is_user_family_8)
    {}

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        // The driven test guards the next statement, which follows the clock terminal to its
        // source without a null check.
        if (!site.atom->is_ir_fifo_userdes() || !asmio_is_driven(site.atom, DB_IR_FIFO_LVDS_CLOCK) || !m_user_family_8)
            return std::nullopt;
        const CDB_ATOM_OTERM* oterm = site.atom->get_input_term_by_type(DB_IR_FIFO_LVDS_CLOCK)->get_source();
        INTERNAL_ASSERT(oterm != NULL);
        const CDB_ATOM_NODE* dpa = oterm->get_my_node();
        // A FIFO clocked by something other than a DPA atom has no such path to report on.
        if (!dpa->is_serdes_dpa())
            return std::nullopt;
        // A DPA that does use the path gives an empty setting, not 0.
        return set_if(!asmio_read(dpa, CGA_BOOL_SERDES_USES_IREG_T1T3_PATH, "Illegal serdes dpa atom"));
    }

    bool m_user_family_8;
};

// The inversion is decided once, at construction, and then applied to each site, with an exception
// for certain processor pads.
class ASMIO_MIO_RB_OE0_INV : public ASMIO_GATED<ASMIO_WRITER> {
public:
    explicit ASMIO_MIO_RB_OE0_INV(const ASMDB_ARCH_GROUP_BASE* group) : ASMIO_GATED<ASMIO_WRITER>(group)
    {
        // Pendrow V passes as well: the pin model treats it as a user family on the Obrel V base
        // family.
        INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_OBRELV, "Unknown Family");
        m_oe0_invert = asmio_first_enable_path_inverts();
    }

    // The step below is empty, so the end of a phase adds no setting here; the values come from
    // get_setting.
    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}

private:
    // This gives an explicit 0 or 1 and not an empty setting. With the inversion on, an ordinary
    // pad gets 1 and a processor pad gets 0.
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override { return m_oe0_invert && !is_processor_pad(site.atom); }

    static bool is_processor_pad(const CDB_ATOM_NODE* atom)
    {
        // Settles devices without a processor before pad data is looked up.
        if (!s_ddb_proxy->is_hps_devce())
            return false;
        const DEV_PAD& pad = asmio_get_dev_pad(atom);
        // Both flags have to be valid and set. Validity is tested before the value is read, so a
        // flag the pad does not have counts as not set.
        return std::ranges::all_of(
            std::initializer_list{DEV_PAD_BOOL_IS_GENERAL_PURPOSE, DEV_PAD_BOOL_IS_HPS_PAD},
            [&](DEV_PAD_BOOL_DATA_ENUM flag) { return pad.is_valid_bool_enum(flag) && pad.get_bool_data(flag); });
    }

    bool m_oe0_invert = true;
};

// Pendrow V can loop a receiver's input back; the module of its I/O holds the switch.
class ASMIO_PENDROWV_RX_ENABLE_LOOPBACK_PATH : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;

    int query_atom() override { return 1; }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // The I/O is identified by the shared s_gpio_index and not by the atom, so that index has
        // to belong to this atom when the call is made. A loopback property that is absent counts
        // as off.
        if (!atom->is_io_ibuf() || !asmio_is_index(s_gpio_index) ||
            !atom->get(CGA_BOOL_ENABLE_LOOPBACK_PATH).value_or(false))
            return;
        const ASMIO_MODULAR_IO_PIN_MODEL* model = s_modular_io_pin_model;
        ASMDB_ARCH_GROUP_BLOCK_TYPE module_type = BLOCK_IO_MODULE_P5;
        int32_t io_4iomodule_index = model->convert_index(s_gpio_index, BLOCK_GPIO, module_type);
        // convert_index answers -1 for a missing entry, so -2 can only be a value stored in the
        // conversion map. It sends the look-up to the other module type, and module_type changes
        // along with the index.
        if (io_4iomodule_index == -2) {
            module_type = BLOCK_IO_MODULE_H_P5;
            io_4iomodule_index = model->convert_index(s_gpio_index, BLOCK_GPIO, module_type);
        }
        INTERNAL_ASSERT_TEXT(asmio_is_index(io_4iomodule_index),
                             "(io_4iomodule_index != static_cast<DWORD>(-2)) && (io_4iomodule_index != "
                             "static_cast<DWORD>(-1))");
        // The index counts blocks of module_type, so it is valid just for the group that describes
        // that block type; a group for another type writes nothing.
        if (m_asmdb_arch_group->get_block_type() == module_type)
            mux_select(io_4iomodule_index, 1, streams);
    }
};

// Ties each writer name to its family set, its arch group types and the way it is made. Plain
// functions are wrapped by asmio_ask, and classes are built by asmio_new or its user family
// variant. Listing a type that the function does not know ends in an internal error in
// tell_stage_exists, find_inverted_input, enable_dynamic_control and copy_deskew.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_OBRELV_EXISTS_ATOM",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_INPUT_REGISTER_EXISTS, ASMDB_AT_IO_OE_HALF_RATE_EXISTS, ASMDB_AT_IO_READ_CLOCK_SELECT_EXISTS},
     asmio_ask(tell_stage_exists)},
    {"ASMIO_MIO_OBRELV_PROGRAMMABLE_INVERT",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_INPUT_CLOCK_INVERT, ASMDB_AT_IO_IR_FIFO_READ_CLOCK_INVERT},
     asmio_ask(invert_input)},
    {"ASMIO_MIO_OE_2X_CLK_EN", ASMIO_OBRELV_MIO, {ASMDB_AT_IO_OE_2X_CLOCK_ENABLE}, asmio_ask(enable_double_rate_clock)},
    {"ASMIO_MIO_OE_2X_CLK_INV",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_OE_2X_CLOCK_INVERT},
     asmio_ask(invert_double_rate_clock)},
    {"ASMIO_MIO_OE_HALF_RATE_BYP_MUX",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_OE_HALF_RATE_BYPASS},
     asmio_ask(bypass_half_rate)},
    {"ASMIO_MIO_HALF_RATE_CORE_OR_PHY_CLK_MUX_SELECT",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_OE_HALF_RATE_CLK_SELECT},
     asmio_ask(select_half_rate_clock)},
    {"ASMIO_MIO_INPUT_PATH_CE_EN", ASMIO_OBRELV_MIO, {ASMDB_AT_IO_INPUT_PATH_CE_ENABLE}, asmio_ask(use_clock_enable)},
    {"ASMIO_MIO_OBRELV_IOREG_DELAY_CHAIN_POWER_SAVING",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_IOREG_DELAY_CHAIN_POWER_SAVING},
     asmio_ask(save_delay_chain_power)},
    {"ASMIO_MIO_DELAY_CHAIN_IPSC_CONTROL_ENABLE",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_T1_IPSC_CONTROL, ASMDB_AT_IO_T9_OUT_IPSC_CONTROL, ASMDB_AT_IO_T9_OE_IPSC_CONTROL},
     asmio_ask(enable_dynamic_control)},
    {"ASMIO_MIO_DESKEW_DELAY_CHAIN_CFF_SETTING",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_T1_DESKEW, ASMDB_AT_IO_T9_OUT_DESKEW, ASMDB_AT_IO_T9_OE_DESKEW},
     asmio_ask(copy_deskew)},
    {"ASMIO_MIO_RB_IREG_T1T3_BYPASS",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_IREG_T1T3_BYPASS},
     asmio_new_for_user_family<ASMIO_MIO_RB_IREG_T1T3_BYPASS>()},
    {"ASMIO_MIO_RB_OE0_INV", ASMIO_OBRELV_MIO, {ASMDB_AT_IO_RB_OE0_INVERT}, asmio_new<ASMIO_MIO_RB_OE0_INV>()},
    {"ASMIO_PENDROWV_RX_ENABLE_LOOPBACK_PATH",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_RX_ENABLE_LOOPBACK_PATH},
     asmio_new<ASMIO_PENDROWV_RX_ENABLE_LOOPBACK_PATH>()},
};

} // namespace
