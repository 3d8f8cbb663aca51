// The writers of the plug-in. The factory makes one for each arch group of the plug-in's types.
#pragma once

#include "comp/asmpll/asmpll_util.h"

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

// The writers of the fractional-PLL blocks: two PLLs and eighteen output counters each.
class ASMPLL_PL_FFPLL_ARCH_GROUP : public ASMPLL_ARCH_GROUP {
public:
    using ASMPLL_ARCH_GROUP::ASMPLL_ARCH_GROUP;

protected:
    // -1 when the table has no entry.
    virtual long convert_die_index(long index, const char* table) const;
    virtual long get_ffpll_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual long get_atom_ffpll_index(long index) const;
    // The current atom's index when it is one of this group's, else -1.
    int32_t resolved_index(const CDB_ATOM_NODE* atom) const;
};

// An integer, unsigned or truth-valued parameter of the atom, by the group's type.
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

// The names of the die's index tables of the fractional-PLL blocks.
extern const std::string k_ccnt_group_table;
extern const std::string k_fpll_group_table;
