// The two passes of a whole-device assembly: every configured top-level block through the generic assembler, then
// the routing-port bit of every port that meets a routing multiplexer.
#pragma once

#include "comp/asm2/asm2_interfaces.h"

class ASM2_IBCM_ASSEMBLE {
public:
    virtual ~ASM2_IBCM_ASSEMBLE() = default;
    virtual void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& device, ASMM_DEVICE_OBJECT& asm_device) = 0;
};

class ASM2_IRPI_ASSEMBLE {
public:
    virtual ~ASM2_IRPI_ASSEMBLE() = default;
    virtual void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& device, ASMM_DEVICE_OBJECT& asm_device) = 0;
};

class ASM2_BCM_ASSEMBLE : public ASM2_IBCM_ASSEMBLE {
public:
    ASM2_BCM_ASSEMBLE(ASMM_IINSTANCE& instance, ASM2_ICONVERT_DBCM& converter);
    // Blocks of a type that the instance lacks are left out.
    void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& device, ASMM_DEVICE_OBJECT& asm_device) override;

private:
    ASMM_IINSTANCE& m_instance;
    ASM2_ICONVERT_DBCM& m_converter;
    const ASMM_SYMBOL_TABLE* m_symbols;
};

class ASM2_RPI_ASSEMBLE : public ASM2_IRPI_ASSEMBLE {
public:
    explicit ASM2_RPI_ASSEMBLE(ASMM_IINSTANCE& instance);
    // A port without a setting is only warned about.
    void assemble(const DBCM_CHIP& chip, const DBCM_DEVICE& device, ASMM_DEVICE_OBJECT& asm_device) override;

private:
    ASMM_IINSTANCE& m_instance;
    const ASMM_SYMBOL_TABLE* m_symbols;
};
