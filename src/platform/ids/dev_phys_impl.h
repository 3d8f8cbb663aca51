// Physical implementations (modes) of blocks and atoms.
#pragma once

#define ID_ENUM DEV_PHYS_IMPL_ENUM
#define ID_LIST "platform/ids/dev_phys_impl.def"
#include "platform/ids/id_list_declare.inc"
