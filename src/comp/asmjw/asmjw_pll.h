// The setting writers of the transceiver PLLs of the families whose model derives from the shared base: the CDR and
// control PLLs of a quad and the LC PLL.
#pragma once

#include "comp/asmjw/asmjw_atom_reads.h"
#include "comp/asmjw/asmjw_cga_writer.h"
#include "comp/asmjw/asmjw_pma.h"

// Signed parameters, the charge-pump currents and voltage regulator encoded for the silicon revision.
class ASMJW_PLL_CGA_INT : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PLL_CGA_INT(const ASMDB_ARCH_GROUP_BASE* arch_group);

    struct ENCODING;

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
    uint32_t encoded(std::span<const ENCODING> table, int value, const char* unknown_text) const;

    bool is_rev_b;
    bool is_base_device;
};

// The unsigned parameters, which these PLLs do not program.
class ASMJW_PLL_CGA_UINT : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PLL_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
};

// Boolean parameters, and whether a control PLL has the type of its own.
class ASMJW_PLL_CGA_BOOL : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PLL_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
};

// The LC PLL's time setting, which is always 1.
class ASMJW_PLL_CGA_TIME : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PLL_CGA_TIME(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
};

// The use of a CDR or control PLL.
class ASMJW_PLL_USE_PLL : public ASMJW_USE_FLAG {
public:
    explicit ASMJW_PLL_USE_PLL(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

// The physical input-clock select of a PLL, from its CMU's map of ten choices per logical PLL.
class ASMJW_PLL_REMAP_LOGICAL_TO_PHYSICAL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};
