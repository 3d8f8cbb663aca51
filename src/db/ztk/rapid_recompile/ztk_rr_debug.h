// Debug lines of rapid recompile that may also go to its cloud dump file.
#pragma once

#include <cstdio>

/// Writes the line and a newline to the file, when one is open and debug lines of the toolkit are shown.
[[gnu::format(printf, 2, 3)]] void ztk_rr_file_print(std::FILE* file, const char* format, ...);
/// The same line as a debug line and to the file.
[[gnu::format(printf, 2, 3)]] void ztk_rr_debug_and_file_print(std::FILE* file, const char* format, ...);
