#include "platform/base/tracked_alloc.h"

namespace {

// Registered first and released last of the plug-in's objects.
const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

} // namespace
