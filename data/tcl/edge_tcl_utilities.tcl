# Helpers for the Tcl hooks of the periphery placer.

# The cell's location; empty while it has none.
proc fpp_get_location {cell} {
    return [dict get [fpp_get_cells] $cell]
}

proc fpp_get_unplaced_cells {} {
    return [dict keys [dict filter [fpp_get_cells] value ""]]
}
