// In the structured-ASIC and block-configuration (BCM) flows the result is a configured atom netlist. A caddy collects
// the configuration of one block instance beside the atom that will carry it; the shack holds the caddies of a run.
#pragma once

#include "comp/h/asmcc_bitfield_export.h"
#include "comp/h/asmcc_model_export.h"
#include "platform/assembler/asmdb_block_info.h"
#include "platform/ids/db_output_port_type.h"

#include <set>
#include <unordered_map>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

class ASMCC_ATOM_CADDY {
public:
    // `fill` is the value that the bits of the caddy's images start with. The bits are landed silently, unless the
    // block has none.
    ASMCC_ATOM_CADDY(uint32_t cram_bits, bool fill, CDB_ATOM_NODE* target_atom, uint32_t block_index,
                     std::vector<DB_BIT_SETTING>& bits);
    // Applies or queues everything in the block's own streams. All caddies of a run get the same netlist questions.
    ASMCC_ATOM_CADDY(uint32_t cram_bits, bool fill, CDB_ATOM_NODE* target_atom, uint32_t block_index,
                     ASMDB_SETTING_STREAMS& streams, CGA_INTERFACE* cga, ASMCC_NETLIST_FAQ* netlist_faq,
                     const ASMDB_BLOCK_INFO* block_info, ASMCC_CADDY_SHACK_BASE* shack,
                     ASM_BITFIELD* fullchip_bitfield);
    virtual ~ASMCC_ATOM_CADDY() = default;

    ASM_BITFIELD* get_bitfield() { return &m_bitfield; }
    const ASM_BITFIELD* get_bitfield() const { return &m_bitfield; }
    // Null for a name that is none of the block's Tamarel buffers.
    const ASM_BITFIELD* get_data_buffer(const std::string& name) const;
    CDB_ATOM_NODE* get_target_atom() const { return m_target_atom; }
    const ASMDB_BLOCK_INFO* get_block_info() const { return m_block_info; }
    uint32_t get_block_index() const { return m_block_index; }

    // Lands block-level bits in the image and the data buffers, and empties the vector.
    void set_bits(std::vector<DB_BIT_SETTING>& bits, bool silent);

    // The outputs to be recorded as registered; null until the list is created.
    std::vector<CDB_ATOM_OTERM*>* get_registered_oterm_list() { return m_registered_oterm_list.get(); }
    void create_registered_oterm_list();
    void add_oterm_to_registered_list(CDB_ATOM_OTERM* oterm);

    // Signal levels wait until the periphery is prewired, and polarities until the netlist is rebuilt.
    bool cached_signal_config_queue_is_empty() const { return m_config_queue.empty(); }
    void cache_signal_polarity_setting_for_atom(const ASMDB_BLOCK_SIGNAL_SETTING& setting)
    {
        m_polarity_queue.push_back(setting);
    }
    void download_cached_signal_config_defaults_to_atom(const ASMCC_CADDY_SHACK_BASE* shack,
                                                        ASM_BITFIELD* fullchip_bitfield);
    void download_cached_signal_polarity_data_to_atom();

