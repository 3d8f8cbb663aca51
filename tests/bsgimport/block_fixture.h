// A fitted compile whose device has configured logic blocks: the block-configuration model, the port map of the
// atoms' terminals, the routing elements of the blocks' ports and the trees that join them.
#pragma once

#include "bsgimport/bsgi_fixture.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/device/ddkn_route_info.h"

#include <map>

class BLOCK_COMPILE : public BSGI_COMPILE {
public:
    // The ports of every logic block; the data ports meet the routing.
    static constexpr const char* INPUTS[] = {"datain[0]", "datain[1]", "labclka", "frzreg"};
    static constexpr const char* OUTPUTS[] = {"dataout[0]"};
    static constexpr const char* BIDIRS[] = {"pad[0]", "pad[1]"};

    // With an attribute that no block sets, or with the attributes of the sample device's logic block alone.
    explicit BLOCK_COMPILE(bool with_unset_attribute = true)
    {
        m_intent->add_attribute("lut__mode", {DBCM_ATTRIBUTE::CUSTOM, BCM_SYMBOL::intern("LUT_MODE__NORMAL")});
        m_intent->add_attribute("lut_mask", {.kind = DBCM_ATTRIBUTE::DIRECT, .width = 4});
        if (with_unset_attribute)
            m_intent->add_attribute("unset", {.kind = DBCM_ATTRIBUTE::DIRECT, .width = 2});
        for (const char* name : INPUTS)
            m_intent->edit_block().add_port(name, IHC_PORT_TYPE_INPUT);
        for (const char* name : OUTPUTS)
            m_intent->edit_block().add_port(name, IHC_PORT_TYPE_OUTPUT);
        for (const char* name : BIDIRS)
            m_intent->edit_block().add_port(name, IHC_PORT_TYPE_BIDIR);
    }

    // A configured logic block at (x, y); its first logic cell is answered.
    DEV_GLOBAL_ID add_lab(const std::string& uid, int x, int y)
    {
        const DEV_GLOBAL_ID lab = device.add_lab(x, y);
        const DDKN_PLACE_BLOCK* block = device.place().get_place_block(lab);
        const BCM_HPATH path({BCM_SYMBOL::intern(uid)});
        m_chip->get_device().add_top_level_instance(path, {BCM_SYMBOL::intern("la_lab"), uid}, {x, y, block->get_z()});
        DBCM_INSTANCE& instance = m_chip->add_instance(path, DBCM_INSTANCE(BCM_SYMBOL::intern("la_lab"), m_intent));
        instance.set_symbol("lut__mode", BCM_SYMBOL::intern("ARITH"));
        instance.set_bitvec("lut_mask", *ZTL_BOOL_VECTOR::from_string("1100"));
        for (const IHC_PORT& port : m_intent->get_block().get_ports()) {
            const uint32_t id = m_next_port_id++;
            m_chip->get_device().add_port(id, {path, port.get_name(), "", ""});
            m_port_ids[{uid, port.get_name()}] = id;
            if (!port.get_name().starts_with("data"))
                continue;
            const DEV_GLOBAL_ID wire = add_wire(x, y);
            device.route().add_blc_identifier(wire, {.block_element = DEV_ELEMENT_LAB,
                                                     .block_name = uid,
                                                     .port = port.get_name(),
                                                     .is_input = port.is_input(),
                                                     .block = lab});
            m_wires[{uid, port.get_name()}] = wire;
        }
        return lab + 1;
    }

    // A routing element in the cell. Elements are numbered by their order among their kind, so that the route
    // information finds each by its number.
    DEV_GLOBAL_ID add_wire(int x, int y)
    {
        return device.add_wire({.element = DEV_ELEMENT_PIA, .x = x, .y = y, .index = m_next_wire_index++});
    }

    uint32_t port_id(const std::string& uid, const std::string& port) const { return m_port_ids.at({uid, port}); }
    DEV_GLOBAL_ID wire(const std::string& uid, const std::string& port) const { return m_wires.at({uid, port}); }
    DBCM_CHIP& chip() { return *m_chip; }

    // The terminal goes to the block's port.
    void map(const CDB_ATOM_ITERM* iterm, const std::string& uid, const std::string& port)
    {
        map_to_ports(iterm, {port_id(uid, port)});
    }
    void map_to_ports(const CDB_ATOM_ITERM* iterm, std::vector<uint32_t> ports)
    {
        m_port_map.set({iterm->get_my_node()->get_id(), iterm->get_port_type(), iterm->get_port_index()},
                       std::move(ports));
    }
    void map(const CDB_ATOM_OTERM* oterm, const std::string& uid, const std::string& port)
    {
        m_port_map.set({oterm->get_my_node()->get_id(), oterm->get_port_type(), oterm->get_port_index()},
                       {port_id(uid, port)});
    }

    // A tree of the network from the port's element to each of the others'.
    void add_tree(ZGL::FOREST<ZGL::UID32>* network, DEV_GLOBAL_ID root, const std::vector<DEV_GLOBAL_ID>& leaves)
    {
        const uint32_t index = network->add_root(root);
        for (const DEV_GLOBAL_ID leaf : leaves)
            network->add_child(index, leaf);
    }

    // Stores the model and the port map in the project, and opens the importer.
    void open()
    {
        DBCM_DB_MANAGER::get_or_create_instance().write_chip(std::move(m_chip));
        m_port_map.write_to_pdb();
        BSGI_COMPILE::open();
    }

    CDB_CHIP_DB_ENTRY* chip_entry() const { return compile->chip(); }

private:
    std::shared_ptr<DBCM_INTENT> m_intent = std::make_shared<DBCM_INTENT>();
    std::unique_ptr<DBCM_CHIP> m_chip = std::make_unique<DBCM_CHIP>();
    U2B2_PORT_MAP_DB m_port_map;
    uint32_t m_next_port_id = 0;
    int m_next_wire_index = 0;
    std::map<std::pair<std::string, std::string>, uint32_t> m_port_ids;
    std::map<std::pair<std::string, std::string>, DEV_GLOBAL_ID> m_wires;
};
