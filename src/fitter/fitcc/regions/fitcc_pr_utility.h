#pragma once

#include "platform/placement/pflow_pr_utility.h"

// Partial reconfiguration: partitions that live in reconfigurable placement regions. A project that has such regions
// cannot be fitted so far.
class FITCC_PR_UTILITY : public PFLOW_PR_UTILITY {
public:
    // Made for the live environment. A successful fit destroys it; after any other the host must.
    static FITCC_PR_UTILITY* get_instance();
    static void destroy();

    bool is_pr_compile() const override { return m_is_pr_compile; }
    void create_pr_bitmasks() override;

private:
    FITCC_PR_UTILITY();

    bool m_is_pr_compile = false;
};
