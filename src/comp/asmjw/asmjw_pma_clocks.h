// The writers of where a transceiver takes a clock from: the serializer's clock, the clock buffers onto the PCLK
// network, and the clocks that the channels take from a general-purpose PLL.
#pragma once

#include "comp/asmjw/asmjw_pma.h"

class CDB_RE_OBJECT;

// The clock of a transmitter PMA's serializer: which of its clock-input sets is used, and where the clock divider that
// feeds it lies.
class ASMJW_PMA_SERIALIZER_CLK_SEL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
    int32_t clock_source(const CDB_ATOM_NODE* tx_pma_atom) const;
};

// The clock buffer that takes a PCS, PMA or clock-divider clock onto the PCLK network, when the routing uses it.
class ASMJW_PMA_ENABLE_PCLK_CLKBUF : public ASMJW_ATOM_VALUE_WRITER {
public:
    explicit ASMJW_PMA_ENABLE_PCLK_CLKBUF(const ASMDB_ARCH_GROUP_BASE* arch_group);

    virtual bool find_pclk_clkbuf(const CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual void check_pclk_clkbuf(const CDB_RE_OBJECT* fanout_iterm) const;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;

    bool m_check_clkbuf_inputs;
    bool m_select_by_quad_type;
};

// The clocks that the receiver and transmitter channels take from a general-purpose PLL.
class ASMJW_ICDR_PLL_CLOCK_SELECT : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_ICDR_PLL_CLOCK_SELECT(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    struct CHANNEL;
    void receiver(const CHANNEL& channel, ASMDB_SETTING_STREAMS& streams) const;
    void transmitter(const CHANNEL& channel, ASMDB_SETTING_STREAMS& streams) const;
    void check_counter(const CDB_ATOM_NODE* pll, uint16_t output_port_index, int set) const;
    bool is_far(const CDB_ATOM_NODE* pll, const CDB_ATOM_NODE* atom) const;

    uint32_t m_debug_msgs;
    uint32_t m_allow_bad_pll;
    uint32_t m_force_all_tx_clocks;
};
