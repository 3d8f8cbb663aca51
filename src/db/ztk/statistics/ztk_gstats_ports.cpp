// The statistics of the partitions' boundary ports.
#include "db/ztk/statistics/ztk_gstats_impl.h"

#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/run_beside.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/toolbox/cut_lcell_util.h"

namespace {

// ZTK_PORT_DRIVER_OPEN also means "not reached yet": drive() takes any other value as proof that
// the port was driven before.
enum PORT_DRIVER { ZTK_PORT_DRIVER_OPEN, ZTK_PORT_DRIVER_LOGIC, ZTK_PORT_DRIVER_VCC, ZTK_PORT_DRIVER_GND };

} // namespace

/// What the netlist does with each port. A survey that meets a port driven twice stops there and keeps the fault,
/// which report_fault() tells.
class ZTK_GSTATS_PORT_SURVEY {
public:
    // All atoms must be surveyed before the top partition's inputs are given a driver, or a driver
    // found later would count as a second one. After an early return the uses are incomplete, so
    // report_fault() has to come before count_port().
    ZTK_GSTATS_PORT_SURVEY(const CDB_ATOM_NETLIST& netlist, const BPM_BOUNDARY_PORT_MANAGER& manager, bool debug)
        : m_manager(manager), m_uses(manager.get_num_boundary_ports()), m_debug(debug)
    {
        for (const CDB_ATOM_NODE* atom : netlist)
            if (!survey_atom(*atom))
                return;
        // What comes from outside the device has no driver in the netlist.
        for (int bpid = 0; bpid < m_manager.get_num_boundary_ports(); ++bpid) {
            const BPM_PORT& port = m_manager.get_port(bpid);
            if (port.partition == BPM_TOP_PARTITION && port.type == BPM_BOUNDARY_PORT_TYPE_INPUT &&
                m_uses[bpid].driver == ZTK_PORT_DRIVER_OPEN &&
                !drive(bpid, ZTK_PORT_DRIVER_LOGIC, "port_drivers[bpid] == ZTK_PORT_DRIVER_OPEN"))
                return;
        }
    }

    const BPM_BOUNDARY_PORT_MANAGER& get_manager() const { return m_manager; }

    // The survey may run on another thread, so it only keeps the fault; the collecting thread
    // raises it here.
    void report_fault() const
    {
        if (m_fault)
            INTERNAL_ERROR(m_fault);
    }

    // Counts a port once, under its representative; its aliases are skipped.
    void count_port(int bpid, ZTK_GSTATS_VALUES& stats) const
    {
        const BPM_PORT& port = m_manager.get_port(bpid);
        if (representative_of(bpid) != bpid || port.is_excluded || port.type > BPM_BOUNDARY_PORT_TYPE_BIDIR)
            return;
        // Needs the port types and the three port statistics to be numbered in the same order:
        // input, output, bidirectional.
        ++stats[ZTK_STAT_INPUT_PORTS + int{port.type}];
        if (port.partition == BPM_TOP_PARTITION)
            return;

        // Each statistic of input ports is followed by its twin for output and bidirectional ports.
        const int side = port.type == BPM_BOUNDARY_PORT_TYPE_INPUT ? 0 : 1;
        const USE& use = m_uses[bpid];
        if (use.is_registered) {
            ++stats[ZTK_STAT_REGISTERED_INPUT_PORTS + side];
            trace("port %d (%s) is registered (%d)", bpid, side);
        }
        if (use.driver != ZTK_PORT_DRIVER_LOGIC) {
            const int statistic = side + (use.driver == ZTK_PORT_DRIVER_GND   ? ZTK_STAT_GND_INPUT_PORTS
                                          : use.driver == ZTK_PORT_DRIVER_VCC ? ZTK_STAT_VCC_INPUT_PORTS
                                                                              : ZTK_STAT_OPEN_INPUT_PORTS);
            ++stats[statistic];
            trace("port %d (%s) has constant or no driver (%d)", bpid, statistic - ZTK_STAT_OPEN_INPUT_PORTS);
        }
        // A port is unused only if it feeds neither an atom's input nor another port.
        if (!use.has_sink && port.fanouts.empty()) {
            ++stats[ZTK_STAT_UNUSED_INPUT_PORTS + side];
            trace("port %d (%s) has no fanout (%d)", bpid, ZTK_STAT_UNUSED_INPUT_PORTS + side);
        }
    }

private:
    struct USE {
        PORT_DRIVER driver = ZTK_PORT_DRIVER_OPEN;
        bool is_registered = false;
        bool has_sink = false;
    };

    // Follows a single alias step. BPM_OPEN comes back unchanged, so callers can test for it
    // afterwards.
    int representative_of(int bpid) const
    {
        const int alias = bpid == BPM_OPEN ? BPM_OPEN : m_manager.get_port(bpid).alias;
        return alias == BPM_OPEN ? bpid : alias;
    }

    // The outputs go first, as they tell whether the atom is a register in use, which then marks
    // the input ports that feed it as registered.
    bool survey_atom(const CDB_ATOM_NODE& atom)
    {
        bool is_used_register = false;
        for (const CDB_ATOM_OTERM* output : atom.oterms()) {
            if (!survey_output(*output))
                return false;
            is_used_register = is_used_register || (output->is_registered() && output->has_fanout());
        }
        if (!m_manager.has_iterm_boundary_ports(&atom))
            return true;
        m_manager.get_iterm_boundary_ports(&atom, &m_ports_of_inputs);
        for (const int port : m_ports_of_inputs) {
            const int bpid = representative_of(port);
            if (bpid == BPM_OPEN)
                continue;
            m_uses[bpid].has_sink = true;
            if (m_manager.get_port(bpid).type == BPM_BOUNDARY_PORT_TYPE_INPUT && is_used_register)
                m_uses[bpid].is_registered = true;
        }
        return true;
    }

