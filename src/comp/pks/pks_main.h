// The part-selection stage.
#pragma once

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
enum DEV_PART_ENUM : int;

class PKS_ROOT {
public:
    // Takes the project's part or chooses one, makes it the current device, and prepares the chip entry and its netlist
    // for it. With `silent`, a design that fits nowhere gets the largest device instead of an error.
    bool start(CMP_FACADE* cmp, bool silent);

private:
    bool prepare_chip(CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap, DEV_PART_ENUM part, bool silent);
    void init_device_options(CDB_CHIP_DB_ENTRY* chip, HDB_CMP_ACTION_PT_INSTANCE* cap);

    CMP_FACADE* m_facade = nullptr;
};
