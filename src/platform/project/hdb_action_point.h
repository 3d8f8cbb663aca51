// The compile action point: the names and assignments of one revision at one stage of the compile.
#pragma once

#include "platform/base/file_system.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_section.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class PDB_SEGMENT_WRITER;
class PDB_WRITTEN_SEGMENT;

enum HDB_COMPILE_STATUS_ENUM : int {
    HDB_STATUS_SYNTHESIZED = 4,
    HDB_STATUS_FIT_FAILED = 13,
    HDB_STATUS_FITTED = 14,
};

/// The first stage that a compile has to run in order to bring the results up to date.
enum HDB_SMART_ACTION_ENUM : int {
    HDB_SMART_ACTION_SYNTHESIZE = 0,
    HDB_SMART_ACTION_FIT = 5,
    HDB_SMART_ACTION_ASSEMBLE = 9,
};

/// The digests of a partition's source that the action point keeps, by the stage of the compile that took them.
enum HDB_PARTITION_STAGE : int {
    HDB_PARTITION_STAGE_SYNTHESIS = 1,
    HDB_PARTITION_STAGE_FIT = 2,
};
inline constexpr int HDB_PARTITION_STAGE_COUNT = 3;

/// The source files that the names of the design depend on: a change of such a file invalidates the name's results.
/// Secure dependencies are those on encrypted files.
class HDB_FILE_DEPENDENCIES {
public:
    using FILE_SET = std::set<HDB_SOURCE_FILE*>;
    using DEPENDENTS = std::map<HDB_NAME_ID, FILE_SET>;

    const DEPENDENTS& get_hier_dependents() const { return m_dependents; }
    const DEPENDENTS& get_secure_dependents() const { return m_secure_dependents; }
    /// Empty when the name has none.
    FILE_SET get_direct_dependents(HDB_NAME_ID name) const { return files_of(m_dependents, name); }
    FILE_SET get_secure_dependents(HDB_NAME_ID name) const { return files_of(m_secure_dependents, name); }

    void add_dependent(HDB_NAME_ID name, HDB_SOURCE_FILE* file) { m_dependents[name].insert(file); }
    void add_secure_dependent(HDB_NAME_ID name, HDB_SOURCE_FILE* file) { m_secure_dependents[name].insert(file); }
    /// Without a file, every dependency of the name.
    void remove_dependent(HDB_NAME_ID name, HDB_SOURCE_FILE* file = nullptr) { remove(m_dependents, name, file); }
    void remove_secure_dependent(HDB_NAME_ID name, HDB_SOURCE_FILE* file = nullptr)
    {
        remove(m_secure_dependents, name, file);
    }
    /// Forgets a file that is being destroyed.
    void remove_file(const HDB_SOURCE_FILE* file);

private:
    friend class HDB_ARCHIVER;

    static FILE_SET files_of(const DEPENDENTS& dependents, HDB_NAME_ID name);
    static void remove(DEPENDENTS& dependents, HDB_NAME_ID name, HDB_SOURCE_FILE* file);

    DEPENDENTS m_dependents;
    DEPENDENTS m_secure_dependents;
};

/// What a higher layer keeps with an action point: the compile's database entries.
class HDB_ATTACHMENT {
public:
    virtual ~HDB_ATTACHMENT() = default;
};

/// Its own name is the revision's. Reading an option from it finds a project-wide assignment in whichever section
/// the catalogue keeps it; reading from the chip or a section finds only what stands there.
class HDB_CMP_ACTION_PT_INSTANCE : public HDB_SECTION {
public:
    /// Has a root name, a chip named after the revision, its sections, and the catalogue's default assignments.
    HDB_CMP_ACTION_PT_INSTANCE(std::string revision, std::string_view top_entity);
    ~HDB_CMP_ACTION_PT_INSTANCE() override;

