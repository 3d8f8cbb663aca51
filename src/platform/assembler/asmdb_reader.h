// The JSON form of a device's assembler data, which docs/formats.md describes. Mistakes throw ASMDB_DESCRIPTION_ERROR,
// whose text names the file.
#pragma once

#include "platform/assembler/asmdb_builder.h"

class DEV_DEVICE;

// Adds one description to the builder. `origin` names it in errors.
void asmdb_read_description(ASMDB_BUILDER& builder, const DEV_DEVICE& device, std::string_view json_text,
                            const std::string& origin);

// The database of all .json files in the folder that the device's description names.
std::unique_ptr<ASMDB_DIE> asmdb_load_die(const DEV_DEVICE& device);
