/*
 * Holds the thresholds of rapid recompile and, by partition id, the reason why a partition was
 * disengaged, and supplies helpers that judge atoms, names and the device. A partition counts as
 * engaged until a reason is recorded; the first one stays until clear(), and the report and reason
 * texts are derived from it. The settings are one shared object, renewed when the read-once
 * generation changes. The name lookup can use a synthesis index that is filled on demand, and the
 * device scope undoes on destruction just what it set up itself.
 */
#include "db/ztk/rapid_recompile/ztk_rr_settings.h"

#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_types.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/idu_partition.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace {

constexpr int k_default_synth_diff_threshold = 95;
constexpr int k_default_expansion_threshold = 90;
// Outside the range of a percentage, so it can mark that none was recorded.
constexpr int k_no_percentage = -1;

// Clocks, clears and enables: a change that reaches a register only through these does not change its logic.
constexpr DB_INPUT_PORT_TYPE k_secondary_signal_port_types[] = {
    DB_CLOCK,   DB_CLEAR,   DB_CLOCK_ENABLE, DB_OUTPUT_ENABLE, DB_CLOCK0, DB_CLOCK1,
    DB_ENABLE0, DB_ENABLE1, DB_ENABLE2,      DB_ENABLE3,       DB_CLEAR0, DB_CLEAR1,
};

// The second bit of an input's flag byte: the input is fed from outside the logic that could bound a change.
constexpr std::uint8_t k_iterm_flag_not_a_boundary = 0x2;

// A threshold from the settings file; an empty value keeps the default, and anything but a number gives 0.
int read_threshold(const char* name, int default_value)
{
    // Digits at the start are enough for atoi, so a value such as 85% is read as 85.
    const std::string value = cfg_get_value(name);
    return value.empty() ? default_value : std::atoi(value.c_str());
}

// Only the digits at the very end go: a1b22 becomes a1b, and a text of digits alone becomes empty.
// The pattern is compiled once, at the first call.
std::string strip_trailing_digits(const std::string& text)
{
    static const std::regex k_trailing_digits("\\d+$");
    return std::regex_replace(text, k_trailing_digits, "");
}

} // namespace

ZTK_RR_SETTINGS& ZTK_RR_SETTINGS::get_instance()
{
    // Read once in a run; a new run (a new test of a test program, see cfg_read_once_generation) starts afresh.
    static ZTK_RR_SETTINGS s_settings;
    static std::uint64_t s_run = cfg_read_once_generation();
    // The object is assigned anew in place, so references obtained earlier stay valid but now show
    // fresh thresholds and no recorded reasons.
    if (s_run != cfg_read_once_generation()) {
        s_settings = ZTK_RR_SETTINGS();
        s_run = cfg_read_once_generation();
    }
    return s_settings;
}

// The thresholds are read here and not again, so a changed setting takes effect only with the next
// generation.
ZTK_RR_SETTINGS::ZTK_RR_SETTINGS()
    : m_secondary_signal_port_types(std::begin(k_secondary_signal_port_types), std::end(k_secondary_signal_port_types)),
      m_synth_diff_threshold(read_threshold("rr_synth_diff_threshold", k_default_synth_diff_threshold)),
      m_expansion_threshold(read_threshold("rr_expansion_threshold", k_default_expansion_threshold))
{}

// Both maps are cleared together, lest an old percentage turn up beside a new reason. Since
// disengage() does not overwrite, this is also what lets a partition be judged afresh.
void ZTK_RR_SETTINGS::clear(const IDU_PARTITION* partition)
{
    m_reasons.erase(partition->get_id());
    m_percentages.erase(partition->get_id());
}

bool ZTK_RR_SETTINGS::is_engaged(const IDU_PARTITION* partition) const
{
    const auto reason = m_reasons.find(partition->get_id());
    // No entry means engaged.
    return reason == m_reasons.end() || reason->second == RR_ENGAGED;
}

void ZTK_RR_SETTINGS::disengage(const IDU_PARTITION* partition, ZTK_RR_DISENGAGE_REASON reason)
{
    // An existing entry wins with emplace, so the first reason is the one reported, whatever later
    // stages find.
    m_reasons.emplace(partition->get_id(), reason);
}

void ZTK_RR_SETTINGS::disengage(const IDU_PARTITION* partition, ZTK_RR_DISENGAGE_REASON reason, int percentage)
{
    // The percentage is stored only along with its own reason. If synthesis disengaged the
    // partition at 80 and expansion then reports 70, both the synthesis reason and the 80 remain.
    if (m_reasons.emplace(partition->get_id(), reason).second)
        m_percentages.emplace(partition->get_id(), percentage);
}

void ZTK_RR_SETTINGS::disengage_unless(bool condition, const IDU_PARTITION* partition, ZTK_RR_DISENGAGE_REASON reason)
{
    if (!condition)
        disengage(partition, reason);
}

