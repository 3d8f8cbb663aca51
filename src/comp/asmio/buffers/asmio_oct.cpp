// On-chip termination.
#include "comp/asmio/buffers/asmio_buffers.h"

#include "platform/base/ini_settings.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

using OCT_TYPE = DEV_OCT_IMPEDANCE_MATCHING_ENUM;

constexpr const char* k_invalid_ibuf_type = "Invalid ibuf impedance matching enum: ";
constexpr const char* k_invalid_obuf_type = "Invalid obuf impedance matching enum: ";
constexpr const char* k_network_mismatch = "OCT enum does not match OCT CONTROL network connectivity";

constexpr int NUM_HALVERNII_OCT_CONTROL_INPUTS_PER_IO = 14;
constexpr int NUM_PENDROWIII_OCT_CONTROL_INPUTS_PER_IO = 16;

// The types that an input buffer may have without parallel termination.
bool is_parallel_off(OCT_TYPE type)
{
    return type == DEV_OCT_IMPEDANCE_MATCHING_OFF || type == DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL ||
           (type >= DEV_OCT_IMPEDANCE_MATCHING_100_OHMS && type <= DEV_OCT_IMPEDANCE_MATCHING_85_OHMS);
}

// The same for an output buffer and series termination.
bool is_series_off(OCT_TYPE type)
{
    return type == DEV_OCT_IMPEDANCE_MATCHING_OFF ||
           (type > DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_50_OHMS_WITH_CALIBRATION &&
            type <= DEV_OCT_IMPEDANCE_MATCHING_85_OHMS);
}

bool is_parallel_terminated(const CDB_ATOM_NODE* ibuf)
{
    const OCT_TYPE type = asmio_read_oct_type(ibuf);
    INTERNAL_ASSERT_TEXT(asmio_is_parallel_termination(type) || is_parallel_off(type),
                         k_invalid_ibuf_type + dstr_get_debug_string(type));
    return asmio_is_parallel_termination(type);
}

bool is_series_terminated(const CDB_ATOM_NODE* obuf)
{
    const OCT_TYPE type = asmio_read_oct_type(obuf);
    INTERNAL_ASSERT_TEXT(asmio_is_series_termination(type) || is_series_off(type),
                         k_invalid_obuf_type + dstr_get_debug_string(type));
    return asmio_is_series_termination(type);
}

// The dynamic control of the pad's output buffer overrules the input buffer.
bool is_always_parallel_terminated(const CDB_ATOM_NODE* pad, const CDB_ATOM_NODE* ibuf)
{
    const bool use_rt_calibration = is_parallel_terminated(ibuf);
    const CDB_ATOM_NODE* obuf_atom = pad->get_source_node(DB_PAD_IN);
    if (!obuf_atom)
        return use_rt_calibration;
    INTERNAL_ASSERT(obuf_atom->is_io_obuf());
    const CDB_ATOM_ITERM* control = obuf_atom->get_input_term_by_type(DB_DYNAMIC_TERMINATION_CONTROL);
    if (!cdb_is_connected(control))
        return use_rt_calibration;
    const bool is_active =
        control->is_vcc_or_gnd() && control->is_vcc() == obuf_atom->is_active_high(DB_DYNAMIC_TERMINATION_CONTROL);
    if (is_active)
        INTERNAL_ASSERT(use_rt_calibration);
    return is_active;
}

bool is_dynamically_terminated(const CDB_ATOM_NODE* obuf)
{
    if (!asmio_is_driven(obuf, DB_DYNAMIC_TERMINATION_CONTROL))
        return false;
    const CDB_ATOM_NODE* pad = asmio_get_first_fanout(obuf, DB_BUFFER_OUT);
    INTERNAL_ASSERT_TEXT(pad && pad->is_io_pad(), "pad_atom->is_io_pad()");
    INTERNAL_ASSERT_TEXT(asmio_is_connected(pad, DB_PAD_OUT) ||
                             cfg_is_on("asmio_dynamic_oct_skip_ibuf_existence_check"),
                         "dynamic OCT is connected to OBUF, but no IBUF exists");
    return true;
}

