/*
 * Decides from the internal and base families of a compile which panels, columns and layouts
 * apply. Most answers are rules of the form "only these families" or "all except these", kept as
 * data and tested by one function. init_for_family stores the two families and must run before the
 * questions are asked, since the answers depend on them.
 */
#include "comp/rpt/rpt_device_info.h"

#include "platform/base/ini_settings.h"

using namespace rpt_families;

namespace {

enum RULE : bool { EXCEPT = false, ONLY = true };

struct FAMILY_RULE {
    RULE rule;
    RPT_FAMILY_SET families;

    // Membership is compared with the rule itself, which works because ONLY is true and EXCEPT is
    // false: a family outside the set satisfies EXCEPT, one inside satisfies ONLY.
    constexpr bool holds_for(DEV_FAMILY_ENUM family) const { return families.contains(family) == rule; }
};

// By internal family, bit 0 first.
constexpr FAMILY_RULE k_pin_out_options[] = {
    {ONLY, {PCIE, DEV_FAMILY_CLX, HALVERNV}},
    {ONLY, {DEV_FAMILY_OBRELV, DEV_FAMILY_PENDROWV, DEV_FAMILY_BORELL}},
    {EXCEPT, {BORELL, CLX, DEV_FAMILY_QUILLON}},
    {ONLY, {PCIE, HV_JWB, HALVERNIIJW}},
    {ONLY, {HALVERNIIJW}},
    {ONLY, {PCIE, HV_JWB}},
    {ONLY, {PCIE, HV_JWB}},
    {ONLY, {PCIE, HV_JWB}},
};

// By base family.
constexpr int k_default_rref_pin_mode = 3;
// Searched from the top, with the first match winning; a base family in neither row gets the
// default mode.
constexpr std::pair<RPT_FAMILY_SET, int> k_rref_pin_modes[] = {
    {{DEV_FAMILY_WJW_LOGIC, DEV_FAMILY_CLXIV, DEV_FAMILY_WJW}, 2},
    {{DEV_FAMILY_GALTOR, DEV_FAMILY_QUILLON}, 0},
};

} // namespace

void RPT_DEVICE_INFO::init_for_family(DEV_FAMILY_ENUM internal_family, DEV_FAMILY_ENUM base_family)
{
    m_internal = internal_family;
    m_base = base_family;
    m_show_package_skew_compensation =
        m_internal == DEV_FAMILY_GALTOR ||
        (HV_JWB.contains(m_internal) && cfg_is_on("enable_display_package_skew_compensation_reporting", true));
}

// Expands each entry of the .def file into a method. The family argument is pasted onto m_ and so
// must be internal or base. The header expands the same entries into declarations, so one new
// entry supplies both.
#define SWITCH(name, family, rule, ...)                                                                                \
    bool RPT_DEVICE_INFO::name() const                                                                                 \
    {                                                                                                                  \
        constexpr FAMILY_RULE k_rule = {rule, {__VA_ARGS__}};                                                          \
        return k_rule.holds_for(m_##family);                                                                           \
    }
#include "comp/rpt/rpt_device_switches.def"
#undef SWITCH

bool RPT_DEVICE_INFO::enable_display_hram_reporting() const
{
    return HV_JWB.contains(m_internal) || CLX.contains(m_internal) || is_hv();
}

DEV_ELEMENT_ENUM RPT_DEVICE_INFO::merged_jwb_element_kind() const
{
    if (WJW.contains(m_internal))
        return DEV_ELEMENT_HSSI_TX_PCS;
    return HALVERNIIJW.contains(m_internal) ? DEV_ELEMENT_HSSI_TX : DEV_ELEMENT_INVALID;
}

int RPT_DEVICE_INFO::rref_pin_mode() const
{
    for (const auto& [families, mode] : k_rref_pin_modes)
        if (families.contains(m_base))
            return mode;
    return k_default_rref_pin_mode;
}

// Bit n is set when rule n of the table holds, so reordering the table changes the result.
// DEV_FAMILY_HALVERNIIJW meets rules 2, 3 and 4, which gives 4 + 8 + 16 = 28. Eight rules fill the
// byte; the bit of a ninth would be lost.
std::uint8_t RPT_DEVICE_INFO::pin_out_option_bits() const
{
    std::uint8_t bits = 0;
    for (std::size_t bit = 0; bit < std::size(k_pin_out_options); ++bit)
        bits |= k_pin_out_options[bit].holds_for(m_internal) << bit;
    return bits;
}
