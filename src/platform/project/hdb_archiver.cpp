// The file form of an action point.
#include "platform/base/internal_error.h"
#include "platform/persist/pdb_segment.h"
#include "platform/persist/pdb_streamed_file.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_assignment_binder.h"
#include "platform/project/hdb_names_alike.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Version 2 adds the file dependencies, the partition digests, and the kinds, times and digests of source files.
// Version 3, the stamp of the netlist file that was saved with the hierarchy.
constexpr PDB_SEGMENT_INFO k_hierarchy_segment = {"hierarchy", ".hdb", 3};

// The pairs of files that hdb_note_names_alike_but_flags() was told of; a process checks few.
struct NAMES_ALIKE_BUT_FLAGS {
    std::mutex mutex;
    std::vector<std::pair<FIO_FILE_IDENTITY, FIO_FILE_IDENTITY>> files;
};

NAMES_ALIKE_BUT_FLAGS& names_alike_but_flags()
{
    static NAMES_ALIKE_BUT_FLAGS s_alike;
    return s_alike;
}

} // namespace

void hdb_note_names_alike_but_flags(const FIO_FILE_IDENTITY& one, const FIO_FILE_IDENTITY& other)
{
    NAMES_ALIKE_BUT_FLAGS& alike = names_alike_but_flags();
    const std::lock_guard lock(alike.mutex);
    if (std::ranges::find(alike.files, std::pair(one, other)) == alike.files.end())
        alike.files.emplace_back(one, other);
}

bool hdb_are_names_alike_but_flags(const FIO_FILE_IDENTITY& one, const FIO_FILE_IDENTITY& other)
{
    NAMES_ALIKE_BUT_FLAGS& alike = names_alike_but_flags();
    const std::lock_guard lock(alike.mutex);
    return std::ranges::find(alike.files, std::pair(one, other)) != alike.files.end() ||
           std::ranges::find(alike.files, std::pair(other, one)) != alike.files.end();
}

class HDB_ARCHIVER {
public:
    static void write(PDB_SEGMENT_WRITER& out, const HDB_CMP_ACTION_PT_INSTANCE& cap, const PDB_STAMP& netlist)
    {
        cap.m_binder->bind();
        write_front(out, cap, netlist);
        const std::string_view body = written_body(cap);
        out.saveBinary(body.data(), body.size());
    }

    /// Whether the contents of the file are those that write() gives, front and body; the read checks the envelope,
    /// which the contents and the segment then make what a write would make it.
    /// An action point that nothing has changed since it was read from a file that is still as it was writes that
    /// file's body, a whole design's names: the body is compared with the file's rather than made, unless a write has
    /// made it already.
    static bool holds_as_written(const HDB_CMP_ACTION_PT_INSTANCE& cap, const std::string& path,
                                 const PDB_STAMP& netlist)
    {
        cap.m_binder->bind();
        PDB_SEGMENT_WRITER front;
        write_front(front, cap, netlist);
        const std::optional<std::string> read_file =
            cap.m_written || !cap.m_read_from ? std::nullopt : cap.path_to_read_file(cap.m_read_from->path);
        const std::string_view body = read_file ? std::string_view() : written_body(cap);
        const std::size_t size =
            read_file ? cap.m_read_from->identity.size : k_pdb_envelope_bytes + front.bytes().size() + body.size();
        // Files of another size, as trees with names added or taken away are, are not read.
        const std::optional<FIO_FILE_IDENTITY> identity = FIO_FILE_SYSTEM::get_identity(path);
        if (!identity || identity->size != size)
            return false;
        try {
            const PDB_CONTENTS contents = pdb_read_contents(path, k_hierarchy_segment);
            const std::string_view held = contents.view();
            if (!held.starts_with(front.bytes()))
                return false;
            if (!read_file)
                return held.substr(front.bytes().size()) == body;
            // The read file's front is of the same size, as it names the same revision and root.
            return pdb_have_same_bytes(path, *read_file, k_pdb_envelope_bytes + front.bytes().size()) &&
                   FIO_FILE_SYSTEM::get_identity(*read_file) == cap.m_read_from->identity;
        } catch (const PDB_DATABASE_EXCEPTION&) {
            return false;
        }
    }

