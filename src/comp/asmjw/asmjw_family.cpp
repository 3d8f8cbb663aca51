/*
 * Settles two questions about an atom from constant tables: which block type it has, and whether a
 * PCS and the PMA wired to it agree on the factor. The factor check reads the PCS parameters,
 * follows the data connection to the PMA, and looks for the table row whose factor the PMA must
 * carry; a missing row and a wrong factor end in the same internal error. The table model binds
 * both to one family: atoms are checked as they are visited, while index and input-port questions
 * are answered later from the same set of tables. The atom data is read through the static
 * interfaces of ASM_MODEL, which must be set before a call arrives here.
 */
#include "comp/asmjw/asmjw_family.h"

#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cga_interface.h"

#include <fmt/printf.h>

#include <algorithm>
#include <array>

namespace {

constexpr DB_INPUT_PORT_TYPE k_rx_pcs_data_input = DB_DATA_IN;
constexpr DB_OUTPUT_PORT_TYPE k_tx_pcs_data_output = DB_DATA_OUT;
// The coder is compared with this value alone, so a mode with a non-zero value counts as a coder
// in use.
constexpr int k_coder_none = 0;

constexpr auto k_deserializer_double_width = CGA_BOOL_USE_DESERIALIZER_DOUBLE_DATA_MODE;
constexpr auto k_serializer_double_width = static_cast<CGA_BOOL_DATA_ENUM>(171);
constexpr auto k_decoder_mode = CGA_ENUM_DEC_8B10B_MODE;
constexpr auto k_encoder_mode = CGA_ENUM_8B10B_MODE;

// The combinations of the families 32, 42 and 50.
constexpr std::array<ASMJW_FACTOR_ROW, 12> k_factor_rows = {{
    {false, 8, false, false, 8},
    {false, 10, false, false, 10},
    {false, 16, false, true, 8},
    {false, 16, true, false, 16},
    {false, 20, false, true, 10},
    {false, 20, true, false, 20},
    {false, 32, true, true, 16},
    {false, 40, true, true, 20},
    {true, 8, false, false, 10},
    {true, 16, false, true, 10},
    {true, 16, true, false, 20},
    {true, 32, true, true, 20},
}};
// Family 44 has no double-width (de)serializer.
constexpr std::array<ASMJW_FACTOR_ROW, 6> k_quillon_factor_rows = {{
    {false, 8, false, false, 8},
    {false, 10, false, false, 10},
    {false, 16, false, true, 8},
    {false, 20, false, true, 10},
    {true, 8, false, false, 10},
    {true, 16, false, true, 10},
}};

// The parameters of a PCS that decide the factor.
struct PCS_PARAMETERS {
    // Stays false for a family without the flag, which is what lets such a PCS match the rows of
    // family 44: they all hold false in that column.
    bool serializer_double_width = false;
    bool coder_used = false;
    uint32_t width = 0;
    bool double_width = false;
};

// The zero enumerator serves as the mark for "no such parameter", so a real parameter with the
// value 0 could not be named in this field.
bool has_serializer_flag(const ASMJW_FACTOR_CHECK& check)
{
    return check.serializer_double_width != CGA_BOOL_DATA_ENUM{};
}

// The reads are themselves the conditions of the assertions: a parameter that the atom cannot
// supply stops the check here, before a default value could be taken for a real one.
PCS_PARAMETERS read_pcs(const CDB_ATOM_NODE* pcs, const ASMJW_FACTOR_CHECK& check)
{
    const CGA_INTERFACE* cga = ASM_MODEL::s_cga_interface;
    PCS_PARAMETERS parameters;
    if (has_serializer_flag(check))
        INTERNAL_ASSERT_TEXT(
            cga->get_bool_data(pcs, check.serializer_double_width, &parameters.serializer_double_width),
            "Illegal HSSI atom state");
    int coder_mode = -1;
    INTERNAL_ASSERT_TEXT(cga->get_enum_data(pcs, check.coder_mode, &coder_mode), "Illegal HSSI atom state");
    parameters.coder_used = coder_mode != k_coder_none;
    INTERNAL_ASSERT_TEXT(cga->get_uint_data(pcs, CGA_UINT_DATA_WIDTH, &parameters.width), "Illegal HSSI atom state");
    INTERNAL_ASSERT_TEXT(cga->get_bool_data(pcs, CGA_BOOL_USE_DOUBLE_DATA_MODE, &parameters.double_width),
                         "Illegal HSSI atom state");
    return parameters;
}

// The PMA must already be known to be of the right kind, since its factor is read with the
// parameter of one direction only.
void check_factor(const PCS_PARAMETERS& parameters, const CDB_ATOM_NODE* pma, const ASMJW_FACTOR_CHECK& check)
{
    uint32_t factor = 0;
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_cga_interface->get_uint_data(pma, check.pma_factor, &factor),
                         "Illegal HSSI atom state");
    // The four parameters together are the key, and no two rows of a table share one, so row order
    // does not matter. In the rows, the factor is the width, times 10/8 with a coder, halved with
    // double_width: coder, width 32 and both flags give 32 * 10 / 8 / 2 = 20.
    const auto row = std::ranges::find_if(check.rows, [&](const ASMJW_FACTOR_ROW& candidate) {
        return candidate.coder_used == parameters.coder_used && candidate.width == parameters.width &&
               candidate.serializer_double_width == parameters.serializer_double_width &&
               candidate.double_width == parameters.double_width;
    });
    // A combination without a row fails whatever the factor is; width 32 with neither flag set is
    // one.
    if (row != check.rows.end() && row->factor == factor)
        return;
    // The report prints the truth of "mode==none", so the flag is turned round: 1 means that no
    // coder is used.
    const int coder_none = parameters.coder_used ? 0 : 1;
    // The arguments must follow the placeholders of values_format in number and order: five with
    // the serializer flag, four without. The format is chosen at run time, so the compiler does
    // not catch a mismatch.
    const std::string values =
        has_serializer_flag(check)
            ? fmt::sprintf(check.values_format, factor, static_cast<int>(parameters.serializer_double_width),
                           coder_none, parameters.width, static_cast<int>(parameters.double_width))
            : fmt::sprintf(check.values_format, factor, coder_none, parameters.width,
                           static_cast<int>(parameters.double_width));
    // The formats end in a newline, which puts the mismatch text on a line of its own.
    INTERNAL_ERROR(values + check.mismatch_text);
}

} // namespace

