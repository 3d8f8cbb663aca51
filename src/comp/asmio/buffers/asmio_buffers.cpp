#include "comp/asmio/buffers/asmio_buffers.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dstr_text.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_atom_io.h"

namespace {

bool has_property(const DEV_PAD& pad, DEV_PAD_BOOL_DATA_ENUM property,
                  std::initializer_list<std::string_view> hps_positions)
{
    if (!asmio_is_hps_pad(pad))
        return pad.get_bool_data(property);
    return asmio_is_one_of<std::string_view>(pad.get_string_data(DEV_PAD_STRING_MODULE_POSITION), hps_positions);
}

bool skips_buffer_check(const CDB_ATOM_NODE* pad)
{
    const HDB_INSTANCE_NAME* name = pad ? pad->get_instance_name() : nullptr;
    return name && HDB_BOOL_OPTION::is_on(name, ACF_IGNORE_DIFFERENTIAL_BUFFER_CHECK);
}

} // namespace

bool asmio_is_in(DEV_IO_STANDARD_ENUM standard, std::span<const ASMIO_STANDARD_RANGE> ranges)
{
    return std::ranges::any_of(ranges,
                               [&](const auto& range) { return standard >= range.first && standard <= range.last; });
}

bool asmio_is_plain_single_ended(DEV_IO_STANDARD_ENUM standard)
{
    static constexpr ASMIO_STANDARD_RANGE k_standards[] = {{DEV_IO_STANDARD_LVTTL, DEV_IO_STANDARD_3_0_LVCMOS},
                                                           {DEV_IO_STANDARD_2_5, DEV_IO_STANDARD_PCI_X},
                                                           {DEV_IO_STANDARD_3_0_PCI, DEV_IO_STANDARD_3_0_PCI_X}};
    return asmio_is_in(standard, k_standards);
}

ASMIO_STANDARD_TABLE::ASMIO_STANDARD_TABLE(const ASMDB_ARCH_GROUP_BASE* group)
    : m_group(group), m_blvds_oct_rd(cfg_is_on("enable_oct_rd_for_blvds"))
{}

uint32_t ASMIO_STANDARD_TABLE::lookup_iost_setting_in_dirt(DEV_IO_STANDARD_ENUM standard)
{
    if (m_blvds_oct_rd && standard == DEV_IO_STANDARD_BUS_LVDS)
        standard = DEV_IO_STANDARD_DIFF_SSTL_2_I;
    const auto known = m_found.find(standard);
    return known != m_found.end() ? known->second : m_found[standard] = search(standard);
}

uint32_t ASMIO_STANDARD_TABLE::search(DEV_IO_STANDARD_ENUM standard) const
{
    const ASMDB_DIRT* data = asm_get_dirt_for_arch_group(ASM_MODEL::s_dirt, m_group);
    for (const ASMDB_DIRT* entry : data ? data->get_children() : std::vector<const ASMDB_DIRT*>()) {
        const ASMDB_DIRT* io_standard_dirt = entry->get_element(ASMDB_DIRT_IO_STANDARD);
        INTERNAL_ASSERT(io_standard_dirt != NULL);
        const std::string& io_standard_str = io_standard_dirt->get_string();
        INTERNAL_ASSERT(::dstr_exists_dev_io_standard_enum_by_string(io_standard_str.c_str()));
        if (dstr_get_dev_io_standard_enum_by_string(io_standard_str) != standard)
            continue;
        const ASMDB_DIRT* settings_dirt = entry->get_element(ASMDB_DIRT_SETTING);
        INTERNAL_ASSERT(settings_dirt != NULL);
        return settings_dirt->get_integer();
    }
    INTERNAL_ERROR("Unsupported i/o standard");
}

bool asmio_is_hps_pad(const DEV_PAD& pad)
{
    return ASM_MODEL::s_ddb_proxy->is_hps_devce() && pad.get_bool_data(DEV_PAD_BOOL_IS_HPS_PAD);
}

bool asmio_is_positive_pad(const DEV_PAD& pad)
{
    return has_property(pad, DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE, {"A0", "B0"});
}

bool asmio_has_true_input_buffer(const DEV_PAD& pad)
{
    return has_property(pad, DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_IN_BUFFER, {"A0", "A1"});
}

