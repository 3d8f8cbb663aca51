// Atoms by id: their pins, their names and the checksum over all of them.
#include "fitter/fitcc/design/fitcc_design.h"

#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/toolbox/cut_atom_dumper.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The names passed in come from atoms and from output terms, so a null here means one of those has
// no name, and the assertion trips before the pointer is used.
std::string path_of(const HDB_INSTANCE_NAME* iname)
{
    INTERNAL_ASSERT(iname != 0);
    return iname->get_short_hpath();
}

// All arithmetic wraps round.
std::uint64_t get_atom_cookie(const CDB_ATOM_NODE* atom)
{
    // Type and name id are both raised by one so that a zero in either does not wipe out the
    // product. Type 4 with name id 9 gives 5 * 10 = 50, and placing that atom at location index 2
    // makes it 150.
    std::uint64_t cookie = static_cast<std::uint64_t>(atom->get_basic_type() + 1) * (atom->get_instance_name_id() + 1);
    if (atom->is_placed())
        cookie *= atom->get_location_index() + 1;

    // The position runs on from the output terms into the input terms, so it ties each pin to its
    // place in the lists. It is raised before use, so the first pin counts twice: name id 7 with
    // usage 3 adds 2 * 7 * 3 = 42.
    std::uint64_t position = 1;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        cookie += ++position * oterm->get_instance_name_id() * static_cast<std::uint64_t>(oterm->get_any_usage_as());
    for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
        // An input without a source counts as source 1, so it still adds its position times its
        // usage.
        const std::uint32_t source = iterm->get_source() ? iterm->get_source()->get_instance_name_id() + 1 : 1;
        cookie += ++position * source * static_cast<std::uint64_t>(iterm->get_any_usage_as());
    }
    return cookie;
}

} // namespace

void FITCC_DESIGN::check_atom_id(int atom_id) const
{
    INTERNAL_ASSERT_TEXT(is_valid_atom_id(atom_id),
                         "atom_id >= 0 && atom_id < ((int)m_atom_information_vector.size()) && "
                         "(int)m_env->get_atom_netlist()->size() > 0");
}

void FITCC_DESIGN::report_id_out_of_range() const
{
    INTERNAL_ERROR("atom_id >= 0 && atom_id < ((int)m_atom_information_vector.size())");
}

// The range check comes first, so a bad id is reported as out of range and a valid id as one that
// lacks a record.
void FITCC_DESIGN::report_no_information_of(int atom_id) const
{
    check_atom_id(atom_id);
    INTERNAL_ERROR("m_atom_information_vector[atom_id] != 0");
}

unsigned FITCC_DESIGN::get_atom_id(const CDB_ATOM_NODE* atom_node) const
{
    INTERNAL_ASSERT(atom_node != 0 && (int)m_env->get_atom_netlist()->size() > 0);
    return atom_node->get_id();
}

int FITCC_DESIGN::get_num_atoms() const
{
    return m_env->get_atom_netlist()->size();
}

// The ids come from the table's own list, which the walk reads in order, rather than from each atom, which lies
// anywhere in the netlist.
std::vector<int> FITCC_DESIGN::get_atom_ids() const
{
    return m_atom_information_vector.ids_in_id_order();
}

// Without a rescan the answer follows from the table's size. That is a bound and may lie above the
// highest id in use, because erasing an atom shrinks neither of the table's lists.
int FITCC_DESIGN::get_max_atom_id(bool rescan) const
{
    if (!rescan)
        return static_cast<int>(m_atom_information_vector.size()) - 1;
    // An empty netlist gives -1, so a loop up to and including the result runs zero times.
    int max_atom_id = -1;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes())
        max_atom_id = std::max(max_atom_id, atom->get_id());
    // Distinct ids counted from 0 need a maximum of at least the number of atoms less one. Three
    // atoms with a highest id of 1 would have to share an id.
    INTERNAL_ASSERT((int)m_env->get_atom_netlist()->size() <= max_atom_id + 1);
    return max_atom_id;
}

