/*
 * Holds the model in ordered maps and keeps those that describe the same thing in step. A
 * top-level block is entered in three of them, by path, by location and from path to location, and
 * a port that names a multiplexer in two. Lookups answer null, an empty value or false for what
 * may be absent, while a setting that the caller must know to exist is asserted.
 */
#include "platform/dbcm/dbcm_chip.h"

#include "platform/base/internal_error.h"

const BCM_SYMBOL DBCM_ATTRIBUTE::CUSTOM = BCM_SYMBOL::intern("CUSTOM");
const BCM_SYMBOL DBCM_ATTRIBUTE::DIRECT = BCM_SYMBOL::intern("DIRECT");

void DBCM_INTENT::add_attribute(std::string name, DBCM_ATTRIBUTE attribute)
{
    m_attributes.emplace_back(std::move(name), attribute);
}

DBCM_INSTANCE::DBCM_INSTANCE(BCM_SYMBOL type, std::shared_ptr<const DBCM_INTENT> intent)
    : m_type(type), m_intent(std::move(intent))
{
    INTERNAL_ASSERT(m_intent != nullptr);
}

BCM_SYMBOL DBCM_INSTANCE::get_symbol(const std::string& name) const
{
    const auto found = m_symbols.find(name);
    return found == m_symbols.end() ? BCM_SYMBOL() : found->second;
}

const ZTL_BOOL_VECTOR& DBCM_INSTANCE::get_bitvec(const std::string& name) const
{
    const auto found = m_bitvecs.find(name);
    // Unlike a symbol, a vector has no null value to stand for unset, so callers ask bitvec_exists
    // first.
    INTERNAL_ASSERT_TEXT(found != m_bitvecs.end(), "Unset bit vector " + name);
    return found->second;
}

bool DBCM_RPI::get_rpi_bit(uint32_t port) const
{
    const auto found = m_settings.find(port);
    INTERNAL_ASSERT(found != m_settings.end());
    return found->second;
}

void DBCM_DEVICE::add_top_level_instance(const BCM_HPATH& path, DBCM_INTENT_INSTANCE instance, LOCATION location)
{
    // The same path may take its own location again, which replaces the instance; only another
    // path there is refused.
    const auto occupant = m_paths_by_location.find(location);
    INTERNAL_ASSERT_TEXT(occupant == m_paths_by_location.end() || occupant->second == path,
                         "Two top-level blocks at one location");
    // A block that moves from (1, 2, 0) to (3, 2, 0) must free the old place, or get_instance
    // would still find it there. The erasure comes before the new entry, which it would otherwise
    // remove when the location is unchanged.
    if (const auto previous = m_locations.find(path); previous != m_locations.end())
        m_paths_by_location.erase(previous->second);
    m_top_level[path] = std::move(instance);
    m_paths_by_location[location] = path;
    m_locations[path] = location;
}

const BCM_HPATH* DBCM_DEVICE::get_instance(int x, int y, int z) const
{
    const auto found = m_paths_by_location.find({x, y, z});
    return found == m_paths_by_location.end() ? nullptr : &found->second;
}

std::optional<DBCM_DEVICE::LOCATION> DBCM_DEVICE::get_location(const BCM_HPATH& path) const
{
    const auto found = m_locations.find(path);
    return found == m_locations.end() ? std::nullopt : std::optional(found->second);
}

const BCM_HPATH* DBCM_DEVICE::get_uid_mapping(BCM_SYMBOL uid) const
{
    // A path of one component, so a uid that occurs only deeper in the hierarchy is not found.
    const auto found = m_top_level.find(BCM_HPATH({uid}));
    return found == m_top_level.end() ? nullptr : &found->first;
}

void DBCM_DEVICE::add_port(uint32_t id, DBCM_PORT port)
{
    // An id added again without a multiplexer must also leave the routing map, or the old names
    // would still be answered. The copy is taken here because the port is moved from below.
    if (port.mux.empty())
        m_rpi_ports.erase(id);
    else
        m_rpi_ports[id] = port;
    m_ports[id] = std::move(port);
}

const BCM_HPATH* DBCM_DEVICE::get_port_path(uint32_t port) const
{
    const auto found = m_ports.find(port);
    return found == m_ports.end() ? nullptr : &found->second.path;
}

std::string DBCM_DEVICE::get_port_name(uint32_t port) const
{
    const auto found = m_ports.find(port);
    return found == m_ports.end() ? std::string() : found->second.name;
}

bool DBCM_DEVICE::get_rpi_mux_and_signal_name(uint32_t port, std::string& mux, std::string& signal) const
{
    const auto found = m_rpi_ports.find(port);
    if (found == m_rpi_ports.end())
        return false;
    mux = found->second.mux;
    signal = found->second.signal;
    return true;
}

DBCM_INSTANCE& DBCM_CHIP::add_instance(const BCM_HPATH& path, DBCM_INSTANCE instance)
{
    std::unique_ptr<DBCM_INSTANCE>& slot = m_instances[path];
    // Replacing destroys the earlier instance, so pointers to it that get_instance gave no longer
    // hold.
    slot = std::make_unique<DBCM_INSTANCE>(std::move(instance));
    return *slot;
}

DBCM_INSTANCE* DBCM_CHIP::get_instance(const BCM_HPATH& path) const
{
    const auto found = m_instances.find(path);
    return found == m_instances.end() ? nullptr : found->second.get();
}

std::unique_ptr<DBCM_INSTANCE> DBCM_CHIP::flatten(const DBCM_INSTANCE& instance) const
{
    // The copy shares the intent with the original but has its own maps, so setting a value in one
    // leaves the other alone.
    return std::make_unique<DBCM_INSTANCE>(instance);
}

const DBCM_RPI& DBCM_CHIP::get_rpi(const BCM_HPATH& path) const
{
    // One empty object serves every path without settings, so the reference stays good; callers
    // check has_rpi_setting before get_rpi_bit, which asserts on it.
    static const DBCM_RPI s_no_settings;
    const auto found = m_rpis.find(path);
    return found == m_rpis.end() ? s_no_settings : found->second;
}
