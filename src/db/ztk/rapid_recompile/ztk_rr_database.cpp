#include "db/ztk/rapid_recompile/ztk_rr_database.h"

#include "db/ztk/rapid_recompile/ztk_rr_utility.h"

#include "db/ztk/ztk_db_util.h"
#include "db/ztk/ztk_debug.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/file_replacement.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/run_beside.h"
#include "platform/base/ztl_object_pool.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "platform/toolbox/cga_atm_file.h"
#include "platform/toolbox/cut_atom_dumper.h"

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The netlist's databases as the partition's file name gives them, without an extension.
std::string get_base_name(const IDU_PARTITION* partition, const char* stage)
{
    return ZTK_DB_UTIL::get_filename(partition, stage);
}

AMM_ATOM_MOD_MANAGER* create_empty_atom_mod_manager()
{
    // Bound once: the loader keeps the library for the whole process.
    static const auto s_create_from_disk = DRL_BIND("atom_mod_mgr", amm_create_from_disk);
    AMM_ATOM_MOD_MANAGER* amm = s_create_from_disk(nullptr);
    INTERNAL_ASSERT_TEXT(amm != nullptr, "m_amm");
    return amm;
}

void assert_name_manager_is_open()
{
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::get_cap_inst() != nullptr, "cap_inst");
}

// The names of a netlist must resolve while its action point goes, which leaves the name manager's stack itself.
void destroy_action_point(HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    if (HDB_NAME_MGR::is_initialized())
        HDB_NAME_MGR::open_cap_inst(cap);
    delete cap;
}

// The action points that the runs of a scope only read, by the file that each was read from: the split gives every
// partition of a stage a second name of one file of its action point.
class SHARED_NAME_TREES {
public:
    SHARED_NAME_TREES() = default;
    SHARED_NAME_TREES(const SHARED_NAME_TREES&) = delete;
    SHARED_NAME_TREES& operator=(const SHARED_NAME_TREES&) = delete;
    ~SHARED_NAME_TREES()
    {
        for (TREES* trees : {&m_trees, &m_to_change})
            for (auto& [identity, cap] : *trees)
                destroy_action_point(cap.release());
    }

    /// The action point of the file, read at the first ask; null, and not kept, where it cannot be read.
    HDB_CMP_ACTION_PT_INSTANCE* get(const FIO_FILE_IDENTITY& identity, const IDU_PARTITION* partition,
                                    const char* stage, std::string* failure)
    {
        if (const auto found = m_trees.find(identity); found != m_trees.end())
            return found->second.get();
        if (const auto found = m_others.find(identity); found != m_others.end())
            return found->second;
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = ZTK_DB_UTIL::read_hdb(partition, stage, failure);
        if (!cap)
            return nullptr;
        return m_trees.emplace(identity, std::move(cap)).first->second.get();
    }

    /// A tree that the file was written from stands for it; one held for the file already stays.
    void add(const FIO_FILE_IDENTITY& identity, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap)
    {
        add_to(m_trees, identity, std::move(cap));
    }

    /// A tree that the scope holds for another file stands for this one too; one held for the file already stays.
    void add_other(const FIO_FILE_IDENTITY& identity, HDB_CMP_ACTION_PT_INSTANCE* cap)
    {
        INTERNAL_ASSERT_TEXT(std::ranges::any_of(m_trees, [&](const auto& tree) { return tree.second.get() == cap; }),
                             "a tree that the scope holds");
        if (!m_trees.contains(identity))
            m_others.try_emplace(identity, cap);
    }

    /// A tree read from the file, which the first run that changes the file's tree takes.
    void hand_over(const FIO_FILE_IDENTITY& identity, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap)
    {
        add_to(m_to_change, identity, std::move(cap));
    }

    /// The tree handed over for the file, which the caller now owns; null when there is none.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> take_to_change(const FIO_FILE_IDENTITY& identity)
    {
        const auto found = m_to_change.find(identity);
        if (found == m_to_change.end())
            return nullptr;
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = std::move(found->second);
        m_to_change.erase(found);
        return cap;
    }

private:
    using TREES = std::map<FIO_FILE_IDENTITY, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>>;

