// The checksum of a database's contents, CRC-32 as zlib computes it.
#pragma once

#include <cstdint>
#include <string_view>

std::uint32_t pdb_checksum(std::string_view bytes);
/// The checksum of two runs of bytes one after the other, from the checksum of each and the size of the second.
std::uint32_t pdb_checksum_of_both(std::uint32_t first, std::uint32_t second, std::uint64_t second_size);
