// Turns a configured block of the block-configuration database into the attribute values of the generic assembler:
// checks that the intent's attributes are all set (or fills in their defaults), maps the names, and insists that
// every attribute of the assembler's type was set.
#pragma once

#include "comp/asm2/asm2_interfaces.h"

#include <string>

class ASM2_CONVERT_DBCM : public ASM2_ICONVERT_DBCM {
public:
    explicit ASM2_CONVERT_DBCM(ASMM_IINSTANCE& instance);

    ASMM_ATTRIBUTE_VALUES* convert(BCM_SYMBOL block_type, DBCM_INSTANCE& instance) override;
    void release(ASMM_ATTRIBUTE_VALUES* values) override { delete values; }

    // Fills the values from the instance; the uid names the block in messages, "NULL" when none is given.
    void fill(ASMM_ATTRIBUTE_VALUES& values, DBCM_INSTANCE& instance, const char* uid = nullptr) const;

    // a__b__c gives a/b/c; an underscore after a "__" stays with the part before it (a___b gives a_/b).
    static std::string map_attribute_name(const std::string& name);
    // The text after the last "__".
    static std::string map_value_name(const std::string& name);

private:
    void set_symbol_value(ASMM_ATTRIBUTE_VALUES& values, std::vector<bool>& set, const std::string& name,
                          const std::string& value) const;
    void set_bitvec_value(ASMM_ATTRIBUTE_VALUES& values, std::vector<bool>& set, const std::string& name,
                          const ZTL_BOOL_VECTOR& bits) const;

    ASMM_IINSTANCE& m_instance;
    const ASMM_OBJECT_FACTORY& m_objects;
    const ASMM_SYMBOL_TABLE* m_symbols;
};
