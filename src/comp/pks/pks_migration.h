#pragma once

class CDB_CHIP_DB_ENTRY;
class HDB_CHIP;

// Checks the project's lists of migration devices, records the accepted ones on the chip entry, and narrows the current
// device to the pins that they all share. False when the design cannot migrate.
bool pks_process_device_migration(CDB_CHIP_DB_ENTRY* cdb_chip, HDB_CHIP* hdb_chip);
