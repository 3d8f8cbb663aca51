/*
 * Converts RAM atoms into LUT-RAMs as a transaction: it saves the netlist, lets the family's
 * conversion utility build the replacements, deletes the RAM atoms, and puts the saved netlist
 * back if a build fails. Both kinds of conversion run between begin_conversion and end_conversion
 * and share the checkpoint, the report table, the name hash and the id map. The conversion of
 * single RAMs then also gives each LUT-RAM a packed input register of its own. create_utility has
 * to run before anything else, and the family's utility must be set in the environment before a
 * conversion or a packing query.
 */
#include "fitter/fitcc/lut_ram/fitcc_lut_ram_utility.h"

#include "fitter/fitcc/checkpoint/fitcc_save_restore.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_env.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_atom_dumper.h"

#include <algorithm>

namespace {

using RAM_REQUEST = FMAIN_LUT_RAM_UTILITY::RAM_REQUEST;

// Port types outside this list, the data inputs among them, make iterm_is_ram_control_signal
// answer false.
constexpr DB_INPUT_PORT_TYPE k_ram_control_ports[] = {
    DB_CLOCK0,
    DB_CLOCK1,
    DB_CLOCK2,
    DB_CLOCK3,
    DB_CLEAR0,
    DB_CLEAR1,
    DB_CLEAR2,
    DB_CLEAR3,
    DB_ENABLE0,
    DB_ENABLE1,
    DB_ENABLE2,
    DB_ENABLE3,
    DB_LARGE_RAM_ENABLE2,
    DB_LARGE_RAM_ENABLE3,
    DB_PORT_A_ADDRESS_STALL,
    DB_PORT_B_ADDRESS_STALL,
};

// Asked of the environment at each use and not kept, so this class holds no pointer to it.
FITCC_LUT_RAM_CONVERSION_UTIL& get_conversion_util()
{
    FITCC_LUT_RAM_CONVERSION_UTIL* conversion_util = FITCC_ENV::get_lut_ram_conversion_util();
    INTERNAL_ASSERT(conversion_util);
    return *conversion_util;
}

// `missing` is the internal error for an atom with neither data input.
DB_INPUT_PORT_TYPE get_data_port(const CDB_ATOM_NODE* atom, const char* missing = "atom->implements(DB_PORT_A_DATA_IN)")
{
    // DB_DATA_IN wins if an atom implements both ports.
    if (atom->implements(DB_DATA_IN))
        return DB_DATA_IN;
    INTERNAL_ASSERT_TEXT(atom->implements(DB_PORT_A_DATA_IN), missing);
    return DB_PORT_A_DATA_IN;
}

// The output of the register that is to be packed at the data input of a LUT-RAM; null when there is none.
CDB_ATOM_OTERM* get_packed_input_register(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_ITERM* data = atom->is_lutram() ? atom->get_input_term_by_type(get_data_port(atom)) : nullptr;
    if (!cdb_is_driven(data) || get_conversion_util().lut_ram_port_is_unregistered(data->get_any_usage_as()))
        return nullptr;
    // By now the family has said that this port is registered, so a driver that is not a register
    // is an internal error and not a case to skip.
    CDB_ATOM_OTERM* ff_oterm = data->get_source();
    INTERNAL_ASSERT(ff_oterm->get_my_node() != 0 && ff_oterm->get_my_node()->is_ff());
    return ff_oterm;
}

// Each group in the caller's order, but for its representative, the atom with the first name, which leads.
std::map<int, std::vector<RAM_REQUEST*>> group_by_key(std::span<RAM_REQUEST> requests)
{
    // The ordered map makes the conversion go through the groups by ascending key. The groups hold
    // pointers into the caller's requests, not copies, because the build is given the address of
    // each request's value.
    std::map<int, std::vector<RAM_REQUEST*>> groups;
    for (RAM_REQUEST& request : requests) {
        INTERNAL_ASSERT_TEXT(request.ram_atom, "ram_atom");
        groups[request.group_key].push_back(&request);
    }
    for (auto& [key, group] : groups) {
        const auto representative = std::ranges::min_element(group, [](const RAM_REQUEST* a, const RAM_REQUEST* b) {
            return gen_stricmp(a->ram_atom->get_string_hpath(), b->ram_atom->get_string_hpath()) < 0;
        });
        // Rotating moves only the representative and keeps the rest in order: paths d, b, c, a
        // become a, d, b, c. Swapping the first and the smallest would give a, b, c, d and lose
        // the caller's order.
        std::rotate(group.begin(), representative, representative + 1);
    }
    return groups;
}

void trace_atom(const char* event, const CDB_ATOM_NODE* atom)
{
    DEBUG_PRINTF("%s node %s (id %d)", event, atom->get_instance_name()->get_hpath_to_root().c_str(), atom->get_id());
}

void make_untappable(HDB_INSTANCE_NAME* name)
{
    if (name)
        name->get_flags().clear_flag(HDB_INSTANCE_NAME_FLAG::TAPPABLE);
}

} // namespace

