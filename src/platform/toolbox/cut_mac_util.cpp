/*
 * Reads how DSP multiplier and output atoms are configured, and checks them against what the
 * blocks of a family can do. The answers come from parameters, with a default when one is not set,
 * from lists that are searched by port, or from the connections to neighbouring atoms.
 * find_block_fault brings the width and the mode of an atom together with a table of families, and
 * describes the first thing that does not fit. Nothing is stored between calls and no atom is
 * changed.
 */
#include "platform/toolbox/cut_mac_util.h"

#include "platform/base/internal_error.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_atom_node.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <span>

namespace {

constexpr unsigned k_narrow_width = 9;
constexpr unsigned k_full_width = 18;
constexpr unsigned k_middle_width = 12;
// The input by which one output atom takes the result of another. Both chain lookups rely on it,
// one from each end.
constexpr DB_INPUT_PORT_TYPE k_chain_in_port = DB_DATA_E;

// The message in find_block_fault spells these widths out, so the two must change together.
constexpr unsigned k_widths_of_plain_multipliers[] = {k_narrow_width, k_full_width};
// The products that the blocks with adder chains give in "Output Only" mode: a multiplier of another width has none.
constexpr unsigned k_widths_of_chained_products[] = {k_narrow_width, k_middle_width, k_full_width};

// The modes of an output atom that the DSP blocks of each family take, as the assembler's models of those blocks
// implement them. The blocks of some families only multiply, 9 or 18 bits wide, and have no accumulator or adder.
// Daskin's blocks take their mode from the atom's bits instead.
constexpr CUT_MAC_MODE_ENUM k_plain_modes[] = {CUT_MAC_MODE_OUTPUT_ONLY};
constexpr CUT_MAC_MODE_ENUM k_lowbeck_modes[] = {CUT_MAC_MODE_OUTPUT_ONLY, CUT_MAC_MODE_ACCUM, CUT_MAC_MODE_1ADDER,
                                                 CUT_MAC_MODE_2ADDER,      CUT_MAC_MODE_36X36, CUT_MAC_MODE_DYNAMIC};
constexpr CUT_MAC_MODE_ENUM k_merrow_modes[] = {CUT_MAC_MODE_OUTPUT_ONLY, CUT_MAC_MODE_ACCUM, CUT_MAC_MODE_1ADDER,
                                                CUT_MAC_MODE_2ADDER, CUT_MAC_MODE_36X36};
constexpr CUT_MAC_MODE_ENUM k_chained_modes[] = {
    CUT_MAC_MODE_OUTPUT_ONLY, CUT_MAC_MODE_ACCUM,  CUT_MAC_MODE_ACCUM_CHAINOUT,  CUT_MAC_MODE_1ADDER,
    CUT_MAC_MODE_LOOPBACK,    CUT_MAC_MODE_2ADDER, CUT_MAC_MODE_2ADDER_CHAINOUT, CUT_MAC_MODE_36X36,
    CUT_MAC_MODE_SHIFT,       CUT_MAC_MODE_DOUBLE};

// The spans own nothing. They must point to arrays that live as long as the table, such as the
// constants above.
struct DSP_FAMILY {
    DEV_FAMILY_ENUM family;
    std::span<const CUT_MAC_MODE_ENUM> modes;
    // Limits the multipliers themselves to the plain widths. For the other families only the
    // product of an output atom is checked.
    bool only_multiplies = false;
    // The widths of the multiplier that feeds an output atom in "Output Only" mode; any when empty.
    std::span<const unsigned> product_widths = {};
};

// A family that is not listed here is not checked at all: find_block_fault finds nothing wrong
// with its atoms.
constexpr DSP_FAMILY k_dsp_families[] = {
    {DEV_FAMILY_PENDROWII, k_plain_modes, true},
    {DEV_FAMILY_SORREL, k_plain_modes, true},
    {DEV_FAMILY_QUILLON, k_plain_modes, true},
    {DEV_FAMILY_LOWBECK, k_lowbeck_modes},
    {DEV_FAMILY_MERROW, k_merrow_modes},
    {DEV_FAMILY_CLX, k_chained_modes, false, k_widths_of_chained_products},
    {DEV_FAMILY_CLXIV, k_chained_modes, false, k_widths_of_chained_products},
    {DEV_FAMILY_GALTOR, k_chained_modes, false, k_widths_of_chained_products},
    {DEV_FAMILY_WJW, k_chained_modes, false, k_widths_of_chained_products},
    {DEV_FAMILY_BORELL, k_chained_modes, false, k_widths_of_chained_products},
};

std::string get_mode_text(CUT_MAC_MODE_ENUM mode)
{
    std::string text;
    // A mode without a text, such as an unknown one, appears in messages as its number.
    if (!astr_get_enum_data_user_string(CGA_ENUM_MAC_MODE, mode, &text))
        text = std::to_string(mode);
    return text;
}

// The product of an output atom in "Output Only" mode has the width of its multiplier, which the family's blocks may
// lack.
std::optional<std::string> find_product_width_fault(const DSP_FAMILY& family, const CDB_ATOM_NODE* mac_out,
                                                    CUT_MAC_MODE_ENUM mode)
{
    // The multiplier is the one that drives dataa. When that input is open or driven by something
    // else, there is no width to judge.
    const CDB_ATOM_NODE* mult = mac_out->get_source_node(DB_DATA_A);
    if (family.product_widths.empty() || mode != CUT_MAC_MODE_OUTPUT_ONLY || !mult || !mult->is_mac_mult())
        return std::nullopt;
    const unsigned width = CUT_MAC_UTIL::get_base_width(mult);
    // With widths of 9, 12 and 18 bits, a multiplier of 16 bits is a fault even though the mode
    // itself is allowed.
    if (std::ranges::find(family.product_widths, width) != family.product_widths.end())
        return std::nullopt;
    return fmt::format("the DSP blocks of {} have no products of {} bits in mode \"{}\", only of {}",
                       dstr_get_user_string(family.family), width, get_mode_text(mode),
                       fmt::join(family.product_widths, ", "));
}

// The two numbers that a list of (port, number, number) has for the port.
std::optional<std::pair<int, int>> find_port_entry(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, int port)
{
    // The list is flat, three numbers to an entry. In {p, 1, 2, q, 3, 0} port q gives (3, 0). The
    // loop bound ignores an incomplete entry at the end, and the first entry for a port wins.
    constexpr size_t k_entry_size = 3;
    if (const auto* list = atom->parameters().find(id))
        for (size_t at = 0; at + k_entry_size <= list->size(); at += k_entry_size)
            if ((*list)[at] == port)
                return std::pair((*list)[at + 1], (*list)[at + 2]);
    return std::nullopt;
}

CUT_MAC_REGISTER find_listed_register(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, int port)
{
    const auto entry = find_port_entry(atom, id, port);
    // The clock comes first and the clear second, in the same order as in find_data_register.
    return entry ? CUT_MAC_REGISTER{uint32_t(entry->first), uint32_t(entry->second)} : CUT_MAC_REGISTER{};
}

// The registers of operands and result have parameters of their own.
CUT_MAC_REGISTER find_data_register(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM clock_id, CGA_INT_DATA_ENUM clear_id)
{
    const std::optional<int> clock = atom->get(clock_id);
    // The clock decides whether there is a register. A clear without a clock is ignored, and a
    // clock without a clear gets clear 0.
    return clock ? CUT_MAC_REGISTER{uint32_t(*clock), uint32_t(atom->get_or(clear_id, 0))} : CUT_MAC_REGISTER{};
}

std::pair<int, int> get_mode_and_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    // Rounding and saturation share this list and differ only in the port that is looked up. A
    // port without an entry gives mode 0 and width 0.
    return find_port_entry(atom, CGA_INT_VEC_MAC_ROUND_SATURATE, port).value_or(std::pair(0, 0));
}

