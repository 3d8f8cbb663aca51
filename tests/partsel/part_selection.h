/*
 * Sets up two devices, a compile and a netlist, and runs part selection over them. A test first
 * changes devices, assignments or atoms, then calls `run` or `run_on` and reads the messages and
 * the chip entry. Everything but the messages carries over to the next run.
 */
#pragma once

#include "comp/pks/pks_main.h"
#include "support/compile/test_compile.h"
#include "support/device/test_device.h"
#include "support/netlist/test_netlist.h"

// A family of two devices and an empty design. TESTPART1 has 100 logic elements and 8 pins, TESTPART2 twice as many.
struct PART_SELECTION {
    explicit PART_SELECTION(DEV_FAMILY_ENUM family = DEV_FAMILY_SORREL) : small(family), large(family)
    {
        equip(small, 1);
        equip(large, 2);
        // With packing off, each plain logic cell counts as one logic element, which keeps the
        // limits easy to reckon.
        compile.assign(ACF_REGISTER_PACKING, "OFF");
    }

    static void equip(TEST_DEVICE& device, int size)
    {
        device.element(DEV_ELEMENT_LE, 100 * size, "Logic element");
        device.device_record().lcell_count = 100 * size;
        for (int i = 0; i < 8 * size; ++i)
            device.add_io(0, i % 8);
        // The pins themselves are those added above: 8 for size 1, 16 for size 2.
        device.element(DEV_ELEMENT_IO, -1, "I/O pin");
        for (const DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_IO_PAD, DEV_ELEMENT_IO_INPUT_BUFFER})
            device.element(kind, 100);
    }

    static void add_memory_blocks(TEST_DEVICE& device, DEV_ELEMENT_ENUM kind, int count, int bits)
    {
        DEV_ELEMENT_DESC& block = device.element(kind, count, "RAM block");
        block.set_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_BITS, bits);
        block.set_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_ADDRESS_WIDTH, 12);
        block.set_int_data(DEV_ELEMENT_DESC_INT_MAX_RAM_DATA_WIDTH, 36);
    }

    // `size` lets one lambda describe both devices, as in `2 * size` for 2 and 4.
    void on_both(const std::function<void(TEST_DEVICE&, int size)>& change)
    {
        change(small, 1);
        change(large, 2);
    }

    // Unique only while atoms are added and none removed, so each atom must be in the netlist
    // before the next name is made.
    std::string new_name() const { return "atom" + std::to_string(design.netlist()->size()); }
    std::vector<CDB_ATOM_NODE*> add(int count, CDB_ATOM_TYPE type)
    {
        std::vector<CDB_ATOM_NODE*> atoms;
        while (std::ssize(atoms) < count)
            atoms.push_back(design.add(type, new_name()));
        return atoms;
    }
    void add_pins(int count)
    {
        // Names start at pin[0] on every call, so call this once for a design.
        for (int i = 0; i < count; ++i)
            design.input_pin("pin[" + std::to_string(i) + "]");
    }

    bool run(bool silent = false)
    {
        messages.clear();
        return PKS_ROOT().start(compile.facade(), silent);
    }
    bool run_on(const TEST_DEVICE& device)
    {
        compile.assign(ACF_DEVICE, device.part_name());
        return run();
    }
    CDB_CHIP_DB_ENTRY& chip() const { return *compile.chip(); }

    // `design` is built from `compile.cap()`, so `compile` must stay declared before it.
    TEST_DEVICE small, large;
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    CAPTURED_MESSAGES messages;
};

using NUMBERS = std::vector<unsigned>;
