// The I/O buffers that belong to a pad: the input buffers that its outputs feed and the output buffers that drive its
// inputs. Whatever is done to a pad's placement or routing is done to these too.
#pragma once

#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"

// Calls `visit` for each input buffer fed by the pad, then for each output buffer that drives it, in terminal order.
template <class VISIT>
void fitcc_for_each_pad_buffer(const CDB_ATOM_NODE* pad, VISIT&& visit)
{
    for (const CDB_ATOM_OTERM* output : pad->oterms())
        for (const CDB_ATOM_ITERM* fanout : output->fanouts()) {
            CDB_ATOM_NODE* fanout_node = fanout->get_my_node();
            INTERNAL_ASSERT(fanout_node);
            if (fanout_node->is_io_ibuf())
                visit(fanout_node);
        }
    for (const CDB_ATOM_ITERM* input : pad->iterms()) {
        if (!input->get_source())
            continue;
        CDB_ATOM_NODE* src_node = input->get_source()->get_my_node();
        INTERNAL_ASSERT(src_node);
        if (src_node->is_io_obuf())
            visit(src_node);
    }
}
