// System calls that a test makes fail, as a file system without links or a failing disk would.
#pragma once

#include <cstdint>
#include <initializer_list>

// Makes every later call of these system calls by this process, and by the threads that it starts, fail with the
// error. For a child process, which cannot undo it.
bool refuse_system_calls(std::initializer_list<std::uint32_t> calls, int error);
