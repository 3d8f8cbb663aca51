// The assembler's debug driver: opens a fitted project and runs named debug flows on it.
#pragma once

#include "platform/base/file_path.h"
#include "platform/frame/zcu_framework.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class DEV_DEVICE;
class DEV_DIE_INFO;
class DEV_PAD_INFO;
class DEV_PKG_INFO;

// Sets up the frame, the databases and the debug environment of the project. Called once, before any flow.
void asmdbg_init_debug_env(const char* project);
// Runs the flow that the first element names, with the others as its options. The name is removed from the list.
void asmdbg_run_debug_flow(std::vector<const char*>* arguments);
void asmdbg_dump_ffit_file(const char* name);

class ZASMDBG_FRAMEWORK : public ZCU_FRAMEWORK {
public:
    static ZASMDBG_FRAMEWORK& instance();
    ~ZASMDBG_FRAMEWORK() override;

    bool post_check_arguments() override;
    bool create_facade() override { return ZCU_FRAMEWORK::create_facade(); }
    // False, without an error, when the databases cannot be opened or the family is not supported.
    bool initialize_databases() override;
    bool execute() override;
    bool write_reports() override { return true; }
    bool write_databases() override { return true; }
    bool release_databases() override { return ZCU_FRAMEWORK::release_databases(); }

private:
    ZASMDBG_FRAMEWORK();

    bool open_fitted_databases();
    // A name manager with the action point, and the facade's chip entry.
    void check_name_manager(HDB_CMP_ACTION_PT_INSTANCE* cap) const;
    // The settings file read in place of the stored assignments: false when they cannot be read or name a family
    // that is not supported.
    bool read_settings_file() const;
    // The part of the chip entry against the device assigned to the project.
    bool check_part_and_family(DEV_FAMILY_ENUM family, const std::string& device_name);
};

// The chip entry of the project, and its device.
class ASMDBG_COMPILER_PROXY {
public:
    static ASMDBG_COMPILER_PROXY& get_instance();

    void init_chip_entry();
    CDB_CHIP_DB_ENTRY* get_chip_entry() const { return m_chip; }
    const DEV_DEVICE* get_device();
    DEV_DIE_INFO* get_die_info();

private:
    CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    const DEV_DEVICE* m_device = nullptr;
    DEV_DIE_INFO* m_die_info = nullptr;
};

class ASMDBG_DEBUG_FLOW;

// What the flows read: the design and the device of the project.
class ASMDBG_DEBUG_ENV {
public:
    static ASMDBG_DEBUG_ENV& get_instance();

    void add_flow(std::unique_ptr<ASMDBG_DEBUG_FLOW> flow);
    void init_output_path(const CMP_FACADE& facade, const CDB_CHIP_DB_ENTRY& chip);
    FIO_PATH get_output_path() const { return m_output_path; }
    void set_output_path(const FIO_PATH& path) { m_output_path = path; }

    std::vector<std::unique_ptr<ASMDBG_DEBUG_FLOW>> m_flows; // in run order
    const CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    const DEV_DIE_INFO* m_die_info = nullptr;
    const DEV_PAD_INFO* m_pad_info = nullptr;
    const DEV_PKG_INFO* m_pkg_info = nullptr;
    std::string m_device_text;
    std::string m_part_text;

private:
    FIO_PATH m_output_path;
};

using ASMDBG_OPTIONS = std::vector<const char*>;

// A debug flow: reset, setup, run and finish. The options are "-name value ...".
class ASMDBG_DEBUG_FLOW {
public:
    ASMDBG_DEBUG_FLOW() = default;
    explicit ASMDBG_DEBUG_FLOW(ASMDBG_OPTIONS& options);
    virtual ~ASMDBG_DEBUG_FLOW();

    virtual void reset();
    virtual void setup();
    virtual void run() = 0;
    virtual void finish();

    bool has_option(const std::string& name) const;
    const std::map<std::string, std::vector<const char*>>& options() const { return m_opt_map; }

protected:
    std::map<std::string, std::vector<const char*>> m_opt_map;
};

// A flow whose steps do nothing: a place to try a dump out.
class ASMDBG_CUSTOM_DEBUG_FLOW : public ASMDBG_DEBUG_FLOW {
public:
    using ASMDBG_DEBUG_FLOW::ASMDBG_DEBUG_FLOW;
    void reset() override;
    void setup() override;
    void run() override;
    void finish() override;
};

// Writes the I/O pins with their device pins: "-fit" to <chip>.fit, "-ffit" to <chip>.ffit.
class ASMDBG_FIT_DUMP_FLOW : public ASMDBG_DEBUG_FLOW {
public:
    using ASMDBG_DEBUG_FLOW::ASMDBG_DEBUG_FLOW;
    ~ASMDBG_FIT_DUMP_FLOW() override;

    void reset() override;
    void setup() override;
    void run() override;

protected:
    virtual void dump_pins(std::ostream* fit, std::ostream* ffit);
    virtual void dump_pin(const CDB_ATOM_NODE* atom, std::ostream* fit, std::ostream* ffit);

private:
    void open_files();
    // Writes what the files received; one that can't be written is an error, which fails the run.
    void write_files() const;
    void close_files();

    bool m_ffit = false;
    bool m_fit = false;
    const CDB_ATOM_NETLIST* m_atom_netlist = nullptr;
    const DEV_PAD_INFO* m_pad_info = nullptr;
    const DEV_PKG_INFO* m_pkg_info = nullptr;
    FIO_PATH m_output_path;
    std::string m_device_text;
    std::ostringstream m_fit_stream;
    std::ostringstream m_ffit_stream;
};

class ASMDBG_DEBUG_FLOW_FACTORY {
public:
    virtual ~ASMDBG_DEBUG_FLOW_FACTORY() = default;
    virtual std::unique_ptr<ASMDBG_DEBUG_FLOW> create_flow(ASMDBG_OPTIONS& options);
    virtual std::unique_ptr<ASMDBG_DEBUG_FLOW> create_flow() = 0;
};

template <class FLOW>
class ASMDBG_FLOW_FACTORY : public ASMDBG_DEBUG_FLOW_FACTORY {
public:
    std::unique_ptr<ASMDBG_DEBUG_FLOW> create_flow(ASMDBG_OPTIONS& options) override
    {
        return std::make_unique<FLOW>(options);
    }
    std::unique_ptr<ASMDBG_DEBUG_FLOW> create_flow() override { return std::make_unique<FLOW>(); }
};
using ASMDBG_CUSTOM_DEBUG_FLOW_FACTORY = ASMDBG_FLOW_FACTORY<ASMDBG_CUSTOM_DEBUG_FLOW>;
using ASMDBG_FIT_DUMP_FLOW_FACTORY = ASMDBG_FLOW_FACTORY<ASMDBG_FIT_DUMP_FLOW>;

// The flows by name; several names may share one factory.
class ASMDBG_DEBUG_FLOW_SERVER {
public:
    static ASMDBG_DEBUG_FLOW_SERVER& get_instance();

    void register_factory(ASMDBG_DEBUG_FLOW_FACTORY* factory, const std::string& name);
    bool register_alias(const std::string& existing, const std::string& alias);
    // Null for a name that is not registered.
    std::unique_ptr<ASMDBG_DEBUG_FLOW> create_flow(const std::string& name, ASMDBG_OPTIONS& options) const;

private:
    ASMDBG_DEBUG_FLOW_SERVER();

    std::map<std::string, ASMDBG_DEBUG_FLOW_FACTORY*> m_factories;
};
