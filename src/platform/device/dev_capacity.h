// What a device offers a design, from the element descriptions of its basic information, as the summaries of the
// reports give it against what the design uses.
#pragma once

#include "platform/ids/dev_element.h"

#include <map>

class DEV_BASIC_INFO;

// The instances of each kind, for a die that is yet to be derived.
using DEV_ELEMENT_COUNTS = std::map<DEV_ELEMENT_ENUM, int>;

// The elements of the kind that a design may use: those enabled, where the description says so, or else all of them.
int dev_count_available_elements(const DEV_BASIC_INFO& basic_info, DEV_ELEMENT_ENUM element);
// The bits of every memory block.
int dev_count_memory_bits(const DEV_BASIC_INFO& basic_info);
// Its multipliers, each the element of the kind that the family counts in.
int dev_count_dsp_elements(const DEV_BASIC_INFO& basic_info);

// The same for a die of the family whose blocks are so many, before it is derived: `family` has the descriptions of
// the family's kinds, without their counts.
int dev_count_memory_bits(const DEV_BASIC_INFO& family, const DEV_ELEMENT_COUNTS& counts);
int dev_count_dsp_elements(const DEV_BASIC_INFO& family, const DEV_ELEMENT_COUNTS& counts);
