#pragma once

#include "fitter/fitcc/env/fitcc_family_expert.h"
#include "platform/placement/fmain_locked_constraint.h"

#include <map>

class FITCC_ENV;

// Works on the live environment.
class FFIT_EXPERT : public FITCC_FAMILY_EXPERT {
public:
    // Places the periphery ahead of the fit, and remembers it for the preparation.
    bool place_periphery();

    bool fitter_preparation() const override;
    bool fitter_retry_preparation() const override { return true; }
    bool reentrant_fitter_preparation() const override { return fitter_preparation(); }
    bool io_smart_recompile() const override;
    void fitter_post_operations() const override;
    void fitter_post_check() const override;
    void report_io_rules() const override;
    void fitter_post_cleanup() const override;

private:
    std::map<int, FMAIN_LOCKED_CONSTRAINT> m_periphery; // by atom id
};
