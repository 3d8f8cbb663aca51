// The index conversions of the fifth generation, which come from the die's named tables.
#include "comp/asmio/asmio_pin_model.h"

#include "comp/asmio/asmio_util.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/assembler/asmdb_die.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"

namespace {

using BLOCK_TYPE = ASMDB_ARCH_GROUP_BLOCK_TYPE;

constexpr size_t k_gpios_per_module = 4;

// Some devices have further kinds of I/O module, whose tables the others lack.
enum DEVICES { EVERY_DEVICE, WITH_EXTRA_MODULES };

// One named table of the die and the block type that its entries index. The block type converted
// from is not stored here; it comes from the method that walks the rows.
struct TABLE_ROW {
    const char* table;
    BLOCK_TYPE to;
    // For a device without the extra modules, a row marked WITH_EXTRA_MODULES still gets its map,
    // but the map stays empty and the die is not asked for the table.
    DEVICES devices = EVERY_DEVICE;
    const char* result = "gpio_index"; // as the error for a missing entry calls it
};

// Each row fills its own map, keyed by the source and target block types, so two rows with the
// same target would write into one map.
constexpr TABLE_ROW k_halvern5_dqs_tables[] = {
    {"dqs_to_gpio_reverse_index", BLOCK_GPIO},
    {"dqs_to_ir_ioregdqs12_index", BLOCK_IOREGDQS12, EVERY_DEVICE, "ir_ioregdqs12_index"},
    {"dqs_to_ir_lvl_top_index", BLOCK_LEVELING_TOP, EVERY_DEVICE, "ir_lvl_top_index"},
    {"dqs_to_dqs_sub_index", BLOCK_DQS_SUB, EVERY_DEVICE, "dqs_sub_index"},
    {"dqs_to_dev_io_index", BLOCK_IO, EVERY_DEVICE, "dev_io_index"},
};

// A module table needs its position table beside it: map_module_that_begins_at reads both maps to
// find the GPIO at position 0.
constexpr TABLE_ROW k_halvern5_gpio_tables[] = {
    {"gpio_to_io_4iomodule", BLOCK_IO_MODULE, EVERY_DEVICE, "new_index"},
    {"gpio_to_group_index", BLOCK_IO_MODULE_POSITION, EVERY_DEVICE, "new_index"},
    {"gpio_to_ir_ioregdqs12_block_index", BLOCK_IOREGDQS12, EVERY_DEVICE, "new_index"},
    {"gpio_to_ir_ioregdqs12_group_index", BLOCK_IOREGDQS12_GROUP, EVERY_DEVICE, "new_index"},
    {"gpio_to_dqs_index", BLOCK_DQS, EVERY_DEVICE, "new_index"},
};

constexpr TABLE_ROW k_obrel5_dqs_tables[] = {
    {"dqs_to_gpio_reverse_index", BLOCK_GPIO},
    {"dqs_to_ir_ioregdqs16_index", BLOCK_IOREGDQS16},
    {"dqs_to_ir_lvl_top_index", BLOCK_LEVELING_TOP},
    {"dqs_to_dev_io_index", BLOCK_IO},
    {"dqs_to_h_ir_ioregdqs16_index", BLOCK_H_IOREGDQS16, WITH_EXTRA_MODULES},
};

// The block types here must cover those in k_obrel5_modules and k_obrel5_extra_modules, each with
// its position, or the modules cannot be traced back to their GPIOs.
constexpr TABLE_ROW k_obrel5_gpio_tables[] = {
    {"gpio_to_io_4iomodule", BLOCK_IO_MODULE},
    {"gpio_to_group_index", BLOCK_IO_MODULE_POSITION},
    {"gpio_vref_to_io_4iomodule_vref", BLOCK_IO_MODULE_VREF},
    {"gpio_vref_to_group_index", BLOCK_IO_MODULE_VREF_POSITION},
    {"gpio_vref_h_to_io_4iomodule_vref_h", BLOCK_IO_MODULE_VREF_H, WITH_EXTRA_MODULES},
    {"gpio_vref_h_to_group_index", BLOCK_IO_MODULE_VREF_H_POSITION, WITH_EXTRA_MODULES},
    {"gpio_h_to_io_4iomodule_h", BLOCK_IO_MODULE_H, WITH_EXTRA_MODULES},
    {"gpio_h_to_group_index", BLOCK_IO_MODULE_H_POSITION, WITH_EXTRA_MODULES},
    {"gpio_to_h_ir_ioregdqs16_block_index", BLOCK_H_IOREGDQS16, WITH_EXTRA_MODULES},
    {"gpio_to_h_ir_ioregdqs16_group_index", BLOCK_H_IOREGDQS16_GROUP, WITH_EXTRA_MODULES},
    {"gpio_to_ir_ioregdqs16_block_index", BLOCK_IOREGDQS16},
    {"gpio_to_ir_ioregdqs16_group_index", BLOCK_IOREGDQS16_GROUP},
    {"gpio_to_dqs_index", BLOCK_DQS},
};

// The opposite direction, from a register block to its DQS group, is filled separately by
// map_register_blocks.
constexpr TABLE_ROW k_pendrow5_dqs_tables[] = {
    {"dqs_to_gpio_reverse_index", BLOCK_GPIO},
    {"dqs_to_ir_ioregdqs16_index", BLOCK_P5_IOREGDQS16},
    {"dqs_to_h_p5_ir_ioregdqs16_index", BLOCK_H_P5_IOREGDQS16},
    {"dqs_to_ir_ioregdqs16_h_index", BLOCK_H_IOREGDQS16, WITH_EXTRA_MODULES},
    {"dqs_to_ir_lvl_top_index", BLOCK_LEVELING_TOP},
    {"dqs_to_dev_io_index", BLOCK_IO},
};

// BLOCK_IO_MODULE is one of the extra kinds here, filled from the gpio_a tables, whereas for the
// other two families it is an ordinary kind.
constexpr TABLE_ROW k_pendrow5_gpio_tables[] = {
    {"gpio_to_io_4iomodule", BLOCK_IO_MODULE_P5},
    {"gpio_to_group_index", BLOCK_IO_MODULE_P5_POSITION},
    {"gpio_to_io_4iomodule_h_p5", BLOCK_IO_MODULE_H_P5},
    {"gpio_to_h_p5_group_index", BLOCK_IO_MODULE_H_P5_POSITION},
    {"gpio_h_to_io_4iomodule_h", BLOCK_IO_MODULE_H, WITH_EXTRA_MODULES},
    {"gpio_h_to_group_index", BLOCK_IO_MODULE_H_POSITION, WITH_EXTRA_MODULES},
    {"gpio_a_to_io_4iomodule", BLOCK_IO_MODULE, WITH_EXTRA_MODULES},
    {"gpio_a_to_group_index", BLOCK_IO_MODULE_POSITION, WITH_EXTRA_MODULES},
    {"gpio_vref_h_to_io_4iomodule_vref_h", BLOCK_IO_MODULE_VREF_H, WITH_EXTRA_MODULES},
    {"gpio_vref_h_to_group_index", BLOCK_IO_MODULE_VREF_H_POSITION, WITH_EXTRA_MODULES},
    {"gpio_to_ir_ioregdqs16_h_block_index", BLOCK_H_IOREGDQS16, WITH_EXTRA_MODULES},
    {"gpio_to_ir_ioregdqs16_h_group_index", BLOCK_H_IOREGDQS16_GROUP, WITH_EXTRA_MODULES},
    {"gpio_to_ir_ioregdqs16_block_index", BLOCK_P5_IOREGDQS16},
    {"gpio_to_ir_ioregdqs16_group_index", BLOCK_P5_IOREGDQS16_GROUP},
    {"gpio_to_h_p5_ir_ioregdqs16_block_index", BLOCK_H_P5_IOREGDQS16},
    {"gpio_to_h_p5_ir_ioregdqs16_group_index", BLOCK_H_P5_IOREGDQS16_GROUP},
    {"gpio_to_dqs_index", BLOCK_DQS},
};

// A kind of module of four GPIOs.
struct MODULE_ROW {
    // Key of the forward map from a GPIO to its module, and source of the reverse map that
    // map_modules fills.
    BLOCK_TYPE module;
    // Key of the map that gives a GPIO's place within the module; place 0 marks the GPIO that
    // stands for the module.
    BLOCK_TYPE position;
    const char* trace_label;
};
using MODULES = std::span<const MODULE_ROW>;

constexpr MODULE_ROW k_halvern5_modules[] = {{BLOCK_IO_MODULE, BLOCK_IO_MODULE_POSITION, "io_4iomodule_index: "}};
constexpr MODULE_ROW k_obrel5_modules[] = {
    {BLOCK_IO_MODULE, BLOCK_IO_MODULE_POSITION, "io_4iomodule_index: "},
    {BLOCK_IO_MODULE_VREF, BLOCK_IO_MODULE_VREF_POSITION, "io_4iomodule_vref_index: "}};
// Kept apart from the ordinary kinds because a GPIO may begin one module of each list; in a single
// list the first match would hide the second.
constexpr MODULE_ROW k_obrel5_extra_modules[] = {
    {BLOCK_IO_MODULE_VREF_H, BLOCK_IO_MODULE_VREF_H_POSITION, "io_4iomodule_vref_h_index: "},
    {BLOCK_IO_MODULE_H, BLOCK_IO_MODULE_H_POSITION, "io_4iomodule_h_index: "}};
constexpr MODULE_ROW k_pendrow5_modules[] = {
    {BLOCK_IO_MODULE_P5, BLOCK_IO_MODULE_P5_POSITION, "io_4iomodule_p5_index: "},
    {BLOCK_IO_MODULE_H_P5, BLOCK_IO_MODULE_H_P5_POSITION, "io_4iomodule_h_p5_index: "}};
// The trace calls BLOCK_IO_MODULE "io_4iomodule_a_index" here, which tells it apart from the
// ordinary kinds of this family.
constexpr MODULE_ROW k_pendrow5_extra_modules[] = {
    {BLOCK_IO_MODULE_H, BLOCK_IO_MODULE_H_POSITION, "io_4iomodule_h_index: "},
    {BLOCK_IO_MODULE, BLOCK_IO_MODULE_POSITION, "io_4iomodule_a_index: "},
    {BLOCK_IO_MODULE_VREF_H, BLOCK_IO_MODULE_VREF_H_POSITION, "io_4iomodule_vref_h_index: "}};

// The dies without a processor system that have the extra modules all the same.
constexpr int k_obrel5_devices_with_extra_modules[] = {54, 55, 56, 57, 58, 74, 75};

// Callers must test the result for null. Most assert that the element exists, while the Pendrow
// build uses null as the sign that a device lacks the extra modules.
const DEV_ELEMENT_DESC* find_element(DEV_ELEMENT_ENUM element)
{
    return ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(element);
}

} // namespace

