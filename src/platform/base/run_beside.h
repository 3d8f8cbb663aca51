// Work that a thread of its own does while the caller does other work that needs none of its results.
#pragma once

#include <functional>

/// Runs `beside` on a thread of its own while `here` runs on the caller's, and returns once both have ended. Neither
/// may read what the other changes. An exception of `here` is thrown first, else one of `beside`. Where no thread can
/// be started, `beside` runs first and then `here`, as a caller that runs them one after the other would.
void gen_run_beside(const std::function<void()>& beside, const std::function<void()>& here);
