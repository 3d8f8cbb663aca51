// The converter that the generic assembler instance hands each block's attribute values to: it lets the bits
// converter make the block's bit image and copies the image into the bits that the instance asked for.
#pragma once

#include "platform/asmm/asmm_instance.h"
#include "platform/asmm/bcm2bits.h"

#include <memory>
#include <string>

class ASM2_BCM2BITS : public ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS {
public:
    ASM2_BCM2BITS();

    void bind(ASMM_IINSTANCE& instance) override;
    void convert(const ASMM_ATTRIBUTE_VALUES& values, ASMM_BLOCK_BITS& bits) override;

    // The value that the bits converter knows a symbol value by: a boolean word as it is; else, under a nested
    // attribute name such as lut__mode, the name's parent in upper case and "__" before the value (LUT__x).
    static std::string get_bits_value(const std::string& mapped_name, const std::string& value);

private:
    ASMM_IINSTANCE* m_instance = nullptr;
    const ASMM_SYMBOL_TABLE* m_symbols = nullptr;
    std::unique_ptr<BCM2BITS_FACTORY_MANAGER> m_factory;
    std::unique_ptr<BCM2BITS_CONVERTER_INTERFACE> m_converter;
};
