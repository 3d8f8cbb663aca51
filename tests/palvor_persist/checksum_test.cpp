#include "platform/persist/pdb_checksum.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

// The checksum is stored in every database, so it must be zlib's to the bit: for every size around the steps at which
// the bytes are summed in blocks, in lanes and one by one, and from any alignment.
TEST(Checksum, IsZlibsCrcAtEverySizeAndAlignment)
{
    std::minstd_rand random(49);
    std::string bytes(4096 + 64, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    const auto expected = [&](std::size_t offset, std::size_t size) {
        return static_cast<std::uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + offset), static_cast<z_size_t>(size)));
    };
    for (std::size_t offset = 0; offset < 16; offset += 3)
        for (std::size_t size = 0; size <= 4096; size += size < 200 ? 1 : 61)
            ASSERT_EQ(pdb_checksum(std::string_view(bytes).substr(offset, size)), expected(offset, size))
                << size << " bytes from " << offset;
}

TEST(Checksum, OfTheStandardCheckText)
{
    EXPECT_EQ(pdb_checksum("123456789"), 0xCBF43926u);
}

// Large contents are summed in parts side by side: the parts' sums, joined, are zlib's sum of the whole, whether the
// size divides into the parts or leaves a rest to the last.
TEST(Checksum, OfLargeContentsInPartsIsZlibsCrcOfTheWhole)
{
    std::minstd_rand random(7);
    std::string bytes((std::size_t{17} << 20) + 13, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    for (const std::size_t size : {std::size_t{8} << 20, (std::size_t{12} << 20) + 1, bytes.size()}) {
        const auto expected = static_cast<std::uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(size)));
        EXPECT_EQ(pdb_checksum(std::string_view(bytes).substr(0, size)), expected) << size << " bytes";
    }
}