std::string ZTK_RR_SETTINGS::get_reason_text(const IDU_PARTITION* partition) const
{
    const auto reason = m_reasons.find(partition->get_id());
    const auto percentage = m_percentages.find(partition->get_id());
    return reason_to_text(reason == m_reasons.end() ? RR_ENGAGED : reason->second,
                          percentage == m_percentages.end() ? k_no_percentage : percentage->second);
}

std::string ZTK_RR_SETTINGS::reason_to_text(unsigned reason, int percentage) const
{
    std::ostringstream text;
    // With 80 percent preserved and the default synthesis threshold, the text reads:
    // Post-Synthesis preservation 80% below threshold: 95%.
    const auto below_threshold = [&](const char* stage, int threshold) {
        text << stage << " preservation " << percentage << "% below threshold: " << threshold << "%";
    };
    switch (reason) {
    case RR_ENGAGED: text << "Engaged"; break;
    case RR_UNABLE_TO_ISOLATE_CHANGE: text << "Unable to isolate change"; break;
    case RR_SYNTH_PRESERVATION_LOW: below_threshold("Post-Synthesis", m_synth_diff_threshold); break;
    case RR_EXPANSION_PRESERVATION_LOW: below_threshold("Post-Expansion", m_expansion_threshold); break;
    // Stitching has no threshold of its own.
    case RR_STITCH_PRESERVATION_LOW: below_threshold("Post-Stitching", m_expansion_threshold); break;
    case RR_FORCED_BY_INI: text << "Forced to disengage via INI"; break;
    case RR_DUPLICATE_NODES: text << "Duplicate nodes detected after Stitching"; break;
    // The reason comes in as a plain number, so values outside the listed ones are possible and
    // get a text as well.
    default: text << "Unknown"; break;
    }
    return text.str();
}

bool ztk_rr_has_fanout(const CDB_ATOM_NODE* node)
{
    for (const CDB_ATOM_OTERM* oterm : node->oterms())
        if (oterm->get_first_fanout())
            return true;
    return false;
}

// The tests go from the decisive to the particular, and their order matters: a register, port or
// box is accepted before its inputs are looked at, and an atom without fanout before the I/O pad
// test can refuse it.
bool ztk_rr_is_fib_candidate(const CDB_ATOM_NODE* node)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "n");
    // Asks whether the atom has such a bit before reading it. The converted bit is tested
    // separately below because there a legal but unset bit is wanted, which a negated call could
    // not tell from one that is not legal.
    const auto has_legal_bit = [node](CDB_ATOM_BITS_ENUM bit) {
        return node->bit_is_legal(bit) && node->test_bit(bit);
    };
    // A virtual pin that was never turned into a real one does not survive the fit.
    if (has_legal_bit(CDB_ATOM_BITS_VIRTUAL_IO) && node->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO_CONVERTED) &&
        !node->test_bit(CDB_ATOM_BITS_VIRTUAL_IO_CONVERTED))
        return false;
    if (node->is_ff() || node->is_port() || node->is_box())
        return true;
    // With the setting on, an atom without fanout gets no shortcut and must pass the remaining
    // tests.
    if (!ztk_rr_has_fanout(node) && !cfg_is_on("ztk_rr_place_fibs_after_fanout_free_nodes", false))
        return true;
    if (node->is_io_pad())
        return false;
    // A single flagged input rules the atom out; an atom without inputs passes.
    for (const CDB_ATOM_ITERM* iterm : node->iterms())
        if (iterm->test_flags(k_iterm_flag_not_a_boundary))
            return false;
    return true;
}

bool ztk_rr_place_dummy_fibs_on_ram(const CDB_ATOM_NODE* node)
{
    INTERNAL_ASSERT_TEXT(node != nullptr, "n");
    // The setting matters for RAMs alone; other atoms are refused without consulting it.
    return node->is_ram() && cfg_is_on("ztk_rr_merge_place_dummy_fibs_on_rams", true);
}

// Groups the children of the source's parent by synthesis source at the first question about that
// parent and answers later ones from the map, sparing a walk over all siblings for each name.
// Children created after that first question are not seen, so an index must not outlive changes to
// the names. The source must have a parent.
const std::vector<HDB_INSTANCE_NAME*>& ZTK_RR_SYNTHESIS_INDEX::get_synthesized_names(const HDB_INSTANCE_NAME* source)
{
    const HDB_INSTANCE_NAME* parent = source->get_parent();
    auto level = m_by_parent.find(parent);
    if (level == m_by_parent.end()) {
        level = m_by_parent.emplace(parent, BY_SOURCE()).first;
        for (HDB_INSTANCE_NAME* child : parent->get_children())
            if (child)
                if (const HDB_INSTANCE_NAME* child_source = child->get_synthesis_source())
                    level->second[child_source].push_back(child);
    }
    // Static, because the function returns a reference and needs an empty list that outlives the
    // call.
    static const std::vector<HDB_INSTANCE_NAME*> k_none;
    const auto names = level->second.find(source);
    return names == level->second.end() ? k_none : names->second;
}

