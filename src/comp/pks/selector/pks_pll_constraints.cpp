// Sorts the PLLs of the design and of the part into kinds, and compares each kind.
#include "comp/pks/selector/pks_dev_selector_private.h"
#include "platform/toolbox/cut_pll_computation_util.h"

namespace {

struct PLL_COUNTS {
    int enhanced = 0; // with either scan chain
    int short_chain = 0;
    int long_chain = 0;
    int fast = 0;
    int cdr = 0;
    int gpll = 0;
    int mpll = 0;
    int total = 0;
};

// The physical implementations by which a device lists its PLLs.
struct IMPLEMENTATION_RANGE {
    int first;
    int last;
    int PLL_COUNTS::*kind;
};

constexpr IMPLEMENTATION_RANGE k_implementations[] = {
    {26, 26, &PLL_COUNTS::short_chain}, {27, 30, &PLL_COUNTS::long_chain}, {157, 159, &PLL_COUNTS::long_chain},
    {31, 32, &PLL_COUNTS::fast},        {162, 168, &PLL_COUNTS::fast},     {330, 330, &PLL_COUNTS::fast},
    {350, 353, &PLL_COUNTS::fast},      {33, 33, &PLL_COUNTS::cdr},        {555, 555, &PLL_COUNTS::gpll},
    {556, 556, &PLL_COUNTS::mpll},
};

PLL_COUNTS count_available_plls(const DEV_ELEMENT_DESC* pll_desc, int total)
{
    INTERNAL_ASSERT(pll_desc != NULL);
    PLL_COUNTS counts{.total = total};
    for (const std::vector<int>& row : pll_desc->get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PLL_COUNTS))
        for (const IMPLEMENTATION_RANGE& range : k_implementations)
            if (row.at(0) >= range.first && row.at(0) <= range.last)
                counts.*range.kind += row.at(1);
    counts.enhanced = counts.short_chain + counts.long_chain;
    return counts;
}

// It counts towards a kind only when it can be of no other.
void count_automatic_pll(const CDB_ATOM_NODE* pll, PLL_COUNTS& counts)
{
    if (CUT_PLL_UTIL::is_separate_gpp_egpp_supported(pll)) {
        const bool is_long = CUT_PLL_UTIL::is_used_as_egpp_pll(pll);
        const bool is_short = CUT_PLL_UTIL::is_used_as_gpp_pll(pll);
        counts.long_chain += is_long;
        counts.short_chain += is_short;
        counts.enhanced += is_long || is_short;
        return;
    }
    const bool can_be_enhanced = CUT_PLL_COMPUTATION_UTIL::can_be_configured_as(pll, CDB_PLL_TYPE_ENHANCED);
    const bool can_be_fast = CUT_PLL_COMPUTATION_UTIL::can_be_configured_as(pll, CDB_PLL_TYPE_FAST);
    counts.enhanced += can_be_enhanced && !can_be_fast;
    counts.fast += can_be_fast && !can_be_enhanced;
}

PLL_COUNTS count_used_plls(const CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family)
{
    PLL_COUNTS counts;
    for (const CDB_ATOM_NODE* pll : pks_gather_atoms(netlist, &CDB_ATOM_NODE::is_pll)) {
        const CDB_PLL_TYPE_ENUM type = CUT_PLL_UTIL::get_pll_type(pll);
        ++counts.total;
        counts.fast += type == CDB_PLL_TYPE_FAST;
        counts.cdr += type == CDB_PLL_TYPE_CDR;
        counts.gpll += type == CDB_PLL_TYPE_GPLL;
        counts.mpll += type == CDB_PLL_TYPE_MPLL;
        if (type == CDB_PLL_TYPE_ENHANCED) {
            ++counts.enhanced;
            counts.short_chain +=
                CUT_PLL_UTIL::is_separate_gpp_egpp_supported(pll) && CUT_PLL_UTIL::is_used_as_gpp_pll(pll);
        } else if (type == CDB_PLL_TYPE_AUTO && family != DEV_FAMILY_PENDROW) {
            count_automatic_pll(pll, counts);
        }
    }
    return counts;
}

struct KIND_ROW {
    const char* display_name;
    int cause;
    int PLL_COUNTS::*count;
};

constexpr KIND_ROW k_kinds[] = {
    {"Enhanced PLLs", PKS_CONSTRAINT_ENHANCED_PLLS, &PLL_COUNTS::enhanced},
    {"Enhanced (short chain) PLLs", PKS_CONSTRAINT_SHORT_CHAIN_PLLS, &PLL_COUNTS::short_chain},
    {"Enhanced (long chain)  PLLs", PKS_CONSTRAINT_LONG_CHAIN_PLLS, &PLL_COUNTS::long_chain},
    {"Fast PLLs", PKS_CONSTRAINT_FAST_PLLS, &PLL_COUNTS::fast},
    {"PLLs", DEV_ELEMENT_PLL, &PLL_COUNTS::total},
    {"CDR PLLs", PKS_CONSTRAINT_CDR_PLLS, &PLL_COUNTS::cdr},
    {"GPLL PLLs", PKS_CONSTRAINT_GPLLS, &PLL_COUNTS::gpll},
    {"MPLL PLLs", PKS_CONSTRAINT_MPLLS, &PLL_COUNTS::mpll},
};

} // namespace

PKS_VERDICT PKS_DEV_SELECTOR_PRIVATE::check_plls() const
{
    if (cfg_is_on("PKS_DASKIN_CHECK_PLL_SKIP"))
        return std::nullopt;
    const DEV_BASIC_INFO* basic_info = get_device_under_test().get_basic_info();
    const DEV_FAMILY_ENUM family = basic_info->get_family_enum();
    const int total = get_element_capacity(DEV_ELEMENT_PLL, basic_info);
    const bool is_daskin = DEV_FAMILY_MANAGER().get_base_family_enum(family) == DEV_FAMILY_DASKIN;
    if (total < 1 || (!is_daskin && !CUT_PLL_COMPUTATION_UTIL::is_family_supported(family))) {
        DEBUG_PRINTF("No detailed PLL check for this family or device");
        return std::nullopt;
    }

    const PLL_COUNTS available = count_available_plls(basic_info->get_element_by_enum(DEV_ELEMENT_PLL), total);
    DMGR_UTILITY::load_timing_info_for_model(
        DEV_TIMING_MODEL_SLOW, DEV_OPERATING_CONDITIONS::get_default_slow_timing_corner(get_part_under_test()));
    const PLL_COUNTS used = count_used_plls(m_netlist, family);

    // Every kind is compared, so that the debug lines show them all.
    PKS_VERDICT first_shortage;
    for (const KIND_ROW& kind : k_kinds) {
        const PKS_VERDICT shortage =
            check_limit({kind.display_name, kind.cause, used.*kind.count, available.*kind.count});
        if (!first_shortage)
            first_shortage = shortage;
    }
    return first_shortage;
}
