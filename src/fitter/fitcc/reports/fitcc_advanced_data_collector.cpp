/*
 * Files each measured figure in up to two places: a row in the report table of the current phase,
 * and a numbered word of a usage record. get_adc reads the two switches that decide which of the
 * two is on, and makes the single collector when it is first needed. The caller then sets phase
 * and attempt, which choose the table, the record and the row's name, before it adds figures.
 * data_info drives the rest: it gives a figure's name, record, word and accepted value kinds.
 * shutdown files the last attempt number and destroys the collector.
 */
#include "fitter/fitcc/reports/fitcc_advanced_data_collector.h"

#include "fitter/fitcc/reports/fitcc_results_folder.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/placement/ftab_usage_records.h"
#include "platform/report/rdb_table.h"
#include "platform/report/rdb_texts.h"

#include <thread>

namespace {

// get_adc rewrites both switches on each call and the methods read them, so get_adc has to run
// before the constructor, whose self_test asserts that one is on.
bool l_fitcc_collect_tv2_data = false;
bool l_fitcc_collect_advanced_report_data = false;

// Indexed by phase. The last title is needed because set_phase accepts FITCC_ADC_PHASE_INVALID
// too.
constexpr const char* k_phase_titles[] = {"Advanced Data - General", "Advanced Data - Placement Preparation",
                                          "Advanced Data - Placement", "Advanced Data - Routing", "INVALID"};

enum class RECORD { NONE, FIT, PHASE, CLUSTERING, ROUTING };
// Bits, so that add_value can test with a mask: EITHER is 1 | 2 = 3 and lets both kinds through.
enum VALUE_KINDS { NO_VALUE = 0, INTEGER = 1, FLOAT = 2, EITHER = INTEGER | FLOAT };

struct DATA_INFO {
    // May hold one two-character placeholder, which get_context_variable_name fills.
    const char* text;
    bool is_per_attempt;
    bool general_data_type; // add_data takes it
    // Where the usage data keep it, and which kinds of value they take.
    RECORD record = RECORD::NONE;
    // Has a meaning only together with the record: word 12 is the atom count for CLUSTERING but
    // the early exit count for ROUTING.
    int word = 0;
    VALUE_KINDS kinds = NO_VALUE;
};

// By e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES.
constexpr DATA_INFO data_info[] = {
    {"INVALID", false, false},
    {"Fit Attempts", false, true, RECORD::FIT, FTAB_INTERNALS::FIT_ATTEMPTS, INTEGER},
    {"Status Code", false, true, RECORD::FIT, FTAB_INTERNALS::STATUS_CODE, INTEGER},
    {"Desired User Slack", false, true, RECORD::FIT, FTAB_INTERNALS::DESIRED_USER_SLACK, INTEGER},
    {"Time", true, true, RECORD::PHASE, 1, INTEGER},
    {"Time in fit_physsyn.dll", true, true, RECORD::PHASE, 2, FLOAT},
    {"Time in clock_delay_model.dll", true, true, RECORD::PHASE, 3, FLOAT},
    {"Time in timing_analyser.dll", true, true, RECORD::PHASE, 4, FLOAT},
    {"Early Wire Use", true, true, RECORD::PHASE, 6, INTEGER},
    {"Mid Wire Use", true, true, RECORD::PHASE, 7, INTEGER},
    {"Late Wire Use", true, true, RECORD::PHASE, 8, INTEGER},
    {"Peak Regional Wire", true, true, RECORD::PHASE, 5, EITHER},
    {"Early Slack", true, true, RECORD::PHASE, 9, INTEGER},
    {"Mid Slack", true, true, RECORD::PHASE, 10, INTEGER},
    {"Late Slack", true, true, RECORD::PHASE, 11, INTEGER},
    {"Internal Atom Count", true, true, RECORD::CLUSTERING, 12, INTEGER},
    {"LE/ALM Count", true, true, RECORD::CLUSTERING, 13, INTEGER},
    {"LAB Count", true, true, RECORD::CLUSTERING, 14, INTEGER},
    {"Inputs per LAB", true, true, RECORD::CLUSTERING, 19, FLOAT},
    {"Global Inputs per LAB", true, true, RECORD::CLUSTERING, 20, FLOAT},
    {"Outputs per Lab", true, true, RECORD::CLUSTERING, 21, FLOAT},
    {"ALMs in %s Mode", true, false},
    {"LEs in Chains", true, true, RECORD::CLUSTERING, 15, INTEGER},
    {"LEs in Long Chains", true, true, RECORD::CLUSTERING, 16, INTEGER},
    {"LABs with Chains", true, true, RECORD::CLUSTERING, 17, INTEGER},
    {"LABs with Multiple Chains", true, true, RECORD::CLUSTERING, 18, INTEGER},
    {"LAB Constraint '%s'", true, false},
    {"Auto Fit Point %d", true, false},
    {"Early Exit Count", true, true, RECORD::ROUTING, 12, INTEGER},
};
// Guards the number of rows only: the last name is 28, so 29 rows are needed. Two swapped rows
// would still compile and file figures under each other's names.
static_assert(std::size(data_info) == FITCC_ADC_EARLY_EXIT_COUNT + 1);

// Null for a figure that belongs to another phase.
FTAB_RECORD* find_record(RECORD record, e_FITCC_ADVANCED_DATA_COLLECTOR_PHASES phase)
{
    FTAB_INTERNALS* fit = FTAB_INTERNALS::get_instance();
    // Figures of the whole fit need neither a phase nor an open attempt, which lets shutdown file
    // one under the general phase.
    if (record == RECORD::FIT)
        return fit;

    // Stays null without a current attempt, and in the general and invalid phases, so a per-phase
    // figure added then fails the assertion below.
    FTAB_INT_PHASE_COMMON* common = nullptr;
    if (FTAB_INTERNALS::ATTEMPT* attempt = fit->get_current_attempt()) {
        if (phase == FITCC_ADC_PHASE_PLACEMENT_PREPARATION)
            common = &attempt->cluster;
        else if (phase == FITCC_ADC_PHASE_PLACEMENT)
            common = &attempt->place;
        else if (phase == FITCC_ADC_PHASE_ROUTING)
            common = &attempt->route;
    }
    INTERNAL_ASSERT(common != NULL);
    // PHASE figures fit each of the three phases, the other two kinds just one. "LAB Count" added
    // during placement gives null here: it gets its report row but no usage word.
    const bool is_misplaced = (record == RECORD::CLUSTERING && phase != FITCC_ADC_PHASE_PLACEMENT_PREPARATION) ||
                              (record == RECORD::ROUTING && phase != FITCC_ADC_PHASE_ROUTING);
    return is_misplaced ? nullptr : common;
}

// The lists of constraints and autofit points live in the attempt itself, so an attempt must be
// open whatever the phase is.
FTAB_INTERNALS::ATTEMPT& get_attempt_records()
{
    FTAB_INTERNALS::ATTEMPT* attempt = FTAB_INTERNALS::get_instance()->get_current_attempt();
    INTERNAL_ASSERT_TEXT(attempt, "common != NULL");
    return *attempt;
}

} // namespace

