// The writers of the plug-in. The factory makes one for each arch group of the plug-in's types.
#pragma once

#include "comp/asmpll/asmpll_util.h"

#include <optional>

// Writes the records that the PLL model gathered at a clock buffer, a cluster or a PLL output.
class ASMPLL_MODEL_RECORD_GROUP : public ASMPLL_ARCH_GROUP {
public:
    using ASMPLL_ARCH_GROUP::ASMPLL_ARCH_GROUP;

protected:
    ASMPLL_SETTING_LIST get_records(uint32_t gid) const;
    void write_records(const ASMPLL_SETTING_LIST& records, uint32_t index, ASMDB_SETTING_STREAMS& streams) const;
};

class ASMPLL_CLKBUF_INPUT_SELECT : public ASMPLL_MODEL_RECORD_GROUP {
public:
    using ASMPLL_MODEL_RECORD_GROUP::ASMPLL_MODEL_RECORD_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMPLL_CLKBUF_PREMUX_IQCLK_INPUT_SELECT : public ASMPLL_MODEL_RECORD_GROUP {
public:
    using ASMPLL_MODEL_RECORD_GROUP::ASMPLL_MODEL_RECORD_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMPLL_CLKBUF_FPLL_FEEDBACK : public ASMPLL_MODEL_RECORD_GROUP {
public:
    using ASMPLL_MODEL_RECORD_GROUP::ASMPLL_MODEL_RECORD_GROUP;
    int query_end_of_phase() override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

class ASMPLL_IMSYSCLK_LVDS_VCOPH : public ASMPLL_MODEL_RECORD_GROUP {
public:
    using ASMPLL_MODEL_RECORD_GROUP::ASMPLL_MODEL_RECORD_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMPLL_AT_IMSYSCLK_LVDSCLK : public ASMPLL_MODEL_RECORD_GROUP {
public:
    using ASMPLL_MODEL_RECORD_GROUP::ASMPLL_MODEL_RECORD_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// How a fractional PLL's parameter is read.
enum class ASMPLL_PARAMETER_KIND { INT, BOOL, UINT };

// The writers of the fractional-PLL blocks: two PLLs and eighteen output counters each.
class ASMPLL_PL_FFPLL_ARCH_GROUP : public ASMPLL_ARCH_GROUP {
public:
    using ASMPLL_ARCH_GROUP::ASMPLL_ARCH_GROUP;

protected:
    // -1 when the table has no entry.
    virtual long convert_die_index(long index, const char* table) const;
    virtual long get_ffpll_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual long get_atom_ffpll_index(long index) const;
    // The number of an output counter within its block; -1 is an internal error.
    long counter_group_index(long index) const;
    // The current atom's index when it is one of this group's, else -1.
    int32_t resolved_index(const CDB_ATOM_NODE* atom) const;
    // Writes the parameter of that kind that the group's type names at the atom's index; a type without one is the
    // internal error `unknown_type`.
    void copy_parameter(const CDB_ATOM_NODE* atom, ASMPLL_PARAMETER_KIND kind, const char* unknown_type,
                        ASMDB_SETTING_STREAMS& streams) const;
};

// An integer, truth-valued or unsigned parameter of the atom, by the group's type.
class ASMPLL_FPLL_CGA_INT : public ASMPLL_PL_FFPLL_ARCH_GROUP {
public:
    using ASMPLL_PL_FFPLL_ARCH_GROUP::ASMPLL_PL_FFPLL_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMPLL_FPLL_CGA_BOOL : public ASMPLL_PL_FFPLL_ARCH_GROUP {
public:
    using ASMPLL_PL_FFPLL_ARCH_GROUP::ASMPLL_PL_FFPLL_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMPLL_FPLL_CGA_UINT : public ASMPLL_PL_FFPLL_ARCH_GROUP {
public:
    using ASMPLL_PL_FFPLL_ARCH_GROUP::ASMPLL_PL_FFPLL_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// An atom-driven writer of the clock spine: it acts on the current atom when that lies in a block of its own type.
#define ASMPLL_ATOM_WRITER(NAME, BASE)                                                                                 \
    class NAME : public BASE {                                                                                         \
    public:                                                                                                            \
        using BASE::BASE;                                                                                              \
        int query_atom() override { return 1; }                                                                        \
        void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;                               \
    }

ASMPLL_ATOM_WRITER(ASMPLL_CLKBUF_CGA_ENUM, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_CLKBUF_DYANMIC_SWITCH_CLK_SELECT, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_CLKBUF_BURST_ENABLE, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_CLKBUF_PROG_INV, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_IMSYSCLK_EXTCLKOUT_MUX_ENABLE, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_IMSYSCLK_EFB, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_AT_IMSYSCLK_LVDS_FBIN_SELECT, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_AT_IMSYSCLK_PHYCLK_MUX_SELECT, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_FPLL_PROG_INV, ASMPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_PL_AUX_CGA, ASMPLL_ARCH_GROUP);

// Where a clock comes from: 1 or 0 for core routing on base family 48; 0 for core routing, 1 for a transceiver
// interface and 2 for another driver on base family 8.
class ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT : public ASMPLL_ARCH_GROUP {
public:
    explicit ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    void write_source_kind(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const;
    void write_pclk_source(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const;

    bool m_check_source_kind;
};

// Writes 1 (or the given value) at every PL_AUX block of the die at the end of the phase.
class ASMPLL_PL_AUX_END_WRITER : public ASMPLL_ARCH_GROUP {
public:
    using ASMPLL_ARCH_GROUP::ASMPLL_ARCH_GROUP;
    int query_end_of_phase() override;

protected:
    void write_at_every_pl_aux(uint32_t setting, ASMDB_SETTING_STREAMS& streams) const;
};

class ASMPLL_PL_AUX_TRUE : public ASMPLL_PL_AUX_END_WRITER {
public:
    using ASMPLL_PL_AUX_END_WRITER::ASMPLL_PL_AUX_END_WRITER;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

class ASMPLL_PL_AUX_POF_COMPATIBILITY : public ASMPLL_PL_AUX_END_WRITER {
public:
    using ASMPLL_PL_AUX_END_WRITER::ASMPLL_PL_AUX_END_WRITER;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// Powered down only on Pendrow V, and only when nothing of the design needs the band gap.
class ASMPLL_PL_AUX_BG_POWERDOWN : public ASMPLL_PL_AUX_END_WRITER {
public:
    explicit ASMPLL_PL_AUX_BG_POWERDOWN(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    bool m_bg_setting;
};

ASMPLL_ATOM_WRITER(ASMPLL_COUNTER_ENABLE, ASMPLL_PL_FFPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_DLL_EXTCLK_ENABLE, ASMPLL_PL_FFPLL_ARCH_GROUP);
ASMPLL_ATOM_WRITER(ASMPLL_FPLL_VCO_BUFFER_ENABLE, ASMPLL_PL_FFPLL_ARCH_GROUP);

// Whether each fractional PLL of a block is needed: by the PLL itself, a counter on its side, its reference-clock
// select or the block's reconfiguration.
class ASMPLL_FPLL_ENABLE : public ASMPLL_PL_FFPLL_ARCH_GROUP {
public:
    struct ASMPLL_FFPLL_FPLL_ENABLE_STATUS {
        bool fpll0_used = false;
        bool fpll1_used = false;
    };

    using ASMPLL_PL_FFPLL_ARCH_GROUP::ASMPLL_PL_FFPLL_ARCH_GROUP;
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

protected:
    void resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                       ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;

private:
    void mark_reference_clock_select(const CDB_ATOM_NODE* atom, ASMPLL_FFPLL_FPLL_ENABLE_STATUS& status) const;

    std::map<long, ASMPLL_FFPLL_FPLL_ENABLE_STATUS> m_status_map;
};

#undef ASMPLL_ATOM_WRITER

// The gids of the die's elements of that kind, in order. A null descriptor is the internal error `check`.
std::vector<uint32_t> asmpll_die_elements(DEV_ELEMENT_ENUM element, const char* check);
// The inversion of an input: nothing for a missing or open one; for a constant, whether it differs from the port's
// floating level; else the terminal's own inversion.
std::optional<uint32_t> asmpll_inversion(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index);

// The names of the die's index tables of the fractional-PLL blocks.
extern const std::string k_ccnt_group_table;
extern const std::string k_fpll_group_table;
