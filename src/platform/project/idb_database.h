// The id-field database: small facts that a fit records about names, and about the design as a whole.
#pragma once

#include "platform/base/geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using IDB_VARIANT = std::variant<bool, int, std::string, GEN_RECT>;

enum IDB_FIELD : int {
    // Of a name.
    IDB_CONSTRAINT_SOURCE = 1,
    IDB_CONSTRAINT_RECTANGLE = 2,
    IDB_CONSTRAINT_IS_SINGLE_TILE = 3,
    // Of the design: the router's use of the wires, in per cent.
    IDB_PEAK_INTERCONNECT_USAGE = 4,
    IDB_AVERAGE_INTERCONNECT_USAGE = 5,
    IDB_PEAK_HORIZONTAL_USAGE = 6,
    IDB_AVERAGE_HORIZONTAL_USAGE = 7,
    IDB_PEAK_VERTICAL_USAGE = 8,
    IDB_AVERAGE_VERTICAL_USAGE = 9,
};

class IDB_DATABASE {
public:
    static std::unique_ptr<IDB_DATABASE> create_new_db() { return std::make_unique<IDB_DATABASE>(); }
    /// Null when the revision has no such database. A damaged one throws PDB_DATABASE_EXCEPTION.
    static std::unique_ptr<IDB_DATABASE> create_from_disk(const std::string& revision);
    /// Into the database directory; throws PDB_DATABASE_EXCEPTION when it cannot.
    void write_to_disk(const std::string& revision) const;

    /// The default database; null when there is none.
    static IDB_DATABASE* get_instance();
    static void set_default(std::unique_ptr<IDB_DATABASE> database);

    void set_data(std::uint32_t name_id, IDB_FIELD field, IDB_VARIANT value);
    /// Makes room for that many more fields at once, so that a writer of a field for every name fills one list, where
    /// the list would grow by doubling and copy its fields. Room that the fields do not take costs no memory until
    /// it is written.
    void reserve(std::size_t more_fields) { m_data.reserve(m_data.size() + more_fields); }
    void set_global_data(IDB_FIELD field, IDB_VARIANT value) { set_data(k_global_id, field, std::move(value)); }

    /// Nothing when the field is not set or holds another type.
    template <typename T>
    std::optional<T> get_data(std::uint32_t name_id, IDB_FIELD field) const
    {
        const IDB_VARIANT* found = find({name_id, field});
        const T* value = found ? std::get_if<T>(found) : nullptr;
        return value ? std::optional<T>(*value) : std::nullopt;
    }
    template <typename T>
    std::optional<T> get_global_data(IDB_FIELD field) const
    {
        return get_data<T>(k_global_id, field);
    }

private:
    static constexpr std::uint32_t k_global_id = 0; // no name has it
    using KEY = std::pair<std::uint32_t, IDB_FIELD>;
    using ENTRY = std::pair<KEY, IDB_VARIANT>;

    const IDB_VARIANT* find(const KEY& key) const;
    // Puts the fields in the order of their keys, each once with the last value that it was given.
    void put_in_order() const;

    // A fit gives every atom's name a field, a million at a million atoms, mostly in the order of their keys: they
    // lie in one list in that order, where a map kept a block of the heap for each. One that comes out of that order
    // goes to the end, and the list is put in order again when it is next read.
    mutable std::vector<ENTRY> m_data;
    mutable bool m_is_in_order = true;
};
