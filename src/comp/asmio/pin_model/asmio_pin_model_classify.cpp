/*
 * Sorts a placed atom into one usage from its kind, the element it sits on and its physical
 * implementation. ASMIO_MODULAR_IO_PIN_MODEL::get_io_type looks in its map first and on a miss
 * wraps the atom in an ASMIO_PLACED_ATOM, which classify hands to the rules of the current base
 * family. For the earlier families, the kinds whose usage depends on the place are tried first and
 * the rest go to the table by kind. ASMIO_USAGE_END travels back unchanged when nothing claims the
 * atom, whereas a claimed atom in an unexpected place or mode stops in one of the require methods.
 */
#include "comp/asmio/pin_model/asmio_pin_model_classify.h"

#include "comp/asmio/asmio_pin_model.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

using USAGE = ASMIO_IO_USAGE_ENUM;

// One bit per family group, so that a table row can name several and a single AND tests it. FIFTH
// is 2 | 4 = 6 and ALL is 7; get_generation returns one of the single bits.
enum GENERATION : unsigned {
    EARLIER = 1,
    HALVERN_V = 2,
    OBREL_V = 4,
    FIFTH = HALVERN_V | OBREL_V,
    ALL = EARLIER | FIFTH
};

struct KIND_ROW {
    CDB_ATOM_BASIC_TYPE kind;
    DEV_ELEMENT_ENUM element;
    USAGE usage;
    GENERATION generations;
};

// Each kind has one row here. A kind whose usage depends on where it sits belongs in one of the
// two tables below instead.
constexpr KIND_ROW k_kinds[] = {
    {CDB_KIND_IO_PAD, DEV_ELEMENT_IO_PAD, ASMIO_PAD, ALL},
    {CDB_KIND_IO_IBUF, DEV_ELEMENT_IO_INPUT_BUFFER, ASMIO_IBUF, ALL},
    {CDB_KIND_IO_OBUF, DEV_ELEMENT_IO_OUTPUT_BUFFER, ASMIO_OBUF, ALL},
    {CDB_KIND_DDIO_IN, DEV_ELEMENT_MP_DDIO_IN, ASMIO_DDIO_IN, ALL},
    {CDB_KIND_HALF_RATE_INPUT, DEV_ELEMENT_HALF_RATE_INPUT, ASMIO_HALF_RATE_INPUT, ALL},
    {CDB_KIND_IO_CONFIG, DEV_ELEMENT_IO_CONFIG, ASMIO_IO_CONFIG, ALL},
    {CDB_KIND_DQS_CONFIG, DEV_ELEMENT_DQS_CONFIG, ASMIO_DQS_CONFIG, ALL},
    {CDB_KIND_PSEUDO_DIFF_OUT, DEV_ELEMENT_PSEUDO_DIFF_OUT, ASMIO_PSEUDO_DIFF_OUT, ALL},
    {CDB_KIND_DQS_DELAY_CHAIN, DEV_ELEMENT_DQS_DELAY_CHAIN, ASMIO_DQS_DELAY_CHAIN, ALL},
    {CDB_KIND_DQS_ENABLE_CTRL, DEV_ELEMENT_DQS_ENABLE_CTRL, ASMIO_DQS_ENABLE_CTRL, ALL},
    {CDB_KIND_IO_CLOCK_DIVIDER, DEV_ELEMENT_IO_CLOCK_DIVIDER, ASMIO_IO_CLOCK_DIVIDER, ALL},
    {CDB_KIND_CLK_PHASE_SELECT, DEV_ELEMENT_CLK_PHASE_SELECT, ASMIO_CLK_PHASE_SELECT, ALL},
    {CDB_KIND_DQS_ENABLE, DEV_ELEMENT_DQS_ENABLE, ASMIO_DQS_ENABLE, EARLIER},
    {CDB_KIND_READ_FIFO, DEV_ELEMENT_READ_FIFO, ASMIO_READ_FIFO, FIFTH},
    {CDB_KIND_READ_FIFO_READ_ENABLE, DEV_ELEMENT_READ_FIFO_READ_ENABLE, ASMIO_READ_FIFO_READ_ENABLE, FIFTH},
    {CDB_KIND_DUTY_CYCLE_ADJUSTMENT, DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT, ASMIO_OUT_ENA_DUTY_CYCLE_ADJ, FIFTH},
    {CDB_KIND_IR_FIFO_USERDES, DEV_ELEMENT_IR_FIFO_USERDES, ASMIO_IR_FIFO_USERDES, OBREL_V},
    {CDB_KIND_LFIFO, DEV_ELEMENT_LFIFO, ASMIO_DQS_LFIFO, OBREL_V},
    {CDB_KIND_READ_FIFO_READ_CLOCK_SELECT, DEV_ELEMENT_READ_FIFO_READ_CLOCK_SELECT, ASMIO_READ_FIFO_READ_CLOCK_SELECT,
     OBREL_V},
};

