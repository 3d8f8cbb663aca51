// The factory of the plug-in: which writer serves each arch-group type. The PLL mappers' types come from their own
// rows; the types below are those of the hard-IP and PCS writers and those that the plug-in claims without writing
// them.
#include "comp/asmdd/asmdd_factory.h"
#include "comp/asmdd/hd/asmdd_hd_mapper.h"
#include "comp/asmdd/manu/asmdd_manu_mappers.h"
#include "comp/asmdd/pll/asmdd_pll_mapper.h"

#include "platform/base/internal_error.h"

namespace {

// The types that the plug-in may serve; the factory answers nothing outside them.
constexpr int32_t k_first_type = 3156;
// Both bounds are inclusive and match the lowest and highest types in the tables below, 3156 and
// 4474. A type added outside them would enter the map but never be found, because the search tests
// the bounds first.
constexpr int32_t k_last_type = 4474;

// Both ends belong to the range, so {3526, 3533} stands for eight types and {3496, 3496} for one.
struct TYPE_RANGE {
    int32_t first;
    int32_t last;
};

// One mapper class serves all generated rows, and the class found by name tells it what to write.
// The name in the row must be one that the lookup knows, since its result is dereferenced at once.
ASM_ARCH_GROUP* make_generated(const ASMDB_ARCH_GROUP_BASE* group, std::string_view class_name)
{
    return new ASMDD_HD_MAPPER(group, *asmdd_find_hd_mapper_class(class_name));
}

// Works like make_generated for the three rows that share the enable mapper; their names must be
// known to asmdd_find_enable_class.
ASM_ARCH_GROUP* make_enable(const ASMDB_ARCH_GROUP_BASE* group, std::string_view class_name)
{
    return new ASMDD_ENABLE_MAPPER(group, *asmdd_find_enable_class(class_name));
}

// Gives a mapper with a class of its own the signature that a row's make pointer needs. The name
// goes unused, because the template argument already fixes the class.
template <class MAPPER>
ASM_ARCH_GROUP* make(const ASMDB_ARCH_GROUP_BASE* group, std::string_view)
{
    return new MAPPER(group);
}

// Ties a class name to its types and to the function that builds the writer. A row that leaves out
// the last field gets make_generated, so a hand-written mapper has to name its maker. The span
// only points at the types, which works because the tables have static storage.
struct WRITER_ROW {
    std::string_view class_name;
    std::span<const TYPE_RANGE> types;
    ASMDD_FACTORY_ENTRY::MAKE make = make_generated;
};

// These types get a plain ASM_ARCH_GROUP, so the search answers them with an object and not with
// null. The order of ranges has no effect, here or in the other tables, as each type ends up as a
// key in a map.
constexpr TYPE_RANGE k_claimed_types[] = {{3156, 3156}, {3284, 3291}, {3469, 3488},
                                          {3910, 3915}, {3917, 3917}, {3916, 3916}};
// Interlocks with the BITVEC table of the same block further down: between 3923 and 4440 each type
// is in exactly one of the two. From 4148 to 4308 they alternate in groups of seven, one type here
// and six there, as with 4148 and then 4149 to 4154. Moving a type means changing both tables.
constexpr TYPE_RANGE k_hd_korpe3_hip_cga_enum_to_enum_str_types[] = {
    {3193, 3193}, {3920, 3920}, {3921, 3921}, {3923, 3928}, {3930, 3950}, {3953, 3961}, {3968, 3972}, {3974, 3988},
    {3992, 3992}, {3994, 3996}, {4000, 4002}, {4004, 4004}, {4008, 4021}, {4027, 4027}, {4028, 4028}, {4034, 4034},
    {4035, 4035}, {4038, 4056}, {4058, 4060}, {4062, 4064}, {4066, 4068}, {4070, 4072}, {4074, 4076}, {4079, 4079},
    {4080, 4080}, {4109, 4109}, {4111, 4116}, {4120, 4131}, {4133, 4133}, {4137, 4143}, {4148, 4148}, {4155, 4155},
    {4162, 4162}, {4169, 4169}, {4176, 4176}, {4183, 4183}, {4190, 4190}, {4197, 4197}, {4204, 4204}, {4211, 4211},
    {4218, 4218}, {4225, 4225}, {4232, 4232}, {4239, 4239}, {4246, 4246}, {4253, 4253}, {4260, 4260}, {4267, 4267},
    {4274, 4274}, {4281, 4281}, {4288, 4288}, {4295, 4295}, {4302, 4302}, {4309, 4309}, {4327, 4342}, {4344, 4344},
    {4346, 4346}, {4348, 4348}, {4350, 4350}, {4352, 4352}, {4354, 4354}, {4356, 4356}, {4358, 4358}, {4360, 4360},
    {4364, 4380}, {4414, 4414}, {4415, 4415}, {4417, 4440}};
constexpr TYPE_RANGE k_hd_smrt_rx_pcs_pma_if_cga_enum_to_enum_str_types[] = {{3490, 3490}, {3491, 3491}};
constexpr TYPE_RANGE k_hd_smrt_tx_pcs_pma_if_cga_enum_to_enum_str_types[] = {{3492, 3492}};
// The gap at 3496 belongs to the PPMSEL writer in the next table; joining the two ranges would
// give that type two writers.
constexpr TYPE_RANGE k_hd_smrt_com_pcs_pma_if_cga_enum_to_enum_str_types[] = {{3493, 3495}, {3497, 3503}};
constexpr TYPE_RANGE k_manu_ppmsel_manu_types[] = {{3496, 3496}};
constexpr TYPE_RANGE k_hd_smrt_rx_pcs_pld_if_cga_enum_to_enum_str_types[] = {{3504, 3504}, {3505, 3505}};
constexpr TYPE_RANGE k_hd_smrt_tx_pcs_pld_if_cga_enum_to_enum_str_types[] = {{3506, 3506}};
// The gaps are served by the enable writers below: 3508 by EMSIP_ENABLE, 3522 by EN_CFG and 3523
// by EN_CFGUSR.
constexpr TYPE_RANGE k_hd_smrt_com_pcs_pld_if_cga_enum_to_enum_str_types[] = {{3507, 3507}, {3509, 3521}, {3524, 3524}};
constexpr TYPE_RANGE k_manu_emsip_enable_manu_types[] = {{3508, 3508}, {4474, 4474}};
constexpr TYPE_RANGE k_manu_hrdrstctrl_en_cfg_manu_types[] = {{3522, 3522}};
constexpr TYPE_RANGE k_manu_hrdrstctrl_en_cfgusr_manu_types[] = {{3523, 3523}};
constexpr TYPE_RANGE k_hd_pcs8g_pipe_interface_top_cga_enum_to_enum_str_types[] = {{3526, 3533}};
constexpr TYPE_RANGE k_hd_pcs8g_pipe_interface_top_bitvec_to_bitvec_types[] = {{3534, 3534}, {3535, 3535}};
// Apart from 3536 and 3537, these types are holes cut out of the 8G and 10G channel tables below.
// For example, 3549 lies between {3538, 3548} and {3550, 3573}, and 3747 between {3735, 3746} and
// {3748, 3750}.
constexpr TYPE_RANGE k_manu_manu_to_bitvec_types[] = {
    {3536, 3536}, {3537, 3537}, {3549, 3549}, {3580, 3580}, {3581, 3581}, {3583, 3583}, {3587, 3587},
    {3591, 3591}, {3594, 3594}, {3603, 3603}, {3604, 3604}, {3610, 3610}, {3613, 3613}, {3615, 3615},
    {3747, 3747}, {3751, 3751}, {3757, 3757}, {3766, 3766}, {3839, 3839}, {3857, 3857}};
constexpr TYPE_RANGE k_hd_pcs8g_digi_tx_cga_enum_to_enum_str_types[] = {{3538, 3548}, {3550, 3573}};
constexpr TYPE_RANGE k_hd_pcs8g_digi_rx_cga_enum_to_enum_str_types[] = {
    {3574, 3579}, {3582, 3582}, {3584, 3586}, {3588, 3590}, {3592, 3592}, {3593, 3593},
    {3595, 3602}, {3605, 3609}, {3611, 3611}, {3612, 3612}, {3614, 3614}, {3616, 3652}};
// Together with the BITVEC table that follows, this covers 3654 to 3677 without a gap or an
// overlap.
constexpr TYPE_RANGE k_hd_g3pcs_rx_chnl_cga_enum_to_enum_str_types[] = {{3654, 3667}, {3672, 3672}, {3674, 3677}};
constexpr TYPE_RANGE k_hd_g3pcs_rx_chnl_bitvec_to_bitvec_types[] = {{3668, 3671}, {3673, 3673}};
constexpr TYPE_RANGE k_hd_g3pcs_tx_chnl_cga_enum_to_enum_str_types[] = {{3678, 3680}, {3682, 3687}};
constexpr TYPE_RANGE k_hd_g3pcs_tx_chnl_bitvec_to_bitvec_types[] = {{3681, 3681}};
constexpr TYPE_RANGE k_hd_g3pcs_pipe_intf_cga_enum_to_enum_str_types[] = {
    {3688, 3703}, {3713, 3716}, {3720, 3723}, {3726, 3726}};
constexpr TYPE_RANGE k_hd_g3pcs_pipe_intf_bitvec_to_bitvec_types[] = {
    {3704, 3712}, {3717, 3719}, {3724, 3724}, {3725, 3725}};
constexpr TYPE_RANGE k_manu_pcs10g_manu_types[] = {{3729, 3734}};
// The receive channel's types, 3735 to 3817, are split over four tables: this one, the BITVEC and
// UINT tables below, and the manual one for 3747, 3751, 3757 and 3766.
constexpr TYPE_RANGE k_hd_pcs10g_rx_chnl_cga_enum_to_enum_str_types[] = {
    {3735, 3746}, {3748, 3750}, {3752, 3756}, {3758, 3765}, {3767, 3770}, {3772, 3790}, {3795, 3817}};
constexpr TYPE_RANGE k_hd_pcs10g_rx_chnl_bitvec_to_bitvec_types[] = {{3771, 3771}};
constexpr TYPE_RANGE k_hd_pcs10g_rx_chnl_cga_uint_to_enum_str_types[] = {{3791, 3794}};
// The transmit channel is split the same way over 3818 to 3900, with 3839 and 3857 in the manual
// table.
constexpr TYPE_RANGE k_hd_pcs10g_tx_chnl_cga_enum_to_enum_str_types[] = {
    {3818, 3832}, {3837, 3837}, {3838, 3838}, {3840, 3844}, {3846, 3853}, {3856, 3856}, {3858, 3900}};
constexpr TYPE_RANGE k_hd_pcs10g_tx_chnl_cga_uint_to_enum_str_types[] = {{3833, 3836}};
constexpr TYPE_RANGE k_hd_pcs10g_tx_chnl_bitvec_to_bitvec_types[] = {{3845, 3845}, {3854, 3854}, {3855, 3855}};
constexpr TYPE_RANGE k_hd_pcs8g_aggregate_cga_enum_to_enum_str_types[] = {{3902, 3908}};
constexpr TYPE_RANGE k_manu_cvp_enable_manu_types[] = {{3918, 3918}, {3919, 3919}};
constexpr TYPE_RANGE k_hd_korpe3_hip_bitvec_to_bitvec_types[] = {
    {3929, 3929}, {3951, 3951}, {3952, 3952}, {3962, 3967}, {3973, 3973}, {3989, 3991}, {3993, 3993}, {3997, 3999},
    {4003, 4003}, {4005, 4007}, {4022, 4026}, {4029, 4033}, {4036, 4036}, {4037, 4037}, {4057, 4057}, {4061, 4061},
    {4065, 4065}, {4069, 4069}, {4073, 4073}, {4077, 4077}, {4078, 4078}, {4081, 4108}, {4110, 4110}, {4117, 4119},
    {4132, 4132}, {4134, 4136}, {4144, 4147}, {4149, 4154}, {4156, 4161}, {4163, 4168}, {4170, 4175}, {4177, 4182},
    {4184, 4189}, {4191, 4196}, {4198, 4203}, {4205, 4210}, {4212, 4217}, {4219, 4224}, {4226, 4231}, {4233, 4238},
    {4240, 4245}, {4247, 4252}, {4254, 4259}, {4261, 4266}, {4268, 4273}, {4275, 4280}, {4282, 4287}, {4289, 4294},
    {4296, 4301}, {4303, 4308}, {4310, 4326}, {4343, 4343}, {4345, 4345}, {4347, 4347}, {4349, 4349}, {4351, 4351},
    {4353, 4353}, {4355, 4355}, {4357, 4357}, {4359, 4359}, {4361, 4363}, {4381, 4413}, {4416, 4416}};

// The writers of the hard IP and the PCS.
constexpr WRITER_ROW k_writer_rows[] = {
    {"ASMDD_HD_KORPE3_HIP_CGA_ENUM_TO_ENUM_STR", k_hd_korpe3_hip_cga_enum_to_enum_str_types},
    {"ASMDD_HD_SMRT_RX_PCS_PMA_IF_CGA_ENUM_TO_ENUM_STR", k_hd_smrt_rx_pcs_pma_if_cga_enum_to_enum_str_types},
    {"ASMDD_HD_SMRT_TX_PCS_PMA_IF_CGA_ENUM_TO_ENUM_STR", k_hd_smrt_tx_pcs_pma_if_cga_enum_to_enum_str_types},
    {"ASMDD_HD_SMRT_COM_PCS_PMA_IF_CGA_ENUM_TO_ENUM_STR", k_hd_smrt_com_pcs_pma_if_cga_enum_to_enum_str_types},
    {"ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU", k_manu_ppmsel_manu_types, make<ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU>},
    {"ASMDD_HD_SMRT_RX_PCS_PLD_IF_CGA_ENUM_TO_ENUM_STR", k_hd_smrt_rx_pcs_pld_if_cga_enum_to_enum_str_types},
    {"ASMDD_HD_SMRT_TX_PCS_PLD_IF_CGA_ENUM_TO_ENUM_STR", k_hd_smrt_tx_pcs_pld_if_cga_enum_to_enum_str_types},
    {"ASMDD_HD_SMRT_COM_PCS_PLD_IF_CGA_ENUM_TO_ENUM_STR", k_hd_smrt_com_pcs_pld_if_cga_enum_to_enum_str_types},
    {"ASMDD_HALVERNV_HD_DPIP_EMSIP_ENABLE_MANU", k_manu_emsip_enable_manu_types, make_enable},
    {"ASMDD_HALVERNV_HD_DPIP_HRDRSTCTRL_EN_CFG_MANU", k_manu_hrdrstctrl_en_cfg_manu_types, make_enable},
    {"ASMDD_HALVERNV_HD_DPIP_HRDRSTCTRL_EN_CFGUSR_MANU", k_manu_hrdrstctrl_en_cfgusr_manu_types, make_enable},
    {"ASMDD_HD_PCS8G_PIPE_INTERFACE_TOP_CGA_ENUM_TO_ENUM_STR",
     k_hd_pcs8g_pipe_interface_top_cga_enum_to_enum_str_types},
    {"ASMDD_HD_PCS8G_PIPE_INTERFACE_TOP_BITVEC_TO_BITVEC", k_hd_pcs8g_pipe_interface_top_bitvec_to_bitvec_types},
    {"ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC", k_manu_manu_to_bitvec_types, make<ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC>},
    {"ASMDD_HD_PCS8G_DIGI_TX_CGA_ENUM_TO_ENUM_STR", k_hd_pcs8g_digi_tx_cga_enum_to_enum_str_types},
    {"ASMDD_HD_PCS8G_DIGI_RX_CGA_ENUM_TO_ENUM_STR", k_hd_pcs8g_digi_rx_cga_enum_to_enum_str_types},
    {"ASMDD_HD_G3PCS_RX_CHNL_CGA_ENUM_TO_ENUM_STR", k_hd_g3pcs_rx_chnl_cga_enum_to_enum_str_types},
    {"ASMDD_HD_G3PCS_RX_CHNL_BITVEC_TO_BITVEC", k_hd_g3pcs_rx_chnl_bitvec_to_bitvec_types},
    {"ASMDD_HD_G3PCS_TX_CHNL_CGA_ENUM_TO_ENUM_STR", k_hd_g3pcs_tx_chnl_cga_enum_to_enum_str_types},
    {"ASMDD_HD_G3PCS_TX_CHNL_BITVEC_TO_BITVEC", k_hd_g3pcs_tx_chnl_bitvec_to_bitvec_types},
    {"ASMDD_HD_G3PCS_PIPE_INTF_CGA_ENUM_TO_ENUM_STR", k_hd_g3pcs_pipe_intf_cga_enum_to_enum_str_types},
    {"ASMDD_HD_G3PCS_PIPE_INTF_BITVEC_TO_BITVEC", k_hd_g3pcs_pipe_intf_bitvec_to_bitvec_types},
    {"ASMDD_HALVERNV_HD_DPIP_PCS10G_MANU", k_manu_pcs10g_manu_types, make<ASMDD_HALVERNV_HD_DPIP_PCS10G_MANU>},
    {"ASMDD_HD_PCS10G_RX_CHNL_CGA_ENUM_TO_ENUM_STR", k_hd_pcs10g_rx_chnl_cga_enum_to_enum_str_types},
    {"ASMDD_HD_PCS10G_RX_CHNL_BITVEC_TO_BITVEC", k_hd_pcs10g_rx_chnl_bitvec_to_bitvec_types},
    {"ASMDD_HD_PCS10G_RX_CHNL_CGA_UINT_TO_ENUM_STR", k_hd_pcs10g_rx_chnl_cga_uint_to_enum_str_types},
    {"ASMDD_HD_PCS10G_TX_CHNL_CGA_ENUM_TO_ENUM_STR", k_hd_pcs10g_tx_chnl_cga_enum_to_enum_str_types},
    {"ASMDD_HD_PCS10G_TX_CHNL_CGA_UINT_TO_ENUM_STR", k_hd_pcs10g_tx_chnl_cga_uint_to_enum_str_types},
    {"ASMDD_HD_PCS10G_TX_CHNL_BITVEC_TO_BITVEC", k_hd_pcs10g_tx_chnl_bitvec_to_bitvec_types},
    {"ASMDD_HD_PCS8G_AGGREGATE_CGA_ENUM_TO_ENUM_STR", k_hd_pcs8g_aggregate_cga_enum_to_enum_str_types},
    {"ASMDD_HALVERNV_HD_DPIP_CVP_ENABLE_MANU", k_manu_cvp_enable_manu_types,
     make<ASMDD_HALVERNV_HD_DPIP_CVP_ENABLE_MANU>},
    {"ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC", k_hd_korpe3_hip_bitvec_to_bitvec_types},
};

// Expands all ranges into one entry per type, so that a search is a single map lookup. Since no
// type may occur twice, the order of the three loops does not change the result.
std::map<int32_t, ASMDD_FACTORY_ENTRY> make_entries()
{
    std::map<int32_t, ASMDD_FACTORY_ENTRY> entries;
    const auto add = [&entries](int32_t type, ASMDD_FACTORY_ENTRY entry) {
        // emplace leaves an existing key alone and reports false, so a type listed in two tables
        // raises an internal error that names it. The insertion is itself the asserted condition,
        // so the map fills only as that condition is evaluated.
        INTERNAL_ASSERT_TEXT(entries.emplace(type, entry).second, fmt::format("Type {} has two writers", type));
    };
    // The entry keeps the address of mapper_class, so the list returned here has to live as long
    // as the map, which lasts until the program ends.
    for (const ASMDD_PLL_MAPPER_CLASS& mapper_class : asmdd_pll_mapper_classes())
        for (const ASMDD_TYPE_ROW& row : mapper_class.types)
            add(row.type, {ASMDD_WRITER_KIND::PLL_MAPPER, mapper_class.name, &mapper_class});
    for (const TYPE_RANGE& range : k_claimed_types)
        for (int32_t type = range.first; type <= range.last; ++type)
            add(type, {ASMDD_WRITER_KIND::CLAIM, "ASM_ARCH_GROUP"});
    // The null stands for the PLL class, which only PLL entries carry; a hard-block entry is built
    // through its make function instead.
    for (const WRITER_ROW& row : k_writer_rows)
        for (const TYPE_RANGE& range : row.types)
            for (int32_t type = range.first; type <= range.last; ++type)
                add(type, {ASMDD_WRITER_KIND::HARD_BLOCK, row.class_name, nullptr, row.make});
    return entries;
}

} // namespace

