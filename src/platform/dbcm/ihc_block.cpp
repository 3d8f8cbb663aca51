/*
 * Numbers ports by their place in one list and keeps the ids of each port type beside it, so that
 * neither lookup needs a search.
 */
#include "platform/dbcm/ihc_block.h"

#include "platform/base/internal_error.h"

#include <fmt/format.h>

uint32_t IHC_BLOCK::add_port(std::string name, IHC_PORT_TYPE type)
{
    INTERNAL_ASSERT(type >= IHC_PORT_TYPE_INPUT && type <= IHC_PORT_TYPE_BIDIR);
    const auto id = static_cast<uint32_t>(m_ports.size());
    m_ports.emplace_back(std::move(name), type);
    // Types run from 1 to 3 and slots from 0 to 2: an output, 2, goes to slot 1.
    m_ids_by_type[type - IHC_PORT_TYPE_INPUT].push_back(id);
    return id;
}

void IHC_BLOCK::add_bus(const std::string& name, int width, IHC_PORT_TYPE type)
{
    for (int bit = 0; bit < width; ++bit)
        add_port(fmt::format("{}[{}]", name, bit), type);
}

const IHC_PORT& IHC_BLOCK::get_port_from_id(uint32_t id) const
{
    INTERNAL_ASSERT_TEXT(id < m_ports.size(), fmt::format("No port {}", id));
    return m_ports[id];
}

const IHC_BLOCK::PORT_IDS& IHC_BLOCK::ids_of(IHC_PORT_TYPE type) const
{
    INTERNAL_ASSERT(type >= IHC_PORT_TYPE_INPUT && type <= IHC_PORT_TYPE_BIDIR);
    return m_ids_by_type[type - IHC_PORT_TYPE_INPUT];
}
