// The leveling delay chains of the memory interfaces: which clock source a chain takes and from which PLL, its
// duty-cycle correction and power saving, the multiplexers of the PHY clock tree, and, on Obrel V and Pendrow V, its AC
// clock and the PLLs that the LVDS channels reach through it.
#include "comp/asmio/asmio_factory.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

// How many divided clock outputs of a chain find_ac_clock examines. The number of the matching
// output, 0 to 3, is itself the setting that select_ac_clock returns.
constexpr uint16_t k_chain_outputs = 4;
constexpr uint16_t k_phy_clock_outputs = 4;
// The PHY clock buffer output that feeds the fast PLL's leveling path, and the arch group that serves it.
constexpr uint16_t k_pll_phy_clock_output = 2;
// An arch group index, compared with get_index(). It shares the value 2 with the output number
// above but counts something else, so the two must be changed independently.
constexpr int32_t k_pll_phy_clock_group = 2;

int get_clock_source(const CDB_ATOM_NODE* atom)
{
    return static_cast<int>(ASM_MODEL::s_io_atom_proxy->get_leveling_delay_clock_source(atom));
}

// The arch group of a leveling block that serves each clock source.
int32_t translate_clock_source(const CDB_ATOM_NODE* atom, std::initializer_list<std::pair<int, int32_t>> slots)
{
    // The first pair whose source matches decides. A source that no pair lists is reported as an
    // internal error and gets no default group, so a new source value needs an entry in the table
    // of its generation.
    const int source = get_clock_source(atom);
    for (const auto& [from, slot] : slots)
        if (from == source)
            return slot;
    INTERNAL_ERROR("Unexpected LEVELING_DELAY_CHAIN_CLOCK_SOURCE");
}

int32_t leveling_clock_source_slot(const CDB_ATOM_NODE* atom)
{
    // The slots are not in source order: source 1 is served by group 3, source 2 by group 1 and
    // source 3 by group 2. Rules compare their group index with this result, never with the raw
    // source.
    return translate_clock_source(atom, {{0, 0}, {1, 3}, {2, 1}, {3, 2}});
}

int32_t obrelv_leveling_clock_source_slot(const CDB_ATOM_NODE* atom)
{
    // A different numbering from the table above: source 0 goes to group 1 here, source 4 goes to
    // group 0, and source 1 is not accepted at all. The two translations cannot stand in for each
    // other.
    return translate_clock_source(atom, {{0, 1}, {2, 2}, {3, 3}, {4, 0}});
}

// What drives the input when a signal does.
const CDB_ATOM_NODE* leveling_clock_source_atom(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index = 0)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
    // An input that nothing drives is a normal case and gives null, which callers turn into a
    // setting of 0 or into no setting. Only a driven input without a source atom is an internal
    // error.
    if (!cdb_is_driven(iterm))
        return nullptr;
    const CDB_ATOM_NODE* source_atom = iterm->get_source_node();
    INTERNAL_ASSERT(source_atom != NULL);
    return source_atom;
}

struct SOURCE_KINDS {
    // Both lists merely refer to their elements, so a value of this type is built within the call
    // that uses it and must not be kept afterwards.
    std::initializer_list<int> plls;
    std::initializer_list<int> others;
};

// There are three outcomes, not two: a listed PLL gives true, another listed type gives false, and
// a type in neither list is an internal error. A source type that becomes possible therefore has
// to be added to one of the lists.
bool is_pll_source(const CDB_ATOM_NODE* source, const SOURCE_KINDS& kinds)
{
    const int type = source->get_atom_type();
    if (asmio_is_one_of(type, kinds.plls))
        return true;
    if (asmio_is_one_of(type, kinds.others))
        return false;
    INTERNAL_ERROR("Unknown atom feeding the leveling delay chain: " +
                   DBS_TRANSLATOR::get_debug_string_name(source->get_atom_type()));
}

// By atom type: the PLLs, and the core cells, registers, multipliers, clock buffers and memories. The first two core
// types of each generation have no name in the id list, so they stand as numbers.
bool leveling_source_is_pll(const CDB_ATOM_NODE* source)
{
    return is_pll_source(source,
                         {{CDB_ATOM_HALVERNV_PLL_ENUM},
                          {188, 189, CDB_ATOM_HALVERNV_LCELL_COMB_ENUM, CDB_ATOM_HALVERNV_FF_ENUM,
                           CDB_ATOM_HALVERNV_MAC_ENUM, CDB_ATOM_HALVERNV_CLKBUF_ENUM, CDB_ATOM_HALVERNV_RAM_ENUM}});
}

bool obrelv_leveling_source_is_pll(const CDB_ATOM_NODE* source)
{
    // Here a PLL can also appear through its DLL output or LVDS output atom, so three types count
    // as a PLL where the other generation has one.
    return is_pll_source(
        source, {{CDB_ATOM_OBRELV_PLL_ENUM, CDB_ATOM_OBRELV_PLL_DLL_OUTPUT_ENUM, CDB_ATOM_OBRELV_PLL_LVDS_OUTPUT_ENUM},
                 {371, 372, CDB_ATOM_OBRELV_LCELL_COMB_ENUM, CDB_ATOM_OBRELV_FF_ENUM, CDB_ATOM_OBRELV_MAC_ENUM,
                  CDB_ATOM_OBRELV_CLKBUF_ENUM}});
}

