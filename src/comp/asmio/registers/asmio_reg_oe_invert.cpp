// The inversion of the output enable on its way to the output buffer.
#include "comp/asmio/registers/asmio_registers.h"

#include "comp/asmio/buffers/asmio_buffers.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

// The dies whose engineering samples lack the inverter in the first enable path.
constexpr int k_dies_with_plain_samples[] = {36, 37, 38, 167, 168, 169, 170};

// The stages that the two pins of a differential pair must have alike.
constexpr ASMIO_IO_USAGE_ENUM k_enable_stages[] = {ASMIO_OE_FF,          ASMIO_DDIO_OE,
                                                   ASMIO_DDIO_OUT_HR_OE, ASMIO_OUTPUT_PHASE_ALIGN_OE,
                                                   ASMIO_T9_DELAY_OE,    ASMIO_T10_DELAY_OE};

bool allows_differential_enable(const ASMIO_STANDARD& standard)
{
    return !asmio_family_is({DEV_FAMILY_SORREL, DEV_FAMILY_QUILLON}) || standard.id == DEV_IO_STANDARD_BUS_LVDS;
}

bool has_second_path()
{
    return ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV;
}

void check_differential_buffers(const ASMIO_SITE& site, const ASMIO_STANDARD& standard)
{
    if (standard.uses_true_output && site.has(ASMIO_OBUF))
        asmio_require_true_output_buffer(site.atom, standard);

    const CDB_ATOM_NODE* ibuf = asmio_get_input_buffer(site.pad());
    if (!standard.uses_true_input || !site.has(ASMIO_IBUF))
        return;
    INTERNAL_ASSERT_TEXT(standard.is_differential, "is_differential");
    const DEV_PAD* dev_pad = &asmio_get_dev_pad(site.atom);
    const bool is_received_single_ended = ibuf && !asmio_is_connected(ibuf, DB_BUFFER_IN_BAR) &&
                                          ASMIO_MODULAR_IO_PIN_MODEL::check_for_diff_xstl_standard(standard.id);
    if (!asmio_pair_skips_buffer_check(site.pad()) && !is_received_single_ended && !asmio_is_hps_pad(*dev_pad))
        INTERNAL_ASSERT(dev_pad->is_valid_bool_enum(DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_IN_BUFFER) &&
                        dev_pad->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_IN_BUFFER));
}

const CDB_ATOM_ITERM* find_enable_of_output_buffer(const CDB_ATOM_NODE* pad)
{
    const CDB_ATOM_NODE* obuf = pad ? pad->get_source_node(DB_PAD_IN) : nullptr;
    return obuf ? obuf->get_input_term_by_type(DB_OUTPUT_ENABLE) : nullptr;
}

// Both pins of a pseudo-differential pair must be switched alike.
void check_differential_enable(const ASMIO_SITE& site, const ASMIO_STANDARD& standard)
{
    INTERNAL_ASSERT_TEXT(allows_differential_enable(standard), "CANNOT HAVE OE SIGNAL CONNECTED FOR I/O STANDARD");
    INTERNAL_ASSERT_TEXT(!standard.uses_true_output, "!use_differential");
    const CDB_ATOM_NODE* complement = CUT_ATOM_IO::get_complement_pad(site.pad());
    const CDB_ATOM_ITERM* io_obuf_iterm = find_enable_of_output_buffer(site.pad());
    const CDB_ATOM_ITERM* comp_obuf_iterm = find_enable_of_output_buffer(complement);
    INTERNAL_ASSERT(::cdb_is_connected(comp_obuf_iterm) && ::cdb_is_connected(io_obuf_iterm));
    INTERNAL_ASSERT(io_obuf_iterm->is_inverted() == comp_obuf_iterm->is_inverted());
    if (asmio_is_fifth_generation())
        return;

    const ASMIO_MODULAR_IO_PIN_MODEL* model = ASM_MODEL::s_modular_io_pin_model;
    const ASMIO_USAGE_MASK& comp_mask =
        model->get_io_mask(site.block_type(), model->look_up_io_index(complement->get_location_index()));
    for (const ASMIO_IO_USAGE_ENUM stage : k_enable_stages)
        INTERNAL_ASSERT_TEXT(site.has(stage) == comp_mask.test(stage),
                             asmio_quote_test(stage) + " == " + asmio_quote_test(stage, "comp_mask"));
}

bool floats_active(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    return atom->floats_high(port) == atom->is_active_high(port);
}

// `registered` exempts a constant from the rule for differential pins. A true differential driver works only while the
// single-ended one is off.
bool get_inversion(const ASMIO_SITE& site, const ASMIO_STANDARD& standard, ASMIO_INPUT input, bool registered = false)
{
    const CDB_ATOM_ITERM* iterm = site.atom->get_input_term_by_type(input.port, input.index);
    if (cdb_is_driven(iterm) && standard.is_differential)
        check_differential_enable(site, standard);
    if (!cdb_is_connected(iterm) || (iterm->is_vcc_or_gnd() && standard.is_differential && !registered))
        return floats_active(site.atom, input.port) == standard.uses_true_output;
    return *asmio_get_inversion(site.atom, input.port, input.index);
}

