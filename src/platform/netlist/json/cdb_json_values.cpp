// Checked values, and the parameters of atoms.
#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_views.h"
#include "platform/netlist/json/cdb_json_reader.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/hdb_instance_name.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <charconv>
#include <limits>
#include <tuple>

// Puts the two parts into one message: "width" and "a list" give "width must be a list".
void cdb_json_fail_kind(std::string_view what, std::string_view kind)
{
    cdb_json_fail("{} must be {}", what, kind);
}

std::int64_t cdb_json_number(const CDB_JSON& value, std::string_view what, std::int64_t min, std::int64_t max)
{
    // A value above `max` is caught while still unsigned. Read as signed, 18446744073709551615
    // would turn into -1 and pass a range that includes -1.
    const bool is_huge = value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max);
    // The type test comes first, so `get` never runs on a text or a list. A fraction is refused
    // even when it is whole, such as 2.0.
    if (!value.is_number_integer() || is_huge || value.get<std::int64_t>() < min || value.get<std::int64_t>() > max)
        cdb_json_fail("{} must be a whole number from {} to {}", what, min, max);
    return value.get<std::int64_t>();
}

void cdb_json_allow_keys(const CDB_JSON& object, std::initializer_list<std::string_view> keys)
{
    // Only a key outside the list fails. A missing key goes unnoticed here, and an empty object
    // passes.
    for (const auto& member : object.items())
        if (std::ranges::count(keys, member.key()) == 0)
            cdb_json_fail("unknown key \"{}\"", member.key());
}

HDB_INSTANCE_NAME* cdb_json_create_name(HDB_INSTANCE_NAME* root, std::string_view path)
{
    // A path that begins with '!' is refused without asking `create_name`, so no name is made for
    // it.
    HDB_INSTANCE_NAME* name = path.starts_with('!') ? nullptr : HDB_INSTANCE_NAME::create_name(root, path);
    if (name)
        return name;
    // The levels are counted only after a failure, to choose between the two messages. The count
    // answers false from the first level past the limit.
    int level_count = 0;
    hdb_for_each_hlevel(path,
                        [&level_count](const HDB_HLEVEL&) { return ++level_count <= HDB_INSTANCE_NAME::MAX_LEVELS; });
    if (level_count > HDB_INSTANCE_NAME::MAX_LEVELS)
        cdb_json_fail("a name has more than {} levels", HDB_INSTANCE_NAME::MAX_LEVELS);
    cdb_json_fail("\"{}\" is not a legal name", path);
}

