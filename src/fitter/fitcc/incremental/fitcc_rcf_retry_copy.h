// The copy for a retry of the routing constraints that an attempt hands the engine, written on a thread of its own
// while the engine places, or routes. The engine reads the nets of the set alone, and nothing changes them until the
// router lets them go, which first waits for the copy; the placement records, which the engine does not read, go with
// the copy, which writes them after the nets.
#pragma once

#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <future>
#include <string>
#include <vector>

class FITCC_RCF_RETRY_COPY {
public:
    /// Starts writing the set's nets and the records to the database of the base name, which is removed already. Where
    /// no thread can be started, the copy is written before this returns. A copy that the caller has given the
    /// database already, as the file that the set was read from (RCF_DB_MANAGER::share_unchanged_source), is not
    /// written again: its thread only lets the records go, as a written copy's does once it has written them.
    FITCC_RCF_RETRY_COPY(std::string base_name, RCF_INTERFACE_WRAPPER& set, RCF_PLACEMENTS_LET_GO placements,
                         bool is_written_already = false);
    /// Waits for a copy that nobody waited for.
    ~FITCC_RCF_RETRY_COPY();
    FITCC_RCF_RETRY_COPY(const FITCC_RCF_RETRY_COPY&) = delete;
    FITCC_RCF_RETRY_COPY& operator=(const FITCC_RCF_RETRY_COPY&) = delete;

    /// Waits for the copy: true once it is written. A copy that cannot be written tells the user why, as a save of the
    /// set would, and gives the set its records and indexes back. Once only.
    bool finish();

private:
    // Throws what the write throws; the records go once they are written.
    void write();

    std::string m_base_name;
    RCF_INTERFACE_WRAPPER& m_set; // read alone while the copy is written
    RCF_PLACEMENTS_LET_GO m_placements;
    bool m_is_written_already;
    std::future<void> m_written;
};
