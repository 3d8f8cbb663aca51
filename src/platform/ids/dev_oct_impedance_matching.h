// On-chip terminations.
#pragma once

// dev_ids.cpp expands this same list; keep both paths alike.
#define ID_ENUM DEV_OCT_IMPEDANCE_MATCHING_ENUM
#define ID_LIST "platform/ids/dev_oct_impedance_matching.def"
#include "platform/ids/id_list_declare.inc"