// Fills the model's conversion maps during one build and is then dropped. It writes straight into
// the model, so nothing has to be copied back. The GPIO maps must be filled before map_modules
// runs, because that step reads them through the model, and the listing comes last so that it
// shows the finished maps.
class ASMIO_MODULAR_IO_PIN_MODEL::TABLE_MAP_BUILDER {
public:
    // The flag decides both whether the tables marked WITH_EXTRA_MODULES are read and whether the
    // extra module lists take part.
    TABLE_MAP_BUILDER(ASMIO_MODULAR_IO_PIN_MODEL& model, bool has_extra_modules)
        : m_model(model), m_has_extra_modules(has_extra_modules)
    {}

    // Converts each delay chain on the die to its BLOCK_LEVELING_TOP index, walking the element
    // count rather than a map of global ids.
    void map_leveling_delay_chains()
    {
        const DEV_ELEMENT_DESC* elem_desc_ir_lvl_top = find_element(DEV_ELEMENT_LEVELING_TOP);
        INTERNAL_ASSERT(elem_desc_ir_lvl_top != NULL);
        const DEV_ELEMENT_DESC* elem_desc_lev = find_element(DEV_ELEMENT_LEVELING_DELAY_CHAIN);
        INTERNAL_ASSERT(elem_desc_lev != NULL);

        const DEV_DIE_INFO* die = s_ddb_proxy->get_die_info();
        const TABLE_ROW row = {"leveling_delay_chain_to_ir_lvl_top", BLOCK_LEVELING_TOP, EVERY_DEVICE, "new_index"};
        // Opened ahead of the loop so that the map exists even on a die with no delay chains.
        open(BLOCK_LEVELING_DELAY_CHAIN, row.to);
        for (int index = 0; index < die->get_num_elements(elem_desc_lev); ++index) {
            const int32_t top = add_conversion_index(BLOCK_LEVELING_DELAY_CHAIN, row, index);
            // Both ends of the new entry must name a real element, which catches a table value
            // that is not -1 but still points at nothing on the die.
            for (const DEV_GLOBAL_ID gid :
                 {die->get_global_id(elem_desc_ir_lvl_top, top), die->get_global_id(elem_desc_lev, index)})
                INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        }
    }

