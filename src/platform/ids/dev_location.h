// The coordinates of a location.
#pragma once

#define ID_ENUM DEV_LOCATION_ENUM
#define ID_LIST "platform/ids/dev_location.def"
#include "platform/ids/id_list_declare.inc"
