# The package index, lib/pkgIndex.tcl, through which palvor_sh and a stock tclsh find the system's Tcl packages.
#
#   palvor_tcl_package(::palvor::fitter 1.0 fitflow Fitter)
#       Enters a package: its name, its version, its library's target and the prefix of its entry point (Fitter_Init).

function(palvor_tcl_package name version target prefix)
    set_property(GLOBAL APPEND_STRING PROPERTY PALVOR_TCL_PACKAGES "\
package ifneeded ${name} ${version} \"package require ::palvor::tcl_glue
    [list ::palvor::load_package [file join $dir $<TARGET_FILE_NAME:${target}>] ${prefix}]\"\n")
endfunction()

function(_palvor_write_package_index)
    get_property(packages GLOBAL PROPERTY PALVOR_TCL_PACKAGES)
    file(GENERATE OUTPUT ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/pkgIndex.tcl CONTENT "\
# Written by the build.
package ifneeded ::palvor::tcl_glue 1.0 [list load [file join $dir $<TARGET_FILE_NAME:palvor_tcl>] Ktcl]
${packages}")
endfunction()

cmake_language(DEFER CALL _palvor_write_package_index)
