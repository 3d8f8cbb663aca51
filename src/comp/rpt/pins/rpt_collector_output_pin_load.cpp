// The load and termination that timing assumes at an output of each I/O standard.
#include "comp/rpt/pins/rpt_pins.h"
#include "platform/device/dev_family_manager.h"

namespace {

// In pF, for devices that do not give their own.
int rpt_get_default_output_load(DEV_IO_STANDARD_ENUM standard)
{
    switch (standard) {
    case DEV_IO_STANDARD_LVTTL:
    case DEV_IO_STANDARD_3_0_LVTTL:
    case DEV_IO_STANDARD_LVCMOS:
    case DEV_IO_STANDARD_3_0_LVCMOS:
    case DEV_IO_STANDARD_2_5:
    case DEV_IO_STANDARD_1_8:
    case DEV_IO_STANDARD_1_5:
    case DEV_IO_STANDARD_PCI:
    case DEV_IO_STANDARD_PCI_X:
    case DEV_IO_STANDARD_AGP_1X:
    case DEV_IO_STANDARD_AGP_2X:
    case DEV_IO_STANDARD_CTT: return 10;
    case DEV_IO_STANDARD_3_0_PCI:
    case DEV_IO_STANDARD_3_0_PCI_X: return 8;
    case DEV_IO_STANDARD_GTL:
    case DEV_IO_STANDARD_GTL_PLUS:
    case DEV_IO_STANDARD_SSTL_3_I:
    case DEV_IO_STANDARD_SSTL_3_II:
    case DEV_IO_STANDARD_SSTL_2_I:
    case DEV_IO_STANDARD_SSTL_2_II:
    case DEV_IO_STANDARD_SSTL_18_I:
    case DEV_IO_STANDARD_SSTL_18_II:
    case DEV_IO_STANDARD_HSTL:
    case DEV_IO_STANDARD_DIFF_SSTL_2: return 30;
    case DEV_IO_STANDARD_HSTL_15_I:
    case DEV_IO_STANDARD_HSTL_15_II:
    case DEV_IO_STANDARD_HSTL_18_I:
    case DEV_IO_STANDARD_HSTL_18_II: return 20;
    case DEV_IO_STANDARD_LVDS:
    case DEV_IO_STANDARD_DIFF_LVPECL:
    case DEV_IO_STANDARD_PCML_3_3:
    case DEV_IO_STANDARD_PCML_1_5: return 4;
    default: return 0;
    }
}

std::string rpt_get_default_termination_text(DEV_IO_STANDARD_ENUM standard, DEV_FAMILY_ENUM family)
{
    const std::string parallel_25 = "25 Ohm (Parallel)";
    const std::string parallel_50 = "50 Ohm (Parallel)";
    const std::string and_serial_25 = std::string(RDB_RAM_COMMA_SPACE) + "25 Ohm (Serial)";
    switch (standard) {
    case DEV_IO_STANDARD_PCI:
    case DEV_IO_STANDARD_PCI_X:
    case DEV_IO_STANDARD_3_0_PCI:
    case DEV_IO_STANDARD_3_0_PCI_X:
        return DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_NO_PCI_TERMINATION)
                   ? RDB_TCO_NOT_AVAILABLE
                   : parallel_25;
    case DEV_IO_STANDARD_AGP_1X:
    case DEV_IO_STANDARD_GTL:
    case DEV_IO_STANDARD_GTL_PLUS:
    case DEV_IO_STANDARD_HSTL_15_II:
    case DEV_IO_STANDARD_HSTL_18_II: return parallel_25;
    case DEV_IO_STANDARD_SSTL_3_I:
    case DEV_IO_STANDARD_SSTL_2_I:
    case DEV_IO_STANDARD_SSTL_18_I: return parallel_50 + and_serial_25;
    case DEV_IO_STANDARD_SSTL_3_II:
    case DEV_IO_STANDARD_SSTL_2_II:
    case DEV_IO_STANDARD_SSTL_18_II: return parallel_25 + and_serial_25;
    case DEV_IO_STANDARD_HSTL:
    case DEV_IO_STANDARD_HSTL_15_I:
    case DEV_IO_STANDARD_HSTL_18_I:
    case DEV_IO_STANDARD_PCML_3_3: return parallel_50;
    case DEV_IO_STANDARD_LVDS:
    case DEV_IO_STANDARD_LDT:
    case DEV_IO_STANDARD_DIFF_LVPECL:
    case DEV_IO_STANDARD_PCML_1_5:
    case DEV_IO_STANDARD_PCML_1_2: return "100 Ohm (Differential)";
    case DEV_IO_STANDARD_DIFF_HSTL_15_I: return "(See 1.5-V HSTL Class I)";
    case DEV_IO_STANDARD_DIFF_HSTL_15_II: return "(See 1.5-V HSTL Class II)";
    case DEV_IO_STANDARD_DIFF_HSTL_18_I: return "(See 1.8-V HSTL Class I)";
    case DEV_IO_STANDARD_DIFF_HSTL_18_II: return "(See 1.8-V HSTL Class II)";
    case DEV_IO_STANDARD_DIFF_SSTL_2:
    case DEV_IO_STANDARD_DIFF_SSTL_2_I: return "(See SSTL-2)";
    case DEV_IO_STANDARD_DIFF_SSTL_2_II: return "(See SSTL-2 Class II)";
    case DEV_IO_STANDARD_DIFF_SSTL_18_I: return "(See 1.8-V SSTL Class I)";
    case DEV_IO_STANDARD_DIFF_SSTL_18_II: return "(See 1.8-V SSTL Class II)";
    default: return RDB_TCO_NOT_AVAILABLE;
    }
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_output_pin_load_table()
{
    if (!m_dev_device || !m_dev_device->get_pad_info())
        return nullptr;
    const std::vector<const DEV_IO_STANDARD_DESC*> standards = m_dev_device->get_pad_info()->get_io_standard_descs();
    const bool device_has_loads = std::ranges::any_of(standards, [](const DEV_IO_STANDARD_DESC* desc) {
        return desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_DEFAULT_LOAD);
    });
    RPT_TABLE table = new_table(RDB_TCO_LOAD_TABLE_NAME,
                                {RDB_TBLHDR_IO_STANDARD, RDB_TBLE_HDR_LOAD, RDB_TBLE_HDR_TERMINATION_RESISTANCE});
    for (const DEV_IO_STANDARD_DESC* desc : standards) {
        const DEV_IO_STANDARD_ENUM standard = desc->get_io_standard_enum();
        const int load = device_has_loads ? desc->get_int_data(DEV_IO_STANDARD_DESC_INT_DEFAULT_LOAD)
                                          : rpt_get_default_output_load(standard);
        table->add_row({dstr_get_user_string(standard), fmt::format("{} pF", load),
                        rpt_get_default_termination_text(standard, m_internal_device_family)});
    }
    table->set_footer("Note: User assignments will override these defaults. The user specified values are listed in "
                      "the Output Pins and Bidir Pins tables.");
    return table;
}
