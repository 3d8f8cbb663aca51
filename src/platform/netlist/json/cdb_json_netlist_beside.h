// The text of a large netlist parsed on a thread of its own, a few runs of atoms ahead of the reader, which builds them
// on the calling thread: the parse is nearly half of a large netlist's read, and the calling thread then builds the
// atoms while the next are parsed. The ports of each atom's inputs are staged on the parser's thread as the reader
// stages them, so that their names and bits are copied once, and the reader reads each atom with its staged inputs,
// in the order of the text. The read ends with the same fault as from a parse on the reader's thread: one of the text
// before one of an atom, as the parser tells them.
//
// A part of the netlist's reader, whose one source file, cdb_json_netlist.cpp, alone includes this: the reader's
// helpers and members keep the internal linkage of one file, so that the optimiser inlines them as it would there.
#pragma once

#include "platform/netlist/json/cdb_json_netlist_reader.h"
#include "platform/netlist/json/cdb_json_reader.h"
#include "platform/netlist/json/cdb_json_staged_inputs.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A text of fewer bytes than CDB_JSON_BYTES_PARSED_BESIDE, about four thousand atoms of look-up tables and registers,
// is parsed on the reader's own thread, sooner than a thread would start.
// A run is handed to the reader as a whole, so that the threads meet once for some hundred atoms; only a few runs are
// parsed ahead of the one being read, and their room is reused.
constexpr std::size_t k_atoms_per_run = 256;
constexpr std::size_t k_runs_ahead = 4;

// What the parser gave the reader for a run of atoms, in their order: each atom with its staged inputs.
struct PARSED_RUN {
    void clear() { atom_count = 0; }

    // The first `atom_count` of each; the others keep their room.
    std::array<CDB_JSON_ATOM, k_atoms_per_run> atoms;
    std::array<STAGED_INPUTS, k_atoms_per_run> inputs;
    std::size_t atom_count = 0;
    bool is_last = false;
    std::exception_ptr parse_failure; // of the last run: what ended the parse, if anything did
};

// The runs between the two threads: those parsed, in their order, and those free to be parsed into.
class PARSED_RUNS {
public:
    // Thrown to the parser when the reader has stopped, so that its thread ends.
    struct STOPPED {};

    PARSED_RUNS()
    {
        for (PARSED_RUN& run : m_runs)
            m_free.push_back(&run);
    }

    // On the parser's thread.
    PARSED_RUN& take_free()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_is_stopped || !m_free.empty(); });
        if (m_is_stopped)
            throw STOPPED{};
        PARSED_RUN* run = m_free.back();
        m_free.pop_back();
        run->clear();
        return *run;
    }
    void hand_over(PARSED_RUN& run)
    {
        const std::lock_guard lock(m_mutex);
        m_parsed.push_back(&run);
        m_changed.notify_all();
    }

    // On the reader's thread.
    PARSED_RUN& take_parsed()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_parsed.empty(); });
        PARSED_RUN* run = m_parsed.front();
        m_parsed.pop_front();
        return *run;
    }
    void give_back(PARSED_RUN& run)
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(&run);
        m_changed.notify_all();
    }
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_is_stopped = true;
        m_changed.notify_all();
    }

private:
    std::array<PARSED_RUN, k_runs_ahead> m_runs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<PARSED_RUN*> m_free;
    std::deque<PARSED_RUN*> m_parsed;
    bool m_is_stopped = false;
};

// The reader that the parser's thread calls: it stages the inputs of the atom being parsed in the run in hand, which
// goes to the reader's thread once it holds its share of atoms. Whether a port's name is new is answered here, as the
// parser needs it at once.
class PARSED_AHEAD final : public CDB_JSON_ATOM_READER {
public:
    explicit PARSED_AHEAD(PARSED_RUNS& runs) : m_runs(runs), m_run(&runs.take_free()) {}

    void begin_inputs() override { staged().begin(); }
    bool begin_input_port(std::string_view name) override { return staged().begin_port(name); }
    void add_input_text(std::string_view text) override { staged().add_text(text); }
    void add_input_value(const CDB_JSON& value) override { staged().add_value(value); }
    // The parser fills the run's next record, and is done with it once it hands it back here.
    CDB_JSON_ATOM& record_for_next_atom() override
    {
        staged().forget();
        return m_run->atoms[m_run->atom_count];
    }
    void read_atom(const CDB_JSON_ATOM&) override
    {
        if (++m_run->atom_count == k_atoms_per_run) {
            m_runs.hand_over(*m_run);
            m_run = &m_runs.take_free();
        }
    }

    // The run in hand is the last, with what ended the parse.
    void finish(std::exception_ptr failure)
    {
        m_run->is_last = true;
        m_run->parse_failure = std::move(failure);
        m_runs.hand_over(*m_run);
    }

private:
    // Of the atom being parsed, which the run's next record holds.
    STAGED_INPUTS& staged() { return m_run->inputs[m_run->atom_count]; }

    PARSED_RUNS& m_runs;
    PARSED_RUN* m_run;
};

// Reads the atoms that the parser gave for a run, and answers whether it was the last. The first fault of an atom ends
// the reading of atoms, as it ends a parse on the reader's thread.
bool read_parsed_run(PARSED_RUN& run, NETLIST_READER& reader, std::optional<CDB_JSON_FAULT>& atom_fault)
{
    for (std::size_t atom = 0; atom < run.atom_count && !atom_fault; ++atom) {
        try {
            reader.read_staged_atom(run.atoms[atom], run.inputs[atom]);
        } catch (const CDB_JSON_FAULT& fault) {
            atom_fault = fault;
        }
    }
    return run.is_last;
}

// Parses the text on a thread of its own and makes the reader's calls on this one; throws what the parse would have.
// Where no thread can start, the text is parsed here.
template <class TEXT>
void parse_atoms_beside(TEXT& text, NETLIST_READER& reader)
{
    // The runs' records are too large together for a thread's stack.
    const auto runs_in_memory = std::make_unique<PARSED_RUNS>();
    PARSED_RUNS& runs = *runs_in_memory;
    std::thread parser;
    try {
        parser = std::thread([&] {
            PARSED_AHEAD ahead(runs);
            try {
                cdb_json_parse_atoms(text, ahead);
                ahead.finish(nullptr);
            } catch (const PARSED_RUNS::STOPPED&) {
            } catch (...) {
                ahead.finish(std::current_exception());
            }
        });
    } catch (const std::system_error&) {
        cdb_json_parse_atoms(text, reader);
        return;
    }
    // A fault of the reader's own, such as an internal error, stops the parser before it goes on.
    struct JOINED {
        ~JOINED()
        {
            runs.stop();
            parser.join();
        }
        PARSED_RUNS& runs;
        std::thread& parser;
    } joined{runs, parser};

    std::optional<CDB_JSON_FAULT> atom_fault;
    for (bool is_last = false; !is_last;) {
        PARSED_RUN& run = runs.take_parsed();
        is_last = read_parsed_run(run, reader, atom_fault);
        if (run.parse_failure)
            std::rethrow_exception(run.parse_failure);
        runs.give_back(run);
    }
    if (atom_fault)
        throw *atom_fault;
}

} // namespace
