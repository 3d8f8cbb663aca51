// What the plug-in's models and writers share: the numbers of the outside enumerations that they compare, and the
// steps of their walks up the routing.
#pragma once

#include "comp/h/asmpll_export.h"
#include "platform/base/internal_error.h"
#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_re_netlist.h"

#include <string>
#include <string_view>

namespace asmpll {

constexpr uint32_t k_illegal_gid = 0xFFFFFFFF;
constexpr uint32_t k_no_index = ASMPLL_AG_INDEX_AND_SETTING::ANY_INDEX;

constexpr ASMDB_ARCH_GROUP_TYPE arch_group_type(int value)
{
    return static_cast<ASMDB_ARCH_GROUP_TYPE>(value);
}
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE block_type(int value)
{
    return static_cast<ASMDB_ARCH_GROUP_BLOCK_TYPE>(value);
}
constexpr CDB_RE_TYPE re_type(int value)
{
    return static_cast<CDB_RE_TYPE>(value);
}
constexpr DB_INPUT_PORT_TYPE input_port(int value)
{
    return static_cast<DB_INPUT_PORT_TYPE>(value);
}
constexpr DB_OUTPUT_PORT_TYPE output_port(int value)
{
    return static_cast<DB_OUTPUT_PORT_TYPE>(value);
}
constexpr DEV_ELEMENT_ENUM element(int value)
{
    return static_cast<DEV_ELEMENT_ENUM>(value);
}

// "<prefix>_<key>_<n>_RE": what is cut off a name before its number is read.
constexpr size_t k_re_suffix_length = 3;

// Routing-element types.
constexpr CDB_RE_TYPE k_clkbuf_cluster_re = CDB_RE_CLKBUF_CLUSTER_RE_ENUM;
constexpr CDB_RE_TYPE k_skip_stop_re = re_type(637);
constexpr CDB_RE_TYPE k_im_sysclk_re = CDB_RE_IM_SYSCLK_RE_ENUM;
constexpr CDB_RE_TYPE k_lvds_walk_upper_re = re_type(635);

// Input ports.
constexpr DB_INPUT_PORT_TYPE k_clock_port = DB_IN_CLOCK;
constexpr DB_INPUT_PORT_TYPE k_fpll_feedback_port = DB_FEEDBACK_CLOCK;
constexpr int k_clkselect_inputs = 4;

// Device elements.
constexpr DEV_ELEMENT_ENUM k_clkbuf_cluster_element = DEV_ELEMENT_CLKBUF_CLUSTER;
constexpr DEV_ELEMENT_ENUM k_pll_block_element = DEV_ELEMENT_PLL_BLOCK;

// The arch group that selects a clock buffer's input, and the setting of one tied to VCC.
constexpr ASMDB_ARCH_GROUP_TYPE k_clkbuf_input_select = ASMDB_AT_CLKBUF_MUX_SELECT;
constexpr uint32_t k_vcc_input_setting = 35;

// An input that carries a signal: present, connected and not tied to VCC.
inline bool is_routed(const CDB_ATOM_ITERM* input)
{
    return input != nullptr && input->is_connected() && !input->is_vcc();
}

inline bool is_driven(const CDB_ATOM_ITERM* input)
{
    return input != nullptr && input->is_connected() && !input->is_vcc_or_gnd();
}

inline bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// A position on the routing above an input: the element and its single input.
class RE_WALKER {
public:
    // The routing terminal of the atom's input; null is the internal error "re_iterm != NULL".
    explicit RE_WALKER(const CDB_ATOM_ITERM* iterm);

    CDB_RE_NODE* node() const { return m_node; }
    bool at(CDB_RE_TYPE type) const { return m_node != nullptr && m_node->get_re_type() == type; }
    // To the element that drives this one; false, with no element, when there is none.
    bool step_up();
    // Steps until the element has the type; running off the routing is the internal error `guard`.
    void walk_to(CDB_RE_TYPE type, const char* guard);

private:
    CDB_RE_OBJECT* m_re_iterm;
    CDB_RE_NODE* m_node;
};

// The name of a block-level connection without its bracket, and the bracket's number (k_no_index without one).
struct BLC_NAME {
    bool exists = false;
    std::string name;
    uint32_t index = k_no_index;
};
BLC_NAME read_blc_name(const CDB_RE_NODE* node);

} // namespace asmpll