std::vector<CDB_ATOM_NODE*> FITCC_DESIGN::get_atoms_in_id_order() const
{
    return m_atom_information_vector.atoms_in_id_order();
}

// Appends a record for the atom. Records live in separately allocated blocks, so growing the list
// of blocks moves none of them and a reference returned earlier stays valid while more atoms are
// added.
FITCC_DESIGN::ATOM_INFORMATION& FITCC_DESIGN::ATOM_INFORMATION_TABLE::create(CDB_ATOM_NODE* atom)
{
    const std::size_t place = m_atoms.size();
    // The place is stored raised by one in 32 bits. The largest value has to be excluded too, or
    // the sum would wrap to zero.
    INTERNAL_ASSERT(place < std::numeric_limits<std::uint32_t>::max());
    // A block is added when the previous one is full. With a block size of 4 that would be at
    // places 0, 4 and 8.
    if (place % k_block_size == 0)
        m_blocks.push_back(std::make_unique<ATOM_INFORMATION[]>(k_block_size));
    ATOM_INFORMATION& information = record(place);
    information.atom = atom;
    m_atoms.push_back({.atom_id = atom->get_id(), .atom = atom});
    m_place_by_id[atom->get_id()] = static_cast<std::uint32_t>(place + 1);
    return information;
}

// Blanks the record and forgets the id, but keeps the slot: create takes its place from the length
// of m_atoms, which does not shrink here, so the slot is not used again. Erasing an id that has no
// place does nothing.
void FITCC_DESIGN::ATOM_INFORMATION_TABLE::erase(int atom_id)
{
    const std::uint32_t place = m_place_by_id.at(atom_id);
    if (place == k_no_place)
        return;
    record(place - 1) = ATOM_INFORMATION{};
    // The entry is marked instead of removed because removal would shift the later entries, and
    // m_place_by_id would then point at the wrong records.
    m_atoms[place - 1] = {.atom_id = k_erased, .atom = nullptr};
    m_place_by_id[atom_id] = k_no_place;
}

// The preparation walks the atoms in this order several times, so the walk reads only the ids and atoms of the
// records, where it read each record, and lists of the records and of their information were made and walked in turn.
std::vector<CDB_ATOM_NODE*> FITCC_DESIGN::ATOM_INFORMATION_TABLE::atoms_in_id_order() const
{
    return in_id_order(&ATOM::atom);
}

std::vector<int> FITCC_DESIGN::ATOM_INFORMATION_TABLE::ids_in_id_order() const
{
    return in_id_order(&ATOM::atom_id);
}

// Collects one member of every entry that is not erased, and checks in the same walk whether the
// ids rise. Sorting is needed just when they do not; the member pointer lets ids and atoms share
// the code.
template <class MEMBER>
std::vector<MEMBER> FITCC_DESIGN::ATOM_INFORMATION_TABLE::in_id_order(MEMBER ATOM::*member) const
{
    std::vector<MEMBER> members;
    members.reserve(m_atoms.size());
    bool is_in_order = true;
    int last_id = -1; // below every id
    for (const ATOM& atom : m_atoms) {
        if (atom.atom_id == k_erased)
            continue;
        // Once an id fails to rise the flag stays false. Ids 3, 7, 5 clear it at 5, and the sort
        // below then gives 3, 5, 7.
        is_in_order = is_in_order && atom.atom_id > last_id;
        last_id = atom.atom_id;
        members.push_back(atom.*member);
    }
    if (is_in_order)
        return members;

    // The atoms are mostly loaded and inserted in the order of their ids already; a merged netlist's may not be.
    std::vector<ATOM> kept;
    kept.reserve(members.size());
    std::ranges::copy_if(m_atoms, std::back_inserter(kept), [](const ATOM& atom) { return atom.atom_id != k_erased; });
    // Whole entries are sorted because the collected members need not carry their id.
    std::ranges::sort(kept, {}, &ATOM::atom_id);
    // The members already number as many as the kept entries, so they are overwritten in place.
    std::ranges::transform(kept, members.begin(), member);
    return members;
}

