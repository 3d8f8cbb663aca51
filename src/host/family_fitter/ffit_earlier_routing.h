// The routing that the partitions of a design bring from their last fits, merged into the earlier routing that the
// fitter reads, and the routing that a fit of the revision stores for the next one.
#pragma once

#include "host/family_fitter/ffit_shared_partition_files.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class BPM_BOUNDARY_PORT_MANAGER;
class CMP_FACADE;
class IDU_PARTITION;
class PDB_CHECK_AHEAD;
class RCF_INTERFACE_WRAPPER;

// The routing that a fit of the revision stores for the next one.
std::string ffit_fitted_routing_base_name(const CMP_FACADE& facade);

// The routing that the partitions bring from their last fits, each file merged once. Where the files differ, as when
// partitions come from personas or archives of other compiles, a net keeps the routing that its own partition's file
// gives it, which is the fit that placed its source; the other files fill in the nets that no partition of theirs
// drives, in the order in which they came.
class FFIT_EARLIER_ROUTING {
public:
    FFIT_EARLIER_ROUTING(const CMP_FACADE& facade, const BPM_BOUNDARY_PORT_MANAGER& partitions);
    ~FFIT_EARLIER_ROUTING();
    FFIT_EARLIER_ROUTING(const FFIT_EARLIER_ROUTING&) = delete;
    FFIT_EARLIER_ROUTING& operator=(const FFIT_EARLIER_ROUTING&) = delete;

    // The routing that the stage of the partition kept joins the earlier routing. It is read when it is written; the
    // routing of the last fit, which the partitions of a recompile bring alone, is checked meanwhile.
    void take(const IDU_PARTITION& stored, const char* stage, int partition);

    // False, and the user is told, when a file cannot be read or the earlier routing not written.
    bool write(const CMP_FACADE& facade) const;

private:
    // Whether the file is the routing that the revision's last fit stored, and the fitter reads a database: the merge
    // of that file alone would write it as it stands, for the store collects each net once.
    bool is_shared_as_it_stands(const std::string& file) const;
    // Whether the partitions bring one file, and it is shared as it stands.
    bool is_last_fit_routing() const;
    // The earlier routing as a second name of the file, once the file is found sound; its nets are read by the fitter.
    bool share_checked(const std::string& from_base_name, const std::string& to_base_name) const;
    // Each file's nets are taken, not copied, once no partition's filter reads the file again.
    std::unique_ptr<RCF_INTERFACE_WRAPPER>
    constraints(const std::vector<std::unique_ptr<RCF_INTERFACE_WRAPPER>>& files) const;

    struct TAKEN {
        int partition;
        std::size_t file;
    };

    const BPM_BOUNDARY_PORT_MANAGER& m_partitions;
    std::vector<std::string> m_base_names;              // of each file taken, in the order in which they came
    FFIT_SHARED_PARTITION_FILES<std::size_t> m_file_of; // its index in m_base_names
    std::vector<TAKEN> m_taken;
    std::string m_last_fit_file;                    // the routing that the revision's last fit stored
    std::unique_ptr<PDB_CHECK_AHEAD> m_check_ahead; // of the first file taken, where it is that routing
};
