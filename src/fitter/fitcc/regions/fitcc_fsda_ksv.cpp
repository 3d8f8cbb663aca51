// The template of the separation-verification tool's constraint file: the secured regions with their blocks and the
// signals that cross them, and the routing interfaces with the regions they join and the signals they carry.
#include "db/ztk/ztk_fsda.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/base/version_info.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_instance_name.h"

#include <deque>
#include <optional>
#include <sstream>

namespace {

constexpr const char* k_ksv_extension = ".palvor_ksv";
// The key of unsecured logic among the region keys.
constexpr std::uint32_t k_unsecured_key = 0;
// Printed through quoted, so it appears in the file as "<unsecured>". It stands in for a region
// name, because key 0 is never looked up with region_by_id.
constexpr const char* k_unsecured_name = "<unsecured>";

constexpr const char* k_notice =
    "# This file is a starting point for the constraint file of the separation verification tool. It names every\n"
    "# secured region of the design with its blocks and the signals that enter, leave or pass through it, and every\n"
    "# security routing interface with the regions it joins and the signals it carries.\n"
    "# Complete it before use: give the key file and key names, and list the unused global inputs of each region.\n";

// A name in double quotes. A region or revision name may itself hold a double quote or a backslash; each is written
// after a backslash so that the quoted text ends where the name ends and reads back as the name. Other names are
// written as they stand.
std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + '"';
}

// Names that differ only in their last bus index, pushed one after the other, come out as one entry "a[0..3]".
class INDEX_COMPRESSOR_QUEUE {
public:
    // A name joins only the entry at the back, and only if the base is the same and the index is
    // exactly one higher. So a[0], a[1], a[3] give a[0..1] and a[3], while a repeated or
    // descending index starts a new entry. Callers must therefore push the bits of a bus in
    // ascending order to get one range.
    void push_back(const std::string& name)
    {
        const std::optional<BUS_BIT> bit = split(name);
        if (!m_pending.empty() && bit && m_pending.back().bit && m_pending.back().bit->base == bit->base &&
            bit->index == m_pending.back().last + 1) {
            m_pending.back().last = bit->index;
            return;
        }
        // For a name without a bus index, last is a mere filler: front tests bit before it looks
        // at last.
        m_pending.push_back({name, bit, bit ? bit->index : 0});
    }
    // The front entry can grow no further once another follows it.
    bool ready() const { return m_pending.size() > 1; }
    bool empty() const { return m_pending.empty(); }
    // The queue must not be empty. An entry that never grew returns the name exactly as it was
    // pushed; only a merged one is rebuilt from base and indices, so a[00] followed by a[01] comes
    // out as a[0..1].
    std::string front() const
    {
        const ENTRY& entry = m_pending.front();
        if (!entry.bit || entry.last == entry.bit->index)
            return entry.name;
        return entry.bit->base + "[" + std::to_string(entry.bit->index) + ".." + std::to_string(entry.last) + "]";
    }
    void pop_front() { m_pending.pop_front(); }

private:
    struct BUS_BIT {
        std::string base;
        int index;
    };
    // One run of consecutive bits: name and bit belong to the first name pushed, and last is the
    // index the run has reached so far.
    struct ENTRY {
        std::string name;
        std::optional<BUS_BIT> bit;
        int last;
    };

    // Only the last bracket pair counts: m[2][3] gives base m[2] and index 3, so just the
    // innermost index is ever folded into a range. Names that do not end in a bracketed decimal
    // number give nullopt and stay entries of their own.
    static std::optional<BUS_BIT> split(const std::string& name)
    {
        if (name.size() < 3 || name.back() != ']')
            return std::nullopt;
        const std::size_t open = name.rfind('[');
        // Rejects empty brackets: in a[] the open bracket is at 1 and the size is 3, so 1 + 2 >= 3
        // holds.
        if (open == std::string::npos || open + 2 >= name.size())
            return std::nullopt;
        int index = 0;
        for (std::size_t i = open + 1; i + 1 < name.size(); ++i) {
            // The size test comes before the multiplication, so index is at most 100000 when it is
            // multiplied and ends no higher than 1000009, well within int. A longer number makes
            // the name an ordinary one.
            if (name[i] < '0' || name[i] > '9' || index > 100000)
                return std::nullopt;
            index = index * 10 + (name[i] - '0');
        }
        return BUS_BIT{name.substr(0, open), index};
    }

    std::deque<ENTRY> m_pending;
};