// Takes the first name found, trying output terms before input terms. The result is null when no
// pin of the atom has a name, so callers have to check it.
const HDB_INSTANCE_NAME* FITCC_DESIGN::get_hdb_instance_name(int atom_id) const
{
    const CDB_ATOM_NODE* atom = information_of(atom_id).atom;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        if (const HDB_INSTANCE_NAME* name = oterm->get_instance_name())
            return name;
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (const HDB_INSTANCE_NAME* name = iterm->get_instance_name())
            return name;
    return nullptr;
}

// The counter holds the next free id of the direction, so the last one assigned is one below it.
int FITCC_DESIGN::get_max_assigned_unique_pin_id(PORT_PIN_DIRECTION port_direction) const
{
    INTERNAL_ASSERT(port_direction >= 0 && port_direction < FITCC_DEVICE::NUM_PORT_PIN_DIRECTIONS);
    return m_next_unique_pin_id[port_direction] - 1;
}

// Each atom has a first id per direction, and a pin's id is that plus an offset. With a first id
// of 100 and an offset of 3 the pin gets 103.
int FITCC_DESIGN::get_unique_pin_id(int atom_id, PORT_PIN_DIRECTION direction, int port_type, int index) const
{
    const ATOM_INFORMATION& information = information_of(atom_id);
    INTERNAL_ASSERT_TEXT(direction == FITCC_DEVICE::DRIVER || direction == FITCC_DEVICE::RECEIVER,
                         "FITCC_DESIGN::get_unique_pin_id: Invalid port direction.");
    // An offset recorded for this very atom takes precedence over the one the device gives for the
    // atom's type.
    if (const ATOM_INFORMATION::OWN_PIN* own = information.find_own_pin(direction, port_type, index))
        return information.first_unique_pin_id[direction] + own->offset;
    return information.first_unique_pin_id[direction] +
           m_env->get_device()->get_unique_pin_id_for_pin_on_atom_type(information.atom->get_wysiwyg_type(), direction,
                                                                       port_type, index);
}

int FITCC_DESIGN::get_unique_pin_id(int atom_id, DB_INPUT_PORT_TYPE port_type, int index) const
{
    return get_unique_pin_id(atom_id, FITCC_DEVICE::RECEIVER, port_type, index);
}

int FITCC_DESIGN::get_unique_pin_id(int atom_id, DB_OUTPUT_PORT_TYPE port_type, int index) const
{
    return get_unique_pin_id(atom_id, FITCC_DEVICE::DRIVER, port_type, index);
}

int FITCC_DESIGN::get_unique_pin_id(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT(iterm != 0);
    return get_unique_pin_id(get_atom_id(iterm->get_my_node()), iterm->get_any_usage_as(), iterm->get_literal_index());
}

int FITCC_DESIGN::get_unique_pin_id(const CDB_ATOM_OTERM* oterm) const
{
    INTERNAL_ASSERT(oterm != 0);
    return get_unique_pin_id(get_atom_id(oterm->get_my_node()), oterm->get_any_usage_as(), oterm->get_literal_index());
}

std::string FITCC_DESIGN::get_atom_name(int atom_id) const
{
    return path_of(information_of(atom_id).atom->get_instance_name());
}

// The term must exist for this port and index; a missing one trips the assertion and does not
// yield an empty name.
std::string FITCC_DESIGN::get_oterm_name(int atom_id, DB_OUTPUT_PORT_TYPE port_type, unsigned short index) const
{
    const CDB_ATOM_OTERM* oterm = information_of(atom_id).atom->get_output_term_by_type(port_type, index);
    INTERNAL_ASSERT(oterm != 0);
    return path_of(oterm->get_instance_name());
}

