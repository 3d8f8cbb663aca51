// Reads a family's description: its elements, I/O standards and enumerations, with its blocks and dies from the other
// parts of the reader, the checks of its routing's kinds of element, and a family described by what differs from
// another.
#include "platform/device/description/dev_description_reader.h"
#include "platform/device/description/dev_description.h"
#include "platform/device/description/dev_description_json.h"

#include "platform/base/text.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/ids/cdb_atom_type.h"
#include "platform/ids/cdb_re_type.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <concepts>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace {

using dev_description_json::FAULT;
using dev_description_json::JSON;
using dev_description_json::json_fault;
using dev_description_json::parse_text;
using dev_description_json::read_text;
using dev_description_reader::element_named;
using dev_description_reader::k_max_pins;
using dev_description_reader::read_any_datum;
using dev_description_reader::read_blocks;
using dev_description_reader::read_datum;
using dev_description_reader::read_die;
using dev_description_reader::read_element;
using dev_description_reader::read_number;
using dev_description_reader::VALUE;

DEV_INT_TABLE read_purposes(const VALUE& list)
{
    DEV_INT_TABLE rows;
    for (const VALUE& purpose : list.items()) {
        purpose.allow_only({"element", "mode"});
        rows.push_back({read_element(purpose["element"]), purpose["mode"].id<DEV_PHYS_IMPL_ENUM>("DEV_PHYS_IMPL_")});
    }
    return rows;
}

// The fitter gives the element the atoms of this type, so it must be one that netlists know.
std::string read_primitive(const VALUE& value)
{
    value.require(id_from_name<CDB_ATOM_TYPE>(value.text() + "_ENUM", "CDB_ATOM_").has_value(),
                  [&] { return fmt::format("no atom type is called \"{}\"", value.text()); });
    return value.text();
}

void read_element_kind(const VALUE& kind, DEV_FAMILY_DESCRIPTION& family)
{
    const DEV_ELEMENT_ENUM element = element_named(kind, kind.key());
    DEV_ELEMENT_DESC& description = family.basic_info.describe_element(element);
    description.set_int_data(DEV_ELEMENT_DESC_INT_TOTAL_COUNT, 0);
    for (const VALUE& datum : kind.members()) {
        if (datum.key() == "primitive")
            family.primitives[element] = read_primitive(datum);
        else if (datum.key() == "counted_as")
            family.counted_as[element] = read_element(datum);
        else if (datum.key() == "purposes")
            description.set_2d_int_data(DEV_ELEMENT_DESC_2D_INT_PURPOSES, read_purposes(datum));
        else if (datum.key() == "routing_type")
            description.set_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE,
                                     datum.id_named<CDB_RE_TYPE>(datum.text() + "_ENUM", "CDB_RE_"));
        else
            read_any_datum(datum, "DEV_ELEMENT_DESC_", description);
    }
}

void read_io(const VALUE& root, DEV_FAMILY_DESCRIPTION& family)
{
    for (const VALUE& standard : root["io_standards"].items()) {
        DEV_IO_STANDARD_DESC& description =
            family.io_standards.emplace_back(standard["name"].user_name(dstr_get_dev_io_standard_enum_by_string));
        description.set_int_data(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE,
                                 standard["vccio"].user_name(dstr_get_dev_voltage_enum_by_string));
        for (const VALUE& datum : standard.members())
            if (datum.key() != "name" && datum.key() != "vccio")
                datum.require(read_datum(datum, "DEV_IO_STANDARD_DESC_", description) ||
                                  read_number(datum, "DEV_IO_STANDARD_DESC_", description),
                              "expected a number, true or false");
    }
    const VALUE default_standard = root["default_io_standard"];
    family.default_io_standard = default_standard.user_name(dstr_get_dev_io_standard_enum_by_string);
    default_standard.require(std::ranges::count(family.io_standards, family.default_io_standard,
                                                &DEV_IO_STANDARD_DESC::get_io_standard_enum),
                             "is not among the I/O standards");

    for (const VALUE& function : root.optional_items("pad_functions")) {
        function.allow_only({"bank", "position", "name", "flags"});
        const auto flags = function.ids<DEV_PAD_BOOL_DATA_ENUM>("flags", "DEV_PAD_BOOL_");
        family.pad_functions.push_back({function["bank"].number(1, DEV_NUM_SIDES) - 1,
                                        function["position"].number(0, k_max_pins),
                                        function["name"].text(),
                                        {flags.begin(), flags.end()}});
    }
    for (const VALUE& name : root.optional_items("configuration_pins"))
        family.configuration_pins.push_back(name.text());
}

