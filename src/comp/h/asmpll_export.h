// The PLL and clock-network plug-in of the assembler: the PLL models, which gather the clock settings that the fitted
// routing implies, and the factory of the writers that put them and the PLLs' own settings into the setting streams.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"
#include "platform/ids/cdb_re_type.h"
#include "platform/ids/db_input_port_type.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class ASMPLL_28NM_MODEL_BASE;
class CDB_ATOM_ITERM;

namespace asmpll {
enum class LVDS_CLOCK;
}

// One setting that a model gathered for a writer.
struct ASMPLL_AG_INDEX_AND_SETTING {
    static constexpr uint32_t ANY_INDEX = 0xFFFFFFFF;

    enum INDEX_KIND : uint32_t {
        CLOCK_BUFFER_RECORD = 0,   // a clock buffer, clock select or fractional-PLL feedback path
        LVDS_RECORD = 1,           // an LVDS or DPA clock
        CONVERTED_LVDS_RECORD = 2, // an LVDS clock whose block index the writer converts once more
    };

    uint32_t setting;  // what the writer passes to mux_select
    uint32_t ag_index; // the arch group's index within its type, or ANY_INDEX
    uint32_t index_kind;
};

using ASMPLL_SETTING_LIST = std::vector<ASMPLL_AG_INDEX_AND_SETTING*>;

// The root of the plug-in's models. Only a family's model answers the two questions; here they are internal errors.
class ASMPLL_MODEL_BASE : public ASM_MODEL {
public:
    ASMPLL_MODEL_BASE() = default;
    ASMPLL_MODEL_BASE(const ASMPLL_MODEL_BASE&) {}
    ASMPLL_MODEL_BASE& operator=(const ASMPLL_MODEL_BASE&) { return *this; }
    ~ASMPLL_MODEL_BASE() override = default;

    // The records of that type and index gathered at the clock buffer (or PLL output, or cluster) `gid`; the model
    // keeps owning them.
    virtual ASMPLL_SETTING_LIST get_clkbuf_ag_index_and_setting(uint32_t gid, ASMDB_ARCH_GROUP_TYPE type,
                                                                uint32_t index);
    virtual ASMPLL_28NM_MODEL_BASE* get_28nm_model();
};

// The base of the plug-in's writers.
class ASMPLL_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    explicit ASMPLL_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASM_ARCH_GROUP(arch_group) {}
    ASMPLL_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
        : ASM_ARCH_GROUP(arch_group, block_type)
    {}
    ASMPLL_ARCH_GROUP(const ASMPLL_ARCH_GROUP&) = default;
    ~ASMPLL_ARCH_GROUP() override = default;
};

// The settings gathered for one clock buffer, ordered by type; records of one type keep the order they came in.
struct ASMPLL_CLKBUF_ATOM_INFO {
    ~ASMPLL_CLKBUF_ATOM_INFO();

    void add(ASMDB_ARCH_GROUP_TYPE type, uint32_t setting, uint32_t ag_index, uint32_t index_kind);

    uint32_t gid = ASMPLL_AG_INDEX_AND_SETTING::ANY_INDEX;
    std::multimap<ASMDB_ARCH_GROUP_TYPE, ASMPLL_AG_INDEX_AND_SETTING*> settings;
};

// What the three 28-nm families share: the routing walk that turns the names of block-level connections into
// records, and the processing of clock buffers, clock selects and fractional PLLs.
class ASMPLL_28NM_MODEL_BASE : public ASMPLL_MODEL_BASE {
public:
    ASMPLL_28NM_MODEL_BASE() = default;
    ASMPLL_28NM_MODEL_BASE(const ASMPLL_28NM_MODEL_BASE&) = delete;
    ASMPLL_28NM_MODEL_BASE& operator=(const ASMPLL_28NM_MODEL_BASE&) = delete;
    ~ASMPLL_28NM_MODEL_BASE() override;

    ASMPLL_SETTING_LIST get_clkbuf_ag_index_and_setting(uint32_t gid, ASMDB_ARCH_GROUP_TYPE type,
                                                        uint32_t index) override;
    ASMPLL_28NM_MODEL_BASE* get_28nm_model() override { return this; }

protected:
    using CLKBUF_ATOM_INFO_MAP = std::map<uint32_t, ASMPLL_CLKBUF_ATOM_INFO*>;
    using BLC_TO_ARCHGROUP_TYPE_MAP = std::map<std::string, ASMDB_ARCH_GROUP_TYPE>;

