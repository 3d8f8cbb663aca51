/*
 * Turns the JSON descriptions of a device's assembler data into calls on an ASMDB_BUILDER.
 * asmdb_load_die passes the files of the device's folder through asmdb_read_description into one
 * builder, then checks the whole and builds the database, so a block and its arch groups may stand
 * in different files. The section readers convert values with the helpers at the top and hand the
 * results to the builder. The helpers know no file name: they throw through reject, and
 * asmdb_read_description throws the error again with the origin in front.
 */
#include "platform/assembler/asmdb_reader.h"

#include "platform/base/file_system.h"
#include "platform/base/text.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"

#include <nlohmann/json.hpp>

namespace {

using JSON = nlohmann::ordered_json;

constexpr std::string_view k_entries_key = "entries";
// Bounds "index_count", so that a mistyped number cannot make read_indexes allocate a huge list.
constexpr int64_t k_max_index_range = 1 << 16;

// As it never returns, it may stand at the end of a function that has to give a value, as in
// to_area.
template <class... ARGS>
[[noreturn]] void reject(fmt::format_string<ARGS...> format, ARGS&&... args)
{
    throw ASMDB_DESCRIPTION_ERROR(fmt::format(format, std::forward<ARGS>(args)...));
}

// Hands its argument back, so that the check can stand inside an expression; the reference is good
// for as long as the value passed in.
const JSON& as_object(const JSON& value)
{
    if (!value.is_object())
        reject("{} is not an object", value.dump());
    return value;
}

// Any object may carry a "comment".
void check_keys(const JSON& object, std::initializer_list<std::string_view> known)
{
    // as_object rejects anything but an object here, so readers that call this first may look up
    // keys afterwards.
    for (const auto& [key, value] : as_object(object).items())
        if (key != "comment" && std::ranges::find(known, key) == known.end())
            reject("unknown key \"{}\"", key);
}

// Both are empty for a missing key. One value stands for a list of one.
std::vector<const JSON*> list_at(const JSON& object, const char* key)
{
    // The pointers lead into `object`, which must outlive the list. `contains` has to come before
    // `[]`, because a const JSON object must not be indexed with a key that it lacks.
    std::vector<const JSON*> values;
    if (!object.contains(key))
        return values;
    if (!object[key].is_array())
        return {&object[key]};
    for (const JSON& value : object[key])
        values.push_back(&value);
    return values;
}

auto members_at(const JSON& object, const char* key)
{
    // The result of items() refers to the object that it walks. The empty object is therefore
    // static: a local one would be gone by the time the caller's loop runs.
    static const JSON s_empty = JSON::object();
    return (object.contains(key) ? as_object(object[key]) : s_empty).items();
}

template <class NUMBER>
NUMBER to_number(const JSON& value)
{
    // The parser stores numbers without a minus sign as unsigned, and these are compared as
    // uint64_t because the largest would not fit int64_t. For uint32_t, 4294967295 passes and -1
    // fails; 1.0 counts as floating point and fails for every type.
    const bool fits = value.is_number_unsigned()
                          ? std::in_range<NUMBER>(value.get<uint64_t>())
                          : value.is_number_integer() && std::in_range<NUMBER>(value.get<int64_t>());
    if (!fits)
        reject("{} is not a number in the allowed range", value.dump());
    return value.get<NUMBER>();
}

uint32_t number_at(const JSON& object, const char* key, uint32_t fallback)
{
    return object.contains(key) ? to_number<uint32_t>(object[key]) : fallback;
}

template <class NUMBER>
std::vector<NUMBER> numbers_at(const JSON& object, const char* key)
{
    std::vector<NUMBER> numbers;
    for (const JSON* value : list_at(object, key))
        numbers.push_back(to_number<NUMBER>(*value));
    return numbers;
}

// JSON keys are strings, so tables keyed by number come through here. The number is parsed as an
// int, which limits keys to the range from 0 to 2147483647.
uint32_t key_to_number(const std::string& key)
{
    const std::optional<int> number = gen_parse_int(key);
    if (!number || *number < 0)
        reject("key \"{}\" is not a number", key);
    return static_cast<uint32_t>(*number);
}

template <class ENUM>
ENUM to_id(const std::string& name, std::string_view what)
{
    const std::optional<ENUM> id = id_from_name<ENUM>(name);
    if (!id)
        reject("unknown {} \"{}\"", what, name);
    return *id;
}

// A name that is not a string makes `get` throw the JSON library's own exception, which
// asmdb_read_description catches too.
ASMDB_ARCH_GROUP_BLOCK_TYPE to_block_type(const JSON& name)
{
    return to_id<ASMDB_ARCH_GROUP_BLOCK_TYPE>(name.get<std::string>(), "block type");
}

ASMDB_DIRT_TYPE to_dirt_type(const std::string& name)
{
    return to_id<ASMDB_DIRT_TYPE>(name, "DIRT element");
}

// DIRT

ASMDB_DIRT read_dirt(ASMDB_DIRT_TYPE type, const JSON& value);

// Entries all get the type ASMDB_DIRT_ENTRY, so unlike named members, many of the same type may
// stand under one node.
void read_dirt_entries(ASMDB_DIRT& node, const JSON& entries)
{
    if (!entries.is_array())
        reject("{} is not a list", entries.dump());
    for (const JSON& entry : entries)
        node.add_child(read_dirt(ASMDB_DIRT_ENTRY, entry));
}

// A key names the type of the child it adds, while "entries" adds its list straight to the node,
// so a node may have both. The top-level members of all files meet in the builder's one tree, so
// an element given at the top of two files is rejected as well.
void read_dirt_members(ASMDB_DIRT& node, const JSON& members)
{
    for (const auto& [key, value] : as_object(members).items()) {
        if (key == k_entries_key)
            read_dirt_entries(node, value);
        else if (node.get_element(to_dirt_type(key)) != nullptr)
            reject("DIRT element \"{}\" is given twice", key);
        else
            node.add_child(read_dirt(to_dirt_type(key), value));
    }
}

// The first value decides the kind of node: a string gives a string node, a number an integer
// node, anything else a list node. So 5 and [5] give the same integer node, [[1, 2], [3]] gives a
// list node with two integer entries, and [] gives a list node without children.
ASMDB_DIRT read_dirt(ASMDB_DIRT_TYPE type, const JSON& value)
{
    const JSON values = value.is_array() ? value : JSON::array({value});
    if (!values.empty() && values.front().is_string())
        return {type, values.get<std::vector<std::string>>()};
    if (!values.empty() && values.front().is_number()) {
        std::vector<int32_t> integers;
        // Later values have to match the first: [1, "a"] fails here in to_number, and ["a", 1]
        // fails in the conversion to strings above.
        for (const JSON& number : values)
            integers.push_back(to_number<int32_t>(number));
        return {type, std::move(integers)};
    }
    ASMDB_DIRT node(type);
    if (value.is_array())
        read_dirt_entries(node, value);
    else
        read_dirt_members(node, value);
    return node;
}

// Blocks

std::vector<uint32_t> select_pads(const JSON& block, const DEV_DEVICE& device)
{
    // One mark is enough, and a pad with several is still added once. Without marks no pad is
    // chosen. The gids come in the order of the pad ids and are not sorted.
    std::vector<DEV_PAD_BOOL_DATA_ENUM> marks;
    for (const JSON* name : list_at(block, "pads"))
        marks.push_back(to_id<DEV_PAD_BOOL_DATA_ENUM>(name->get<std::string>(), "pad property"));

    std::vector<uint32_t> gids;
    const DEV_PAD_INFO* pads = device.get_pad_info();
    for (int id = 0; pads != nullptr && id < pads->get_number_of_pads(); ++id) {
        const DEV_PAD& pad = *pads->get_pad(id);
        if (pad.get_global_id() != DEV_ILLEGAL_GLOBAL_ID &&
            std::ranges::any_of(marks, [&](DEV_PAD_BOOL_DATA_ENUM mark) { return pad.get_bool_data(mark); }))
            gids.push_back(pad.get_global_id());
    }
    return gids;
}

// The outermost block that an element lies in, or the element itself.
DEV_GLOBAL_ID block_of(const DEV_DIE_INFO& die, uint32_t gid)
{
    const DEV_GLOBAL_ID outermost = die.get_enclosing_block(gid);
    return outermost == DEV_ILLEGAL_GLOBAL_ID ? gid : outermost;
}

// Keeps the elements that are, or lie in, one of the blocks of the die named under "in", or with "not_in" those that
// are not and do not lie in one of the blocks named there; names that the die lacks name nothing.
std::vector<uint32_t> select_by_block(const JSON& json, const DEV_DIE_INFO& die, std::vector<uint32_t> gids)
{
    const bool keep_named = json.contains("in");
    std::set<uint32_t> named;
    for (const JSON* name : list_at(json, keep_named ? "in" : "not_in"))
        if (const DEV_GLOBAL_ID gid = die.find_element(name->get<std::string>()); gid != DEV_ILLEGAL_GLOBAL_ID)
            named.insert(gid);
    // An element goes when its membership differs from the one wanted. With "not_in", keep_named
    // is false, so an element in a named block gives true != false and is erased. If the die has
    // none of the names, "in" keeps nothing and "not_in" keeps everything.
    std::erase_if(gids, [&](uint32_t gid) { return named.contains(block_of(die, gid)) != keep_named; });
    return gids;
}

// Keeps the elements that are, or lie in, a block at that place of its quad.
std::vector<uint32_t> select_by_quad_position(const JSON& json, const DEV_DIE_INFO& die, std::vector<uint32_t> gids)
{
    const int position = to_number<int>(json["quad_position"]);
    std::erase_if(gids, [&](uint32_t gid) { return die.get_quad_place(block_of(die, gid)).position != position; });
    return gids;
}

// Keeps the elements whose own block, the one right around them, is of that kind.
std::vector<uint32_t> select_by_parent(const JSON& json, const DEV_DIE_INFO& die, std::vector<uint32_t> gids)
{
    const auto parent_kind = to_id<DEV_ELEMENT_ENUM>(json["directly_in"].get<std::string>(), "element");
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO& hierarchy = *die.get_ddkn_die_info()->get_place_info()->get_hierarchy_info();
    std::erase_if(gids, [&](uint32_t gid) {
        // Unlike the two filters above, this one looks at the nearest block, not the outermost. An
        // element without a parent is dropped before the parent's kind is looked up.
        const DEV_GLOBAL_ID parent = hierarchy.get_parent(gid);
        return parent == DEV_ILLEGAL_GLOBAL_ID || die.get_element_enum(parent) != parent_kind;
    });
    return gids;
}

// Fills block.gids or block.count from the one source that the block names. The filters run one
// after the other, so an element has to pass each one that is given.
void read_block_instances(ASMDB_BLOCK_DESC& block, const JSON& json, const DEV_DEVICE& device)
{
    const auto sources = {"element", "pads", "gids", "count", "every_global_id"};
    // Having exactly one source lets the chain below end in a plain else: only "count" and
    // "every_global_id" are left by then, and the presence of the latter key is enough to select
    // it.
    if (std::ranges::count_if(sources, [&](const char* key) { return json.contains(key); }) != 1)
        reject("block {} needs exactly one of: {}", asmdb_get_debug_string(block.type), fmt::join(sources, ", "));
    // Only the "element" branch runs the filters, so beside another source these keys would be
    // ignored without a word.
    for (const char* key : {"in", "not_in", "quad_position", "directly_in"})
        if (json.contains(key) && !json.contains("element"))
            reject("block {} takes \"{}\" only with \"element\"", asmdb_get_debug_string(block.type), key);
    const bool selects_by_block = json.contains("in") || json.contains("not_in");
    if (json.contains("in") && json.contains("not_in"))
        reject("block {} takes \"in\" or \"not_in\", not both", asmdb_get_debug_string(block.type));

    const DEV_DIE_INFO& die = *device.get_die_info();
    if (json.contains("element")) {
        block.gids = die.get_global_ids(to_id<DEV_ELEMENT_ENUM>(json["element"].get<std::string>(), "element"));
        // The filters below only remove gids, so the list stays of one kind and keeps the order in
        // which the die gave it.
        block.gids_of_a_kind = true;
        if (selects_by_block)
            block.gids = select_by_block(json, die, std::move(block.gids));
        if (json.contains("quad_position"))
            block.gids = select_by_quad_position(json, die, std::move(block.gids));
        if (json.contains("directly_in"))
            block.gids = select_by_parent(json, die, std::move(block.gids));
    } else if (json.contains("pads"))
        block.gids = select_pads(json, device);
    else if (json.contains("gids"))
        block.gids = numbers_at<uint32_t>(json, "gids");
    else
        block.count =
            json.contains("count") ? number_at(json, "count", 0) : static_cast<uint32_t>(die.get_num_global_ids());
}

ASMDB_BLOCK_DESC read_block(const JSON& json, const DEV_DEVICE& device)
{
    check_keys(json, {"type", "element", "in", "not_in", "quad_position", "directly_in", "pads", "gids", "count",
                      "every_global_id", "subspace", "listed_only"});
    // `at` throws when the type is missing. `value` gives false for an absent flag, but throws for
    // one that is not a boolean.
    ASMDB_BLOCK_DESC block{.type = to_block_type(json.at("type")),
                           .in_subspace = json.value("subspace", false),
                           .is_listed_only = json.value("listed_only", false)};
    // For BLOCK_MEAB the user string is "MEAB", and the name becomes "meab".
    block.info.icd_block_name = gen_tolower(asmdb_get_user_string(block.type));
    read_block_instances(block, json, device);
    return block;
}

// Arch groups

PGMIO_AREA to_area(const std::string& name)
{
    // Indexed by the value of PGMIO_AREA, so the names must follow the order of the enumeration.
    // An area added to PGMIO_AREAS needs its name here, or the loop reads past the end.
    constexpr std::string_view k_names[] = {"cram", "cff", "unvm", "option_register"};
    for (const PGMIO_AREA area : PGMIO_AREAS)
        if (k_names[static_cast<size_t>(area)] == name)
            return area;
    reject("unknown area \"{}\"", name);
}

// An "index_count" of 3 gives 0, 1 and 2, an "index" gives the numbers listed, and without either
// the only index is -1. An empty list or a count of 0 gives no index, and so no group.
std::vector<int32_t> read_indexes(const JSON& json)
{
    if (!json.contains("index_count"))
        return json.contains("index") ? numbers_at<int32_t>(json, "index") : std::vector{-1};
    const uint32_t count = number_at(json, "index_count", 0);
    if (json.contains("index") || count > k_max_index_range)
        reject("\"index_count\" must stand alone and be at most {}", k_max_index_range);
    std::vector<int32_t> indexes(count);
    std::iota(indexes.begin(), indexes.end(), 0);
    return indexes;
}

// Reads what all groups of one description share. Block type, type and index are left for
// read_groups to fill in.
ASMDB_ARCH_GROUP_DESC read_encoding(const JSON& json)
{
    ASMDB_ARCH_GROUP_DESC group{.width = number_at(json, "width", 1),
                                .instances_per_block = number_at(json, "instances_per_block", 1),
                                .area = to_area(json.value("area", "cram")),
                                .default_setting = number_at(json, "default", ASMDB_NO_SETTING),
                                .parameter_name = json.value("parameter", "")};
    // The tables run in different directions: "patterns" is keyed by the setting, whereas the two
    // enum tables lead to it. An entry "1": 6 under "patterns" gives setting 1 the pattern 6, but
    // under "enum_values" it gives value 1 the setting 6.
    for (const auto& [setting, pattern] : members_at(json, "patterns"))
        group.patterns[key_to_number(setting)] = to_number<uint32_t>(pattern);
    for (const auto& [value, setting] : members_at(json, "enum_values"))
        group.enum_values[key_to_number(value)] = to_number<uint32_t>(setting);
    for (const auto& [text, setting] : members_at(json, "enum_texts"))
        group.enum_texts[text] = to_number<uint32_t>(setting);
    return group;
}

// Adds a group for each pairing of type and index: two types with an "index_count" of 3 make six
// groups, and twelve if the section names two blocks.
void read_groups(ASMDB_BUILDER& builder, const JSON& json, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    check_keys(json, {"type", "index", "index_count", "width", "instances_per_block", "area", "default", "patterns",
                      "enum_values", "enum_texts", "parameter", "data"});
    if (!json.contains("type"))
        reject("arch group {} has no type", json.dump());
    ASMDB_ARCH_GROUP_DESC group = read_encoding(json);
    group.block_type = block_type;
    // Read once and passed along with each group. It has no value when the key is absent, which
    // differs from holding a node without children.
    std::optional<ASMDB_DIRT> data;
    if (json.contains("data"))
        data.emplace(read_dirt(ASMDB_DIRT_ARCH_GROUP_DATA, json["data"]));

    for (const JSON* type : list_at(json, "type")) {
        // One object serves for all the groups, so type and index must be set anew before each
        // add_arch_group.
        group.type = to_id<ASMDB_ARCH_GROUP_TYPE>(type->get<std::string>(), "arch-group type");
        for (const int32_t index : read_indexes(json)) {
            group.index = index;
            builder.add_arch_group(group, data);
        }
    }
}

void read_group_section(ASMDB_BUILDER& builder, const JSON& section)
{
    check_keys(section, {"block", "groups"});
    if (!section.contains("block"))
        reject("a section of arch groups names no block");
    for (const JSON* block : list_at(section, "block"))
        for (const JSON* groups : list_at(section, "groups"))
            read_groups(builder, *groups, to_block_type(*block));
}

void read_conversion(ASMDB_BUILDER& builder, const JSON& json)
{
    check_keys(json, {"name", "table", "from", "to"});
    const std::string name = json.at("name").get<std::string>();
    builder.add_conversion(name, numbers_at<int32_t>(json, "table"));
    // Either key demands the other, since `at` throws for the missing one. With neither, the table
    // is only added under its name.
    if (json.contains("from") || json.contains("to"))
        builder.add_block_conversion({to_block_type(json.at("from")), to_block_type(json.at("to")), name});
}

// The sections are taken in this order, however the file arranges them, and an absent section adds
// nothing.
void read_description(ASMDB_BUILDER& builder, const DEV_DEVICE& device, const JSON& json)
{
    check_keys(json, {"blocks", "constants", "arch_groups", "conversions", "dirt"});
    for (const JSON* block : list_at(json, "blocks"))
        builder.add_block(read_block(*block, device));
    // The keys of both levels name DIRT elements: the outer one the block, the inner one the
    // constant.
    for (const auto& [block, constants] : members_at(json, "constants"))
        for (const auto& [name, value] : as_object(constants).items())
            builder.add_constant(to_dirt_type(block), to_dirt_type(name), to_number<int32_t>(value));
    for (const JSON* section : list_at(json, "arch_groups"))
        read_group_section(builder, *section);
    for (const JSON* conversion : list_at(json, "conversions"))
        read_conversion(builder, *conversion);
    if (json.contains("dirt"))
        read_dirt_members(builder.get_dirt(), json["dirt"]);
}

} // namespace

