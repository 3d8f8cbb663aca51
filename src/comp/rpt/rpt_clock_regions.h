// The clock regions of the current device, and how many of them a design's global signals reach.
// A die without device graphs has no regions.
#pragma once

#include "platform/device/ddkn_regions.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/netlist/cdb_types.h"

class RPT_LOAD_LISTS;

int rpt_count_dkn_clock_regions(DDKN_CLOCK_REGION_INFO::REGION_TYPES kind);
// Counted from 1; 0 for an atom in no quadrant.
int rpt_get_dkn_clock_quadrant_of_atom(const CDB_ATOM_NODE* atom);
// Counted from 0; a place in no region counts as the first.
int rpt_find_dkn_clock_region(int x, int y);
int rpt_get_dkn_fclk_octant_of_atom(const CDB_ATOM_NODE* atom);
int rpt_get_dkn_pclk_region_of_atom(const CDB_ATOM_NODE* atom);

// The fast clock lines of all octants together.
int rpt_count_dkn_fclk_elements();
// The clock buffers of that subtype; the device's count of `fallback` while its placement data are not loaded.
int rpt_count_die_elements_with_location_value(DEV_PHYS_IMPL_ENUM subtype, DEV_ELEMENT_ENUM fallback);

// Each output counts every region that it reaches once.
struct RPT_CLOCK_REGION_USAGE {
    int global_outputs = 0;
    int quadrants = 0;
    int octants = 0;
    int large_periphery_outputs = 0;
    int pclk_regions = 0;
};

// Adds the atom's outputs. With `no_placement`, every destination counts as lying in the first region.
void rpt_count_clock_region_usage(const CDB_ATOM_NODE* atom, RPT_CLOCK_REGION_USAGE& usage, bool no_placement,
                                  const RPT_LOAD_LISTS& lists);