const CDB_ATOM_NODE* get_pad_of(const CDB_ATOM_NODE* buffer)
{
    const CDB_ATOM_NODE* pad_atom = CUT_ATOM_IO::get_pad_from_buffer(buffer);
    INTERNAL_ASSERT(pad_atom != NULL);
    return pad_atom;
}

ASMIO_SETTING select_termination_mode(const ASMIO_SITE& site)
{
    enum MODE : uint32_t { SERIES = 1, DYNAMIC = 2, PARALLEL = 4 };
    const CDB_ATOM_NODE* pad = site.atom;
    const CDB_ATOM_NODE* ibuf = asmio_get_input_buffer(pad);
    const CDB_ATOM_NODE* obuf = CUT_ATOM_IO::get_output_buffer(pad);
    if (!ibuf && !obuf)
        return std::nullopt;
    const bool is_parallel = ibuf && is_always_parallel_terminated(pad, ibuf) && !pad->is_bidir();
    const bool is_series = obuf && is_series_terminated(obuf);
    const bool is_dynamic = obuf && is_dynamically_terminated(obuf);
    return is_parallel ? uint32_t{PARALLEL} : is_series * SERIES + is_dynamic * DYNAMIC;
}

ASMIO_SETTING control_dynamic_termination(const ASMIO_SITE& site)
{
    return is_dynamically_terminated(site.atom);
}

// A differential input terminates both of its pads.
class ASMIO_MIO_PARALLEL_TERMINATION_CONTROL : public ASMIO_GATED<ASMIO_WRITER> {
public:
    using ASMIO_GATED::ASMIO_GATED;

private:
    ASMIO_SETTING get_setting(const ASMIO_SITE& site) override
    {
        if (!site.atom->is_io_ibuf())
            return std::nullopt;
        const OCT_TYPE type = asmio_read_oct_type(site.atom);
        INTERNAL_ASSERT_TEXT(asmio_is_parallel_termination(type) || is_parallel_off(type),
                             "Invalid OCT impedance matching setting on ibuf.");
        const CDB_ATOM_NODE* pad = CUT_ATOM_IO::get_pad_from_buffer(site.atom);
        INTERNAL_ASSERT_TEXT(pad != nullptr, "pad_atom->is_io_pad()");
        return is_always_parallel_terminated(pad, site.atom);
    }

    void process_io(const ASMIO_SITE& site, ASMDB_SETTING_STREAMS& streams) override
    {
        const ASMIO_SETTING setting = get_setting(site);
        if (!setting)
            return;
        write(site.index, setting, streams);
        // The pad's standard is read whatever the setting, so that an unreadable one stops the run either way.
        const CDB_ATOM_NODE* pad = get_pad_of(site.atom);
        const bool is_differential_input =
            ASMIO_STANDARD(pad).is_differential && asmio_get_dev_pad(pad).get_bool_data(DEV_PAD_BOOL_IS_LVDS_RX);
        if (!is_differential_input || setting != 1U)
            return;
        if (const CDB_ATOM_NODE* complement = CUT_ATOM_IO::get_complement_pad(pad))
            write(s_modular_io_pin_model->look_up_io_index(complement->get_location_index()), setting, streams);
    }
};

// The inputs by which the calibration network sets the buffer's strength.
std::vector<const CDB_ATOM_ITERM*> get_control_inputs(const CDB_ATOM_NODE* obuf)
{
    std::vector<const CDB_ATOM_ITERM*> inputs;
    for (const CDB_ATOM_ITERM* iterm : obuf->iterms())
        if (iterm->is_used_as(DB_TERMINATION_CONTROL) && iterm->is_connected())
            inputs.push_back(iterm);
    return inputs;
}

// Every atom of the I/O must be routed at a device pad, whichever atoms are then written.
void check_routed_at_pad(const CDB_ATOM_NODE* atom)
{
    const CDB_RE_NODE* re = atom->get_routing_element();
    INTERNAL_ASSERT(re != NULL);
    asmio_get_dev_pad(re->get_global_id());
}

