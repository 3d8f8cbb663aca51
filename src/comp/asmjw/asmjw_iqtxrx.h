// The inter-quad TX/RX clock lines of a transceiver column: the writers of the lines' source selects, which mark the
// segments that each clock uses in the family model's segment cache, of the lines' buffers, and of the older
// inter-quad clock buffers. The first two work by a strategy of the family.
#pragma once

#include "comp/asmjw/asmjw_pma.h"

#include <memory>

class CDB_RE_NODE;

// The strategies are bound to the database arch group and write its settings; the writers forward to them.
class ASMJW_IQTXRX_SEL_STRATEGY : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override = 0;

    // Follows the atom's clock output to the lines, marks the segments it uses and sets `set_bit` when it reaches one.
    virtual void select_iqtxrx_lines(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output_port_type,
                                     CDB_RE_TYPE dest_re_type, uint16_t port_index, bool* set_bit,
                                     uint32_t* result) = 0;

protected:
    // The clock-buffer node that the output reaches on the way to the lines; null when it reaches none.
    static const CDB_RE_NODE* destination_of(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output_port_type,
                                             CDB_RE_TYPE dest_re_type, uint16_t port_index);
    // Marks the segments of a first line node and of the line node that it drives in the quad of the atom.
    static void mark_line(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* first_line);
};

class ASMJW_IQTXRX_SEL_WJW_STRATEGY : public ASMJW_IQTXRX_SEL_STRATEGY {
public:
    explicit ASMJW_IQTXRX_SEL_WJW_STRATEGY(const ASMDB_ARCH_GROUP_BASE* arch_group);

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    void select_iqtxrx_lines(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output_port_type, CDB_RE_TYPE dest_re_type,
                             uint16_t port_index, bool* set_bit, uint32_t* result) override;
    virtual bool is_quad_selected(uint32_t gid) const;

protected:
    void resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                       ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;

private:
    uint32_t m_is_clxiv;
};

class ASMJW_IQTXRX_SEL_QUILLON_STRATEGY : public ASMJW_IQTXRX_SEL_STRATEGY {
public:
    using ASMJW_IQTXRX_SEL_STRATEGY::ASMJW_IQTXRX_SEL_STRATEGY;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    void select_iqtxrx_lines(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output_port_type, CDB_RE_TYPE dest_re_type,
                             uint16_t port_index, bool* set_bit, uint32_t* result) override;
};

// The source selects of the lines.
class ASMJW_IQTXRX_SEL : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_IQTXRX_SEL(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    std::unique_ptr<ASMJW_IQTXRX_SEL_STRATEGY> m_strategy;
};

class ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override = 0;

protected:
    // The line of the quads' buffers that the arch group's index stands for; an internal error outside the quad.
    static unsigned long checked_line(int32_t line);
};

class ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY : public ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY {
public:
    explicit ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY(const ASMDB_ARCH_GROUP_BASE* arch_group);

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    virtual bool is_quad_selected(uint32_t gid) const;

private:
    uint32_t m_is_clxiv;
};

class ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_QUILLON_STRATEGY : public ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY {
public:
    using ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY::ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY;

    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// The direction of the lines' buffers, quad by quad.
class ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    std::unique_ptr<ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY> m_strategy;
};

// The older inter-quad clock buffers: the device's setting for the row of each quad, or of each CMU in family 6.
class ASMJW_INTERQUAD_CLOCK_BUFFERS : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_INTERQUAD_CLOCK_BUFFERS(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    DEV_ELEMENT_ENUM m_quad_element;
};