// A device need not describe the elements that it lacks, and just those are the ones that messages have to name.
std::string FITCC_DESIGN::get_atom_type_name(const CDB_ATOM_NODE* atom, bool debug) const
{
    const FITCC_DEVICE* fitcc_device = m_env->get_device();
    const DEV_ELEMENT_ENUM element = atom->get_default_dev_element();
    const DEV_ELEMENT_DESC* desc = fitcc_device->get_dev_device()->get_basic_info()->get_element_by_enum(element);
    if (desc && desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_USER_NAME))
        return fitcc_device->get_dev_element_string(element, debug);
    return element != DEV_ELEMENT_INVALID ? dstr_get_debug_string(element)
                                          : WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type());
}

std::string FITCC_DESIGN::get_atom_type_name_for_atom(int atom_id, bool debug) const
{
    return get_atom_type_name(information_of(atom_id).atom, debug);
}

// The id makes the name unique where the type is not: type name "X" and id 12 give "X_12", and
// get_atom_debug_name puts that in brackets after the path.
std::string FITCC_DESIGN::get_atom_short_debug_name(int atom_id) const
{
    return fmt::format("{}_{}", get_atom_type_name_for_atom(atom_id, /*debug=*/true), atom_id);
}

std::string FITCC_DESIGN::get_atom_debug_name(int atom_id) const
{
    return fmt::format("{}({})", get_atom_name(atom_id), get_atom_short_debug_name(atom_id));
}

// Weights each atom's value by its id plus one, so the result does not depend on the order in
// which the netlist lists its atoms. An id without an atom counts as value 1: a gap at id 4 adds
// 5.
std::uint64_t FITCC_DESIGN::get_cookie() const
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_DESIGN::get_cookie");
    if (m_dump_netlist_cookie) {
        // The counter outlives the call and is shared by all designs in the process, so successive
        // dumps go to cookie_0.dump, cookie_1.dump and so on.
        static int s_num_dumps = 0;
        CUT_ATOM_DUMPER(m_env->get_chip_db_entry())
            .dump_current_atom_netlist(fmt::format("cookie_{}.dump", s_num_dumps++));
    }

    std::uint64_t sum = 0;
    for (int id = 0, max_id = get_max_atom_id(/*rescan=*/true); id <= max_id; ++id) {
        const CDB_ATOM_NODE* atom = get_cdb_atom_node(id);
        sum += static_cast<std::uint64_t>(id + 1) * (atom ? get_atom_cookie(atom) : 1);
    }
    return sum;
}

// A pad is looked up just for an atom whose locked constraint names one exact site. No constraint,
// or a wider area, gives null.
const DEV_PAD* FITCC_DESIGN::get_pad_from_atom(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT(atom != NULL);
    const FMAIN_LOCATION_CONSTRAINT& constraint = get_atom_location_constraint(get_atom_id(atom));
    const FMAIN_LOCKED_CONSTRAINT site = constraint.get_locked_constraint();
    if (!constraint.has_constraint() || !site.is_specified_exactly())
        return nullptr;
    return m_env->get_device()->get_pad_from_location(site.get_x(), site.get_y(), site.get_sub_location());
}

// Does nothing without a checker or without an atom, so callers need not test for either.
// load_clock_region_usage_for_atom is the counterpart and covers the same input and output terms.
void FITCC_DESIGN::clear_clock_region_usage_for_atom(const CDB_ATOM_NODE* atom)
{
    FITCC_CLOCK_REGION_CHECKER* checker = m_env->get_clock_region_checker();
    if (checker && atom) {
        checker->clear_usage_for_all_iterms_on_atom(atom);
        checker->clear_usage_for_all_oterms_on_atom(atom);
    }
}

void FITCC_DESIGN::load_clock_region_usage_for_atom(const CDB_ATOM_NODE* atom)
{
    FITCC_CLOCK_REGION_CHECKER* checker = m_env->get_clock_region_checker();
    if (checker && atom) {
        checker->load_usage_for_all_iterms_on_atom(atom);
        checker->load_usage_for_all_oterms_on_atom(atom);
    }
}

void FITCC_DESIGN::clear_fitcc_data_before_constraint_restore()
{
    if (FITCC_CLOCK_REGION_CHECKER* checker = m_env->get_clock_region_checker())
        checker->uncache_clock_region_checker_data();
}