    static std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read(PDB_SEGMENT_READER& in, PDB_STAMP& netlist)
    {
        const FRONT front = read_front(in);
        auto cap = std::make_unique<HDB_CMP_ACTION_PT_INSTANCE>(front.revision, front.root);
        netlist = front.netlist;
        read_contents(in, *cap);
        return cap;
    }

    /// The netlist's stamp that the file holds, where `cap` holds what a read of the file would give: `cap` is
    /// unchanged since its read of a file that is still as it was, and the two files are of one size, revision and
    /// root name, and of the same bytes after the stamp. None where that is not known. The file's envelope is checked
    /// as a read checks it, which throws for a damaged one.
    static std::optional<PDB_STAMP> stamp_where_held(const HDB_CMP_ACTION_PT_INSTANCE& cap, const std::string& path)
    {
        if (!cap.m_read_from)
            return std::nullopt;
        const std::optional<FIO_FILE_IDENTITY> identity = FIO_FILE_SYSTEM::get_identity(path);
        const std::optional<std::string> read_file = cap.path_to_read_file(cap.m_read_from->path);
        if (!identity || !read_file || identity->size != cap.m_read_from->identity.size)
            return std::nullopt;
        const std::optional<FRONT> front = read_front(path);
        if (!front || front->revision != cap.get_name() || front->root != cap.get_rooted_at()->get_unit_name() ||
            !pdb_have_same_bytes(path, *read_file, body_offset(cap)) || FIO_FILE_SYSTEM::get_identity(path) != identity)
            return std::nullopt;
        return front->netlist;
    }

    static void restore(PDB_SEGMENT_READER& in, HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        cap.note_change();
        pdb_require(take<std::string>(in) == cap.get_name(), "it is of another revision");
        take<std::string>(in);
        take<std::uint64_t>(in); // the netlist's stamp, which only a load checks
        take<std::uint64_t>(in);
        for (const auto& [name, component] : cap.m_source_components)
            component->m_sections.clear();
        // Reading puts the flags of the saved names back, so that only the newer ones stay reusable.
        for (const std::unique_ptr<HDB_INSTANCE_NAME>& name : cap.m_names)
            if (name)
                name->m_flags.set_flag(HDB_INSTANCE_NAME_FLAG::REUSABLE);
        read_contents(in, cap);
        cap.m_binder = std::make_unique<HDB_ASSIGNMENT_BINDER>(cap);
    }

    // A path names one name: two children of one parent with one unit name, which only a hand-made file holds, would
    // leave the second out of every search and let a later one of that name in beside it. A restore is not checked:
    // a name made since the file was written may stand beside one read again, and the file is the run's own.
    static void require_distinct_siblings(const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        for (const std::unique_ptr<HDB_INSTANCE_NAME>& name : cap.m_names)
            pdb_require(!name || name->has_distinct_children(), "a name is repeated among the children of its parent");
    }

    /// See HDB_CMP_ACTION_PT_INSTANCE::holds_names_but_flags_of().
    static bool holds_names_but_flags(const HDB_CMP_ACTION_PT_INSTANCE& cap, const std::string& path)
    {
        const std::optional<HDB_CMP_ACTION_PT_INSTANCE::READ_FROM>& read = cap.m_names_read_from;
        if (!read)
            return false;
        const std::optional<std::string> read_file = HDB_CMP_ACTION_PT_INSTANCE::path_to_file(read, read->path);
        const std::optional<FIO_FILE_IDENTITY> identity = FIO_FILE_SYSTEM::get_identity(path);
        if (!read_file || !identity || identity->size != read->identity.size)
            return false;
        const PDB_CONTENTS file = pdb_read_contents(path, k_hierarchy_segment);
        const PDB_CONTENTS names = pdb_read_contents(*read_file, k_hierarchy_segment);
        bool is_alike = false;
        try {
            is_alike = differ_in_flags_alone(cap, names.view(), file.view());
        } catch (const cereal::Exception&) {
        } catch (const std::length_error&) {
        }
        if (!is_alike || FIO_FILE_SYSTEM::get_identity(path) != identity ||
            FIO_FILE_SYSTEM::get_identity(*read_file) != read->identity)
            return false;
        hdb_note_names_alike_but_flags(read->identity, *identity);
        return true;
    }