// What one region key takes part in.
struct KSV_REGION_SIGNALS {
    // Signals are kept by their driving terminal in sets, so a source read by many inputs of
    // another region is listed once.
    FITCC_FSDA_TERM_SET crossing_outputs;
    FITCC_FSDA_TERM_SET crossing_inputs;
    FITCC_FSDA_TERM_SET global_outputs_to_others;
    FITCC_FSDA_TERM_SET global_outputs_within;
    FITCC_FSDA_TERM_SET global_inputs;
};

struct KSV_INTERFACE_SIGNALS {
    FITCC_FSDA_TERM_SET oterms;
    // Ordered, so an interface lists its regions by ascending key, with the unsecured one first if
    // it takes part.
    std::set<std::uint32_t> joined_keys;
};

} // namespace

// Works in two passes: it first sorts every driven input of the netlist into per-region and
// per-interface sets, then prints those sets. Returns false only when the file cannot be written;
// a design without secure partitions counts as success and produces no file.
bool FITCC_FSDA_UTILITY_IMPL::write_ksv_template() const
{
    const FITCC_ENV* env = FITCC_ENV::get_env();
    INTERNAL_ASSERT_TEXT(env, "env");
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    const ZTK_FSDA_UTILITY* toolkit = ZTK_FSDA_UTILITY::get_instance(ZTK_FSDA_STORAGE_HDB, false);
    if (!netlist || !toolkit || !toolkit->has_secure_partitions())
        return true;
    const CMP_FACADE* facade = env->get_cmp();
    INTERNAL_ASSERT_TEXT(facade, "facade");

    // Folds all regions that are not secured into key 0, so a connection between two of them
    // counts as internal. This relies on no secured region having id 0.
    const auto key_of = [this](const CDB_ATOM_NODE* atom) {
        const std::uint32_t region_id = get_tsu_region_id_for_node(atom);
        return is_secured_fsda_level(get_fsda_level_for_region_id(region_id)) ? region_id : k_unsecured_key;
    };
    std::map<std::uint32_t, KSV_REGION_SIGNALS> regions;
    std::map<int, KSV_INTERFACE_SIGNALS> interfaces;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (!source)
                continue;
            const std::uint32_t source_key = key_of(source->get_my_node());
            const std::uint32_t dest_key = key_of(atom);
            // Global signals are settled here and never reach the interface sets below, even when
            // they cross regions.
            if (iterm->is_global()) {
                if (source_key == dest_key) {
                    regions[source_key].global_outputs_within.insert(source);
                } else {
                    regions[dest_key].global_inputs.insert(source);
                    regions[source_key].global_outputs_to_others.insert(source);
                }
                continue;
            }
            if (source_key == dest_key)
                continue;
            // The bare lookups create both map entries. They stand before the skip below so that
            // both regions get a section even if this input has no interface record.
            regions[source_key];
            regions[dest_key];
            const auto props = m_oterm_properties_hash.find(source);
            // The terminal properties must have been filled in before this method runs: a crossing
            // source without a record is an internal error, while a missing record for the single
            // input merely skips it.
            INTERNAL_ASSERT_TEXT(props != m_oterm_properties_hash.end(), "it != m_oterm_properties_hash.end()");
            const auto info = props->second.m_iterm_info_hash.find(iterm);
            if (info == props->second.m_iterm_info_hash.end())
                continue;
            const int interface_id = info->second.m_classified_interface_region_id;
            regions[dest_key].crossing_inputs.insert(source);
            regions[source_key].crossing_outputs.insert(source);
            KSV_INTERFACE_SIGNALS& through = interfaces[interface_id];
            through.oterms.insert(source);
            through.joined_keys.insert({source_key, dest_key});
        }
    }

    const std::string revision = facade->get_revision_name();
    const std::string path = FIO_PATH(gen_get_project_output_directory(), revision + k_ksv_extension).fullpath();
    // The whole text is gathered in memory and written in one call at the end.
    std::ostringstream out;
    const auto key_name = [this](std::uint32_t key) {
        return quoted(key == k_unsecured_key ? k_unsecured_name : region_by_id(static_cast<int>(key)).get_name());
    };

    out << "# Auto-generated Corvani Separation Verification Tool constraint file template.\n";
    out << "# Created on: " << gen_get_current_date_and_time() << "\n";
    out << "# By: " << ver_get_corvani_product_name() << " " << ver_get_full_version() << "\n";
    out << "# " << ver_get_one_line_legal_notice() << "\n";
    out << "# Palvor project: " << facade->get_project_name() << "\n";
    out << "# Palvor project revision name: " << revision << "\n";
    out << "# Project directory: " << facade->get_project_directory().fullpath() << "\n";
    out << "\n" << k_notice << "\n";
    out << "\nproject " << quoted(revision) << "\n";
    out << "\toption ignore-unused-global-signals\n";
    out << "\tdevice " << quoted(env->get_device()->get_device_name()) << "\n";
    out << "#\tkeyfile " << quoted("<your-optional-key-file-name-here>") << "\n";
    out << "#\tkeyname " << quoted("<your-optional-key#1-name-here>") << "\n";
    out << "#\tkeyname " << quoted("<your-optional-key#2-name-here>") << "\n";

    for (const auto& [key, signals] : regions) {
        out << "\n\tregion " << key_name(key) << "\n";
        // Key 0 stands for no single region, so it has no rectangles to print.
        if (key != k_unsecured_key)
            write_ksv_region_blocks(out, &region_by_id(static_cast<int>(key)));
        write_ksv_signal_line(out, "unused global output", signals.global_outputs_to_others);
        write_ksv_signal_line(out, "global output", signals.global_outputs_within);
        write_ksv_signal_line(out, "global input", signals.global_inputs);
        out << "#\t\tunused global input \\<your-unused-global-input-name-here>\n";
        write_ksv_signal_line(out, "output", signals.crossing_outputs);
        write_ksv_signal_line(out, "input", signals.crossing_inputs);
    }
    for (const auto& [interface_id, signals] : interfaces) {
        const TSU_REGION& region = region_by_id(interface_id);
        out << "\n\tinterface " << quoted(region.get_name()) << "\n";
        out << "\t\tregions ";
        const char* separator = "";
        // The exchange yields an empty string for the first key and a comma for each later one.
        for (const std::uint32_t key : signals.joined_keys)
            out << std::exchange(separator, ", ") << key_name(key);
        out << "\n";
        write_ksv_region_blocks(out, &region);
        write_ksv_signal_line(out, "signal", signals.oterms);
    }
    out << "\nend\n";

    // The template is an output of the fit: one that cannot be written, as on a full disk, is an error that fails the
    // run, not a silent loss.
    if (std::string error; !fio_write_file(path, out.str(), &error)) {
        DEBUG_PRINTF("Could not write the separation verification template %s", path.c_str());
        msg_post_error(error);
        return false;
    }
    return true;
}