// The map is built on the first call and only read afterwards. The language makes that first
// construction happen once even with several threads, and a type with two writers shows up then,
// not at program start.
const std::map<int32_t, ASMDD_FACTORY_ENTRY>& asmdd_factory_entries()
{
    static const std::map<int32_t, ASMDD_FACTORY_ENTRY> entries = make_entries();
    return entries;
}

// Returns a new writer on each call and keeps no reference to it; null means that this plug-in
// does not serve the type. For example, 3284 gives a plain ASM_ARCH_GROUP, and 3522 goes through
// make_enable to an ASMDD_ENABLE_MAPPER.
ASM_ARCH_GROUP* ASMDD_ARCH_GROUP::asmdd_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group)
{
    const int32_t type = arch_group->get_type();
    // Turns away foreign types before the map is touched, so a request for one does not cause it
    // to be built.
    if (type < k_first_type || type > k_last_type)
        return nullptr;
    const std::map<int32_t, ASMDD_FACTORY_ENTRY>& entries = asmdd_factory_entries();
    const auto entry = entries.find(type);
    // Being within the bounds is not enough, as the tables leave gaps: 3489 and 3525 are in none
    // of those above and are found only if a PLL row lists them.
    if (entry == entries.end())
        return nullptr;
    switch (entry->second.kind) {
    // pll_class is set for this kind of entry only, so it may be dereferenced in this case and in
    // no other.
    case ASMDD_WRITER_KIND::PLL_MAPPER: return new ASMDD_PLL_MAPPER(arch_group, *entry->second.pll_class);
    case ASMDD_WRITER_KIND::CLAIM: return new ASM_ARCH_GROUP(arch_group);
    case ASMDD_WRITER_KIND::HARD_BLOCK: return entry->second.make(arch_group, entry->second.class_name);
    }
    // Reached only if kind holds a value outside the three cases, since each of them returns.
    return nullptr;
}
