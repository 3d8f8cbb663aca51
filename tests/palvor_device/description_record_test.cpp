#include "platform/base/file_system.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "support/base/test_support.h"

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

constexpr const char* k_descriptions[] = {"galtor.json", "halvern_v.json", "obrel_v.json", "pendrow_v.json",
                                          "sorrel.json"};

// What the catalogue lists of every family, die and part, as text.
std::string list_catalog()
{
    const DEV_CATALOG& catalog = DEV_CATALOG::get();
    std::string text;
    for (const auto& [family, record] : catalog.get_families()) {
        fmt::format_to(std::back_inserter(text), "family {} {}:", +family, record.traits.size());
        for (const auto& [enumeration, texts] : record.enumeration_texts)
            for (const auto& [value, name] : texts)
                fmt::format_to(std::back_inserter(text), " {}={}:{}", enumeration, value, name);
        text += '\n';
    }
    for (const auto& [device, record] : catalog.get_devices())
        fmt::format_to(std::back_inserter(text), "die {} {} {} {} {} {} {} {} {}\n", +device, record.name,
                       +record.family, +record.base_device, record.traits.size(), record.lcell_count, record.is_soc,
                       record.memory_bits, record.dsp_element_count);
    for (const auto& [part, record] : catalog.get_parts())
        fmt::format_to(std::back_inserter(text), "part {} {} {} {} {} {} {} {} {} {} {} {}\n", +part, record.name,
                       +record.device, record.package, record.pin_count, record.io_count, +record.speed,
                       +record.temperature_grade, +record.variant, record.core_millivolts, record.traits.size(),
                       static_cast<bool>(record.make_device));
    return text;
}

// Reads the folder's descriptions anew, and answers the catalogue and the global ids of a part of a family of its own
// and of one derived from another.
std::string read_folder(const std::string& folder = ".")
{
    CAPTURED_MESSAGES messages;
    EXPECT_TRUE(DEV_CATALOG::reset().load_directory(folder));
    std::string text = list_catalog();
    for (const char* part : {"SR1K5Q64C6", "OV2KQ144C2"}) {
        EXPECT_TRUE(DMGR_UTILITY::create_device(dstr_get_dev_part_enum_by_string(part))) << part;
        text += fmt::format("{} {}\n", part, DMGR_UTILITY::get_current_device()->get_die_info()->get_num_global_ids());
    }
    EXPECT_EQ(messages.text(), "");
    return text;
}

struct DescriptionRecord : testing::Test {
    DescriptionRecord()
    {
        for (const char* name : k_descriptions)
            fs::copy_file(source_path(std::string("data/devices/") + name), name);
    }
    ~DescriptionRecord() override { DEV_CATALOG::forget(); }

    TEMP_FOLDER folder;
};

// A record answers what reading its description answers, and stays as it is while it holds.
TEST_F(DescriptionRecord, ListsWhatTheDescriptionHoldsUntilItsTextChanges)
{
    const std::string read = read_folder();
    for (const char* name : k_descriptions)
        ASSERT_TRUE(fs::exists(std::string(name) + ".record")) << name;
    const std::string sorrel_record = read_text_file("sorrel.json.record");
    const fs::file_time_type written = fs::last_write_time("sorrel.json.record");

    EXPECT_EQ(read_folder(), read);
    EXPECT_EQ(fs::last_write_time("sorrel.json.record"), written);

    // A description that gains a fault is told of in every run, whatever its record says of the text before.
    const std::string sorrel = read_text_file("sorrel.json");
    std::string faulty = sorrel;
    faulty.replace(faulty.find(R"("core_millivolts")"), 17, R"("core_millivoltz")");
    write_text_file("sorrel.json", faulty);
    for (int run = 0; run < 2; ++run) {
        CAPTURED_MESSAGES warned;
        EXPECT_FALSE(DEV_CATALOG::reset().load_directory("."));
        EXPECT_THAT(warned.text(), HasSubstr("Can't read device description \"./sorrel.json\""));
        EXPECT_FALSE(DEV_CATALOG::get().get_part(dstr_get_dev_part_enum_by_string("SR1K5Q64C6")).make_device);
    }
    EXPECT_EQ(read_text_file("sorrel.json.record"), sorrel_record);

    // A sound change of the text is read and recorded anew.
    write_text_file("sorrel.json", " " + sorrel);
    EXPECT_EQ(read_folder(), read);
    EXPECT_NE(read_text_file("sorrel.json.record"), sorrel_record);
}