    /// Where the action point's file goes on after the netlist's stamp: the envelope and the names of the revision
    /// and the root, as write() puts them, lie in front of it.
    static std::size_t body_offset(const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        PDB_SEGMENT_WRITER front;
        write_front(front, cap, PDB_STAMP{});
        return k_pdb_envelope_bytes + front.bytes().size();
    }

private:
    /// The names of the revision and of the root, and the netlist's stamp.
    static void write_front(PDB_SEGMENT_WRITER& out, const HDB_CMP_ACTION_PT_INSTANCE& cap, const PDB_STAMP& netlist)
    {
        out(cap.get_name());
        save_text(out, cap.get_rooted_at()->get_unit_name());
        out(netlist.size, netlist.checksum);
    }

    /// What lies in front of the body: the names of the revision and of the root, and the netlist's stamp.
    struct FRONT {
        std::string revision;
        std::string root;
        PDB_STAMP netlist;
    };

    /// Whether the contents of a file hold those of the file that `cap`'s names were read from, `names`, up to the end
    /// of the names but for the netlist's stamp and the names' flag words, and go on with what a read takes: the
    /// dependencies, digests, assignments and fields of the action point may differ, as a fit's settings make them.
    /// The records of the names are found in `names`, where the entities in front of them are as `cap` writes them;
    /// the other file has its records at the same places where the bytes between their flag words are the same.
    static bool differ_in_flags_alone(const HDB_CMP_ACTION_PT_INSTANCE& cap, std::string_view names,
                                      std::string_view other)
    {
        constexpr std::size_t k_stamp_bytes = sizeof(PDB_STAMP::size) + sizeof(PDB_STAMP::checksum);
        const std::size_t body = body_offset(cap) - k_pdb_envelope_bytes;
        PDB_SEGMENT_WRITER entities;
        write_entities(entities, cap);
        const std::size_t names_at = body + entities.bytes().size();
        if (names.size() != other.size() || names_at > names.size())
            return false;
        const auto is_same = [&](std::size_t from, std::size_t to) {
            return names.substr(from, to - from) == other.substr(from, to - from);
        };
        if (!is_same(0, body - k_stamp_bytes))
            return false;
        PDB_SEGMENT_READER in(names.substr(names_at));
        const auto position = [&] { return names.size() - in.get_bytes_left(); };
        std::size_t same_from = body;
        take<HDB_NAME_ID>(in);
        HDB_INSTANCE_NAME::RARE_FIELDS rare;
        for (auto count = take<COUNT>(in); count > 0; --count) {
            HDB_NAME_ID id = HDB_NO_NAME_ID;
            HDB_NAME_ID parent_id = HDB_NO_NAME_ID;
            in.load_fixed(id, parent_id);
            in.load_text();
            in.load_text();
            const std::size_t flags_at = position();
            if (!is_same(same_from, flags_at))
                return false;
            read_name_tail(in, rare);
            same_from = flags_at + k_flag_word_bytes;
        }
        const std::size_t names_end = position();
        if (!is_same(same_from, names_end))
            return false;
        PDB_SEGMENT_READER rest(other.substr(names_end));
        takes_what_follows_names(rest, cap);
        return rest.is_at_end();
    }

    /// Takes what follows the names of a file as a read does, with its checks, but keeps none of it. The entities of
    /// the file are those of `cap`.
    static void takes_what_follows_names(PDB_SEGMENT_READER& in, const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        HDB_FILE_DEPENDENCIES::DEPENDENTS dependents;
        read_dependencies(in, cap, dependents);
        read_dependencies(in, cap, dependents);
        HDB_CMP_ACTION_PT_INSTANCE::PARTITION_MD5 digests;
        for ([[maybe_unused]] const auto& kept : cap.m_partition_md5)
            in(digests);
        for ([[maybe_unused]] const HDB_SECTION* section : cap.get_all_sections())
            for (auto assignments = take<COUNT>(in); assignments > 0; --assignments)
                read_assignment(in);
        read_own_fields(in);
    }

    // As write_names() saves HDB_INSTANCE_NAME_FLAG::get_word().
    static constexpr std::size_t k_flag_word_bytes = sizeof(std::uint32_t);

    /// What follows the texts of a name's record: its flag word, which this answers, and the rarer fields.
    static std::uint32_t read_name_tail(PDB_SEGMENT_READER& in, HDB_INSTANCE_NAME::RARE_FIELDS& rare)
    {
        std::uint32_t flags = 0;
        in.load_fixed(flags, rare.synthesis_source_id, rare.group_id, rare.alternate_id, rare.last_suffix_number);
        return flags;
    }

