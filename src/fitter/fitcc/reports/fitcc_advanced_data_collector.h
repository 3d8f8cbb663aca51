#pragma once

#include <memory>
#include <string>

class FITCC_ENV;
class RDB_FOLDER_OBJECT;
class RDB_TABLE_OBJECT;

enum e_FITCC_ADVANCED_DATA_COLLECTOR_PHASES : int {
    FITCC_ADC_PHASE_GENERAL = 0,
    FITCC_ADC_PHASE_PLACEMENT_PREPARATION = 1,
    FITCC_ADC_PHASE_PLACEMENT = 2,
    FITCC_ADC_PHASE_ROUTING = 3,
    FITCC_ADC_PHASE_INVALID = 4,
};

enum e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES : int {
    FITCC_ADC_INVALID = 0,
    FITCC_ADC_FIT_ATTEMPTS = 1,
    FITCC_ADC_STATUS_CODE = 2,
    FITCC_ADC_DESIRED_USER_SLACK = 3,
    FITCC_ADC_TIME = 4,
    FITCC_ADC_TIME_IN_PHYSICAL_SYNTHESIS = 5,
    FITCC_ADC_TIME_IN_DELAY_MODEL = 6,
    FITCC_ADC_TIME_IN_TIMING_ANALYSER = 7,
    FITCC_ADC_EARLY_WIRE_USE = 8,
    FITCC_ADC_MID_WIRE_USE = 9,
    FITCC_ADC_LATE_WIRE_USE = 10,
    FITCC_ADC_PEAK_REGIONAL_WIRE = 11,
    FITCC_ADC_EARLY_SLACK = 12,
    FITCC_ADC_MID_SLACK = 13,
    FITCC_ADC_LATE_SLACK = 14,
    FITCC_ADC_INTERNAL_ATOM_COUNT = 15,
    FITCC_ADC_LE_COUNT = 16,
    FITCC_ADC_LAB_COUNT = 17,
    FITCC_ADC_INPUTS_PER_LAB = 18,
    FITCC_ADC_GLOBAL_INPUTS_PER_LAB = 19,
    FITCC_ADC_OUTPUTS_PER_LAB = 20,
    FITCC_ADC_ALMS_IN_MODE = 21,
    FITCC_ADC_LES_IN_CHAINS = 22,
    FITCC_ADC_LES_IN_LONG_CHAINS = 23,
    FITCC_ADC_LABS_WITH_CHAINS = 24,
    FITCC_ADC_LABS_WITH_MULTIPLE_CHAINS = 25,
    FITCC_ADC_LAB_CONSTRAINT = 26,
    FITCC_ADC_AUTO_FIT_POINT = 27,
    FITCC_ADC_EARLY_EXIT_COUNT = 28,
};

// Takes the figures that the engine measures, phase by phase and attempt by attempt, to the advanced fitter report
// (switch fitcc_show_advanced_fitter_report) and to the usage data.
class FITCC_ADVANCED_DATA_COLLECTOR {
public:
    // Null when neither destination is on.
    static FITCC_ADVANCED_DATA_COLLECTOR* get_adc(const FITCC_ENV* env);
    // Files the number of attempts and ends the collector, which must not outlive the report.
    static void shutdown();

    void set_phase(e_FITCC_ADVANCED_DATA_COLLECTOR_PHASES phase);
    void set_fit_attempt(unsigned attempt); // from 1

    void add_data(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type, int value);
    void add_data(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type, float value);
    void add_lab_constraint(const char* constraint_name, const char* constraint_value);
    void add_autofit_point(int point, unsigned value);

private:
    explicit FITCC_ADVANCED_DATA_COLLECTOR(const FITCC_ENV* env);
    // That one destination is on and that every name fits its buffer.
    void self_test() const;

    std::string get_context_variable_name(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type,
                                          const std::string& detail = {}) const;
    void fitcc_rdb_add_data(const std::string& name, const std::string& value);
    template <class VALUE>
    void add_value(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type, VALUE value, const std::string& text);

    static std::unique_ptr<FITCC_ADVANCED_DATA_COLLECTOR> m_singleton;

    const FITCC_ENV* m_env;
    RDB_TABLE_OBJECT* m_phase_table = nullptr; // the report's
    e_FITCC_ADVANCED_DATA_COLLECTOR_PHASES m_phase = FITCC_ADC_PHASE_GENERAL;
    unsigned m_fit_attempt = 1;
};
