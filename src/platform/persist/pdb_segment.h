// Writing and reading a database file through cereal. Only .cpp files include this; a header that passes the archives
// on declares them itself: `namespace cereal { class BinaryOutputArchive; class BinaryInputArchive; }`.
#pragma once

#include "platform/persist/pdb_file.h"

#include <cereal/archives/binary.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/optional.hpp>
#include <cereal/types/set.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/variant.hpp>
#include <cereal/types/vector.hpp>

#include <functional>

using PDB_SEGMENT_WRITER = cereal::BinaryOutputArchive;
using PDB_SEGMENT_READER = cereal::BinaryInputArchive;

// Both throw PDB_DATABASE_EXCEPTION. So that equal data give equal bytes, write no unordered container.
void pdb_write_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                       const std::function<void(PDB_SEGMENT_WRITER&)>& write);
void pdb_read_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                      const std::function<void(PDB_SEGMENT_READER&)>& read);

// For use while reading: contents that fail the test make the file a damaged one.
void pdb_require(bool is_sound, const char* reason);
