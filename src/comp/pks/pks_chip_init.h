#pragma once

#include "platform/ids/dev_family.h"

class CDB_CHIP_DB_ENTRY;

// Completes the atoms for the chosen device. PLLs and transceivers wait until the chip has its short names, since
// their assignments cannot be found before.
void update_cdb_chip(CDB_CHIP_DB_ENTRY* cdb_chip, DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family,
                     bool has_short_name_db);