void asmdb_read_description(ASMDB_BUILDER& builder, const DEV_DEVICE& device, std::string_view json_text,
                            const std::string& origin)
{
    // Stands outside the try block, as its message already carries the origin.
    if (const std::optional<std::string> fault = gen_find_json_text_fault(json_text))
        reject("{}: {}", origin, *fault);
    builder.set_origin(origin);
    // After an error the builder still holds whatever was added before it.
    try {
        read_description(builder, device, JSON::parse(json_text));
    } catch (const JSON::exception& error) {
        // What one handler throws is not caught by the handler beside it, so the origin is put in
        // front only once.
        reject("{}: {}", origin, error.what());
    } catch (const ASMDB_DESCRIPTION_ERROR& error) {
        reject("{}: {}", origin, error.what());
    }
}

static void read_folder(ASMDB_BUILDER& builder, const DEV_DEVICE& device, const std::string& folder)
{
    const std::vector<std::string> paths = FIO_FILE_SYSTEM::find_files(folder + "/*.json");
    // Without this check, a wrong folder would lead to a builder with nothing in it instead of a
    // clear message.
    if (paths.empty())
        reject("{}: the folder holds no assembler data", folder);
    for (const std::string& path : paths) {
        std::string error;
        const std::optional<std::string> text = fio_read_file(path, &error);
        if (!text)
            reject("{}", error);
        asmdb_read_description(builder, device, *text, path);
    }
}

std::unique_ptr<ASMDB_DIE> asmdb_load_die(const DEV_DEVICE& device)
{
    const std::string& folder = device.get_assembler_data_path();
    // read_block_instances dereferences the die info and relies on this check; other callers of
    // asmdb_read_description have to ensure the same.
    if (folder.empty() || device.get_die_info() == nullptr)
        reject("the device has no assembler data");
    ASMDB_BUILDER builder;
    read_folder(builder, device, folder);
    // The checks of the whole die name the file of what they find wrong.
    builder.check_blocks_have_groups();
    // Building uses up the builder, so checks of the whole die have to come before it.
    return std::move(builder).build();
}
