// The debug instances of a revision: the nodes that the logic analyser's hub serves, each at a place in the
// hierarchy, with the connections between node and hub. A design without them has an empty builder. The builder's
// database is "<db>/<revision>.sci"; a discovery database, which an exported partition carries, holds the instances
// below one root, with paths relative to it.
#pragma once

#include <string>
#include <vector>

class HDB_INSTANCE_NAME;

class SCI_INSTANCE_BUILDER {
public:
    // Which side of a connection drives it.
    enum PORT_TYPE : int { HUB_DRIVES_NODE = 0, NODE_DRIVES_HUB = 1 };

    struct CONNECTION {
        std::string name;
        std::string hub_name;
        PORT_TYPE type = HUB_DRIVES_NODE;
    };

    struct NODE_INSTANCE {
        std::string short_hpath;
        bool is_incremental = false; // added by the incremental flow, after the others
        std::vector<CONNECTION> connections;
    };

    // Reads the revision's database, or starts empty when there is none. With `create`, an empty one counts as open.
    // False when the database is damaged.
    static bool open_current_database(const std::string& revision, bool create);
    static void close_current_database();

    static int get_current_node_instance_count();
    static int get_incrmental_node_instance_count();
    static bool get_short_hpath(int index, std::string& short_hpath);
    // -1 when the builder has no instance at the path.
    static int get_instance_id(const std::string& short_hpath);
    // The index of the instance that now stands where the cleared one stood, or -1 when there was none to clear.
    static int clear_instance_by_short_hpath(const std::string& short_hpath);
    static const std::vector<CONNECTION>& get_full_node_to_hub_connections(int index);
    static void add_node_instance(NODE_INSTANCE instance);

    // Writes the instances below `export_root` (the whole design when it is null) to `path`, with paths relative to
    // it. `root` is the revision's top name. False when the file cannot be written.
    static bool export_discovery_db(const std::string& revision, const std::string& path, const HDB_INSTANCE_NAME* root,
                                    const HDB_INSTANCE_NAME* export_root, bool compress);
    // Ends the session without storing the builder.
    static bool complete_builder_no_pdb_write();
    // Stores the builder as the revision's database. False when the file cannot be written.
    static bool write_current_database();
};