// The port of a block-level connection; empty for any other element.
std::string read_port_name(const CDB_RE_NODE* element)
{
    DEV_ELEMENT_ENUM block{};
    std::string direction, port;
    uint32_t index = 0;
    // The returned flag is not needed: port starts empty, and an empty name contains none of the
    // texts that the searches look for, so such an element counts as no match.
    asmcc_get_blc_re_string_name(element, block, direction, port, index);
    return port;
}

bool names(const CDB_RE_NODE* element, std::string_view text)
{
    return read_port_name(element).find(text) != std::string::npos;
}

struct FOUND_ELEMENT {
    const CDB_RE_NODE* element;
    int32_t number; // read from its port name
};

// Depth first through the routing fan-out; a later match replaces an earlier one.
void find_ffpll_in_fanout(const CDB_RE_OBJECT* re_oterm, std::string_view text, std::optional<FOUND_ELEMENT>& found)
{
    // The recursion passes on the single output of each element it goes through, so an element
    // that has none is caught here, one level down.
    INTERNAL_ASSERT(re_oterm != NULL);
    for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts()) {
        const CDB_RE_NODE* element = fanout->get_my_node();
        // A source or destination element ends its branch without its name being read.
        if (element->is_src_or_dest())
            continue;
        // A match ends its own branch, as nothing behind the element is searched, but the sibling
        // branches still run. They all share found, which is how a later match can overwrite an
        // earlier one.
        if (const std::string port = read_port_name(element); port.find(text) != std::string::npos)
            found = FOUND_ELEMENT{element, asm_get_index_from_string(port)};
        else
            find_ffpll_in_fanout(element->get_single_oterm(), text, found);
    }
}

// Walks back from a routing input through single inputs to the first element whose port name contains the text; the
// last element examined when none does. Null for an input without a source.
struct BACKWARD_WALK {
    // Null when the walk met no element at all. Set while matched is false, it is the element at
    // which the walk ran out.
    const CDB_RE_NODE* last = nullptr;
    bool matched = false;
};

BACKWARD_WALK walk_back(const CDB_RE_OBJECT* re_iterm, std::string_view text)
{
    BACKWARD_WALK walk;
    while (re_iterm) {
        const CDB_RE_NODE* element = re_iterm->get_source_node();
        if (!element)
            break;
        // Recorded before the name is tested, so that the walk still returns an element when no
        // name matches.
        walk.last = element;
        if (names(element, text)) {
            walk.matched = true;
            break;
        }
        // The name of a source or destination element has already been tested at this point; the
        // walk only refuses to go past it. A null input ends the loop, also when it is the
        // argument of the first call.
        re_iterm = element->is_src_or_dest() ? nullptr : element->get_single_iterm();
    }
    return walk;
}

// The number of the PLL output that the leveling clock input comes from.
ASMIO_SETTING read_pll_number(const CDB_ATOM_NODE* chain)
{
    // The input term is used without a check. Both callers first make sure that a PLL drives the
    // leveling clock input, and a new caller has to do the same.
    const BACKWARD_WALK walk =
        walk_back(chain->get_input_term_by_type(DB_LEVELING_CLOCK_IN)->get_equivalent_re_iterm(), "FFPLL");
    // Without any routing element there is no number to read, and the empty result keeps the
    // writer from writing.
    if (!walk.last)
        return std::nullopt;
    // matched is not consulted: when no name on the way contains the text, the number comes from
    // the name of the last element reached.
    return asm_get_index_from_string(read_port_name(walk.last));
}

// A leveling delay chain of the current leveling block, and the arch group that serves its clock source.
struct LEVELING_SITE {
    const CDB_ATOM_NODE* atom;
    // The index of the arch group that is being written, whichever source the chain uses. A rule
    // has to compare it with the slot of the chain's source before it answers for that group.
    int32_t group_index;
};

using LEVELING_RULE = std::function<ASMIO_SETTING(const LEVELING_SITE&)>;

class ASMIO_LEVELING_DELAY_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;

    int query_atom() override { return 1; }

protected:
    void write(int32_t index, ASMIO_SETTING setting, ASMDB_SETTING_STREAMS& streams) const
    {
        // The first test asks whether there is a setting, not whether it is nonzero: a setting of
        // 0 is written, while an empty one leaves the arch group alone. An index that is not valid
        // also writes nothing, so callers may pass the result of a failed lookup.
        if (setting && asmio_is_index(index))
            mux_select(index, *setting, streams);
    }
};

// Asks the rule at each leveling delay chain of a leveling block, and writes at that block.
class LEVELING_RULE_WRITER : public ASMIO_LEVELING_DELAY_ARCH_GROUP {
public:
    LEVELING_RULE_WRITER(const ASMDB_ARCH_GROUP_BASE* group, LEVELING_RULE rule)
        : ASMIO_LEVELING_DELAY_ARCH_GROUP(group), m_rule(std::move(rule))
    {}

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // The rules read properties and inputs of a leveling delay chain, so other atoms must be
        // turned away before the rule is called. The rule gets the index of this writer's group
        // and decides for itself whether the group is concerned.
        if (asmio_is_index(s_leveling_index) && atom->is_leveling_delay_chain())
            write(s_leveling_index, m_rule({atom, m_asmdb_arch_group->get_index()}), streams);
    }

