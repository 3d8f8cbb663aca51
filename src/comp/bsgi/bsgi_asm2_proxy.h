// The configuration bits of one configured block, as the block-configuration assembler makes them for the current
// device.
#pragma once

#include "platform/asmm/asmm_instance.h"

#include <memory>

class ASM2_ICONVERT_DBCM;
class ASM2_IINSTANCE;
class DBCM_CHIP;
class DBCM_INSTANCE;

class BSGI_ASM2_PROXY {
public:
    // For the current device; made by the first block of a "bits" flow and kept until the project is unloaded.
    static BSGI_ASM2_PROXY& get_instance();
    static void release_instance();

    BSGI_ASM2_PROXY();
    ~BSGI_ASM2_PROXY();
    BSGI_ASM2_PROXY(const BSGI_ASM2_PROXY&) = delete;
    BSGI_ASM2_PROXY& operator=(const BSGI_ASM2_PROXY&) = delete;

    // The assembled bits of the block; the proxy keeps them until the next call.
    const ASMM_UID_BITS& get_instance_bits(const DBCM_INSTANCE& instance, DBCM_INSTANCE& flattened,
                                           const DBCM_CHIP& chip);

private:
    std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> m_converter;
    const ASMM_OBJECT_FACTORY* m_bit_store = nullptr;
    ASMM_IINSTANCE* m_asmm_instance = nullptr;
    const ASMM_ASSEMBLER* m_assembler = nullptr;
    const ASMM_SYMBOL_TABLE* m_type_table = nullptr;
    const ASMM_ITYPE_FACTORY* m_type_factory = nullptr;
    std::unique_ptr<ASM2_IINSTANCE> m_asm2_instance;
    ASM2_ICONVERT_DBCM* m_convert_dbcm = nullptr;
    std::unique_ptr<ASMM_UID_BITS> m_bits;
};
