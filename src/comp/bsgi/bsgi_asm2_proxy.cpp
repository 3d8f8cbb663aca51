/*
 * Runs the block-configuration assembler for one block at a time and hands out the resulting bits.
 * The constructor registers the current device's type database, creates the assembler instance and
 * keeps pointers to its parts. Each get_instance_bits call then converts a block's attributes,
 * assembles them in two steps and replaces the bits kept from the call before. A single shared
 * proxy is made on demand and lives until release_instance.
 */
#include "comp/bsgi/bsgi_asm2_proxy.h"

#include "comp/asm2/asm2_interfaces.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/device/dev_asm_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"

namespace {

// Both static functions reach the one proxy through this slot, so a release is seen by the next
// get_instance.
std::unique_ptr<BSGI_ASM2_PROXY>& proxy_slot()
{
    static std::unique_ptr<BSGI_ASM2_PROXY> s_proxy;
    return s_proxy;
}

} // namespace

// An existing proxy is returned without a look at the current device. After a change of device,
// release_instance must come first, and it invalidates references obtained earlier.
BSGI_ASM2_PROXY& BSGI_ASM2_PROXY::get_instance()
{
    std::unique_ptr<BSGI_ASM2_PROXY>& proxy = proxy_slot();
    if (proxy == nullptr)
        proxy = std::make_unique<BSGI_ASM2_PROXY>();
    return *proxy;
}

void BSGI_ASM2_PROXY::release_instance()
{
    proxy_slot().reset();
}

BSGI_ASM2_PROXY::BSGI_ASM2_PROXY()
{
    const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(dev_device != NULL);
    DEV_ASM_INFO* asm_info = dev_device->get_asm_info();
    INTERNAL_ASSERT(asm_info != NULL);
    const DEV_BASIC_INFO* basic_info = dev_device->get_basic_info();
    INTERNAL_ASSERT(basic_info != NULL);
    INTERNAL_ASSERT_TEXT(asm_info->load_data_from_pdb(*basic_info), "Missing Assembler data");
    const std::string device_name = gen_tolower(dstr_get_user_string(basic_info->get_device_enum()));
    const std::string& database_path = asm_info->get_filename_asmm_pdb(*basic_info);

    ASMM_ITYPE_FACTORY_REGISTRY& registry = asm_type_registry_get_type_factory_registry();
    // The factory is registered under the lower-case device name, and get_type_factory below must
    // use the same spelling to find it.
    registry.register_type_factory(device_name, database_path);
    // The instance is created with a reference to the converter, so the converter has to exist
    // first.
    m_converter.reset(bcmasm_create_bcm2bits());
    m_type_factory = &registry.get_type_factory(device_name);
    m_asm2_instance.reset(bcmasm_create_iinstance(*m_type_factory, *m_converter));
    // This pointer and those below are borrowed from the instance and are of no use once it is
    // reset.
    m_convert_dbcm = &m_asm2_instance->get_convert_dbcm();
    m_asmm_instance = &m_asm2_instance->get_asmm_instance();
    m_bit_store = &m_asmm_instance->get_object_factory();
    m_assembler = &m_asmm_instance->get_assembler();
    m_type_table = &m_asmm_instance->get_context().get_symbol_table();
}

// The instance uses the converter to its end.
BSGI_ASM2_PROXY::~BSGI_ASM2_PROXY()
{
    // The bits came from the instance's object factory and go before it. The converter is
    // destroyed after this body, with the other members.
    m_bits.reset();
    m_asm2_instance.reset();
}

// The block's type comes from instance, its attribute values from flattened. The returned
// reference ends with the next call or with the proxy.
const ASMM_UID_BITS& BSGI_ASM2_PROXY::get_instance_bits(const DBCM_INSTANCE& instance, DBCM_INSTANCE& flattened,
                                                        const DBCM_CHIP&)
{
    const BCM_SYMBOL type = instance.get_type();
    const ASMM_SYMBOL type_id = m_type_table->lookup(type.cname());
    ASMM_ATTRIBUTE_VALUES* values = m_convert_dbcm->convert(type, flattened);
    std::unique_ptr<ASMM_BLOCK_BITS> bits(m_bit_store->create_block_bits(type_id));
    INTERNAL_ASSERT(bits != NULL);
    std::unique_ptr<ASMM_UID_BITS> abits(m_bit_store->create_uid_bits(type_id));
    INTERNAL_ASSERT(abits != NULL);
    // The first step turns attribute values into block bits, the second turns those into the
    // result. The values must therefore stay unreleased until the first is done, and the block
    // bits until the second is.
    m_assembler->step1(*values, *bits);
    m_assembler->step2(*bits, *abits);
    bits.reset();
    m_convert_dbcm->release(values);
    m_bits = std::move(abits);
    return *m_bits;
}
