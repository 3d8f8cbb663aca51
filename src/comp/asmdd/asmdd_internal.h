// What the parts of the plug-in share beyond its exported header.
#pragma once

#include "comp/h/asmdd_export.h"

// The PCS index of transceiver channel `gid`, whose PMA triplet is `container_gid` and which is channel `channel` of
// its side: the triplets of the right side come after all those of the left.
uint32_t asmdd_pcs_index_of_channel(uint32_t gid, uint32_t container_gid, uint32_t channel);
// The channels of the PMA triplets named "PMA_L...", three each.
uint32_t asmdd_left_pma_channels();