private:
    LEVELING_RULE m_rule;
};

ASMIO_MAKER ask_leveling(LEVELING_RULE rule)
{
    return asmio_new<LEVELING_RULE_WRITER>(rule);
}

bool serves_source(const LEVELING_SITE& site)
{
    // For a chain with clock source 1 the slot is 3, so the rule answers in group 3, and groups 0,
    // 1 and 2 get no setting from it.
    return site.group_index == leveling_clock_source_slot(site.atom);
}

ASMIO_SETTING select_clock(const LEVELING_SITE& site)
{
    if (!serves_source(site))
        return std::nullopt;
    const CDB_ATOM_NODE* source = leveling_clock_source_atom(site.atom, DB_LEVELING_CLOCK_IN);
    // In the group that serves the source this always yields a setting: 1 for a PLL, 0 for a core
    // source and also 0 for an undriven input. That differs from the empty result above, which
    // writes nothing.
    return source && leveling_source_is_pll(source);
}

LEVELING_RULE correct_duty_cycle(int32_t slot)
{
    // The slot is captured by value because the rule outlives this call. It is compared with the
    // slot of the chain's source, and the group index of the site plays no part. With slot 1, for
    // example, only chains whose clock source is 2 get a setting.
    return [=](const LEVELING_SITE& site) -> ASMIO_SETTING {
        if (leveling_clock_source_slot(site.atom) != slot)
            return std::nullopt;
        // The setting is the opposite of the parameter: correction in use writes 0, correction not
        // in use writes 1.
        return !asmio_read_as(site.atom, CGA_BOOL_USE_DUTY_CYCLE_CORRECTION, "use_DCC");
    };
}

ASMIO_SETTING save_power(const LEVELING_SITE& site)
{
    if (!serves_source(site))
        return std::nullopt;
    // Only the presence of a driver counts, not its kind: 1 for an input driven by a PLL or by the
    // core, 0 for an undriven one.
    return leveling_clock_source_atom(site.atom, DB_LEVELING_CLOCK_IN) != nullptr;
}

// Nothing is written, but the clock source must be one that the block knows.
ASMIO_SETTING check_input_delay(const LEVELING_SITE& site)
{
    leveling_clock_source_slot(site.atom);
    return std::nullopt;
}

// The PLL of a leveling delay chain, and, at the PHY clock buffer that feeds a fast PLL, the PLL of its leveling block.
class ASMIO_LEVELING_DELAY_CHAIN_PLL_SEL : public ASMIO_LEVELING_DELAY_ARCH_GROUP {
public:
    using ASMIO_LEVELING_DELAY_ARCH_GROUP::ASMIO_LEVELING_DELAY_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        const int32_t group_index = m_asmdb_arch_group->get_index();
        // The two parts of this method are independent. The first looks at the current PHY clock
        // buffer and writes at a chain found through the routing; control then goes on to the
        // second, which writes at the current leveling block.
        if (asmio_is_index(s_phyclk_index) && group_index == k_pll_phy_clock_group)
            select_from_phy_clock(atom, streams);
        if (!asmio_is_index(s_leveling_index) || !atom->is_leveling_delay_chain())
            return;
        // Two groups may answer for one chain: the one that serves its source, and group 2
        // whatever the source is. A chain with source 0 thus gets its PLL number in groups 0 and
        // 2, one with source 3 in group 2 alone.
        if (group_index != leveling_clock_source_slot(atom) && group_index != k_pll_phy_clock_group)
            return;
        const CDB_ATOM_NODE* source = leveling_clock_source_atom(atom, DB_LEVELING_CLOCK_IN);
        // A core source or an undriven input writes nothing here, whereas select_clock writes 0
        // for both.
        if (source && leveling_source_is_pll(source))
            write(s_leveling_index, read_pll_number(atom), streams);
    }

private:
    void select_from_phy_clock(const CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) const
    {
        // Goes on only if output 2 is connected and outputs 0, 1 and 3 are not. Any other pattern,
        // such as outputs 0 and 2 together, is not this use of the buffer and writes nothing.
        for (uint16_t output = 0; output < k_phy_clock_outputs; ++output)
            if (asm_is_connected(atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, output)) !=
                (output == k_pll_phy_clock_output))
                return;
        std::optional<FOUND_ELEMENT> found;
        find_ffpll_in_fanout(
            atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, k_pll_phy_clock_output)->get_equivalent_re_oterm(),
            "FFPLL", found);
        const DEV_GLOBAL_ID leveling_re_gid = found ? found->element->get_global_id() : DEV_ILLEGAL_GLOBAL_ID;
        // Once the outputs show the pattern, the routing must lead to an element named after a
        // fast PLL; finding none is an internal error and not a case to skip.
        INTERNAL_ASSERT(leveling_re_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
        const DEV_LOCATION at = die.get_location(leveling_re_gid);
        DEV_LOCATION location;
        // Only the three coordinates are taken over from the element that was found. The lookup
        // below then asks for the leveling delay chain at the same place.
        for (const DEV_LOCATION_ENUM field : {DEV_LOCATION_X, DEV_LOCATION_Y, DEV_LOCATION_Z})
            location[field] = at[field];
        const DEV_GLOBAL_ID chain_gid = die.get_global_id(DEV_ELEMENT_LEVELING_DELAY_CHAIN, location);
        // The write goes to the block of the chain at that place, not to s_leveling_index, which
        // belongs to the current atom. A place without a chain is passed over silently.
        if (chain_gid != DEV_ILLEGAL_GLOBAL_ID)
            write(die.get_internal_index(chain_gid), found->number, streams);
    }
};

