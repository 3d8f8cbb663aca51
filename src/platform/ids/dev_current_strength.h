// Output drive strengths.
#pragma once

// dev_ids.cpp expands this same list; keep both paths alike.
#define ID_ENUM DEV_CURRENT_STRENGTH_ENUM
#define ID_LIST "platform/ids/dev_current_strength.def"
#include "platform/ids/id_list_declare.inc"
