/*
 * Translates the fitter's netlist changes into entries of a keypoints database, and opens, saves
 * and frees that database. At most one utility exists at a time, held in s_impl; the static
 * functions of FITCC_KPT_UTILITY replace it, hand it out or drop it, so a database has to be
 * initialized before it can be saved. A change enters through add_netlist_mod, which picks a
 * handler by action. The handlers turn instance names into keypoint names, and several of them
 * consult a lazily built set of register names before they write anything.
 */
#include "fitter/fitcc/reports/fitcc_kpt_utility.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/reports/fitcc_rdb_table.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/kpt_keypoints_db.h"
#include "platform/toolbox/miu_keypoint_names.h"

namespace {

class FITCC_KPT_UTILITY_IMPL final : public FITCC_KPT_UTILITY {
public:
    explicit FITCC_KPT_UTILITY_IMPL(KPT_KEYPOINTS_DB* kpt_db) : m_kpt_db(kpt_db) { INTERNAL_ASSERT(kpt_db); }

    const std::string& get_database_name() const { return m_kpt_db->get_name(); }
    void clear_reg_names() { m_reg_names.reset(); }
    bool add_netlist_mod(const FITCC_RDB_NETLIST_MOD* mod) override;

private:
    bool is_known_register(const std::string& name);
    void add_deletion(const FITCC_RDB_NETLIST_MOD* mod);
    bool add_duplication(const FITCC_RDB_NETLIST_MOD* mod);
    bool add_inversion(const FITCC_RDB_NETLIST_MOD* mod);
    bool add_merged_register(const FITCC_RDB_NETLIST_MOD* mod);
    void add_merged_pll(const FITCC_RDB_NETLIST_MOD* mod);

    KPT_KEYPOINTS_DB* m_kpt_db; // the keypoints manager's
    // An unset optional means "not built yet", which differs from a built set without registers.
    // The names are in keypoint form, so they compare directly with those from get_source_keypoint
    // and get_dest_keypoint.
    std::optional<std::unordered_set<std::string>> m_reg_names;
};

// Null means that no database is open. Resetting the pointer alone leaves the database with the
// keypoints manager, which is why free_kpt_database also asks the manager to destroy it.
std::unique_ptr<FITCC_KPT_UTILITY_IMPL> s_impl;

std::string get_database_name(const std::string& base_name)
{
    return base_name + "." + DBM_TYPE_CMP;
}

std::string get_file_name(const std::string& stem)
{
    return gen_get_db_dir_path() + stem + fio_get_extension_string(FIO_TYPE_KEYPOINTS);
}

std::string get_source_keypoint(const FITCC_RDB_NETLIST_MOD* mod)
{
    const HDB_INSTANCE_NAME* node_iname = mod->get_node_name();
    INTERNAL_ASSERT(node_iname);
    return miu_get_kpt_instance_name(node_iname);
}

// Asserts that there is a destination, so only handlers of changes with a second node, such as
// duplications and register merges, may call it.
std::string get_dest_keypoint(const FITCC_RDB_NETLIST_MOD* mod)
{
    const HDB_INSTANCE_NAME* dest_iname = mod->get_dest_node_name();
    INTERNAL_ASSERT(dest_iname);
    return miu_get_kpt_instance_name(dest_iname);
}

// The result does not tell whether anything was written: a deletion gives false even when it marks
// an eliminated register. Actions without a case of their own are ignored.
bool FITCC_KPT_UTILITY_IMPL::add_netlist_mod(const FITCC_RDB_NETLIST_MOD* mod)
{
    INTERNAL_ASSERT(mod);
    mod->check_is_complete();
    switch (mod->get_action()) {
    case FITCC_RDB_DELETED: add_deletion(mod); return false;
    case FITCC_RDB_DUPLICATED: return add_duplication(mod);
    case FITCC_RDB_INVERTED: return add_inversion(mod);
    case FITCC_RDB_MERGED_REGISTER: return add_merged_register(mod);
    case FITCC_RDB_GLITCH_ABSORB_PIPELINE: INTERNAL_ERROR("Unsupported netlist modification!");
    case FITCC_RDB_MERGED_PLL: add_merged_pll(mod); return true;
    default: return false;
    }
}

// The first query fills the set and later ones are answered from it, so netlist changes in between
// go unseen until clear_reg_names drops it. Names come from the registered outputs, not from the
// atom, so one atom can contribute several.
bool FITCC_KPT_UTILITY_IMPL::is_known_register(const std::string& name)
{
    if (!m_reg_names) {
        m_reg_names.emplace();
        for (const CDB_ATOM_NODE* atom : FITCC_ENV::get_env()->get_atom_netlist()->nodes()) {
            for (const CDB_ATOM_OTERM* output : atom->oterms()) {
                if (!output->is_registered())
                    continue;
                const HDB_INSTANCE_NAME* reg_iname = output->get_instance_name();
                INTERNAL_ASSERT(reg_iname);
                m_reg_names->insert(miu_get_kpt_instance_name(reg_iname));
            }
        }
    }
    return m_reg_names->contains(name);
}

void FITCC_KPT_UTILITY_IMPL::add_deletion(const FITCC_RDB_NETLIST_MOD* mod)
{
    // The atom is gone, so only its name can tell that it was a register.
    const std::string source = get_source_keypoint(mod);
    if (mod->get_node_name()->check_flag(HDB_INSTANCE_NAME_FLAG::REGISTER))
        m_kpt_db->set_eliminated_register_no_fanout(source);
}

bool FITCC_KPT_UTILITY_IMPL::add_duplication(const FITCC_RDB_NETLIST_MOD* mod)
{
    const std::string source = get_source_keypoint(mod);
    const std::string copy = get_dest_keypoint(mod);
    const std::string port = gen_toupper(mod->get_port_str());
    // A register port settles the matter by its type or by its name in any case: "regout" becomes
    // "REGOUT" and matches. Otherwise both ends must be registers of the current netlist, so a
    // copy of plain logic records nothing.
    const bool is_register_port = mod->get_output_port() == DB_REG_OUT || port == "REGOUT" || port == "Q";
    if (!is_register_port && !(is_known_register(source) && is_known_register(copy)))
        return false;
    m_kpt_db->associate_registers_signal_to_signal(source, source);
    m_kpt_db->set_replicated_registers(source, copy);
    return true;
}

// An inversion has no second node: the keypoint is associated with itself and then marked.
bool FITCC_KPT_UTILITY_IMPL::add_inversion(const FITCC_RDB_NETLIST_MOD* mod)
{
    const std::string source = get_source_keypoint(mod);
    if (!is_known_register(source))
        return false;
    m_kpt_db->associate_registers_signal_to_signal(source, source);
    m_kpt_db->set_inverter_retimed_register(source);
    return true;
}

bool FITCC_KPT_UTILITY_IMPL::add_merged_register(const FITCC_RDB_NETLIST_MOD* mod)
{
    const std::string source = get_source_keypoint(mod);
    const std::string survivor = get_dest_keypoint(mod);
    INTERNAL_ASSERT(mod->get_output_port() == DB_REG_OUT);
    if (!is_known_register(source))
        return false;
    m_kpt_db->associate_registers_signal_to_signal(source, source);
    m_kpt_db->associate_registers_signal_to_signal(survivor, survivor);
    // The survivor goes first and the absorbed register second, whereas set_replicated_registers
    // gets the source first.
    m_kpt_db->set_merged_registers(survivor, source);
    return true;
}

// A row describes either a pair of PLLs or a pair of their outputs, and the empty source name of
// the other kind skips its block. A row with neither name records nothing, although
// add_netlist_mod still returns true for it.
void FITCC_KPT_UTILITY_IMPL::add_merged_pll(const FITCC_RDB_NETLIST_MOD* mod)
{
    if (const std::string& source = mod->get_miu_source_inst_name(); !source.empty()) {
        const std::string& dest_inst_name = mod->get_miu_dest_inst_name();
        const std::string& source_entity = mod->get_miu_source_entity_name();
        const std::string& dest_entity = mod->get_miu_dest_entity_name();
        INTERNAL_ASSERT(dest_inst_name != "");
        m_kpt_db->associate_blackboxes_instance_to_instance(source, source_entity, source, source_entity);
        m_kpt_db->associate_blackboxes_instance_to_instance(dest_inst_name, dest_entity, dest_inst_name, dest_entity);
        m_kpt_db->set_merged_blackboxes(dest_inst_name, source);
    }
    if (const std::string& source = mod->get_miu_source_oport_inst_name(); !source.empty()) {
        const std::string& dest_port_inst_name = mod->get_miu_dest_oport_inst_name();
        INTERNAL_ASSERT(dest_port_inst_name != "");
        m_kpt_db->associate_pins_output_to_output(source, source);
        m_kpt_db->associate_pins_output_to_output(dest_port_inst_name, dest_port_inst_name);
        m_kpt_db->set_merged_output_pins(dest_port_inst_name, source);
    }
}

} // namespace

