// The checksum of a database's contents, CRC-32 as zlib computes it.
#pragma once

#include <cstdint>
#include <string_view>

std::uint32_t pdb_checksum(std::string_view bytes);
