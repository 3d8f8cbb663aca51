// The way in which a routing element runs from its origin.
#pragma once

#define ID_ENUM DEV_DIRECTION_ENUM
#define ID_LIST "platform/ids/dev_direction.def"
#include "platform/ids/id_list_declare.inc"
