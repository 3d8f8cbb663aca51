// The names of all device enumerations.
#include "platform/ids/dev_basic_info_data.h"
#include "platform/ids/dev_cl_field.h"
#include "platform/ids/dev_current_strength.h"
#include "platform/ids/dev_die_data.h"
#include "platform/ids/dev_direction.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_family_trait.h"
#include "platform/ids/dev_io_rule.h"
#include "platform/ids/dev_io_standard.h"
#include "platform/ids/dev_location.h"
#include "platform/ids/dev_oct_impedance_matching.h"
#include "platform/ids/dev_output_duty_cycle.h"
#include "platform/ids/dev_pad_data.h"
#include "platform/ids/dev_part_kinds.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/ids/dev_pkg_data.h"
#include "platform/ids/dev_power_supply.h"
#include "platform/ids/dev_voltage.h"

// Each block pairs an enumeration with the list that its header declares it from; with two
// different lists the names would no longer fit the values. The include must leave both macros
// undefined, or the next block would redefine them with another value, which the language forbids.
#define ID_ENUM DEV_FAMILY_ENUM
#define ID_LIST "platform/ids/dev_family.def"
#include "platform/ids/id_list_define.inc"

// A separate enumeration from the families above, though the names differ only at the end.
#define ID_ENUM DEV_FAMILY_TRAIT_ENUM
#define ID_LIST "platform/ids/dev_family_trait.def"
#include "platform/ids/id_list_define.inc"

// This block and the next three belong to dev_part_kinds.h. Their lists lie in the device
// subdirectory, unlike the two above.
#define ID_ENUM DEV_DEVICE_TRAIT_ENUM
#define ID_LIST "platform/ids/device/dev_device_trait.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PART_TRAIT_ENUM
#define ID_LIST "platform/ids/device/dev_part_trait.def"
#include "platform/ids/id_list_define.inc"

// A variant is not a family: DEV_FAMILY_ENUM has its own list, in another directory.
#define ID_ENUM DEV_FAMILY_VARIANT_ENUM
#define ID_LIST "platform/ids/device/dev_family_variant.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_TEMPERATURE_ENUM
#define ID_LIST "platform/ids/device/dev_temperature.def"
#include "platform/ids/id_list_define.inc"

// From here to the output duty cycle the lists lie directly in the ids directory again.
#define ID_ENUM DEV_LOCATION_ENUM
#define ID_LIST "platform/ids/dev_location.def"
#include "platform/ids/id_list_define.inc"

// The list behind dev_direction.h; a direction added there needs no change here.
#define ID_ENUM DEV_DIRECTION_ENUM
#define ID_LIST "platform/ids/dev_direction.def"
#include "platform/ids/id_list_define.inc"

// The element kinds themselves; the data that describes a kind comes from the DEV_ELEMENT_DESC
// lists further down.
#define ID_ENUM DEV_ELEMENT_ENUM
#define ID_LIST "platform/ids/dev_element.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PHYS_IMPL_ENUM
#define ID_LIST "platform/ids/dev_phys_impl.def"
#include "platform/ids/id_list_define.inc"

// The I/O standards themselves; their descriptive data has three lists of its own below.
#define ID_ENUM DEV_IO_STANDARD_ENUM
#define ID_LIST "platform/ids/dev_io_standard.def"
#include "platform/ids/id_list_define.inc"

// Voltages and power supplies are two enumerations with two lists, so a value of one does not
// stand for the other.
#define ID_ENUM DEV_VOLTAGE_ENUM
#define ID_LIST "platform/ids/dev_voltage.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_POWER_SUPPLY_ENUM
#define ID_LIST "platform/ids/dev_power_supply.def"
#include "platform/ids/id_list_define.inc"

// Must name the same list as dev_current_strength.h.
#define ID_ENUM DEV_CURRENT_STRENGTH_ENUM
#define ID_LIST "platform/ids/dev_current_strength.def"
#include "platform/ids/id_list_define.inc"

// Must name the same list as dev_oct_impedance_matching.h.
#define ID_ENUM DEV_OCT_IMPEDANCE_MATCHING_ENUM
#define ID_LIST "platform/ids/dev_oct_impedance_matching.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_OUTPUT_DUTY_CYCLE_ENUM
#define ID_LIST "platform/ids/dev_output_duty_cycle.def"
#include "platform/ids/id_list_define.inc"