// The PHY clock tree: each fast path that a PHY clock buffer drives passes a two-to-one multiplexer.
struct TREE_COLUMN {
    // X coordinates on the die of the PHY clock buffers to which the entry applies. The search
    // takes the first entry that lists the coordinate, so none should appear in two entries.
    std::initializer_list<int> xs;
    // Multiplexers that must not turn up in this column. Meeting one is an internal error.
    std::initializer_list<DEV_ELEMENT_ENUM> forbidden;
    std::initializer_list<std::pair<DEV_ELEMENT_ENUM, int32_t>> writes; // multiplexer and arch-group index
};

// In each entry the forbidden multiplexers and the written ones together make up all four kinds.
// The group indices are multiples of 4, which process_atom relies on when it drops the other
// groups early. The same kind can belong to different groups: the L1 multiplexer is written in
// group 0 at X 0 but in group 12 at X 183.
const TREE_COLUMN k_tree_columns[] = {
    {{0, 2},
     {DEV_ELEMENT_PHYCLK_L2AMUX, DEV_ELEMENT_PHYCLK_L2BMUX},
     {{DEV_ELEMENT_PHYCLK_L1MUX, 0}, {DEV_ELEMENT_PHYCLK_L2MUX, 4}}},
    {{84, 94, 96, 102, 109},
     {DEV_ELEMENT_PHYCLK_L1MUX, DEV_ELEMENT_PHYCLK_L2MUX},
     {{DEV_ELEMENT_PHYCLK_L2AMUX, 4}, {DEV_ELEMENT_PHYCLK_L2BMUX, 16}}},
    {{183, 195, 202, 206, 210, 225},
     {DEV_ELEMENT_PHYCLK_L2AMUX, DEV_ELEMENT_PHYCLK_L2BMUX},
     {{DEV_ELEMENT_PHYCLK_L1MUX, 12}, {DEV_ELEMENT_PHYCLK_L2MUX, 16}}},
};

// The path by which the clock enters a multiplexer gives its setting: 0 for the fast paths, 1 for
// the alternative ones. An element missing from this table stops the walk with an internal error.
constexpr std::pair<DEV_ELEMENT_ENUM, uint32_t> k_fast_paths[] = {
    {DEV_ELEMENT_PHYCLK_L1FAST, 0},  {DEV_ELEMENT_PHYCLK_L2FAST, 0}, {DEV_ELEMENT_PHYCLK_L2AFAST, 0},
    {DEV_ELEMENT_PHYCLK_L2BFAST, 0}, {DEV_ELEMENT_PHYCLK_L1ALT, 1},  {DEV_ELEMENT_PHYCLK_L2ALT, 1},
    {DEV_ELEMENT_PHYCLK_L2AALT, 1},  {DEV_ELEMENT_PHYCLK_L2BALT, 1},
};

constexpr DEV_ELEMENT_ENUM k_tree_muxes[] = {DEV_ELEMENT_PHYCLK_L1MUX, DEV_ELEMENT_PHYCLK_L2MUX,
                                             DEV_ELEMENT_PHYCLK_L2AMUX, DEV_ELEMENT_PHYCLK_L2BMUX};

// Only arch groups whose index is a multiple of this step do any work. An index in k_tree_columns
// that is not such a multiple would never be written.
constexpr int32_t k_tree_group_step = 4;
// The buffer index modulo 2 picks the select within the arch group, so buffer 4 writes select 0
// and buffer 5 writes select 1.
constexpr int32_t k_tree_selects_per_buffer = 2;

// Gives the assertion in walk_tree the text for the multiplexer concerned. The default stands for
// the L2B multiplexer, so a further kind in a forbidden list needs a case of its own.
const char* name_forbidden(DEV_ELEMENT_ENUM mux)
{
    switch (mux) {
    case DEV_ELEMENT_PHYCLK_L1MUX: return "elem_type != DEV_ELEMENT_PHYCLK_L1MUX";
    case DEV_ELEMENT_PHYCLK_L2MUX: return "elem_type != DEV_ELEMENT_PHYCLK_L2MUX";
    case DEV_ELEMENT_PHYCLK_L2AMUX: return "elem_type != DEV_ELEMENT_PHYCLK_L2AMUX";
    default: return "elem_type != DEV_ELEMENT_PHYCLK_L2BMUX";
    }
}

const CDB_RE_NODE* next_element(const CDB_RE_NODE* node)
{
    // Follows the first fan-out only, so the walk is a single line without branches. Null means
    // that the routing ends here: at a source or destination element, or at an output without
    // fan-outs.
    const CDB_RE_OBJECT* re_oterm = node->is_src_or_dest() ? nullptr : node->get_single_oterm();
    return re_oterm && re_oterm->has_fanout() ? re_oterm->get_first_fanout()->get_my_node() : nullptr;
}

