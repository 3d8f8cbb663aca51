// The periphery design and device of a run, and the steps that lead from the netlist to cells and back.
#pragma once

#include "platform/ids/dev_family.h"
#include "platform/periphery/pflow_env.h"

#include <memory>

class PCC_ENV;

enum PCC_STEP {
    PCC_STEP_PREPARE = 11,          // before constraints are propagated or cells are placed
    PCC_STEP_MODIFY_PLACEMENT = 12, // on a fresh placement
    PCC_STEP_COMPLETE = 13,         // after a success
    PCC_STEP_CLEAN_UP = 14,         // after a failure
};

enum PCC_MODE { PCC_MODE_NORMAL = 0, PCC_MODE_REPEAT_PLACEMENT = 2 };

// What a family adds to the steps.
class PCC_MODULE {
public:
    virtual ~PCC_MODULE() = default;
    virtual bool run_step(PCC_STEP step, PCC_ENV& env) = 0;
};

class PCC_ENV {
public:
    // For the current device and the live PFLOW_ENV. One is live at a time.
    static PCC_ENV* create();
    static PCC_ENV* get();
    static void destroy();

    FPP_DEVICE* get_fpp_device() { return m_device ? &*m_device : nullptr; }
    FPP_DESIGN* get_fpp_design() const { return m_design.get(); } // null once it is released

    // Makes the design anew unless it still reflects the netlist. False without a netlist.
    bool refresh_fpp_design();
    void release_fpp_design();
    void indicate_atom_netlist_is_modified() { m_design_is_stale = true; }
    // Reads the cells' constraints again.
    void update();

    void add_module(std::unique_ptr<PCC_MODULE> module) { m_modules.push_back(std::move(module)); }
    // Stops at the first module that fails.
    bool run_step(PCC_STEP step);
    PCC_MODE get_mode() const { return m_mode; }
    void set_mode(PCC_MODE mode) { m_mode = mode; }

    // A module that has duplicated atoms says so, since the copies have no cells yet.
    void note_duplication() { m_has_duplications = true; }
    bool has_duplications() const { return m_has_duplications; }

    // Ends the flow: drops the modules and the design.
    void finish();

private:
    PCC_ENV();

    std::optional<FPP_DEVICE> m_device;
    std::unique_ptr<FPP_DESIGN> m_design;
    std::vector<std::unique_ptr<PCC_MODULE>> m_modules;
    PCC_MODE m_mode = PCC_MODE_NORMAL;
    bool m_design_is_stale = false;
    bool m_has_duplications = false;
};

namespace PCC {

// A periphery cell cannot follow a region that floats, so it leaves it, and the user is told.
bool cleanup_tessel_membership_for_periphery_atoms(bool* changed);
void load_cell_constraints_from_netlist(FPP_DESIGN* design, const PFLOW_ENV* flow_env);
// True when some cell has a previous location.
bool load_cell_constraints_from_previous_compile(FPP_DESIGN* design);
// Locks the atom of every placed cell to its location; with `also_unplaced`, the others to their one box.
void annotate_fpp_placement_to_netlist(const PFLOW_ENV* flow_env, const FPP_DESIGN* design, bool also_unplaced);

// Each writes "<file_name>.<index>" when its switch is on: the cells, and the whole netlist.
void dump_atom_netlist(const char* switch_name, const std::string& file_name, unsigned index);
void dump_atm_netlist(const char* switch_name, const std::string& file_name, unsigned index);
// Writes the cells to "fpp_<tag>.echo" when the switch `fpp_dump_netlists` is on.
void dump_fpp_netlists(const std::string& tag);

} // namespace PCC

namespace PFAM {

// Adds the modules that the family needs to the live environment.
void create_modules(DEV_FAMILY_ENUM family);

} // namespace PFAM
