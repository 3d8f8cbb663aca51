// The files of a revision's databases. Tests and deletions say on the debug channel what they found.
#pragma once

#include "platform/persist/dbm_info.h"

#include <cstdint>

#pragma GCC visibility push(hidden)

class FIT_SEGMENT_FILE {
public:
    FIT_SEGMENT_FILE(const std::string& revision, const char* type, DBM_SEGMENT segment)
        : m_path(dbm_get_segment_file(revision, type, segment))
    {}

    const std::string& get_path() const { return m_path; }
    bool exists() const;
    // 0 when it cannot be read.
    std::int64_t get_time() const;
    // Whether the file is gone. One that stays is an error posted.
    bool remove() const;

private:
    std::string m_path;
};

// Whether synthesis has left the partitions as black boxes, to be merged before a fit.
bool fit_black_box_data_exist(const std::string& revision);
// Gives the new fit a copy of what synthesis has logged and of its partition settings. False, with an error posted,
// when a copy cannot be written or the fitter's own file deleted.
bool fit_start_from_synthesis_files(const std::string& revision);
// False, with an error posted, when a file stays.
bool fit_delete_fitted_files(const std::string& revision);
bool fit_delete_stale_assembler_files(const std::string& revision);

#pragma GCC visibility pop
