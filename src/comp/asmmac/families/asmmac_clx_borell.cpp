/*
 * Adapts the shared arithmetic model to two kinds of block: a cell with one multiplier per row,
 * and an FPGA block with two. Each constructor hands its geometry to the base class, whose methods
 * then pick records and lines by it. Both run the base processing of an output atom first and add
 * their own step after it: the cell notes whether its rows are exchanged, and the FPGA block
 * checks that a 36x36 product could also be built in the cell. At the end of the phase the FPGA
 * block checks its control line connections.
 */
#include "comp/asmmac/families/asmmac_clx_borell.h"

#include "platform/base/ini_settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

using enum MAC_INPUT_PORT_TYPE;

// The cells whose first two rows are exchanged.
constexpr std::string_view k_shifting_cells[] = {"DSPSA",  "DSPSB",  "DSPSC",  "DSPSD",
                                                 "DSPSA1", "DSPSB1", "DSPSC1", "DSPSD1"};

// Compares the library name of the atom's cell with the list above, as a whole and with case. The
// atom must carry a cell id; a cell without a name counts as not shifting.
bool is_shifting_cell(const CDB_ATOM_NODE* mac_out)
{
    INTERNAL_ASSERT_TEXT(mac_out->get(CGA_INT_CELL_ID), "illegal access");
    const DEV_CL_INFO* cl_info = DMGR_UTILITY::get_current_device()->get_cl_info();
    INTERNAL_ASSERT(cl_info != NULL);
    const char* name = cl_info->get_cell_name(CUT_MAC_UTIL::get_cl_id(mac_out));
    return name && std::ranges::count(k_shifting_cells, std::string_view(name)) != 0;
}

// True if at least one of the chip's migration targets belongs to a CLX family. Targets of a
// family that is not found are passed over.
bool may_migrate_to_clx()
{
    return std::ranges::any_of(ASM_MODEL::s_chip->get_dev_mig_targeted_device(), [](const std::string& name) {
        const MAC_FAMILY* family =
            asmmac_find_family(DEV_PART_MANAGER().get_family_of(dstr_get_dev_part_enum_by_string(name)));
        return family && family->architecture == MAC_ARCHITECTURE::CLX;
    });
}

// An operand counts as present if at least one of its bits below the full width is connected to
// something other than ground; a bit at VCC is enough. A null multiplier has no operands.
bool has_operand(const CDB_ATOM_NODE* mult, DB_INPUT_PORT_TYPE port)
{
    return mult && std::ranges::any_of(mult->iterms(), [port](const CDB_ATOM_ITERM* input) {
               return input->is_used_as(port) && input->get_literal_index() < k_mac_full_width &&
                      input->is_connected() && !input->is_gnd();
           });
}

// In the cell, the first multiplier's registers serve operand A of the second and operand B of the third too.
void check_36x36_cast_line_compatibility(const CDB_ATOM_NODE* mac_out)
{
    const CDB_ATOM_NODE* first = asmmac_get_first_mult(mac_out);
    // Compares whether the registers are used, not how they are controlled. An absent multiplier
    // or operand has nothing to share and passes.
    for (const auto& [product, operand] : {std::pair(DB_DATA_B, DB_DATA_A), std::pair(DB_DATA_C, DB_DATA_B)}) {
        const CDB_ATOM_NODE* other = mac_out->get_source_node(product);
        INTERNAL_ASSERT_TEXT(!has_operand(other, operand) ||
                                 CUT_MAC_UTIL::get_input_register(first, operand).is_used() ==
                                     CUT_MAC_UTIL::get_input_register(other, operand).is_used(),
                             "Illegal Castline 36x36 inmpelentation detected in the FPGA. \n"
                             "This design will generate a valid sof file but the DSP configuration is not suported in "
                             "Castline\n");
    }
}

} // namespace

ASM_SINGLE_MAC_MODEL_CLX::ASM_SINGLE_MAC_MODEL_CLX(const SECONDARY_INPUTS& secondary_inputs,
                                                   bool skip_scan_chain_clock_check)
    : ASM_MAC_ARITHMETIC_MODEL(
          secondary_inputs, skip_scan_chain_clock_check,
          {.is_cell = true, .mults_per_row = 1, .num_outputs = OUTPUTS_PER_HALF, .second_record_offset = 1})
{
    keep_line_maps(MULTS_PER_HALF);
}

