#pragma once

#include "comp/h/asmjw_export.h"

#include <string_view>

// One field of the read-only image of a PCI Express base address register (BAR) of the hard IP. The arch group's own
// index is the BAR. An odd BAR whose even partner is 64-bit is the upper half of the partner's register and is written
// from the partner's size alone.
class ASMJW_HIP_BAR : public ASMJW_ARCH_GROUP {
public:
    enum BAR_PARAMETER { BAR_SIZE_EXPONENT, BAR_64BIT, BAR_PREFETCHABLE, BAR_IO_SPACE };
    struct FIELD {
        std::string_view class_name;
        BAR_PARAMETER own_parameter;           // what a BAR of its own writes from
        uint32_t (*own_value)(uint32_t value); // from that parameter, a flag as 0 or 1
        uint32_t (*upper_half_value)(uint32_t partner_size_exponent);
    };
    static const FIELD SIZE_MASK, BIT64_MEM_SPACE, PREFETCHABLE, IO_SPACE;

    ASMJW_HIP_BAR(const ASMDB_ARCH_GROUP_BASE* arch_group, const FIELD& field)
        : ASMJW_ARCH_GROUP(arch_group), m_field(field)
    {}

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    uint32_t read(const CDB_ATOM_NODE* atom, int bar, BAR_PARAMETER parameter) const;

    const FIELD& m_field;
};