bool asmio_has_true_output_buffer(const DEV_PAD& pad)
{
    return has_property(pad, DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_OUT_BUFFER, {"B0", "B1"});
}

void asmio_require_true_output_buffer(const CDB_ATOM_NODE* atom, const ASMIO_STANDARD& standard)
{
    INTERNAL_ASSERT_TEXT(standard.is_differential, "is_differential");
    const DEV_PAD* dev_pad = &asmio_get_dev_pad(atom);
    INTERNAL_ASSERT(dev_pad->is_valid_bool_enum(DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_OUT_BUFFER) &&
                    dev_pad->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFFERENTIAL_OUT_BUFFER));
}

int32_t asmio_get_partner_index(const DEV_PAD& pad)
{
    const int partner_id = pad.get_int_data_or(DEV_PAD_INT_PARTNER_PAD_ID, DEV_ILLEGAL_PAD_ID);
    const DEV_PAD* partner = ASM_MODEL::s_ddb_proxy->get_pad_info()->get_pad(partner_id);
    return partner ? ASM_MODEL::s_modular_io_pin_model->look_up_io_index(partner->get_global_id()) : -1;
}

bool asmio_pair_skips_buffer_check(const CDB_ATOM_NODE* pad)
{
    return skips_buffer_check(pad) || skips_buffer_check(CUT_ATOM_IO::get_complement_pad(pad));
}

DEV_OCT_IMPEDANCE_MATCHING_ENUM asmio_read_oct_type(const CDB_ATOM_NODE* buffer, const char* failure)
{
    return static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(asmio_read(buffer, CGA_ENUM_OCT_TYPE, failure));
}

bool asmio_is_series_termination(DEV_OCT_IMPEDANCE_MATCHING_ENUM type)
{
    return type >= DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITHOUT_CALIBRATION &&
           type <= DEV_OCT_IMPEDANCE_MATCHING_SERIES_34_OHMS_WITH_CALIBRATION;
}

bool asmio_is_parallel_termination(DEV_OCT_IMPEDANCE_MATCHING_ENUM type)
{
    return type == DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_50_OHMS_WITH_CALIBRATION ||
           (type >= DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_20_OHMS_WITH_CALIBRATION &&
            type <= DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_120_OHMS_WITH_CALIBRATION);
}

bool asmio_is_calibrated_termination(DEV_OCT_IMPEDANCE_MATCHING_ENUM type)
{
    return asmio_is_one_of(type, {DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITH_CALIBRATION,
                                  DEV_OCT_IMPEDANCE_MATCHING_SERIES_40_OHMS_WITH_CALIBRATION,
                                  DEV_OCT_IMPEDANCE_MATCHING_SERIES_25_OHMS_WITH_CALIBRATION,
                                  DEV_OCT_IMPEDANCE_MATCHING_SERIES_34_OHMS_WITH_CALIBRATION,
                                  DEV_OCT_IMPEDANCE_MATCHING_PARALLEL_50_OHMS_WITH_CALIBRATION});
}

bool asmio_is_rup_or_rdn_pad(const DEV_PAD* pad)
{
    INTERNAL_ASSERT(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_OCTRUP_PAD));
    INTERNAL_ASSERT(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_OCTRDN_PAD));
    return pad->get_bool_data(DEV_PAD_BOOL_IS_OCTRUP_PAD) || pad->get_bool_data(DEV_PAD_BOOL_IS_OCTRDN_PAD);
}

bool asmio_drives_termination(const CDB_ATOM_NODE* ibuf, std::initializer_list<DB_INPUT_PORT_TYPE> ports)
{
    bool driving_termination = false;
    bool driving_other = false;
    for (const CDB_ATOM_OTERM* output : ibuf->oterms()) {
        for (const CDB_ATOM_ITERM* iterm : output->fanouts()) {
            const bool calibrates = asmio_is_one_of(iterm->get_port_type(), ports);
            INTERNAL_ASSERT_TEXT(!calibrates || iterm->get_my_node()->is_termination(), "fanout->is_termination()");
            (calibrates ? driving_termination : driving_other) = true;
        }
    }
    if (driving_termination)
        INTERNAL_ASSERT(!driving_other);
    return driving_termination;
}
