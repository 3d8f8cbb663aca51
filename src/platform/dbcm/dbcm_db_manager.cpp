/*
 * Turns a chip model of configured blocks into JSON text and back, and keeps one such model in
 * memory for its callers. Writing takes the chip apart through a helper for each part and gathers
 * the parts in a single JSON object. Reading rebuilds them in the order intents, instances, rpis,
 * device, since an instance needs the intent of its type. The manager hands out its cached chip
 * while the database path stays the same, or while a chip given to set_chip is still unwritten.
 * Such a chip reaches the disk with its port map when write is called.
 */
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/persist/pdb_file.h"

#include <nlohmann/json.hpp>

namespace {

using JSON = nlohmann::ordered_json;

constexpr PDB_SEGMENT_INFO k_bcm_database = {"block configurations", ".bcm", 1};

JSON write_intent(const DBCM_INTENT& intent)
{
    JSON attributes = JSON::array(), ports = JSON::array();
    // Ports go out in id order and the ids are not written: read_intent adds them in the same
    // order, so add_port numbers them alike again. Port maps refer to ports by these ids, so the
    // order must not change. An input port "data[3]" becomes ["data[3]", 1].
    for (const IHC_PORT& port : intent.get_block().get_ports())
        ports.push_back({port.get_name(), port.get_type()});
    for (const auto& [name, attribute] : intent.get_attributes()) {
        JSON entry = {{"name", name}, {"kind", attribute.kind.str()}};
        // A width goes with a DIRECT attribute and a default value with any other, so each entry
        // has one of the two keys; read_intent takes whichever it finds.
        if (attribute.kind == DBCM_ATTRIBUTE::DIRECT)
            entry["width"] = attribute.width;
        else
            entry["default"] = attribute.default_value.str();
        attributes.push_back(std::move(entry));
    }
    return {{"attributes", std::move(attributes)}, {"ports", std::move(ports)}};
}

std::shared_ptr<const DBCM_INTENT> read_intent(const JSON& text, const std::string& origin)
{
    auto intent = std::make_shared<DBCM_INTENT>();
    for (const JSON& port : text.at("ports")) {
        const int type = port.at(1).get<int>();
        // Tested before the cast because add_port asserts the same range: a 4 in the text is then
        // reported as damage to the file and not as an internal error.
        if (type < IHC_PORT_TYPE_INPUT || type > IHC_PORT_TYPE_BIDIR)
            pdb_throw_damaged(origin, "a port is of an unknown type");
        intent->edit_block().add_port(port.at(0).get<std::string>(), static_cast<IHC_PORT_TYPE>(type));
    }
    for (const JSON& entry : text.at("attributes")) {
        DBCM_ATTRIBUTE attribute{.kind = BCM_SYMBOL::intern(entry.at("kind").get<std::string>())};
        if (entry.contains("width"))
            attribute.width = entry.at("width").get<uint32_t>();
        if (entry.contains("default"))
            attribute.default_value = BCM_SYMBOL::intern(entry.at("default").get<std::string>());
        intent->add_attribute(entry.at("name").get<std::string>(), attribute);
    }
    return intent;
}

JSON write_instance(const BCM_HPATH& path, const DBCM_INSTANCE& instance)
{
    JSON symbols = JSON::object(), bitvecs = JSON::object();
    for (const auto& [name, value] : instance.get_symbols())
        symbols[name] = value.str();
    for (const auto& [name, value] : instance.get_bitvecs())
        bitvecs[name] = value.to_string();
    // The intent is left out here, as the type is its key among the model's intents.
    return {{"path", path.get_path("", true)},
            {"type", instance.get_type().str()},
            {"symbols", std::move(symbols)},
            {"bitvecs", std::move(bitvecs)}};
}

JSON write_device(const DBCM_DEVICE& device)
{
    JSON top_level = JSON::array(), ports = JSON::array();
    for (const auto& [path, instance] : device.get_top_level_instances()) {
        // Dereferenced without a test, which counts on each top-level instance having a location;
        // read_device gives both in one call.
        const auto [x, y, z] = *device.get_location(path);
        top_level.push_back({{"path", path.get_path("", true)},
                             {"type", instance.type.str()},
                             {"name", instance.name},
                             {"location", {x, y, z}}});
    }
    for (const auto& [id, port] : device.get_ports())
        ports.push_back({{"id", id},
                         {"path", port.path.get_path("", true)},
                         {"name", port.name},
                         {"mux", port.mux},
                         {"signal", port.signal}});
    return {{"top_level", std::move(top_level)}, {"ports", std::move(ports)}};
}

void read_device(const JSON& text, DBCM_DEVICE& device)
{
    for (const JSON& entry : text.at("top_level")) {
        const JSON& location = entry.at("location");
        // The location is read by place, x then y then z, as write_device lays it out.
        device.add_top_level_instance(
            BCM_HPATH::parse(entry.at("path").get<std::string>()),
            {BCM_SYMBOL::intern(entry.at("type").get<std::string>()), entry.at("name").get<std::string>()},
            {location.at(0).get<int>(), location.at(1).get<int>(), location.at(2).get<int>()});
    }
    for (const JSON& entry : text.at("ports"))
        device.add_port(entry.at("id").get<uint32_t>(),
                        {BCM_HPATH::parse(entry.at("path").get<std::string>()), entry.at("name").get<std::string>(),
                         entry.at("mux").get<std::string>(), entry.at("signal").get<std::string>()});
}

} // namespace

