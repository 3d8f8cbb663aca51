// Reading a description file and parsing its text into the JSON library's tree, which the description reader then
// walks. Private to the description reader.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace dev_description_json {

using JSON = nlohmann::ordered_json;

// A fault of the description, told in its own words.
struct FAULT {
    std::string text;
};

// The library's exception without its "[json.exception...]".
std::string_view json_fault(const JSON::exception& exception);

// The file's text; a FAULT where it cannot be read.
std::string read_text(const std::string& path);

// The tree of a description's text, comments allowed; a FAULT or the library's exception where the text is not JSON.
JSON parse_text(const std::string& text);

} // namespace dev_description_json
