// Assignments inside a compile, and the sections, chips and entities that hold them.
#pragma once

#include "platform/project/acf_settings.h"
#include "platform/project/hdb_option.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_SECTION;
class HDB_SOURCE_COMPONENT;

class HDB_ASSIGNMENT {
public:
    enum FLAG_ENUM : int {
        WILDCARD_TARGET = 3,
        WILDCARD_SOURCE = 4,
        FROM_COMPILER = 5, ///< made by a stage or by the design's source, not by the settings file
        DEFAULT = 9,
        MOVED_TO_PORT = 12,
        VISITED = 14, ///< a stage has read one of its options
        FROM_FITTER = 15,
    };

    HDB_ASSIGNMENT(const HDB_ASSIGNMENT&) = delete;
    HDB_ASSIGNMENT& operator=(const HDB_ASSIGNMENT&) = delete;
    ~HDB_ASSIGNMENT();

    const ACF_ASSIGNMENT& get_setting() const { return m_setting; }
    ACF_VARIABLE_TYPE_ENUM get_acf_type() const { return m_setting.variable; }
    const char* get_name() const { return acf_variable_type_to_string(m_setting.variable); }
    const std::string& get_value_str() const { return m_setting.value; }
    const std::string& get_target_str() const { return m_setting.target; }
    const std::string& get_source_str() const { return m_setting.source; }
    void set_value(std::string value);
    HDB_SECTION* get_section() const { return m_section; }
    /// Rises in the order in which the action point's assignments were made.
    int get_sequence_number() const { return m_sequence_number; }

    bool test_flag(FLAG_ENUM flag) const { return (m_flags >> flag) & 1; }
    void set_flag(FLAG_ENUM flag);
    void clear_flag(FLAG_ENUM flag);

    /// One option for each name that the target matches, or one for the section when there is no target.
    std::vector<HDB_OPTION*> get_generated_options() const;
    /// The option from the source to the target; created when there is none. An assignment that is given an option
    /// before any option is read gets none from its target text.
    HDB_OPTION* create_option(HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source = nullptr);
    /// Null destroys them all.
    void destroy_option(const HDB_OPTION* option = nullptr);

private:
    friend class HDB_SECTION;
    friend class HDB_ARCHIVER;
    friend class HDB_ASSIGNMENT_BINDER;
    friend class HDB_CMP_ACTION_PT_INSTANCE;

    HDB_ASSIGNMENT(HDB_SECTION* section, ACF_ASSIGNMENT setting, int sequence_number);
    HDB_OPTION* add_option(HDB_OPTION_INTERFACE* target, HDB_INSTANCE_NAME* source);

    HDB_SECTION* m_section;
    ACF_ASSIGNMENT m_setting;
    int m_sequence_number;
    std::uint32_t m_flags = 0;
    bool m_binds_by_path; // false when there is no target, or its options were made by hand
    std::vector<std::unique_ptr<HDB_OPTION>> m_options;
};

/// Holds assignments; those without a target are its own options.
class HDB_SECTION : public HDB_OPTION_INTERFACE {
public:
    HDB_SECTION(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, ACF_SECTION_TYPE_ENUM type, std::string name,
                HDB_SOURCE_COMPONENT* entity = nullptr);
    ~HDB_SECTION() override;

    ACF_SECTION_TYPE_ENUM get_type() const { return m_type; }
    const std::string& get_name() const { return m_name; }
    HDB_CMP_ACTION_PT_INSTANCE* get_cap_inst() const { return m_cap_inst; }
    /// The entity that owns the section, or null.
    HDB_SOURCE_COMPONENT* get_entity() const { return m_entity; }

    /// In the order in which they were made.
    std::vector<HDB_ASSIGNMENT*> get_assignments() const;
    /// The last assignment of the variable, or null. It is not marked visited.
    HDB_ASSIGNMENT* find_assignment(ACF_VARIABLE_TYPE_ENUM variable) const;
    /// Destroys the assignments that the new one replaces. Targets are paths below the root.
    HDB_ASSIGNMENT* create_assignment(const ACF_ASSIGNMENT& setting);
    void destroy_assignment(const HDB_ASSIGNMENT* assignment);

private:
    friend class HDB_ARCHIVER;
    friend class HDB_CMP_ACTION_PT_INSTANCE;

