// The assignments of a revision as the user wrote them, and their file "<revision>.zsf".
#pragma once

#include "platform/project/acf_catalog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ACF_ASSIGNMENT {
    ACF_VARIABLE_TYPE_ENUM variable = ACF_VARIABLE_INVALID;
    std::string value = {};
    std::string target = {};  ///< a path, possibly with wildcards; empty for a project-wide assignment
    std::string source = {};  ///< only in point-to-point assignments
    std::string section = {}; ///< the name of the region or partition that the variable describes

    bool operator==(const ACF_ASSIGNMENT&) const = default;
    /// Whether this assignment, made later, takes the place of the other.
    bool replaces(const ACF_ASSIGNMENT& other) const;
    /// What is wrong with the assignment, as a sentence without its full stop; empty when nothing is.
    std::string check() const;
    /// As check(), without looking at the value.
    std::string check_form() const;
};

class ACF_SETTINGS {
public:
    /// On failure answers nothing and sets the error, which names the file and the line.
    static std::optional<ACF_SETTINGS> parse(std::string_view text, const std::string& file_name, std::string* error);
    static std::optional<ACF_SETTINGS> read(const std::string& path, std::string* error);

    /// The text of the file. Comments and untouched lines stay as they were read.
    std::string to_text() const;
    bool write(const std::string& path, std::string* error);
    bool is_modified() const { return m_modified; }

    std::vector<ACF_ASSIGNMENT> get_assignments() const;
    /// The value of a project-wide assignment; empty when there is none.
    std::string get_value(ACF_VARIABLE_TYPE_ENUM variable) const;
    /// Adds the assignment, or changes the one that it replaces. It must pass its check().
    void set(const ACF_ASSIGNMENT& assignment);
    /// Takes away the lines of the assignments that the test picks, and the header of a named section that is left
    /// with nothing but blank lines. Answers how many assignments went.
    int remove_if(const std::function<bool(const ACF_ASSIGNMENT&)>& is_removed);
    /// Gives a named section another name, in its header and in its assignments. False when there is no such section,
    /// or the new name has one already.
    bool rename_section(ACF_SECTION_TYPE_ENUM type, const std::string& name, const std::string& new_name);
    /// Whether the assignment belongs in the named section of this type.
    static bool is_in_section(const ACF_ASSIGNMENT& assignment, ACF_SECTION_TYPE_ENUM type, std::string_view name);

private:
    struct LINE {
        std::string text;
        std::string section;                                      // the named section that the line lies in
        ACF_SECTION_TYPE_ENUM section_type = ACF_SECTION_INVALID; // invalid outside named sections
        std::optional<ACF_ASSIGNMENT> assignment = {};
        std::string comment = {}; // the end of the text
    };

    static LINE parse_line(const std::string& text, const LINE& previous);
    LINE& add_line(ACF_SECTION_TYPE_ENUM section_type, const std::string& section);
    bool has_section(ACF_SECTION_TYPE_ENUM type, const std::string& name) const;
    void remove_empty_section(ACF_SECTION_TYPE_ENUM type, const std::string& name);

    std::vector<LINE> m_lines;
    bool m_modified = false;
};