// A second call without destroy_utility in between is an internal error. The instance is also
// registered with FMAIN_ENV. The width is the limit used by
// register_is_packable_with_lut_ram_output.
bool FITCC_LUT_RAM_UTILITY::create_utility(unsigned minimum_address_width_for_packable_output_register)
{
    INTERNAL_ASSERT(s_utility == NULL);
    s_utility = new FITCC_LUT_RAM_UTILITY;
    FMAIN_ENV::set_lut_ram_utility(s_utility);
    s_minimum_address_width_for_packable_output_register = minimum_address_width_for_packable_output_register;
    return true;
}

// Both global pointers are null before the destructor runs, so nobody can reach the utility
// through them while it is being torn down.
void FITCC_LUT_RAM_UTILITY::destroy_utility()
{
    INTERNAL_ASSERT(s_utility != NULL);
    FMAIN_ENV::set_lut_ram_utility(nullptr);
    delete std::exchange(s_utility, nullptr);
}

FITCC_LUT_RAM_UTILITY::FITCC_LUT_RAM_UTILITY()
    : m_env(FITCC_ENV::get_env()), m_verbose(cfg_is_on("fborell_verbose_lutram_conversion"))
{
    INTERNAL_ASSERT(m_env);
    start_afresh();
}

// The reason popped here is the one that start_afresh pushed. The call is qualified because
// virtual dispatch in a destructor stops at this class anyway.
FITCC_LUT_RAM_UTILITY::~FITCC_LUT_RAM_UTILITY()
{
    m_rdb_table->flush();
    m_rdb_table->pop_reason();
    FITCC_LUT_RAM_UTILITY::clear_new_atom_id_map();
}

// A new checkpoint object takes the place of the old one and whatever it had saved. The reason
// pushed here is popped by reset_utility or by the destructor, so the two stay paired.
void FITCC_LUT_RAM_UTILITY::start_afresh()
{
    m_saved_netlist = std::make_unique<FITCC_SAVE_RESTORE>(m_env);
    m_rdb_table = std::make_unique<FITCC_RDB_TABLE>(m_env);
    m_rdb_table->set_fitcc_rdb_table_algorithm(FITCC_PLACEMENT_TABLE);
    m_rdb_table->push_reason(FITCC_RDB_LOCATION_ASSIGNMENT);
}

// The reason has to be popped first, since start_afresh replaces the table it was pushed on.
void FITCC_LUT_RAM_UTILITY::reset_utility()
{
    m_rdb_table->pop_reason();
    start_afresh();
    clear_new_atom_id_map();
    m_atom_hash.clear();
}

// Empties the caller's own map and lets go of it, so a map that is still attached must still
// exist. After perform_hram_conversion the map stays attached; perform_lutram_conversion detaches
// it before it returns, so that result is left alone here.
void FITCC_LUT_RAM_UTILITY::clear_new_atom_id_map()
{
    if (m_new_atom_id_map)
        *std::exchange(m_new_atom_id_map, nullptr) = ATOM_ID_MAP();
}

bool FITCC_LUT_RAM_UTILITY::does_saved_atom_netlist_exist() const
{
    return m_saved_netlist->does_saved_netlist_exist();
}

// The hash goes first because it points to atoms of the netlist that is about to be replaced.
void FITCC_LUT_RAM_UTILITY::restore_saved_atom_netlist()
{
    INTERNAL_ASSERT(this->does_saved_atom_netlist_exist());
    m_atom_hash.clear();
    m_saved_netlist->restore_atom_netlist_and_fitcc_state();
}

void FITCC_LUT_RAM_UTILITY::dump_netlist(const char* file_name) const
{
    if (m_verbose)
        CUT_ATOM_DUMPER(m_env->get_chip_db_entry()).dump_current_atom_netlist(file_name);
}

void FITCC_LUT_RAM_UTILITY::begin_conversion(ATOM_ID_MAP* new_atom_id_map, bool needs_checkpoint)
{
    m_atom_hash.clear();
    m_rdb_table->clear();
    m_rdb_table->set_fitcc_rdb_table_algorithm(FITCC_PLACEMENT_TABLE);
    m_new_atom_id_map = new_atom_id_map;
    // An existing checkpoint is kept, so after several trial conversions in a row a restore still
    // leads back to the netlist before the first of them.
    if (needs_checkpoint && !does_saved_atom_netlist_exist()) {
        m_saved_netlist->init();
        const bool save_result = m_saved_netlist->save_atom_netlist_and_fitcc_state();
        INTERNAL_ASSERT(save_result);
    }
    dump_netlist("pre_lutram_conversion_netlist.abo");
}