    static void add_to(TREES& trees, const FIO_FILE_IDENTITY& identity, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap)
    {
        if (const auto [place, is_new] = trees.try_emplace(identity, std::move(cap)); !is_new && cap)
            destroy_action_point(cap.release());
    }

    TREES m_trees;
    std::map<FIO_FILE_IDENTITY, HDB_CMP_ACTION_PT_INSTANCE*> m_others; // trees of m_trees for further files
    TREES m_to_change;                                                 // each of them for one run alone
};

// The trees of the scope that stands; null outside one.
std::unique_ptr<SHARED_NAME_TREES>& shared_name_trees()
{
    static std::unique_ptr<SHARED_NAME_TREES> s_trees;
    return s_trees;
}

} // namespace

ZTK_RR_SHARED_NAME_TREES_SCOPE::ZTK_RR_SHARED_NAME_TREES_SCOPE()
{
    INTERNAL_ASSERT_TEXT(shared_name_trees() == nullptr, "one scope of shared name trees at a time");
    shared_name_trees() = std::make_unique<SHARED_NAME_TREES>();
}

ZTK_RR_SHARED_NAME_TREES_SCOPE::~ZTK_RR_SHARED_NAME_TREES_SCOPE()
{
    shared_name_trees().reset();
}

namespace {

// A file that cannot be told apart from others is read by each run, as it would be without the tree.
void keep_for_file(const IDU_PARTITION* partition, const char* stage, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names,
                   void (SHARED_NAME_TREES::*keep)(const FIO_FILE_IDENTITY&,
                                                   std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>))
{
    INTERNAL_ASSERT_TEXT(partition != nullptr && stage != nullptr, "partition && stage");
    if (!names)
        return;
    if (const std::optional<FIO_FILE_IDENTITY> identity =
            FIO_FILE_SYSTEM::get_identity(ZTK_DB_UTIL::get_hdb_filename(partition, stage)))
        (shared_name_trees().get()->*keep)(*identity, std::move(names));
    else
        destroy_action_point(names.release());
}

} // namespace

void ZTK_RR_SHARED_NAME_TREES_SCOPE::share(const IDU_PARTITION* partition, const char* stage,
                                           std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names)
{
    keep_for_file(partition, stage, std::move(names), &SHARED_NAME_TREES::add);
}

void ZTK_RR_SHARED_NAME_TREES_SCOPE::share_also(const IDU_PARTITION* partition, const char* stage,
                                                HDB_CMP_ACTION_PT_INSTANCE* names)
{
    INTERNAL_ASSERT_TEXT(partition != nullptr && stage != nullptr && names != nullptr, "partition && stage && names");
    if (const std::optional<FIO_FILE_IDENTITY> identity =
            FIO_FILE_SYSTEM::get_identity(ZTK_DB_UTIL::get_hdb_filename(partition, stage)))
        shared_name_trees()->add_other(*identity, names);
}

void ZTK_RR_SHARED_NAME_TREES_SCOPE::hand_over(const IDU_PARTITION* partition, const char* stage,
                                               std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> names)
{
    keep_for_file(partition, stage, std::move(names), &SHARED_NAME_TREES::hand_over);
}

void ZTK_RR_SHARED_NAME_TREES_SCOPE::hand_over_unchanged(std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& names)
{
    if (!names)
        return;
    if (const std::optional<FIO_FILE_IDENTITY> file = names->get_unchanged_file())
        shared_name_trees()->hand_over(*file, std::move(names));
}

ZTK_RR_DATABASE::ZTK_RR_DATABASE(const IDU_PARTITION* partition) : m_partition(partition)
{
    INTERNAL_ASSERT_TEXT(m_partition != nullptr, "m_partition");
}

// A load that could read only one of the chip entry and the action point leaves the other null: whichever is held is
// released, where ending the run on the missing one would lose the fallback that the driver writes next.
ZTK_RR_DATABASE::~ZTK_RR_DATABASE()
{
    // Both were made for this database alone, and nothing that it handed them to outlives the run.
    if (m_amm)
        DRL_BIND("atom_mod_mgr", amm_free)(m_amm);
    delete m_rcf;
    if (!m_chip && !m_cap)
        return;
    ztk_debug_print("Free RR database for partition %d %s", m_partition->get_id(), m_partition->get_name().c_str());
    if (m_cap && m_owns_cap) {
        INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::is_initialized(), "nm");
        destroy_action_point(m_cap);
    }
    m_cap = nullptr;
    delete m_chip;
    m_chip = nullptr;
}