bool is_port_listed(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, int port)
{
    // A plain list of ports, unlike the lists of three numbers that find_port_entry reads.
    const auto* list = atom->parameters().find(id);
    return list && std::ranges::count(*list, port) != 0;
}

// The last term of the port sets the width, so the terms of a port must come in ascending order of
// index. Bits that are missing below it are counted too: a port with only bit 17 is 18 wide. A
// port without terms is 0 wide.
unsigned measure_port(const auto& terms, auto port)
{
    unsigned width = 0;
    for (const auto* term : terms)
        if (term->is_used_as(port))
            width = term->get_literal_index() + 1;
    return width;
}

// The test gets the input term and not just its atom, so a caller can also ask which port is fed.
// A missing output simply has no fanout, so callers need not check for it.
CDB_ATOM_NODE* find_fanout_atom(const CDB_ATOM_OTERM* output, auto is_wanted)
{
    if (output)
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (is_wanted(input))
                return input->get_my_node();
    return nullptr;
}

} // namespace

unsigned CUT_MAC_UTIL::get_base_width(const CDB_ATOM_NODE* atom)
{
    // A multiplier that does not state its width counts as 18 bits wide.
    return atom->get_or(CGA_UINT_MAC_BASE_WIDTH, k_full_width);
}

int CUT_MAC_UTIL::get_num_mac_blocks_needed_for_list_of_slices(const std::vector<const CDB_ATOM_NODE*>& atoms)
{
    // Counted in halves: a multiplier of up to 9 bits takes one, while a wider one or a complete
    // MAC atom takes two. Output atoms add nothing. Three multipliers of 9 bits and one of 18 make
    // 5 halves, which round up to 3 blocks.
    int half_blocks = 0;
    for (const CDB_ATOM_NODE* atom : atoms)
        if (atom->is_mac_mult() || atom->is_mac())
            half_blocks += atom->is_mac_mult() && get_base_width(atom) <= k_narrow_width ? 1 : 2;
    return (half_blocks + 1) / 2;
}

