// The kinds of run that reuse an earlier compile. Each has a state, built from the facade at its first use in a run.
#pragma once

#include "comp/zfit/zfit_framework.h"

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;
struct CDB_BRACKWEN_INFO;
enum DEV_FAMILY_ENUM : int;

#pragma GCC visibility push(hidden)

// Forgets the states, whose databases have gone with the last run.
void zfit_discard_states();

struct ZFIT_COMPILE_STATE {
    ZFIT_COMPILE_STATE();

    CMP_FACADE* m_facade;
    HDB_CMP_ACTION_PT_INSTANCE* m_cmp_action_pt;
    CDB_CHIP_DB_ENTRY* m_chip_entry;
};

struct ZFIT_ECO_STATE : ZFIT_COMPILE_STATE {
    explicit ZFIT_ECO_STATE(const ZFIT_FRAMEWORK& framework) : m_fitter_eco(framework.m_eco) {}

    // Announces the run to the facade, and checks that there is something to fit. True for any other kind of run.
    bool check_eco_run(const ZFIT_FRAMEWORK& framework) const;
    // Makes the device of the earlier fit the current one.
    bool set_up_eco_device() const;
    bool skips_reports() const;

    bool m_fitter_eco;

private:
    bool check_eco_family_support() const;
    bool check_eco_changes(const ZFIT_FRAMEWORK& framework) const;
};

struct ZFIT_BRACKWEN_STATE : ZFIT_COMPILE_STATE {
    explicit ZFIT_BRACKWEN_STATE(const ZFIT_FRAMEWORK& framework);

    // As their namesakes for an engineering change.
    bool check_brackwen_run() const;
    bool set_up_brackwen_device() const;
    bool reuses_fitted_netlist() const
    {
        return (m_brackwen || m_incremental_tapwell) && !m_family_with_brackwen_reuse;
    }

    bool m_brackwen;
    bool m_incremental_tapwell;
    // The run starts from synthesis, and reuses only the Brackwen information of the fit.
    bool m_family_with_brackwen_reuse;
    const CDB_BRACKWEN_INFO* m_brackwen_info;
};

struct ZFIT_CASTLINE_STATE {
    bool m_compiling_for_castline = false;
    // The netlist was imported from the compile of an FPGA prototype.
    bool m_castline_atm = false;
    bool m_found_gclk = false;
    bool m_found_macr = false;
    CMP_FACADE* m_facade = nullptr;
};

const ZFIT_ECO_STATE& get_eco_state(const ZFIT_FRAMEWORK& framework);
const ZFIT_BRACKWEN_STATE& get_brackwen_state(const ZFIT_FRAMEWORK& framework);
ZFIT_CASTLINE_STATE& get_castline_state();

// For a part of the Castline family, checks the netlist and the files that come with it.
bool check_castline();

// Whether the run changes the fitted netlist in place, so that a failure must leave the stored fit alone.
bool zfit_reuses_fitted_netlist(const ZFIT_FRAMEWORK& framework);
bool zfit_family_supports_eco(DEV_FAMILY_ENUM family);
bool zfit_family_has_brackwen_reuse(DEV_FAMILY_ENUM family);

#pragma GCC visibility pop
