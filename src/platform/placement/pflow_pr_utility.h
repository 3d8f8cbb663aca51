#pragma once

// What the periphery flow asks about partial reconfiguration.
class PFLOW_PR_UTILITY {
public:
    virtual ~PFLOW_PR_UTILITY() = default;

    virtual bool is_pr_compile() const = 0;
    // Hands the masks of the reconfigurable regions to the chip entry, once the design is routed.
    virtual void create_pr_bitmasks() = 0;
};