    // Drives the fanouts of the output's port, not that port itself. An output without a port, or
    // whose port is an alias of another, is passed over.
    bool survey_output(const CDB_ATOM_OTERM& output)
    {
        const int source = m_manager.get_oterm_boundary_port(&output);
        if (source == BPM_OPEN || representative_of(source) != source)
            return true;
        const PORT_DRIVER driver = CUT_LCELL_UTIL::oterm_is_comb_gnd(&output)   ? ZTK_PORT_DRIVER_GND
                                   : CUT_LCELL_UTIL::oterm_is_comb_vcc(&output) ? ZTK_PORT_DRIVER_VCC
                                                                                : ZTK_PORT_DRIVER_LOGIC;
        for (const int bpid : m_manager.get_port(source).fanouts) {
            if (!drive(bpid, driver, "port_drivers[b] == ZTK_PORT_DRIVER_OPEN"))
                return false;
            if (output.is_registered() && m_manager.get_port(bpid).type == BPM_BOUNDARY_PORT_TYPE_OUTPUT)
                m_uses[bpid].is_registered = true;
        }
        return true;
    }

    /// The ports behind the first count as driven by logic, even when that one is driven by a constant. False, with
    /// the fault kept, where a port was driven already.
    bool drive(int first, PORT_DRIVER driver, const char* driven_twice)
    {
        // Walks everything behind `first`. If a GND output drives port 4 and port 4 feeds port 7,
        // port 4 is kept as GND and port 7 as LOGIC. A loop of ports ends the walk as well, since
        // the port met again is no longer open.
        for (std::vector<int> stack = {first}; !stack.empty();) {
            const int bpid = stack.back();
            stack.pop_back();
            if (m_uses[bpid].driver != ZTK_PORT_DRIVER_OPEN) {
                m_fault = driven_twice;
                return false;
            }
            m_uses[bpid].driver = bpid == first ? driver : ZTK_PORT_DRIVER_LOGIC;
            const std::vector<int>& fanouts = m_manager.get_port(bpid).fanouts;
            stack.insert(stack.end(), fanouts.begin(), fanouts.end());
        }
        return true;
    }

    // `format` must take an int, a string and an int, in that order.
    void trace(const char* format, int bpid, int value) const
    {
        if (!m_debug)
            return;
        const HDB_INSTANCE_NAME* name = HDB_NAME_MGR::get_iname(m_manager.get_port_name_id(bpid));
        DEBUG_PRINTF(format, bpid, name ? name->get_short_hpath().c_str() : "null", value);
    }

    // Held by reference, so the manager must outlive the survey.
    const BPM_BOUNDARY_PORT_MANAGER& m_manager;
    std::vector<USE> m_uses;
    std::vector<int> m_ports_of_inputs; // of the atom surveyed last, kept for its room
    bool m_debug;
    const char* m_fault = nullptr;
};

// Optional: without it, or for a small netlist, collect_partition_stats() makes the survey itself.
// The netlist and the manager must stay alive and unchanged until the result has been fetched.
void ZTK_GSTATS_IMPL::survey_ports_beside(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    INTERNAL_ASSERT(bp_manager);
    if (m_netlist->size() < k_atoms_worth_threads)
        return;
    // The ports are indexed by atom on their first question, which is asked here rather than on two threads at once.
    bp_manager->has_iterm_boundary_ports(*m_netlist->begin());
    m_port_survey = gen_start_beside([netlist = m_netlist, bp_manager, debug = m_debug] {
        return std::make_shared<const ZTK_GSTATS_PORT_SURVEY>(*netlist, *bp_manager, debug);
    });
}

// Needs the groups of an earlier collection, one per partition. The counts are added to those
// statistics, so a second call on the same collection would add the ports again.
ZTK_GSTATS_LIST ZTK_GSTATS_IMPL::collect_partition_stats(const BPM_BOUNDARY_PORT_MANAGER* bp_manager)
{
    ZTL_PROFILER profile(PALVOR_MODULE_TAG, "collect_partition_stats");
    const int num_groups = m_num_groups;
    INTERNAL_ASSERT_TEXT(!m_stats.empty(), "m_stats");
    INTERNAL_ASSERT(bp_manager);
    INTERNAL_ASSERT(num_groups == bp_manager->get_num_partitions());

    // get() waits for the thread and leaves the future invalid, so a survey made beside is used at
    // most once.
    std::shared_ptr<const ZTK_GSTATS_PORT_SURVEY> survey = m_port_survey.valid() ? m_port_survey.get() : nullptr;
    // A survey of another manager doesn't fit these ports and is replaced by a new one.
    if (!survey || &survey->get_manager() != bp_manager)
        survey = std::make_shared<const ZTK_GSTATS_PORT_SURVEY>(*m_netlist, *bp_manager, m_debug);
    survey->report_fault();
    for (int bpid = 0; bpid < bp_manager->get_num_boundary_ports(); ++bpid) {
        // Ports whose partition is outside the groups are left out, which keeps the index into
        // m_stats in range.
        if (const int partition = bp_manager->get_port(bpid).partition; partition >= 0 && partition < num_groups)
            survey->count_port(bpid, m_stats[partition]);
    }
    return ZTK_GSTATS::get_enum_list_for_partition_stats();
}
