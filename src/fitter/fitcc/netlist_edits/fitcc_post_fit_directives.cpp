#include "fitter/fitcc/netlist_edits/fitcc_post_fit_directives.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_re_netlist.h"

namespace {

std::vector<CDB_RE_NODE*> list_routing_nodes(CDB_RE_NODE* re1, CDB_RE_NODE* re2, CDB_RE_NODE* re3, CDB_RE_NODE* re4)
{
    INTERNAL_ASSERT(re1 != 0 || re2 != 0 || re3 != 0 || re4 != 0);
    std::vector<CDB_RE_NODE*> nodes{re1, re2, re3, re4};
    std::erase(nodes, nullptr);
    return nodes;
}

} // namespace

FITCC_POST_FIT_DIRECTIVES_CACHE::FITCC_POST_FIT_DIRECTIVES_CACHE(const FITCC_ENV* env)
{
    INTERNAL_ASSERT_TEXT(env, "m_env != 0");
}

auto FITCC_POST_FIT_DIRECTIVES_CACHE::checked(DIRECTIVE_TYPE type) -> DIRECTIVE_TYPE
{
    INTERNAL_ASSERT(type >= 0 && type < NUM_DIRECTIVE_TYPES);
    return type;
}

void FITCC_POST_FIT_DIRECTIVES_CACHE::insert_directive(std::unique_ptr<FITCC_POST_FIT_DIRECTIVE> directive)
{
    INTERNAL_ASSERT(directive != 0);
    DIRECTIVE_LIST& list = get_directive_list(directive->get_type());
    list.push_back(std::move(directive));
}

bool FITCC_POST_FIT_DIRECTIVES_CACHE::has_unprocessed_directives() const
{
    return !std::ranges::all_of(m_directives, &DIRECTIVE_LIST::empty);
}

// The casts that the class declares, one for each kind of directive.
#define FITCC_DIRECTIVE_KINDS(KIND)                                                                                    \
    KIND(cast_to_wire_lut_directive, FITCC_POST_FIT_WIRE_LUT_DIRECTIVE)                                                \
    KIND(cast_to_lcell_insertion_directive, FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE)                                  \
    KIND(cast_to_logic_duplication_directive, FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE)                              \
    KIND(cast_to_intra_ale_duplication_directive, FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE)                      \
    KIND(cast_to_intra_half_ale_duplication_directive, FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE)            \
    KIND(cast_to_buffer_insertion_directive, FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE)
#define FITCC_DEFINE_CASTS(cast, CLASS)                                                                                \
    CLASS* FITCC_POST_FIT_DIRECTIVE::cast()                                                                            \
    {                                                                                                                  \
        return dynamic_cast<CLASS*>(this);                                                                             \
    }                                                                                                                  \
    const CLASS* FITCC_POST_FIT_DIRECTIVE::cast() const                                                                \
    {                                                                                                                  \
        return dynamic_cast<const CLASS*>(this);                                                                       \
    }
FITCC_DIRECTIVE_KINDS(FITCC_DEFINE_CASTS)
#undef FITCC_DEFINE_CASTS
#undef FITCC_DIRECTIVE_KINDS

FITCC_POST_FIT_WIRE_LUT_DIRECTIVE::FITCC_POST_FIT_WIRE_LUT_DIRECTIVE(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                                     int sub_location, CDB_ATOM_NODE* second_atom)
    : m_atom(atom), m_second_atom(second_atom), m_iport(iport), m_sub_location(sub_location)
{
    INTERNAL_ASSERT(m_atom != 0);
}

FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE::FITCC_POST_FIT_LCELL_INSERTION_DIRECTIVE(CDB_ATOM_OTERM* oterm,
                                                                                   DB_INPUT_PORT_TYPE iport,
                                                                                   CDB_RE_NODE* re1, CDB_RE_NODE* re2,
                                                                                   CDB_RE_NODE* re3, CDB_RE_NODE* re4,
                                                                                   int sub_location)
    : m_oterm(oterm), m_re_nodes(list_routing_nodes(re1, re2, re3, re4)), m_iport(iport), m_sub_location(sub_location)
{
    INTERNAL_ASSERT(oterm != 0);
    INTERNAL_ASSERT(iport != DB_MAX_INPUT_PORT_TYPE);
}

FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE::FITCC_POST_FIT_LOGIC_DUPLICATION_DIRECTIVE(
    CDB_ATOM_OTERM* oterm, CDB_RE_NODE* re1, CDB_RE_NODE* re2, CDB_RE_NODE* re3, CDB_RE_NODE* re4, bool family_option)
    : m_oterm(oterm), m_re_nodes(list_routing_nodes(re1, re2, re3, re4)), m_family_option(family_option)
{
    INTERNAL_ASSERT(oterm != 0);
}

FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE::FITCC_POST_FIT_INTRA_ALE_DUPLICATION_DIRECTIVE(CDB_ATOM_NODE* comb_atom,
                                                                                               CDB_ATOM_NODE* ff_atom)
    : m_comb_atom(comb_atom), m_ff_atom(ff_atom)
{
    INTERNAL_ASSERT(m_comb_atom != 0 || m_ff_atom != 0);
}

FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE::FITCC_POST_FIT_INTRA_HALF_ALE_DUPLICATION_DIRECTIVE(
    CDB_ATOM_NODE* ff_atom)
    : m_ff_atom(ff_atom)
{
    INTERNAL_ASSERT(m_ff_atom != 0);
}

FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE::FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE(int cl_id, std::uint32_t gid,
                                                                                     CDB_ATOM_OTERM* oterm,
                                                                                     CDB_RE_NODE* first_re)
    : m_cl_id(cl_id), m_gid(gid), m_oterm(oterm), m_first_re(first_re)
{
    INTERNAL_ASSERT(m_cl_id != DEV_ILLEGAL_CL_ID);
    INTERNAL_ASSERT(m_gid != DEV_ILLEGAL_GLOBAL_ID);
    INTERNAL_ASSERT(m_oterm != NULL);
    INTERNAL_ASSERT(m_first_re != NULL);
}

void FITCC_POST_FIT_BUFFER_INSERTION_DIRECTIVE::add_buffered_fanout(CDB_RE_NODE* fanout)
{
    INTERNAL_ASSERT(fanout != NULL);
    const CDB_RE_OBJECT* fanout_iterm = fanout->get_single_iterm();
    INTERNAL_ASSERT(fanout_iterm != NULL);
    INTERNAL_ASSERT_TEXT(fanout_iterm->get_source_node() == m_first_re,
                         "fanout_iterm->get_source()->get_my_node() == m_first_re");
    m_buffered_fanouts.push_back(fanout);
}
