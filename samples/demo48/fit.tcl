# Fits the sample step by step: palvor_sh -t fit.tcl, in this folder, once palvor_map has run.
package require ::palvor::fitter

project_open demo48
create_fitter_netlist
fit_place_periphery
set failed [catch fit_core_place_and_route reason]
# A fit that failed is committed too, for its report.
commit_fitter_netlist
delete_fitter_netlist
project_close

if {$failed} {
    error $reason
}
