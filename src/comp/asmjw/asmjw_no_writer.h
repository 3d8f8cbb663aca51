#pragma once

#include "comp/h/asmjw_export.h"

// The loop-back arch groups: the driver shows them every atom, and they have nothing to write.
class ASMJW_TX_RX_LOOP_BACK : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS&) override {}
};