class ASMIO_PHYCLK_2X1_MUX : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;

    int query_atom() override { return 1; }

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        const int32_t group_index = m_asmdb_arch_group->get_index();
        // Every arch group walks the same tree and picks out its own multiplexers. Groups between
        // the steps are turned away first, as no column writes to them.
        if (!asmio_is_index(s_phyclk_index) || group_index % k_tree_group_step != 0)
            return;
        const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
        const DEV_ELEMENT_DESC* elem_desc = die.get_element_desc(atom->get_location_index());
        INTERNAL_ASSERT(elem_desc != NULL);
        const int x = die.get_location(atom->get_location_index())[DEV_LOCATION_X];
        // The result may be the end of the table. That is not checked here but in walk_tree, when
        // a multiplexer is reached, so a buffer without connected outputs may sit at any
        // coordinate.
        const auto column = std::ranges::find_if(
            k_tree_columns, [&](const TREE_COLUMN& candidate) { return asmio_is_one_of(x, candidate.xs); });
        for (uint16_t output = 0; output < k_phy_clock_outputs; ++output) {
            const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT, output);
            if (!asm_is_connected(oterm))
                continue;
            const CDB_RE_OBJECT* re_oterm = oterm->get_equivalent_re_oterm();
            INTERNAL_ASSERT(re_oterm != NULL);
            // The buffer's output element, whose fan-outs are the fast paths.
            for (const CDB_RE_OBJECT* output_element : re_oterm->fanouts()) {
                const CDB_RE_NODE* buffer_output = output_element->get_my_node();
                const DEV_ELEMENT_ENUM elem_type = die.get_element_enum(buffer_output->get_global_id());
                INTERNAL_ASSERT(elem_type == DEV_ELEMENT_PHY_CLKBUF_OUTPUT);
                const CDB_RE_OBJECT* paths = buffer_output->get_single_oterm();
                INTERNAL_ASSERT(paths != NULL);
                // Each fan-out of the output element starts a walk of its own, so one buffer
                // output can set several multiplexers.
                for (const CDB_RE_OBJECT* fanout : paths->fanouts())
                    walk_tree(fanout->get_my_node(), column, group_index, streams);
            }
        }
    }

private:
    void walk_tree(const CDB_RE_NODE* node, const TREE_COLUMN* column, int32_t group_index,
                   ASMDB_SETTING_STREAMS& streams) const
    {
        const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
        const auto element_of = [&](const CDB_RE_NODE* element) {
            return die.get_element_enum(element->get_global_id());
        };
        // Each round takes two steps, from a fast path to its multiplexer and from there to the
        // next fast path. The walk ends at the root of the clock tree, or where the routing stops
        // after a multiplexer.
        while (node && element_of(node) != DEV_ELEMENT_PHYCLK_ROOT) {
            DEV_ELEMENT_ENUM elem_type = element_of(node);
            // The entry has to be looked up before node moves on, because the setting for the
            // multiplexer depends on the path that leads into it.
            const auto fast = std::ranges::find(k_fast_paths, elem_type, &std::pair<DEV_ELEMENT_ENUM, uint32_t>::first);
            INTERNAL_ASSERT_TEXT(
                fast != std::end(k_fast_paths),
                "(elem_type == DEV_ELEMENT_PHYCLK_L1FAST) || (elem_type == DEV_ELEMENT_PHYCLK_L2FAST) || "
                "(elem_type == DEV_ELEMENT_PHYCLK_L2AFAST) || (elem_type == DEV_ELEMENT_PHYCLK_L2BFAST)");
            node = next_element(node);
            // A fast path that leads nowhere becomes the invalid type and so fails the assertion
            // below, where a null node would otherwise be read.
            elem_type = node ? element_of(node) : DEV_ELEMENT_INVALID;
            INTERNAL_ASSERT((elem_type == DEV_ELEMENT_PHYCLK_L1MUX) || (elem_type == DEV_ELEMENT_PHYCLK_L2MUX) ||
                            (elem_type == DEV_ELEMENT_PHYCLK_L2AMUX) || (elem_type == DEV_ELEMENT_PHYCLK_L2BMUX));
            // Has to come before the loops below, which read through column.
            INTERNAL_ASSERT_TEXT(column != std::end(k_tree_columns), "Unexpected phyclk Location");
            for (const DEV_ELEMENT_ENUM forbidden : column->forbidden)
                INTERNAL_ASSERT_TEXT(elem_type != forbidden, name_forbidden(forbidden));
            // Writes only where both the multiplexer and the arch group fit. Take buffer 5 at X 84
            // whose clock enters an L2A multiplexer by its alternative path: group 4 writes 1 at
            // select 5 % 2 = 1, while the other groups make the same walk and write nothing for
            // it.
            for (const auto& [mux, index] : column->writes)
                if (mux == elem_type && index == group_index)
                    mux_select(s_phyclk_index % k_tree_selects_per_buffer, fast->second, streams);
            node = next_element(node);
        }
    }
};

