#pragma once

#include "platform/report/rdb_object.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string_view>

class RDB_REPORT;

/// Separates the names of a path of folders, as in "Fitter||Resource Section".
inline constexpr std::string_view RDB_PATH_SEPARATOR = "||";

/// Owns its objects and keeps them in the order of filing. Names need not be unique; a search finds the first.
class RDB_FOLDER_OBJECT : public RDB_OBJECT {
public:
    using OBJECT_LIST = std::vector<std::unique_ptr<RDB_OBJECT>>;

    explicit RDB_FOLDER_OBJECT(std::string name) : RDB_OBJECT(std::move(name)) {}

    RDB_OBJECT_TYPE_ENUM get_type() const override { return RDB_OBJECT_TYPE_FOLDER; }

    /// Both return the object, which the folder now owns.
    template <std::derived_from<RDB_OBJECT> T>
    T* add_object_to_list(std::unique_ptr<T> object)
    {
        return static_cast<T*>(insert(std::move(object), false));
    }
    template <std::derived_from<RDB_OBJECT> T>
    T* add_object_to_list_top(std::unique_ptr<T> object)
    {
        return static_cast<T*>(insert(std::move(object), true));
    }
    /// Takes out the first object of that name, if any. Dropping the result deletes the object.
    std::unique_ptr<RDB_OBJECT> remove_object_from_list(std::string_view name);
    void remove_objects_if(const std::function<bool(const RDB_OBJECT&)>& unwanted);

    const OBJECT_LIST& get_object_list() const { return holder().m_objects; }
    RDB_OBJECT* find_object(std::string_view name) const;
    RDB_OBJECT* find_object_by_path(std::string_view path) const;

protected:
    /// The folder whose objects this one shows, when that is another.
    virtual RDB_FOLDER_OBJECT* get_linked_folder() const { return nullptr; }

private:
    RDB_OBJECT* insert(std::unique_ptr<RDB_OBJECT> object, bool at_top);
    RDB_FOLDER_OBJECT& holder();
    const RDB_FOLDER_OBJECT& holder() const;

    OBJECT_LIST m_objects;
};

/// Shows the main folder of another report under a name of its own. Whatever is filed here goes to that report.
class RDB_LINK_RPT_OBJECT final : public RDB_FOLDER_OBJECT {
public:
    using RDB_FOLDER_OBJECT::RDB_FOLDER_OBJECT;

    /// The link is by name, so it survives when the other report is freed and read again.
    void set_rev_name_and_rpt_type(std::string revision, std::string report_type);
    const std::string& get_rev_name() const { return m_revision; }
    const std::string& get_rpt_type() const { return m_report_type; }
    /// Null until the link is set, and when the other report no longer exists.
    RDB_REPORT* get_link_rpt() const;

private:
    RDB_FOLDER_OBJECT* get_linked_folder() const override;

    std::string m_revision;
    std::string m_report_type;
};

// These three return the first child of that name and class. When there is none, they append an empty one if
// `create` is set, and return null otherwise.

/// `path` is a name, or names joined by RDB_PATH_SEPARATOR.
RDB_FOLDER_OBJECT* rdb_get_folder_by_name(RDB_FOLDER_OBJECT* parent, std::string_view path, bool create);
RDB_TABLE_OBJECT* rdb_get_table_by_name(RDB_FOLDER_OBJECT* folder, std::string_view name, bool create);
RDB_LINK_RPT_OBJECT* rdb_get_link_rpt_obj_by_name(RDB_FOLDER_OBJECT* folder, std::string_view name, bool create);

/// Whether the folder holds an object with the name of this one.
bool rdb_object_exists_in_folder(const RDB_FOLDER_OBJECT* folder, const RDB_OBJECT* object);
/// Appends copies of the table's rows, without its header, to the folder's table of the same name.
void rdb_merge_tables(RDB_FOLDER_OBJECT* folder, const RDB_TABLE_OBJECT* table);
/// Merges the table into its namesake if the folder has one, and files it otherwise. Returns the folder's table.
RDB_TABLE_OBJECT* rdb_add_or_merge_table(RDB_FOLDER_OBJECT* folder, std::unique_ptr<RDB_TABLE_OBJECT> table,
                                         bool at_top = false);
