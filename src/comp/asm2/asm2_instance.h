// An assembler instance: the generic instance over one device type's database, with the converter of configured
// blocks; `assemble` fills an opened device from a project's block-configuration database.
#pragma once

#include "comp/asm2/asm2_convert_dbcm.h"
#include "comp/asm2/asm2_interfaces.h"

#include <memory>

class ASM2_INSTANCE : public ASM2_IINSTANCE {
public:
    // The factory and the converter must outlive the instance.
    ASM2_INSTANCE(const ASMM_ITYPE_FACTORY& factory, ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter);
    ~ASM2_INSTANCE() override;

    void assemble(const ASM2_IPROJECT_DATA& project, ASM2_IDEVICE& device) override;
    ASM2_ICONVERT_DBCM& get_convert_dbcm() override { return *m_convert; }
    ASMM_IINSTANCE& get_asmm_instance() override { return *m_asmm_instance; }

private:
    const ASMM_ITYPE_FACTORY& m_factory;
    std::unique_ptr<ASMM_IINSTANCE> m_asmm_instance;
    std::unique_ptr<ASM2_CONVERT_DBCM> m_convert;
};