ASMIO_SETTING enable_output_leveling_clock(const ASMIO_SITE& site)
{
    const CDB_ATOM_NODE* atom = site.atom;
    const bool is_output_stage = atom->is_ddio_oe() || atom->is_ddio_out() ||
                                 ASM_MODEL::atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_IO_OUT_FF) ||
                                 ASM_MODEL::atom_is_a_ff_in_mode(atom, DEV_PHYS_IMPL_IO_OE_FF);
    // Output and output-enable stages, whether DDIO or plain registers in the I/O, get 1. Every
    // other atom gets an empty result, not 0, so nothing is written for it.
    return is_output_stage ? ASMIO_SETTING(1) : std::nullopt;
}

// Obrel V and Pendrow V

// An LVDS channel or a deserialising FIFO whose clock input reaches a PLL output through the leveling block.
struct FFPLL_PATH {
    int32_t port_index;    // of the PLL output, which picks the arch group
    int32_t number;        // read from the port name
    int32_t element_index; // of the leveling delay chain that holds the element
};

std::optional<FFPLL_PATH> find_ffpll_on_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    // An unconnected input is the only case with an empty result. From here on the input is taken
    // to reach a PLL output through routing, and failing to find one is an internal error.
    if (!cdb_is_connected(iterm))
        return std::nullopt;
    const CDB_RE_OBJECT* re_iterm = iterm->get_equivalent_re_iterm();
    INTERNAL_ASSERT_TEXT(re_iterm != nullptr, "re_is_useful");
    const CDB_RE_NODE* element = nullptr;
    std::string port_name;
    uint32_t port_index = 0;
    while (re_iterm && !element) {
        const CDB_RE_NODE* source = re_iterm->get_source_node();
        INTERNAL_ASSERT_TEXT(source != nullptr, "re_is_useful");
        DEV_ELEMENT_ENUM block{};
        std::string direction;
        // The call fills port_name and port_index anew at each step. The loop ends as soon as
        // element is set, so after a match both still describe that element.
        if (asmcc_get_blc_re_string_name(source, block, direction, port_name, port_index) &&
            port_name.find("FFPLL") != std::string::npos)
            element = source;
        re_iterm = source->is_src_or_dest() ? nullptr : source->get_single_iterm();
    }
    INTERNAL_ASSERT_TEXT(element != nullptr, "re_is_useful");
    const DEV_GLOBAL_ID gid = element->get_global_id();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_GLOBAL_ID chain_gid =
        ASM_MODEL::s_chip_model->get_local_element_container_gid(gid, DEV_ELEMENT_LEVELING_DELAY_CHAIN);
    // An element outside any leveling delay chain gives -1, and the index test in write then drops
    // the setting.
    const int32_t element_index =
        chain_gid == DEV_ILLEGAL_GLOBAL_ID ? -1 : ASM_MODEL::s_ddb_proxy->get_die_info()->get_internal_index(chain_gid);
    // Two different numbers: the port index comes from the name lookup and is compared with the
    // arch group, while the other is parsed out of the port name and becomes the setting.
    return FFPLL_PATH{static_cast<int32_t>(port_index), asm_get_index_from_string(port_name), element_index};
}

// The clock source of a leveling delay chain, and the PLLs that the LVDS channels reach through the leveling blocks.
class ASMIO_OBRELV_LEVELING_CLOCK_WRITER : public ASMIO_LEVELING_DELAY_ARCH_GROUP {
public:
    // The three kinds share one traversal and differ only in the value: 1 for the enable, 0 or 1
    // for the kind of source, and a PLL number for the last.
    enum KIND { CLOCK_ENABLE, CLOCK_SELECT, PLL_SELECT };

    ASMIO_OBRELV_LEVELING_CLOCK_WRITER(const ASMDB_ARCH_GROUP_BASE* group, bool is_user_family_8, KIND kind)
        : ASMIO_LEVELING_DELAY_ARCH_GROUP(group), m_user_family_8(is_user_family_8), m_kind(kind)
    {}

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        const int32_t group_index = m_asmdb_arch_group->get_index();
        // First part: the chain of the current leveling block, written by the group that serves
        // its clock source according to the Obrel V slots.
        if (asmio_is_index(s_leveling_index) && atom->is_leveling_delay_chain() &&
            group_index == obrelv_leveling_clock_source_slot(atom))
            write(s_leveling_index, select_source(atom), streams);
        // Second part: atoms that reach a PLL through a leveling block. They write at the block
        // that holds the PLL element, and in the group that matches its port index. For atoms
        // without such inputs the list is empty.
        for (const DB_INPUT_PORT_TYPE port : list_channel_inputs(atom))
            if (const std::optional<FFPLL_PATH> path = find_ffpll_on_input(atom, port);
                path && path->port_index == group_index)
                write(path->element_index, m_kind == PLL_SELECT ? path->number : 1, streams);
    }

