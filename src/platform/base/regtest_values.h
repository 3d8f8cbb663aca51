// Named values of the suite's regression-test mode. The harness asks for a value by setting it, usually to "ON", and a
// step then records it. Requests and records are kept apart, since a step may test one request many times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* TST_GENERAL_SECTION = "General Section";

// On when the switch `regtest_mode` is.
bool tst_is_regtest_mode();

// For the system: the harness's request (empty when there is none), and the step's record.
std::string tst_get_value(std::string_view section, std::string_view key);
void tst_set_value(std::string_view section, std::string_view key, std::string_view value);

// For the harness.
void tst_request_value(std::string_view section, std::string_view key, std::string_view request = "ON");
// The last record, and all of them in order.
std::string tst_get_recorded_value(std::string_view section, std::string_view key);
std::vector<std::string> tst_get_recorded_values(std::string_view section, std::string_view key);
