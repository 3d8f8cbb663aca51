// Which edge of an output is delayed.
#pragma once

#define ID_ENUM DEV_OUTPUT_DUTY_CYCLE_ENUM
#define ID_LIST "platform/ids/dev_output_duty_cycle.def"
#include "platform/ids/id_list_declare.inc"
