// The database expert of the Tcl-driven fitter.
#pragma once

#include "comp/fit2/fit2_database_expert.h"

class BPM_BOUNDARY_PORT_MANAGER;
class HDB_CMP_ACTION_PT_INSTANCE;
enum DEV_FAMILY_ENUM : int;

// The checks of the expert's initialisation, each of which posts its own messages.

// Whether the family serves this fitter and the part is one to fit.
bool fit2_check_family_and_part(DEV_FAMILY_ENUM family, const std::string& part_name);
// Writes the part name, unless it is empty, as the device to fit, and gives the facade the device that the settings
// name.
bool fit2_apply_part_assignment(CMP_FACADE& facade, const std::string& part_name);
// Whether the family and part of the settings are those that synthesis left in the databases.
bool fit2_check_synthesis_family(const CMP_FACADE& facade, DEV_FAMILY_ENUM synthesis_family,
                                 const std::string& recorded_part_name, const std::string& part_name);
// Whether synthesis and partition merge have done what the project's mode of incremental compilation needs.
bool fit2_check_incremental_databases(const CMP_FACADE& facade);

// The only implementation; the environment of the fitter makes one for each fitter netlist.
class FIT2_DATABASE_EXPERT_IMPL final : public FIT2_DATABASE_EXPERT {
public:
    CMP_FACADE* get_facade() const override { return m_facade; }
    CDB_CHIP_DB_ENTRY* get_chip_entry() const override { return m_chip_entry; }
    bool facade_created() const override { return m_facade_created; }

    // Creating the netlist.

    bool create_facade() override;
    bool do_all_initialization(const std::string& part_name, bool read_settings_files) override;
    bool process_partitions() override;
    bool select_part() override;
    void annotate_atoms_with_chip() override;
    void check_fitter_netlist() override;

    // Committing it.

    void write_block_config_databases() override;
    void annotate_chip_with_short_names() override;
    void create_fitter_reports() override;
    bool split_fitter_netlist() override;
    bool write_fitter_databases(bool write_settings_files) override;
    bool write_fitter_reports() override;

    // Deleting it, from whatever state its creation has reached.

    void reinitialize_name_manager() override;
    void send_usage_data() override;
    bool delete_fitter_netlist() override;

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
    // Set once create_facade has obtained a facade.
    bool m_facade_created = false;
};
