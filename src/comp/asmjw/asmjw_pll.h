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

class CDB_RE_NODE;

// The buffers of the inter-quad global PLL clock network along each column of quads. During the atoms it traces the
// network's lines from each PLL that they feed back to the driving PLL and records the segments that the clock uses;
// at the end of the phase it completes the buffers of the used columns from the device's tap points and writes a
// control word for each quad, or the device's setting for the quads of an unused column.
class ASMJW_PLL_GPLL_CLOCK_BUFFERS : public ASMJW_ARCH_GROUP {
public:
    // The segments of a quad: its two clock segments, driven up or down, and their RGPLL buffer enables.
    enum SEGMENT : uint32_t { FIRST_SEGMENT = 5, SECOND_SEGMENT = 6, FIRST_BUFFER = 7, SECOND_BUFFER = 8 };
    // The states of a segment and of a buffer.
    enum STATE : int32_t { ASMJW_SEGMENT_INVALID = -1, NOT_DRIVEN = 0, UP = 1, DOWN = 2, ENABLED = 3 };

    struct ASMJW_GPLL_QUAD_INFO {
        uint32_t quad_gid = DEV_ILLEGAL_GLOBAL_ID;
        int32_t segment_state[SECOND_BUFFER + 1] = {};  // by segment, 5 to 8
        int32_t segment_usage[SECOND_SEGMENT + 1] = {}; // the PLL of segments 5 and 6, -1 for none
    };

    explicit ASMJW_PLL_GPLL_CLOCK_BUFFERS(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

    // The record of a quad, for a look at the traced states.
    const ASMJW_GPLL_QUAD_INFO& quad_info(uint32_t quad_gid) const;

protected:
    void resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                       ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;

private:
    struct QUAD {
        uint32_t gid;
        int x, y, rows;
        int side;
    };

    int32_t trace(const CDB_RE_NODE* node, int32_t downstream_row);
    const QUAD& quad_of(const CDB_RE_NODE* node) const;
    void record(uint32_t quad_gid, SEGMENT segment, int32_t direction, int32_t user, bool buffer_on);
    void complete(const QUAD& quad);
    int32_t state_of(uint32_t quad_gid, SEGMENT segment) const;
    bool is_in_use(uint32_t quad_gid, SEGMENT segment) const;
    uint32_t control_word(uint32_t quad_gid) const;
    uint32_t quad_setting(int child, const QUAD& quad) const;
    void write_dump(const std::vector<bool>& side_used) const;
    ASMJW_GPLL_QUAD_INFO& info(uint32_t quad_gid);
    const ASMJW_GPLL_QUAD_INFO& info(uint32_t quad_gid) const;

    std::map<uint32_t, ASMJW_GPLL_QUAD_INFO> gpll_buffer_cache;
    std::vector<QUAD> m_quads; // in the die's order
};
