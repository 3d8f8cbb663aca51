// A limit on the memory that a process may reserve, for tests that a damaged count reserves no more than the file's
// bytes: reserved room is never touched, so only its address space shows it.
#pragma once

#include <cstddef>

// Lets the process reserve only `more_bytes` beyond what it holds now, for the rest of its life: call it in the child
// of a death test. The sanitizers' allocators reserve far more at once, so a test that needs this skips their build.
void limit_address_space(std::size_t more_bytes);

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool k_address_space_can_be_limited = false;
#else
inline constexpr bool k_address_space_can_be_limited = true;
#endif
