// Traits and grades of devices and parts.
#pragma once

// Devices and parts have separate trait lists, so a trait of one is not a value of the other.
#define ID_ENUM DEV_DEVICE_TRAIT_ENUM
#define ID_LIST "platform/ids/device/dev_device_trait.def"
#include "platform/ids/id_list_declare.inc"

#define ID_ENUM DEV_PART_TRAIT_ENUM
#define ID_LIST "platform/ids/device/dev_part_trait.def"
#include "platform/ids/id_list_declare.inc"

// Variants are separate from DEV_FAMILY_ENUM, which dev_family.h declares.
#define ID_ENUM DEV_FAMILY_VARIANT_ENUM
#define ID_LIST "platform/ids/device/dev_family_variant.def"
#include "platform/ids/id_list_declare.inc"

// dev_ids.cpp holds the matching block.
#define ID_ENUM DEV_TEMPERATURE_ENUM
#define ID_LIST "platform/ids/device/dev_temperature.def"
#include "platform/ids/id_list_declare.inc"