CUT_MAC_MODE_ENUM CUT_MAC_UTIL::get_mode(ATOM mac_out)
{
    return static_cast<CUT_MAC_MODE_ENUM>(mac_out->get_or(CGA_ENUM_MAC_MODE, CUT_MAC_MODE_UNKNOWN));
}

std::optional<std::string> CUT_MAC_UTIL::find_block_fault(ATOM atom, DEV_FAMILY_ENUM base_family)
{
    // The search compares the family member of each entry by way of the projection.
    const DSP_FAMILY* family = std::ranges::find(k_dsp_families, base_family, &DSP_FAMILY::family);
    if (family == std::end(k_dsp_families))
        return std::nullopt;
    if (atom->is_mac_mult()) {
        const unsigned width = get_base_width(atom);
        // Reached for multipliers only; the mode is a matter for the output atoms below.
        if (family->only_multiplies &&
            std::ranges::find(k_widths_of_plain_multipliers, width) == std::end(k_widths_of_plain_multipliers))
            return fmt::format("the DSP blocks of {} have no multipliers of {} bits, only of 9 or 18",
                               dstr_get_user_string(base_family), width);
        return std::nullopt;
    }
    const CUT_MAC_MODE_ENUM mode = get_mode(atom);
    if (!atom->is_mac_out())
        return std::nullopt;
    // The width of the product matters only once the mode is known to be allowed, so at most one
    // fault is reported for an atom.
    if (std::ranges::find(family->modes, mode) != family->modes.end())
        return find_product_width_fault(*family, atom, mode);
    std::vector<std::string> modes;
    for (const CUT_MAC_MODE_ENUM taken : family->modes)
        modes.push_back(fmt::format("\"{}\"", get_mode_text(taken)));
    return fmt::format("the DSP blocks of {} have no mode \"{}\", only {}", dstr_get_user_string(base_family),
                       get_mode_text(mode), fmt::join(modes, ", "));
}

int CUT_MAC_UTIL::get_cl_id(ATOM mac_out)
{
    // An atom without a cell number gives -1.
    return mac_out->get_or(CGA_INT_CELL_ID, -1);
}

unsigned CUT_MAC_UTIL::get_input_port_width(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    return measure_port(atom->iterms(), port);
}

unsigned CUT_MAC_UTIL::get_output_port_width(ATOM atom, DB_OUTPUT_PORT_TYPE port)
{
    return measure_port(atom->oterms(), port);
}