// The cell of a wide product has input registers for its two whole operands only, which the first multiplier stands
// for.
ASM_MAC_ARITHMETIC_MODEL::OPERAND_ROWS ASM_SINGLE_MAC_MODEL_CLX::get_operand_rows(const MAC_MULT_PLACE& place,
                                                                                  ASM_MAC_MODE_ENUM mode) const
{
    // Indexed by the multiplier's row. The eight operand rows 0 to 7 each appear once across the a
    // and b columns, and just the first entry names registers, at rows 2 and 0.
    static const OPERAND_ROWS k_wide_rows[MULTS_PER_HALF] = {
        {.a = 2, .b = 3, .registers = {{.row_a = 2, .select = 1}, {.row_a = 0, .select = 0}}},
        {.a = 0, .b = 7, .registers = {}},
        {.a = 6, .b = 1, .registers = {}},
        {.a = 4, .b = 5, .registers = {}},
    };
    // The table holds for 36x36 and shift modes; the others keep the base class's rows.
    return is_36x36_or_shift(mode) ? k_wide_rows[place.row] : ASM_MAC_ARITHMETIC_MODEL::get_operand_rows(place, mode);
}

uint32_t ASM_SINGLE_MAC_MODEL_CLX::look_up_register_control_physical_index(const CDB_RE_NODE* source,
                                                                           DB_INPUT_PORT_TYPE, int) const
{
    // In the cell the port offset of the source is itself the index of the control, so neither the
    // port type nor the block position is needed.
    const int offset = source->get_location_data().get_port_offset();
    INTERNAL_ASSERT(offset >= 0 && offset <= 3);
    return offset;
}

void ASM_SINGLE_MAC_MODEL_CLX::process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index)
{
    ASM_MAC_ARITHMETIC_MODEL::process_atom_mac_out(mac_out, block_y, out_index);
    // One shifting output atom is enough to set the flag for the whole model, and later atoms
    // cannot clear it.
    m_cast_line_shifting |= is_shifting_cell(mac_out);
}

// The second record of a half lies four places on here, against one in the cell. Whether to check
// for migration is settled once at construction: it needs a CLX target, and the setting can switch
// it off.
ASM_SINGLE_MAC_MODEL_BORELL::ASM_SINGLE_MAC_MODEL_BORELL(const SECONDARY_INPUTS& secondary_inputs,
                                                         bool skip_scan_chain_clock_check)
    : ASM_MAC_ARITHMETIC_MODEL(
          secondary_inputs, skip_scan_chain_clock_check,
          {.is_cell = false, .mults_per_row = 2, .num_outputs = 2 * OUTPUTS_PER_HALF, .second_record_offset = 4}),
      m_check_36x36_cast_line_migration(may_migrate_to_clx() && !cfg_is_on("asm_bypass_36x36_clx_dsp_check_on_fpga"))
{}

void ASM_SINGLE_MAC_MODEL_BORELL::process_atom_mac_out(ATOM mac_out, int block_y, uint32_t out_index)
{
    ASM_MAC_ARITHMETIC_MODEL::process_atom_mac_out(mac_out, block_y, out_index);
    // The mode is asked for after the base call, which caches the atom's fundamentals. Output 4
    // belongs to row 4 / 2 = 2.
    if (m_check_36x36_cast_line_migration && get_mode(out_index / 2) == ASM_MAC_MODE_CLX_36X36)
        check_36x36_cast_line_compatibility(mac_out);
}

void ASM_SINGLE_MAC_MODEL_BORELL::process_end_of_phase(const DEV_LOCATION& block_loc)
{
    // The lengths of the lists follow the numbering of the lines: four for signs, saturation and
    // rounding, which have two lines per half, and two for the kinds with one line per half.
    check_pia_connections(block_loc, {{SIGN, {3, 2, 1, 0}},
                                      {ZERO_ACC, {3, 1}},
                                      {LOOPZERO, {3, 1}},
                                      {ZERO_CHAINOUT, {3, 1}},
                                      {SHFTR, {2, 0}},
                                      {ROTATE, {2, 0}},
                                      {SATAC, {3, 2, 1, 0}},
                                      {ROUNDAC, {3, 2, 1, 0}}});
}
