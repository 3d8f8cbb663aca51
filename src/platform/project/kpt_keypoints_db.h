// Keypoints: the registers, black boxes and pins by which a verification tool matches two forms of a design.
#pragma once

#include <map>
#include <string>
#include <vector>

// A log of relations between the keypoints of the reference design and those of the transformed one.
class KPT_KEYPOINTS_DB {
public:
    // Its kind, then its names.
    using RELATION = std::vector<std::string>;

    explicit KPT_KEYPOINTS_DB(std::string name) : m_name(std::move(name)) {}

    const std::string& get_name() const { return m_name; }
    const std::vector<RELATION>& get_relations() const { return m_relations; }

    using NAME = const std::string&;
    void set_hierarchy_separators(NAME reference, NAME transformed) { add({"separators", reference, transformed}); }

    void associate_registers_signal_to_signal(NAME reference, NAME transformed)
    {
        add({"register", reference, transformed});
    }
    void set_eliminated_register_no_fanout(NAME name) { add({"eliminated_register", name}); }
    void set_replicated_registers(NAME original, NAME copy) { add({"replicated_register", original, copy}); }
    void set_inverter_retimed_register(NAME name) { add({"inverted_register", name}); }
    void set_merged_registers(NAME survivor, NAME merged) { add({"merged_register", survivor, merged}); }

    void associate_blackboxes_instance_to_instance(NAME reference, NAME reference_entity, NAME transformed,
                                                   NAME transformed_entity)
    {
        add({"blackbox", reference, reference_entity, transformed, transformed_entity});
    }
    void set_merged_blackboxes(NAME survivor, NAME merged) { add({"merged_blackbox", survivor, merged}); }

    void associate_pins_output_to_output(NAME reference, NAME transformed) { add({"output", reference, transformed}); }
    void set_merged_output_pins(NAME survivor, NAME merged) { add({"merged_output", survivor, merged}); }

    /// Adds to `part` the relations whose first name lies below one of the two hierarchies, where every name that
    /// lies below one of them is given relative to it; the separators are the part's own. False, adding nothing, for
    /// an empty hierarchy.
    bool tear(KPT_KEYPOINTS_DB* part, const std::string& reference_hierarchy,
              const std::string& transformed_hierarchy) const;
    bool tear(KPT_KEYPOINTS_DB* part, const std::string& hierarchy) const { return tear(part, hierarchy, hierarchy); }

private:
    friend class KPT_KEYPOINTS_MANAGER;

    void add(RELATION relation) { m_relations.push_back(std::move(relation)); }

    std::string m_name;
    std::vector<RELATION> m_relations;
};

// Holds the databases of the process by name. A file is a header line, then a line of tab-separated words for each
// relation.
class KPT_KEYPOINTS_MANAGER {
public:
    static KPT_KEYPOINTS_MANAGER* get_instance();

    // Both replace a database of that name. Loading answers null, and changes nothing, for a file that is no database.
    KPT_KEYPOINTS_DB* create_keypoints_db(const std::string& name);
    KPT_KEYPOINTS_DB* load_keypoints_db(const std::string& path, const std::string& name);
    // Null when there is none.
    KPT_KEYPOINTS_DB* get_keypoints_db(const std::string& name);
    bool save_keypoints_db(const std::string& name, const std::string& path);
    void destroy_keypoints_db(std::string name) { m_databases.erase(name); }

private:
    std::map<std::string, KPT_KEYPOINTS_DB> m_databases;
};