// A record that can't be trusted is ignored and written again.
TEST_F(DescriptionRecord, ThatIsDamagedOrStaleIsIgnoredAndWrittenAgain)
{
    const std::string read = read_folder();
    const std::string good = read_text_file("sorrel.json.record");
    const struct {
        const char* what;
        std::string record;
    } damages[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"a changed byte", good.substr(0, good.size() - 3) + "?" + good.substr(good.size() - 2)},
        {"of another description", read_text_file("galtor.json.record")},
        {"empty", ""},
    };
    for (const auto& [what, record] : damages) {
        write_text_file("sorrel.json.record", record);
        EXPECT_EQ(read_folder(), read) << what;
        EXPECT_EQ(read_text_file("sorrel.json.record"), good) << what;
    }
}

// What a tool killed while it wrote a record left beside the description is removed when the record is written again;
// that of a tool that still runs is kept.
TEST_F(DescriptionRecord, ThatAKilledToolLeftUnfinishedIsCleanedUp)
{
    const pid_t killed = fork();
    if (killed == 0)
        _exit(0);
    waitpid(killed, nullptr, 0);
    const std::string abandoned = fmt::format("sorrel.json.record.{}.tmp", killed);
    const std::string running = fmt::format("sorrel.json.record.{}.tmp", getppid());
    write_text_file(abandoned, "half a reco");
    write_text_file(running, "half a reco");

    read_folder();
    EXPECT_TRUE(fs::exists("sorrel.json.record"));
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(running));
}

// A record holds beside the file that it was written for alone: the descriptions of a copied folder derive from the
// bases beside them, which may have been edited since.
TEST_F(DescriptionRecord, HoldsOnlyInItsOwnPlace)
{
    read_folder();
    fs::create_directory("copy");
    for (const std::string name : k_descriptions)
        for (const std::string& file : {name, name + ".record"})
            fs::copy_file(file, "copy/" + file);
    std::string base = read_text_file("copy/halvern_v.json");
    base.replace(base.find(R"("core_millivolts": 900)"), 22, R"("core_millivolts": 1200)");
    write_text_file("copy/halvern_v.json", base);

    const std::string copied = read_folder("copy");
    for (const std::string name : k_descriptions)
        fs::remove("copy/" + name + ".record");
    EXPECT_EQ(read_folder("copy"), copied);
}

// The error of a project of the family names a file that clashes with another, whether it was read or its record was;
// that of a project of another family does not.
TEST_F(DescriptionRecord, ThatClashesWithAnotherNamesItsFamily)
{
    fs::create_directory("clash");
    fs::copy_file("sorrel.json", "clash/sorrel_copy.json");
    EXPECT_TRUE(DEV_CATALOG::reset().load_directory("clash"));
    ASSERT_TRUE(fs::exists("clash/sorrel_copy.json.record"));

    fs::copy_file("sorrel.json", "clash/a_sorrel.json");
    CAPTURED_MESSAGES warned;
    EXPECT_FALSE(DEV_CATALOG::reset().load_directory("clash"));
    EXPECT_THAT(DEV_CATALOG::get().explain_unreadable_descriptions("Sorrel"), HasSubstr("sorrel_copy.json"));
    EXPECT_EQ(DEV_CATALOG::get().explain_unreadable_descriptions("Galtor"), "");
}

// A folder whose name is not UTF-8 text keeps no records, and its descriptions are read in every run.
TEST_F(DescriptionRecord, InAFolderThatARecordCantNameIsReadEachTime)
{
    const std::string folder = "devices_\xe9";
    fs::create_directory(folder);
    for (const std::string name : k_descriptions)
        fs::copy_file(name, folder + "/" + name);
    for (int run = 0; run < 2; ++run)
        EXPECT_FALSE(read_folder(folder).empty());
    EXPECT_TRUE(FIO_FILE_SYSTEM::find_files(folder + "/*.record*").empty());
}

} // namespace
