// Moves the I/O options of the ports inside an exported partition to the ports where the signals leave it.
#pragma once

#include <memory>

class CDB_ATOM_NETLIST;
class ZTK_ATOM_TO_PID_MAPPER;
class ZTK_IO_OPTION_MOVER_IMPL;

class ZTK_IO_OPTION_MOVER {
public:
    enum MODE : int {
        DUPLICATE = 0, ///< the option stays on the inner port as well
        ADOPT = 1,
    };
    static constexpr bool SILENT_MODE = true;

    /// The ports of the partitions below `partition_id` (of every partition but the root, for 0) are the inner ones.
    ZTK_IO_OPTION_MOVER(CDB_ATOM_NETLIST* netlist, const ZTK_ATOM_TO_PID_MAPPER& mapper, int partition_id);
    ~ZTK_IO_OPTION_MOVER();
    ZTK_IO_OPTION_MOVER(const ZTK_IO_OPTION_MOVER&) = delete;
    ZTK_IO_OPTION_MOVER& operator=(const ZTK_IO_OPTION_MOVER&) = delete;

    /// Options that cannot be moved stay where they are, with a warning; the answer is true all the same.
    bool work(bool silent, MODE mode);

private:
    std::unique_ptr<ZTK_IO_OPTION_MOVER_IMPL> m_impl;
};
