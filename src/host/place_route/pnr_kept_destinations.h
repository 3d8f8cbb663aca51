// The inputs that the destination steps of kept routes name, found by the names of their atoms and ports, and the
// outputs that the nets name. A large set of routes has them found on a thread of its own a run of nets ahead of the
// keeping, which reads them as it comes to each net and finds any that are not there yet itself; so is what a question
// of each net that reads nothing that the keeping changes answers.
#pragma once

#include "host/place_route/pnr_kept_names.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace pnr_kept_names {

// The entry of the atom that a destination names, null where the name is no atom's, and its input of the port and
// bit named, null where it has none.
struct NAMED_INPUT {
    NAME_TABLE::NAMED* sink = nullptr;
    const CDB_ATOM_ITERM* input = nullptr;
};

// The table is only read.
NAMED_INPUT find_named_input(NAME_TABLE& names, const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& destination);

class DESTINATIONS_AHEAD {
public:
    using SIGNAL = RCF_INTERFACE_SIGNAL_CONSTRAINT;
    using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
    using QUESTION = std::function<bool(const SIGNAL&)>;

    // Below so many nets the destinations are found as they are kept: a thread would start later than it ends.
    static constexpr std::size_t k_least_nets_found_ahead = 8'192;

    // For the nets in their order. The names and the signals must last as long as this, and neither the table nor any
    // atom, input or name of the design may change while the finding runs. Fewer nets than `least_nets` have none
    // found ahead. The question, where there is one, is asked of each net as well, and what it reads must not change
    // while the finding runs either.
    DESTINATIONS_AHEAD(NAME_TABLE& names, std::span<const SIGNAL* const> signals,
                       std::size_t least_nets = k_least_nets_found_ahead, QUESTION question = {});

    // Runs `keep` while the destinations are found beside it; `keep` asks for them with start_net() and take().
    void keep_beside(const std::function<void()>& keep);
    // Of the net numbered `net` among the signals, whose destinations are asked for next; the nets come in order.
    void start_net(std::size_t net);
    // The entry of the name of the net at hand, found ahead where it was, and otherwise now.
    NAME_TABLE::NAMED* take_source(const SIGNAL& signal);
    // What the question answers of the net at hand, asked ahead where it was, and otherwise now.
    bool answer(const SIGNAL& signal);
    // What the step names, found ahead where it was, and otherwise now. The steps of the net come in order.
    NAMED_INPUT take(const STEP& step);

    // What one destination step names.
    struct FOUND {
        const STEP* step;
        NAMED_INPUT named;
    };
    // Of a net: the entry of its name and what its destination steps name, in their order.
    struct FOUND_NET {
        NAME_TABLE::NAMED* source;
        std::span<const FOUND> destinations;
    };
    // For the keeping, which may look ahead of the net at hand: what was found of the net numbered `net`, where the
    // finding has made its run known, and nothing otherwise. It holds until the keeping starts a net of a later run.
    std::optional<FOUND_NET> found_ahead(std::size_t net) const;

private:
    // The destinations of so many nets, in the order of the nets and of their steps, and where each net's begin; and
    // by net, its name's entry and the question's answer.
    struct RUN {
        std::vector<std::uint32_t> first_of_net;
        std::vector<FOUND> found;
        std::vector<NAME_TABLE::NAMED*> sources;
        std::vector<bool> answers;
    };

    void find_runs();
    void find_run(std::size_t run);

    NAME_TABLE& m_names;
    std::span<const SIGNAL* const> m_signals;
    std::size_t m_least_nets;
    QUESTION m_question;
    std::vector<RUN> m_runs;
    // How many runs are found, which the finding makes known once a run is whole, and whether the keeping has ended.
    std::atomic<std::size_t> m_runs_found{0};
    std::atomic<bool> m_is_kept{false};
    // Of the keeping: the run at hand, which it leaves once it has passed, and what it has not taken of the net at
    // hand.
    std::size_t m_run_at_hand = 0;
    std::size_t m_net_at_hand = 0;
    const RUN* m_found_at_hand = nullptr; // that of the net at hand, where it was found ahead
    const FOUND* m_next = nullptr;
    const FOUND* m_end = nullptr;
};

} // namespace pnr_kept_names