    static FRONT read_front(PDB_SEGMENT_READER& in)
    {
        FRONT front{take<std::string>(in), take<std::string>(in), {}};
        in(front.netlist.size, front.netlist.checksum);
        return front;
    }

    /// The front of the file, whose envelope is checked; none where the front cannot be read, which a read of the
    /// whole file then reports.
    static std::optional<FRONT> read_front(const std::string& path)
    {
        const PDB_CONTENTS contents = pdb_read_contents(path, k_hierarchy_segment);
        try {
            PDB_SEGMENT_READER in(contents.view());
            return read_front(in);
        } catch (const cereal::Exception&) {
            return std::nullopt;
        } catch (const std::length_error&) {
            return std::nullopt;
        }
    }

    /// What follows the netlist's stamp: made anew unless the last write made it and nothing has changed since.
    static std::string_view written_body(const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        if (!cap.m_written) {
            auto body = std::make_unique<PDB_SEGMENT_WRITER>();
            write_body(*body, cap);
            cap.keep_written(std::move(body));
        } else {
            check_unchanged(cap);
        }
        return cap.m_written->bytes();
    }

    // Under the address sanitizer, as the checks of every change run, the bytes are made anew and compared, so that
    // every test that writes an action point again fails where a change did not tell it.
    static void check_unchanged([[maybe_unused]] const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
#ifdef __SANITIZE_ADDRESS__
        PDB_SEGMENT_WRITER body;
        write_body(body, cap);
        INTERNAL_ASSERT_TEXT(body.bytes() == cap.m_written->bytes(), "the name tree changed without a note of it");
#endif
    }

    static void write_body(PDB_SEGMENT_WRITER& out, const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        write_entities(out, cap);
        write_names(out, cap);
        write_dependencies(out, cap.m_file_dependencies.m_dependents);
        write_dependencies(out, cap.m_file_dependencies.m_secure_dependents);
        for (const auto& digests : cap.m_partition_md5)
            out(digests);
        for (const HDB_SECTION* section : cap.get_all_sections())
            write_assignments(out, *section);
        write_own_fields(out, cap);
    }

    /// The fields of the action point itself, which end its file.
    struct OWN_FIELDS {
        std::uint32_t compile_status = 0;
        HDB_SMART_ACTION_ENUM smart_action = HDB_SMART_ACTION_SYNTHESIZE;
        int next_sequence_number = 0;
        std::string device;
        bool has_short_name_db = false;
    };

    static void write_own_fields(PDB_SEGMENT_WRITER& out, const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        out(cap.m_compile_status, cap.m_smart_action, cap.m_next_sequence_number, cap.m_chip->get_device()->get_name(),
            cap.m_chip->has_short_name_db());
    }

    static OWN_FIELDS read_own_fields(PDB_SEGMENT_READER& in)
    {
        OWN_FIELDS fields;
        in(fields.compile_status, fields.smart_action, fields.next_sequence_number, fields.device,
           fields.has_short_name_db);
        return fields;
    }

    static void read_contents(PDB_SEGMENT_READER& in, HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        hdb_tell_naming_watchers(cap);
        read_entities(in, cap);
        read_names(in, cap);
        read_dependencies(in, cap, cap.m_file_dependencies.m_dependents);
        read_dependencies(in, cap, cap.m_file_dependencies.m_secure_dependents);
        for (auto& digests : cap.m_partition_md5)
            in(digests);
        for (HDB_SECTION* section : cap.get_all_sections())
            read_assignments(in, *section);
        OWN_FIELDS fields = read_own_fields(in);
        cap.m_compile_status = fields.compile_status;
        cap.m_smart_action = fields.smart_action;
        cap.m_next_sequence_number = fields.next_sequence_number;
        cap.m_chip->get_device()->set_name(std::move(fields.device));
        cap.m_chip->set_has_short_name_db(fields.has_short_name_db);

        cap.m_assignments_bound = cap.m_next_sequence_number;
        cap.m_names_bound = cap.get_next_iname_id();
        cap.note_settings_change();
    }

    using COUNT = std::uint32_t;

    template <typename T>
    static T take(PDB_SEGMENT_READER& in)
    {
        T value{};
        in(value);
        return value;
    }

