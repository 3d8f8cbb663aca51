// Device families.
#pragma once

// Families only; what they can do is in dev_family_trait.h.
#define ID_ENUM DEV_FAMILY_ENUM
#define ID_LIST "platform/ids/dev_family.def"
#include "platform/ids/id_list_declare.inc"