private:
    ASMIO_SETTING select_source(const CDB_ATOM_NODE* atom) const
    {
        const CDB_ATOM_NODE* source = leveling_clock_source_atom(atom, DB_LEVELING_CLOCK_IN);
        switch (m_kind) {
        case CLOCK_ENABLE: return 1;
        case CLOCK_SELECT: return source && obrelv_leveling_source_is_pll(source);
        case PLL_SELECT:
            // An undriven chain writes no PLL number, though the same chain does get 1 for its
            // enable and 0 for its clock select.
            if (!source)
                return std::nullopt;
            // This PLL has the fixed setting 1, and the routing is not walked for a number.
            if (source->is_hps_sdram_pll())
                return 1;
            return obrelv_leveling_source_is_pll(source) ? read_pll_number(atom) : std::nullopt;
        }
        return std::nullopt;
    }

    std::vector<DB_INPUT_PORT_TYPE> list_channel_inputs(const CDB_ATOM_NODE* atom) const
    {
        std::vector<DB_INPUT_PORT_TYPE> ports;
        // Receiver and transmitter are told by the published channel indices, not by the type of
        // the atom. If both are valid, the inputs of both are examined.
        if (asmio_is_index(s_rx_index))
            ports.insert(ports.end(), {DB_SERDES_RX_ENABLE, DB_SERDES_RX_CLOCK});
        if (asmio_is_index(s_tx_index))
            ports.insert(ports.end(), {DB_SERDES_TX_ENABLE, DB_SERDES_TX_CLOCK});
        // A deserialising FIFO counts only when its enable comes from an LVDS output of a PLL;
        // then both its clock and its enable are followed. With the family flag set, FIFOs are
        // left out altogether.
        if (!m_user_family_8 && atom->is_ir_fifo_userdes()) {
            const CDB_ATOM_NODE* source = atom->get_source_node(DB_FIFO_ENABLE);
            if (asmio_is_connected(atom, DB_FIFO_ENABLE) && source && source->is_pll_lvds_output())
                ports.insert(ports.end(), {DB_IR_FIFO_LVDS_CLOCK, DB_FIFO_ENABLE});
        }
        return ports;
    }

    bool m_user_family_8;
    KIND m_kind;
};

template <ASMIO_OBRELV_LEVELING_CLOCK_WRITER::KIND KIND>
ASMIO_MAKER ask_obrelv_clock()
{
    // The kind is fixed by the template argument, so the lambda captures nothing. The flag it is
    // called with becomes is_user_family_8 of the writer.
    return [](const ASMDB_ARCH_GROUP_BASE* group, bool flag) {
        return std::make_unique<ASMIO_OBRELV_LEVELING_CLOCK_WRITER>(group, flag, KIND);
    };
}

// The last fan-out of the chain's outputs that reaches the AC clock of a memory PHY.
struct AC_CLOCK {
    uint16_t output;
    const CDB_ATOM_NODE* phy;
};

std::optional<AC_CLOCK> find_ac_clock(const CDB_ATOM_NODE* atom)
{
    std::optional<AC_CLOCK> found;
    for (uint16_t output = 0; output < k_chain_outputs; ++output) {
        const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(DB_DIVIDED_CLOCK_OUT, output);
        if (!cdb_is_connected(oterm))
            continue;
        for (const CDB_ATOM_ITERM* iterm : oterm->fanouts()) {
            const CDB_ATOM_NODE* fanout = iterm->get_my_node();
            INTERNAL_ASSERT(fanout != NULL);
            // Both conditions are needed, the port and the kind of atom. The search does not stop
            // at a match: if outputs 1 and 3 both reach the AC clock of a PHY, the result is
            // output 3.
            if (iterm->get_port_type() == DB_AC_CLOCK && fanout->is_mem_phy())
                found = AC_CLOCK{output, fanout};
        }
    }
    return found;
}

// Any atom of a leveling block: only the chain has outputs to examine.
class AC_CLOCK_WRITER : public ASMIO_LEVELING_DELAY_ARCH_GROUP {
public:
    using RULE = ASMIO_SETTING (*)(const CDB_ATOM_NODE* atom);

    AC_CLOCK_WRITER(const ASMDB_ARCH_GROUP_BASE* group, RULE rule)
        : ASMIO_LEVELING_DELAY_ARCH_GROUP(group), m_rule(rule)
    {}

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override
    {
        // The atom's type is not tested, so a rule must cope with any atom of the block. The two
        // rules that depend on the AC clock do so by returning an empty result when none is found.
        if (asmio_is_index(s_leveling_index))
            write(s_leveling_index, m_rule(atom), streams);
    }

private:
    RULE m_rule;
};

ASMIO_SETTING enable_phy_clock(const CDB_ATOM_NODE* atom)
{
    // The setting does not depend on what is found; the call only applies the search's assertion
    // to the fan-outs.
    find_ac_clock(atom);
    return 1;
}

ASMIO_SETTING select_ac_clock(const CDB_ATOM_NODE* atom)
{
    const std::optional<AC_CLOCK> clock = find_ac_clock(atom);
    // Output 0 is a real choice and is written as 0. Only a chain that reaches no AC clock leaves
    // the setting empty.
    return clock ? ASMIO_SETTING(clock->output) : std::nullopt;
}

ASMIO_SETTING invert_ac_clock(const CDB_ATOM_NODE* atom)
{
    const std::optional<AC_CLOCK> clock = find_ac_clock(atom);
    // The inversion is read at the AC clock input of the PHY, not at the output of the chain.
    // Either a missing AC clock or an inversion that cannot be read gives an empty result.
    const std::optional<bool> inverted = clock ? asmio_get_inversion(clock->phy, DB_AC_CLOCK) : std::nullopt;
    return inverted ? ASMIO_SETTING(*inverted) : std::nullopt;
}