    static COUNT count_of(const auto& container)
    {
        return static_cast<COUNT>(container.size());
    }

    static std::string name_of(const auto* object)
    {
        return object ? object->get_name() : std::string();
    }

    /// As a string is written: its count and then its bytes.
    static void save_text(PDB_SEGMENT_WRITER& out, std::string_view text)
    {
        out.save_fixed(std::uint64_t{text.size()});
        out.saveBinary(text.data(), text.size());
    }

    static HDB_NAME_ID id_of(const HDB_INSTANCE_NAME* name)
    {
        return name ? name->get_id() : HDB_NO_NAME_ID;
    }

    static void write_entities(PDB_SEGMENT_WRITER& out, const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        out(count_of(cap.m_source_files));
        for (const auto& [name, file] : cap.m_source_files)
            out(name, file->m_flags, file->m_type, file->m_user_type, file->m_time_stamp, file->m_md5_digest);
        out(count_of(cap.m_source_components));
        for (const auto& [name, component] : cap.m_source_components) {
            out(name, name_of(component->get_file()), count_of(component->get_sections()));
            for (const HDB_SECTION* section : component->get_sections())
                out(section->get_type(), section->get_name());
        }
    }

    static void read_entities(PDB_SEGMENT_READER& in, HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        for (auto files = take<COUNT>(in); files > 0; --files) {
            HDB_SOURCE_FILE* file = cap.create_source_file(take<std::string>(in));
            in(file->m_flags, file->m_type, file->m_user_type, file->m_time_stamp, file->m_md5_digest);
        }
        for (auto components = take<COUNT>(in); components > 0; --components) {
            HDB_SOURCE_COMPONENT* component = cap.create_source_component(take<std::string>(in));
            component->set_file(cap.find_source_file(take<std::string>(in)));
            for (auto sections = take<COUNT>(in); sections > 0; --sections) {
                const auto type = take<ACF_SECTION_TYPE_ENUM>(in);
                component->create_section(type, take<std::string>(in));
            }
        }
    }

    /// Parents come before their children, so that every name is linked as it is read.
    static void write_names(PDB_SEGMENT_WRITER& out, const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        const std::vector<const HDB_INSTANCE_NAME*> names = names_from_root(cap);
        out(cap.get_next_iname_id(), count_of(names));
        // As the reader takes them: the fields of a fixed size are copied in place rather than through cereal, those
        // in front of each text with its length as one record.
        for (const HDB_INSTANCE_NAME* name : names) {
            const HDB_INSTANCE_NAME::RARE& rare = name->rare_or_none();
            const std::string_view unit_name = name->get_unit_name();
            const std::string_view source =
                rare.source_component ? std::string_view(rare.source_component->get_name()) : std::string_view();
            out.save_fixed(name->m_id, id_of(name->m_parent), std::uint64_t{unit_name.size()});
            out.saveBinary(unit_name.data(), unit_name.size());
            out.save_fixed(std::uint64_t{source.size()});
            out.saveBinary(source.data(), source.size());
            out.save_fixed(name->m_flags.get_word(), rare.synthesis_source_id, rare.group_id, rare.alternate_id,
                           rare.last_suffix_number);
        }
    }

