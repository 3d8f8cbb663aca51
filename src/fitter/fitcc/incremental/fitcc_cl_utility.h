#pragma once

class FITCC_ENV;

// Says what a compile has to do with the Castline structured ASIC and its FPGA prototypes.
class FITCC_CL_UTILITY {
public:
    explicit FITCC_CL_UTILITY(const FITCC_ENV* env);
    ~FITCC_CL_UTILITY();

    bool is_castline_prototype_compilation() const { return m_is_prototype_part; }
    // The two ways in which a compile for a Castline part starts.
    bool is_castline_from_migrated_netlist() const { return m_is_castline_part && m_is_migrated; }
    bool is_castline_from_vzm() const { return m_is_castline_part && !m_is_migrated; }

private:
    bool m_is_prototype_part;
    bool m_is_castline_part;
    bool m_is_migrated;
};
