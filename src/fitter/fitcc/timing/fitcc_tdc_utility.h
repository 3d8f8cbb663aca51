#pragma once

#include "platform/timing/tdc_timing_modes.h"

class HDB_INSTANCE_NAME;

// The timing netlist of the design with its delays and slacks, as the environment manages it.
class FITCC_TDC_UTILITY {
public:
    virtual ~FITCC_TDC_UTILITY() = default;

    // What the utility was built or last annotated with.
    virtual TAPI_INVOKE_MODE get_tapi_mode() const = 0;
    virtual dat_timing_models get_timing_model() const = 0;
    virtual bool used_post_map_routing() const = 0;

    virtual void annotate_timing(TAPI_INVOKE_MODE mode, dat_timing_models model, bool force_post_map_routing,
                                 bool incremental) = 0;
    virtual void perform_timing_analysis(bool quiet) = 0;
    virtual void copy_tan_timing_assignments(HDB_INSTANCE_NAME* from, HDB_INSTANCE_NAME* to) = 0;
    virtual void set_reset_tdb_netlist_on_deletion(bool reset) = 0;
    virtual void set_deletion_of_tan_timing_assignments_during_rebuild(bool delete_assignments) = 0;
};
