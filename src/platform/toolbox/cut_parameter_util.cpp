#include "platform/toolbox/cut_parameter_util.h"

#include "platform/base/text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_views.h"

#include <fmt/format.h>

namespace {

constexpr int k_hex_digit_bits = 4;

std::string hex_digits(std::uint64_t value, int bits)
{
    const int digits = std::max(1, (bits + k_hex_digit_bits - 1) / k_hex_digit_bits);
    return fmt::format("{:0{}X}", value, digits);
}

std::string parameter_name(std::string name, bool lower_case)
{
    return lower_case ? gen_tolower(name) : gen_toupper(name);
}

template <class ID>
std::string id_parameter_name(ID id, std::string_view prefix, bool lower_case)
{
    return parameter_name(id_text(id, prefix), lower_case);
}

// Nothing for a kind that has no literal form.
std::optional<CUT_ATOM_PARAMETER> describe(CGA_KEY key, const CGA_VALUE& value, bool lower_case)
{
    switch (key.kind) {
    case CGA_KIND::INT:
        return CUT_ATOM_PARAMETER(id_parameter_name(CGA_INT_DATA_ENUM(key.id), "CGA_INT_", lower_case),
                                  CUT_ATOM_PARAMETER::INTEGER, std::to_string(std::get<int>(value)));
    case CGA_KIND::UINT:
        return CUT_ATOM_PARAMETER(id_parameter_name(CGA_UINT_DATA_ENUM(key.id), "CGA_UINT_", lower_case),
                                  CUT_ATOM_PARAMETER::INTEGER, std::to_string(std::get<std::uint32_t>(value)));
    case CGA_KIND::STRING:
        return CUT_ATOM_PARAMETER(id_parameter_name(CGA_STRING_DATA_ENUM(key.id), "CGA_STRING_", lower_case),
                                  CUT_ATOM_PARAMETER::STRING, std::get<std::string>(value));
    case CGA_KIND::ENUM: {
        const auto id = CGA_ENUM_DATA_ENUM(key.id);
        const int number = std::get<int>(value);
        std::string text;
        if (!astr_get_enum_data_user_string(id, number, &text))
            text = std::to_string(number);
        return CUT_ATOM_PARAMETER(id_parameter_name(id, "CGA_ENUM_", lower_case), CUT_ATOM_PARAMETER::ENUM, text);
    }
    case CGA_KIND::BITVEC:
        return CUT_ATOM_PARAMETER(id_parameter_name(CGA_BITVEC_DATA_ENUM(key.id), "CGA_BITVEC_", lower_case),
                                  CUT_ATOM_PARAMETER::BIT_VECTOR, std::get<ZTL_BOOL_VECTOR>(value).to_string());
    case CGA_KIND::LUTMASK: {
        const auto& mask = std::get<CDB_LUTMASK>(value);
        return CUT_ATOM_PARAMETER(id_parameter_name(CGA_LUTMASK_DATA_ENUM(key.id), "CGA_", lower_case),
                                  CUT_ATOM_PARAMETER::HEX_STRING,
                                  hex_digits(mask.get_value(), 1 << mask.get_input_count()));
    }
    default: return std::nullopt;
    }
}

void add_named_parameters(const CDB_ATOM_GENERIC& atom, bool lower_case, std::vector<CUT_ATOM_PARAMETER>& list)
{
    for (const auto& [name, value] : atom.get_named_parameters()) {
        if (const auto* text = std::get_if<std::string>(&value))
            list.emplace_back(parameter_name(name, lower_case), CUT_ATOM_PARAMETER::ENUM, *text);
        else if (const auto* bits = std::get_if<ZTL_BOOL_VECTOR>(&value))
            list.emplace_back(parameter_name(name, lower_case), CUT_ATOM_PARAMETER::BIT_VECTOR, bits->to_string());
    }
}

} // namespace

std::vector<CUT_ATOM_PARAMETER> CUT_PARAMETER_UTIL::get_parameter_list(const CDB_ATOM_NODE* atom, bool with_defaults,
                                                                       bool lower_case_names) const
{
    std::vector<CUT_ATOM_PARAMETER> list;
    const CGA_PARAMETERS& parameters = atom->parameters();
    const CGA_PARAMETERS& defaults = atom->get_type_info().defaults;
    for (const CGA_KEY key : parameters.get_keys()) {
        const CGA_VALUE* value = parameters.find_value(key);
        const CGA_VALUE* default_value = defaults.find_value(key);
        if (!with_defaults && default_value != nullptr && *default_value == *value)
            continue;
        if (std::optional<CUT_ATOM_PARAMETER> parameter = describe(key, *value, lower_case_names))
            list.push_back(std::move(*parameter));
    }
    if (const CDB_ATOM_GENERIC* generic = atom->cast_to_generic())
        add_named_parameters(*generic, lower_case_names, list);
    return list;
}
