#pragma once

class CMP_FACADE;

// The core voltage and the junction temperatures for which the design is compiled.
class CUT_OPERATING_CONDITIONS {
public:
    explicit CUT_OPERATING_CONDITIONS(const CMP_FACADE* facade) : m_facade(facade) {}

    // False, changing nothing, when none have been stored.
    bool read_operating_conditions_from_chip_entry();
    // What the project does not assign is the part's own. A value that the part does not allow is an error; with
    // `lenient` it is a warning, and the part's own is taken.
    bool read_and_verify_operating_conditions_from_acf(bool lenient);
    void store_operating_conditions_in_chip_entry() const;

    int get_nominal_core_voltage() const { return m_millivolts; }
    int get_min_junction_temperature() const { return m_min_celsius; }
    int get_max_junction_temperature() const { return m_max_celsius; }

private:
    const CMP_FACADE* m_facade;
    int m_millivolts = 0;
    int m_min_celsius = 0;
    int m_max_celsius = 85;
};
