// What the writers of the Obrel V and Pendrow V I/O registers share.
#pragma once

#include "comp/asmio/asmio_factory.h"

// CGA_ENUM_A_RB_FIFO_MODE of the read FIFO.
enum CDB_A_RB_FIFO_MODE_ENUM : int {
    CDB_A_RB_FIFO_MODE_DESERIALIZER_MODE = 3,
};