    /// Every name, a parent before its children, level by level. Only a name with the rarer fields can have children,
    /// so the many names of atoms and signals are passed over without asking for their children.
    static std::vector<const HDB_INSTANCE_NAME*> names_from_root(const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        std::vector<const HDB_INSTANCE_NAME*> names = {cap.get_rooted_at()};
        names.reserve(cap.m_names.size());
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i]->children())
                names.insert(names.end(), names[i]->begin_child(), names[i]->end_child());
        return names;
    }

    static void read_names(PDB_SEGMENT_READER& in, HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        // A read over the names that the action point has may move them, or give an id a name again.
        cap.stamp_tree_change();
        const auto next_id = take<HDB_NAME_ID>(in);
        pdb_require(next_id > HDB_CMP_ACTION_PT_INSTANCE::k_root_id, "the root name is missing");
        cap.m_names.resize(std::max(next_id, cap.get_next_iname_id()));
        // The names of one part of the design come one after the other and mostly share their source, which is then
        // looked up once for all of them.
        std::string_view source_name;
        HDB_SOURCE_COMPONENT* source = cap.find_source_component(source_name);
        // A design has about as many names as atoms, so the fields are read in place rather than through cereal.
        for (auto names = take<COUNT>(in); names > 0; --names) {
            HDB_NAME_ID id = HDB_NO_NAME_ID;
            HDB_NAME_ID parent_id = HDB_NO_NAME_ID;
            in.load_fixed(id, parent_id);
            HDB_INSTANCE_NAME* parent = cap.get_instance_name(parent_id);
            const std::string_view unit_name = in.load_text();
            if (id != HDB_CMP_ACTION_PT_INSTANCE::k_root_id) {
                pdb_require(parent && id != HDB_NO_NAME_ID && id < next_id, "the names do not form a tree");
                if (!cap.m_names[id]) {
                    cap.m_names[id].reset(new HDB_INSTANCE_NAME(&cap, id, unit_name));
                    cap.m_names[id]->attach_to(parent);
                } else if (cap.m_names[id]->m_parent != parent) {
                    pdb_require(parent->insert_child(cap.m_names[id].get()), "the names do not form a tree");
                }
            }
            HDB_INSTANCE_NAME& name = *cap.m_names[id];
            if (const std::string_view name_of_source = in.load_text(); name_of_source != source_name) {
                source_name = name_of_source;
                source = cap.find_source_component(source_name);
            }
            HDB_INSTANCE_NAME::RARE_FIELDS rare;
            rare.source_component = source;
            name.m_flags = read_name_tail(in, rare);
            name.set_rare(rare);
        }
    }

    // By the files' names, so that equal dependencies give equal bytes.
    static void write_dependencies(PDB_SEGMENT_WRITER& out, const HDB_FILE_DEPENDENCIES::DEPENDENTS& dependents)
    {
        out(count_of(dependents));
        for (const auto& [name, files] : dependents) {
            std::vector<std::string> file_names;
            for (const HDB_SOURCE_FILE* file : files)
                file_names.push_back(file->get_name());
            std::ranges::sort(file_names);
            out(name, file_names);
        }
    }

    static void read_dependencies(PDB_SEGMENT_READER& in, const HDB_CMP_ACTION_PT_INSTANCE& cap,
                                  HDB_FILE_DEPENDENCIES::DEPENDENTS& dependents)
    {
        dependents.clear();
        for (auto entries = take<COUNT>(in); entries > 0; --entries) {
            const auto name = take<HDB_NAME_ID>(in);
            for (const std::string& file_name : take<std::vector<std::string>>(in)) {
                HDB_SOURCE_FILE* file = cap.find_source_file(file_name);
                pdb_require(file != nullptr, "a dependency names a file that it does not list");
                dependents[name].insert(file);
            }
        }
    }

    static void write_assignments(PDB_SEGMENT_WRITER& out, const HDB_SECTION& section)
    {
        out(count_of(section.m_assignments));
        for (const std::unique_ptr<HDB_ASSIGNMENT>& assignment : section.m_assignments) {
            const ACF_ASSIGNMENT& setting = assignment->m_setting;
            out(setting.variable, setting.value, setting.target, setting.source, setting.section,
                assignment->m_sequence_number, assignment->m_flags, assignment->m_binds_by_path,
                count_of(assignment->m_options));
            for (const std::unique_ptr<HDB_OPTION>& option : assignment->m_options)
                out(id_of(option->cast_target_to_iname()), id_of(option->cast_source_to_iname()));
        }
    }

    /// An assignment as write_assignments() puts it, with the name ids of its options' targets and sources.
    struct ASSIGNMENT_RECORD {
        ACF_ASSIGNMENT setting;
        int sequence_number = 0;
        std::uint32_t flags = 0;
        bool binds_by_path = false;
        std::vector<std::pair<HDB_NAME_ID, HDB_NAME_ID>> options;
    };

    static ASSIGNMENT_RECORD read_assignment(PDB_SEGMENT_READER& in)
    {
        ASSIGNMENT_RECORD record;
        ACF_ASSIGNMENT& setting = record.setting;
        in(setting.variable, setting.value, setting.target, setting.source, setting.section);
        pdb_require(std::ranges::binary_search(acf_get_variables(), setting.variable), "an assignment is unknown");
        in(record.sequence_number, record.flags, record.binds_by_path);
        for (auto options = take<COUNT>(in); options > 0; --options) {
            const auto target = take<HDB_NAME_ID>(in);
            record.options.emplace_back(target, take<HDB_NAME_ID>(in));
        }
        return record;
    }

    static void read_assignments(PDB_SEGMENT_READER& in, HDB_SECTION& section)
    {
        const HDB_CMP_ACTION_PT_INSTANCE& cap = *section.get_cap_inst();
        section.m_assignments.clear();
        for (auto assignments = take<COUNT>(in); assignments > 0; --assignments) {
            ASSIGNMENT_RECORD record = read_assignment(in);
            HDB_ASSIGNMENT& assignment = *section.m_assignments.emplace_back(
                new HDB_ASSIGNMENT(&section, std::move(record.setting), record.sequence_number));
            assignment.m_flags = record.flags;
            assignment.m_binds_by_path = record.binds_by_path;
            assignment.m_options.clear();
            for (const auto& [target_id, source_id] : record.options) {
                HDB_OPTION_INTERFACE* target = cap.get_instance_name(target_id);
                assignment.add_option(target ? target : &section, cap.get_instance_name(source_id));
            }
        }
    }
};