// The four register places of an I/O, and what each kind of atom is there.
struct REGISTER_PLACE {
    DEV_ELEMENT_ENUM element;
    // Compared with the mode that the register atom itself reports, not with its physical
    // implementation, which must be the default at these places.
    DEV_PHYS_IMPL_ENUM ff_mode;
    USAGE ff;
    // ASMIO_USAGE_END in this column or the next means that such an atom has no usage at this
    // place.
    USAGE ddio_oe;
    USAGE phase_alignment;
};

// The element is the search key and is different in each row. A DDIO OE atom on
// DEV_ELEMENT_MP_DDIO_OCT gets ASMIO_DQS_DDIO_OE_RTENA, while one on DEV_ELEMENT_MP_DDIO_OUT gets
// ASMIO_USAGE_END.
constexpr REGISTER_PLACE k_register_places[] = {
    {DEV_ELEMENT_MP_DDIO_IN, DEV_PHYS_IMPL_IO_IN_FF, ASMIO_IN_FF, ASMIO_USAGE_END, ASMIO_USAGE_END},
    {DEV_ELEMENT_MP_DDIO_OUT, DEV_PHYS_IMPL_IO_OUT_FF, ASMIO_OUT_FF, ASMIO_USAGE_END, ASMIO_OUTPUT_PHASE_ALIGN_OUT},
    {DEV_ELEMENT_MP_DDIO_OE, DEV_PHYS_IMPL_IO_OE_FF, ASMIO_OE_FF, ASMIO_DDIO_OE, ASMIO_OUTPUT_PHASE_ALIGN_OE},
    {DEV_ELEMENT_MP_DDIO_OCT, DEV_PHYS_IMPL_IO_OCT_FF, ASMIO_DQS_FF_RTENA, ASMIO_DQS_DDIO_OE_RTENA,
     ASMIO_DQS_OUTPUT_PHASE_ALIGN_RTENA},
};

// Places of one kind that differ in their physical implementation.
struct IMPLEMENTATION_ROW {
    CDB_ATOM_BASIC_TYPE kind;
    DEV_PHYS_IMPL_ENUM phys_impl;
    USAGE usage;
};

constexpr IMPLEMENTATION_ROW k_implementations[] = {
    {CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OUT_LO, ASMIO_DDIO_OUT_HR_LO},
    {CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OUT_HI, ASMIO_DDIO_OUT_HR_HI},
    {CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OE, ASMIO_DDIO_OUT_HR_OE},
    {CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_OCT, ASMIO_DQS_DDIO_OUT_RTENA},
    {CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_DQS_ENABLE, ASMIO_DQS_DDIO_OUT_DQSENA},
    {CDB_KIND_INPUT_PHASE_ALIGNMENT, DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_LO, ASMIO_INPUT_PHASE_ALIGN_LO},
    {CDB_KIND_INPUT_PHASE_ALIGNMENT, DEV_PHYS_IMPL_INPUT_PHASE_ALIGN_HI, ASMIO_INPUT_PHASE_ALIGN_HI},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T1, ASMIO_T1_DELAY},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T7, ASMIO_DQS_T7_DELAY_CHAIN},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T9_OUT, ASMIO_T9_DELAY_OUT},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T9_OE, ASMIO_T9_DELAY_OE},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T9_OCT, ASMIO_DQS_T9_DELAY_RTENA},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T10_OUT, ASMIO_T10_DELAY_OUT},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T10_OE, ASMIO_T10_DELAY_OE},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T10_OCT, ASMIO_DQS_T10_DELAY_RTENA},
    {CDB_KIND_DELAY_CHAIN, DEV_PHYS_IMPL_T11, ASMIO_DQS_T11_DELAY_CHAIN},
};

// Null means that the element is not one of the four register places; callers must test for it
// before they read a column.
const REGISTER_PLACE* find_register_place(const ASMIO_PLACED_ATOM& placed)
{
    const REGISTER_PLACE* place = std::ranges::find(k_register_places, placed.element, &REGISTER_PLACE::element);
    return place == std::end(k_register_places) ? nullptr : place;
}