unsigned CUT_MAC_UTIL::get_input_port_original_width(ATOM mult, DB_INPUT_PORT_TYPE port)
{
    // Serves data and scan ports alike, since both lead to the same operand. Any port outside A
    // and B fails the assertion in the lookup.
    const bool is_a = get_scan_out_port_type_for_input_port(port) == DB_SCAN_OUT_A;
    // The operand may come in by the data port or by the scan chain, so the wider of the two
    // counts. With no dataa terms and 18 on the scan input the result is 18, unless the parameter
    // gives another width.
    const unsigned width = std::max(get_input_port_width(mult, is_a ? DB_DATA_A : DB_DATA_B),
                                    get_input_port_width(mult, is_a ? DB_SCAN_IN_A : DB_SCAN_IN_B));
    return mult->get_or(is_a ? CGA_INT_MAC_DATA_A_ORIGINAL_WIDTH : CGA_INT_MAC_DATA_B_ORIGINAL_WIDTH, int(width));
}

CUT_MAC_REGISTER CUT_MAC_UTIL::get_input_register(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    // The data and scan inputs of an operand share one register, so either port gives the same
    // answer.
    if (port == DB_DATA_A || port == DB_SCAN_IN_A)
        return find_data_register(atom, CGA_INT_MAC_DATA_A_CLOCK, CGA_INT_MAC_DATA_A_CLEAR);
    if (port == DB_DATA_B || port == DB_SCAN_IN_B)
        return find_data_register(atom, CGA_INT_MAC_DATA_B_CLOCK, CGA_INT_MAC_DATA_B_CLEAR);
    return find_listed_register(atom, CGA_INT_VEC_MAC_INPUT_REGISTERS, port);
}

CUT_MAC_REGISTER CUT_MAC_UTIL::get_pipeline_register(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    return find_listed_register(atom, CGA_INT_VEC_MAC_PIPELINE_REGISTERS, port);
}

CUT_MAC_REGISTER CUT_MAC_UTIL::get_output_register(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    // Looked up by input port, as for signa. The register of the result itself comes from
    // get_output_port_register.
    return find_listed_register(atom, CGA_INT_VEC_MAC_OUTPUT_REGISTERS, port);
}

CUT_MAC_REGISTER CUT_MAC_UTIL::get_output_port_register(ATOM atom, DB_OUTPUT_PORT_TYPE port)
{
    if (port == DB_DATA_OUT)
        return find_data_register(atom, CGA_INT_MAC_OUTPUT_CLOCK, CGA_INT_MAC_OUTPUT_CLEAR);
    return find_listed_register(atom, CGA_INT_VEC_MAC_OUTPUT_PORT_REGISTERS, port);
}

std::vector<CUT_MAC_NAMED_REGISTER> CUT_MAC_UTIL::get_registers(ATOM atom)
{
    std::vector<CUT_MAC_NAMED_REGISTER> registers;
    // Registers that are not in use are dropped here, so the result may be empty.
    const auto add = [&](std::string name, const CUT_MAC_REGISTER& controls) {
        if (controls.is_used())
            registers.push_back({std::move(name), controls});
    };
    // The scan inputs are left out because get_input_register would give the registers of dataa
    // and datab a second time.
    constexpr std::pair<DB_INPUT_PORT_TYPE, const char*> k_registered_inputs[] = {
        {DB_DATA_A, "dataa"}, {DB_DATA_B, "datab"}, {DB_SIGN_A, "signa"}, {DB_SIGN_B, "signb"}};
    for (const auto& [port, name] : k_registered_inputs) {
        add(fmt::format("the input register of {}", name), get_input_register(atom, port));
        add(fmt::format("the pipeline register of {}", name), get_pipeline_register(atom, port));
        add(fmt::format("the output register of {}", name), get_output_register(atom, port));
    }
    // Of the output ports, only the data output is reported.
    add("the output register", get_output_port_register(atom, DB_DATA_OUT));
    return registers;
}

bool CUT_MAC_UTIL::is_output_prog_invert(ATOM atom, DB_OUTPUT_PORT_TYPE port, unsigned bit)
{
    // A bit that the atom does not have counts as not inverted.
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(port, bit);
    return output && output->is_inverted();
}

bool CUT_MAC_UTIL::is_bypass_multiplier(ATOM mult)
{
    return mult->get_or(CGA_BOOL_MAC_BYPASS_MULTIPLIER, false);
}

