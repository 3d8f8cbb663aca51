#pragma once

#include <memory>
#include <string>

class CDB_ATOM_NODE;
class FITCC_CL_UTILITY_IMPL;
class FITCC_ENV;

// Says what a compile has to do with the Castline structured ASIC and its FPGA prototypes: the kind of part, how the
// compile starts, the global clocks and MAC cluster regions of the prototype, and the prototype's region file.
class FITCC_CL_UTILITY {
public:
    explicit FITCC_CL_UTILITY(FITCC_ENV* env);
    ~FITCC_CL_UTILITY();
    FITCC_CL_UTILITY(const FITCC_CL_UTILITY&) = delete;
    FITCC_CL_UTILITY& operator=(const FITCC_CL_UTILITY&) = delete;

    bool is_castline_prototype_compilation() const;
    // The two ways in which a compile for a Castline part starts.
    bool is_castline_from_migrated_netlist() const;
    bool is_castline_from_vzm() const;
    bool read_castline_prototype_information();
    bool gclk_file_exists() const;
    bool macr_file_exists() const;
    int num_gclks_used() const;
    int num_mac_regions() const;
    // -1 for a clock without a global clock.
    int find_gclk_index(const std::string& clock_name) const;
    // Empty for an atom in no region.
    std::string get_mac_cluster_region(const CDB_ATOM_NODE* mac_atom) const;
    std::string get_mac_cluster_region(const std::string& mac_atom_name) const;

    FITCC_CL_UTILITY_IMPL* get_impl() const { return m_impl.get(); }

private:
    std::unique_ptr<FITCC_CL_UTILITY_IMPL> m_impl;
};