std::unique_ptr<FITCC_ADVANCED_DATA_COLLECTOR> FITCC_ADVANCED_DATA_COLLECTOR::m_singleton;

FITCC_ADVANCED_DATA_COLLECTOR* FITCC_ADVANCED_DATA_COLLECTOR::get_adc(const FITCC_ENV* env)
{
    l_fitcc_collect_tv2_data = FTAB_UTIL::tv2_enabled();
    l_fitcc_collect_advanced_report_data = cfg_is_on("fitcc_show_advanced_fitter_report");
    if (!l_fitcc_collect_tv2_data && !l_fitcc_collect_advanced_report_data)
        return nullptr;
    // The environment counts only in the call that creates the collector; later calls return the
    // same object.
    if (!m_singleton)
        m_singleton.reset(new FITCC_ADVANCED_DATA_COLLECTOR(env));
    return m_singleton.get();
}

void FITCC_ADVANCED_DATA_COLLECTOR::shutdown()
{
    if (!m_singleton)
        return;
    // The phase goes first, so that the total lands in the general table and not in that of the
    // last phase worked on.
    m_singleton->set_phase(FITCC_ADC_PHASE_GENERAL);
    m_singleton->add_data(FITCC_ADC_FIT_ATTEMPTS, static_cast<int>(m_singleton->m_fit_attempt));
    m_singleton.reset();
}

FITCC_ADVANCED_DATA_COLLECTOR::FITCC_ADVANCED_DATA_COLLECTOR(const FITCC_ENV* env) : m_env(env)
{
    self_test();
    // hardware_concurrency may return 0 where the number cannot be told, and that 0 is then
    // stored.
    if (l_fitcc_collect_tv2_data)
        FTAB_INTERNALS::get_instance()->set_word(FTAB_INTERNALS::PROCESSORS,
                                                 static_cast<int>(std::thread::hardware_concurrency()));
    set_fit_attempt(1);
    set_phase(FITCC_ADC_PHASE_GENERAL);
}

void FITCC_ADVANCED_DATA_COLLECTOR::self_test() const
{
    // Checks the texts as they stand in data_info, before a detail or an attempt number lengthens
    // them.
    constexpr std::size_t k_max_name_length = 256;
    INTERNAL_ASSERT(l_fitcc_collect_tv2_data || l_fitcc_collect_advanced_report_data);
    for (const DATA_INFO& info : data_info) {
        const std::string_view name_buffer = info.text;
        INTERNAL_ASSERT_TEXT(name_buffer.length() < k_max_name_length, "name_buffer.length() < 256");
    }
}

