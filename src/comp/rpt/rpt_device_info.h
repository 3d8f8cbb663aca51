#pragma once

#include "comp/rpt/rpt_families.h"
#include "platform/ids/dev_element.h"

// Which panels, columns and layouts the families of a compile have.
class RPT_DEVICE_INFO {
public:
    void init_for_family(DEV_FAMILY_ENUM internal_family, DEV_FAMILY_ENUM base_family);

#define SWITCH(name, ...) bool name() const;
#include "comp/rpt/rpt_device_switches.def"
#undef SWITCH

    // A logic element is several atoms, which the LAB charts count as one.
    bool has_split_logic_elements() const
    {
        return is_lowbeck() || is_borell() || is_pendrowii() || is_sorrel();
    }
    bool enable_display_package_skew_compensation_reporting() const
    {
        return m_show_package_skew_compensation;
    }
    // LUT RAM is reported slice by slice.
    bool enable_display_hram_reporting() const;
    // The element that the merged-transceiver tables name; DEV_ELEMENT_INVALID when there is none.
    DEV_ELEMENT_ENUM merged_jwb_element_kind() const;
    // How the pin-out file treats RREF pins.
    int rref_pin_mode() const;
    // The eight options of the pin-out file's legend and pin names.
    std::uint8_t pin_out_option_bits() const;

private:
    DEV_FAMILY_ENUM m_internal = DEV_FAMILY_INVALID;
    DEV_FAMILY_ENUM m_base = DEV_FAMILY_INVALID;
    bool m_show_package_skew_compensation = false;
};
