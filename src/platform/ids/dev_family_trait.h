// What a device family can do.
#pragma once

#define ID_ENUM DEV_FAMILY_TRAIT_ENUM
#define ID_LIST "platform/ids/dev_family_trait.def"
#include "platform/ids/id_list_declare.inc"
