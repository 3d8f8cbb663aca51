/*
 * Finds which clock or input line feeds one multiplexer in front of a DSP block and writes that
 * choice as a setting. Everything that differs between row clocks and LEIM inputs sits in a KIND
 * constant, so both share one path. process_atom calls find_multiplexer, which maps the physical
 * port to a design port and walks back from the atom's input to the multiplexer, then goes on to
 * the driver. The walk relies on the static state of ASM_MODEL, which must already describe the
 * current atom.
 */
#include "comp/asmmac/groups/asmmac_h5.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_u2b_model_export.h"
#include "platform/assembler/block_map_netlist.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"

struct ASMMAC_H5_INPUT_GROUP::KIND {
    DB_INPUT_PORT_TYPE physical_port;
    bool may_be_open;
    // A set, because a LEIM may appear in the netlist under either of two types.
    std::set<CDB_RE_TYPE> multiplexer_types;
    const char* mismatch_text;
    // May lie between the driver and the multiplexer.
    std::optional<CDB_RE_TYPE> buffer_type;
    CDB_RE_TYPE driver_type;
    const char* driver_text;
};

const ASMMAC_H5_INPUT_GROUP::KIND ASMMAC_H5_INPUT_GROUP::ASMMAC_H5_DSP_ROWCLK = {
    .physical_port = DB_DSP_ROW_CLOCK,
    .may_be_open = false,
    .multiplexer_types = {CDB_RE_ROWCLKSEL},
    .mismatch_text = "U2B rowclk mapping does not match RE netlist",
    .buffer_type = CDB_RE_ROWCLK_BUFFER_ENUM,
    .driver_type = CDB_RE_BLK_CLK_BUF_ENUM,
    .driver_text = "re_type == CDB_RE_BLK_CLK_BUF_ENUM",
};

// Without a buffer type the optional stays empty and equals no node type, so process_atom takes
// the first source as the driver.
const ASMMAC_H5_INPUT_GROUP::KIND ASMMAC_H5_INPUT_GROUP::ASMMAC_H5_DSP_LEIM = {
    .physical_port = DB_DSP_LEIM_IN,
    .may_be_open = true,
    .multiplexer_types = {CDB_RE_LEIM_ENUM, CDB_RE_LEIM_INPUT_ENUM},
    .mismatch_text = "U2B leim mapping does not match RE netlist",
    .buffer_type = std::nullopt,
    .driver_type = CDB_RE_DKN_LAB_LINE_ENUM,
    .driver_text = "re_type == CDB_RE_DKN_LAB_LINE_ENUM",
};

namespace {

// What may lie between a multiplexer and the block.
constexpr CDB_RE_TYPE k_passed_types[] = {CDB_RE_BLOCK_INPUT_BUFFER_ENUM, CDB_RE_GLOBAL_LOCAL_SEL,
                                          CDB_RE_DSP_INPUT_BUFFER_ENUM, CDB_RE_DSP_INPUT_SELECT_ENUM};

// One step upstream: from an input terminal to the node whose output feeds it. A break in the
// route fails an assertion instead of yielding null.
const CDB_RE_NODE* get_source(const CDB_RE_OBJECT* re_iterm)
{
    INTERNAL_ASSERT(re_iterm != NULL);
    const CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
    INTERNAL_ASSERT(re_oterm != NULL);
    return re_oterm->get_my_node();
}

// Nothing unless exactly one port of the design is mapped to the port of the current atom's block.
std::optional<U2B_PORT> find_logical_port(DB_INPUT_PORT_TYPE physical_port, uint16_t index)
{
    const ASM_MODEL* asm_model = ASM_MODEL::get_asm_block_model(BLOCK_MAC);
    INTERNAL_ASSERT(asm_model != NULL);
    const auto* u2b_model = dynamic_cast<const ASMCC_U2B_MODEL*>(asm_model);
    INTERNAL_ASSERT(u2b_model != NULL);
    const U2B_MAPPING_DATA* mapping = u2b_model->get_u2b_port_mapping(ASM_MODEL::s_atom_asm_index);
    INTERNAL_ASSERT(mapping != NULL);

    const U2B_PORT physical(u2b_model->get_bcm_atom(ASM_MODEL::s_atom_asm_index)->get_id(), physical_port, index);
    U2B_PORT logical;
    return mapping->get_physical_to_logical_mapping(physical, &logical) == 1 ? std::optional(logical) : std::nullopt;
}

} // namespace

// Null when no signal passes this group's multiplexer.
const CDB_RE_NODE* ASMMAC_H5_INPUT_GROUP::find_multiplexer(const CDB_ATOM_NODE* atom) const
{
    const uint32_t index = m_asmdb_arch_group->get_index();
    const std::optional<U2B_PORT> port = find_logical_port(m_kind.physical_port, index);
    if (!port)
        return nullptr;
    const CDB_ATOM_ITERM* atom_iterm = atom->get_input_term_by_type(port->get_db_input_port_type(), port->get_index());
    INTERNAL_ASSERT(atom_iterm != NULL);
    // A tied input has no route to follow. An open one ends the search only where the kind allows
    // it, so an open row clock goes on to the route lookup.
    if (atom_iterm->is_vcc_or_gnd() || (m_kind.may_be_open && !atom_iterm->is_connected()))
        return nullptr;

    const CDB_RE_NODE* source = get_source(atom_iterm->get_equivalent_re_iterm());
    // The number of nodes passed varies, so the walk goes on until it meets a type outside the
    // list.
    while (std::ranges::count(k_passed_types, source->get_re_type()) != 0)
        source = get_source(source->get_single_iterm());
    INTERNAL_ASSERT_TEXT(m_kind.multiplexer_types.contains(source->get_re_type()),
                         "Unexpected CDB_RE type for DSP input");
    // The port mapping and the routed netlist are separate sources, and both must name the same
    // multiplexer.
    INTERNAL_ASSERT_TEXT(s_re_proxy->get_index(source) == index, m_kind.mismatch_text);
    return source;
}

void ASMMAC_H5_INPUT_GROUP::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const CDB_RE_NODE* multiplexer = s_atom_block_type == BLOCK_MAC ? find_multiplexer(atom) : nullptr;
    if (!multiplexer)
        return;
    const CDB_RE_NODE* driver = get_source(multiplexer->get_single_iterm());
    if (driver->get_re_type() == m_kind.buffer_type)
        driver = get_source(driver->get_single_iterm());
    INTERNAL_ASSERT_TEXT(driver->get_re_type() == m_kind.driver_type, m_kind.driver_text);
    mux_select(s_atom_asm_index, s_re_proxy->get_index(driver), streams);
}