bool receives(const CDB_ATOM_NODE* atom)
{
    return atom && atom->is_ir_fifo_userdes() && asmio_is_connected(atom, DB_IR_FIFO_RX_IN);
}

// The second enable path also serves the serialiser of an I/O whose FIFO is looped back.
bool second_path_serves_fifo(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    if (!asmio_is_connected(atom, port))
        return false;
    const CDB_ATOM_NODE* driver = atom->is_pseudo_diff_out() ? atom : atom->get_source_node(port);
    if (driver && driver->is_pseudo_diff_out())
        driver = driver->get_source_node(DB_BUFFER_IN);
    return receives(driver);
}

// A pad without buffers of its own is the negative pin of a true differential pair, or needs no setting.
ASMIO_SETTING get_bare_pad_inversion(const ASMIO_SITE& site, const ASMIO_STANDARD& standard)
{
    const CDB_ATOM_NODE* pad = site.atom;
    if ((!standard.uses_true_output && !standard.uses_true_input) || !pad->get(CGA_BOOL_DIFFERENTIAL_NEGATIVE_PIN))
        return std::nullopt;
    const CDB_ATOM_NODE* complement = CUT_ATOM_IO::get_complement_pad(pad);
    const bool has_positive_complement = complement && complement->get(CGA_BOOL_DIFFERENTIAL_POSITIVE_PIN).has_value();
    INTERNAL_ASSERT(has_positive_complement);

    const bool is_received = standard.uses_true_input && asmio_get_input_buffer(pad);
    if (is_received && asmio_is_connected(pad, DB_PAD_IN))
        INTERNAL_ASSERT_TEXT(
            ASMIO_MODULAR_IO_PIN_MODEL::check_for_diff_xstl_standard(standard.id) &&
                allows_differential_enable(standard),
            "!(cdb_is_connected(atom_iterm)) || (is_diff_xstl_io_standard && (m_can_have_bidir_differential_pins || "
            "io_standard_can_have_differential_bidir))");
    if (const CDB_ATOM_NODE* obuf = pad->get_source_node(DB_PAD_IN); obuf && standard.uses_true_output)
        return (has_second_path() && site.group_index() == 1) || floats_active(obuf, DB_OUTPUT_ENABLE);
    return is_received ? ASMIO_SETTING(0) : std::nullopt;
}

ASMIO_SETTING get_inversion_without_enable(const ASMIO_SITE& site, const ASMIO_STANDARD& standard)
{
    const CDB_ATOM_NODE* atom = site.atom;
    if (site.has_any({ASMIO_IBUF, ASMIO_IN_FF}))
        return 0;
    if (site.has(ASMIO_IR_FIFO_USERDES) && has_second_path()) {
        if (site.group_index() == 1 && receives(atom))
            return 1;
        if (site.group_index() == 0 && atom->is_io_obuf())
            return get_inversion(site, standard, {DB_OUTPUT_ENABLE});
        if (!atom->is_io_pad())
            return std::nullopt;
    }
    INTERNAL_ASSERT_TEXT(site.has(ASMIO_PAD), "Unknown I/O mask state");
    INTERNAL_ASSERT(atom->is_io_pad());
    return get_bare_pad_inversion(site, standard);
}

class ASMIO_MIO_OE_INVERT : public ASMIO_GATED<ASMIO_PIN_WRITER> {
public:
    explicit ASMIO_MIO_OE_INVERT(const ASMDB_ARCH_GROUP_BASE* group)
        : ASMIO_GATED<ASMIO_PIN_WRITER>(group, {BLOCK_MIIO_VARIANT_7, BLOCK_CLKN_VARIANT_6, BLOCK_HSIO_VARIANT_15}),
          m_oe0_invert(group->get_index() == 0 && has_second_path() && asmio_first_enable_path_inverts())
    {}

private:
    // The first stage of the enable path that the I/O has decides, and only its atom gives a setting.
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        const ASMIO_STANDARD standard(site.pad());
        check_differential_buffers(site, standard);
        if (site.has_any({ASMIO_DDIO_OUT_HR_OE, ASMIO_OUTPUT_PHASE_ALIGN_OE, ASMIO_OE_FF, ASMIO_DDIO_OE}))
            return get_register_inversion(site, standard);