// Each enumeration gives the texts of its values: {"CDB_PLL_EXTCLK_CNT_SRC_ENUM": {"0": "c_0_cnt"}}.
void read_enumeration_texts(const VALUE& enumerations, DEV_FAMILY_DESCRIPTION& family)
{
    constexpr int k_max_enumeration_value = 1 << 20;
    for (const VALUE& enumeration : enumerations.members()) {
        std::map<int, std::string>& texts = family.enumeration_texts[enumeration.key()];
        for (const VALUE& text : enumeration.members()) {
            int value = -1;
            const auto [end, fault] = std::from_chars(text.key().data(), text.key().data() + text.key().size(), value);
            text.require(fault == std::errc() && end == text.key().data() + text.key().size() && value >= 0 &&
                             value <= k_max_enumeration_value,
                         "an enumeration's values are whole numbers from 0");
            texts[value] = text.text();
        }
    }
}

// The lines that a block's sites are reached from; the graph has no edges from them into the block.
struct UNLISTED_LINES {
    DEV_ELEMENT_ENUM element;
    bool (*used)(const DEV_BLOCK_DESCRIPTION&);
};

constexpr UNLISTED_LINES k_unlisted_lines[] = {
    {DEV_ELEMENT_BLOCK_INPUT_LINE, [](const DEV_BLOCK_DESCRIPTION& block) { return block.input_lines > 0; }},
    {DEV_ELEMENT_BLOCK_CONTROL_LINE, [](const DEV_BLOCK_DESCRIPTION& block) { return block.control_lines > 0; }},
    {DEV_ELEMENT_LOCAL_LINE, [](const DEV_BLOCK_DESCRIPTION& block) { return block.has_local_lines; }},
};

std::vector<const DEV_BLOCK_DESCRIPTION*> all_blocks(const DEV_FAMILY_DESCRIPTION& family)
{
    std::vector<const DEV_BLOCK_DESCRIPTION*> blocks{&family.io_block, &family.clock_block};
    for (const auto& [letter, block] : family.core_blocks)
        blocks.push_back(&block);
    for (const auto& [name, block] : family.hard_blocks)
        blocks.push_back(&block);
    return blocks;
}

// The kinds of element that the die's routing is made of, each of which the router and the assembler know by its
// routing type.
std::set<DEV_ELEMENT_ENUM> routing_elements(const DEV_FAMILY_DESCRIPTION& family)
{
    std::set<DEV_ELEMENT_ENUM> elements{DEV_ELEMENT_ROW_CLOCK};
    for (const DEV_BLOCK_DESCRIPTION* block : all_blocks(family)) {
        for (const UNLISTED_LINES& lines : k_unlisted_lines)
            if (lines.used(*block))
                elements.insert(lines.element);
        for (const DEV_ELEMENT_ENUM element : {block->output_element, block->clock_element, block->global_line})
            if (element != DEV_ELEMENT_INVALID)
                elements.insert(element);
        for (const DEV_NAMED_WIRES& wires : block->named_wires)
            elements.insert(wires.element);
    }
    for (const DEV_DIE_DESCRIPTION& die : family.dies)
        for (const DEV_WIRE_DESCRIPTION& wire : die.wires)
            elements.insert({wire.row_element, wire.column_element});
    return elements;
}

