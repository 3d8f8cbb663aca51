// Where a user can look up what a message is about: in an editor, on the floorplan, or by instance name.
#pragma once

#include <memory>
#include <string>
#include <vector>

// MSG_POST remembers one last location per value, so two types that shared a number would
// overwrite each other's entry.
enum MSG_LOCATION_TYPE {
    MSG_LOCATION_TYPE_TEXT = 1,
    MSG_LOCATION_TYPE_FLP = 5,
    MSG_LOCATION_TYPE_ASE = 6,
    MSG_LOCATION_TYPE_PPL = 7,
    MSG_LOCATION_TYPE_GEN = 11,
};

// Declared ahead because the base class names both in its casts before they are defined.
class MSG_ASE_LOCATION_SCHEMA;
class MSG_GEN_LOCATION_SCHEMA;

// The type and source are set at construction and have no setters, so a stored schema keeps the
// type under which MSG_POST filed it.
class MSG_LOCATION_SCHEMA {
public:
    // Schemas are owned and destroyed through pointers to this base, which requires a virtual
    // destructor.
    virtual ~MSG_LOCATION_SCHEMA() = default;
    // MSG_POST::add_location stores what this returns. A class derived from a concrete schema must
    // override it again, or its copies would lose the derived part.
    virtual std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const = 0;
    // These casts answer null unless a class overrides its own. Text and node list schemas
    // override neither, so callers must check the result.
    virtual MSG_ASE_LOCATION_SCHEMA* cast_to_ase() { return nullptr; }
    virtual MSG_GEN_LOCATION_SCHEMA* cast_to_gen() { return nullptr; }

    MSG_LOCATION_TYPE get_location_type() const { return m_type; }
    // The file or tool that the location points into.
    const std::string& get_unmodified_source() const { return m_source; }

protected:
    MSG_LOCATION_SCHEMA(MSG_LOCATION_TYPE type, std::string source) : m_type(type), m_source(std::move(source)) {}

private:
    MSG_LOCATION_TYPE m_type;
    std::string m_source;
};

// A line of a source file.
class MSG_TEXT_LOCATION_SCHEMA : public MSG_LOCATION_SCHEMA {
public:
    MSG_TEXT_LOCATION_SCHEMA(std::string file, int line)
        : MSG_LOCATION_SCHEMA(MSG_LOCATION_TYPE_TEXT, std::move(file)), m_line(line)
    {}
    std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const override
    {
        return std::make_unique<MSG_TEXT_LOCATION_SCHEMA>(*this);
    }
    int get_line() const { return m_line; }

private:
    int m_line;
};

// Nodes to select in a graphical view of the device.
template <MSG_LOCATION_TYPE TYPE>
class MSG_NODE_LIST_SCHEMA : public MSG_LOCATION_SCHEMA {
public:
    explicit MSG_NODE_LIST_SCHEMA(std::string file = {}) : MSG_LOCATION_SCHEMA(TYPE, std::move(file)) {}
    std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const override
    {
        // Copies the names gathered so far. Names added to the original after add_location do not
        // reach the message; they must go through the pointer that add_location returns.
        return std::make_unique<MSG_NODE_LIST_SCHEMA>(*this);
    }
    // Keeps the order of the calls, and keeps duplicates.
    void push_back_node_name(std::string name) { m_node_names.push_back(std::move(name)); }
    const std::vector<std::string>& get_node_names() const { return m_node_names; }

private:
    std::vector<std::string> m_node_names;
};

using MSG_FLP_LOCATION_SCHEMA = MSG_NODE_LIST_SCHEMA<MSG_LOCATION_TYPE_FLP>; // floorplan
using MSG_PPL_LOCATION_SCHEMA = MSG_NODE_LIST_SCHEMA<MSG_LOCATION_TYPE_PPL>; // pin planner

// Instances whose assignments are of interest.
class MSG_ASE_LOCATION_SCHEMA : public MSG_LOCATION_SCHEMA {
public:
    MSG_ASE_LOCATION_SCHEMA() : MSG_LOCATION_SCHEMA(MSG_LOCATION_TYPE_ASE, "assignments") {}
    std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const override
    {
        return std::make_unique<MSG_ASE_LOCATION_SCHEMA>(*this);
    }
    MSG_ASE_LOCATION_SCHEMA* cast_to_ase() override { return this; }
    void add_iname(std::string path) { m_inames.push_back(std::move(path)); }
    const std::vector<std::string>& get_inames() const { return m_inames; }

private:
    std::vector<std::string> m_inames;
};

struct MSG_GEN_LOC_NODE {
    int iname_id = 0;
};

// Instances by name id, for whichever tool the user picks.
class MSG_GEN_LOCATION_SCHEMA : public MSG_LOCATION_SCHEMA {
public:
    MSG_GEN_LOCATION_SCHEMA() : MSG_LOCATION_SCHEMA(MSG_LOCATION_TYPE_GEN, "design") {}
    std::unique_ptr<MSG_LOCATION_SCHEMA> clone() const override
    {
        return std::make_unique<MSG_GEN_LOCATION_SCHEMA>(*this);
    }
    MSG_GEN_LOCATION_SCHEMA* cast_to_gen() override { return this; }
    void add_object(MSG_GEN_LOC_NODE node) { m_objects.push_back(node); }
    const std::vector<MSG_GEN_LOC_NODE>& get_objects() const { return m_objects; }

private:
    std::vector<MSG_GEN_LOC_NODE> m_objects;
};

// Owns its schema, so it can be moved but not copied; this is why MSG_POST clones schemas when it
// is copied. Moving it leaves the schema at the same address, which keeps raw pointers to the
// schema valid.
struct MSG_LOCATION {
    std::string name;
    std::unique_ptr<MSG_LOCATION_SCHEMA> schema;
};
