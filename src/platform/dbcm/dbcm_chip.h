// The block-configuration model of a fitted device: the configured blocks with their settings (`DBCM_CHIP`), and where
// they lie and how their ports reach the routing (`DBCM_DEVICE`). A fit of a family that has the model stores it in
// the revision's database, `db/<revision>.bcm`; `DBCM_DB_MANAGER` reads it back.
#pragma once

#include "platform/base/ztl_bool_vector.h"
#include "platform/dbcm/bcm_symbol.h"
#include "platform/dbcm/ihc_block.h"
#include "platform/dbcm/u2b2_port_map_db.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// One attribute of a block type: a named value (CUSTOM), with the value that it takes when the design sets none, or a
// bit vector of a given width (DIRECT). The kinds are symbols so that a stored model may name others, which its users
// refuse.
struct DBCM_ATTRIBUTE {
    static const BCM_SYMBOL CUSTOM;
    static const BCM_SYMBOL DIRECT;

    BCM_SYMBOL kind;
    BCM_SYMBOL default_value; // CUSTOM
    uint32_t width = 0;       // DIRECT
};

// What a block type offers to set, and its ports. Attribute names nest with "__"; the order is that of the type's
// definition.
class DBCM_INTENT {
public:
    using ATTRIBUTES = std::vector<std::pair<std::string, DBCM_ATTRIBUTE>>;

    void add_attribute(std::string name, DBCM_ATTRIBUTE attribute);
    ATTRIBUTES::const_iterator attribute_begin() const { return m_attributes.begin(); }
    ATTRIBUTES::const_iterator attribute_end() const { return m_attributes.end(); }
    const ATTRIBUTES& get_attributes() const { return m_attributes; }
    const IHC_BLOCK& get_block() const { return m_block; }
    IHC_BLOCK& edit_block() { return m_block; }

private:
    ATTRIBUTES m_attributes;
    IHC_BLOCK m_block;
};

// A configured block: its type, the type's intent and the values that the design gave.
class DBCM_INSTANCE {
public:
    DBCM_INSTANCE(BCM_SYMBOL type, std::shared_ptr<const DBCM_INTENT> intent);

    BCM_SYMBOL get_type() const { return m_type; }
    const DBCM_INTENT& get_intent() const { return *m_intent; }
    const std::shared_ptr<const DBCM_INTENT>& share_intent() const { return m_intent; }

    bool symbol_exists(const std::string& name) const { return m_symbols.contains(name); }
    // Null when unset.
    BCM_SYMBOL get_symbol(const std::string& name) const;
    void set_symbol(const std::string& name, BCM_SYMBOL value) { m_symbols[name] = value; }
    bool bitvec_exists(const std::string& name) const { return m_bitvecs.contains(name); }
    // An unset vector is an internal error.
    const ZTL_BOOL_VECTOR& get_bitvec(const std::string& name) const;
    void set_bitvec(const std::string& name, ZTL_BOOL_VECTOR value) { m_bitvecs[name] = std::move(value); }

    const std::map<std::string, BCM_SYMBOL>& get_symbols() const { return m_symbols; }
    const std::map<std::string, ZTL_BOOL_VECTOR>& get_bitvecs() const { return m_bitvecs; }

private:
    BCM_SYMBOL m_type;
    std::shared_ptr<const DBCM_INTENT> m_intent;
    std::map<std::string, BCM_SYMBOL> m_symbols;
    std::map<std::string, ZTL_BOOL_VECTOR> m_bitvecs;
};

// A block at the top of the hierarchy that the design configured.
struct DBCM_INTENT_INSTANCE {
    BCM_SYMBOL type;
    std::string name; // the design's name for it; may be empty

    BCM_SYMBOL get_type() const { return type; }
    const std::string& get_name() const { return name; }
};

// How a block's ports reach the routing: for each port id, the value of its routing-port bit (its inversion).
class DBCM_RPI {
public:
    using SETTINGS = std::map<uint32_t, bool>;

    bool has_rpi_setting(uint32_t port) const { return m_settings.contains(port); }
    // A port without a setting is an internal error.
    bool get_rpi_bit(uint32_t port) const;
    void set_rpi_bit(uint32_t port, bool value) { m_settings[port] = value; }
    SETTINGS::const_iterator rpi_begin() const { return m_settings.begin(); }
    SETTINGS::const_iterator rpi_end() const { return m_settings.end(); }

private:
    SETTINGS m_settings;
};

// A block's port. A port that meets the routing names the routing multiplexer (the routing element's uid) and the
// signal of it that the port drives or is driven by.
struct DBCM_PORT {
    BCM_HPATH path; // of the block
    std::string name;
    std::string mux;
    std::string signal;

    // The block's path and the port's name.
    std::string get_full_name() const { return path.get_path("", true) + BCM_HPATH::SEPARATOR + name; }
};

class DBCM_DEVICE {
public:
    using INTENT_INSTANCES = std::map<BCM_HPATH, DBCM_INTENT_INSTANCE>;
    using PORTS = std::map<uint32_t, DBCM_PORT>;
    using LOCATION = std::tuple<int, int, int>;

