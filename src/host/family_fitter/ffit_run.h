#pragma once

#include "host/family_fitter/ffit_expert.h"

#include <memory>

class CMP_FACADE;
class FITCC_EXPERT;

// One fitting environment with the family's objects in it. One run is live at a time, and ends before its facade does.
class FFIT_RUN {
public:
    explicit FFIT_RUN(CMP_FACADE* facade);
    ~FFIT_RUN();

    FITCC_ENV* get_env() const;
    // Optional, ahead of fit(), which then leaves the periphery where it is. False after an error.
    bool place_periphery();
    // Once; true when the design fits.
    bool fit();

private:
    void release_given_routing() const;

    FFIT_EXPERT m_family;
    std::unique_ptr<FITCC_EXPERT> m_driver;
    bool m_partitions_merged = true;
};