    // Maps each register block of one element type to its DQS group. The element must exist on the
    // device, so a caller has to ask first about a kind that some devices lack.
    void map_register_blocks(BLOCK_TYPE from, DEV_ELEMENT_ENUM element, const char* table)
    {
        const DEV_ELEMENT_DESC* elem_desc = find_element(element);
        INTERNAL_ASSERT(elem_desc != NULL);
        open(from, BLOCK_DQS);
        for (int index = 0; index < s_ddb_proxy->get_die_info()->get_num_elements(elem_desc); ++index)
            add_conversion_index(from, {table, BLOCK_DQS}, index);
    }

    void map_dqs_groups_and_gpios(std::span<const TABLE_ROW> dqs_tables, std::span<const TABLE_ROW> gpio_tables)
    {
        map_blocks(BLOCK_DQS, m_model.get_advanced_gid_map(BLOCK_DQS), dqs_tables);
        // A check on its own that changes nothing: each GPIO must have a pad before its tables are
        // read.
        for (const auto& [gid, index] : m_model.get_gid_map(BLOCK_GPIO)) {
            const DEV_PAD* dev_pad = s_ddb_proxy->get_pad_info()->get_pad_by_global_id(gid);
            INTERNAL_ASSERT(dev_pad != NULL);
        }
        map_blocks(BLOCK_GPIO, m_model.get_gid_map(BLOCK_GPIO), gpio_tables);
    }