const ASMJW_FACTOR_CHECK k_asmjw_rx_factor_check = {
    k_deserializer_double_width,
    k_decoder_mode,
    CGA_UINT_DESERIALIZATION_FACTOR,
    "deserialization_factor = %d\nuse_deserializer_double_data_mode = %d\n(dec_8b_10b_mode==none) = %d\n"
    "channel_width = %d\nuse_double_data_mode = %d\n",
    "The PMA deserialization_factor does not match the PCS parameters use_deserializer_double_data_mode, "
    "dec_8b_10b_mode, channel_width, and use_double_data_mode",
    k_factor_rows,
};
const ASMJW_FACTOR_CHECK k_asmjw_tx_factor_check = {
    k_serializer_double_width,
    k_encoder_mode,
    CGA_UINT_SERIALIZATION_FACTOR,
    "serialization_factor = %d\nuse_serializer_double_data_mode = %d\n(enc_8b_10b_mode==none) = %d\n"
    "channel_width = %d\nuse_double_data_mode = %d\n",
    "The PMA serialization_factor does not match the PCS parameters use_serializer_double_data_mode, "
    "enc_8b_10b_mode, channel_width, and use_double_data_mode",
    k_factor_rows,
};
// The empty flag, the format with four placeholders and the rows without a double-width serializer
// belong together; changing one of them requires changing the others.
const ASMJW_FACTOR_CHECK k_asmjw_quillon_rx_factor_check = {
    CGA_BOOL_DATA_ENUM{},
    k_decoder_mode,
    CGA_UINT_DESERIALIZATION_FACTOR,
    "deserialization_factor = %d\n(dec_8b_10b_mode==none) = %d\nchannel_width = %d\nuse_double_data_mode = %d\n",
    "The PMA deserialization_factor does not match the PCS parameters dec_8b_10b_mode, channel_width, and "
    "use_double_data_mode",
    k_quillon_factor_rows,
};
const ASMJW_FACTOR_CHECK k_asmjw_quillon_tx_factor_check = {
    CGA_BOOL_DATA_ENUM{},
    k_encoder_mode,
    CGA_UINT_SERIALIZATION_FACTOR,
    "serialization_factor = %d\n(enc_8b_10b_mode==none) = %d\nchannel_width = %d\nuse_double_data_mode = %d\n",
    "The PMA serialization_factor does not match the PCS parameters enc_8b_10b_mode, channel_width, and "
    "use_double_data_mode",
    k_quillon_factor_rows,
};

