// Power supplies of a part.
#pragma once

#define ID_ENUM DEV_POWER_SUPPLY_ENUM
#define ID_LIST "platform/ids/dev_power_supply.def"
#include "platform/ids/id_list_declare.inc"
