#include "platform/persist/pdb_segment.h"

#include <sstream>

void pdb_write_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                       const std::function<void(PDB_SEGMENT_WRITER&)>& write)
{
    std::ostringstream stream;
    PDB_SEGMENT_WRITER writer(stream);
    write(writer);
    pdb_write_file(path, segment, stream.view());
}

void pdb_read_segment(const std::string& path, const PDB_SEGMENT_INFO& segment,
                      const std::function<void(PDB_SEGMENT_READER&)>& read)
{
    std::istringstream stream(pdb_read_file(path, segment));
    try {
        PDB_SEGMENT_READER reader(stream);
        read(reader);
        pdb_require(stream.peek() == std::istringstream::traits_type::eof(), "data follow its contents");
    } catch (const cereal::Exception& error) {
        pdb_throw_damaged(path, error.what());
    } catch (const std::length_error&) {
        pdb_throw_damaged(path, "it holds an impossible size");
    }
}

void pdb_require(bool is_sound, const char* reason)
{
    if (!is_sound)
        throw cereal::Exception(reason);
}
