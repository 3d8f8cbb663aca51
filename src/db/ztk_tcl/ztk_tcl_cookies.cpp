// Fingerprints of a fitted design: a digest of each partition's placement and of the routing between each pair of
// partitions, so that two compiles can be compared partition by partition.

#include "db/ztk_tcl/ztk_tcl_args.h"
#include "db/ztk_tcl/ztk_tcl_frame.h"
#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/developer_file.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_md5.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/tcl/tcl_glue.h"
#include "platform/toolbox/cut_atom_dumper.h"
#include "platform/toolbox/cut_lcell_util.h"

#include <fmt/format.h>
#include <map>
#include <sstream>

namespace {

constexpr const char* k_cookies_tag = "ztk_on_tcl_generate_cookies";
constexpr const char* k_atom_dump_file = "cookies.dump";
constexpr const char* k_port_echo_file = "cookies.echo";
/// The output of a pin that carries its name.
constexpr auto k_pin_name_port = DB_PAD_IO;
/// Marks the atoms that the fingerprints take in.
constexpr std::uint32_t k_included = CDB_NODE_FLAG_MARKED;
/// A routing element without an id adds nothing.
constexpr std::uint32_t k_no_element_id = 0xFFFFFFFF;
/// The families whose router makes wire atoms of its own.
constexpr DEV_FAMILY_ENUM k_router_wire_families[] = {DEV_FAMILY_MERROW, DEV_FAMILY_CLX, DEV_FAMILY_CLXIV};

struct COOKIE_SWITCHES {
    bool smart = cfg_is_on("zic_smart_cookies", true);
    bool debug_placement = cfg_is_on("zic_debug_pl_cookies");
    bool debug_routing = cfg_is_on("zic_debug_rt_cookies");
    bool exclude_clock_buffers = cfg_is_on("zic_exclude_clkbufs_from_cookies");
};

/// The fingerprints of one run, over the partitions of a boundary-port manager.
class COOKIE_JAR {
public:
    COOKIE_JAR(const CDB_CHIP_DB_ENTRY& chip, const BPM_BOUNDARY_PORT_MANAGER& ports)
        : m_chip(chip), m_ports(ports), m_num_partitions(ports.get_num_partitions()), m_placement(m_num_partitions),
          m_routing(static_cast<size_t>(m_num_partitions) * m_num_partitions),
          m_router_makes_wires(std::ranges::find(k_router_wire_families, chip.get_base_family_enum()) !=
                               std::end(k_router_wire_families))
    {}

    void bake()
    {
        if (m_switches.debug_placement || m_switches.debug_routing) {
            CUT_ATOM_DUMPER(&m_chip).dump_current_atom_netlist(k_atom_dump_file);
            echo_ports(k_port_echo_file);
        }
        std::map<std::string, CDB_ATOM_NODE*> atoms_by_name;
        for (CDB_ATOM_NODE* atom : m_chip.get_atom_netlist()->nodes()) {
            if (!atom)
                continue;
            atoms_by_name.try_emplace(name_of(*atom), atom);
            select(*atom);
        }
        int skipped = 0;
        for (const auto& [name, atom] : atoms_by_name) {
            INTERNAL_ASSERT_TEXT(atom != nullptr, "node");
            if (!atom->test_flags(k_included))
                ++skipped;
            else
                add_atom(name, *atom);
        }
        ztk_tcl_debug_print("ZIC_COOKIES: skipped %d atoms and %d edges", skipped, 0);
    }

    /// False when the file cannot be written.
    bool write(const std::string& path) const
    {
        std::ostringstream file;
        for (int i = 0; i < m_num_partitions; ++i)
            file << fmt::format("PLACEMENT {} {}\n", m_ports.get_partition_name(i), m_placement[i].hex_digest());
        for (int i = 0; i < m_num_partitions; ++i)
            for (int j = 0; j < m_num_partitions; ++j)
                file << fmt::format("ROUTING {} {} {}\n", m_ports.get_partition_name(i), m_ports.get_partition_name(j),
                                    routing(i, j).hex_digest());
        return fio_write_file(path, file.str());
    }

private:
    ZTL_MD5& routing(int from, int to) { return m_routing[static_cast<size_t>(from) * m_num_partitions + to]; }
    const ZTL_MD5& routing(int from, int to) const
    {
        return m_routing[static_cast<size_t>(from) * m_num_partitions + to];
    }

