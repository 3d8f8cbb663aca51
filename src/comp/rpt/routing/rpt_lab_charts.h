// The headers that all charts of LABs have.
#pragma once

#include <string>

// "Number of Macrocells  (Average = 2.50)"
std::string rpt_make_lab_chart_x_header(const char* name, int sum, int labs);
// "Number of LABs  (Total = 4)"
std::string rpt_make_lab_chart_y_header(int total);
