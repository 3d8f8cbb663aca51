#pragma once

#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_RDB_TABLE;
class HDB_INSTANCE_NAME;

// How the placer has memories moved from RAM blocks into the look-up tables of logic blocks.
class FMAIN_LUT_RAM_UTILITY {
public:
    // A pair (new atom id, old atom id) for each atom that a conversion makes from another.
    using ATOM_ID_MAP = std::vector<std::pair<int, int>>;

    // The numbers are for the family's plug-in alone. The atoms with one group key are converted together.
    struct RAM_REQUEST {
        CDB_ATOM_NODE* ram_atom;
        int value;
        int param;
        int group_key;
    };
    // RAM atoms that become one structure.
    struct RAM_GROUP {
        std::vector<CDB_ATOM_NODE*> ram_atom_list;
        std::vector<int> first_values;
        std::vector<int> second_values;
    };

    virtual ~FMAIN_LUT_RAM_UTILITY() = default;

    virtual bool register_is_packable_with_lut_ram_input(const CDB_ATOM_NODE* atom_node) const = 0;
    virtual bool register_is_packable_with_lut_ram_output(const CDB_ATOM_NODE* atom_node) const = 0;
    virtual bool iterm_is_ram_control_signal(const CDB_ATOM_ITERM* iterm) const = 0;

    // A conversion that fails puts back the netlist as it was before the first conversion, and answers false.
    virtual bool perform_lutram_conversion(std::span<RAM_REQUEST> requests, ATOM_ID_MAP* new_atom_id_map,
                                           bool permanently_commit_changes) = 0;
    // Goes on filling the map until clear_new_atom_id_map.
    virtual bool perform_hram_conversion(std::span<RAM_GROUP> groups, ATOM_ID_MAP* new_atom_id_map) = 0;
    virtual void clear_new_atom_id_map() = 0;
    virtual bool does_saved_atom_netlist_exist() const = 0;
    virtual void restore_saved_atom_netlist() = 0;
    virtual FITCC_RDB_TABLE* get_lut_ram_rdb_table() = 0;

    // The edits with which the family's plug-in builds the new atoms.

    // The atom that the latest conversion inserted under that name, or null.
    virtual CDB_ATOM_NODE* get_hash_entry(const std::string& hash_name) const = 0;
    // The netlist takes the new atom over. The name is optional.
    virtual void insert_atom(std::span<CDB_ATOM_NODE* const> old_atom_list, CDB_ATOM_NODE* new_atom,
                             const std::string* hash_name, bool add_to_created_from_map) = 0;
    virtual void insert_atom(CDB_ATOM_NODE* old_atom, CDB_ATOM_NODE* new_atom, const std::string* hash_name,
                             bool add_to_created_from_map) = 0;
    virtual CDB_ATOM_ITERM* set_input_term_by_type_and_create_if_necessary(CDB_ATOM_NODE* node,
                                                                           DB_INPUT_PORT_TYPE port_type,
                                                                           std::uint16_t literal_index) = 0;
    virtual CDB_ATOM_OTERM* create_new_oterm(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port_type,
                                             std::uint16_t literal_index, const HDB_INSTANCE_NAME* name) = 0;
    // An open input is not copied.
    virtual void copy_iterm(const CDB_ATOM_ITERM* old_iterm, CDB_ATOM_NODE* new_atom, std::uint16_t literal_index,
                            DB_INPUT_PORT_TYPE port_type) = 0;
    virtual void move_iterm(CDB_ATOM_ITERM* old_iterm, CDB_ATOM_NODE* new_atom, std::uint16_t literal_index,
                            DB_INPUT_PORT_TYPE port_type) = 0;
    // The new output takes the name and the loads of the old one.
    virtual void move_oterm(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm) = 0;
    virtual CDB_ATOM_OTERM* create_and_move_oterm(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* new_atom,
                                                  DB_OUTPUT_PORT_TYPE port_type) = 0;
};
