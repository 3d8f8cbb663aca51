// Asking the memory for a line that a loop will read a few steps later.
#pragma once

// As __builtin_prefetch, which GCC 12 at -O2 drops where its address is read from memory under a condition, as when a
// loop asks for the fan-outs of an element only where the element has a node: written as the instruction, it stays.
// Asking never faults, whatever the address.
inline void fetch_ahead(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}
