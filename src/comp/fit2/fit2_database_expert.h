// Everything that concerns the compile's databases during the life of one fitter netlist.
#pragma once

#include <string>

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;

// The operations are listed in the order of their use. One that answers false has told the user why.
class FIT2_DATABASE_EXPERT {
public:
    virtual ~FIT2_DATABASE_EXPERT() = default;

    virtual CMP_FACADE* get_facade() const = 0;
    virtual CDB_CHIP_DB_ENTRY* get_chip_entry() const = 0;
    virtual bool facade_created() const = 0;

    // Creating the netlist.

    virtual bool create_facade() = 0;
    // Loads the synthesised design and checks family, part and settings. An empty part is the one of the settings.
    virtual bool do_all_initialization(const std::string& part_name, bool read_settings_files) = 0;
    virtual bool process_partitions() = 0;
    virtual bool select_part() = 0;
    virtual void annotate_atoms_with_chip() = 0;
    // What the checks find is posted, but does not stop the flow.
    virtual void check_fitter_netlist() = 0;

    // Committing it.

    virtual void write_block_config_databases() = 0;
    virtual void annotate_chip_with_short_names() = 0;
    virtual void create_fitter_reports() = 0;
    virtual bool split_fitter_netlist() = 0;
    virtual bool write_fitter_databases(bool write_settings_files) = 0;
    virtual bool write_fitter_reports() = 0;

    // Deleting it, from whatever state its creation has reached.

    virtual void reinitialize_name_manager() = 0;
    virtual void send_usage_data() = 0;
    virtual bool delete_fitter_netlist() = 0;
};