ASMIO_SETTING invert_leveling_clock(const LEVELING_SITE& site)
{
    // This rule runs in the same writer as the rules further up, but it must use the Obrel V
    // slots; serves_source would translate the source by the other table.
    if (site.group_index != obrelv_leveling_clock_source_slot(site.atom))
        return std::nullopt;
    const CDB_ATOM_NODE* atom = site.atom;
    const DB_INPUT_PORT_TYPE input_port = DB_LEVELING_CLOCK_IN;
    INTERNAL_ASSERT(atom->implements(input_port));
    const std::optional<bool> inverted = asmio_get_inversion(atom, input_port);
    return inverted ? ASMIO_SETTING(*inverted) : std::nullopt;
}

// Each row ties a writer's name to the devices it is for, the arch group types it handles and the
// maker that builds it. The DQS and DQ duty-cycle rows share one rule and differ only in the slot,
// 0 for DQS and 1 for DQ.
const ASMIO_WRITER_TABLE k_writers = {
    {"ASMIO_LEVELING_DELAY_CHAIN_CLK_SEL",
     ASMIO_MIO,
     {ASMDB_AT_LEVELING_DELAY_CHAIN_CLOCK_SELECT},
     ask_leveling(select_clock)},
    {"ASMIO_LEVELING_DELAY_CHAIN_PLL_SEL",
     ASMIO_MIO,
     {ASMDB_AT_LEVELING_DELAY_CHAIN_PLL_SELECT},
     asmio_new<ASMIO_LEVELING_DELAY_CHAIN_PLL_SEL>()},
    {"ASMIO_LEVELING_DELAY_CHAIN_INPUT_DELAY",
     ASMIO_MIO,
     {ASMDB_AT_LEVELING_DELAY_CHAIN_INPUT_DELAY},
     ask_leveling(check_input_delay)},
    {"ASMIO_LEVELING_DELAY_CHAIN_POWER_SVG",
     ASMIO_MIO,
     {ASMDB_AT_LEVELING_DELAY_CHAIN_POWER_SAVING},
     ask_leveling(save_power)},
    {"ASMIO_LEVELING_DELAY_CHAIN_DQS_DCC",
     ASMIO_MIO,
     {ASMDB_AT_LEVELING_DELAY_CHAIN_DQS_DCC},
     ask_leveling(correct_duty_cycle(0))},
    {"ASMIO_LEVELING_DELAY_CHAIN_DQ_DCC",
     ASMIO_MIO,
     {ASMDB_AT_LEVELING_DELAY_CHAIN_DQ_DCC},
     ask_leveling(correct_duty_cycle(1))},
    {"ASMIO_PHYCLK_2X1_MUX", ASMIO_MIO, {ASMDB_AT_PHYCLK_2X1_MUX}, asmio_new<ASMIO_PHYCLK_2X1_MUX>()},
    {"ASMIO_MIO_H5_RBOE_LVL_CLK_NOBLK",
     ASMIO_EVERY_MIO,
     {ASMDB_AT_IO_RBOE_LEVELING_CLOCK},
     asmio_ask(enable_output_leveling_clock)},

    {"ASMIO_MIO_LEVELING_CLK_ENA",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_LEVELING_CLOCK_ENABLE},
     ask_obrelv_clock<ASMIO_OBRELV_LEVELING_CLOCK_WRITER::CLOCK_ENABLE>()},
    {"ASMIO_OBRELV_LEVELING_DELAY_CHAIN_CLK_SEL",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_LEVELING_CLOCK_SELECT},
     ask_obrelv_clock<ASMIO_OBRELV_LEVELING_CLOCK_WRITER::CLOCK_SELECT>()},
    {"ASMIO_OBRELV_LEVELING_DELAY_CHAIN_PLL_SEL",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_LEVELING_PLL_SELECT},
     ask_obrelv_clock<ASMIO_OBRELV_LEVELING_CLOCK_WRITER::PLL_SELECT>()},
    {"ASMIO_OBRELV_LEVELING_DELAY_CHAIN_PHYCLK_ENA",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_LEVELING_PHYCLK_ENABLE},
     asmio_new<AC_CLOCK_WRITER>(&enable_phy_clock)},
    {"ASMIO_OBRELV_LEVELING_DELAY_CHAIN_AC_CLK_SEL",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_LEVELING_AC_CLOCK_SELECT},
     asmio_new<AC_CLOCK_WRITER>(&select_ac_clock)},
    {"ASMIO_OBRELV_LEVELING_DELAY_CHAIN_AC_CLK_INVERT",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_LEVELING_AC_CLOCK_INVERT},
     asmio_new<AC_CLOCK_WRITER>(&invert_ac_clock)},
    {"ASMIO_MIO_LEVELING_PROGRAMMABLE_INVERT",
     ASMIO_OBRELV_MIO,
     {ASMDB_AT_IO_LEVELING_CLOCK_INVERT},
     ask_leveling(invert_leveling_clock)},
};

} // namespace
