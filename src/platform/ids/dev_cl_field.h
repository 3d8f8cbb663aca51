// Fields of a structured-ASIC cell record.
#pragma once

#define ID_ENUM DEV_CL_FIELD_ENUM
#define ID_LIST "platform/ids/dev_cl_field.def"
#include "platform/ids/id_list_declare.inc"