// This block and the four after it match dev_io_rule.h, in the same order, with lists in the
// device subdirectory.
#define ID_ENUM DEV_IO_RULE_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule.def"
#include "platform/ids/id_list_define.inc"

// The outcome of a rule, kept apart from its severity, which has a list of its own below.
#define ID_ENUM DEV_IO_RULE_STATUS_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_status.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_IO_RULE_CATEGORY_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_category.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_IO_RULE_SEVERITY_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_severity.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_IO_RULE_AREA_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_area.def"
#include "platform/ids/id_list_define.inc"

// The data lists of the rules are declared in dev_pad_data.h and not in dev_io_rule.h, so a change
// to them has to be matched there.
#define ID_ENUM DEV_IO_RULE_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_IO_RULE_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_rule_string_data.def"
#include "platform/ids/id_list_define.inc"

// The nine blocks from here to the location strings follow dev_basic_info_data.h one for one,
// which makes a forgotten list easy to spot.
#define ID_ENUM DEV_BASIC_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_basic_info_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_BASIC_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_basic_info_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_BASIC_INFO_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_basic_info_string_data.def"
#include "platform/ids/id_list_define.inc"

// Four lists describe an element kind: bool, int, string and 2D int.
#define ID_ENUM DEV_ELEMENT_DESC_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_ELEMENT_DESC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_ELEMENT_DESC_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_string_data.def"
#include "platform/ids/id_list_define.inc"

// The type name and the file name both carry 2d; without it the block would repeat the plain int
// list.
#define ID_ENUM DEV_ELEMENT_DESC_2D_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_element_desc_2d_int_data.def"
#include "platform/ids/id_list_define.inc"

// Data about a coordinate, not to be mixed up with DEV_LOCATION_ENUM above, whose list is in the
// ids directory.
#define ID_ENUM DEV_LOCATION_DESC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_location_desc_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_LOCATION_DESC_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_location_desc_string_data.def"
#include "platform/ids/id_list_define.inc"

// The die lists run int, bool, string, as in dev_die_data.h, while the groups around them start
// with bool.
#define ID_ENUM DEV_DIE_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_die_info_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_DIE_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_die_info_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_DIE_INFO_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_die_info_string_data.def"
#include "platform/ids/id_list_define.inc"

// Pad data and pad info data are different sets: this one has bool, int and string lists.
#define ID_ENUM DEV_PAD_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PAD_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PAD_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_string_data.def"
#include "platform/ids/id_list_define.inc"

// Pad info has only a bool and an int list.
#define ID_ENUM DEV_PAD_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_info_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PAD_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pad_info_int_data.def"
#include "platform/ids/id_list_define.inc"

// The data of an I/O standard, declared in dev_pad_data.h beside the pads.
#define ID_ENUM DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_standard_desc_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_IO_STANDARD_DESC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_standard_desc_int_data.def"
#include "platform/ids/id_list_define.inc"

// Held apart from the plain int list just above; the two paths differ only by 2d.
#define ID_ENUM DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_io_standard_desc_2d_int_data.def"
#include "platform/ids/id_list_define.inc"

// Data of the package as a whole; the four lists of its pins follow.
#define ID_ENUM DEV_PKG_INFO_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pkg_info_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PKG_INFO_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pkg_info_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PIN_BOOL_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_bool_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PIN_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_int_data.def"
#include "platform/ids/id_list_define.inc"

#define ID_ENUM DEV_PIN_STRING_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_string_data.def"
#include "platform/ids/id_list_define.inc"

// The vector list has its own enumeration, so its items cannot be taken for those of the plain int
// list of pins.
#define ID_ENUM DEV_PIN_VEC_INT_DATA_ENUM
#define ID_LIST "platform/ids/device/dev_pin_vec_int_data.def"
#include "platform/ids/id_list_define.inc"

// The list of dev_cl_field.h, directly in the ids directory and not in the device subdirectory.
#define ID_ENUM DEV_CL_FIELD_ENUM
#define ID_LIST "platform/ids/dev_cl_field.def"
#include "platform/ids/id_list_define.inc"