    // From each module back to its first GPIO. A GPIO begins at most one module of each of the two lists.
    void map_modules(MODULES modules, MODULES extra_modules = {}, const char* trace_file = nullptr)
    {
        // Emptying the list here keeps the extra kinds out of both loops below, so their reverse
        // maps are not opned for such a device.
        if (!m_has_extra_modules)
            extra_modules = {};
        // All reverse maps are opened first, so a kind that no GPIO begins still has a map, though
        // an empty one.
        for (const MODULES kinds : {modules, extra_modules})
            for (const MODULE_ROW& kind : kinds)
                open(kind.module, BLOCK_GPIO);

        const GID_MAP& gpios = m_model.get_gid_map(BLOCK_GPIO);
        size_t num_io_4iomodule = 0;
        // Each call adds 0 or 1, so one GPIO can add at most 2: one for the ordinary list and one
        // for the extra list.
        for (const auto& [gid, gpio] : gpios)
            for (const MODULES kinds : {modules, extra_modules})
                num_io_4iomodule += map_module_that_begins_at(gpio, kinds);
        // Written before the count is checked, so the trace is there to read when the assertion
        // below stops the run.
        if (trace_file)
            asmio_write_debug_file(trace_file, m_trace);
        // Without extra modules the modules must account for all GPIOs in fours: 48 GPIOs need 12
        // modules. The division drops a remainder, so 50 GPIOs also ask for 12. With extra modules
        // the total is not checked.
        INTERNAL_ASSERT_TEXT(m_has_extra_modules || num_io_4iomodule == gpios.size() / k_gpios_per_module,
                             "num_io_4iomodule == num_gpio/4");
    }

    // Does nothing unless the asmio_dump_model setting is on.
    void write_listing() const
    {
        if (cfg_is_on("asmio_dump_model"))
            m_model.write_dump("asmio_model");
    }

private:
    // The subscript creates the map on first use and finds the same one afterwards, so opening a
    // map again clears nothing.
    CONVERSION_MAP& open(BLOCK_TYPE from, BLOCK_TYPE to) { return m_model.m_index_conversion_maps[{from, to}]; }

    int32_t add_conversion_index(BLOCK_TYPE from, const TABLE_ROW& row, int32_t index)
    {
        const int32_t converted = s_die->convert_index(index, row.table);
        // A value of -1 means that the table has no entry for the index, which is an error rather
        // than a gap to skip. For the dqs_to_dqs_sub_index row the message begins with
        // "dqs_sub_index !=".
        if (converted == -1)
            INTERNAL_ERROR_FMT("{} != static_cast<DWORD>(-1)", row.result);
        return open(from, row.to)[index] = converted;
    }

