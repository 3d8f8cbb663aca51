// A rapid-recompile callback that duplicates registers whose loads the merge spread far apart, and splits the loads
// among the copies by position.
#pragma once

#include "db/ztk/rapid_recompile/ztk_rr_utility.h"

#include <memory>

class CMP_FACADE;
class ZTK_RR_FSYN_IMPL;

class ZTK_RR_FSYN : public ZTK_RR_CALLBACK {
public:
    explicit ZTK_RR_FSYN(CMP_FACADE* cmp);
    ~ZTK_RR_FSYN();
    ZTK_RR_FSYN(const ZTK_RR_FSYN&) = delete;
    ZTK_RR_FSYN& operator=(const ZTK_RR_FSYN&) = delete;

    const char* get_name() const override { return "ZTK_RR_FSYN"; }
    bool need_rcf() const override { return false; }
    void cache_rcf(RCF_INTERFACE_WRAPPER* rcf) override;
    /// Always true: a register that cannot be duplicated is left as it is.
    bool perform_final_transformations(const IDU_PARTITION* partition, CDB_CHIP_DB_ENTRY* chip,
                                       HDB_CMP_ACTION_PT_INSTANCE* cap) override;

private:
    std::unique_ptr<ZTK_RR_FSYN_IMPL> m_impl;
};
