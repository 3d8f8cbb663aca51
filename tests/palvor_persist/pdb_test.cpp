#include "platform/persist/pdb_segment.h"
#include "support/base/test_support.h"

using testing::HasSubstr;

namespace {

constexpr PDB_SEGMENT_INFO k_names{"name list", ".names", 2};
constexpr const char* k_path = "db/top.names";

using NAMES = std::vector<std::string>;

void save(const NAMES& names, const PDB_SEGMENT_INFO& segment = k_names)
{
    pdb_write_segment(k_path, segment, [&](PDB_SEGMENT_WRITER& writer) { writer(names); });
}

NAMES load()
{
    NAMES names;
    pdb_read_segment(k_path, k_names, [&](PDB_SEGMENT_READER& reader) { reader(names); });
    return names;
}

auto is_refused_with(const std::string& reason)
{
    return testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::AllOf(HasSubstr(k_path), HasSubstr(reason)));
}

} // namespace

TEST(Database, EveryChangedOrMissingByteIsNoticed)
{
    const TEMP_FOLDER folder;
    save({"clk", "q"});
    EXPECT_EQ(load(), (NAMES{"clk", "q"}));

    const std::string sound = read_text_file(k_path);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        std::string changed = sound;
        changed[i] ^= 0x10;
        std::ofstream(k_path) << changed;
        EXPECT_THAT(load, is_refused_with("")) << "byte " << i;
        std::ofstream(k_path) << sound.substr(0, i);
        EXPECT_THAT(load, is_refused_with("truncated")) << "size " << i;
    }
}

TEST(Database, RefusesAnotherVersionKindOrLayout)
{
    const TEMP_FOLDER folder;
    EXPECT_THAT(load, is_refused_with("Can't read"));
    save({}, {k_names.kind, k_names.extension, k_names.version + 1});
    EXPECT_THAT(load, is_refused_with("a newer version"));
    save({}, {"report", k_names.extension, k_names.version});
    EXPECT_THAT(load, is_refused_with("it holds no name list"));
    pdb_write_file(k_path, k_names, "abc");
    EXPECT_THAT(load, is_refused_with("damaged"));
}
