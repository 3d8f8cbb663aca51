/*
 * Gives the rest of the fitter its access to clock region usage by passing calls on to the
 * FITCC_CLOCK_REGION_CHECKER_BODY that each checker owns. Around those calls it adds a few rules,
 * chiefly that old records are cleared before new ones are loaded. Usage belongs to one checker,
 * but the atom util, the alias loader and the alias links sit in static or singleton storage and
 * are shared between checkers. Usage answers reflect what has been loaded so far, by the
 * constructor or by a later call.
 */
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"

#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker_body.h"
#include "fitter/fitcc/clock_regions/fitcc_crc_alias_util.h"
#include "fitter/fitcc/messages/fitcc_msgr.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::s_atom_util = nullptr;

void FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL* atom_util)
{
    // A new util is accepted after the old one was withdrawn with null or destroyed. Setting the
    // same pointer twice in a row fails here too.
    INTERNAL_ASSERT_TEXT(!atom_util || !s_atom_util, "Only one atom util supported at a time");
    // Withdrawing with null drops the stored pointer without deleting the object, so the caller
    // needs its own pointer to free it later.
    s_atom_util = atom_util;
}

void FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::destroy_atom_util()
{
    // The slot is emptied before the delete runs, so get_atom_util() already answers null while
    // the destructor is at work. With no util set, this deletes null, which does nothing.
    delete std::exchange(s_atom_util, nullptr);
}

FITCC_CLOCK_REGION_CHECKER::FITCC_CLOCK_REGION_CHECKER(FITCC_ENV* env, bool load_usage)
{
    // The flag is set on the class, not on one region, so it holds for the regions of every
    // checker. It is in place before the body, which holds the regions, is built.
    FITCC_CLOCK_REGION::set_zic_aware(cfg_is_on("fitcc_crc_zic_aware", true));
    m_body = std::make_unique<FITCC_CLOCK_REGION_CHECKER_BODY>(env);
    if (load_usage)
        load_usage_for_entire_design();
}

// Defaulted here because the header only declares the body's class, and unique_ptr needs the
// complete type to delete it.
FITCC_CLOCK_REGION_CHECKER::~FITCC_CLOCK_REGION_CHECKER() = default;

void FITCC_CLOCK_REGION_CHECKER::register_alias_loader(FITCC_CRC_ALIAS_LOADER_INTERFACE* alias_loader)
{
    INTERNAL_ASSERT(alias_loader != 0);
    // A reference to the shared slot, so the assignment below registers the loader for all
    // checkers.
    FITCC_CRC_ALIAS_LOADER_INTERFACE*& registered = FITCC_CLOCK_REGION_CHECKER_BODY::s_alias_loader;
    if (!registered) {
        registered = alias_loader;
        DEBUG_PRINTF("CRC: Registered alias loader %p", alias_loader);
    } else if (registered == alias_loader) {
        DEBUG_PRINTF("CRC: Alias loader is same as before");
    } else {
        DEBUG_PRINTF("CRC: Inconsistent alias loader: old %p, new %p", registered, alias_loader);
        INTERNAL_ERROR("CRC: Inconsistent alias loader already loaded");
    }
}

void FITCC_CLOCK_REGION_CHECKER::unregister_alias_loader(FITCC_CRC_ALIAS_LOADER_INTERFACE* alias_loader)
{
    INTERNAL_ASSERT(alias_loader != 0);
    FITCC_CRC_ALIAS_LOADER_INTERFACE*& registered = FITCC_CLOCK_REGION_CHECKER_BODY::s_alias_loader;
    // An empty slot passes this test, so unregistering twice, or without registering, raises no
    // error.
    if (registered && registered != alias_loader) {
        DEBUG_PRINTF("CRC: Unregistering inconsistent alias loader: old %p, new %p", registered, alias_loader);
        INTERNAL_ERROR("CRC: Unregistering inconsistent alias loader");
    }
    DEBUG_PRINTF("CRC: Unregistered alias loader %p", alias_loader);
    registered = nullptr;
}

void FITCC_CLOCK_REGION_CHECKER::set_oterm_alias(const CDB_ATOM_OTERM* child, const CDB_ATOM_OTERM* parent)
{
    // The links live in the alias singleton, so a link set here is seen beyond any one checker.
    // Usage that is already loaded is not recomputed by this call.
    FITCC_CRC_ALIAS_UTIL::get_instance().add_link(child, parent);
}

void FITCC_CLOCK_REGION_CHECKER::clear_oterm_aliases()
{
    DEBUG_PRINTF(" CRC destroying alias util");
    FITCC_CRC_ALIAS_UTIL::destroy_instance();
}

int FITCC_CLOCK_REGION_CHECKER::get_num_regions() const
{
    return m_body->get_num_regions();
}

int FITCC_CLOCK_REGION_CHECKER::get_region_id_by_index(int index) const
{
    // Ids are the indexes themselves: with 4 regions, index 3 gives id 3 and index 4 fails the
    // check.
    INTERNAL_ASSERT_TEXT(0 <= index && index < get_num_regions(), "0 <= index && size_t(index) < m_regions.size()");
    return index;
}

int FITCC_CLOCK_REGION_CHECKER::get_region_id_by_location(int x, int y) const
{
    return m_body->get_region_id_by_location(x, y);
}

