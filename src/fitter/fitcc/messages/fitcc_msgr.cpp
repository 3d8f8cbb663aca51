#include "fitter/fitcc/messages/fitcc_msgr.h"

#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/ftab_usage_records.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hut_util.h"
#include "platform/toolbox/cut_msgr.h"

namespace {

// Users know an atom by its output.
const HDB_INSTANCE_NAME* get_location_name(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
    const HDB_INSTANCE_NAME* iname =
        oterm && oterm->get_instance_name() ? oterm->get_instance_name() : atom->get_instance_name();
    INTERNAL_ASSERT(iname != NULL);
    return iname;
}

// One such location lists all of a message's atoms.
void add_assignment_editor_location(MSG_POST* msg, const HDB_INSTANCE_NAME* iname)
{
    if (iname->get_options().empty())
        return;
    MSG_LOCATION_SCHEMA* location = msg->find_last_location(MSG_LOCATION_TYPE_ASE);
    if (!location) {
        const MSG_ASE_LOCATION_SCHEMA empty;
        location = msg->add_location(empty.get_unmodified_source(), empty);
    }
    location->cast_to_ase()->add_iname(iname->get_short_hpath());
}

template <class SCHEMA>
void add_view_location(MSG_POST* msg, const std::string& file, const HDB_INSTANCE_NAME* iname)
{
    SCHEMA schema(file);
    schema.push_back_node_name(iname->get_short_hpath());
    msg->add_location(file, schema);
}

} // namespace

FITCC_MSGR::FITCC_MSGR(const FITCC_ENV* env) : m_cmp(env ? env->get_cmp() : nullptr) {}

MSG_POST* FITCC_MSGR::enqueue(MSG_PTR msg)
{
    INTERNAL_ASSERT(msg != 0);
    if (FTAB_UTIL::tv2_enabled())
        FTAB_PLL_USAGE::get_instance()->collect_msg(*msg);
    return m_msg_list.emplace_back(std::move(msg)).get();
}

void FITCC_MSGR::add_msg(MSG_PTR msg, const std::vector<const CDB_ATOM_NODE*>& atoms, LOCATE_TO kind)
{
    MSG_POST* queued = enqueue(std::move(msg));
    for (const CDB_ATOM_NODE* atom : atoms)
        add_atom_location_to_msg(queued, atom, kind);
}

void FITCC_MSGR::add_msg(MSG_PTR msg, const std::vector<const CDB_ATOM_NODE*>& atoms)
{
    MSG_POST* queued = enqueue(std::move(msg));
    for (const CDB_ATOM_NODE* atom : atoms)
        add_atom_location_to_msg(queued, atom);
}

void FITCC_MSGR::add_msg(MSG_PTR msg, const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2, LOCATE_TO kind)
{
    add_msg(std::move(msg), std::vector{atom1, atom2}, kind);
}

void FITCC_MSGR::add_msg(MSG_PTR msg, const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2)
{
    add_msg(std::move(msg), std::vector{atom1, atom2});
}

FITCC_MSGR::LOCATE_TO FITCC_MSGR::default_location_for_atom_type(const CDB_ATOM_NODE* atom)
{
    return atom && atom->is_pin() ? LOCATE_TO_PPL : LOCATE_TO_INAME;
}

void FITCC_MSGR::add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom) const
{
    add_atom_location_to_msg(msg, atom, default_location_for_atom_type(atom));
}

void FITCC_MSGR::add_atom_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom, LOCATE_TO kind) const
{
    if (!atom)
        return;
    INTERNAL_ASSERT(msg != NULL);
    add_specific_location_type_to_msg(msg, atom, kind);
    for (const LOCATE_TO other : {LOCATE_TO_ASE, LOCATE_TO_INAME, LOCATE_TO_FLP, LOCATE_TO_FLED, LOCATE_TO_PPL})
        if (other != kind)
            add_specific_location_type_to_msg(msg, atom, other);
    add_generic_location_to_msg(msg, atom);
}

void FITCC_MSGR::add_specific_location_type_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom, LOCATE_TO kind) const
{
    INTERNAL_ASSERT(m_cmp != NULL);
    const HDB_INSTANCE_NAME* iname = get_location_name(atom);
    switch (kind) {
    case LOCATE_TO_ASE: add_assignment_editor_location(msg, iname); return;
    case LOCATE_TO_INAME:
        HUT_UTIL::add_iname_location_to_msg(msg, atom->is_wysiwyg() ? atom->get_instance_name() : iname);
        return;
    case LOCATE_TO_FLP: {
        const HDB_CMP_ACTION_PT_INSTANCE* cap = m_cmp->get_cap_instance();
        INTERNAL_ASSERT(cap != NULL);
        add_view_location<MSG_FLP_LOCATION_SCHEMA>(msg, cap->get_name(), iname);
        return;
    }
    case LOCATE_TO_FLED:
        add_view_location<MSG_FLP_LOCATION_SCHEMA>(msg, gen_get_fled_filename(m_cmp->get_output_base_name()), iname);
        return;
    case LOCATE_TO_PPL:
        if (atom->is_pin())
            add_view_location<MSG_PPL_LOCATION_SCHEMA>(msg, gen_get_ppl_filename(m_cmp->get_output_base_name()), iname);
        return;
    }
    INTERNAL_ERROR("Unknown location type in FITCC_MSGR::add_specific_location_type_to_msg(...)");
}

void FITCC_MSGR::add_generic_location_to_msg(MSG_POST* msg, const CDB_ATOM_NODE* atom)
{
    MSG_LOCATION_SCHEMA* location = msg->find_last_location(MSG_LOCATION_TYPE_GEN);
    if (!location)
        location = msg->add_location("temporary_test_loc", MSG_GEN_LOCATION_SCHEMA());
    location->cast_to_gen()->add_object({static_cast<int>(get_location_name(atom)->get_id())});
}

void FITCC_MSGR::post()
{
    for (const MSG_PTR& msg : m_msg_list)
        msg->post();
    clear();
}

void FITCC_MSGR::move_msgs(MSG_POST* main_msg)
{
    INTERNAL_ASSERT(main_msg != 0);
    for (MSG_PTR& msg : m_msg_list)
        main_msg->add_msg(std::move(msg));
    clear();
}

void FITCC_MSGR::combine_msgs(MSG_PTR main_msg, const CDB_ATOM_NODE* atom1, const CDB_ATOM_NODE* atom2)
{
    move_msgs(main_msg.get());
    add_msg(std::move(main_msg), atom1, atom2);
}

void FITCC_MSGR::take_all_messages(std::list<MSG_PTR>* receiver)
{
    INTERNAL_ASSERT(receiver != 0);
    receiver->splice(receiver->end(), m_msg_list);
}

void FITCC_MSGR::splice(FITCC_MSGR* msgr)
{
    INTERNAL_ASSERT(msgr != 0);
    INTERNAL_ASSERT(&m_msg_list != &msgr->m_msg_list);
    msgr->take_all_messages(&m_msg_list);
}

void FITCC_MSGR::splice(CUT_MSGR* msgr)
{
    INTERNAL_ASSERT(msgr != 0);
    INTERNAL_ASSERT(&m_msg_list != &msgr->m_queue);
    m_msg_list.splice(m_msg_list.end(), msgr->m_queue);
}

void FITCC_MSGR::copy_to(FITCC_MSGR* msgr) const
{
    INTERNAL_ASSERT(msgr != 0 && msgr != this);
    for (const MSG_PTR& msg : m_msg_list)
        msgr->add_msg(std::make_unique<MSG_POST>(*msg));
}
