#pragma once

#include <string>

// The innermost callers of the calling function, one on each line.
std::string err_get_stack_trace(int max_frames = 10);