ASMIO_SETTING enable_termination_control(const ASMIO_SITE& site)
{
    static const ASMIO_DRIVER_RULE k_driver = {
        {DB_SERIES_TERMINATION_CONTROL, DB_OPORT_SERIESTERMINATIONCONTROL},
        "source_type == DB_SERIES_TERMINATION_CONTROL || source_type == DB_OPORT_SERIESTERMINATIONCONTROL",
        CDB_KIND_TERMINATION_S2P_LOGIC,
        "fanin->is_termination_s2p_logic()",
        nullptr};

    check_routed_at_pad(site.atom);
    if (!site.atom->is_io_obuf())
        return std::nullopt;
    bool is_expected = is_series_terminated(site.atom);
    if (const CDB_ATOM_NODE* ibuf = is_expected ? nullptr : CUT_ATOM_IO::get_input_buffer(get_pad_of(site.atom)))
        is_expected = is_parallel_terminated(ibuf);

    const std::vector<const CDB_ATOM_ITERM*> inputs = get_control_inputs(site.atom);
    if (!inputs.empty() && !cfg_is_on("oct_skip_input_port_connection_check"))
        for (const CDB_ATOM_ITERM* iterm : inputs)
            asmio_check_driver(iterm, k_driver);
    INTERNAL_ASSERT_TEXT(inputs.empty() != is_expected, k_network_mismatch);
    return is_expected;
}

bool takes_calibration_code(const CDB_ATOM_NODE* obuf)
{
    const bool is_calibrated = asmio_is_calibrated_termination(asmio_read_oct_type(obuf));
    const std::vector<const CDB_ATOM_ITERM*> inputs = get_control_inputs(obuf);
    for (const CDB_ATOM_ITERM* iterm : inputs) {
        const CDB_ATOM_NODE* fanin = iterm->get_source_node();
        const bool is_from_block = fanin && fanin->is_termination();
        asmio_check_driver(iterm, {{DB_CONTROL, DB_SERIES_TERMINATION_CONTROL},
                                   "source_type == DB_CONTROL || source_type == DB_SERIES_TERMINATION_CONTROL",
                                   is_from_block ? CDB_KIND_TERMINATION : CDB_KIND_TERMINATION_S2P_LOGIC,
                                   "fanin->is_termination() || fanin->is_termination_s2p_logic()",
                                   nullptr});
    }
    INTERNAL_ASSERT_TEXT(inputs.empty() || inputs.size() == NUM_HALVERNII_OCT_CONTROL_INPUTS_PER_IO ||
                             inputs.size() == NUM_PENDROWIII_OCT_CONTROL_INPUTS_PER_IO,
                         "control_input_count == NUM_HALVERNII_OCT_CONTROL_INPUTS_PER_IO ||control_input_count == "
                         "NUM_PENDROWIII_OCT_CONTROL_INPUTS_PER_IO");
    INTERNAL_ASSERT_TEXT(inputs.empty() != is_calibrated, k_network_mismatch);
    return is_calibrated;
}

ASMIO_SETTING feed_termination_block(const CDB_ATOM_NODE* atom)
{
    return atom->is_io_ibuf() ? ASMIO_SETTING(asmio_drives_termination(atom, {DB_RUP, DB_RDN, DB_RZQ_IN}))
                              : std::nullopt;
}

ASMIO_SETTING select_termination_control(const ASMIO_SITE& site)
{
    if (asmio_is_rup_or_rdn_pad(&asmio_get_dev_pad(site.atom)))
        return feed_termination_block(site.atom);
    return site.atom->is_io_obuf() ? ASMIO_SETTING(takes_calibration_code(site.atom)) : std::nullopt;
}

ASMIO_SETTING connect_calibration_resistor(const ASMIO_SITE& site)
{
    const DEV_PAD& pad = asmio_get_dev_pad(site.atom);
    const bool is_calibration_pad =
        asmio_is_fifth_generation() ? pad.get_bool_data(DEV_PAD_BOOL_IS_OCTRZQ_PAD) : asmio_is_rup_or_rdn_pad(&pad);
    return is_calibration_pad ? feed_termination_block(site.atom) : std::nullopt;
}

ASMIO_SETTING shift_termination_control(const ASMIO_SITE& site)
{
    if (!asmio_read(site.atom, CGA_BOOL_SHIFT_SERIES_TERMINATION_CONTROL,
                    "Cannot read shift series termination control flag enum."))
        return 0;
    const OCT_TYPE oct_type = asmio_read_oct_type(site.atom);
    INTERNAL_ASSERT(oct_type == DEV_OCT_IMPEDANCE_MATCHING_SERIES_25_OHMS_WITH_CALIBRATION);
    return 1;
}

