// The checks of a settings file that need the device database or more than one assignment.
#pragma once

#include "platform/project/acf_settings.h"

struct ACF_FAULT {
    size_t assignment_index;
    std::string text;
};

/// The first fault in assignments that are each well-formed.
std::optional<ACF_FAULT> acf_check_consistency(const std::vector<ACF_ASSIGNMENT>& assignments);
