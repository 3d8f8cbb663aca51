/*
 * Stores named logs of relations, writes them out as tab-separated lines and cuts a log down to
 * one part of the design. The manager owns the databases in a map and hands out plain pointers
 * into it. Loading goes through the same creation step as a new database, and tearing adds the
 * shortened relations to a database that the caller supplies.
 */
#include "platform/project/kpt_keypoints_db.h"

#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/text.h"

#include <optional>
#include <span>

namespace {

constexpr const char* k_header = "palvor keypoints 1";
constexpr const char* k_separators = "separators";

/// The name below the hierarchy, relative to it; nothing for a name elsewhere.
std::optional<std::string> below(const std::string& name, const std::string& hierarchy)
{
    // The character after the prefix must be '|', so that a longer sibling does not match. With
    // hierarchy "top|u1", the name "top|u1|r" gives "r", while "top|u10|r" and "top|u1" itself
    // give nothing.
    if (name.size() <= hierarchy.size() || !name.starts_with(hierarchy) || name[hierarchy.size()] != '|')
        return std::nullopt;
    return name.substr(hierarchy.size() + 1);
}

} // namespace

bool KPT_KEYPOINTS_DB::tear(KPT_KEYPOINTS_DB* part, const std::string& reference_hierarchy,
                            const std::string& transformed_hierarchy) const
{
    if (reference_hierarchy.empty() || transformed_hierarchy.empty())
        return false;
    // The reference hierarchy is tried first, which matters when one contains the other: with "a"
    // as reference and "a|b" as transformed, "a|b|r" becomes "b|r", not "r".
    const auto relative = [&](const std::string& name) {
        std::optional<std::string> found = below(name, reference_hierarchy);
        return found ? found : below(name, transformed_hierarchy);
    };
    for (const RELATION& relation : m_relations) {
        // The size test comes first because relation[1] is read in the same condition.
        if (relation.size() < 2 || relation.front() == k_separators || !relative(relation[1]))
            continue;
        RELATION torn = {relation.front()};
        // Only the first name decides whether the relation is taken. A later name outside both
        // hierarchies stays whole.
        for (const std::string& name : std::span(relation).subspan(1))
            torn.push_back(relative(name).value_or(name));
        part->add(std::move(torn));
    }
    return true;
}

KPT_KEYPOINTS_MANAGER* KPT_KEYPOINTS_MANAGER::get_instance()
{
    static KPT_KEYPOINTS_MANAGER s_instance;
    return &s_instance;
}

KPT_KEYPOINTS_DB* KPT_KEYPOINTS_MANAGER::create_keypoints_db(const std::string& name)
{
    // An existing entry is assigned in place, so a pointer obtained earlier under this name stays
    // valid but now sees an empty database. Pointers to other databases are not disturbed.
    return &m_databases.insert_or_assign(name, KPT_KEYPOINTS_DB(name)).first->second;
}

KPT_KEYPOINTS_DB* KPT_KEYPOINTS_MANAGER::load_keypoints_db(const std::string& path, const std::string& name)
{
    const std::vector<std::string> lines = gen_split(fio_read_file(path).value_or(""), "\n");
    // A file that can't be read was turned into empty text above and ends here too, before a
    // database of that name is replaced.
    if (lines.empty() || lines.front() != k_header)
        return nullptr;
    KPT_KEYPOINTS_DB* database = create_keypoints_db(name);
    // Empty words are kept because a word's meaning depends on its position: "register", an empty
    // name and "b" must stay three words.
    for (const std::string& line : std::span(lines).subspan(1))
        database->add(gen_split(line, "\t", GEN_EMPTY_TOKENS::KEEP));
    return database;
}

KPT_KEYPOINTS_DB* KPT_KEYPOINTS_MANAGER::get_keypoints_db(const std::string& name)
{
    const auto found = m_databases.find(name);
    return found == m_databases.end() ? nullptr : &found->second;
}

bool KPT_KEYPOINTS_MANAGER::save_keypoints_db(const std::string& name, const std::string& path)
{
    const KPT_KEYPOINTS_DB* database = get_keypoints_db(name);
    if (!database)
        return false;
    std::string text = fmt::format("{}\n", k_header);
    for (const KPT_KEYPOINTS_DB::RELATION& relation : database->get_relations())
        text += fmt::format("{}\n", fmt::join(relation, "\t"));
    const std::string directory = FIO_PATH(path).full_directory();
    return (directory.empty() || FIO_FILE_SYSTEM::mkdir(directory)) && fio_write_file(path, text);
}
