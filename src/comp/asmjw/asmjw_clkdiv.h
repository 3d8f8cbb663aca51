// The setting writers of the clock path of a transceiver quad: the clock dividers' values and selects, the use of the
// reference-clock divider and of the LC block, and the clock multiplexers that carry a divider's clock to other quads.
#pragma once

#include "comp/asmjw/asmjw_pma.h"

#include <vector>

class ASMJW_USE_REFCLK_DIVIDER : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

class ASMJW_USE_LC : public ASMJW_USE_FLAG {
public:
    explicit ASMJW_USE_LC(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

class ASMJW_USE_LC_PLL : public ASMJW_USE_FLAG {
public:
    explicit ASMJW_USE_LC_PLL(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

class ASMJW_USE_LC_CLKDIV_CLKGENBUF : public ASMJW_USE_FLAG {
public:
    explicit ASMJW_USE_LC_CLKDIV_CLKGENBUF(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

// The pre-divider and the divider of a clock divider.
class ASMJW_CLKDIV_CGA_UINT : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The reference clock's post-divider of a clock divider whose clock is used.
class ASMJW_CLKDIV_CGA_BOOL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The reference-clock input of a central or LC clock divider.
class ASMJW_CLKDIV_REFCLKIN_SEL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
    int32_t reference_input(const CDB_ATOM_NODE* clkdiv_atom) const;
};

// The input clock of a clock divider: a CMU's choice, or the central PLL that drives it.
class ASMJW_CLKDIV_INCLK_SEL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The dynamic divider of a clock divider or PLL, with the rate switch that it needs.
class ASMJW_ENABLE_DYNAMIC_DIVIDER : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// Whether the LC clock divider's rate switch comes from a quad above the LC block.
class ASMJW_USE_LC_CLKDIV_PCIE_DRIVE_SELECT : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The chain of clock multiplexers between the quads and LC blocks of a column: the table of the blocks at its
// positions, and the positions that a clock divider's output passes on the way to the quads that it clocks.
class ASMJW_CLKMUX_CHAIN : public ASMJW_ARCH_GROUP {
public:
    ASMJW_CLKMUX_CHAIN(const ASMDB_ARCH_GROUP_BASE* arch_group, const char* unknown_family_text);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    enum class DIRECTION : uint8_t { UP, DOWN };
    // The outputs that the class follows, and the direction whose positions it writes, if only one.
    struct FOLLOWED {
        std::vector<DB_OUTPUT_PORT_TYPE> ports;
        std::optional<DIRECTION> direction;
    };
    virtual FOLLOWED followed() const = 0;
    // The value at a position of a run: its first position or a further one.
    virtual uint32_t value_at(bool first, bool central_source) const = 0;

private:
    void build_table(const char* unknown_family_text);
    uint32_t index_at(int32_t position, bool same_side) const;

    std::vector<uint32_t> m_mux_table; // by position; the illegal global id where no block stands
    int32_t m_first_side_x = -1;
    uint32_t m_lc_count = 0;
    ASMDB_ARCH_GROUP_BLOCK_TYPE m_mux_block_type = BLOCK_NO_TYPE;
};

// The use of each multiplexer of the chain.
class ASMJW_USE_LC_CMU_CLKMUX : public ASMJW_CLKMUX_CHAIN {
public:
    explicit ASMJW_USE_LC_CMU_CLKMUX(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    FOLLOWED followed() const override;
    uint32_t value_at(bool first, bool central_source) const override;
};

// The select of each multiplexer of the chain for one output and direction.
class ASMJW_USE_LC_CLKDIV_CLKMUX_SELECT : public ASMJW_CLKMUX_CHAIN {
public:
    explicit ASMJW_USE_LC_CLKDIV_CLKMUX_SELECT(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    FOLLOWED followed() const override;
    uint32_t value_at(bool first, bool central_source) const override;
};