std::string dbcm_write_text(const DBCM_CHIP& chip)
{
    // Instances of a type share its intent, which is written once for the type.
    JSON intents = JSON::object(), instances = JSON::array(), rpis = JSON::array();
    for (const auto& [path, instance] : chip.get_instances()) {
        // The first instance met supplies the intent for its type: three instances of two types
        // give two intents and three instance entries.
        if (!intents.contains(instance->get_type().str()))
            intents[instance->get_type().str()] = write_intent(instance->get_intent());
        instances.push_back(write_instance(path, *instance));
    }
    for (const auto& [path, rpi] : chip.get_rpis()) {
        JSON bits = JSON::array();
        for (auto setting = rpi.rpi_begin(); setting != rpi.rpi_end(); ++setting)
            bits.push_back({setting->first, setting->second});
        rpis.push_back({{"path", path.get_path("", true)}, {"bits", std::move(bits)}});
    }
    const JSON text = {{"device_name", chip.get_device_name()},
                       {"intents", std::move(intents)},
                       {"instances", std::move(instances)},
                       {"rpis", std::move(rpis)},
                       {"device", write_device(chip.get_device())}};
    // Indents by one space a level. dump throws for a string that is not valid UTF-8.
    return text.dump(1);
}

std::unique_ptr<DBCM_CHIP> dbcm_read_text(const std::string& text, const std::string& origin)
{
    // The chip stays in this pointer until everything is read, so a half-filled model is dropped
    // when a step below throws.
    auto chip = std::make_unique<DBCM_CHIP>();
    // Malformed text, a missing key and a value of the wrong type all arrive as JSON exceptions,
    // so the code below uses at() and get() without tests of its own for them.
    try {
        const JSON model = JSON::parse(text);
        chip->set_device_name(model.at("device_name").get<std::string>());
        std::map<std::string, std::shared_ptr<const DBCM_INTENT>> intents;
        for (const auto& [type, attributes] : model.at("intents").items())
            intents[type] = read_intent(attributes, origin);
        for (const JSON& entry : model.at("instances")) {
            const std::string type = entry.at("type").get<std::string>();
            // Asked first because at() of the std::map would throw std::out_of_range, which the
            // handler below does not catch.
            if (!intents.contains(type))
                pdb_throw_damaged(origin, "a block's type has no intent");
            DBCM_INSTANCE& instance = chip->add_instance(BCM_HPATH::parse(entry.at("path").get<std::string>()),
                                                         DBCM_INSTANCE(BCM_SYMBOL::intern(type), intents.at(type)));
            for (const auto& [name, value] : entry.at("symbols").items())
                instance.set_symbol(name, BCM_SYMBOL::intern(value.get<std::string>()));
            for (const auto& [name, value] : entry.at("bitvecs").items()) {
                const std::optional<ZTL_BOOL_VECTOR> bits = ZTL_BOOL_VECTOR::from_string(value.get<std::string>());
                if (!bits)
                    pdb_throw_damaged(origin, "a bit vector holds a character other than 0 and 1");
                instance.set_bitvec(name, *bits);
            }
        }
        for (const JSON& entry : model.at("rpis")) {
            DBCM_RPI& rpi = chip->edit_rpi(BCM_HPATH::parse(entry.at("path").get<std::string>()));
            for (const JSON& bit : entry.at("bits"))
                rpi.set_rpi_bit(bit.at(0).get<uint32_t>(), bit.at(1).get<bool>());
        }
        read_device(model.at("device"), chip->get_device());
    } catch (const nlohmann::json::exception& failure) {
        pdb_throw_damaged(origin, failure.what());
    }
    return chip;
}

