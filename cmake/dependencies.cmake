# The Debian packages that scripts/setup installs, as link targets.

find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)           # fmt::fmt
find_package(nlohmann_json REQUIRED) # nlohmann_json::nlohmann_json
find_package(cereal REQUIRED)        # cereal::cereal
find_package(ZLIB REQUIRED)          # ZLIB::ZLIB
find_package(LibArchive REQUIRED)    # LibArchive::LibArchive
find_package(CLI11 REQUIRED)         # CLI11::CLI11
find_package(GTest REQUIRED)         # GTest::gtest, GTest::gmock
find_package(benchmark REQUIRED)     # benchmark::benchmark
pkg_check_modules(TCL REQUIRED IMPORTED_TARGET GLOBAL tcl8.6) # PkgConfig::TCL
pkg_check_modules(MD REQUIRED IMPORTED_TARGET GLOBAL libmd)   # PkgConfig::MD