// Kind and implementation must both match. The element is not looked at, so the callers check it
// themselves.
USAGE classify_by_implementation(const ASMIO_PLACED_ATOM& placed)
{
    for (const IMPLEMENTATION_ROW& row : k_implementations)
        if (placed.atom->is_kind(row.kind) && placed.phys_impl == row.phys_impl)
            return row.usage;
    return ASMIO_USAGE_END;
}

CDB_RE_OBJECT* get_only_routed_fanout(const CDB_ATOM_OTERM* output)
{
    // A missing output ends in the assertion below as well, so callers need not test for null
    // first.
    const CDB_RE_OBJECT* re_oterm = output ? output->get_equivalent_re_oterm() : nullptr;
    INTERNAL_ASSERT(re_oterm != NULL);
    // With exactly one fanout, the first one is the whole answer and no choice between branches
    // arises.
    INTERNAL_ASSERT_TEXT(re_oterm->get_number_of_fanout() == 1, "re_oterm->has_fanout_exactly(1)");
    return re_oterm->get_first_fanout();
}

// Confirms from the input side what the core line said. It walks back from the register's data
// input to the DDIO input that feeds it, then forward again from the port of the expected half.
void check_resync_source(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE ddio_port)
{
    const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(DB_DATA_IN);
    const CDB_RE_OBJECT* re_iterm = data ? data->get_equivalent_re_iterm() : nullptr;
    const CDB_RE_NODE* source = re_iterm ? re_iterm->get_source_node() : nullptr;
    INTERNAL_ASSERT_TEXT(source && source->get_re_type() == CDB_RE_BORELL_DDIO_IN_ENUM,
                         "re_type == CDB_RE_BORELL_DDIO_IN_ENUM");
    const CDB_ATOM_NODE* ddio_atom = source->get_atom();
    INTERNAL_ASSERT_TEXT(ddio_atom && ddio_atom->is_ddio_in(), "ddio_atom->is_ddio_in()");
    const CDB_RE_OBJECT* dst_re_iterm = get_only_routed_fanout(ddio_atom->get_output_term_by_type(ddio_port));
    // Both walks must meet in the very same input object. A register fed by the other half of the
    // DDIO input fails here.
    INTERNAL_ASSERT(re_iterm == dst_re_iterm);
}

// The line to the core that a resynchronisation register drives tells which half of the DDIO input it follows.
USAGE classify_resync_register(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(DB_REG_OUT);
    // Without a connected output there is no core line to read the half from, so the register
    // stays unclaimed instead of raising an error.
    if (!cdb_is_connected(output))
        return ASMIO_USAGE_END;
    const CDB_RE_NODE* line = get_only_routed_fanout(output)->get_my_node();
    const CDB_RE_TYPE re_type = line->get_re_type();
    INTERNAL_ASSERT(re_type == CDB_RE_IO_DATAIN_ENUM);
    const DEV_GLOBAL_ID gid2 = line->get_global_id();
    INTERNAL_ASSERT(gid2 != DEV_ILLEGAL_GLOBAL_ID);
    // The index within the location picks the half: 1 stands for the low one, checked against
    // DB_REG_OUT_LOW and returned as ASMIO_INPUT_RESYNC_LO, and 0 for the high one.
    const int index = ASM_MODEL::s_ddb_proxy->get_die_info()->get_location(gid2)[DEV_LOCATION_INDEX];
    INTERNAL_ASSERT((index == 1) || (index == 0));
    check_resync_source(atom, index == 1 ? DB_REG_OUT_LOW : DB_REG_OUT_HIGH);
    return index == 1 ? ASMIO_INPUT_RESYNC_LO : ASMIO_INPUT_RESYNC_HI;
}

// At the four register places the element decides and the mode is merely checked. On a plain
// DEV_ELEMENT_FF the physical implementation has to tell an input register from a
// resynchronisation register.
USAGE classify_register(const ASMIO_PLACED_ATOM& placed)
{
    if (const REGISTER_PLACE* place = find_register_place(placed)) {
        placed.require_mode(place->ff_mode);
        placed.require_phys_impl();
        return place->ff;
    }
    if (placed.element != DEV_ELEMENT_FF)
        return ASMIO_USAGE_END;
    if (placed.phys_impl == DEV_PHYS_IMPL_IO_IN_FF) {
        placed.require_mode(DEV_PHYS_IMPL_IO_IN_FF);
        return ASMIO_IN_FF;
    }
    return placed.phys_impl == DEV_PHYS_IMPL_IO_IN_RESYNC_FF ? classify_resync_register(placed.atom) : ASMIO_USAGE_END;
}