// Writes one line per compressed entry and nothing for an empty set. With keyword input, the
// signals a[0], a[1], b in that order give the entries \a[0..1] and \b. The set's iteration order
// decides which bits are adjacent and can merge.
void FITCC_FSDA_UTILITY_IMPL::write_ksv_signal_line(std::ostream& out, const std::string& keyword,
                                                    const FITCC_FSDA_TERM_SET& oterms) const
{
    const ZTK_FSDA_UTILITY* toolkit = ZTK_FSDA_UTILITY::get_instance(ZTK_FSDA_STORAGE_HDB, false);
    const auto write_entry = [&](const std::string& entry) { out << "\t\t" << keyword << " \\" << entry << "\n"; };
    INDEX_COMPRESSOR_QUEUE queue;
    for (const CDB_ATOM_OTERM* oterm : oterms) {
        const HDB_INSTANCE_NAME* name = toolkit->get_signal_iname(oterm);
        // Falls back on the terminal's own path when the toolkit knows no name for the signal.
        queue.push_back(name ? name->get_short_hpath() : oterm->get_string_hpath());
        while (queue.ready()) {
            write_entry(queue.front());
            queue.pop_front();
        }
    }
    // The last entry is never ready, since nothing follows it, so it must be flushed here or it
    // would be lost.
    for (; !queue.empty(); queue.pop_front())
        write_entry(queue.front());
}

void FITCC_FSDA_UTILITY_IMPL::write_ksv_region_blocks(std::ostream& out, const TSU_REGION* region)
{
    for (const TSU_RECT& rect : region->get_polygon(TSU_POLYGON_REGION)->get_rects()) {
        // Corners are inclusive, hence the minus one: x 2, y 5, width 3, height 1 gives
        // X2Y5..X4Y5, and a single cell is written as X2Y5 alone.
        const int last_x = rect.x + rect.width - 1;
        const int last_y = rect.y + rect.height - 1;
        out << "\t\tblocks X" << rect.x << "Y" << rect.y;
        if (last_x != rect.x || last_y != rect.y)
            out << "..X" << last_x << "Y" << last_y;
        out << "\n";
    }
}
