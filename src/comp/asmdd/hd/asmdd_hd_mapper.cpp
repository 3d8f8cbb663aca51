#include "comp/asmdd/hd/asmdd_hd_mapper.h"

#include "platform/base/internal_error.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/netlist/cga_interface.h"

namespace {

struct ASMDD_TYPE_SPAN {
    int32_t first;
    int32_t last;
};

struct ASMDD_TYPE_AND_ID {
    int32_t type;
    int32_t parameter;
};

// ---- PCI Express Gen3 hard IP

// These types take the bit-vector parameters from 3599 up, in order; the others take the rest of them one by one.
constexpr int32_t k_korpe3_first_ordered_bitvec = 3599;
constexpr ASMDD_TYPE_SPAN k_korpe3_bitvec_ordered_types[] = {
    {3929, 3929}, {3951, 3952}, {3962, 3967}, {3973, 3973}, {3989, 3991}, {3993, 3993}, {3997, 3999}, {4003, 4003},
    {4005, 4007}, {4022, 4026}, {4029, 4033}, {4036, 4037}, {4057, 4057}, {4061, 4061}, {4065, 4065}, {4069, 4069},
    {4073, 4073}, {4077, 4078}, {4081, 4108}, {4110, 4110}, {4117, 4119}, {4135, 4136}, {4146, 4147}, {4149, 4154},
    {4156, 4161}, {4163, 4168}, {4170, 4175}, {4177, 4182}, {4184, 4189}, {4191, 4196}, {4198, 4203}, {4205, 4210},
    {4212, 4217}, {4219, 4224}, {4226, 4231}, {4233, 4238}, {4240, 4245}, {4247, 4252}, {4254, 4258}};
constexpr ASMDD_TYPE_AND_ID k_korpe3_bitvec_other_types[] = {
    {4132, 3876}, {4134, 3821}, {4144, 3798}, {4145, 3857}, {4259, 3823}, {4261, 3863}, {4262, 3858}, {4263, 3860},
    {4264, 3856}, {4265, 3851}, {4266, 3839}, {4268, 3781}, {4269, 3835}, {4270, 3849}, {4271, 3808}, {4272, 3796},
    {4273, 3852}, {4275, 3864}, {4276, 3818}, {4277, 3841}, {4278, 3872}, {4279, 3846}, {4280, 3807}, {4282, 3871},
    {4283, 3802}, {4284, 3828}, {4285, 3836}, {4286, 3838}, {4287, 3801}, {4289, 3861}, {4290, 3843}, {4291, 3855},
    {4292, 3819}, {4293, 3788}, {4294, 3830}, {4296, 3834}, {4297, 3842}, {4298, 3848}, {4299, 3837}, {4300, 3822},
    {4301, 3866}, {4303, 3820}, {4304, 3844}, {4305, 3790}, {4306, 3867}, {4307, 3875}, {4308, 3782}, {4310, 3827},
    {4311, 3869}, {4312, 3805}, {4313, 3874}, {4314, 3847}, {4315, 3770}, {4316, 3771}, {4317, 3772}, {4318, 3773},
    {4319, 3774}, {4320, 3775}, {4321, 3776}, {4322, 3777}, {4323, 3778}, {4324, 3779}, {4325, 3859}, {4326, 3780},
    {4343, 3840}, {4345, 3803}, {4347, 3862}, {4349, 3789}, {4351, 3870}, {4353, 3783}, {4355, 3812}, {4357, 3809},
    {4359, 3813}, {4361, 3815}, {4362, 3825}, {4363, 3799}, {4381, 3784}, {4382, 3833}, {4383, 3806}, {4384, 3853},
    {4385, 3817}, {4386, 3868}, {4387, 3786}, {4388, 3810}, {4389, 3873}, {4390, 3816}, {4391, 3826}, {4392, 3879},
    {4393, 3804}, {4394, 3814}, {4395, 3831}, {4396, 3854}, {4397, 3797}, {4398, 3787}, {4399, 3877}, {4400, 3829},
    {4401, 3793}, {4402, 3795}, {4403, 3845}, {4404, 3832}, {4405, 3824}, {4406, 3850}, {4407, 3785}, {4408, 3800},
    {4409, 3792}, {4410, 3878}, {4411, 3794}, {4412, 3811}, {4413, 3791}, {4416, 3865}};

const std::map<int32_t, int32_t>& korpe3_bitvec_parameters()
{
    static const std::map<int32_t, int32_t> parameters = [] {
        std::map<int32_t, int32_t> by_type;
        int32_t parameter = k_korpe3_first_ordered_bitvec;
        for (const ASMDD_TYPE_SPAN& span : k_korpe3_bitvec_ordered_types)
            for (int32_t type = span.first; type <= span.last; ++type)
                by_type.emplace(type, parameter++);
        for (const ASMDD_TYPE_AND_ID& row : k_korpe3_bitvec_other_types)
            by_type.emplace(row.type, row.parameter);
        return by_type;
    }();
    return parameters;
}

constexpr ASMDD_HD_MAPPER_CLASS k_classes[] = {
    {"ASMDD_HD_KORPE3_HIP_BITVEC_TO_BITVEC", ASMDD_HD_KIND::BITVEC_TO_BITVEC, ASMDD_INDEX_RULE::ATOM_INDEX, 3929, 4416,
     korpe3_bitvec_parameters},
};

} // namespace

const ASMDD_HD_MAPPER_CLASS* asmdd_find_hd_mapper_class(std::string_view name)
{
    const auto found = std::ranges::find(k_classes, name, &ASMDD_HD_MAPPER_CLASS::name);
    return found == std::end(k_classes) ? nullptr : &*found;
}

void ASMDD_HD_MAPPER::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const int32_t index = find_index(atom);
    if (index == -1)
        return;
    const int32_t parameter = find_parameter();
    switch (m_class.kind) {
    case ASMDD_HD_KIND::BITVEC_TO_BITVEC: copy_bits(atom, parameter, static_cast<uint32_t>(index), streams); return;
    }
}

int32_t ASMDD_HD_MAPPER::find_index(const CDB_ATOM_NODE* atom) const
{
    if (m_class.index_rule == ASMDD_INDEX_RULE::ATOM_INDEX) {
        const bool served = s_atom_asm_index != -1 && s_atom_block_type == BLOCK_HSSI_GEN3_PCIE_HIP_ATOM &&
                            m_asmdb_arch_group->get_block_type() == BLOCK_HSSI_GEN3_PCIE_HIP;
        return served ? s_atom_asm_index : -1;
    }
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    resolve_index(atom, &index, &block_type);
    return index;
}

int32_t ASMDD_HD_MAPPER::find_parameter() const
{
    const int32_t type = m_asmdb_arch_group->get_type();
    const bool in_range = m_class.first_type == 0 || (type >= m_class.first_type && type <= m_class.last_type);
    const std::map<int32_t, int32_t>& parameters = m_class.parameters();
    const auto parameter = parameters.find(type);
    if (!in_range || parameter == parameters.end())
        INTERNAL_ERROR_FMT("unknown arch_type for {} archgroup", m_class.name);
    return parameter->second;
}

void ASMDD_HD_MAPPER::copy_bits(const CDB_ATOM_NODE* atom, int32_t parameter, uint32_t index,
                                ASMDB_SETTING_STREAMS& streams) const
{
    ZTL_BOOL_VECTOR bits;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(parameter), &bits),
                         "Failed to get bitvec data from atom.");
    vector_mux_select(index, bits, streams);
}