// The order of the rules matters only if an atom could answer to two kinds, because the first
// matching kind settles the result and later rules are not consulted for it.
ASMDB_ARCH_GROUP_BLOCK_TYPE asmjw_block_type_by_rules(std::span<const ASMJW_BLOCK_RULE> rules,
                                                      const CDB_ATOM_NODE* atom,
                                                      ASMDB_ARCH_GROUP_BLOCK_TYPE caller_block_type)
{
    const uint32_t gid = atom->get_location_index();
    const DEV_DIE_INFO* die_info = ASM_MODEL::s_ddb_proxy->get_die_info();
    // If the lookup sets nothing, -1 is compared with the listed implementations like any other
    // value.
    int phys_impl = -1;
    die_info->get_int_data(gid, DEV_DIE_INFO_INT_PHYS_IMPL_ENUM, &phys_impl);
    for (const ASMJW_BLOCK_RULE& rule : rules) {
        if (!(atom->*rule.is_kind)())
            continue;
        // Such a rule answers without regard to the implementation or the column.
        if (rule.impls.empty())
            return rule.any_block;
        const auto impl =
            std::ranges::find(rule.impls, static_cast<DEV_PHYS_IMPL_ENUM>(phys_impl), &ASMJW_IMPL_BLOCK::phys_impl);
        // The location is asked for only when the rule is limited to column zero.
        const bool in_column = !rule.only_in_column_zero || die_info->get_location(gid)[DEV_LOCATION_X] == 0;
        // A listed implementation in the wrong column is treated like an unlisted one.
        if (impl != rule.impls.end() && in_column)
            return impl->block_type;
        if (rule.unsupported_text == nullptr)
            return caller_block_type;
        INTERNAL_ERROR(rule.unsupported_text);
    }
    return caller_block_type;
}

// A receiver PCS takes its data from the PMA on input 19. An input without a source would be dereferenced unguarded,
// so it is the internal error of an atom in an illegal state, as in the other families.
void asmjw_check_rx_factor(CDB_ATOM_NODE* rx_pcs, const ASMJW_FACTOR_CHECK& check)
{
    const PCS_PARAMETERS parameters = read_pcs(rx_pcs, check);
    // Only bit 0 of the data input is followed; the PMA found there stands for the whole bus.
    const CDB_ATOM_ITERM* input = rx_pcs->get_input_term_by_type(k_rx_pcs_data_input, 0);
    INTERNAL_ASSERT_TEXT(input != nullptr && input->get_source() != nullptr, "Illegal HSSI atom state");
    const CDB_ATOM_NODE* pma_atom = input->get_source_node();
    INTERNAL_ASSERT(pma_atom->is_hssi_rx_pma());
    check_factor(parameters, pma_atom, check);
}