    /// A damaged or missing file throws PDB_DATABASE_EXCEPTION. The attachment is neither saved nor loaded. The
    /// stamp is that of the netlist file that belongs with the hierarchy, or zero when it was written alone.
    static std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_pdb(const std::string& path);
    static std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read_pdb_and_netlist_stamp(const std::string& path,
                                                                                  PDB_STAMP& netlist);
    /// As read_pdb_and_netlist_stamp(), but where `alike` holds what a read of the file would give, `alike` is taken
    /// in place of the read: it is unchanged since it was read from a file that is still as it was, and the two files
    /// are of one size, revision and root name and hold the same bytes after the netlist's stamp, as the name trees
    /// of two syntheses of one design do where no name changed. It then goes on as read from its own file, which a
    /// write of it with that file's stamp shares. `alike` may be null, and stays with the caller where it is not
    /// taken.
    static std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
    read_pdb_or_take(const std::string& path, PDB_STAMP& netlist, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& alike);
    /// Whether read_pdb_or_take() would take this action point for the file; false where the file cannot be read.
    bool holds_pdb(const std::string& path) const;
    /// An action point that nothing has changed since it was read from a file that is still as it was, with the
    /// same netlist's stamp, gives the path a second name of that file rather than writing it.
    void write_pdb(const std::string& path, const PDB_STAMP& netlist = {}) const;
    /// As write_pdb(), but the file is in its place only once committed.
    PDB_WRITTEN_SEGMENT write_pdb_uncommitted(const std::string& path, const PDB_STAMP& netlist) const;
    /// Whether the file holds the bytes that write_pdb() would write with the netlist's stamp, which a second name of
    /// it then gives as well; false where the file cannot be read or is damaged.
    bool holds_pdb_as_written(const std::string& path, const PDB_STAMP& netlist = {}) const;
    /// Goes back to the names and assignments of a file that this action point wrote. No name is destroyed: those
    /// made since stay, without options and flagged REUSABLE.
    void restore_from_pdb(const std::string& path);

    // Names.
    HDB_INSTANCE_NAME* get_rooted_at() const { return get_instance_name(k_root_id); }
    /// Null for id 0, a destroyed name, a name taken out of the name vector or an id not yet given out.
    HDB_INSTANCE_NAME* get_instance_name(HDB_NAME_ID id) const
    {
        return id < m_names.size() && !is_taken_out(id) ? m_names[id].get() : nullptr;
    }
    /// The name of every id, null where there is none, in the order of the ids.
    std::vector<HDB_INSTANCE_NAME*> get_name_vector() const;
    /// Takes the names out for which the vector holds null, and puts those back that it holds again; a name taken
    /// out still exists, but no id leads to it. Each entry must be null or the name of its id.
    void set_name_vector(const std::vector<HDB_INSTANCE_NAME*>& names);
    HDB_NAME_ID get_next_iname_id() const { return static_cast<HDB_NAME_ID>(m_names.size()); }
    /// Destroys the name, which must not be the root, with its descendants and their options.
    void destroy_name(HDB_INSTANCE_NAME* name);
    /// Moves with every change of which name an id leads to or of where a name lies in the tree: a name moved, taken
    /// from its parent or destroyed, names taken out of the name vector or put back, and names read over those there.
    /// No two action points share a value, so that what was derived from the ids and the tree of one stands while
    /// this stands where it stood. New names leave it as it is.
    std::uint64_t get_tree_change_count() const { return m_tree_changes; }

    // Entities and their files.
    std::vector<HDB_SOURCE_COMPONENT*> get_source_components() const;
    HDB_SOURCE_COMPONENT* find_source_component(std::string_view name) const;
    /// Answers the existing one when there is one; so does create_source_file().
    HDB_SOURCE_COMPONENT* create_source_component(std::string_view name);
    HDB_SOURCE_FILE* find_source_file(std::string_view name) const;
    HDB_SOURCE_FILE* create_source_file(std::string_view name);
    /// In the order of their names.
    std::vector<HDB_SOURCE_FILE*> get_source_files() const;
    /// Also from the entities and the dependencies that name it.
    void destroy_source_file(HDB_SOURCE_FILE* file);
    HDB_FILE_DEPENDENCIES& get_file_dependencies()
    {
        note_change();
        return m_file_dependencies;
    }
    const HDB_FILE_DEPENDENCIES& get_file_dependencies() const { return m_file_dependencies; }

    // The digests of the partitions' sources, by a key of the partition.
    using PARTITION_MD5 = std::map<std::string, std::string>;
    /// Null when the stage has none.
    const PARTITION_MD5* get_raw_partition_md5(HDB_PARTITION_STAGE stage) const;
    void set_partition_md5(HDB_PARTITION_STAGE stage, const std::string& key, const std::string& digest);
    void clear_partition_md5(HDB_PARTITION_STAGE stage)
    {
        note_change();
        m_partition_md5[stage].clear();
    }

    // Sections. A compile has one chip.
    HDB_CHIP* get_chip() const { return m_chip.get(); }
    HDB_CHIP* find_chip(std::string_view name) const { return m_chip->get_name() == name ? get_chip() : nullptr; }
    /// Null for the types that belong to entities: instance options, regions and partitions.
    HDB_SECTION* find_section(ACF_SECTION_TYPE_ENUM type) const;
    /// Itself, its chip, its sections, and those of its entities.
    std::vector<HDB_SECTION*> get_all_sections() const;