// Finds the name from which this one was probably derived: among names synthesized from the same
// source, the longest that begins this name and is shorter once trailing digits are dropped. For
// sum~a_b3 (length 7 without the digit), sum~a (5) qualifies while sum~a_b (7) does not. With no
// such sibling the source itself is the answer; without a source it is null.
HDB_INSTANCE_NAME* ztk_rr_get_parent_iname(const HDB_INSTANCE_NAME* name, ZTK_RR_SYNTHESIS_INDEX* index)
{
    INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
    HDB_INSTANCE_NAME* source = name->get_synthesis_source();
    if (!source)
        return nullptr;
    const HDB_INSTANCE_NAME* parent = source->get_parent();
    INTERNAL_ASSERT_TEXT(parent != nullptr, "parent");

    const std::string unit_name(name->get_unit_name());
    const std::size_t own_length = strip_trailing_digits(unit_name).size();
    HDB_INSTANCE_NAME* best = source;
    std::size_t best_length = 0;
    const auto consider = [&](HDB_INSTANCE_NAME* sibling) {
        if (!sibling || sibling == source || sibling == name || sibling->get_synthesis_source() != source)
            return;
        const std::string sibling_unit(sibling->get_unit_name());
        if (unit_name.compare(0, sibling_unit.size(), sibling_unit) != 0)
            return;
        const std::size_t length = strip_trailing_digits(sibling_unit).size();
        // Being strictly longer is required, so among equals the first sibling met stays.
        if (length < own_length && length > best_length) {
            best = sibling;
            best_length = length;
        }
    };
    // The index already yields only names of this source, while the plain walk relies on the check
    // in consider(). Both follow the order of the parent's children, so both settle ties alike.
    if (index)
        for (HDB_INSTANCE_NAME* sibling : index->get_synthesized_names(source))
            consider(sibling);
    else
        for (HDB_INSTANCE_NAME* sibling : parent->get_children())
            consider(sibling);
    return best;
}

// Uses the current device if there is one and creates one for the given part otherwise. What was
// created or loaded here is noted in the two flags, so a scope inside another finds everything
// present and leaves it in place.
ZTK_RR_DEVICE_SCOPE::ZTK_RR_DEVICE_SCOPE(DEV_PART_ENUM part)
{
    m_dev_device = DMGR_UTILITY::get_current_device();
    if (!m_dev_device) {
        m_created_device = DMGR_UTILITY::create_device(part);
        INTERNAL_ASSERT_TEXT(m_created_device, "m_created_device");
        m_dev_device = DMGR_UTILITY::get_current_device();
        INTERNAL_ASSERT_TEXT(m_dev_device != nullptr, "m_dev_device");
    }
    DEV_DIE_INFO* die_info = m_dev_device->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info != nullptr, "di");
    if (!die_info->is_data_loaded(DEV_DIE_INFO_TYPE_PLACE)) {
        die_info->load_data(DEV_DIE_INFO_TYPE_PLACE);
        m_loaded_die_info = true;
    }
}

// The placement data goes first, as it is reached through the device, which may be destroyed right
// after. A device or data that was there before this scope remains.
ZTK_RR_DEVICE_SCOPE::~ZTK_RR_DEVICE_SCOPE()
{
    if (m_loaded_die_info) {
        INTERNAL_ASSERT_TEXT(m_dev_device != nullptr, "m_dev_device");
        m_dev_device->get_die_info()->destroy_data(DEV_DIE_INFO_TYPE_PLACE);
        m_loaded_die_info = false;
    }
    if (m_created_device) {
        INTERNAL_ASSERT_TEXT(m_dev_device != nullptr, "m_dev_device");
        DMGR_UTILITY::destroy_device();
        m_created_device = false;
        m_dev_device = nullptr;
    }
}

void ZTK_RR_DEVICE_SCOPE::get_xy(std::uint32_t global_id, int* x, int* y) const
{
    INTERNAL_ASSERT_TEXT(get_device() != nullptr, "get_device()");
    INTERNAL_ASSERT_TEXT(x != nullptr, "x");
    INTERNAL_ASSERT_TEXT(y != nullptr, "y");
    // Callers have to sort out atoms without a location themselves; such an id has no coordinates
    // to give.
    INTERNAL_ASSERT_TEXT(global_id != CDB_NO_LOCATION, "global_id != DEV_ILLEGAL_GLOBAL_ID");
    const DEV_DIE_INFO* die_info = m_dev_device->get_die_info();
    INTERNAL_ASSERT_TEXT(die_info != nullptr, "dev_die_info");
    const DEV_LOCATION location = die_info->get_location(global_id);
    *x = location[DEV_LOCATION_X];
    *y = location[DEV_LOCATION_Y];
}
