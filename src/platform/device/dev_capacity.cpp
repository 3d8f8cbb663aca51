/*
 * Counts the elements and memory bits that a design can use. The counting is written once and
 * takes the source of the counts as a callable: count_described reads a derived device's
 * descriptions, counted_in looks in a map for a die not yet derived. An enabled count in the
 * description takes precedence over either.
 */
#include "platform/device/dev_capacity.h"

#include "platform/device/dev_basic_info.h"

namespace {

// The kinds whose bits are summed; memory of a kind not listed here adds nothing.
constexpr DEV_ELEMENT_ENUM k_memory_blocks[] = {DEV_ELEMENT_SMALL_EAB, DEV_ELEMENT_MEDIUM_EAB, DEV_ELEMENT_LARGE_EAB,
                                                DEV_ELEMENT_EAB};

// What a derived device's descriptions count of a kind.
int count_described(DEV_ELEMENT_ENUM, const DEV_ELEMENT_DESC* description)
{
    return description ? description->get_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT) : 0;
}

// `count_of(element, description)` gives the instances of a kind, whose description may be null.
int count_available(const DEV_BASIC_INFO& basic_info, DEV_ELEMENT_ENUM element, const auto& count_of)
{
    const DEV_ELEMENT_DESC* description = basic_info.get_element_by_enum(element);
    // With 100 elements in total and 80 enabled, the answer is 80, and count_of isn't asked.
    if (description && description->is_valid_int_enum(DEV_ELEMENT_DESC_INT_ENABLED_COUNT))
        return description->get_int_data(DEV_ELEMENT_DESC_INT_ENABLED_COUNT);
    return count_of(element, description);
}

int count_memory_bits(const DEV_BASIC_INFO& basic_info, const auto& count_of)
{
    int bits = 0;
    // A kind without a description is skipped even if the map counts it, because the bits per
    // block come from the description. Ten blocks of 4096 bits add 40960.
    for (const DEV_ELEMENT_ENUM element : k_memory_blocks)
        if (const DEV_ELEMENT_DESC* block = basic_info.get_element_by_enum(element))
            bits +=
                count_available(basic_info, element, count_of) * block->get_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS);
    return bits;
}

// The family's descriptions lack the counts: a kind of the die that they do not describe counts all the same.
auto counted_in(const DEV_ELEMENT_COUNTS& counts)
{
    // Captures the map by reference, so the callable must not outlive it; the callers below use it
    // within a single call.
    return [&counts](DEV_ELEMENT_ENUM element, const DEV_ELEMENT_DESC*) {
        const auto found = counts.find(element);
        return found == counts.end() ? 0 : found->second;
    };
}

} // namespace

int dev_count_available_elements(const DEV_BASIC_INFO& basic_info, DEV_ELEMENT_ENUM element)
{
    return count_available(basic_info, element, count_described);
}

int dev_count_memory_bits(const DEV_BASIC_INFO& basic_info)
{
    return count_memory_bits(basic_info, count_described);
}

int dev_count_dsp_elements(const DEV_BASIC_INFO& basic_info)
{
    return dev_count_available_elements(basic_info, DEV_ELEMENT_MAC_MULT);
}

int dev_count_memory_bits(const DEV_BASIC_INFO& family, const DEV_ELEMENT_COUNTS& counts)
{
    return count_memory_bits(family, counted_in(counts));
}

int dev_count_dsp_elements(const DEV_BASIC_INFO& family, const DEV_ELEMENT_COUNTS& counts)
{
    // Needs no description of the kind, unlike the memory bits: without one, the count in the map
    // is the result, or 0 if the map lacks the kind.
    return count_available(family, DEV_ELEMENT_MAC_MULT, counted_in(counts));
}