    // Assignments. Those with a target reach the names that match it, whenever these are created.
    /// Makes the assignment in the section that the catalogue gives. Its form must be right;
    /// its value is not examined.
    HDB_ASSIGNMENT* assign(const ACF_ASSIGNMENT& setting);
    /// Replaces every assignment that came from a settings file. Those that the compiler made stay.
    void set_settings(const ACF_SETTINGS& settings);
    /// Every assignment, in the order in which they were made.
    std::vector<HDB_ASSIGNMENT*> get_all_assignments() const;
    /// The options of the variable that lead from one of the sources to the target; they are marked visited.
    std::vector<HDB_OPTION*> get_pt_to_pt_assignments(ACF_VARIABLE_TYPE_ENUM variable,
                                                      const std::vector<HDB_INSTANCE_NAME*>& sources,
                                                      const HDB_INSTANCE_NAME* target) const;
    /// Changes whenever an assignment does, and differs between action points.
    std::uint64_t get_settings_stamp() const { return m_settings_stamp; }

    /// For each variable and name id, the wildcard assignments that give the name different values, when there are
    /// several; the one in force comes first.
    using WILDCARD_CONFLICTS = std::map<ACF_VARIABLE_TYPE_ENUM, std::map<HDB_NAME_ID, std::vector<HDB_ASSIGNMENT*>>>;
    WILDCARD_CONFLICTS get_wildcard_conflicts_table() const;

    bool test_compile_status(HDB_COMPILE_STATUS_ENUM status) const { return (m_compile_status >> status) & 1; }
    void set_compile_status(HDB_COMPILE_STATUS_ENUM status)
    {
        note_change();
        m_compile_status |= 1u << status;
    }
    void clear_compile_status(HDB_COMPILE_STATUS_ENUM status)
    {
        note_change();
        m_compile_status &= ~(1u << status);
    }
    HDB_SMART_ACTION_ENUM get_smart_action() const { return m_smart_action; }
    void set_smart_action(HDB_SMART_ACTION_ENUM action)
    {
        note_change();
        m_smart_action = action;
    }

    /// Every change of what the action point's file holds, of a name, an assignment, an option, an entity, a file or
    /// a field of its own, calls this or note_assignment_change(), from whichever class makes the change. Until the
    /// next change, a write keeps the bytes of the names and assignments that it wrote, so that another write of the
    /// same action point, such as the split's copy of a fit's name tree right after the fit's save, writes them again
    /// rather than making them anew; and an action point read from a file is written as a second name of that file.
    void note_change()
    {
        if (m_written || m_names_read_from) [[unlikely]]
            forget_written();
    }
    /// The same for a change of the settings alone, of an assignment, its options, a section or the device, such as
    /// the flag that a read of a setting sets: the names stay those of the file that the action point was read from
    /// (holds_names_of).
    void note_assignment_change()
    {
        if (m_written || m_read_from) [[unlikely]]
            forget_written_but_names();
    }
    /// The file that the action point was read from, where nothing has changed since and the name that it was read
    /// by still leads to that file, which then holds what the action point does: another read would give the same.
    std::optional<FIO_FILE_IDENTITY> get_unchanged_file() const;
    /// Whether the other action point holds the same names and assignments as this one, as their files tell: it is
    /// this one, or both are unchanged since they were read from files that are still as they were and hold the same
    /// bytes after the netlist's stamp, as the trees of two stages of one design do where no name changed between
    /// them. Each path may name the file that its action point was read from, where that file has lost the name it
    /// was read by. False where that is not known.
    bool holds_same_names_as(const HDB_CMP_ACTION_PT_INSTANCE& other, const std::string& path,
                             const std::string& other_path) const;
    /// The same of the names alone: each id names the same name in both, where the assignments of either may have
    /// changed since its read.
    bool holds_names_of(const HDB_CMP_ACTION_PT_INSTANCE& other, const std::string& path,
                        const std::string& other_path) const;
    /// Whether a read of the file would give this action point's names but for their flags: no name has changed since
    /// they were read from a file that is still as it was, and the two files are of one size, revision and root name
    /// and hold the same bytes after the netlist's stamp but for the flag words of the names, as the tree of a fit and
    /// that of the synthesis that it was fitted from do where the fit made no name. The file's envelope is checked as
    /// a read checks it, so a damaged file throws PDB_DATABASE_EXCEPTION.
    bool holds_names_but_flags_of(const std::string& path) const;

    /// Destroyed before the names are.
    HDB_ATTACHMENT* get_attachment() const { return m_attachment.get(); }
    void set_attachment(std::unique_ptr<HDB_ATTACHMENT> attachment) { m_attachment = std::move(attachment); }

private:
    friend class HDB_ARCHIVER;
    friend class HDB_ASSIGNMENT;
    friend class HDB_ASSIGNMENT_BINDER;
    friend class HDB_INSTANCE_NAME;
    friend class HDB_SECTION;

    static constexpr HDB_NAME_ID k_root_id = 1;