// What the derived die and the tools that use it take for granted of the element kinds.
void check_routing_elements(const VALUE& elements, const DEV_FAMILY_DESCRIPTION& family)
{
    const auto described = [&](DEV_ELEMENT_ENUM element) { return family.basic_info.get_element_by_enum(element); };
    const auto place_of = [&](DEV_ELEMENT_ENUM element) {
        const std::string name = gen_tolower(id_text(element, "DEV_ELEMENT_"));
        return elements.has(name.c_str()) ? elements[name.c_str()] : elements;
    };
    for (const DEV_ELEMENT_ENUM element : routing_elements(family)) {
        const DEV_ELEMENT_DESC* description = described(element);
        if (description && description->is_valid_int_enum(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE))
            continue;
        place_of(element).fail(fmt::format("the routing element {} has no \"routing_type\"",
                                           gen_tolower(id_text(element, "DEV_ELEMENT_"))));
    }
    for (const UNLISTED_LINES& lines : k_unlisted_lines) {
        if (std::ranges::none_of(all_blocks(family),
                                 [&](const DEV_BLOCK_DESCRIPTION* block) { return lines.used(*block); }))
            continue;
        const DEV_ELEMENT_DESC* description = described(lines.element);
        place_of(lines.element)
            .require(description->get_bool_data(DEV_ELEMENT_DESC_BOOL_HAS_UNLISTED_FANOUTS),
                     "a block's lines reach its sites without edges, so they need \"has_unlisted_fanouts\": true");
    }
}

DEV_FAMILY_DESCRIPTION read_family(const VALUE& root, const std::string& path)
{
    root.allow_only({"family", "traits", "assembler", "core_millivolts", "data", "elements", "core_blocks",
                     "hard_blocks", "io_block", "clock_block", "clock_capacity", "io_standards", "default_io_standard",
                     "pad_functions", "configuration_pins", "enumerations", "devices"});
    DEV_FAMILY_DESCRIPTION family;
    family.family = root["family"].user_name(dstr_get_dev_family_enum_by_string);
    family.traits = root.ids<DEV_FAMILY_TRAIT_ENUM>("traits", "DEV_FAMILY_TRAIT_");
    if (root.has("assembler"))
        family.assembler_data_path = std::filesystem::absolute(path).replace_filename(root["assembler"].text());
    family.core_millivolts = root["core_millivolts"].number(1);
    root["core_millivolts"].require(DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(family.core_millivolts),
                                    "is no known voltage");

    family.basic_info = DEV_BASIC_INFO(family.family, DEV_DEVICE_INVALID);
    for (const VALUE& datum : root["data"].members())
        read_any_datum(datum, "DEV_BASIC_INFO_", family.basic_info);
    root["data"].require(family.basic_info.get_third_coordinate_enum() == DEV_LOCATION_SUB_LOC,
                         "the third coordinate of a described die is the sub-location");
    for (const VALUE& kind : root["elements"].members())
        read_element_kind(kind, family);
    read_blocks(root, family);
    read_io(root, family);
    if (root.has("enumerations"))
        read_enumeration_texts(root["enumerations"], family);
    for (const VALUE& die : root["devices"].items())
        family.dies.push_back(read_die(die, family));
    check_routing_elements(root["elements"], family);
    return family;
}

} // namespace

namespace {

// The descriptions of families of their own that were read without a fault, by absolute path, with their text: a
// family derived from one of them takes its tree from here rather than parsing and checking the file again, as long as
// the file still holds that text. Every tool reads every description, and the catalogue reads a family before those
// derived from it, which each read it again.
class SOUND_DESCRIPTIONS {
public:
    static SOUND_DESCRIPTIONS& get()
    {
        static SOUND_DESCRIPTIONS s_descriptions;
        return s_descriptions;
    }

