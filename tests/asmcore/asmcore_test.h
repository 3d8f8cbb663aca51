/*
 * Helpers for the assembler tests: an error check, and derived types that open protected members
 * of the writer and of the caddy shack so that tests can drive them directly.
 */
#pragma once

#include "comp/h/asmcc_caddy_export.h"
#include "support/assembler/test_assembly.h"

// Fixes the "ASMCC" argument, so a test gives only the statement and the expected text.
#define EXPECT_ASMCC_ERROR(statement, text) EXPECT_INTERNAL_ERROR(statement, "ASMCC", text)

// A writer whose protected operations a test can call.
struct OPEN_WRITER : ASM_ARCH_GROUP {
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;
    using ASM_ARCH_GROUP::force_all_bits_to_zero;
    using ASM_ARCH_GROUP::mux_select;
    using ASM_ARCH_GROUP::mux_select_cga_enum;
    using ASM_ARCH_GROUP::resolve_atom_output_port_range;
    using ASM_ARCH_GROUP::resolve_index;
    using ASM_ARCH_GROUP::resolve_io_index_for_block;
    using ASM_ARCH_GROUP::resolve_lcell_index_for_use;
};

// The processing overrides do nothing, so the shack's caddies come only from calls to add.
struct TEST_SHACK : ASMCC_CADDY_SHACK_BASE {
    using ASMCC_CADDY_SHACK_BASE::add_caddy;
    using ASMCC_CADDY_SHACK_BASE::m_gid_to_block_map;

    void process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS&) override {}
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}

    // A caddy of the registered run, built from these streams.
    ASMCC_ATOM_CADDY* add(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index, CDB_ATOM_NODE* atom, uint32_t bits,
                          ASMDB_SETTING_STREAMS streams = {}, const ASMDB_BLOCK_INFO* info = nullptr)
    {
        // Reads the static members at the time of the call, so the run must be set up first. The
        // caddy is handed over in a unique_ptr, so callers must not delete the pointer they get
        // back.
        return add_caddy(type, std::make_unique<ASMCC_ATOM_CADDY>(bits, false, atom, index, streams, s_cga_interface,
                                                                  s_netlist_faq, info, this, s_fullchip_bitfield));
    }
};
