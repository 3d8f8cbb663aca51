# How a folder declares what it builds. Sources are every .cpp file in and below the folder.
#
#   palvor_library(reportgen TAG RPT LINKS palvor_frame db_ztk [PRIVATE_LINKS ...] [TEST_LINKS ...] [BINDS ...])
#       A shared library. TAG is the module tag of its internal errors and debug lines. BINDS names the libraries
#       that it loads by name, which are built along with its tests. If tests/<name>/ has sources, they become the
#       executable <name>_tests, linked with the library, TEST_LINKS and the test support.
#   palvor_executable(palvor_fit TAG FIT LINKS ... [TEST_LINKS ...] [BINDS ...])
#       A program, with tests as above: the library palvor_fit_tool, and the program that loads it.
#   palvor_tests(flows [LINKS ...] [NEEDS ...])
#       The tests of tests/<name>/ alone. NEEDS names targets that must be built before they run.
#   palvor_benchmark(bsglib_bench LINKS ...)
#       A Google Benchmark program, built but not run by CI.

include(GoogleTest)

function(_palvor_precompiled_header name)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp CONTENT "")
    add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE fmt::fmt)
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

set(_palvor_standard_headers
    <algorithm> <array> <bitset> <cmath> <cstdint> <cstdio> <cstring> <deque> <filesystem> <fstream> <functional>
    <limits> <list> <map> <memory> <numeric> <optional> <set> <span> <sstream> <string> <string_view> <tuple>
    <unordered_map> <unordered_set> <utility> <variant> <vector> <fmt/format.h>)
_palvor_precompiled_header(palvor_pch ${_palvor_standard_headers})
_palvor_precompiled_header(palvor_test_pch ${_palvor_standard_headers} <gtest/gtest.h> <gmock/gmock.h>)
target_link_libraries(palvor_test_pch PRIVATE GTest::gmock)
target_compile_options(palvor_test_pch PRIVATE -O0)

function(_palvor_target name tag folder pch)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    target_sources(${name} PRIVATE ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${name} PRIVATE PALVOR_MODULE_TAG="${tag}")
    target_link_libraries(${name} PRIVATE fmt::fmt)
    target_precompile_headers(${name} REUSE_FROM ${pch})
endfunction()

# Test code is never optimised: that halves the time of a release build and hides nothing in the libraries.
function(palvor_test_code name folder)
    _palvor_target(${name} TEST ${folder} palvor_test_pch)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE -O0)
    target_link_libraries(${name} PRIVATE GTest::gmock)
endfunction()

function(palvor_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;NEEDS")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests)
    palvor_test_code(${name}_tests ${PROJECT_SOURCE_DIR}/tests/${name})
    target_link_libraries(${name}_tests PRIVATE palvor_test_support ${arg_LINKS})
    if(arg_NEEDS)
        add_dependencies(${name}_tests ${arg_NEEDS})
    endif()
    # CTest starts one process for each test: the system has singletons and switches that are read once.
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         TEST_PREFIX ${name}. PROPERTIES LABELS ${name})
endfunction()

function(palvor_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TAG" "LINKS;PRIVATE_LINKS;TEST_LINKS;BINDS")
    add_library(${name} SHARED)
    _palvor_target(${name} ${arg_TAG} ${CMAKE_CURRENT_SOURCE_DIR} palvor_pch)
    target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS})
    # A library calls its own functions directly rather than through the loader's table, which would resolve each by
    # name across every library that a tool loads, on its first call: a small design's run spends more on that than on
    # most of its work. Data, and so each singleton, stays one for the whole process.
    target_link_options(${name} PRIVATE LINKER:--no-undefined LINKER:-Bsymbolic-functions)
    palvor_tests(${name} LINKS ${name} ${arg_TEST_LINKS} NEEDS ${arg_BINDS})
endfunction()

# A program's code is the library <name>_tool, whose `palvor_tool_main` (host/tool_main.h) the program, the launcher
# alone, loads and calls: the launcher starts again with its heap on huge pages before it has loaded anything but the C
# library.
function(palvor_executable name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TAG" "LINKS;TEST_LINKS;BINDS")
    add_library(${name}_tool SHARED)
    _palvor_target(${name}_tool ${arg_TAG} ${CMAKE_CURRENT_SOURCE_DIR} palvor_pch)
    target_link_libraries(${name}_tool PRIVATE ${arg_LINKS})
    target_link_options(${name}_tool PRIVATE LINKER:--no-undefined LINKER:-Bsymbolic-functions)

    add_executable(${name} ${PROJECT_SOURCE_DIR}/src/host/launcher/palvor_launcher.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${name} PRIVATE PALVOR_TOOL_LIBRARY="lib${name}_tool.so")
    # The launcher needs the C library alone, which links the standard C++ library only if something uses it.
    target_link_options(${name} PRIVATE LINKER:--as-needed)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "\$ORIGIN/../lib")
    add_dependencies(${name} ${name}_tool ${arg_BINDS})
    palvor_tests(${name} LINKS ${arg_TEST_LINKS} NEEDS ${name})
endfunction()

function(palvor_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
    add_executable(${name})
    _palvor_target(${name} BENCH ${CMAKE_CURRENT_SOURCE_DIR} palvor_pch)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${arg_LINKS})
endfunction()
