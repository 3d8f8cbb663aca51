// Supply and reference voltages, ascending.
#pragma once

#define ID_ENUM DEV_VOLTAGE_ENUM
#define ID_LIST "platform/ids/dev_voltage.def"
#include "platform/ids/id_list_declare.inc"