namespace {

// The files whose name trees the process has found free of repeated children, by identity, as the persistence layer
// keeps the files that it found of their checksum. The fitter reads the synthesis's tree and the split reads it again,
// and the previous synthesis's file, which a rapid recompile reads, differs from it only in the netlist's stamp where
// no name changed: a tree of the same bytes after the stamp and the same names in front is the same tree, which has
// the same children. A file is kept only once it has settled, so that a write in place since shows in its identity.
class DISTINCT_TREE_FILES {
public:
    static DISTINCT_TREE_FILES& get()
    {
        static DISTINCT_TREE_FILES s_files;
        return s_files;
    }

    /// Whether the file that `cap` was read from, of `identity` before the read, is one of those kept, holds the
    /// names of one of them but for their flags, which tell no two children apart, or holds the same tree as one of
    /// them that is still in place.
    bool holds_kept_tree(const std::string& path, const FIO_FILE_IDENTITY& identity,
                         const HDB_CMP_ACTION_PT_INSTANCE& cap) const
    {
        std::vector<KEPT> alike;
        {
            const std::lock_guard lock(m_mutex);
            if (m_files.contains(identity))
                return true;
            for (const auto& [kept_identity, file] : m_files)
                if (hdb_are_names_alike_but_flags(identity, kept_identity))
                    return true;
            for (const auto& [kept_identity, file] : m_files)
                if (kept_identity.size == identity.size && file.revision == cap.get_name() &&
                    file.root == cap.get_rooted_at()->get_unit_name())
                    alike.push_back({kept_identity, file.path});
        }
        const std::size_t body = HDB_ARCHIVER::body_offset(cap);
        return std::ranges::any_of(alike, [&](const KEPT& kept) {
            return FIO_FILE_SYSTEM::get_identity(kept.path) == kept.identity &&
                   pdb_have_same_bytes(path, kept.path, body) && FIO_FILE_SYSTEM::get_identity(path) == identity;
        });
    }

    void add(const std::string& path, const FIO_FILE_IDENTITY& identity, const HDB_CMP_ACTION_PT_INSTANCE& cap)
    {
        if (!FIO_FILE_SYSTEM::is_settled(identity))
            return;
        const std::lock_guard lock(m_mutex);
        m_files.insert_or_assign(identity,
                                 FILE{path, cap.get_name(), std::string(cap.get_rooted_at()->get_unit_name())});
    }

private:
    struct FILE {
        std::string path;
        std::string revision;
        std::string root; // the root name's unit name
    };
    struct KEPT {
        FIO_FILE_IDENTITY identity;
        std::string path;
    };