namespace {

constexpr std::string_view k_hexadecimal_prefix = "0x";

// The type's own limits are the allowed range, so the cast loses nothing: `std::uint32_t` gives 0
// to 4294967295. The limits pass through `std::int64_t`, so NUMBER must be a type whose whole
// range fits in it.
template <class NUMBER>
NUMBER read_number(const CDB_JSON& value, const std::string& name)
{
    return static_cast<NUMBER>(
        cdb_json_number(value, name, std::numeric_limits<NUMBER>::min(), std::numeric_limits<NUMBER>::max()));
}

template <class NUMBER>
std::vector<NUMBER> read_numbers(const CDB_JSON& value, const std::string& name)
{
    std::vector<NUMBER> numbers;
    // One bad element fails the whole list, and the message names the list but not the position.
    for (const CDB_JSON& element : cdb_json_list(value, name))
        numbers.push_back(read_number<NUMBER>(element, "each element of " + name));
    return numbers;
}

bool read_bool(const CDB_JSON& value, const std::string& name)
{
    // The numbers 0 and 1 do not stand for false and true here.
    if (!value.is_boolean())
        cdb_json_fail("{} must be true or false", name);
    return value.get<bool>();
}

int read_enumerated(CGA_ENUM_DATA_ENUM id, const CDB_JSON& value, const std::string& name)
{
    // A text is looked up among the enumeration's values and may give none; a number is taken as
    // the value itself.
    const std::optional<int> number =
        value.is_string() ? astr_find_enum_data_value(id, value.get<std::string>()) : read_number<int>(value, name);
    std::string text;
    // A number must have a text of its own where the enumeration has texts; where it has none, any
    // `int` passes. `text` only receives the answer of that test and is then dropped.
    if (!number || (astr_enum_data_has_texts(id) && !astr_get_enum_data_user_string(id, *number, &text)))
        cdb_json_fail("{} is not a value of {}", value.dump(), name);
    return *number;
}

std::optional<ZTL_BOOL_VECTOR> parse_bits(std::string_view text)
{
    // The prefix decides how digits are read: "10" goes to the binary reader, "0x10" to the
    // hexadecimal one as "10". The match is exact, so "0X10" counts as binary text.
    if (text.starts_with(k_hexadecimal_prefix))
        return cdb_parse_hexadecimal(text.substr(k_hexadecimal_prefix.size()));
    return ZTL_BOOL_VECTOR::from_string(text);
}

ZTL_BOOL_VECTOR read_bits(const CDB_JSON& value, const std::string& name)
{
    const std::optional<ZTL_BOOL_VECTOR> bits = parse_bits(cdb_json_text(value, name));
    if (!bits)
        cdb_json_fail("{} must be binary digits, or \"0x\" and hexadecimal ones", name);
    return *bits;
}

// The mask of a look-up table of up to six inputs as hexadecimal digits, which most masks are, read without a vector
// of bits: none when the text is no such mask.
std::optional<CDB_LUTMASK> read_hexadecimal_lutmask(const CDB_JSON& value)
{
    constexpr int k_bits_per_digit = 4;
    // For six inputs this is 64 / 4 = 16 digits, just what the 64-bit `mask` holds, so the
    // conversion below cannot overflow.
    constexpr std::size_t k_most_digits = (std::size_t{1} << CDB_LUTMASK::k_max_inputs) / k_bits_per_digit;
    if (!value.is_string())
        return std::nullopt;
    const std::string_view text = value.get_ref<const std::string&>();
    if (!text.starts_with(k_hexadecimal_prefix))
        return std::nullopt;
    const std::string_view digits = text.substr(k_hexadecimal_prefix.size());
    // Leading zeros count, because the number of digits sets the size of the table: "0x0008" is a
    // mask of 16 bits, not of 4.
    const std::size_t bit_count = digits.size() * k_bits_per_digit;
    // No digits make 0 bits and three make 12; neither is a power of two, so both are left to the
    // general reader.
    if (digits.size() > k_most_digits || !std::has_single_bit(bit_count))
        return std::nullopt;
    constexpr int k_hexadecimal_base = 16;
    std::uint64_t mask = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), mask, k_hexadecimal_base);
    // `from_chars` stops without an error at the first character that is no digit, so the end is
    // compared too; otherwise "0x8g" would be read as 8.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // The position of the only set bit is the input count: "0x8000" has 16 bits, hence 4 inputs.
    return CDB_LUTMASK{std::countr_zero(bit_count), mask};
}

CDB_LUTMASK read_lutmask(const CDB_JSON& value, const std::string& name)
{
    // None here is not yet a failure. Binary masks and malformed ones go on to the general reader,
    // which accepts them or words the message.
    if (const std::optional<CDB_LUTMASK> mask = read_hexadecimal_lutmask(value))
        return *mask;
    const ZTL_BOOL_VECTOR bits = read_bits(value, name);
    // The count means something only for a power of two: 12 bits would give 2, so the next test
    // refuses them. It refuses an empty vector as well.
    const int input_count = std::countr_zero(bits.size());
    if (!std::has_single_bit(bits.size()) || input_count > CDB_LUTMASK::k_max_inputs)
        cdb_json_fail("{} has {} bits, which is not a power of two up to 64", name, bits.size());
    return {input_count, bits.to_uint()};
}

