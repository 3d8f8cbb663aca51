// The chip entry's netlist and routing, written in parts. A compile's chip database is tens of megabytes, nearly all
// of it the records of the atoms and of the routing's nodes and their fan-outs; once every atom has its position and
// every input of the routing its number, each run of those is written apart from the others. Threads of their own
// make the parts a few ahead of the file's thread, which takes them in their order, so that the file gets the bytes
// that one pass of one writer gives it. The makers only read the chip entry, which nothing changes while it is
// written.
#include "platform/base/parts_ahead.h"
#include "platform/netlist/cdb_archiver.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace {

// The sections of the file that are written in runs, in the file's order.
enum class CDB_SECTION { ATOM_RECORDS, ATOM_FANOUTS, ROUTING_NODES, ROUTING_FANOUTS };

// The atoms or nodes of a section from `first` up to `end`.
struct CDB_RUN {
    CDB_SECTION section;
    std::size_t first;
    std::size_t end;
};

// A run of a few thousand atoms or nodes is some hundred kilobytes, which the file takes as it lies; few runs are made
// ahead of the one written, so that they stay a small share of the netlist's memory.
constexpr std::size_t k_atoms_per_run = 8192;
constexpr std::size_t k_nodes_per_run = 32768;
constexpr int k_threads = 4;
constexpr int k_runs_ahead = 8;

void add_runs(std::vector<CDB_RUN>& runs, CDB_SECTION section, std::size_t count, std::size_t per_run)
{
    for (std::size_t first = 0; first < count; first += per_run)
        runs.push_back({section, first, std::min(count, first + per_run)});
}

// The room of the parts written, which the next parts take rather than each taking fresh memory of its own.
class PART_ROOM {
public:
    std::unique_ptr<PDB_SEGMENT_WRITER> take()
    {
        const std::lock_guard lock(m_mutex);
        if (m_idle.empty())
            return std::make_unique<PDB_SEGMENT_WRITER>();
        std::unique_ptr<PDB_SEGMENT_WRITER> part = std::move(m_idle.back());
        m_idle.pop_back();
        part->clear();
        return part;
    }

    void give_back(std::unique_ptr<PDB_SEGMENT_WRITER> part)
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(part));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<PDB_SEGMENT_WRITER>> m_idle;
};

} // namespace

void CDB_ARCHIVER::write_in_parts(PDB_SEGMENT_WRITER& out, const CDB_CHIP_DB_ENTRY& chip)
{
    std::vector<CDB_ATOM_NODE*> listed;
    if (const CDB_ATOM_NETLIST* netlist = chip.m_atom_netlist.get()) {
        listed.assign(netlist->begin(), netlist->end());
        write_atoms_head(out, *netlist, std::span<CDB_ATOM_NODE* const>(listed));
    }
    const std::span<CDB_ATOM_NODE* const> atoms(listed);
    const CDB_RE_NETLIST& routing = *chip.m_re_netlist;
    std::vector<CDB_RUN> runs;
    add_runs(runs, CDB_SECTION::ATOM_RECORDS, atoms.size(), k_atoms_per_run);
    add_runs(runs, CDB_SECTION::ATOM_FANOUTS, atoms.size(), k_atoms_per_run);
    const std::size_t atom_runs = runs.size();
    add_runs(runs, CDB_SECTION::ROUTING_NODES, routing.nodes().size(), k_nodes_per_run);
    add_runs(runs, CDB_SECTION::ROUTING_FANOUTS, routing.nodes().size(), k_nodes_per_run);

    const CDB_RE_INPUT_NUMBERING numbering(routing);
    PART_ROOM room;
    const auto make = [&](int number) {
        const CDB_RUN& run = runs[static_cast<std::size_t>(number)];
        std::unique_ptr<PDB_SEGMENT_WRITER> part = room.take();
        switch (run.section) {
        case CDB_SECTION::ATOM_RECORDS: write_atom_records(*part, atoms.subspan(run.first, run.end - run.first)); break;
        case CDB_SECTION::ATOM_FANOUTS: write_atom_fanouts(*part, atoms.subspan(run.first, run.end - run.first)); break;
        case CDB_SECTION::ROUTING_NODES: write_routing_nodes(*part, routing, run.first, run.end); break;
        case CDB_SECTION::ROUTING_FANOUTS: write_routing_fanouts(*part, routing, numbering, run.first, run.end); break;
        }
        return part;
    };
    const int count = static_cast<int>(runs.size());
    GEN_PARTS_AHEAD<std::unique_ptr<PDB_SEGMENT_WRITER>> parts(count, count > 1 ? k_threads : 0, k_runs_ahead, make);
    int taken = 0;
    const auto take_up_to = [&](std::size_t end) {
        for (; static_cast<std::size_t>(taken) < end; ++taken) {
            std::unique_ptr<PDB_SEGMENT_WRITER> part = parts.take(taken);
            out.save_made(*part);
            room.give_back(std::move(part));
        }
    };
    take_up_to(atom_runs);
    write_count(out, routing);
    take_up_to(runs.size());
}