void FITCC_ADVANCED_DATA_COLLECTOR::set_phase(e_FITCC_ADVANCED_DATA_COLLECTOR_PHASES phase)
{
    INTERNAL_ASSERT(phase >= FITCC_ADC_PHASE_GENERAL && phase <= FITCC_ADC_PHASE_INVALID);
    // Set before the early return, since find_record needs the phase even when only the usage data
    // are on.
    m_phase = phase;
    if (!l_fitcc_collect_advanced_report_data)
        return;
    RDB_FOLDER_OBJECT* folder =
        rdb_get_folder_by_name(fitcc_get_results_folder(m_env), RDB_REC_ADVANCED_FITTER_DATA_FOLDER, true);
    m_phase_table = rdb_get_table_by_name(folder, k_phase_titles[phase], true);
    // Only an empty table gets the heading, so coming back to a phase in a later attempt adds to
    // its rows without a second one.
    if (m_phase_table->get_number_of_rows() == 0)
        m_phase_table->add_row({"Name", "Value"});
}

void FITCC_ADVANCED_DATA_COLLECTOR::set_fit_attempt(unsigned attempt)
{
    m_fit_attempt = attempt;
    // Rewritten at each attempt, so the word holds the latest number even before shutdown files
    // it.
    if (l_fitcc_collect_tv2_data)
        FTAB_INTERNALS::get_instance()->set_word(FTAB_INTERNALS::FIT_ATTEMPTS, static_cast<int>(attempt));
}

// The detail takes the place of the text's placeholder.
std::string FITCC_ADVANCED_DATA_COLLECTOR::get_context_variable_name(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type,
                                                                     const std::string& detail) const
{
    // Both "%s" and "%d" are two characters long. Detail "3" in attempt 2 turns "Auto Fit Point
    // %d" into "Auto Fit Point 3 - Fit Attempt 2"; a text without a placeholder ignores the
    // detail.
    constexpr std::size_t k_placeholder_length = 2;
    std::string name = data_info[data_type].text;
    if (const std::size_t placeholder = name.find('%'); placeholder != std::string::npos)
        name.replace(placeholder, k_placeholder_length, detail);
    return data_info[data_type].is_per_attempt ? fmt::format("{} - Fit Attempt {}", name, m_fit_attempt) : name;
}

void FITCC_ADVANCED_DATA_COLLECTOR::fitcc_rdb_add_data(const std::string& name, const std::string& value)
{
    if (!l_fitcc_collect_advanced_report_data)
        return;
    INTERNAL_ASSERT(m_phase_table);
    m_phase_table->add_row({name, value});
}

// The report gets the ready-made text, the usage data the number itself, so rounding for display
// never reaches the usage data.
template <class VALUE>
void FITCC_ADVANCED_DATA_COLLECTOR::add_value(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type, VALUE value,
                                              const std::string& text)
{
    INTERNAL_ASSERT(data_type >= 0 && data_type < std::ssize(data_info));
    // Turns away the invalid name and the three whose text has a placeholder, since no detail is
    // passed on here.
    INTERNAL_ASSERT(data_info[data_type].general_data_type);
    fitcc_rdb_add_data(get_context_variable_name(data_type), text);
    if (!l_fitcc_collect_tv2_data)
        return;

    const DATA_INFO& info = data_info[data_type];
    FTAB_RECORD* record = find_record(info.record, m_phase);
    // A float for "Time" gives 1 & 2 = 0: the usage word stays untouched and a debug line is
    // printed, though the report row has already been added.
    if ((info.kinds & (std::is_integral_v<VALUE> ? INTEGER : FLOAT)) == 0)
        DEBUG_PRINTF("BAD ADC VALUE FOR TV2: %d", data_type);
    else if (record && info.record == RECORD::CLUSTERING)
        record->set_word(info.word, value); // only the averages per LAB keep their fractions
    else if (record)
        record->set_word(info.word, static_cast<int>(value));
}

void FITCC_ADVANCED_DATA_COLLECTOR::add_data(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type, int value)
{
    add_value(data_type, value, std::to_string(value));
}

void FITCC_ADVANCED_DATA_COLLECTOR::add_data(e_FITCC_ADVANCED_DATA_COLLECTOR_NAMES data_type, float value)
{
    // Three decimals in the report: 2.9 reads "2.900", while the usage word of a PHASE figure
    // takes 2.
    add_value(data_type, value, fmt::format("{:.3f}", value));
}

void FITCC_ADVANCED_DATA_COLLECTOR::add_lab_constraint(const char* constraint_name, const char* constraint_value)
{
    const std::string_view name_format = data_info[FITCC_ADC_LAB_CONSTRAINT].text;
    INTERNAL_ASSERT(name_format.find('%') > 0);
    fitcc_rdb_add_data(get_context_variable_name(FITCC_ADC_LAB_CONSTRAINT, constraint_name), constraint_value);
    // Name and value are kept apart and without the attempt number, as the record already belongs
    // to one attempt.
    if (l_fitcc_collect_tv2_data)
        get_attempt_records().cluster.constraints.push_back({constraint_name, constraint_value});
}

void FITCC_ADVANCED_DATA_COLLECTOR::add_autofit_point(int point, unsigned value)
{
    // Hexadecimal without a prefix, so 255 reads "ff"; the usage data keep the plain number.
    fitcc_rdb_add_data(get_context_variable_name(FITCC_ADC_AUTO_FIT_POINT, std::to_string(point)),
                       fmt::format("{:x}", value));
    if (l_fitcc_collect_tv2_data)
        get_attempt_records().place.autofit_points.emplace_back(point, value);
}
