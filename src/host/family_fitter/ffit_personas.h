// The host's share of partial reconfiguration: the persona files that carry one implementation of a partition from the
// revision that compiled it to those that take it. A design without reconfigurable partitions is left alone.
#pragma once

// Before the fit: each persona that a partition names as its input is extracted into the partitions' databases, and
// the partitions that it covers take their fitted netlists with placement and routing. False when a persona could not
// be taken; the user has been told which.
bool ffit_take_input_personas();

// From now on, each split of a fit into the partitions' databases writes the persona files of what the fit compiled:
// the static logic, unless it came from a persona, and each reconfigurable partition that did not.
void ffit_write_personas_after_each_split();
