#pragma once

#include "platform/placement/fmain_locked_constraint.h"

#include <memory>

class FITCC_ENV;
class FITCC_EXPAND_TO_BLOCK_UTIL_BODY;

// Widens an area over every block of one element type that crosses its boundary. It makes one pass: the edges of the
// widened area are not examined again. The result is always a rectangle; an area off the grid is left as it is.
class FITCC_EXPAND_TO_BLOCK_UTIL : public FMAIN_LOCKED_CONSTRAINT_EXPANDER_UTIL {
public:
    FITCC_EXPAND_TO_BLOCK_UTIL(const FITCC_ENV* env, DEV_ELEMENT_ENUM element);
    ~FITCC_EXPAND_TO_BLOCK_UTIL() override;

    bool expand(const FMAIN_LOCKED_CONSTRAINT* constraint, FMAIN_LOCKED_CONSTRAINT* returned_constraint) const override;

private:
    std::unique_ptr<const FITCC_EXPAND_TO_BLOCK_UTIL_BODY> m_body;
};
