# Shows the state of the periphery placer at one of its Tcl hooks.

proc fpp_show_placement {} {
    foreach {cell location} [fpp_get_cells] {
        puts [format "%-40s %s" $cell [expr {$location eq "" ? "unplaced" : $location}]]
    }
}