    // The parameter settings of a bypassed block type are not applied.
    static void add_block_to_settings_bypass(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    static bool check_block_settings_bypass(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    static void apply_param_setting_to_atom(CDB_ATOM_NODE* atom, const ASMDB_BLOCK_PARAMETER_SETTING& setting,
                                            CGA_INTERFACE* cga);

    // Gives the input its level: by a tie, or by the bit of the block that drives it.
    static void apply_signal_config_setting_to_atom(CDB_ATOM_NODE* target_atom,
                                                    const ASMDB_BLOCK_SIGNAL_SETTING& setting, bool silent,
                                                    const ASMCC_CADDY_SHACK_BASE* shack,
                                                    ASM_BITFIELD* fullchip_bitfield);
    static void apply_signal_polarity_setting_to_atom(CDB_ATOM_NODE* target_atom,
                                                      const ASMDB_BLOCK_SIGNAL_SETTING& setting);
    // The input that `port_name` names; for a level, an unconnected one is tied first. An index in brackets is moved
    // from the name to `literal_index`.
    static CDB_ATOM_ITERM* retrieve_iterm_for_signal_data(CDB_ATOM_NODE* atom,
                                                          const ASMDB_BLOCK_SIGNAL_SETTING& setting,
                                                          std::string& port_name, uint16_t& literal_index,
                                                          bool& already_connected);

private:
    friend class ASM_MODEL; // clears s_netlist_faq when it deletes that object

    void create_data_buffers();
    void land_block_settings(const std::vector<ASMDB_BLOCK_SETTING>& settings);
    void take_signal_settings(std::vector<ASMDB_BLOCK_SIGNAL_SETTING>& settings, const ASMCC_CADDY_SHACK_BASE* shack,
                              ASM_BITFIELD* fullchip_bitfield);
    void copy_to_data_buffer(const DB_BIT_SETTING& bit, bool silent);
    static ASMCC_NETLIST_FAQ& get_netlist_faq();

    static inline ASMCC_NETLIST_FAQ* s_netlist_faq = nullptr;
    static std::set<ASMDB_ARCH_GROUP_BLOCK_TYPE> s_block_bypass_settings_map;

    ASM_BITFIELD m_bitfield;
    bool m_fill;
    CDB_ATOM_NODE* m_target_atom;
    uint32_t m_block_index;
    const ASMDB_BLOCK_INFO* m_block_info = nullptr;
    const ASMDB_TAMAREL_BIT_MAP* m_block_bit_to_tamarel_bit_map = nullptr;
    std::map<std::string, ASM_BITFIELD> m_data_buffers;
    std::vector<ASMDB_BLOCK_SIGNAL_SETTING> m_config_queue;
    std::vector<ASMDB_BLOCK_SIGNAL_SETTING> m_polarity_queue;
    std::unique_ptr<std::vector<CDB_ATOM_OTERM*>> m_registered_oterm_list;
};

// The driver derives its shack from this and adds a caddy for each block instance. The shack publishes itself as
// ASM_MODEL::s_caddy_shack. Walks go by ascending block type and index, and the first match wins.
class ASMCC_CADDY_SHACK_BASE : public ASM_MODEL {
public:
    static constexpr uint32_t NO_INDEX = 0xFFFFFFFF;

    ASMCC_CADDY_SHACK_BASE();
    ASMCC_CADDY_SHACK_BASE(const ASMCC_CADDY_SHACK_BASE&) = delete;
    ASMCC_CADDY_SHACK_BASE& operator=(const ASMCC_CADDY_SHACK_BASE&) = delete;

    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override = 0;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override = 0;

    // Look-ups. Those by gid or name answer null or NO_INDEX when nothing matches.
    CDB_ATOM_NODE* get_target_atom(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index, bool may_be_missing) const;
    CDB_ATOM_NODE* get_target_atom_by_gid(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t gid) const;
    CDB_ATOM_NODE* get_target_atom_by_gid(uint32_t gid) const;
    uint32_t get_index_for_gid(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t gid) const;
    uint32_t get_index_for_name(ASMDB_ARCH_GROUP_BLOCK_TYPE type, const std::string* name) const;
    const ASM_BITFIELD* get_bitfield(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const;
    void get_phys_atom_name(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index, std::string& name) const;
    void get_all_valid_indexes_for_block_type(ASMDB_ARCH_GROUP_BLOCK_TYPE type,
                                              std::vector<uint32_t>& index_list) const;
    void get_bcm_atom_caddy_map(std::map<CDB_ATOM_NODE*, ASMCC_ATOM_CADDY*>& map) const;

    // The caddy that holds the bits of a BCM atom's exported ports.
    void register_exporting_caddy(const CDB_ATOM_NODE* atom, ASMCC_ATOM_CADDY* caddy);
    ASMCC_ATOM_CADDY* find_exporting_caddy(const CDB_ATOM_NODE* atom) const;

    // Dispatch to the caddies. The two stream operations drain their list.
    void set_bits(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index, std::vector<DB_BIT_SETTING>& bits, bool silent,
                  bool ignore_missing);
    void set_param_stream(ASMDB_SETTING_STREAMS& streams);
    void set_block_signal_stream(ASMDB_SETTING_STREAMS& streams, bool silent);
    void apply_signal_polarity_setting_to_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index,
                                                const ASMDB_BLOCK_SIGNAL_SETTING& setting);
    void create_registered_oterm_list(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index);
    // When `oterm` is a registered output of the atom, so becomes the physical port of its block's target atom.
    void add_oterm_to_registered_list(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm,
                                      DB_OUTPUT_PORT_TYPE port_type, DB_OUTPUT_PORT_TYPE physical_port_type,
                                      uint16_t literal_index);
    void clear_out_all_set_arrays();

    void set_modified_by_xml_flow(bool modified) { m_modified_by_xml_flow = modified; }
    bool is_modified_by_xml_flow() const { return m_modified_by_xml_flow; }

    // The end of a run.
    void push_atom_on_purge_list(CDB_ATOM_NODE* atom) { m_purge_list.push_back(atom); }
    void download_cached_signal_config_defaults_from_caddies_to_atoms(ASM_BITFIELD* fullchip_bitfield);
    // Gives the chip new netlists made of the target atoms, with each caddy's image in its atom's parameters, and
    // deletes the purged atoms.
    void clean_house();

protected:
    using CADDY_MAP = std::map<uint32_t, std::unique_ptr<ASMCC_ATOM_CADDY>>;

    // The target atom must have its location and name by the time of the first look-up by either.
    ASMCC_ATOM_CADDY* add_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type, std::unique_ptr<ASMCC_ATOM_CADDY> caddy);

    // The block instance that implements the atom at each location.
    std::map<uint32_t, std::pair<ASMDB_ARCH_GROUP_BLOCK_TYPE, uint32_t>> m_gid_to_block_map;

private:
    ASMCC_ATOM_CADDY* find_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const;
    ASMCC_ATOM_CADDY& get_caddy(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const;
    ASMCC_ATOM_CADDY& get_caddy_for_oterms(ASMDB_ARCH_GROUP_BLOCK_TYPE type, uint32_t index) const;
    std::vector<CDB_ATOM_NODE*> configure_target_atoms();

    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, CADDY_MAP> m_block_caddy_map;
    // Built for a block type when it is first searched, and dropped when the type gets another caddy.
    mutable std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, std::unordered_map<uint32_t, uint32_t>> m_index_by_gid;
    mutable std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, std::unordered_map<std::string, uint32_t>> m_index_by_name;
    std::map<int, ASMCC_ATOM_CADDY*> m_exporting_caddies; // by atom id
    std::vector<CDB_ATOM_NODE*> m_purge_list;
    bool m_modified_by_xml_flow = false;
};
