# Compiles what the two fitter flows share into one of them, under its own module tag.
function(palvor_add_fit_common target)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/comp/fit_common/*.cpp)
    target_sources(${target} PRIVATE ${sources})
endfunction()
