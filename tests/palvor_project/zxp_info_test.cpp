#include "platform/base/file_system.h"
#include "platform/project/idu_zxp_info.h"
#include "support/base/test_support.h"

TEST(ZxpInfo, EntriesAndLevelComeBackInTheirOrder)
{
    const TEMP_FOLDER folder;
    IDU_ZXP_INFO info;
    info.push_back_entry("ENTITY", "counter");
    info.push_back_entry("DEVICE", "SR6KQ100C6");
    info.push_back_entry("ENTITY", "second = value");
    info.set_preservation_level(IDU_PRESERVE_ROUTING);
    ASSERT_TRUE(info.save_to_file(FIO_PATH("top.map.zxp_info")));

    IDU_ZXP_INFO loaded;
    ASSERT_TRUE(loaded.load_from_file(FIO_PATH("top.map.zxp_info")));
    EXPECT_EQ(loaded.get_entries(), info.get_entries());
    EXPECT_EQ(loaded.get_preservation_level(), IDU_PRESERVE_ROUTING);
    EXPECT_EQ(*loaded.find_entry("ENTITY"), "counter");
    EXPECT_EQ(loaded.find_entry("REVISION"), nullptr);

    ASSERT_TRUE(fio_write_file("other.txt", "ENTITY=counter\n"));
    EXPECT_FALSE(loaded.load_from_file(FIO_PATH("other.txt")));
    EXPECT_FALSE(loaded.load_from_file(FIO_PATH("missing.zxp_info")));
    EXPECT_EQ(loaded.get_entries(), info.get_entries());
}