// A transmitter PCS feeds its PMA from output 3; an absent output is an illegal state, as for the receiver.
void asmjw_check_tx_factor(CDB_ATOM_NODE* tx_pcs, const ASMJW_FACTOR_CHECK& check)
{
    const PCS_PARAMETERS parameters = read_pcs(tx_pcs, check);
    const CDB_ATOM_OTERM* pcs_dataout_oterm = tx_pcs->get_output_term_by_type(k_tx_pcs_data_output, 0);
    INTERNAL_ASSERT_TEXT(pcs_dataout_oterm != nullptr, "Illegal HSSI atom state");
    // Exactly one fanout makes the first one the only candidate, and rules out an output that
    // drives nothing before it is dereferenced.
    INTERNAL_ASSERT(pcs_dataout_oterm->get_number_of_fanout() == 1);
    const CDB_ATOM_NODE* pma_atom = pcs_dataout_oterm->get_first_fanout()->get_my_node();
    INTERNAL_ASSERT(pma_atom->is_hssi_tx_pma());
    check_factor(parameters, pma_atom, check);
}

// A PMA needs no branch of its own, because it is checked from the PCS at the other end of the
// connection. Other kinds pass without effect.
void ASMJW_MODEL_BASE_SHARED::visit_channel_atom(CDB_ATOM_NODE* atom, const ASMJW_FACTOR_CHECK& rx_check,
                                                 const ASMJW_FACTOR_CHECK& tx_check)
{
    if (atom->is_hssi_cmu())
        record_cmu_atom(atom);
    else if (atom->is_hssi_rx_pcs())
        asmjw_check_rx_factor(atom, rx_check);
    else if (atom->is_hssi_tx_pcs())
        asmjw_check_tx_factor(atom, tx_check);
}

void ASMJW_FAMILY_TABLE_MODEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    visit_channel_atom(atom, *m_tables->rx_check, *m_tables->tx_check);
}

// The block type goes in and out: the incoming value is the fallback for an atom that the rules
// leave undecided, so callers must set it first.
void ASMJW_FAMILY_TABLE_MODEL::get_index_and_type(const CDB_ATOM_NODE* atom, long* index,
                                                  ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    *block_type = asmjw_block_type_by_rules(m_tables->block_rules, atom, *block_type);
    // Must follow the rules, since the lookup works with the block type that they have just
    // stored.
    look_up_index(atom, index, block_type);
}

long ASMJW_FAMILY_TABLE_MODEL::get_index(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const
{
    return index_in_gid_map(gid, block_type);
}

// The five references are bundled into one answer, so the table code writes straight into the
// caller's variables. Without an entry they keep the values that the caller gave them.
void ASMJW_FAMILY_TABLE_MODEL::find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                    ASMDB_ARCH_GROUP_TYPE type, long arch_index, long atom_index,
                                                    DB_INPUT_PORT_TYPE& port, long& literal_index,
                                                    bool& allow_global_connection, bool& set_when_unconnected,
                                                    bool& unconnected_value) const
{
    write_input_from_tables(atom, block_type, type, arch_index, atom_index,
                            {port, literal_index, allow_global_connection, set_when_unconnected, unconnected_value});
}

// The returned literal kind tells a caller how the literal was to be found, so that it can finish
// a kind that needs more work; an empty result means that no entry was found and the answer was
// not touched.
std::optional<ASMJW_LITERAL> ASMJW_FAMILY_TABLE_MODEL::write_input_from_tables(CDB_ATOM_NODE* atom,
                                                                               ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                                               ASMDB_ARCH_GROUP_TYPE type,
                                                                               long arch_index, long atom_index,
                                                                               const ASMJW_INPUT_ANSWER& answer) const
{
    // Declared at function level so that a pointer into it would stay valid until the last use of
    // the entry.
    ASMJW_INPUT_ENTRY hip_entry{};
    const ASMJW_INPUT_ENTRY* entry =
        asmjw_find_input_entry(m_tables->input_tables, block_type, type, atom_index, hip_entry);
    if (entry == nullptr)
        return std::nullopt;
    write_input_entry(*entry, atom, block_type, arch_index, answer);
    return entry->literal;
}
