// What the timing analyser must hear while the flow changes the fitter netlist.
#pragma once

class CMP_FACADE;

// Tells the timing analyser when the netlist is about to change, and when it may look again.
class FIT2_TIMING_EXPERT {
public:
    virtual ~FIT2_TIMING_EXPERT() = default;

    virtual void set_facade(CMP_FACADE* facade) = 0;
    // Each answers whether the analyser agrees; the flow goes no further when it does not.
    virtual bool timing_request_before_change() const = 0;
    virtual bool timing_request_after_change() const = 0;
};