bool CUT_MAC_UTIL::is_using_loadable_accum(ATOM mac_out)
{
    return mac_out->get_or(CGA_BOOL_MAC_LOADABLE_ACCUMULATOR, false);
}

bool CUT_MAC_UTIL::is_input_port_forced_to_zero(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    return is_port_listed(atom, CGA_INT_VEC_MAC_ZEROED_PORTS, port);
}

bool CUT_MAC_UTIL::is_input_port_internally_grounded(ATOM atom, DB_INPUT_PORT_TYPE port)
{
    return is_port_listed(atom, CGA_INT_VEC_MAC_GROUNDED_PORTS, port);
}

CUT_MAC_ROUND_MODE_ENUM CUT_MAC_UTIL::get_round_mode(ATOM mac_out, DB_INPUT_PORT_TYPE port)
{
    // The same number that get_saturate_mode reads, so the port must be one that controls
    // rounding. A port for saturation would give its mode under the wrong type.
    return static_cast<CUT_MAC_ROUND_MODE_ENUM>(get_mode_and_width(mac_out, port).first);
}

CUT_MAC_SATURATE_MODE_ENUM CUT_MAC_UTIL::get_saturate_mode(ATOM mac_out, DB_INPUT_PORT_TYPE port)
{
    return static_cast<CUT_MAC_SATURATE_MODE_ENUM>(get_mode_and_width(mac_out, port).first);
}

unsigned CUT_MAC_UTIL::get_round_saturate_width(ATOM mac_out, DB_INPUT_PORT_TYPE port)
{
    return get_mode_and_width(mac_out, port).second;
}

CDB_ATOM_NODE* CUT_MAC_UTIL::get_scan_in_mult(ATOM mult, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* input = mult->get_input_term_by_type(port);
    const CDB_ATOM_OTERM* source = input ? input->get_source() : nullptr;
    // The source must be a multiplier and drive from the scan output of the same operand. One that
    // drives from its product, or through a buffer, is not part of the chain.
    const bool is_chained = source && source->get_my_node()->is_mac_mult() &&
                            source->is_used_as(get_scan_out_port_type_for_input_port(port));
    return is_chained ? source->get_my_node() : nullptr;
}

CDB_ATOM_NODE* CUT_MAC_UTIL::get_scan_out_mult(ATOM mult, DB_INPUT_PORT_TYPE port)
{
    // Only the kind of the driven atom is tested here, not the port that it takes the signal on.
    return find_fanout_atom(mult->get_output_term_by_type(get_scan_out_port_type_for_input_port(port)),
                            [](const CDB_ATOM_ITERM* input) { return input->get_my_node()->is_mac_mult(); });
}

CDB_ATOM_NODE* CUT_MAC_UTIL::get_chain_in_mac_out(ATOM mac_out)
{
    CDB_ATOM_NODE* source = mac_out->get_source_node(k_chain_in_port);
    return source && source->is_mac_out() ? source : nullptr;
}

CDB_ATOM_NODE* CUT_MAC_UTIL::get_chain_out_mac_out(ATOM mac_out)
{
    return find_fanout_atom(mac_out->get_output_term_by_type(DB_DATA_OUT), [](const CDB_ATOM_ITERM* input) {
        // The port is tested as well, because an output atom that takes the result on another
        // input is not the next one in the chain.
        return input->get_my_node()->is_mac_out() && input->is_used_as(k_chain_in_port);
    });
}

DB_OUTPUT_PORT_TYPE CUT_MAC_UTIL::get_scan_out_port_type_for_input_port(DB_INPUT_PORT_TYPE port)
{
    if (port == DB_DATA_A || port == DB_SCAN_IN_A)
        return DB_SCAN_OUT_A;
    // Control ports such as signa have no scan output, so callers must pass a port of operand A or
    // B.
    INTERNAL_ASSERT(port == DB_DATA_B || port == DB_SCAN_IN_B);
    return DB_SCAN_OUT_B;
}

bool CUT_MAC_UTIL::are_buffers_allowed_in_scan_chain(ATOM mult)
{
    return mult->get_or(CGA_BOOL_MAC_BUFFERED_SCAN_CHAIN, false);
}