    virtual void on_assignment_created(const HDB_ASSIGNMENT&) {}

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
    ACF_SECTION_TYPE_ENUM m_type;
    std::string m_name;
    HDB_SOURCE_COMPONENT* m_entity;
    std::vector<std::unique_ptr<HDB_ASSIGNMENT>> m_assignments;
};

/// The part that a chip is to be fitted into.
class HDB_DEVICE {
public:
    /// The name that leaves the choice of the part to the compiler.
    static constexpr const char* k_automatic = "AUTO";

    explicit HDB_DEVICE(HDB_CMP_ACTION_PT_INSTANCE* cap_inst) : m_cap_inst(cap_inst) {}

    const std::string& get_name() const { return m_name; }
    void set_name(std::string name);

private:
    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
    std::string m_name = k_automatic;
};

/// The device options and the pin and location assignments. Assigning ACF_DEVICE renames its device.
class HDB_CHIP : public HDB_SECTION {
public:
    HDB_CHIP(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string name);

    HDB_DEVICE* get_device() { return &m_device; }
    const HDB_DEVICE* get_device() const { return &m_device; }
    /// Set once a fit has annotated the chip with the short names of its netlist.
    bool has_short_name_db() const { return m_has_short_name_db; }
    void set_has_short_name_db(bool has);

private:
    void on_assignment_created(const HDB_ASSIGNMENT& assignment) override;

    HDB_DEVICE m_device;
    bool m_has_short_name_db = false;
};

/// A file of the design's source.
class HDB_SOURCE_FILE {
public:
    enum FLAG_ENUM : int { ENCRYPTED = 3, IP_CORE = 5, GENERATED = 8, BLOCK_FUNCTION = 12, CORVANI_IP = 13 };

    HDB_SOURCE_FILE(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string name)
        : m_cap_inst(cap_inst), m_name(std::move(name))
    {}

    const std::string& get_name() const { return m_name; }
    bool test_flag(FLAG_ENUM flag) const { return (m_flags >> flag) & 1; }
    void set_flag(FLAG_ENUM flag);

    /// The kind of file, as the compiler and as the user see it: types of the extension table; 0 when unknown.
    int get_type() const { return m_type; }
    void set_type(int type);
    int get_user_type() const { return m_user_type; }
    void set_user_type(int type);
    /// When the version of the file that the compile read was taken, in seconds since 1970; 0 until then.
    std::int64_t get_time_stamp() const { return m_time_stamp; }
    void set_time_stamp(std::int64_t seconds);
    /// Of that version's contents; empty until then.
    const std::string& get_md5_digest() const { return m_md5_digest; }
    void set_md5_digest(std::string digest);

private:
    friend class HDB_ARCHIVER;

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
    std::string m_name;
    std::uint32_t m_flags = 0;
    int m_type = 0;
    int m_user_type = 0;
    std::int64_t m_time_stamp = 0;
    std::string m_md5_digest;
};

/// An entity of the design, with the sections of the assignments that are made inside it.
class HDB_SOURCE_COMPONENT {
public:
    HDB_SOURCE_COMPONENT(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string name);

    const std::string& get_name() const { return m_name; }
    /// The file that defines the entity; null when it is not known.
    HDB_SOURCE_FILE* get_file() const { return m_file; }
    void set_file(HDB_SOURCE_FILE* file);

    std::vector<HDB_SECTION*> get_sections() const;
    HDB_SECTION* find_section(ACF_SECTION_TYPE_ENUM type, std::string_view name = {}) const;
    /// Answers the existing section when there is one.
    HDB_SECTION* create_section(ACF_SECTION_TYPE_ENUM type, std::string_view name = {});

private:
    friend class HDB_ARCHIVER;
    friend class HDB_CMP_ACTION_PT_INSTANCE;

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
    std::string m_name;
    HDB_SOURCE_FILE* m_file = nullptr;
    std::vector<std::unique_ptr<HDB_SECTION>> m_sections;
};
