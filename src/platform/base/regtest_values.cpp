/*
 * Keeps, for each section and key, one request and a list of records in a table that lasts for one
 * run. Reads and writes alike go through `find_value`, which empties the table when the run's
 * generation has changed.
 */
#include "platform/base/regtest_values.h"

#include "platform/base/ini_settings.h"

#include <cstdint>
#include <map>

namespace {

struct REGTEST_VALUE {
    std::string request;
    std::vector<std::string> records;
};

REGTEST_VALUE& find_value(std::string_view section, std::string_view key)
{
    static std::map<std::pair<std::string, std::string>, REGTEST_VALUE> values;
    // A run starts without requests and records (a test program starts a run for each test).
    static std::uint64_t s_run = 0;
    if (s_run != cfg_read_once_generation()) {
        values.clear();
        s_run = cfg_read_once_generation();
    }
    // A pair that is not there yet is added empty, so asking for an unknown value gives an empty
    // request and no records. The reference holds until the table is next cleared.
    return values[{std::string(section), std::string(key)}];
}

} // namespace

bool tst_is_regtest_mode()
{
    return cfg_is_on("regtest_mode");
}

std::string tst_get_value(std::string_view section, std::string_view key)
{
    return find_value(section, key).request;
}

void tst_set_value(std::string_view section, std::string_view key, std::string_view value)
{
    find_value(section, key).records.emplace_back(value);
}

void tst_request_value(std::string_view section, std::string_view key, std::string_view request)
{
    // A new request replaces the old one and leaves the records as they are.
    find_value(section, key).request = request;
}

std::string tst_get_recorded_value(std::string_view section, std::string_view key)
{
    const std::vector<std::string>& records = find_value(section, key).records;
    return records.empty() ? "" : records.back();
}

std::vector<std::string> tst_get_recorded_values(std::string_view section, std::string_view key)
{
    return find_value(section, key).records;
}
