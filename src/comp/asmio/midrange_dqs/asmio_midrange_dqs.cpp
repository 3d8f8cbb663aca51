// The DQS index of Obrel V and Pendrow V, the DLL behind a delay control, and the arch groups that keep their
// defaults.
#include "comp/asmio/midrange_dqs/asmio_midrange_dqs.h"

#include "comp/h/asmcc_util_export.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// The arch groups of a DQS group that always keep their defaults. They are taken, so that the driver does not miss a
// writer for them; nothing else refers to them, so they have no names.

// The names by which the dedicated routing of a delay control tells the two DLLs apart.
constexpr std::pair<std::array<std::string_view, 2>, uint32_t> k_dll_names[] = {
    {{"CTL_DLL2", "DELAY_CTRL_IN_2"}, 1},
    {{"CTL_DLL1", "DELAY_CTRL_IN_1"}, 0},
};

std::optional<uint32_t> find_dll_name(const CDB_RE_NODE* element)
{
    DEV_ELEMENT_ENUM block{};
    std::string direction, name;
    uint32_t index = 0;
    if (!asmcc_get_blc_re_string_name(element, block, direction, name, index))
        return std::nullopt;
    for (const auto& [names, dll] : k_dll_names)
        if (std::ranges::any_of(names, [&](std::string_view text) { return name.find(text) != std::string::npos; }))
            return dll;
    return std::nullopt;
}

const ASMIO_WRITER_TABLE k_writers = {{"ASM_ARCH_GROUP", ASMIO_OBRELV_DQS,
                                       asmio_list_types({{499, 500},
                                                         {902, 902},
                                                         {923, 923},
                                                         {935, 936},
                                                         {950, 950},
                                                         {2648, 2649},
                                                         {2688, 2692},
                                                         {2694, 2701},
                                                         {2705, 2705},
                                                         {2774, 2775}}),
                                       asmio_new<ASM_ARCH_GROUP>()}};

} // namespace

int32_t resolve_obrelv_dqs_index(const ASMDB_ARCH_GROUP_BASE* group)
{
    INTERNAL_ASSERT_TEXT(asmio_is_dqs_block(group->get_block_type()), "don't know how to resolve this block type");
    if (ASM_MODEL::s_dqs_index != -1)
        return asmio_is_index(ASM_MODEL::s_dqs_index) ? ASM_MODEL::s_dqs_index : -1;
    if (!asmio_is_index(ASM_MODEL::s_hsio_index))
        return -1;
    const int32_t dqs_index =
        ASM_MODEL::s_modular_io_pin_model->convert_index(ASM_MODEL::s_hsio_index, BLOCK_GPIO, BLOCK_DQS);
    return asmio_is_index(dqs_index) ? dqs_index : -1;
}

uint32_t get_obrelv_dll_source(const CDB_ATOM_NODE* source_dll, const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    INTERNAL_ASSERT((source_dll != NULL) && (source_dll->is_dll() || source_dll->is_dll_offset_ctrl()));
    const CDB_RE_OBJECT* re_iterm = atom->get_input_term_by_type(port)->get_equivalent_re_iterm();
    const CDB_RE_OBJECT* re_oterm = re_iterm ? re_iterm->get_source() : nullptr;
    INTERNAL_ASSERT(re_oterm != NULL);
    // The element that drives the input only passes the signal on.
    for (const CDB_RE_NODE* element = re_oterm->get_my_node();;) {
        INTERNAL_ASSERT_TEXT(!element->is_src_or_dest(), "found");
        re_iterm = element->get_single_iterm();
        INTERNAL_ASSERT(re_iterm != NULL);
        re_oterm = re_iterm->get_source();
        INTERNAL_ASSERT(re_oterm != NULL);
        const CDB_RE_NODE* source_re = re_oterm->get_my_node();
        INTERNAL_ASSERT(source_re != NULL);
        element = source_re;
        if (const std::optional<uint32_t> dll = find_dll_name(element)) {
            const CDB_RE_TYPE re_type = element->get_re_type();
            INTERNAL_ASSERT(re_type == CDB_RE_LEVELING_DELAY_CHAIN_GROUP_RE_ENUM ||
                            re_type == CDB_RE_DQS_DELAY_CHAIN_PATH_RE_ENUM);
            return *dll;
        }
    }
}
