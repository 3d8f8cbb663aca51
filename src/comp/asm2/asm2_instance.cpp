/*
 * Ties a generic assembler instance to the converter built on it and runs a whole-device assembly
 * with both. The device supplies the object that the block assemblers write into, and its type is
 * told when they are done.
 */
#include "comp/asm2/asm2_instance.h"

#include "comp/asm2/asm2_assemble.h"
#include "platform/base/debug_print.h"
#include "platform/base/tracked_alloc.h"

namespace {

// The library's memory is tracked under its tag.
const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

constexpr int k_debug_level = 2;

} // namespace

// The converter takes a reference to the generic instance, so m_asmm_instance must stay declared
// before m_convert: members are initialised in the order of declaration.
ASM2_INSTANCE::ASM2_INSTANCE(const ASMM_ITYPE_FACTORY& factory, ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter)
    : m_factory(factory), m_asmm_instance(asm_instance_maker_create_iinstance(factory, converter)),
      m_convert(std::make_unique<ASM2_CONVERT_DBCM>(*m_asmm_instance))
{}

ASM2_INSTANCE::~ASM2_INSTANCE()
{
    // The converter refers to the generic instance.
    m_convert.reset();
    m_asmm_instance.reset();
}

void ASM2_INSTANCE::assemble(const ASM2_IPROJECT_DATA& project, ASM2_IDEVICE& device)
{
    msg_local_debug(PALVOR_MODULE_TAG, k_debug_level, "NYI: dump_asmre");
    msg_local_debug(PALVOR_MODULE_TAG, k_debug_level, "NYI: dump_asm_netlist");
    // The first use of a device creates its object here and connects its buffers, so this comes
    // before both assemblers.
    ASMM_DEVICE_OBJECT& asm_device = device.get_asm_device(*m_asmm_instance);
    const DBCM_CHIP& chip = project.get_bcm_chip();
    const DBCM_DEVICE& bcm_device = project.get_bcm_device();
    ASM2_BCM_ASSEMBLE(*m_asmm_instance, *m_convert).assemble(chip, bcm_device, asm_device);
    ASM2_RPI_ASSEMBLE(*m_asmm_instance).assemble(chip, bcm_device, asm_device);
    device.get_type_device().finish_assembly();
}

// The caller owns the result.
ASM2_IINSTANCE* bcmasm_create_iinstance(const ASMM_ITYPE_FACTORY& factory,
                                        ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter)
{
    return new ASM2_INSTANCE(factory, converter);
}
