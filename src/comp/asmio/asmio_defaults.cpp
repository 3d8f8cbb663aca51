// The arch groups of a Halvern V I/O that always keep their defaults. They are taken, so that the driver does not miss
// a writer for them; nothing else refers to them, so they have no names.
#include "comp/asmio/asmio_factory.h"

namespace {

const ASMIO_WRITER_TABLE k_writers = {{"ASM_ARCH_GROUP", ASMIO_MIO,
                                       asmio_list_types({{2546, 2547},
                                                         {2559, 2559},
                                                         {2561, 2575},
                                                         {2583, 2586},
                                                         {2588, 2588},
                                                         {2590, 2592},
                                                         {2594, 2594},
                                                         {2601, 2604},
                                                         {2612, 2612},
                                                         {2615, 2615},
                                                         {2617, 2617},
                                                         {2627, 2627},
                                                         {2633, 2634},
                                                         {2774, 2776},
                                                         {2779, 2779}}),
                                       asmio_new<ASM_ARCH_GROUP>()}};

} // namespace
