#pragma once

#include "comp/h/asmcc_arch_group_export.h"

// For a DSP block in block-configuration form: selects the driver of one multiplexer in front of its inputs.
class ASMMAC_H5_INPUT_GROUP : public ASM_ARCH_GROUP {
public:
    struct KIND;
    static const KIND ASMMAC_H5_DSP_ROWCLK;
    static const KIND ASMMAC_H5_DSP_LEIM;

    ASMMAC_H5_INPUT_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, const KIND& kind)
        : ASM_ARCH_GROUP(arch_group), m_kind(kind)
    {}

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    const CDB_RE_NODE* find_multiplexer(const CDB_ATOM_NODE* atom) const;

    const KIND& m_kind;
};
