// Everything that concerns the compile's databases during the life of one fitter netlist.
#pragma once

#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
enum DEV_FAMILY_ENUM : int;

// The operations are listed in the order of their use. One that answers false has told the user why.
class FIT2_DATABASE_EXPERT {
public:
    CMP_FACADE* get_facade() const { return m_facade; }
    CDB_CHIP_DB_ENTRY* get_chip_entry() const { return m_chip_entry; }

    // Creating the netlist.

    bool create_facade();
    // Loads the synthesised design and checks family, part and settings. An empty part is the one of the settings.
    bool do_all_initialization(const std::string& part_name, bool read_settings_files);
    bool process_partitions();
    bool select_part();
    void annotate_atoms_with_chip();
    // What the checks find is posted, but does not stop the flow.
    void check_fitter_netlist();

    // Committing it.

    void write_block_config_databases();
    void annotate_chip_with_short_names();
    void create_fitter_reports();
    bool split_fitter_netlist();
    bool write_fitter_databases(bool write_settings_files);
    bool write_fitter_reports();

    // Deleting it, from whatever state its creation has reached.

    void reinitialize_name_manager();
    void send_usage_data();
    bool delete_fitter_netlist();

private:
    bool load_databases();
    void initialize_databases();
    bool check_family_and_part(const std::string& part_name);
    bool read_settings(bool read_settings_files, const std::string& part_name);
    bool apply_part_assignment(const std::string& part_name);
    bool check_synthesis_family(const std::string& part_name) const;
    void reset_reports();
    bool check_incremental_compilation() const;
    void enter_fitter() const;

    const std::string& get_revision() const;

    CMP_FACADE* m_facade = nullptr;
    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
    CDB_CHIP_DB_ENTRY* m_chip_entry = nullptr;
    // The family that the design was synthesised for.
    DEV_FAMILY_ENUM m_user_family{};
    // Null unless the design has partitions. Deleted with the netlist, through the library that made it.
    BPM_BOUNDARY_PORT_MANAGER* m_bp_manager = nullptr;
};