        if (site.has(ASMIO_PSEUDO_DIFF_OUT)) {
            INTERNAL_ASSERT_TEXT(standard.is_differential, "is_differential");
            INTERNAL_ASSERT_TEXT(!standard.uses_true_output, "!use_differential");
            return asmio_is_fifth_generation()
                       ? get_last_stage_inversion(site, standard, ASMIO_PSEUDO_DIFF_OUT, DB_OE_IN)
                       : get_last_stage_inversion(site, standard, ASMIO_OBUF, DB_OUTPUT_ENABLE);
        }
        if (site.has_any({ASMIO_T9_DELAY_OE, ASMIO_T10_DELAY_OE})) {
            const DEV_PHYS_IMPL_ENUM first = site.has(ASMIO_T9_DELAY_OE) ? DEV_PHYS_IMPL_T9_OE : DEV_PHYS_IMPL_T10_OE;
            if (!site.atom->is_delay_chain() || asmio_get_phys_impl(site.atom) != first)
                return std::nullopt;
            return get_inversion(site, standard, {DB_DATA_IN});
        }
        if (site.has(ASMIO_OBUF) && !site.has(ASMIO_IR_FIFO_USERDES))
            return get_last_stage_inversion(site, standard, ASMIO_OBUF, DB_OUTPUT_ENABLE);
        return through_first_path(get_inversion_without_enable(site, standard));
    }

    static ASMIO_MAYBE_INPUT choose_register_input(const ASMIO_SITE& site)
    {
        const int32_t path = site.group_index();
        if (site.has(ASMIO_DDIO_OUT_HR_OE)) {
            INTERNAL_ASSERT_TEXT(path == 0 || path == 1, "Invalid Index");
            return asmio_input_if(site.is(ASMIO_DDIO_OUT_HR_OE), path == 0 ? DB_DATA_IN_LOW : DB_DATA_IN_HIGH);
        }
        if (site.has(ASMIO_OUTPUT_PHASE_ALIGN_OE)) {
            if (!asmio_is_fifth_generation())
                site.require_none({ASMIO_OE_FF, ASMIO_DDIO_OE});
            return asmio_input_if(site.is(ASMIO_OUTPUT_PHASE_ALIGN_OE), DB_DATA_IN, std::max(path, 0));
        }
        if (!site.has_alone(ASMIO_OE_FF))
            return asmio_input_if(site.atom->is_ddio_oe(), DB_OUTPUT_ENABLE);
        if (site.atom->is_io_obuf())
            asmio_check_buffer_input(site.atom, DB_OUTPUT_ENABLE);
        return asmio_input_if(site.is(ASMIO_OE_FF), DB_DATA_IN);
    }

    static ASMIO_SETTING get_register_inversion(const ASMIO_SITE& site, const ASMIO_STANDARD& standard)
    {
        const ASMIO_MAYBE_INPUT input = choose_register_input(site);
        if (!input)
            return std::nullopt;
        const bool registered =
            site.has(ASMIO_DDIO_OUT_HR_OE) || (asmio_is_fifth_generation() && !site.has(ASMIO_OUTPUT_PHASE_ALIGN_OE));
        return get_inversion(site, standard, *input, registered);
    }

    ASMIO_SETTING get_last_stage_inversion(const ASMIO_SITE& site, const ASMIO_STANDARD& standard,
                                           ASMIO_IO_USAGE_ENUM stage, DB_INPUT_PORT_TYPE port) const
    {
        if (!site.is(stage))
            return std::nullopt;
        if (has_second_path() && site.group_index() == 1 && second_path_serves_fifo(site.atom, port))
            return 1;
        return through_first_path(get_inversion(site, standard, {port}, stage == ASMIO_PSEUDO_DIFF_OUT));
    }

    ASMIO_SETTING get_pin_setting(int32_t index, IO_PIN_TYPE type) override
    {
        if (type == IO_PIN_TYPE::USED)
            return std::nullopt;
        return through_first_path(pin_drives(index, type));
    }

    bool pin_drives(int32_t index, IO_PIN_TYPE type) const
    {
        if (type == IO_PIN_TYPE::UNBONDED)
            return get_dev_pad(index).get_int_data_or(DEV_PAD_INT_FORCED_VREF, 1) != 0 &&
                   !(m_force_weak_pull_up && !serves_clock_pins());
        return type == IO_PIN_TYPE::UNUSED && unused_pins_drive() &&
               !asmio_is_one_of(get_unused_pad_config(index),
                                {CDB_CHIP_DB_ENTRY::UNUSED_PAD_TRI_STATED, CDB_CHIP_DB_ENTRY::UNUSED_PAD_WEAK_PULL_UP});
    }

    ASMIO_SETTING through_first_path(ASMIO_SETTING setting) const
    {
        return setting && m_oe0_invert ? ASMIO_SETTING(!*setting) : setting;
    }

    bool m_oe0_invert;
    bool m_force_weak_pull_up = cfg_is_on("asm_pe_force_weak_pull_up");
};

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_OE_INVERT", ASMIO_EVERY_MIO, {ASMDB_AT_IO_OE_INVERT}, asmio_new<ASMIO_MIO_OE_INVERT>()},
};

} // namespace

bool asmio_first_enable_path_inverts()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device != nullptr, "m_dev_device != NULL");
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    const DEV_PART_ENUM part = basic_info->get_part_enum();
    const bool is_plain_sample = std::ranges::count(k_dies_with_plain_samples, int{basic_info->get_device_enum()}) &&
                                 part != DEV_PART_GENERIC &&
                                 DEV_PART_MANAGER().test_part_trait_of(part, DEV_PART_TRAIT_ENGINEERING_SAMPLE);
    return !is_plain_sample && !cfg_is_on("asmio_original_oe0_setting");
}