BIG_TIME read_time(const CDB_JSON& value, const std::string& name)
{
    const std::optional<BIG_TIME> time = BIG_TIME::parse(cdb_json_text(value, name));
    if (!time)
        cdb_json_fail("{} must be a number with a unit, such as \"50 MHz\"", name);
    return *time;
}

CDB_RAM_MODE read_ram_mode(const CDB_JSON& value, const std::string& name)
{
    CDB_RAM_MODE mode;
    for (const CDB_JSON& element : cdb_json_list(value, name)) {
        const std::string& text = cdb_json_text(element, "each element of " + name);
        const auto flag = id_from_name<CDB_RAM_FLAG_ENUM>(text, "CDB_RAM_");
        // The end marker shares the prefix of the flags, so a look-up by name can find it and it
        // needs a refusal of its own.
        if (!flag || *flag == CDB_RAM_FLAG_END)
            cdb_json_fail("unknown flag \"{}\" in {}", text, name);
        mode.set(*flag);
    }
    return mode;
}

// The id of the kind's parameter of that name, if it has one.
template <class ID>
std::optional<int> find_id(std::string_view prefix, std::string_view id_name)
{
    // The id becomes an `int` so that kinds with different id types share one function signature
    // in the table; `store` casts it back.
    const std::optional<ID> id = id_from_name<ID>(id_name, prefix);
    return id ? std::optional(static_cast<int>(*id)) : std::nullopt;
}

// `id_number` must come from `find_id` for the same ID. The value is read before `set` is called,
// so a value that fails leaves the atom's parameter as it was. Only the reader of enumerated
// values also needs the id, to know which enumeration to search.
template <class ID, auto read>
void store(CDB_ATOM_NODE* atom, int id_number, const std::string& name, const CDB_JSON& value)
{
    const auto id = static_cast<ID>(id_number);
    if constexpr (std::is_same_v<ID, CGA_ENUM_DATA_ENUM>)
        atom->set(id, read(id, value, name));
    else
        atom->set(id, read(value, name));
}

// One kind of parameter with its types hidden behind function pointers, so that a plain table can
// hold all kinds. `fits` looks only at the JSON type; whether the value itself is good is decided
// by the reader inside `store`.
struct KIND_ROW {
    std::string_view id_prefix;
    std::string_view name_suffix;
    bool (*fits)(const CDB_JSON&);
    std::optional<int> (*find_id)(std::string_view prefix, std::string_view id_name);
    void (*store)(CDB_ATOM_NODE*, int id, const std::string& name, const CDB_JSON& value);
};

template <class ID, auto read>
constexpr KIND_ROW kind(std::string_view id_prefix, std::string_view name_suffix, bool (*fits)(const CDB_JSON&))
{
    return {id_prefix, name_suffix, fits, find_id<ID>, store<ID, read>};
}

constexpr auto is_bool = [](const CDB_JSON& value) { return value.is_boolean(); };
// Fractions count as numbers here, so 1.5 reaches a number kind and gets its message about whole
// numbers.
constexpr auto is_number = [](const CDB_JSON& value) { return value.is_number(); };
constexpr auto is_text = [](const CDB_JSON& value) { return value.is_string(); };
constexpr auto is_list = [](const CDB_JSON& value) { return value.is_array(); };