// A failed conversion needs a checkpoint to go back to. One that was to be committed permanently
// has none, so its failure ends in the assertion of restore_saved_atom_netlist.
bool FITCC_LUT_RAM_UTILITY::end_conversion(bool converted)
{
    if (!converted)
        restore_saved_atom_netlist();
    else if (m_verbose)
        for (const auto& [name, atom] : m_atom_hash)
            DEBUG_PRINTF("LUTRAM HASH: Atom %d was hashed as: %s", atom->get_id(), name.c_str());
    // This applies after a restore as well as after a successful conversion.
    if (!cfg_is_on("fitcc_lutram_use_inc_a2t", true))
        m_env->indicate_that_atom_netlist_is_modified();
    dump_netlist("post_lutram_conversion_netlist.abo");
    return converted;
}

// The report row reads the atom's name, type and output port, so it is made before the atom is
// deleted.
void FITCC_LUT_RAM_UTILITY::delete_ram_atom(CDB_ATOM_NODE* ram_atom)
{
    INTERNAL_ASSERT(ram_atom);
    if (m_verbose)
        trace_atom("LUTRAM ATOM MOD: Deleting", ram_atom);
    FITCC_RDB_NETLIST_MOD row(fitcc_get_report_name(ram_atom), ram_atom->get_wysiwyg_type(), FITCC_RDB_DELETED);
    if (const CDB_ATOM_OTERM* oterm = ram_atom->get_preferred_oterm())
        row.set_output_port(oterm->get_port_type());
    m_rdb_table->add_netlist_modification(row);
    m_env->get_design()->delete_atom(ram_atom, true);
}

// Both all_of calls stop at the first failed build. If the second of three RAMs fails, the first
// two are already deleted and the third is never tried; end_conversion then brings all of them
// back from the checkpoint. The register steps run in between in either case.
bool FITCC_LUT_RAM_UTILITY::perform_lutram_conversion(std::span<RAM_REQUEST> requests, ATOM_ID_MAP* new_atom_id_map,
                                                      bool permanently_commit_changes)
{
    // A later restore of an existing checkpoint would also undo changes that were meant to stay.
    if (does_saved_atom_netlist_exist())
        INTERNAL_ASSERT(!permanently_commit_changes);
    begin_conversion(new_atom_id_map, !permanently_commit_changes);

    FITCC_LUT_RAM_CONVERSION_UTIL& conversion_util = get_conversion_util();
    const auto convert_ram_atom_to_lutram = [&](RAM_REQUEST* request) {
        const bool built = conversion_util.build_lut_ram_for_ram_atom(request->ram_atom, &request->value,
                                                                      request->param, request->group_key);
        // The RAM atom goes even when the build failed, since the restore that follows brings it
        // back.
        delete_ram_atom(request->ram_atom);
        return built;
    };
    const bool converted = std::ranges::all_of(group_by_key(requests), [&](const auto& group) {
        if (m_verbose)
            trace_atom("LUTRAM ATOM MOD: Representation", group.second.front()->ram_atom);
        return std::ranges::all_of(group.second, convert_ram_atom_to_lutram);
    });

    // Detached before the registers are duplicated, so that insert_atom adds no pairs for the
    // copies and a later clear_new_atom_id_map does not empty the caller's result.
    m_new_atom_id_map = nullptr;
    // Duplication must come first: releasing asserts that each packed register has exactly one
    // fan-out.
    duplicate_input_registers();
    release_input_registers();
    return end_conversion(converted);
}

// Always takes a checkpoint if there is none. The family builds for a whole group in one call, and
// only then are all of the group's RAM atoms deleted, whether the build succeeded or not.
bool FITCC_LUT_RAM_UTILITY::perform_hram_conversion(std::span<RAM_GROUP> groups, ATOM_ID_MAP* new_atom_id_map)
{
    begin_conversion(new_atom_id_map, true);
    FITCC_LUT_RAM_CONVERSION_UTIL& conversion_util = get_conversion_util();
    return end_conversion(std::ranges::all_of(groups, [&](RAM_GROUP& group) {
        const bool built = conversion_util.build_lut_ram_for_ram_group(group);
        for (CDB_ATOM_NODE* ram_atom : group.ram_atom_list)
            delete_ram_atom(ram_atom);
        return built;
    }));
}