    virtual void build_blc_to_archgroup_type_map();
    virtual void process_clkbuf_atom(const CDB_ATOM_NODE* atom);
    virtual void process_clkselect_atom(const CDB_ATOM_NODE* atom);
    virtual void process_lvds_rxtx_atom(const CDB_ATOM_NODE* atom);
    virtual void process_serdes_dpa_atom(const CDB_ATOM_NODE* atom);
    virtual void process_leveling_delay_chain_atom(const CDB_ATOM_NODE* atom);
    virtual void process_fractional_pll_atom(const CDB_ATOM_NODE* atom);
    // Adds a record for every known name on the path up from the input to the first element of `re_type`; with
    // `skip_to_cluster` each step goes on to the next clock-buffer cluster element. Whether it added any.
    virtual bool get_archgroup_setting_from_re_netlist(ASMPLL_CLKBUF_ATOM_INFO* info, const CDB_ATOM_ITERM* iterm,
                                                       CDB_RE_TYPE re_type, bool skip_to_cluster);

    // The walk of get_archgroup_setting_from_re_netlist; `add_record` turns one name into a record, if it knows it.
    bool walk_blc_names(ASMPLL_CLKBUF_ATOM_INFO* info, const CDB_ATOM_ITERM* iterm, CDB_RE_TYPE re_type,
                        bool skip_to_cluster,
                        const std::function<bool(ASMPLL_CLKBUF_ATOM_INFO*, const std::string&, uint32_t)>& add_record);
    // One input of an LVDS, DPA or leveling clock, by the procedure of that clock; `atom_x` is the location of the
    // input's atom that the side rules compare.
    void process_lvds_clock_input(asmpll::LVDS_CLOCK clock, const CDB_ATOM_ITERM* input, int atom_x);
    // The first step of every family's dispatch: a clock buffer or a clock select, unless the settings file's switch
    // asmpll_skip_processing_hv_clkbuf is on.
    void process_clock_buffer_or_select(const CDB_ATOM_NODE* atom);
    // The decimal number that ends the text; ANY_INDEX when it does not end in a digit.
    static unsigned long get_index_from_string_at_end(const char* text);
    // The family's table row for the key, or null.
    const ASMDB_ARCH_GROUP_TYPE* find_blc_type(const std::string& key) const;
    // The record stored under the gid, or a new one that the caller stores or deletes.
    ASMPLL_CLKBUF_ATOM_INFO* find_or_create_info(uint32_t gid, bool& is_new) const;
    void store_info(ASMPLL_CLKBUF_ATOM_INFO* info);

    CLKBUF_ATOM_INFO_MAP m_clkbuf_atom_info_map;
    BLC_TO_ARCHGROUP_TYPE_MAP m_blc_to_archgroup_type_map;
};

class ASMPLL_28NM_HALVERNV_MODEL : public ASMPLL_28NM_MODEL_BASE {
public:
    ASMPLL_28NM_HALVERNV_MODEL();
    ~ASMPLL_28NM_HALVERNV_MODEL() override;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }

protected:
    void build_blc_to_archgroup_type_map() override;
    void process_lvds_rxtx_atom(const CDB_ATOM_NODE* atom) override;
};

class ASMPLL_28NM_OBRELV_MODEL : public ASMPLL_28NM_MODEL_BASE {
public:
    ASMPLL_28NM_OBRELV_MODEL();
    ~ASMPLL_28NM_OBRELV_MODEL() override;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }

protected:
    void build_blc_to_archgroup_type_map() override;
    void process_serdes_dpa_atom(const CDB_ATOM_NODE* atom) override;
    void process_leveling_delay_chain_atom(const CDB_ATOM_NODE* atom) override;
    bool get_archgroup_setting_from_re_netlist(ASMPLL_CLKBUF_ATOM_INFO* info, const CDB_ATOM_ITERM* iterm,
                                               CDB_RE_TYPE re_type, bool skip_to_cluster) override;

private:
    // The arch-group index that a name of a block-level connection stands for, when the family knows the name.
    bool find_obrelv_blc(const std::string& name, ASMDB_ARCH_GROUP_TYPE& type, uint32_t& ag_index) const;
};

class ASMPLL_28NM_PENDROWV_MODEL : public ASMPLL_28NM_OBRELV_MODEL {
public:
    ASMPLL_28NM_PENDROWV_MODEL();
    ~ASMPLL_28NM_PENDROWV_MODEL() override;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    void build_blc_to_archgroup_type_map() override;

private:
    void process_pll_lvds_output(const CDB_ATOM_ITERM* input, uint32_t atom_side);
};

// A new writer, which the caller owns, or null for an arch group of another plug-in. The chip and the path are unused.
ASM_ARCH_GROUP* asmpll_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                              const FIO_PATH* path);