    void map_blocks(BLOCK_TYPE from, const GID_MAP& blocks, std::span<const TABLE_ROW> rows)
    {
        for (const TABLE_ROW& row : rows) {
            // Comes before the device test on purpose: a lookup for a kind that the device lacks
            // then meets an empty map instead of a missing one.
            open(from, row.to);
            if (row.devices == EVERY_DEVICE || m_has_extra_modules)
                for (const auto& [gid, index] : blocks)
                    add_conversion_index(from, row, index);
        }
    }

    // Records the first kind in the list for which this GPIO is at position 0, and reports whether
    // there was one. Stopping at the first match keeps a GPIO from being counted twice within a
    // list.
    bool map_module_that_begins_at(int32_t gpio, MODULES kinds)
    {
        for (const MODULE_ROW& kind : kinds) {
            const int32_t module = m_model.convert_index(gpio, BLOCK_GPIO, kind.module);
            // If GPIOs 8 to 11 make up module 2 at positions 0 to 3, GPIO 8 alone gets past this
            // test and the reverse map receives 2 -> 8. The module test comes first, so the
            // position is not looked up for a GPIO outside this kind.
            if (!asmio_is_index(module) || m_model.convert_index(gpio, BLOCK_GPIO, kind.position) != 0)
                continue;
            open(kind.module, BLOCK_GPIO)[module] = gpio;
            m_trace += fmt::format("{}{}gpio_index: {}\n", kind.trace_label, module, gpio);
            return true;
        }
        return false;
    }

    ASMIO_MODULAR_IO_PIN_MODEL& m_model;
    bool m_has_extra_modules;
    // Collected on each build, even where map_modules gets no file name and the text is dropped
    // with the builder.
    std::string m_trace;
};

// With the flag false, the check that modules number a quarter of the GPIOs applies to each device
// of this family.
void ASMIO_MODULAR_IO_PIN_MODEL::build_conversion_maps_for_halvern5()
{
    TABLE_MAP_BUILDER builder(*this, false);
    builder.map_leveling_delay_chains();
    builder.map_dqs_groups_and_gpios(k_halvern5_dqs_tables, k_halvern5_gpio_tables);
    builder.map_modules(k_halvern5_modules);
    builder.write_listing();
}

void ASMIO_MODULAR_IO_PIN_MODEL::build_conversion_maps_for_obrel5()
{
    const int device = s_ddb_proxy->get_basic_info()->get_device_enum();
    // Two independent signs of the extra modules: the device has a processor system, or its number
    // is in the list above.
    TABLE_MAP_BUILDER builder(*this, s_ddb_proxy->is_hps_devce() ||
                                         std::ranges::count(k_obrel5_devices_with_extra_modules, device) != 0);
    builder.map_leveling_delay_chains();
    builder.map_dqs_groups_and_gpios(k_obrel5_dqs_tables, k_obrel5_gpio_tables);
    builder.map_modules(k_obrel5_modules, k_obrel5_extra_modules, "o5_pin_model_dump.txt");
    builder.write_listing();
}

void ASMIO_MODULAR_IO_PIN_MODEL::build_conversion_maps_for_pendrow5()
{
    // Here the device database itself answers the question, so no list of device numbers has to be
    // maintained.
    const bool has_extra_modules = find_element(DEV_ELEMENT_IO_MODULE_H) != nullptr;
    TABLE_MAP_BUILDER builder(*this, has_extra_modules);
    builder.map_register_blocks(BLOCK_P5_IOREGDQS16, DEV_ELEMENT_P5_IOREGDQS16, "ir_ioregdqs16_to_dqs_index");
    builder.map_register_blocks(BLOCK_H_P5_IOREGDQS16, DEV_ELEMENT_H_P5_IOREGDQS16, "h_p5_ir_ioregdqs16_to_dqs_index");
    // Guarded because map_register_blocks asserts that its element exists.
    if (has_extra_modules)
        builder.map_register_blocks(BLOCK_H_IOREGDQS16, DEV_ELEMENT_H_IOREGDQS16, "h_ir_ioregdqs16_to_dqs_index");
    builder.map_dqs_groups_and_gpios(k_pendrow5_dqs_tables, k_pendrow5_gpio_tables);
    builder.map_modules(k_pendrow5_modules, k_pendrow5_extra_modules, "p5_pin_model_dump.txt");
    builder.write_listing();
}
