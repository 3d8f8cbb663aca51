// The edits that hand an atom's connections to the ports of the block that implements it, and then remove the atom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BSG_NODE;
class BSG_PORT;
class BSG_RECIPE;
class BSGI_DBCM_ICD_BLOCK_IMPORTER;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class DEV_PAD;

class BSGI_U2B2_PORTMAP_RECIPE_GEN {
public:
    BSGI_U2B2_PORTMAP_RECIPE_GEN(BSG_NODE* dest_node, BSG_RECIPE* recipe, BSGI_DBCM_ICD_BLOCK_IMPORTER* block_importer)
        : m_dest_node(dest_node), m_recipe(recipe), m_block_importer(block_importer)
    {}
    virtual ~BSGI_U2B2_PORTMAP_RECIPE_GEN() = default;

    void add_atom_recipe(const CDB_ATOM_NODE* atom) const;

private:
    // Onto the block port that the port map gives, else onto the pad's side of the block, else off its net.
    template <class TERM>
    void map_term(const TERM* term) const;
    void map_to_block_port(const std::vector<std::uint32_t>& port_ids, BSG_PORT* source_port) const;

    BSG_NODE* m_dest_node;
    BSG_RECIPE* m_recipe;
    BSGI_DBCM_ICD_BLOCK_IMPORTER* m_block_importer;
};

// The pad that a terminal connects to, if any, and the port of the block on the pad's side.
class BSGI_PAD_PORT_MAP {
public:
    explicit BSGI_PAD_PORT_MAP(const CDB_ATOM_ITERM* iterm);
    // The output must have a fan-out; one that reaches a pad must reach nothing else.
    explicit BSGI_PAD_PORT_MAP(const CDB_ATOM_OTERM* oterm);
    virtual ~BSGI_PAD_PORT_MAP() = default;

    bool has_pad_atom() const { return m_pad_atom != nullptr; }
    void add_pin_port_map(BSG_RECIPE* recipe, BSG_PORT* source_port, const BSG_NODE* dest_node) const;
    // The transceiver block's port for a pad, such as "rx_p_ch3" or "refclk_inn_t".
    static std::string get_hssi_pin_name(const DEV_PAD* pad);

private:
    const CDB_ATOM_NODE* m_pad_atom = nullptr;
};