// A register can be packed with one LUT-RAM only.
void FITCC_LUT_RAM_UTILITY::duplicate_input_registers()
{
    // Each copy takes one LUT-RAM off the register. If it feeds only LUT-RAMs A, B and C, then A
    // and B get copies and C, finding a single fan-out left, keeps the original. If it also feeds
    // other logic, C gets a copy too.
    for (CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const CDB_ATOM_OTERM* ff_oterm = get_packed_input_register(atom);
        if (!ff_oterm || !ff_oterm->has_fanout_greater_than(1))
            continue;
        CDB_ATOM_NODE* ff = ff_oterm->get_my_node();
        const CDB_ATOM_NODE* new_ff = get_conversion_util().duplicate_register_for_lut_ram(atom, ff);
        INTERNAL_ASSERT(new_ff != 0);

        FITCC_RDB_NETLIST_MOD row(ff_oterm->get_instance_name(), ff->get_wysiwyg_type(), FITCC_RDB_DUPLICATED);
        row.set_output_port(DB_REG_OUT);
        row.set_dest_node(new_ff->get_instance_name());
        row.set_dest_wys_type(new_ff->get_wysiwyg_type());
        row.set_dest_output_port(DB_REG_OUT);
        m_rdb_table->add_netlist_modification(row);
        if (m_verbose)
            trace_atom("LUTRAM ATOM DUP: Duplicated FF", ff);
    }
}

// Inside the LUT-RAM, a packed register's output is out of reach of general routing.
void FITCC_LUT_RAM_UTILITY::release_input_registers() const
{
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const CDB_ATOM_OTERM* ff_oterm = get_packed_input_register(atom);
        if (!ff_oterm)
            continue;
        INTERNAL_ASSERT_TEXT(ff_oterm->has_fanout_exactly(1), "ff_oterm->get_number_of_fanout()== 1");
        INTERNAL_ASSERT(ff_oterm->is_used_as(DB_REG_OUT));
        // The register and its output terminal carry separate names, so both are marked, and
        // either may be null.
        make_untappable(ff_oterm->get_my_node()->get_instance_name());
        make_untappable(ff_oterm->get_instance_name());
    }
}

// One suitable fan-out is enough, even if the register feeds other atoms too:
// duplicate_input_registers later gives the LUT-RAM its own copy.
bool FITCC_LUT_RAM_UTILITY::register_is_packable_with_lut_ram_input(const CDB_ATOM_NODE* atom_node) const
{
    INTERNAL_ASSERT(atom_node);
    const FITCC_LUT_RAM_CONVERSION_UTIL& conversion_util = get_conversion_util();
    const CDB_ATOM_OTERM* output = atom_node->is_ff() ? atom_node->get_output_term_by_type(DB_REG_OUT) : nullptr;
    return output && std::ranges::any_of(output->fanouts(), [&](const CDB_ATOM_ITERM* fanout) {
               const CDB_ATOM_NODE* dest_atom = fanout->get_my_node();
               return dest_atom->is_lutram() && !conversion_util.lut_ram_port_is_unregistered(get_data_port(
                                                    dest_atom, "dest_atom->implements(::DB_PORT_A_DATA_IN)"));
           });
}

bool FITCC_LUT_RAM_UTILITY::register_is_packable_with_lut_ram_output(const CDB_ATOM_NODE* atom_node) const
{
    INTERNAL_ASSERT(atom_node);
    INTERNAL_ASSERT_TEXT(FITCC_ENV::get_lut_ram_conversion_util(), "conversion_util");
    const CDB_ATOM_ITERM* data = atom_node->is_ff() ? atom_node->get_input_term_by_type(DB_DATA_IN) : nullptr;
    // The width test includes the limit: with a minimum of 5, width 5 passes and width 4 does not.
    // A LUT-RAM without the parameter counts as width 0 and passes only if the minimum is 0.
    return cdb_is_driven(data) && data->get_source_node()->is_lutram() && data->get_source()->is_used_as(DB_DATA_OUT) &&
           data->get_source_node()->get_or(CGA_UINT_ADDRESS_WIDTH, 0) >=
               s_minimum_address_width_for_packable_output_register;
}

// The terminal must belong to a RAM atom; asking about another kind of atom is an internal error
// and not a plain false.
bool FITCC_LUT_RAM_UTILITY::iterm_is_ram_control_signal(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT(iterm);
    INTERNAL_ASSERT(iterm->get_my_node()->is_ram());
    return std::ranges::count(k_ram_control_ports, iterm->get_any_usage_as()) != 0;
}