CDB_ATOM_NETLIST* ZTK_RR_DATABASE::get_netlist() const
{
    return m_chip ? m_chip->get_atom_netlist() : nullptr;
}

// What the first half of a load leaves to the second: the failures to post, and the read of the action point's file
// where it goes on beside the caller.
struct ZTK_RR_DATABASE::LOADING {
    struct TREE_READ {
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> tree;
        std::string failure;
    };

    std::string stage;
    std::string failures[2]; // of the chip entry and of the action point
    std::future<TREE_READ> tree_read;
};

bool ZTK_RR_DATABASE::load(const char* stage, int db_type, NAME_TREE_USE use)
{
    start_load(stage, db_type, use);
    return finish_load();
}

void ZTK_RR_DATABASE::start_load(const char* stage, int db_type, NAME_TREE_USE use)
{
    INTERNAL_ASSERT_TEXT(stage != nullptr, "stage");
    INTERNAL_ASSERT_TEXT(m_partition != nullptr, "m_partition");
    INTERNAL_ASSERT_TEXT(m_chip == nullptr, "m_chip == NULL");
    INTERNAL_ASSERT_TEXT(m_cap == nullptr, "m_cap == NULL");
    INTERNAL_ASSERT_TEXT(m_loading == nullptr, "one load at a time");
    m_loading = std::make_unique<LOADING>();
    m_loading->stage = stage;
    m_db_type = db_type;
    m_name_tree_file = ZTK_DB_UTIL::get_hdb_filename(m_partition, stage);
    start_name_tree(stage, use);
    m_chip = ZTK_DB_UTIL::read_cdb(m_partition, stage, &m_loading->failures[0]).release();
}

bool ZTK_RR_DATABASE::finish_load()
{
    INTERNAL_ASSERT_TEXT(m_loading != nullptr, "a load begun");
    const std::unique_ptr<LOADING> loading = std::move(m_loading);
    if (loading->tree_read.valid()) {
        LOADING::TREE_READ read = loading->tree_read.get();
        m_cap = read.tree.release();
        loading->failures[1] = std::move(read.failure);
    }
    // A damaged database is not a missing one: the run would go on as if the partition had no earlier fit.
    m_is_unreadable = false;
    for (const std::string& failure : loading->failures)
        if (!failure.empty()) {
            msg_post_error(failure);
            m_is_unreadable = true;
        }
    if (!m_chip || !m_cap || !m_chip->get_atom_netlist())
        return false;

    const std::string base_name = get_base_name(m_partition, loading->stage.c_str());
    if (RCF_DB_MANAGER::exists_pdb(base_name))
        m_rcf_file = base_name;
    m_amm = create_empty_atom_mod_manager();
    m_amm->load_from_disk(base_name);
    return true;
}