    // A top-level block; its location must be free. A path that is placed again moves.
    void add_top_level_instance(const BCM_HPATH& path, DBCM_INTENT_INSTANCE instance, LOCATION location);
    INTENT_INSTANCES::const_iterator top_level_intent_instance_begin() const { return m_top_level.begin(); }
    INTENT_INSTANCES::const_iterator top_level_intent_instance_end() const { return m_top_level.end(); }
    const INTENT_INSTANCES& get_top_level_instances() const { return m_top_level; }
    // Null when no top-level block lies there.
    const BCM_HPATH* get_instance(int x, int y, int z) const;
    // Nothing for a path that is no top-level block.
    std::optional<LOCATION> get_location(const BCM_HPATH& path) const;
    // The path of the top-level block of that uid; null when none.
    const BCM_HPATH* get_uid_mapping(BCM_SYMBOL uid) const;

    // Ports by ascending id; adding an id again replaces the port.
    void add_port(uint32_t id, DBCM_PORT port);
    const PORTS& get_ports() const { return m_ports; }
    // Null when the device has no such port.
    const BCM_HPATH* get_port_path(uint32_t port) const;
    // Empty when the device has no such port.
    std::string get_port_name(uint32_t port) const;
    // False, and the texts left alone, for a port that meets no routing multiplexer.
    bool get_rpi_mux_and_signal_name(uint32_t port, std::string& mux, std::string& signal) const;
    // The ports that meet a routing multiplexer.
    PORTS::const_iterator port_to_rpi_map_begin() const { return m_rpi_ports.begin(); }
    PORTS::const_iterator port_to_rpi_map_end() const { return m_rpi_ports.end(); }

private:
    INTENT_INSTANCES m_top_level;
    std::map<LOCATION, BCM_HPATH> m_paths_by_location;
    std::map<BCM_HPATH, LOCATION> m_locations;
    PORTS m_ports;
    PORTS m_rpi_ports;
};

class DBCM_CHIP {
public:
    // The name of the device that the model configures, as its assembler database knows it.
    const std::string& get_device_name() const { return m_device_name; }
    void set_device_name(std::string name) { m_device_name = std::move(name); }
    DBCM_DEVICE& get_device() { return m_device; }
    const DBCM_DEVICE& get_device() const { return m_device; }

    // Adding a path again replaces its instance.
    DBCM_INSTANCE& add_instance(const BCM_HPATH& path, DBCM_INSTANCE instance);
    const std::map<BCM_HPATH, std::unique_ptr<DBCM_INSTANCE>>& get_instances() const { return m_instances; }
    // Null when the chip has no such block.
    DBCM_INSTANCE* get_instance(const BCM_HPATH& path) const;
    // The top-level block of that name.
    DBCM_INSTANCE* get_instance(BCM_SYMBOL name) const { return get_instance(BCM_HPATH({name})); }
    // The block's settings as one instance, which the caller owns.
    std::unique_ptr<DBCM_INSTANCE> flatten(const DBCM_INSTANCE& instance) const;
    // Empty for a block without settings of its ports.
    const DBCM_RPI& get_rpi(const BCM_HPATH& path) const;
    DBCM_RPI& edit_rpi(const BCM_HPATH& path) { return m_rpis[path]; }
    const std::map<BCM_HPATH, DBCM_RPI>& get_rpis() const { return m_rpis; }

private:
    std::map<BCM_HPATH, std::unique_ptr<DBCM_INSTANCE>> m_instances;
    std::map<BCM_HPATH, DBCM_RPI> m_rpis;
    std::string m_device_name;
    DBCM_DEVICE m_device;
};

// The block-configuration database of the open revision.
class DBCM_DB_MANAGER {
public:
    static DBCM_DB_MANAGER& get_or_create_instance();

    // Where the revision's model lies: "<project>/db/<revision>.bcm".
    static std::string get_database_path();

    // The revision's model, read on the first call and kept; null when the revision has none. A damaged file throws
    // PDB_DATABASE_EXCEPTION.
    DBCM_CHIP* read_chip();
    // Replaces the revision's model, the file as well as what is kept. Throws PDB_DATABASE_EXCEPTION.
    void write_chip(std::unique_ptr<DBCM_CHIP> chip);
    // A model that a fit made, with the map of its atoms' terminals to block ports, kept until `write` stores both.
    void set_chip(std::unique_ptr<DBCM_CHIP> chip, std::unique_ptr<U2B2_PORT_MAP_DB> port_map);
    bool has_unwritten_chip() const { return m_unwritten; }
    // Stores what set_chip gave, if anything. Throws PDB_DATABASE_EXCEPTION.
    void write();
    // Forgets what was read, so that the next read_chip reads the file again.
    void forget();

private:
    std::unique_ptr<DBCM_CHIP> m_chip;
    std::string m_path;                           // of the kept model
    std::unique_ptr<U2B2_PORT_MAP_DB> m_port_map; // until written
    bool m_unwritten = false;
};

// The model as the text that the database file holds, and back. A text that is no model throws
// PDB_DATABASE_EXCEPTION naming `origin`.
std::string dbcm_write_text(const DBCM_CHIP& chip);
std::unique_ptr<DBCM_CHIP> dbcm_read_text(const std::string& text, const std::string& origin);
