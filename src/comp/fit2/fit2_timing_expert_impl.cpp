#include "comp/fit2/fit2_timing_expert_impl.h"

#include "platform/base/internal_error.h"
#include "platform/timing/tdc_accessories.h"

namespace {

TDC_ACCESSORIES& get_accessories()
{
    TDC_ACCESSORIES* tdc_accessories = tdc_get_accessories();
    INTERNAL_ASSERT(tdc_accessories != NULL);
    return *tdc_accessories;
}

} // namespace

std::unique_ptr<FIT2_TIMING_EXPERT> fit2_create_timing_expert(const std::string& rev_name)
{
    INTERNAL_ASSERT_TEXT(!rev_name.empty(), "::gen_strlen(rev_name.c_str()) != 0");
    return std::make_unique<FIT2_TIMING_EXPERT_IMPL>(rev_name);
}

void FIT2_TIMING_EXPERT_IMPL::set_facade(CMP_FACADE* facade)
{
    INTERNAL_ASSERT(facade != NULL);
    m_facade = facade;
}

bool FIT2_TIMING_EXPERT_IMPL::timing_request_before_change() const
{
    return get_accessories().prepare_for_netlist_change(m_facade);
}

bool FIT2_TIMING_EXPERT_IMPL::timing_request_after_change() const
{
    return get_accessories().finish_netlist_change(m_facade);
}