// A tree that the scope shares or hands over is taken as it stands; the run's own is read from its file beside the
// caller, which only reads the file and the file system, on a pool of its own.
void ZTK_RR_DATABASE::start_name_tree(const char* stage, NAME_TREE_USE use)
{
    SHARED_NAME_TREES* shared = shared_name_trees().get();
    const std::optional<FIO_FILE_IDENTITY> identity =
        shared ? FIO_FILE_SYSTEM::get_identity(ZTK_DB_UTIL::get_hdb_filename(m_partition, stage)) : std::nullopt;
    m_owns_cap = !identity || use == NAME_TREE_USE::CHANGED;
    if (!m_owns_cap) {
        m_cap = shared->get(*identity, m_partition, stage, &m_loading->failures[1]);
        return;
    }
    if (identity)
        if (std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> handed = shared->take_to_change(*identity)) {
            m_cap = handed.release();
            return;
        }
    m_loading->tree_read = gen_start_beside([partition = m_partition, stage = m_loading->stage] {
        const ZTL_OBJECT_POOL::THREAD_SCOPE pool;
        LOADING::TREE_READ read;
        read.tree = ZTK_DB_UTIL::read_hdb(partition, stage.c_str(), &read.failure);
        return read;
    });
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> ZTK_RR_DATABASE::release_names()
{
    if (!m_owns_cap)
        return nullptr;
    return std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>(std::exchange(m_cap, nullptr));
}

std::unique_ptr<CDB_CHIP_DB_ENTRY> ZTK_RR_DATABASE::release_chip()
{
    return std::unique_ptr<CDB_CHIP_DB_ENTRY>(std::exchange(m_chip, nullptr));
}

// Every part must reach the disk: a partial database would be taken for the previous fit with the change merged in.
bool ZTK_RR_DATABASE::write(const char* stage)
{
    INTERNAL_ASSERT_TEXT(stage != nullptr, "stage");
    INTERNAL_ASSERT_TEXT(m_partition != nullptr, "m_partition");
    INTERNAL_ASSERT_TEXT(m_chip != nullptr, "m_chip");
    INTERNAL_ASSERT_TEXT(m_cap != nullptr, "m_cap");
    ztk_debug_print("Write RR database for partition %d %s", m_partition->get_id(), m_partition->get_name().c_str());
    // Nothing reads the stage's files before they are all written, so the disk takes their flushes together. They
    // take their places in the order of their writes; from the first that cannot be written on, the old files stay.
    FIO_FLUSH_GROUP flushes;
    bool is_written = ZTK_DB_UTIL::write_cdb(m_partition, stage, m_chip);
    is_written = ZTK_DB_UTIL::write_hdb(m_partition, stage, m_cap) && is_written;

    const std::string base_name = get_base_name(m_partition, stage);
    if (m_rcf)
        is_written = RCF_DB_MANAGER::save_pdb(base_name, m_rcf) && is_written;
    else if (!m_rcf_file.empty())
        is_written = RCF_DB_MANAGER::copy_pdb(m_rcf_file, base_name) && is_written;
    if (m_amm)
        is_written = m_amm->save_to_disk(base_name) && is_written;
    const bool is_placed = pdb_try([&] { pdb_finish_writes(flushes); });
    return is_placed && is_written;
}

bool ZTK_RR_DATABASE::open_cap_inst()
{
    INTERNAL_ASSERT_TEXT(m_chip != nullptr, "m_chip");
    INTERNAL_ASSERT_TEXT(m_cap != nullptr, "m_cap");
    assert_name_manager_is_open();
    HDB_NAME_MGR::open_cap_inst(m_cap);
    INTERNAL_ASSERT_TEXT(m_cap == HDB_NAME_MGR::get_cap_inst(), "m_cap == nm->get_cap_inst()");
    // Wildcard assignments need no setting up here, nor a release on closing: the action point's binder matches
    // them against its names when an option is next read.
    return true;
}

bool ZTK_RR_DATABASE::close_cap_inst()
{
    assert_name_manager_is_open();
    INTERNAL_ASSERT_TEXT(HDB_NAME_MGR::get_cap_inst() == m_cap, "cap_inst == m_cap");
    HDB_NAME_MGR::close_cap_inst();
    return true;
}

bool ZTK_RR_DATABASE::load_rcf()
{
    if (!m_rcf && !m_rcf_file.empty()) {
        m_rcf = RCF_DB_MANAGER::load_pdb(m_rcf_file);
        INTERNAL_ASSERT_TEXT(m_rcf != nullptr, "m_rcf");
    }
    return m_rcf != nullptr;
}

void ZTK_RR_DATABASE::dump(const std::string& base_name)
{
    open_cap_inst();
    CUT_ATOM_DUMPER(m_chip).dump_current_atom_netlist(base_name);

    const IDU_PARTITION_MANAGER* manager = m_partition->get_manager();
    INTERNAL_ASSERT_TEXT(manager != nullptr, "mgr");
    const IDU_PROJECT_INFO* project_info = manager->get_project_info();
    INTERNAL_ASSERT_TEXT(project_info != nullptr, "pi");
    CGA_ATOM_HIERARCHY_LIST hierarchies;
    ZTK_DB_UTIL::create_list_of_atom_hier_from_netlist(m_chip->get_atom_netlist(), &hierarchies);
    cga_write_atm_file(base_name + ".atm", hierarchies, m_chip, project_info->get_family_enum(), m_cap,
                       m_chip->get_atom_netlist(), CGA_ATM_FILE_USE_DEBUG_DUMP, CGA_ATM_FILE_CONTENT_POST_FIT, false);
    close_cap_inst();
}
