// Blocks that are written from their block-configuration form: a model records the BCM content of each instance while
// the atoms are visited, and generic arch groups write one parameter of it each at the end of the phase.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"

#include <memory>

class U2B_BCM_NETLIST;
class U2B_CONFIG_DB;
class U2B_MAPPING_DATA;
class ZTL_BOOL_VECTOR;
struct U2B_ATOM_CONTENT;
struct U2B_BCM_CONTENT;

// A model takes the atoms whose published block type is its own. The driver registers it under that type.
class ASMCC_U2B_MODEL_BASE : public ASM_MODEL {
public:
    using CONTENT_MAP = std::map<uint32_t, U2B_BCM_CONTENT*>;

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    // The index must have been recorded, for get_bcm_atom with exactly one BCM atom. The mapping may be null.
    CDB_ATOM_NODE* get_bcm_atom(uint32_t index) const;
    U2B_MAPPING_DATA* get_u2b_port_mapping(uint32_t index) const;
    CONTENT_MAP::const_iterator get_u2b_bcm_content_map_begin() const { return m_u2b_bcm_data.begin(); }
    CONTENT_MAP::const_iterator get_u2b_bcm_content_map_end() const { return m_u2b_bcm_data.end(); }

protected:
    explicit ASMCC_U2B_MODEL_BASE(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) : m_block_type(block_type) {}

    virtual void record_block(CDB_ATOM_NODE* atom, uint32_t index) = 0;
    [[noreturn]] void report_bad_atom(const char* model_name, const CDB_ATOM_NODE* atom, const char* fault) const;

    CONTENT_MAP m_u2b_bcm_data;

private:
    ASMDB_ARCH_GROUP_BLOCK_TYPE m_block_type;
};

// Converts the atoms itself: those of one configuration together, or each on its own without a configuration database.
class ASMCC_U2B_MODEL : public ASMCC_U2B_MODEL_BASE {
public:
    ASMCC_U2B_MODEL(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, const U2B_CONFIG_DB* config_db);
    ASMCC_U2B_MODEL(const ASMCC_U2B_MODEL&) = delete;
    ASMCC_U2B_MODEL& operator=(const ASMCC_U2B_MODEL&) = delete;
    ~ASMCC_U2B_MODEL() override;

private:
    void record_block(CDB_ATOM_NODE* atom, uint32_t index) override;
    void record_configuration(const CDB_ATOM_NODE* atom, uint32_t index);
    void convert(const U2B_ATOM_CONTENT& content, uint32_t index, const char* failure_text);

    const U2B_CONFIG_DB* m_config_db;
    std::map<const CDB_ATOM_NODE*, uint32_t> m_u2b_block_index_atom_map;
};

// Takes the contents of a ready BCM netlist, which keeps owning them.
class ASMCC_U2B_NETLIST_MODEL : public ASMCC_U2B_MODEL_BASE {
public:
    ASMCC_U2B_NETLIST_MODEL(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, const U2B_BCM_NETLIST* bcm_netlist)
        : ASMCC_U2B_MODEL_BASE(block_type), m_bcm_netlist(bcm_netlist)
    {}

private:
    void record_block(CDB_ATOM_NODE* atom, uint32_t index) override;

    const U2B_BCM_NETLIST* m_bcm_netlist;
    std::map<uint32_t, int32_t> m_bcm_index_map; // block index to entry of the BCM netlist
};

// Gives every instance the same BCM atom.
class ASMCC_U2B_MODEL_DUMMY : public ASMCC_U2B_MODEL_BASE {
public:
    ASMCC_U2B_MODEL_DUMMY(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::unique_ptr<CDB_ATOM_NODE> dummy_atom);
    ~ASMCC_U2B_MODEL_DUMMY() override;

private:
    void record_block(CDB_ATOM_NODE* atom, uint32_t index) override;

    std::unique_ptr<CDB_ATOM_NODE> m_dummy_atom;
    std::unique_ptr<U2B_BCM_CONTENT> m_content;
};

class ASM_GENERIC_U2B_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    explicit ASM_GENERIC_U2B_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group);

    static bool serves(ASMDB_ARCH_GROUP_TYPE type);
    // The parameter written last. Only kept while the switch `asm_prevent_caching_settings` is on.
    static void get_bcm_debug_info(std::string& attribute);

    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

protected:
    // Setting number i receives bit i.
    void boolvec_mux_select(uint32_t index, const ZTL_BOOL_VECTOR& bits, ASMDB_SETTING_STREAMS& streams) const;

private:
    void write_generic_parameter(uint32_t index, const CDB_ATOM_NODE* atom, const std::string& name,
                                 ASMDB_SETTING_STREAMS& streams) const;
    void write_family_parameter(uint32_t index, const CDB_ATOM_NODE* atom, const std::string& name,
                                ASMDB_SETTING_STREAMS& streams) const;

    static inline bool m_is_initialized = false;
    static inline bool m_debug_mode_enabled = false;
    static std::string m_debug_attribute;
};

// A new writer, which the caller owns, or null for an arch group of another kind.
ASM_ARCH_GROUP* asm_search_for_u2b_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                               const FIO_PATH* path);