USAGE classify_ddio_out(const ASMIO_PLACED_ATOM& placed)
{
    if (placed.element == DEV_ELEMENT_MP_DDIO_OUT) {
        placed.require_phys_impl();
        return ASMIO_DDIO_OUT;
    }
    const USAGE usage = classify_by_implementation(placed);
    // The element is checked after a rule has claimed the atom, so an unknown implementation
    // yields ASMIO_USAGE_END and not an error. An atom with DEV_PHYS_IMPL_HALF_RATE_OE becomes
    // ASMIO_DDIO_OUT_HR_OE and must then sit on DEV_ELEMENT_DDIO_OUT.
    if (usage != ASMIO_USAGE_END)
        placed.require_element(DEV_ELEMENT_DDIO_OUT);
    return usage;
}

USAGE get_io_type_for_earlier_families(const ASMIO_PLACED_ATOM& placed)
{
    const CDB_ATOM_NODE* atom = placed.atom;
    if (atom->is_ff())
        return classify_register(placed);
    if (atom->is_ddio_out())
        return classify_ddio_out(placed);
    if (atom->is_ddio_oe() || atom->is_output_phase_alignment()) {
        // This comes before the search, so an atom outside the four places must have the default
        // implementation too.
        placed.require_phys_impl();
        const REGISTER_PLACE* place = find_register_place(placed);
        return !place ? ASMIO_USAGE_END : atom->is_ddio_oe() ? place->ddio_oe : place->phase_alignment;
    }
    if (atom->is_input_phase_alignment() || atom->is_delay_chain()) {
        placed.require_element(atom->is_delay_chain() ? DEV_ELEMENT_DELAY_CHAIN : DEV_ELEMENT_INPUT_PHASE_ALIGNMENT);
        return classify_by_implementation(placed);
    }
    // None of the kinds handled above has a row in k_kinds, so this call serves the remaining
    // ones.
    return asmio_classify_by_kind(placed);
}

GENERATION get_generation()
{
    if (ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV)
        return HALVERN_V;
    // A family other than the two named here counts as EARLIER and takes those rules.
    return ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV ? OBREL_V : EARLIER;
}

USAGE classify(const ASMIO_PLACED_ATOM& placed)
{
    switch (get_generation()) {
    case HALVERN_V: return get_io_type_for_halvernv(placed);
    case OBREL_V: return get_io_type_for_obrelv(placed);
    // get_generation does not return the combined masks, so this branch stands for EARLIER.
    default: return get_io_type_for_earlier_families(placed);
    }
}

} // namespace

void ASMIO_PLACED_ATOM::require_element(DEV_ELEMENT_ENUM expected) const
{
    INTERNAL_ASSERT_TEXT(element == expected, "elem_type == " + id_text(expected));
}

void ASMIO_PLACED_ATOM::require_phys_impl(DEV_PHYS_IMPL_ENUM expected) const
{
    INTERNAL_ASSERT_TEXT(phys_impl == expected, "phys_impl == " + id_text(expected));
}

void ASMIO_PLACED_ATOM::require_mode(DEV_PHYS_IMPL_ENUM expected) const
{
    // The mode is read from the atom at the time of the check, whereas the other two methods
    // compare values stored by the constructor.
    INTERNAL_ASSERT_TEXT(atom->get_mode() == expected, "atom->get_mode() == " + id_text(expected));
}

USAGE asmio_classify_by_kind(const ASMIO_PLACED_ATOM& placed, bool any_phys_impl)
{
    for (const KIND_ROW& row : k_kinds) {
        // A row for other families is passed over as if it were absent. On HALVERN_V the LFIFO row
        // gives 4 & 2 = 0, so such an atom ends as ASMIO_USAGE_END.
        if (!placed.atom->is_kind(row.kind) || !(row.generations & get_generation()))
            continue;
        // Once kind and family fit, a wrong element is an error and the search does not go on.
        placed.require_element(row.element);
        if (!any_phys_impl)
            placed.require_phys_impl();
        return row.usage;
    }
    return ASMIO_USAGE_END;
}

// Answers are kept by atom pointer, ASMIO_USAGE_END included, so an unclaimed atom is not
// classified again. A stored answer does not follow a later change of the atom's place.
USAGE ASMIO_MODULAR_IO_PIN_MODEL::get_io_type(const CDB_ATOM_NODE* atom) const
{
    if (const auto known = m_io_types.find(atom); known != m_io_types.end())
        return known->second;
    // The right side is evaluated before the map is indexed, so a classification that leaves by an
    // exception adds no entry.
    return m_io_types[atom] = classify(ASMIO_PLACED_ATOM(atom));
}