    /// A pin is known by the name of its output that carries the pin's name, any other atom by its own.
    static std::string name_of(const CDB_ATOM_NODE& atom)
    {
        const HDB_INSTANCE_NAME* name = atom.get_instance_name();
        if (atom.is_pin())
            if (const CDB_ATOM_OTERM* output = atom.get_output_term_by_type(k_pin_name_port, 0))
                name = output->get_instance_name();
        INTERNAL_ASSERT_TEXT(name != nullptr, "iname");
        return name->get_short_hpath();
    }

    /// A port that still carries its own signal across the boundary.
    bool is_live(int port) const
    {
        return m_ports.get_port(port).alias == BPM_OPEN && !m_ports.is_boundary_port_excluded(port);
    }

    /// Whether an output leads anywhere that the fingerprints must see: somewhere without a boundary port, or
    /// through a live one.
    bool leads_out(const CDB_ATOM_OTERM& output) const
    {
        const int port = m_ports.get_oterm_boundary_port(&output);
        if (port == BPM_OPEN)
            return true;
        for (auto fanout = m_ports.child_ports_begin(port); fanout != m_ports.child_ports_end(port); ++fanout)
            if (is_live(*fanout))
                return true;
        for (const CDB_ATOM_ITERM* input : output.fanouts()) {
            const int input_port = m_ports.get_iterm_boundary_port(input);
            if (input_port == BPM_OPEN || is_live(input_port))
                return true;
        }
        return false;
    }

    void exclude(CDB_ATOM_NODE& atom, const char* reason) const
    {
        atom.clear_flags(k_included);
        if (reason)
            ztk_tcl_debug_print("Skipping atom %d (%s): %s", atom.get_id(), name_of(atom).c_str(), reason);
    }

    /// Decides whether the atom counts, and marks it so.
    void select(CDB_ATOM_NODE& atom) const
    {
        if (!m_switches.smart) {
            atom.set_flags(k_included);
            return;
        }
        int outputs = 0;
        bool leads_anywhere = false;
        for (const CDB_ATOM_OTERM* output : atom.oterms()) {
            if (!output)
                continue;
            ++outputs;
            if (leads_out(*output)) {
                leads_anywhere = true;
                break;
            }
        }
        if (outputs > 0 && !leads_anywhere)
            exclude(atom, "FANOUT FREE CLKBUF");
        else if (atom.bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom.test_bit(CDB_ATOM_BITS_VIRTUAL_IO))
            exclude(atom, "VIRTUAL IO");
        else if (m_router_makes_wires && CUT_LCELL_UTIL::atom_is_router_created_wire(&atom))
            exclude(atom, nullptr);
        else if (m_switches.exclude_clock_buffers && atom.is_clkbuf())
            exclude(atom, "CLKBUF");
        else
            atom.set_flags(k_included);
    }

    int partition_of(const CDB_ATOM_NODE& atom, const char* assertion) const
    {
        const int partition = m_ports.get_node_partition(&atom);
        INTERNAL_ASSERT_TEXT(partition != BPM_OPEN, assertion);
        return partition;
    }

    void add_atom(const std::string& name, const CDB_ATOM_NODE& atom)
    {
        const int pid = partition_of(atom, "pid != BPM_OPEN");
        if (CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(&atom)) {
            ztk_tcl_debug_print("Skipping routing atom %d: %s", pid, name.c_str());
        } else {
            m_placement[pid].update(std::to_string(atom.get_location_index()));
            if (m_switches.debug_placement)
                ztk_tcl_debug_print("PL_COOKIE %d: %s %u", pid, name.c_str(), atom.get_location_index());
        }

        std::map<std::string, const CDB_ATOM_ITERM*> inputs_by_key;
        for (const CDB_ATOM_ITERM* input : atom.iterms()) {
            const CDB_ATOM_OTERM* source = input ? input->get_source() : nullptr;
            if (!source)
                continue;
            const CDB_ATOM_NODE* source_atom = source->get_my_node();
            INTERNAL_ASSERT_TEXT(source_atom != nullptr, "src_node");
            if (source_atom->test_flags(k_included))
                inputs_by_key.try_emplace(
                    fmt::format("{}_{}", static_cast<int>(input->get_any_usage_as()), input->get_literal_index()),
                    input);
        }
        for (const auto& [key, input] : inputs_by_key)
            add_route(name, key, pid, partition_of(*input->get_source()->get_my_node(), "sid != BPM_OPEN"), *input);
    }