    mutable std::mutex m_mutex;
    std::map<FIO_FILE_IDENTITY, FILE> m_files;
};

} // namespace

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> HDB_CMP_ACTION_PT_INSTANCE::read_pdb(const std::string& path)
{
    PDB_STAMP netlist;
    return read_pdb_and_netlist_stamp(path, netlist);
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
HDB_CMP_ACTION_PT_INSTANCE::read_pdb_and_netlist_stamp(const std::string& path, PDB_STAMP& netlist)
{
    // The file is known to be the one read where it is the same file before and after.
    const std::optional<FIO_FILE_IDENTITY> identity = FIO_FILE_SYSTEM::get_identity(path);
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap;
    DISTINCT_TREE_FILES& distinct = DISTINCT_TREE_FILES::get();
    pdb_read_segment(path, k_hierarchy_segment, [&](PDB_SEGMENT_READER& in) {
        cap = HDB_ARCHIVER::read(in, netlist);
        if (!identity || !distinct.holds_kept_tree(path, *identity, *cap))
            HDB_ARCHIVER::require_distinct_siblings(*cap);
    });
    if (identity && FIO_FILE_SYSTEM::get_identity(path) == identity) {
        cap->keep_read_from({path, *identity, netlist});
        distinct.add(path, *identity, *cap);
    }
    return cap;
}

std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>
HDB_CMP_ACTION_PT_INSTANCE::read_pdb_or_take(const std::string& path, PDB_STAMP& netlist,
                                             std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& alike)
{
    if (alike)
        if (const std::optional<PDB_STAMP> stamp = HDB_ARCHIVER::stamp_where_held(*alike, path)) {
            netlist = *stamp;
            return std::move(alike);
        }
    return read_pdb_and_netlist_stamp(path, netlist);
}

bool HDB_CMP_ACTION_PT_INSTANCE::holds_pdb(const std::string& path) const
{
    try {
        return HDB_ARCHIVER::stamp_where_held(*this, path).has_value();
    } catch (const PDB_DATABASE_EXCEPTION&) {
        return false;
    }
}

bool HDB_CMP_ACTION_PT_INSTANCE::holds_names_but_flags_of(const std::string& path) const
{
    return HDB_ARCHIVER::holds_names_but_flags(*this, path);
}

// The envelope and the stamp differ between files of the same body, and the names in front of the stamp are the
// action points' own, which a read leaves as the file has them.
bool HDB_CMP_ACTION_PT_INSTANCE::holds_same_names_as(const HDB_CMP_ACTION_PT_INSTANCE& other, const std::string& path,
                                                     const std::string& other_path) const
{
    return &other == this || were_read_alike(m_read_from, other, other.m_read_from, path, other_path);
}

bool HDB_CMP_ACTION_PT_INSTANCE::holds_names_of(const HDB_CMP_ACTION_PT_INSTANCE& other, const std::string& path,
                                                const std::string& other_path) const
{
    return &other == this || were_read_alike(m_names_read_from, other, other.m_names_read_from, path, other_path);
}

bool HDB_CMP_ACTION_PT_INSTANCE::were_read_alike(const std::optional<READ_FROM>& read,
                                                 const HDB_CMP_ACTION_PT_INSTANCE& other,
                                                 const std::optional<READ_FROM>& other_read, const std::string& path,
                                                 const std::string& other_path) const
{
    const std::optional<std::string> file = path_to_file(read, path);
    const std::optional<std::string> other_file = path_to_file(other_read, other_path);
    if (!file || !other_file)
        return false;
    if (read->identity == other_read->identity)
        return true;
    return read->identity.size == other_read->identity.size && get_name() == other.get_name() &&
           get_rooted_at()->get_unit_name() == other.get_rooted_at()->get_unit_name() &&
           pdb_have_same_bytes(*file, *other_file, HDB_ARCHIVER::body_offset(*this));
}

void HDB_CMP_ACTION_PT_INSTANCE::restore_from_pdb(const std::string& path)
{
    pdb_read_segment(path, k_hierarchy_segment, [this](PDB_SEGMENT_READER& in) { HDB_ARCHIVER::restore(in, *this); });
}

void HDB_CMP_ACTION_PT_INSTANCE::write_pdb(const std::string& path, const PDB_STAMP& netlist) const
{
    if (!shares_read_file(path, netlist))
        write_pdb_uncommitted(path, netlist).commit();
}

bool HDB_CMP_ACTION_PT_INSTANCE::holds_pdb_as_written(const std::string& path, const PDB_STAMP& netlist) const
{
    return HDB_ARCHIVER::holds_as_written(*this, path, netlist);
}

PDB_WRITTEN_SEGMENT HDB_CMP_ACTION_PT_INSTANCE::write_pdb_uncommitted(const std::string& path,
                                                                      const PDB_STAMP& netlist) const
{
    return pdb_write_segment_uncommitted(path, k_hierarchy_segment,
                                         [&](PDB_SEGMENT_WRITER& out) { HDB_ARCHIVER::write(out, *this, netlist); });
}
