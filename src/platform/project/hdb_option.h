// Options: assignments as they apply to one section or one name.
#pragma once

#include "platform/project/acf_catalog.h"

#include <memory>
#include <string>
#include <vector>

class HDB_ASSIGNMENT;
class HDB_INSTANCE_NAME;
class HDB_OPTION;

/// Whatever options are read from: an instance name, a chip, a section or the action point.
class HDB_OPTION_INTERFACE {
public:
    using OPTION_ITERATOR = std::vector<HDB_OPTION*>::const_iterator;

    HDB_OPTION_INTERFACE() = default;
    HDB_OPTION_INTERFACE(const HDB_OPTION_INTERFACE&) = delete;
    HDB_OPTION_INTERFACE& operator=(const HDB_OPTION_INTERFACE&) = delete;
    virtual ~HDB_OPTION_INTERFACE() = default;

    /// The options held here, without inherited ones. Listing them does not mark their assignments visited.
    const std::vector<HDB_OPTION*>& get_options() const;
    OPTION_ITERATOR begin_option() const { return get_options().begin(); }
    OPTION_ITERATOR end_option() const { return get_options().end(); }

private:
    friend class HDB_OPTION;
    friend class HDB_ASSIGNMENT;
    friend class HDB_INSTANCE_NAME;

    /// Brings the options up to date with the assignments.
    virtual void refresh_options() const {}
    /// Where the search for the variable goes on when nothing is found here.
    virtual const HDB_OPTION_INTERFACE* get_fallback(ACF_VARIABLE_TYPE_ENUM) const { return nullptr; }
    /// The options without bringing them up to date.
    const std::vector<HDB_OPTION*>& held_options() const;
    void hold_option(HDB_OPTION* option);
    void release_option(const HDB_OPTION* option);

    // Null until the first option comes, and kept once made, so that a list that a caller holds stays valid. A design
    // has a name for every atom and signal, and few of them have options of their own.
    std::unique_ptr<std::vector<HDB_OPTION*>> m_options;
};

/// Owned by its assignment. The look-ups answer null when the option is not set or the place is null, and mark the
/// assignment that they find as visited. With `inherit`, a name without the option takes that of its group, of the
/// nearest enclosing instance, or of the default logic options, if the variable is an inherited one. Among the
/// assignments to one name, one that spells the name out beats a wildcard, and otherwise the later one wins.
class HDB_OPTION {
public:
    HDB_OPTION(HDB_ASSIGNMENT* assignment, HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source);
    HDB_OPTION(const HDB_OPTION&) = delete;
    HDB_OPTION& operator=(const HDB_OPTION&) = delete;
    virtual ~HDB_OPTION();

    static HDB_OPTION* get_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                  bool inherit = true);
    /// Every option of the variable that the place itself holds.
    static std::vector<HDB_OPTION*> get_multi_options(const HDB_OPTION_INTERFACE* place,
                                                      ACF_VARIABLE_TYPE_ENUM variable, bool mark_visited = true);
    /// The placement option that applies to the name, its own or inherited.
    static HDB_OPTION* generic_placement_resolution(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable,
                                                    bool mark_visited);

    HDB_ASSIGNMENT* get_assignment() const { return m_assignment; }
    ACF_VARIABLE_TYPE_ENUM get_acf_type() const;
    /// The variable's name.
    const char* get_name() const;
    const std::string& get_value_str() const;
    /// 0 for a value that is no number.
    int get_int_value() const;
    bool parse_on_off_value() const;

    /// Whether this option wins over another of the same variable and target.
    bool outranks(const HDB_OPTION& other) const;

    /// Null for an option of a section.
    HDB_INSTANCE_NAME* cast_target_to_iname() const;
    /// Null unless the option is point-to-point.
    HDB_INSTANCE_NAME* cast_source_to_iname() const { return m_source; }

protected:
    /// Asking for a variable as another kind than the catalogue gives it is an internal error.
    static HDB_OPTION* find(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable, bool inherit,
                            ACF_VALUE_KIND kind);
    static HDB_OPTION* resolve(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable, bool inherit);

private:
    friend class HDB_INSTANCE_NAME;

    void move_to(HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source);

    HDB_ASSIGNMENT* m_assignment;
    HDB_OPTION_INTERFACE* m_target = nullptr;
    HDB_INSTANCE_NAME* m_source = nullptr;
};

class HDB_BOOL_OPTION : public HDB_OPTION {
public:
    using HDB_OPTION::HDB_OPTION;
    static HDB_BOOL_OPTION* get_bool_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                            bool inherit = true);
    /// True when the option is set and on.
    static bool is_on(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable);
    bool get_value() const { return parse_on_off_value(); }
};

class HDB_INT_OPTION : public HDB_OPTION {
public:
    using HDB_OPTION::HDB_OPTION;
    static HDB_INT_OPTION* get_int_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                          bool inherit = true);
    int get_value() const { return get_int_value(); }
};

class HDB_ENUM_OPTION : public HDB_OPTION {
public:
    using HDB_OPTION::HDB_OPTION;
    static HDB_ENUM_OPTION* get_enum_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                            bool inherit = true);
    /// The option's value, or `absent` when it is not set.
    static ACF_ENUM_VALUE_ENUM get_value_or(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                            ACF_ENUM_VALUE_ENUM absent);
    ACF_ENUM_VALUE_ENUM get_value() const;
};

class HDB_STRING_OPTION : public HDB_OPTION {
public:
    using HDB_OPTION::HDB_OPTION;
    static HDB_STRING_OPTION* get_string_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable,
                                                bool inherit = true);
    /// Leaves out the options that have a source name.
    static std::vector<HDB_STRING_OPTION*> get_multi_string_options(const HDB_OPTION_INTERFACE* place,
                                                                    ACF_VARIABLE_TYPE_ENUM variable,
                                                                    bool mark_visited = true);
    const std::string& get_value() const { return get_value_str(); }
};

class HDB_FILENAME_OPTION : public HDB_OPTION {
public:
    using HDB_OPTION::HDB_OPTION;
    static HDB_FILENAME_OPTION* get_filename_option(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable);
    const std::string& get_value() const { return get_value_str(); }
};

class HDB_LOCATION_OPTION : public HDB_OPTION {
public:
    using HDB_OPTION::HDB_OPTION;
    /// The location that applies to the name; cast_target_to_iname() tells its own from an inherited one. The
    /// assignment is not marked visited: only the fitter knows whether it honours it.
    static HDB_LOCATION_OPTION* get_option(const HDB_OPTION_INTERFACE* name, bool inherit = true);
    const std::string& get_value() const { return get_value_str(); }
};
