/*
 * Fills an assembler device object from a chip's block configuration. The block pass flattens each
 * top-level instance, has the converter turn it into attribute values, and takes these through
 * block bits and uid bits into the device. The routing pass sets one bit for each mapped port that
 * has a setting. Both find names in the symbol table of the instance they were constructed with;
 * they hold only references and pointers to it, so it must outlive them.
 */
#include "comp/asm2/asm2_assemble.h"

#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/dbcm/dbcm_chip.h"

#include <iostream>
#include <memory>

namespace {

constexpr const char* k_populate_switch = "asm2_populate_missing_attributes";
constexpr int k_max_unknown_uid_warnings = 10;

// Counts over all assemble() calls and is never reset: after ten warnings in a process, further
// unknown blocks are skipped silently.
int s_unknown_uid_warnings = 0;

} // namespace

ASM2_BCM_ASSEMBLE::ASM2_BCM_ASSEMBLE(ASMM_IINSTANCE& instance, ASM2_ICONVERT_DBCM& converter)
    : m_instance(instance), m_converter(converter), m_symbols(&instance.get_context().get_symbol_table())
{
    INTERNAL_ASSERT_TEXT(m_symbols != nullptr, "m_symbols != NULL");
}

void ASM2_BCM_ASSEMBLE::assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& device, ASMM_DEVICE_OBJECT& asm_device)
{
    const ASMM_ASSEMBLER& assembler = m_instance.get_assembler();
    const ASMM_OBJECT_FACTORY& objects = m_instance.get_object_factory();
    const bool populate = cfg_is_on(k_populate_switch);
    for (auto entry = device.top_level_intent_instance_begin(); entry != device.top_level_intent_instance_end();
         ++entry) {
        const BCM_HPATH& path = entry->first;
        const std::string uid_text = path.get_path("", true);
        const ASMM_SYMBOL uid = m_symbols->lookup(uid_text);

        DBCM_INSTANCE* block = chip.get_instance(path);
        // The database gives every placed block an instance; one without would leave nothing to assemble.
        INTERNAL_ASSERT_TEXT(block != nullptr, fmt::format("No block-configuration instance for {}", uid_text));
        const BCM_SYMBOL type = block->get_type();
        const ASMM_SYMBOL type_symbol = m_symbols->lookup(type.cname());
        // A type name that the symbol table lacks stops the run, whereas a known name without an
        // index in this instance (-1) only passes the block over.
        INTERNAL_ASSERT_TEXT(!type_symbol.is_null(), fmt::format("Unknown block type: {}", type.cname()));
        if (m_instance.get_context().get_block_type_index(type_symbol) == -1)
            continue;

        const std::unique_ptr<DBCM_INSTANCE> flat = chip.flatten(*block);
        // The values are the converter's to free, so they go back through release() on both paths
        // below.
        ASMM_ATTRIBUTE_VALUES* values = m_converter.convert(type, *flat);
        const std::unique_ptr<ASMM_BLOCK_BITS> block_bits(objects.create_block_bits(type_symbol));
        const std::unique_ptr<ASMM_UID_BITS> uid_bits(objects.create_uid_bits(type_symbol));
        // Each step fills what the next one reads. A block skipped below has still been through
        // these two.
        assembler.step1(*values, *block_bits);
        assembler.step2(*block_bits, *uid_bits);

        // With the switch off nothing is checked here, and step3 gets the uid whether or not the
        // device knows it.
        if (populate && asm_device.get_uid_index(uid) == -1) {
            // With defaults filled in, a design may name blocks that this device lacks.
            if (s_unknown_uid_warnings < k_max_unknown_uid_warnings) {
                std::cout << "== WARNING: UNKNOWN UID = " << uid_text << " (Skipping)\n" << std::flush;
                ++s_unknown_uid_warnings;
            }
        } else {
            assembler.step3(uid, *uid_bits, asm_device);
        }
        m_converter.release(values);
    }
}

ASM2_RPI_ASSEMBLE::ASM2_RPI_ASSEMBLE(ASMM_IINSTANCE& instance)
    : m_instance(instance), m_symbols(&instance.get_context().get_symbol_table())
{
    INTERNAL_ASSERT_TEXT(m_symbols != nullptr, "m_symbols != NULL");
}

void ASM2_RPI_ASSEMBLE::assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& device, ASMM_DEVICE_OBJECT& asm_device)
{
    for (auto entry = device.port_to_rpi_map_begin(); entry != device.port_to_rpi_map_end(); ++entry) {
        const uint32_t port = entry->first;
        const BCM_HPATH* path = device.get_port_path(port);
        INTERNAL_ASSERT_TEXT(path != nullptr, "hpath != NULL");
        const DBCM_RPI& rpi = chip.get_rpi(*path);
        // A skipped port leaves its bit in the device object untouched. These warnings have no
        // limit, unlike those for unknown blocks.
        if (!rpi.has_rpi_setting(port)) {
            std::cout << fmt::format("WARNING: rpi bit for port {} on block {} is not set!\n",
                                     device.get_port_name(port), path->get_symbol().str())
                      << std::flush;
            continue;
        }
        const bool value = rpi.get_rpi_bit(port);
        std::string mux, signal;
        device.get_rpi_mux_and_signal_name(port, mux, signal);
        const ASMM_SYMBOL mux_symbol = m_symbols->lookup(mux);
        // A multiplexer or signal name that the symbol table lacks stops the run, since the bit is
        // addressed by the two symbols.
        INTERNAL_ASSERT_TEXT(!mux_symbol.is_null(), fmt::format("Unknown re_uid={}", mux));
        const ASMM_SYMBOL signal_symbol = m_symbols->lookup(signal);
        INTERNAL_ASSERT_TEXT(!signal_symbol.is_null(), fmt::format("Unknown re_signal={}", signal));
        asm_device.set_rpi_bit(mux_symbol, signal_symbol, value);
    }
}
