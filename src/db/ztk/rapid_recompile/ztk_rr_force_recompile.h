// The partition assignment that makes rapid recompile treat chosen nodes as changed. Its value lists "ID:<id>",
// node names, "REGEXP:<expression>", "RANDOM" and "REGION:..." tokens, separated by commas or blanks.
#pragma once

#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class IDU_PARTITION;

class ZTK_RR_FORCE_RECOMPILE {
public:
    ZTK_RR_FORCE_RECOMPILE(const IDU_PARTITION* partition, CDB_ATOM_NETLIST* netlist)
        : m_partition(partition), m_netlist(netlist)
    {}
    virtual ~ZTK_RR_FORCE_RECOMPILE() = default;
    ZTK_RR_FORCE_RECOMPILE(const ZTK_RR_FORCE_RECOMPILE&) = delete;
    ZTK_RR_FORCE_RECOMPILE& operator=(const ZTK_RR_FORCE_RECOMPILE&) = delete;

    /// The number of nodes that the value's selection, and what it reaches, changed.
    int invalidate_based_on_assignment(const std::string& value);
    int invalidate_nodes(const std::vector<CDB_ATOM_NODE*>& seeds);

protected:
    /// True only when the node changed.
    virtual bool invalidate(CDB_ATOM_NODE* node) = 0;
    /// Whether the invalidation spreads from the seeds to the logic around them.
    virtual bool propagates() const { return true; }
    /// Whether the spreading stops at the node, which it then neither invalidates nor passes.
    virtual bool stops_at(const CDB_ATOM_NODE* node) const;

private:
    /// A node with its name as users write it, and without entities.
    struct NODE_NAMES {
        CDB_ATOM_NODE* node;
        std::string display;
        std::string plain;
    };

    std::vector<CDB_ATOM_NODE*> select_seeds(const std::string& value) const;
    void select_random_node(int random_value, bool debug, std::vector<CDB_ATOM_NODE*>* seeds) const;
    void select_by_id_or_name(const std::string& token, bool debug, std::vector<NODE_NAMES>* names,
                              std::vector<CDB_ATOM_NODE*>* seeds) const;
    void collect_node_names(std::vector<NODE_NAMES>* names) const;
    int invalidate_counted(CDB_ATOM_NODE* node);
    template <class NEIGHBOURS>
    int propagate(std::vector<CDB_ATOM_NODE*> stack, const std::vector<CDB_ATOM_NODE*>& seeds, NEIGHBOURS neighbours);

    const IDU_PARTITION* m_partition;
    CDB_ATOM_NETLIST* m_netlist;
};

/// Takes the previous fit's placement from the nodes and the combinational logic around them.
class ZTK_RR_PLACEMENT_INVALIDATOR : public ZTK_RR_FORCE_RECOMPILE {
public:
    using ZTK_RR_FORCE_RECOMPILE::ZTK_RR_FORCE_RECOMPILE;

protected:
    bool invalidate(CDB_ATOM_NODE* node) override;
};

/// Gives the nodes themselves the changed mark.
class ZTK_RR_NODE_INVALIDATOR : public ZTK_RR_FORCE_RECOMPILE {
public:
    using ZTK_RR_FORCE_RECOMPILE::ZTK_RR_FORCE_RECOMPILE;

protected:
    bool invalidate(CDB_ATOM_NODE* node) override;
    bool propagates() const override { return false; }
    bool stops_at(const CDB_ATOM_NODE*) const override { return true; }
};
