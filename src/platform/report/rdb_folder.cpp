#include "platform/report/rdb_folder.h"

#include "platform/base/internal_error.h"
#include "platform/report/rdb_report.h"
#include "platform/report/rdb_table.h"

#include <algorithm>

namespace {

/// Cuts the first name off a path.
std::string_view take_first_name(std::string_view& path)
{
    const std::size_t end = path.find(RDB_PATH_SEPARATOR);
    const std::string_view name = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + RDB_PATH_SEPARATOR.size());
    return name;
}

template <class T>
T* get_child(RDB_FOLDER_OBJECT* folder, std::string_view name, bool create)
{
    INTERNAL_ASSERT(folder != nullptr);
    for (const auto& object : folder->get_object_list())
        if (T* child = object->get_name() == name ? dynamic_cast<T*>(object.get()) : nullptr)
            return child;
    return create ? folder->add_object_to_list(std::make_unique<T>(std::string(name))) : nullptr;
}

} // namespace

RDB_FOLDER_OBJECT& RDB_FOLDER_OBJECT::holder()
{
    RDB_FOLDER_OBJECT* linked = get_linked_folder();
    return linked ? *linked : *this;
}

const RDB_FOLDER_OBJECT& RDB_FOLDER_OBJECT::holder() const
{
    const RDB_FOLDER_OBJECT* linked = get_linked_folder();
    return linked ? *linked : *this;
}

RDB_OBJECT* RDB_FOLDER_OBJECT::insert(std::unique_ptr<RDB_OBJECT> object, bool at_top)
{
    INTERNAL_ASSERT(object != nullptr);
    RDB_FOLDER_OBJECT& owner = holder();
    object->m_parent = &owner;
    return owner.m_objects.insert(at_top ? owner.m_objects.begin() : owner.m_objects.end(), std::move(object))->get();
}

std::unique_ptr<RDB_OBJECT> RDB_FOLDER_OBJECT::remove_object_from_list(std::string_view name)
{
    OBJECT_LIST& objects = holder().m_objects;
    const auto found = std::ranges::find_if(objects, [&](const auto& object) { return object->get_name() == name; });
    if (found == objects.end())
        return nullptr;
    std::unique_ptr<RDB_OBJECT> object = std::move(*found);
    objects.erase(found);
    object->m_parent = nullptr;
    return object;
}

void RDB_FOLDER_OBJECT::remove_objects_if(const std::function<bool(const RDB_OBJECT&)>& unwanted)
{
    std::erase_if(holder().m_objects, [&](const auto& object) { return unwanted(*object); });
}

RDB_OBJECT* RDB_FOLDER_OBJECT::find_object(std::string_view name) const
{
    for (const auto& object : get_object_list())
        if (object->get_name() == name)
            return object.get();
    return nullptr;
}

RDB_OBJECT* RDB_FOLDER_OBJECT::find_object_by_path(std::string_view path) const
{
    RDB_OBJECT* child = find_object(take_first_name(path));
    if (!child || path.empty())
        return child;
    const RDB_FOLDER_OBJECT* folder = child->dynamic_cast_to_RDB_FOLDER_OBJECT();
    return folder ? folder->find_object_by_path(path) : nullptr;
}

void RDB_LINK_RPT_OBJECT::set_rev_name_and_rpt_type(std::string revision, std::string report_type)
{
    m_revision = std::move(revision);
    m_report_type = std::move(report_type);
}

RDB_REPORT* RDB_LINK_RPT_OBJECT::get_link_rpt() const
{
    return m_report_type.empty() ? nullptr : RDB_REPORT::get_report(m_revision, m_report_type);
}

RDB_FOLDER_OBJECT* RDB_LINK_RPT_OBJECT::get_linked_folder() const
{
    const RDB_REPORT* report = get_link_rpt();
    return report ? report->get_main_folder() : nullptr;
}

RDB_FOLDER_OBJECT* rdb_get_folder_by_name(RDB_FOLDER_OBJECT* parent, std::string_view path, bool create)
{
    RDB_FOLDER_OBJECT* child = get_child<RDB_FOLDER_OBJECT>(parent, take_first_name(path), create);
    return child && !path.empty() ? rdb_get_folder_by_name(child, path, create) : child;
}

RDB_TABLE_OBJECT* rdb_get_table_by_name(RDB_FOLDER_OBJECT* folder, std::string_view name, bool create)
{
    return get_child<RDB_TABLE_OBJECT>(folder, name, create);
}

RDB_LINK_RPT_OBJECT* rdb_get_link_rpt_obj_by_name(RDB_FOLDER_OBJECT* folder, std::string_view name, bool create)
{
    return get_child<RDB_LINK_RPT_OBJECT>(folder, name, create);
}

bool rdb_object_exists_in_folder(const RDB_FOLDER_OBJECT* folder, const RDB_OBJECT* object)
{
    INTERNAL_ASSERT(folder != nullptr && object != nullptr);
    return folder->find_object(object->get_name()) != nullptr;
}

void rdb_merge_tables(RDB_FOLDER_OBJECT* folder, const RDB_TABLE_OBJECT* table)
{
    RDB_TABLE_OBJECT* existing = rdb_get_table_by_name(folder, table->get_name(), false);
    INTERNAL_ASSERT(existing != nullptr && existing != table);
    const bool skip_header = table->has_header() && existing->get_number_of_rows() > 0;
    for (int row = skip_header ? 1 : 0; row < table->get_number_of_rows(); ++row)
        existing->add_row(table->get_row(row));
}

RDB_TABLE_OBJECT* rdb_add_or_merge_table(RDB_FOLDER_OBJECT* folder, std::unique_ptr<RDB_TABLE_OBJECT> table,
                                         bool at_top)
{
    if (RDB_TABLE_OBJECT* existing = rdb_get_table_by_name(folder, table->get_name(), false)) {
        rdb_merge_tables(folder, table.get());
        return existing;
    }
    return at_top ? folder->add_object_to_list_top(std::move(table)) : folder->add_object_to_list(std::move(table));
}