// Order matters among rows that suit the same JSON type: the first that knows the name wins. A
// name that is both a CGA_UINT_ and a CGA_INT_ parameter is therefore read as unsigned, and -1
// fails.
constexpr KIND_ROW k_kinds[] = {
    kind<CGA_LUTMASK_DATA_ENUM, read_lutmask>("CGA_LUTMASK_", "_lutmask", is_text),
    kind<CGA_BOOL_DATA_ENUM, read_bool>("CGA_BOOL_", "", is_bool),
    kind<CGA_UINT_DATA_ENUM, read_number<std::uint32_t>>("CGA_UINT_", "", is_number),
    kind<CGA_INT_DATA_ENUM, read_number<int>>("CGA_INT_", "", is_number),
    kind<CGA_ENUM_DATA_ENUM, read_enumerated>("CGA_ENUM_", "", is_text),
    kind<CGA_TIME_DATA_ENUM, read_time>("CGA_TIME_", "", is_text),
    kind<CGA_BITVEC_DATA_ENUM, read_bits>("CGA_BITVEC_", "", is_text),
    kind<CGA_STRING_DATA_ENUM, cdb_json_text>("CGA_STRING_", "", is_text),
    kind<CGA_FLAG_DATA_ENUM, read_ram_mode>("CGA_FLAG_", "", is_list),
    kind<CGA_INT_VEC_DATA_ENUM, read_numbers<int>>("CGA_INT_VEC_", "", is_list),
    kind<CGA_UINT_VEC_DATA_ENUM, read_numbers<std::uint32_t>>("CGA_UINT_VEC_", "", is_list),
    kind<CGA_ENUM_VEC_DATA_ENUM, read_numbers<int>>("CGA_ENUM_VEC_", "", is_list),
};

// Several kinds can have a parameter of one name, so those that suit the value go first. The first kind that has the
// name then either takes the value or says what is wrong with it. The answer is the kind's row and the parameter's id.
std::pair<std::size_t, int> find_kind(const std::string& name, const CDB_JSON& value)
{
    // The second pass lets a value of the wrong type reach the reader, whose message says what is
    // expected, instead of "unknown parameter". It is also how a number reaches an enumerated
    // parameter.
    for (const bool must_fit : {true, false}) {
        for (std::size_t row = 0; row < std::size(k_kinds); ++row) {
            const KIND_ROW& kind = k_kinds[row];
            if (kind.fits(value) != must_fit || !name.ends_with(kind.name_suffix))
                continue;
            // For the look-up-table row, "sum_lutmask" is searched as "sum". The suffix test above
            // keeps the subtraction from going below zero.
            const std::string_view id_name = std::string_view(name).substr(0, name.size() - kind.name_suffix.size());
            if (const std::optional<int> id = kind.find_id(kind.id_prefix, id_name))
                return {row, *id};
        }
    }
    cdb_json_fail("unknown parameter \"{}\"", name);
}

void read_generic_parameter(CDB_ATOM_GENERIC* atom, const std::string& name, const CDB_JSON& value)
{
    const std::string& text = cdb_json_text(value, name);
    // Without the prefix even binary digits are kept as text: "1010" becomes enumerated data, not
    // bits.
    if (text.starts_with(k_hexadecimal_prefix))
        atom->set_bitvec_data(name, read_bits(value, name));
    else
        atom->set_enum_data(name, text);
}

} // namespace

void CDB_JSON_PARAMETER_READER::read(CDB_ATOM_NODE* atom, const std::string& name, const CDB_JSON& value)
{
    // A generic atom takes parameters by name, with no table of ids, so it neither uses nor
    // changes the remembered look-up.
    if (CDB_ATOM_GENERIC* generic = atom->cast_to_generic())
        return read_generic_parameter(generic, name, value);
    // Which kinds suit a value depends only on its type.
    if (!m_has_last || value.type() != m_last_type || name != m_last_name) {
        // The look-up depends on the name and the JSON type but not on the atom, so its result
        // serves for the same parameter of the next atom. If it fails, the fields still describe
        // the earlier parameter and stay consistent.
        std::tie(m_last_kind, m_last_id) = find_kind(name, value);
        m_last_name.assign(name);
        m_last_type = value.type();
        m_has_last = true;
    }
    // Only the look-up is remembered; each value is still read and checked.
    k_kinds[m_last_kind].store(atom, m_last_id, name, value);
}

void cdb_json_read_parameter(CDB_ATOM_NODE* atom, const std::string& name, const CDB_JSON& value)
{
    // The reader lives for one call and remembers nothing between calls; a caller with many
    // parameters gains by keeping its own.
    CDB_JSON_PARAMETER_READER().read(atom, name, value);
}
