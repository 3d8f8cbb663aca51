// The suite's name, version and legal texts. They are fixed for a release, so that builds are reproducible.
#pragma once

#include <string>
#include <string_view>

std::string ver_get_corvani_product_name();
std::string ver_get_version();             // "1.0.0"
std::string ver_get_build_number_string(); // "1"
std::string ver_get_build_date();
std::string ver_get_full_version(); // "Version 1.0.0 Build 1 12/26/2026"
// Stored with a project's databases; it rises with every release that cannot read the older ones.
int ver_get_current_version_index_number();

// The legal notice as lines that each begin with the prefix and end in a newline.
std::string gen_get_legal_text(std::string_view line_prefix = {});
std::string ver_get_one_line_legal_notice();
