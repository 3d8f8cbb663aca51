// The kinds of block and routing element that a die is made of.
#pragma once

#define ID_ENUM DEV_ELEMENT_ENUM
#define ID_LIST "platform/ids/dev_element.def"
#include "platform/ids/id_list_declare.inc"