DBCM_DB_MANAGER& DBCM_DB_MANAGER::get_or_create_instance()
{
    static DBCM_DB_MANAGER s_manager;
    return s_manager;
}

// The extension is joined on with no separator, so the name from the environment already ends in
// the revision: "db/top" gives "db/top.bcm". It is asked for anew at each call and so follows a
// change of revision.
std::string DBCM_DB_MANAGER::get_database_path()
{
    return gen_get_db_dir_full_name() + k_bcm_database.extension;
}

// The pointer is borrowed and lasts until the manager replaces or drops the chip. Null means that
// there is no database file at the path.
DBCM_CHIP* DBCM_DB_MANAGER::read_chip()
{
    const std::string path = get_database_path();
    // An unwritten chip is returned whatever the path, as no file holds it yet. Otherwise the path
    // alone decides, so a file changed on disk under the same path is not read again until forget
    // is called.
    if (m_chip && (m_path == path || m_unwritten))
        return m_chip.get();
    // Dropped before the file is looked for, so that no chip of the earlier path remains if there
    // is no file or reading it throws.
    m_chip.reset();
    if (!FIO_FILE_SYSTEM::exists(path))
        return nullptr;
    m_chip = dbcm_read_text(pdb_read_file(path, k_bcm_database), path);
    m_path = path;
    return m_chip.get();
}

// The chip must not be null. Its text is made before it moves into the cache, and m_path then
// names the file just written, so that read_chip need not read it back.
void DBCM_DB_MANAGER::write_chip(std::unique_ptr<DBCM_CHIP> chip)
{
    const std::string path = get_database_path();
    pdb_write_file(path, k_bcm_database, dbcm_write_text(*chip));
    m_chip = std::move(chip);
    m_path = path;
    m_unwritten = false;
}

// Holds the pair for a later write and replaces a pair still waiting. Both are required, because
// write stores both.
void DBCM_DB_MANAGER::set_chip(std::unique_ptr<DBCM_CHIP> chip, std::unique_ptr<U2B2_PORT_MAP_DB> port_map)
{
    INTERNAL_ASSERT_TEXT(chip && port_map, "port_map_db != NULL");
    m_chip = std::move(chip);
    m_port_map = std::move(port_map);
    // The chip belongs to no file yet; m_unwritten is what makes read_chip return it.
    m_path.clear();
    m_unwritten = true;
}

void DBCM_DB_MANAGER::write()
{
    // A chip that was read from disk or already written needs no saving, so a second call does
    // nothing.
    if (!m_unwritten)
        return;
    m_port_map->write_to_pdb();
    m_port_map.reset();
    // The chip moves out and, once written, back into m_chip as the same object, so pointers from
    // read_chip stay valid.
    write_chip(std::move(m_chip));
}

// Discards an unwritten chip and port map without saving them; the next read_chip goes to the
// disk.
void DBCM_DB_MANAGER::forget()
{
    m_chip.reset();
    m_path.clear();
    m_port_map.reset();
    m_unwritten = false;
}
