#include "platform/timing/tapi_root.h"

#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

TAPI_WIRE_SOURCE wire_source_of(TAPI_INVOKE_MODE mode)
{
    switch (mode) {
    case TAPI_INVOKE_POST_SYNTHESIS: return TAPI_WIRE_SOURCE::FANOUT;
    case TAPI_INVOKE_POST_PLACEMENT: return TAPI_WIRE_SOURCE::PLACEMENT;
    default: return TAPI_WIRE_SOURCE::ROUTING;
    }
}

bool is_io(const CDB_ATOM_NODE* atom)
{
    return atom->is_pin() || atom->is_io_pad() || atom->is_io_buf();
}

// A pin's delay chain delays the inputs that the pin drives.
bool is_io_or_fed_by_io(const CDB_ATOM_NODE* atom)
{
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (iterm->get_source() && is_io(iterm->get_source_node()))
            return true;
    return is_io(atom);
}

bool is_pll(const CDB_ATOM_NODE* atom)
{
    return atom->is_pll();
}

} // namespace

CDB_ATOM_NETLIST* TAPI_ROOT::get_netlist() const
{
    const CDB_CHIP_DB_ENTRY* chip = m_facade ? m_facade->get_chip_entry() : nullptr;
    return chip ? chip->get_atom_netlist() : nullptr;
}

void TAPI_ROOT::annotate_atoms(dat_timing_models model, TAPI_WIRE_SOURCE source, ATOM_TEST is_wanted)
{
    INTERNAL_ASSERT(get_netlist() != nullptr);
    TAPI_TIMING_MANAGER& manager = tapi_get_db_manager()->get_or_create_timing_manager(model);
    for (CDB_ATOM_NODE* atom : get_netlist()->nodes())
        if (is_wanted(atom))
            manager.annotate_atom(atom, source);
}

bool TAPI_ROOT::start(INVOKE_MODE mode, bool physical, dat_timing_models model, bool post_map_routing)
{
    if (!get_netlist() || (model != DAT_DEFAULT_MODEL && model != DAT_FAST_MODEL))
        return false;
    TAPI_TIMING_MANAGER& manager = tapi_get_db_manager()->get_or_create_timing_manager(model);
    if (!m_incremental)
        manager.clear();

    TAPI_WIRE_SOURCE source = physical ? TAPI_WIRE_SOURCE::ROUTING : wire_source_of(mode);
    if (post_map_routing)
        source = TAPI_WIRE_SOURCE::FANOUT;
    // Each connected input gets a delay.
    std::size_t connections = 0;
    for (const CDB_ATOM_NODE* atom : get_netlist()->nodes())
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            connections += input->get_source() != nullptr;
    manager.reserve(static_cast<std::size_t>(get_netlist()->size()), connections);
    annotate_atoms(model, source, [](const CDB_ATOM_NODE*) { return true; });
    tapi_get_db_manager()->set_current_timing_manager(&manager);
    return true;
}

void TAPI_ROOT::update_cdb_iterms_with_timing_model_database(dat_timing_models model)
{
    TAPI_TIMING_MANAGER* manager = tapi_get_db_manager()->get_timing_manager(model);
    INTERNAL_ASSERT(manager != nullptr && get_netlist() != nullptr);
    manager->update_iterms(get_netlist());
    tapi_get_db_manager()->set_current_timing_manager(manager);
}

void TAPI_ROOT::incremental_atom_annotation_setup_and_set_cdb_timing_manager(dat_timing_models model, INVOKE_MODE mode)
{
    TAPI_DB_MANAGER* db_manager = tapi_get_db_manager();
    m_incremental_source = wire_source_of(mode);
    m_manager_before_setup = db_manager->get_current_timing_manager();
    db_manager->set_current_timing_manager(&db_manager->get_or_create_timing_manager(model));
}

void TAPI_ROOT::run_parallel_aiot()
{
    annotate_atoms(tapi_get_db_manager()->get_current_timing_manager()->get_model(), m_incremental_source, is_io);
}

void TAPI_ROOT::incremental_annotate_single_atom(CDB_ATOM_NODE* atom)
{
    tapi_get_db_manager()->get_current_timing_manager()->annotate_atom(atom, m_incremental_source);
}

void TAPI_ROOT::incremental_atom_annotation_cleanup_and_restore_cdb_timing_manager()
{
    tapi_get_db_manager()->set_current_timing_manager(m_manager_before_setup);
}

void TAPI_ROOT::update_io_atoms_delay_chain_timing(dat_timing_models model)
{
    annotate_atoms(model, TAPI_WIRE_SOURCE::ROUTING, is_io_or_fed_by_io);
}

void TAPI_ROOT::update_pll_atoms_delay_chain_timing(dat_timing_models model)
{
    annotate_atoms(model, TAPI_WIRE_SOURCE::ROUTING, is_pll);
}

void TAPI_ROOT::update_io_atoms_delay_pre_route()
{
    annotate_atoms(DAT_DEFAULT_MODEL, TAPI_WIRE_SOURCE::PLACEMENT, is_io_or_fed_by_io);
}

void TAPI_ROOT::update_pll_atoms_delay_pre_route()
{
    annotate_atoms(DAT_DEFAULT_MODEL, TAPI_WIRE_SOURCE::PLACEMENT, is_pll);
}