    /// The routing elements from the input back to the atom that drives it.
    void add_route(const std::string& name, const std::string& key, int pid, int sid, const CDB_ATOM_ITERM& input)
    {
        const CDB_RE_OBJECT* re_iterm = input.get_equivalent_re_iterm();
        INTERNAL_ASSERT_TEXT(re_iterm != nullptr, "re_iterm");
        const CDB_RE_NODE* element = re_iterm->get_my_node();
        INTERNAL_ASSERT_TEXT(element != nullptr, "re_node");
        add_element(name, key, pid, sid, element->get_global_id());
        const CDB_RE_OBJECT* re_oterm = re_iterm->get_source();
        INTERNAL_ASSERT_TEXT(re_oterm != nullptr, "re_oterm");
        element = re_oterm->get_my_node();
        while (!element->is_src_or_dest()) {
            add_element(name, key, pid, sid, element->get_global_id());
            re_iterm = element->get_single_iterm();
            INTERNAL_ASSERT_TEXT(re_iterm != nullptr, "re_iterm");
            re_oterm = re_iterm->get_source();
            INTERNAL_ASSERT_TEXT(re_oterm != nullptr, "re_oterm");
            element = re_oterm->get_my_node();
        }
        add_element(name, key, pid, sid, element->get_global_id());
    }

    void add_element(const std::string& name, const std::string& key, int pid, int sid, std::uint32_t id)
    {
        if (id == k_no_element_id)
            return;
        const std::string text = std::to_string(id);
        routing(pid, sid).update(text);
        routing(sid, pid).update(text);
        if (m_switches.debug_routing)
            ztk_tcl_debug_print("RT_COOKIE %d %d %s %s %s", std::min(pid, sid), std::max(pid, sid), name.c_str(),
                                key.c_str(), text.c_str());
    }

    /// The partitions and ports of the manager, for whoever debugs the fingerprints.
    void echo_ports(const std::string& path) const
    {
        std::ostringstream file;
        for (int partition = 0; partition < m_num_partitions; ++partition)
            file << fmt::format("PARTITION {} {}\n", partition, m_ports.get_partition_name(partition));
        for (int port = 0; port < m_ports.get_num_boundary_ports(); ++port) {
            const BPM_PORT& record = m_ports.get_port(port);
            file << fmt::format("PORT {} partition {} type {} parent {} alias {} excluded {} fanouts {}\n", port,
                                record.partition, static_cast<int>(record.type), record.parent, record.alias,
                                record.is_excluded, fmt::join(record.fanouts, ","));
        }
        gen_write_developer_file(path, file.str());
    }

    const CDB_CHIP_DB_ENTRY& m_chip;
    const BPM_BOUNDARY_PORT_MANAGER& m_ports;
    const COOKIE_SWITCHES m_switches;
    int m_num_partitions;
    std::vector<ZTL_MD5> m_placement;
    std::vector<ZTL_MD5> m_routing; ///< row by row
    bool m_router_makes_wires;
};

} // namespace

int ztk_on_tcl_generate_cookies(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    ZTK_TCL_COMPILE_READER compile(k_cookies_tag);
    CDB_CHIP_DB_ENTRY* chip = nullptr;
    if (ztk_tcl_get_chip_entry(interp, compile, &chip) != TCL_OK)
        return TCL_ERROR;
    const std::string file = args.get_one_arg_option(ZTK_ARG_FILE);
    if (file.empty())
        return TCL_ERROR;
    CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "ZTK_TCL could not get the netlist!");
    if (!chip->get_fit_successful())
        return TCL_OK;
    COOKIE_JAR jar(*chip, *compile.load_bpm(netlist));
    jar.bake();
    if (!jar.write(file)) {
        ktcl_error_msg(interp, "ERROR: Can't write the file \"%s\"", file.c_str());
        return TCL_ERROR;
    }
    return TCL_OK;
}
