// I/O standards.
#pragma once

// Data about each standard is declared in dev_pad_data.h.
#define ID_ENUM DEV_IO_STANDARD_ENUM
#define ID_LIST "platform/ids/dev_io_standard.def"
#include "platform/ids/id_list_declare.inc"