ASMIO_SETTING terminate_lvds_output(const ASMIO_SITE& site)
{
    constexpr uint32_t k_resistance_setting = 2;
    const DEV_PAD& pad = asmio_get_dev_pad(site.atom);
    const bool is_terminated = ASMIO_STANDARD(site.atom).uses_true_output &&
                               pad.get_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE) &&
                               pad.get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_OUT_BUFFER);
    return is_terminated ? ASMIO_SETTING(k_resistance_setting) : std::nullopt;
}

ASMIO_SETTING terminate_lvds_input(const ASMIO_SITE& site)
{
    const DEV_PAD& dev_pad = asmio_get_dev_pad(site.atom);
    const bool has_termination = asmio_has_true_input_buffer(dev_pad);
    const ASMIO_STANDARD standard(get_pad_of(site.atom));
    const bool is_differential = has_termination && standard.uses_true_input &&
                                 !ASMIO_MODULAR_IO_PIN_MODEL::check_for_diff_xstl_standard(standard.id);

    const OCT_TYPE type = asmio_read_oct_type(site.atom);
    const bool bit_value = type == DEV_OCT_IMPEDANCE_MATCHING_DIFFERENTIAL;
    if (asmio_is_parallel_termination(type))
        INTERNAL_ASSERT(!is_differential);
    else
        INTERNAL_ASSERT_TEXT(bit_value || type == DEV_OCT_IMPEDANCE_MATCHING_OFF,
                             k_invalid_obuf_type + dstr_get_debug_string(type));

    if (has_termination && asmio_is_positive_pad(dev_pad))
        return bit_value;
    INTERNAL_ASSERT(!bit_value);
    return std::nullopt;
}

const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_MIO_TERMINATION_MODE",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_TERMINATION_MODE},
     asmio_ask(CDB_KIND_IO_PAD, select_termination_mode)},
    {"ASMIO_MIO_DYNAMIC_TERMINATION_CONTROL",
     ASMIO_MIO,
     {ASMDB_AT_IO_DYNAMIC_TERMINATION_CONTROL},
     asmio_ask(CDB_KIND_IO_OBUF, control_dynamic_termination)},
    {"ASMIO_MIO_PARALLEL_TERMINATION_CONTROL",
     ASMIO_MIO,
     {ASMDB_AT_IO_PARALLEL_TERMINATION_CONTROL},
     asmio_new<ASMIO_MIO_PARALLEL_TERMINATION_CONTROL>()},
    {"ASMIO_MIO_TERMINATION_CONTROL_ENABLE",
     ASMIO_MIO,
     {ASMDB_AT_IO_TERMINATION_CONTROL_ENABLE},
     asmio_ask(enable_termination_control)},
    {"ASMIO_MIO_TERMINATION_CONTROL_SELECT",
     ASMIO_MIO,
     {ASMDB_AT_IO_TERMINATION_CONTROL_SELECT},
     asmio_ask(select_termination_control)},
    {"ASMIO_MIO_TERMINATION_CONTROL_SHIFT",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_TERMINATION_CONTROL_SHIFT},
     asmio_ask(CDB_KIND_IO_OBUF, shift_termination_control)},
    {"ASMIO_MIO_TERMINATION_CONTROL_RUPDN",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_TERMINATION_CONTROL_RUPDN},
     asmio_ask(connect_calibration_resistor, asmio_require_modular_io_family)},
    {"ASMIO_MIO_LVDS_OUTPUT_TERMINATION_RESISTANCE",
     ASMIO_MIO,
     {ASMDB_AT_IO_LVDS_OUTPUT_TERMINATION},
     asmio_ask(CDB_KIND_IO_PAD, terminate_lvds_output)},
    {"ASMIO_MIO_LVDS_TERMINATION_ENABLE",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_LVDS_TERMINATION_ENABLE},
     asmio_ask(CDB_KIND_IO_IBUF, terminate_lvds_input)},
    // The equalizer keeps the device's default.
    {"ASMIO_MIO_LVDS_IN_EQUALIZER", ASMIO_MIO, {ASMDB_AT_IO_LVDS_IN_EQUALIZER}, asmio_new<ASM_ARCH_GROUP>()},
};

} // namespace
