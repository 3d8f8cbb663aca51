// The hard-block plug-in of the assembler: the settings of the PLLs, the PCI Express hard IP and the transceiver PCS of
// Halvern V devices, written from the typed parameters of their atoms.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"

class ZTL_BOOL_VECTOR;

// The base of every setting writer of the plug-in. On its own it answers no to every query.
class ASMDD_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    explicit ASMDD_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASM_ARCH_GROUP(arch_group) {}

    // A new writer for an arch group of the plug-in, owned by the caller; null for any other arch group.
    static ASM_ARCH_GROUP* asmdd_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group);

protected:
    // Writes bit i of the vector as bit i of the group; an empty vector writes nothing.
    void vector_mux_select(uint32_t index, const ZTL_BOOL_VECTOR& bits, ASMDB_SETTING_STREAMS& streams) const;
    // The transceiver channels on the left side of the die: three for each PMA triplet named "PMA_L...".
    static uint32_t get_pma_channel_number();
    // The PCS index of the transceiver channel `gid`: right-side channels are numbered after all left-side ones.
    static uint32_t get_corresponding_pcs_index(uint32_t gid);
};

// A debug line of the plug-in, at the default level (2).
[[gnu::format(printf, 1, 2)]] void asmdd_debug_print(const char* format, ...);