int FITCC_CLOCK_REGION_CHECKER::get_capacity(int region_id) const
{
    return m_body->get_region(region_id).get_capacity();
}

int FITCC_CLOCK_REGION_CHECKER::get_usage(int region_id) const
{
    return m_body->get_region(region_id).get_usage();
}

void FITCC_CLOCK_REGION_CHECKER::load_usage_for_entire_design()
{
    // Without this, regions that signals no longer reach would keep their old usage.
    m_body->clear_usage_for_entire_design();
    m_body->load_usage_for_entire_design();
    dump("right after load", FITCC_CLOCK_REGION::DUMP_USED_REGIONS);
}

void FITCC_CLOCK_REGION_CHECKER::clear_usage_for_entire_design()
{
    m_body->clear_usage_for_entire_design();
}

void FITCC_CLOCK_REGION_CHECKER::uncache_clock_region_checker_data()
{
    m_body->uncache_clock_region_checker_data();
}

void FITCC_CLOCK_REGION_CHECKER::load_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom)
{
    // An atom may have moved since it was last recorded, so its old regions are released before
    // the new ones are entered.
    m_body->clear_usage_for_all_iterms_on_atom(atom);
    m_body->load_usage_for_all_iterms_on_atom(atom);
}

void FITCC_CLOCK_REGION_CHECKER::clear_usage_for_all_iterms_on_atom(const CDB_ATOM_NODE* atom)
{
    m_body->clear_usage_for_all_iterms_on_atom(atom);
}

void FITCC_CLOCK_REGION_CHECKER::load_usage_for_all_oterms_on_atom(const CDB_ATOM_NODE* atom)
{
    // A null atom is ignored here, whereas the input versions above hand the pointer on to the
    // body unchecked.
    if (atom)
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            load_usage_for_oterm_fanout(oterm);
}

void FITCC_CLOCK_REGION_CHECKER::clear_usage_for_all_oterms_on_atom(const CDB_ATOM_NODE* atom)
{
    if (atom)
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            m_body->clear_usage_for_oterm_fanout(oterm);
}

void FITCC_CLOCK_REGION_CHECKER::load_usage_for_oterm_fanout(const CDB_ATOM_OTERM* oterm)
{
    m_body->clear_usage_for_oterm_fanout(oterm);
    m_body->load_usage_for_oterm_fanout(oterm);
}

bool FITCC_CLOCK_REGION_CHECKER::may_add_atom_location_constraint(const CDB_ATOM_NODE* atom,
                                                                  const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                                  const FMAIN_CONSTRAINT_SOURCE* source,
                                                                  FITCC_MSGR* msgr) const
{
    // The two pointers travel as one candidate. A constraint that is not null needs a source that
    // is not null, which get_locked_area() asserts.
    return m_body->may_add_atom_location_constraint(atom, {constraint, source}, msgr);
}

bool FITCC_CLOCK_REGION_CHECKER::can_merge_atoms_without_overflowing_region(const std::vector<int>* atom_ids,
                                                                            const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                                            const FMAIN_CONSTRAINT_SOURCE* source,
                                                                            FITCC_MSGR* msgr) const
{
    // The list is dereferenced at once, so it must not be null.
    return m_body->can_merge_atoms_without_overflowing_region(*atom_ids, {constraint, source}, msgr);
}

bool FITCC_CLOCK_REGION_CHECKER::add_temporary_atom_location_constraint(const CDB_ATOM_NODE* atom,
                                                                        const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                                        const FMAIN_CONSTRAINT_SOURCE* source,
                                                                        FITCC_FAILED_LOCATION_CONSTRAINT_REASON* reason)
{
    const auto outcome = m_body->add_temporary_atom_location_constraint(atom, {constraint, source});
    // The reason is written on success as well, as FITCC_LOCATION_CONSTRAINT_OK.
    if (reason)
        *reason = outcome;
    return outcome == FITCC_LOCATION_CONSTRAINT_OK;
}

bool FITCC_CLOCK_REGION_CHECKER::add_fpp_atom_location_constraint(const CDB_ATOM_NODE* atom,
                                                                  const FMAIN_LOCATION_CONSTRAINT* constraint,
                                                                  const FMAIN_CONSTRAINT_SOURCE* source)
{
    m_body->add_fpp_atom_location_constraint(atom, {constraint, source});
    // The body reports no outcome, so true says nothing about whether an earlier constraint was
    // kept.
    return true;
}

bool FITCC_CLOCK_REGION_CHECKER::are_all_regions_within_capacity(FITCC_MSGR* msgr) const
{
    return m_body->are_all_regions_within_capacity(msgr);
}

bool FITCC_CLOCK_REGION_CHECKER::are_all_regions_within_capacity(bool post_messages) const
{
    FITCC_MSGR msgr(m_body->get_env());
    // The choice of pointer can change the answer and not just the messages, since asking for
    // messages lets some families pass with a warning.
    const bool within_capacity = are_all_regions_within_capacity(post_messages ? &msgr : nullptr);
    if (!within_capacity)
        msgr.post();
    dump("ZIC_DEBUG", FITCC_CLOCK_REGION::DUMP_USED_REGIONS);
    return within_capacity;
}

void FITCC_CLOCK_REGION_CHECKER::dump(const char* title, int level) const
{
    // The title is printed with %s further down, so null becomes an empty string.
    m_body->dump(title ? title : "", level);
}
