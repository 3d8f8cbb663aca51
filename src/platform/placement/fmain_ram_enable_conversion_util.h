#pragma once

// The family fitter's step after RAMs became LUT-RAMs: it reworks the enable signals of the new memories for the
// logic blocks that now hold them.
class FMAIN_RAM_ENABLE_CONVERSION_UTIL {
public:
    virtual ~FMAIN_RAM_ENABLE_CONVERSION_UTIL() = default;
    virtual void run() = 0;
};
