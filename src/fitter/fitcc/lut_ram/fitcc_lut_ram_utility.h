#pragma once

#include "platform/placement/fmain_lut_ram_utility.h"

#include <map>
#include <memory>

class FITCC_ENV;
class FITCC_SAVE_RESTORE;

// The family's part of a conversion. It builds the new atoms with the edits of FITCC_LUT_RAM_UTILITY, and leaves the
// RAM atoms for the utility to delete.
class FITCC_LUT_RAM_CONVERSION_UTIL {
public:
    virtual ~FITCC_LUT_RAM_CONVERSION_UTIL() = default;
    virtual bool build_lut_ram_for_ram_atom(CDB_ATOM_NODE* ram_atom, int* value, int param, int group_key) = 0;
    virtual bool build_lut_ram_for_ram_group(FMAIN_LUT_RAM_UTILITY::RAM_GROUP& group) = 0;
    // A new register, in the netlist, that feeds only that LUT-RAM.
    virtual CDB_ATOM_NODE* duplicate_register_for_lut_ram(CDB_ATOM_NODE* lut_ram, CDB_ATOM_NODE* ff) = 0;
    // False when the register that drives such a data input is to be packed with the LUT-RAM.
    virtual bool lut_ram_port_is_unregistered(DB_INPUT_PORT_TYPE port_type) const = 0;
};

// One for the process, which the host creates once the environment exists and destroys before it goes.
class FITCC_LUT_RAM_UTILITY : public FMAIN_LUT_RAM_UTILITY {
public:
    static bool create_utility(unsigned minimum_address_width_for_packable_output_register);
    static FITCC_LUT_RAM_UTILITY* get_utility() { return s_utility; }
    static void destroy_utility();
    // Drops the checkpoint, and writes the rows of the latest conversion to the report.
    void reset_utility();

    // ---- Conversions: fitcc_lut_ram_utility.cpp

    bool register_is_packable_with_lut_ram_input(const CDB_ATOM_NODE* atom_node) const override;
    bool register_is_packable_with_lut_ram_output(const CDB_ATOM_NODE* atom_node) const override;
    bool iterm_is_ram_control_signal(const CDB_ATOM_ITERM* iterm) const override;

    bool perform_lutram_conversion(std::span<RAM_REQUEST> requests, ATOM_ID_MAP* new_atom_id_map,
                                   bool permanently_commit_changes) override;
    bool perform_hram_conversion(std::span<RAM_GROUP> groups, ATOM_ID_MAP* new_atom_id_map) override;
    void clear_new_atom_id_map() override;
    bool does_saved_atom_netlist_exist() const override;
    void restore_saved_atom_netlist() override;
    FITCC_RDB_TABLE* get_lut_ram_rdb_table() override { return m_rdb_table.get(); }

    // ---- Edits: fitcc_lut_ram_edits.cpp

    CDB_ATOM_NODE* get_hash_entry(const std::string& hash_name) const override;
    void insert_atom(std::span<CDB_ATOM_NODE* const> old_atom_list, CDB_ATOM_NODE* new_atom,
                     const std::string* hash_name, bool add_to_created_from_map) override;
    void insert_atom(CDB_ATOM_NODE* old_atom, CDB_ATOM_NODE* new_atom, const std::string* hash_name,
                     bool add_to_created_from_map) override;
    CDB_ATOM_ITERM* set_input_term_by_type_and_create_if_necessary(CDB_ATOM_NODE* node, DB_INPUT_PORT_TYPE port_type,
                                                                   std::uint16_t literal_index) override;
    CDB_ATOM_OTERM* create_new_oterm(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port_type, std::uint16_t literal_index,
                                     const HDB_INSTANCE_NAME* name) override;
    void copy_iterm(const CDB_ATOM_ITERM* old_iterm, CDB_ATOM_NODE* new_atom, std::uint16_t literal_index,
                    DB_INPUT_PORT_TYPE port_type) override;
    void move_iterm(CDB_ATOM_ITERM* old_iterm, CDB_ATOM_NODE* new_atom, std::uint16_t literal_index,
                    DB_INPUT_PORT_TYPE port_type) override;
    void move_oterm(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm) override;
    CDB_ATOM_OTERM* create_and_move_oterm(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* new_atom,
                                          DB_OUTPUT_PORT_TYPE port_type) override;

private:
    FITCC_LUT_RAM_UTILITY();
    ~FITCC_LUT_RAM_UTILITY() override;

    void start_afresh();
    void begin_conversion(ATOM_ID_MAP* new_atom_id_map, bool needs_checkpoint);
    bool end_conversion(bool converted);
    void delete_ram_atom(CDB_ATOM_NODE* ram_atom);
    void duplicate_input_registers();
    void release_input_registers() const;
    void dump_netlist(const char* file_name) const;

    void take_partition_of(const CDB_ATOM_NODE* old_atom, const CDB_ATOM_NODE* new_atom) const;
    void inherit_from(CDB_ATOM_NODE* old_atom, CDB_ATOM_NODE* new_atom, bool add_to_created_from_map);
    void inform_world_of_changed_atom(HDB_INSTANCE_NAME* old_atom_name, HDB_INSTANCE_NAME* new_atom_name) const;
    void mark_ff_atom_as_dont_touch(const CDB_ATOM_NODE* ff_atom) const;

    static inline FITCC_LUT_RAM_UTILITY* s_utility = nullptr;
    static inline unsigned s_minimum_address_width_for_packable_output_register = 0;

    FITCC_ENV* m_env;
    std::unique_ptr<FITCC_SAVE_RESTORE> m_saved_netlist; // the netlist before the first conversion
    std::unique_ptr<FITCC_RDB_TABLE> m_rdb_table;        // the rows of the latest conversion
    bool m_verbose;
    std::map<std::string, CDB_ATOM_NODE*> m_atom_hash;
    ATOM_ID_MAP* m_new_atom_id_map = nullptr;
};
