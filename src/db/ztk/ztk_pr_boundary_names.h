// The names of the atoms that the fitter puts at the input ports of reconfigurable and CVP partitions.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

class BPM_BOUNDARY_PORT_MANAGER;

// The ports that a signal takes into reconfigurable or CVP partitions all bear the signal's name. Where it enters
// several of them, a wire or gate named below the port's name alone would stand for all of them, and only the first
// partition would get its own.
class ZTK_PR_BOUNDARY_NAMES {
public:
    ZTK_PR_BOUNDARY_NAMES(const BPM_BOUNDARY_PORT_MANAGER& ports, std::function<bool(int partition)> is_reconfigured);

    // What follows "<port name>~" in the name of the port's atom of that kind ("PR_IPORT", ...): the kind, or, where
    // the port's name is that of an input port of another reconfigurable partition too, "<instance>~<kind>", the
    // instance being the path of the port's partition with '|' and ':' written '~'.
    std::string suffix_of(int port, std::string_view kind) const;
    // The same with the partition's instance always in it.
    static std::string partition_suffix_of(const BPM_BOUNDARY_PORT_MANAGER& ports, int port, std::string_view kind);

private:
    const BPM_BOUNDARY_PORT_MANAGER& m_ports;
    std::set<std::uint32_t> m_shared_names; // of input ports of more than one reconfigurable partition
};