void FITCC_KPT_UTILITY::initialize_kpt_database(const std::string& base_name)
{
    // The old database goes first, while s_impl can still supply its name.
    free_kpt_database();
    KPT_KEYPOINTS_MANAGER* kpt_mgr = KPT_KEYPOINTS_MANAGER::get_instance();
    const std::string name = get_database_name(base_name);

    KPT_KEYPOINTS_DB* kpt_db = nullptr;
    // For the base name "top" the database is called "top." plus DBM_TYPE_CMP, and the merge
    // step's file has that name with "_merge" before the extension.
    if (const std::string merge_file = get_file_name(name + "_merge"); FIO_FILE_SYSTEM::exists(merge_file)) {
        DEBUG_PRINTF("Loading KPT file %s as %s", merge_file.c_str(), name.c_str());
        kpt_db = kpt_mgr->load_keypoints_db(merge_file, name);
        if (!kpt_db)
            DEBUG_PRINTF("Invalid KPT file!?");
    }
    // Null here means either that there is no merge file or that it failed to load; both start an
    // empty database. A loaded one keeps its own hierarchy separators.
    if (!kpt_db) {
        kpt_db = kpt_mgr->create_keypoints_db(name);
        kpt_db->set_hierarchy_separators("|", "|");
    }
    s_impl = std::make_unique<FITCC_KPT_UTILITY_IMPL>(kpt_db);
}

void FITCC_KPT_UTILITY::save_kpt_database(const std::string& base_name)
{
    INTERNAL_ASSERT(s_impl);
    // The name is rebuilt from base_name, not taken from s_impl, so callers must pass the base
    // name that they initialized with.
    const std::string name = get_database_name(base_name);
    const std::string file = get_file_name(name);
    DEBUG_PRINTF("Saving KPT db %s to %s", name.c_str(), file.c_str());
    KPT_KEYPOINTS_MANAGER::get_instance()->save_keypoints_db(name, file);
}

void FITCC_KPT_UTILITY::free_kpt_database()
{
    if (s_impl)
        KPT_KEYPOINTS_MANAGER::get_instance()->destroy_keypoints_db(s_impl->get_database_name());
    s_impl.reset();
}

// Dropping the register names here makes one call serve one batch of changes. The pointer is valid
// only until the database is next initialized or freed.
FITCC_KPT_UTILITY* FITCC_KPT_UTILITY::get_kpt_utility()
{
    if (s_impl)
        s_impl->clear_reg_names();
    return s_impl.get();
}