    const HDB_OPTION_INTERFACE* get_fallback(ACF_VARIABLE_TYPE_ENUM variable) const override;
    HDB_INSTANCE_NAME* add_name(std::string_view unit_name);
    /// A change of the tree, which is a change of the action point too.
    void note_tree_change()
    {
        note_change();
        stamp_tree_change();
    }
    void stamp_tree_change() { m_tree_changes = next_tree_change(); }
    static std::uint64_t next_tree_change() { return s_tree_changes.fetch_add(1, std::memory_order_relaxed) + 1; }
    void assign_defaults();
    void note_settings_change();
    /// The file that the action point was read from, while nothing has changed since.
    struct READ_FROM {
        std::string path;
        FIO_FILE_IDENTITY identity;
        PDB_STAMP netlist;
    };

    /// What a write wrote after the netlist's stamp, kept until the next change.
    void keep_written(std::unique_ptr<PDB_SEGMENT_WRITER> body) const;
    void keep_read_from(READ_FROM file);
    /// Lets go of what was written and read.
    void forget_written();
    /// The same, but for the file that the names were read from.
    void forget_written_but_names();
    /// A path that leads to the file that the action point was read from, while nothing has changed since: `path`,
    /// or the one that it was read by; none where neither does.
    std::optional<std::string> path_to_read_file(const std::string& path) const;
    /// Whether both were read from files that are still as they were and hold the same bytes after the netlist's
    /// stamp, as `path_to_read_file` finds each of them.
    bool were_read_alike(const std::optional<READ_FROM>& read, const HDB_CMP_ACTION_PT_INSTANCE& other,
                         const std::optional<READ_FROM>& other_read, const std::string& path,
                         const std::string& other_path) const;
    static std::optional<std::string> path_to_file(const std::optional<READ_FROM>& read, const std::string& path);
    /// Whether the action point is written as a second name of the file that it was read from.
    bool shares_read_file(const std::string& path, const PDB_STAMP& netlist) const;
    bool is_taken_out(HDB_NAME_ID id) const { return id < m_taken_out.size() && m_taken_out[id]; }

    // The last value that a change of any action point's tree took; action points are made on several threads.
    static inline std::atomic<std::uint64_t> s_tree_changes = 0;

    ZTL_TEXT_STORE m_unit_names;                             // of the names, which it outlives
    std::vector<std::unique_ptr<HDB_INSTANCE_NAME>> m_names; // by id
    std::vector<bool> m_taken_out;                           // by id; empty while none is
    std::uint64_t m_tree_changes = next_tree_change();
    HDB_FILE_DEPENDENCIES m_file_dependencies;
    PARTITION_MD5 m_partition_md5[HDB_PARTITION_STAGE_COUNT];
    std::map<std::string, std::unique_ptr<HDB_SOURCE_FILE>, std::less<>> m_source_files;
    std::map<std::string, std::unique_ptr<HDB_SOURCE_COMPONENT>, std::less<>> m_source_components;
    std::unique_ptr<HDB_CHIP> m_chip;
    std::vector<std::unique_ptr<HDB_SECTION>> m_sections;
    std::unique_ptr<HDB_ATTACHMENT> m_attachment;
    std::uint32_t m_compile_status = 0;
    HDB_SMART_ACTION_ENUM m_smart_action = HDB_SMART_ACTION_SYNTHESIZE;
    int m_next_sequence_number = 0;
    // The assignments below this sequence number have been compared with the names below this id.
    int m_assignments_bound = 0;
    HDB_NAME_ID m_names_bound = 0;
    std::uint64_t m_settings_stamp = 0;
    std::unique_ptr<class HDB_ASSIGNMENT_BINDER> m_binder;
    // What the last write wrote after the netlist's stamp, while nothing has changed since; null otherwise.
    mutable std::unique_ptr<PDB_SEGMENT_WRITER> m_written;
    std::optional<READ_FROM> m_read_from;
    // The same while no name has changed since, whatever assignment has: m_read_from is one with it or none.
    std::optional<READ_FROM> m_names_read_from;
};

/// Calls `watcher` once, just before the next change of what the name ids of netlists stand for: which action point
/// is open, a name of the open one destroyed, or the open one's settings, which it sees as they still stand. The
/// watcher may read names and settings but not change them.
void hdb_watch_next_naming_change(void (*watcher)(void* context, const void* unused), void* context);
void hdb_stop_watching_naming_changes(const void* context);
/// Each of these changes tells the watchers before it is made: a change of the action point's names or settings, which
/// matters only while it is the open one, or, without one, a change of which is open.
void hdb_tell_naming_watchers(const HDB_CMP_ACTION_PT_INSTANCE& changed);
void hdb_tell_naming_watchers();
