// Internal errors: the only failure path of programming faults. A mistake in a user's file is a message instead.
#pragma once

#include <fmt/format.h>

#include <string_view>

class MSG_INTERNAL_ERROR {
public:
    static constexpr int EXIT_STATUS = 3;

    // Prints the text, module, file and line on the standard error stream and ends the process.
    [[noreturn, gnu::cold]] static void report(std::string_view text, const char* module, const char* file, int line);
};

// PALVOR_MODULE_TAG is set by the build target of the library that is being compiled.
#define INTERNAL_ERROR(text) MSG_INTERNAL_ERROR::report(text, PALVOR_MODULE_TAG, __FILE__, __LINE__)

// The arguments are those of fmt::format.
#define INTERNAL_ERROR_FMT(...) INTERNAL_ERROR(fmt::format(__VA_ARGS__))

// Assertions are checked in every build. The text is evaluated only on failure.
#define INTERNAL_ASSERT_TEXT(condition, text) ((condition) ? void() : INTERNAL_ERROR(text))
#define INTERNAL_ASSERT(condition) INTERNAL_ASSERT_TEXT(condition, #condition)