    void keep(const std::string& path, std::string text, JSON tree)
    {
        const std::scoped_lock lock(m_mutex);
        m_descriptions.insert_or_assign(std::filesystem::absolute(path).string(),
                                        DESCRIPTION{std::move(text), std::move(tree)});
    }

    // A copy of the tree, which the caller changes.
    std::optional<JSON> find(const std::string& absolute_path, const std::string& text) const
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_descriptions.find(absolute_path);
        if (found == m_descriptions.end() || found->second.text != text)
            return std::nullopt;
        return found->second.tree;
    }

private:
    struct DESCRIPTION {
        std::string text;
        JSON tree;
    };

    mutable std::mutex m_mutex;
    std::map<std::string, DESCRIPTION> m_descriptions;
};

// What a derived file gives replaces the base's, but an object that both give takes the derived one's members in
// turn, so that a family can change one key of one block.
void merge_description(JSON& base, const JSON& derived)
{
    if (!base.is_object() || !derived.is_object()) {
        base = derived;
        return;
    }
    for (const auto& [key, value] : derived.items())
        merge_description(base[key], value);
}

// A family of the same generation as another is described by what differs: what its file gives replaces the other's,
// and it takes the rest from the file that it names. The assembler data, whose settings belong to the other
// family, it has only where it names them itself.
JSON take_base_description(const VALUE& root, const std::string& path, std::optional<DEV_DESCRIPTION_SOURCE>& source)
{
    const VALUE base_name = root["derived_from"];
    const std::string base_path = std::filesystem::absolute(path).replace_filename(base_name.text());
    JSON base;
    try {
        const std::string text = read_text(base_path);
        source = DEV_DESCRIPTION_SOURCE{base_path, dev_digest_description(text)};
        if (std::optional<JSON> sound = SOUND_DESCRIPTIONS::get().find(base_path, text)) {
            base = std::move(*sound);
        } else {
            base = parse_text(text);
            VALUE(base).require(base.is_object() && !base.contains("derived_from"),
                                "names no description of its own family");
            // A fault of the other file is told as its own, not as one of the keys that this file takes from it.
            read_family(VALUE(base), base_path);
        }
    } catch (const JSON::exception& exception) {
        base_name.fail(json_fault(exception));
    } catch (const FAULT& fault) {
        base_name.fail(fault.text);
    }
    base.erase("assembler");
    for (const auto& [key, value] : root.json().items())
        if (key != "derived_from")
            merge_description(base[key], value);
    return base;
}

} // namespace

std::optional<DEV_FAMILY_DESCRIPTION> dev_read_description(const std::string& path, std::string* error,
                                                           std::string* family_name)
{
    try {
        return dev_read_description_text(path, read_text(path), error, family_name);
    } catch (const FAULT& fault) {
        *error = fault.text;
    }
    return std::nullopt;
}

std::optional<DEV_FAMILY_DESCRIPTION> dev_read_description_text(const std::string& path, const std::string& text,
                                                                std::string* error, std::string* family_name)
{
    try {
        JSON root = parse_text(text);
        if (const auto name = root.find("family");
            family_name && root.is_object() && name != root.end() && name->is_string())
            *family_name = name->get<std::string>();
        if (root.is_object() && root.contains("derived_from")) {
            std::optional<DEV_DESCRIPTION_SOURCE> base;
            DEV_FAMILY_DESCRIPTION family = read_family(VALUE(take_base_description(VALUE(root), path, base)), path);
            family.base = std::move(base);
            return family;
        }
        DEV_FAMILY_DESCRIPTION family = read_family(VALUE(root), path);
        SOUND_DESCRIPTIONS::get().keep(path, text, std::move(root));
        return family;
    } catch (const JSON::exception& exception) {
        *error = json_fault(exception);
    } catch (const FAULT& fault) {
        *error = fault.text;
    }
    return std::nullopt;
}
