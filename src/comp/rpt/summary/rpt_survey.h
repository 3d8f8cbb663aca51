// The counts behind the resource usage summary: what the design uses, and what the device offers.
#pragma once

#include "comp/rpt/rpt_clock_regions.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_pad_data.h"
#include "platform/toolbox/rutil_ram_estimator.h"

#include <future>
#include <optional>
#include <set>

class DEV_DEVICE;

// One pass over the atoms, and one over the loads of their outputs beside it.
class RPT_SURVEY {
public:
    explicit RPT_SURVEY(const RPT_COLLECTOR& collector);

    // Counted in the walk over the loads; the first call waits for it. The fan-out survey is the collector's, which
    // keeps what the walk counted unless it has one already.
    const RPT_FANOUT_SURVEY& fanouts() const;
    const RPT_CLOCK_REGION_USAGE& clock_regions() const;

    int atom_count = 0;
    int register_count = 0;
    int io_register_count = 0;
    int clock_pins_used = 0; // a differential pair is one
    int dedicated_inputs_used = 0;
    // The family whose summary counts the logic cells in carry chains; the survey counts none of another's.
    static constexpr DEV_FAMILY_ENUM k_carry_chain_family = DEV_FAMILY_DASKIN;
    int carry_chain_cells = 0;
    int virtual_pins = 0;
    int user_inserted_atoms = 0;
    bool any_multiplier_bit = false; // some atom could be in multiplier mode
    int multiplier_mode_cells = 0;
    int mcell_pterms = 0;
    int turbo_mcells = 0;
    int lending_mcells = 0; // those that feed a parallel expander
    int unvm_atoms = 0;

private:
    // What the walk over the loads counts.
    struct LOADS {
        std::optional<RPT_FANOUT_SURVEY> fanouts; // unless the collector had one when the walk began
        RPT_CLOCK_REGION_USAGE clock_regions;
        RPT_LOAD_LISTS lists; // of the outputs that have many loads, which the collector keeps
    };

    static LOADS walk_loads(const CDB_ATOM_NETLIST& netlist, const RPT_LOAD_KINDS& kinds, bool counts_fanouts,
                            bool no_placement);
    const LOADS& loads() const;

    void count_pin(const CDB_ATOM_NODE* atom, const DEV_DEVICE* device, DEV_FAMILY_ENUM internal_family);
    void count_product_terms(const CDB_ATOM_NODE* atom);

    std::set<int> m_counted_clock_pads;
    const RPT_COLLECTOR& m_collector;
    // A large design's loads lie all over the memory, and the walk waits on them, while the pass over the atoms and
    // the summary's rows of logic and pins have more to count. The walk reads the netlist, the kinds of loads and the
    // device's placement data, which the summary loads before, and gathers lists of its own. Waited for when the
    // survey is destroyed.
    mutable std::future<LOADS> m_walk;
    mutable std::optional<LOADS> m_loads; // once the walk is taken
};

int rpt_count_atom_registers(const CDB_ATOM_NODE* atom);
bool rpt_is_carry_chain_atom(const CDB_ATOM_NODE* atom);
// The atom is a placed pin, and its pad has the property.
bool rpt_pin_pad_has_bool(const CDB_ATOM_NODE* atom, const DEV_DEVICE* device, DEV_PAD_BOOL_DATA_ENUM datum);

// `kind` is DEV_PAD_BOOL_IS_CLOCK_PAD or DEV_PAD_BOOL_IS_DEDICATED_INPUT.
int rpt_count_available_pads(const DEV_DEVICE* device, DEV_PAD_BOOL_DATA_ENUM kind, bool count_both_halves);
int rpt_estimate_io_registers_available(const DEV_DEVICE* device, DEV_FAMILY_ENUM internal_family);

struct RPT_LVDS_CHANNELS {
    int receivers = 0;
    int transmitters = 0;
};
RPT_LVDS_CHANNELS rpt_count_lvds_channels_available(const DEV_DEVICE* device);

int rpt_compute_block_memory_bits(const CUT_RAM_BLOCK_COUNTS& blocks, int embedded_blocks,
                                  const DEV_BASIC_INFO* basic_info);
int rpt_get_esb_bits(const DEV_BASIC_INFO* basic_info);
int rpt_get_esb_macrocells(const DEV_BASIC_INFO* basic_info);
int rpt_get_unvm_blocks(const DEV_BASIC_INFO* basic_info);
