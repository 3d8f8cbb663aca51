// The setting writers of the transceivers' physical medium attachment (PMA) and of the central blocks of a quad in the
// families before the 28-nm ones: the parameter copies, the use and connection flags, the clock remaps and the data
// paths between PMA, PCS and core.
#pragma once

#include "comp/asmjw/asmjw_atom_reads.h"
#include "comp/asmjw/asmjw_cga_writer.h"
#include "platform/ids/cdb_re_type.h"

class CDB_ATOM_OTERM;
class CDB_RE_OBJECT;

// Boolean parameters of the CMU, its PLL and clock divider, the calibration block and the reference-clock divider.
class ASMJW_CENTRAL_CGA_BOOL : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_CENTRAL_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;

    bool m_is_base_family_6;
    bool m_tx_cal_from_atom;
};

// Unsigned parameters of the CMU and its PLL; the CMU's counters are written one below their value.
class ASMJW_CENTRAL_CGA_UINT : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_CENTRAL_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;

    bool m_map_9999_to_1;
};

// Signed parameters of the CMU clock divider and the calibration block.
class ASMJW_CENTRAL_CGA_INT : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_CENTRAL_CGA_INT(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;

    bool m_tx_cal_from_atom;
};

// Enumerations of the central blocks, and the termination of the reference clock's input buffer.
class ASMJW_CENTRAL_CGA_ENUM : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_CENTRAL_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
    uint32_t refclk_coupling(const CDB_ATOM_NODE* atom) const;
    uint32_t checked_feedback_select(const CDB_ATOM_NODE* atom, int32_t parameter) const;

    bool m_read_refclk_coupling_oct;
};

// Boolean parameters of the receiver and transmitter, some written only when a loopback partner allows them.
class ASMJW_PMA_CGA_BOOL : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PMA_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
    std::optional<uint32_t> allowed_by_transmitter(const CDB_ATOM_NODE* atom, int32_t parameter) const;
};

// Enumerations of the receiver and transmitter, and the common-mode voltage of the reference clock.
class ASMJW_PMA_CGA_ENUM : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PMA_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;

    bool m_use_refclk_vcm;
    int32_t m_refclk_vcm = -1;
};

// Unsigned parameters of the receiver and transmitter, with the channel width, the signal-detect threshold and the
// equaliser's cut-off computed.
class ASMJW_PMA_CGA_UINT : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PMA_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
    uint32_t channel_width(const CDB_ATOM_NODE* atom, int32_t mode_parameter, const char* text) const;
    uint32_t loss_threshold(const CDB_ATOM_NODE* atom) const;
    std::optional<uint32_t> cutoff(const CDB_ATOM_NODE* atom) const;
    uint32_t by_arch_index(const CDB_ATOM_NODE* atom, std::span<const int32_t> parameters) const;
    std::optional<uint32_t> transmitter_1208(const ATOM_AT& at) const;
};

// The eye-width monitor's setting, which the engineering samples of family 50 leave at 0.
class ASMJW_PMA_CGA_UINT_ES : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PMA_CGA_UINT_ES(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;

    bool m_es_part;
};

// Whether a clock output of the transmitter clock divider reaches one kind of routing element.
class ASMJW_PMA_COMPLEX_BOOL : public ASMJW_CGA_WRITER {
public:
    explicit ASMJW_PMA_COMPLEX_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group);

    // Whether output (port, index) of the atom fans out to a routing element of that type; false without fan-out.
    static void reaches_re_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t index,
                                CDB_RE_TYPE re_type, bool* result);

private:
    std::optional<uint32_t> apply_rule(const ASMJW_CGA_ROW& row, const ATOM_AT& at) const override;
};

// The use of a block: 1 for any atom of the class's block types.
class ASMJW_USE_FLAG : public ASMJW_ATOM_VALUE_WRITER {
public:
    // The list outlives the writer.
    ASMJW_USE_FLAG(const ASMDB_ARCH_GROUP_BASE* arch_group, std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> blocks);

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;

    std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> m_blocks;
};

class ASMJW_USE_QUAD : public ASMJW_USE_FLAG {
public:
    explicit ASMJW_USE_QUAD(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

class ASMJW_USE_CMU_PLL : public ASMJW_USE_FLAG {
public:
    explicit ASMJW_USE_CMU_PLL(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

class ASMJW_PMA_USE_RX : public ASMJW_USE_FLAG {
public:
    explicit ASMJW_PMA_USE_RX(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

// 1 when the CMU PLL clocks a transmitter channel directly.
class ASMJW_CMU_PLL_SINGLE_CHANNEL_MODE : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// 1 when the receiver recovers its clock with its own PLL.
class ASMJW_PMA_USE_RX_PLL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// 1 when the receiver's input buffer is enabled.
class ASMJW_PMA_USE_RX_INPUT_BUFFER : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The use mode of a transmitter.
class ASMJW_PMA_USE_TX : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// Whether an input of the CMU or of the reference-clock block is connected.
class ASMJW_CENTRAL_FIND_CONNECTION : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// Whether an input of a channel or PLL is connected, directly or through the CMU whose input it passes on.
class ASMJW_PMA_FIND_CONNECTION : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

    struct ROW;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
    uint16_t literal_index() const;
};

// The physical input select of a CMU clock divider or CMU PLL, from the CMU's map of the logical choices.
class ASMJW_CENTRAL_REMAP_LOGICAL_TO_PHYSICAL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
    std::optional<WRITE> divider_select(const ATOM_AT& at, const CDB_ATOM_NODE* cmu_atom) const;
    std::optional<WRITE> pll_select(const ATOM_AT& at, const CDB_ATOM_NODE* cmu_atom) const;
};

// The physical clock select of a receiver or transmitter.
class ASMJW_PMA_REMAP_LOGICAL_TO_PHYSICAL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
    std::optional<WRITE> receiver_select(const ATOM_AT& at) const;
    std::optional<WRITE> transmitter_select(const ATOM_AT& at) const;
};

// Whether the divider is driven by the ring-oscillator variant of the 10G corner PLL.
class ASMJW_PMA_10G_CORNER_USE_RING_VCO_PLL : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The analog power mode of a PMA block: 1 for the first mode, 0 for the second.
class ASMJW_PMA_ANALOG_POWER : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The termination of the channel's serial pin, from the I/O atom or pin at it.
class ASMJW_PMA_TERMINATION_RESISTOR : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The PLL that drives input `port` (literal 0) of the atom: none when the input is unconnected; with `check`, the PLL's
// output must be of type `pll_port`. `literal`, when given, receives the literal index of the PLL's output.
const CDB_ATOM_NODE* asmjw_find_pll_source(DB_INPUT_PORT_TYPE port, const CDB_ATOM_NODE* atom, bool check,
                                           DB_OUTPUT_PORT_TYPE pll_port, uint16_t* literal = nullptr);

// Whether a PMA input is fed from the PCS rather than from the core.
class ASMJW_PMA_INPUT_FROM_PCS : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// Whether a PMA or clock-divider output feeds the PCS rather than the core.
class ASMJW_PMA_OUTPUT_TO_PCS : public ASMJW_ATOM_VALUE_WRITER {
public:
    explicit ASMJW_PMA_OUTPUT_TO_PCS(const ASMDB_ARCH_GROUP_BASE* arch_group);

    // Whether the assignment of the pin that feeds the receiver keeps its clock recovery on the PCS side.
    static bool has_lockup_override(const CDB_ATOM_NODE* atom);

private:
    struct DESTINATIONS {
        bool to_pcs = false;
        bool to_core = false;
    };
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
    void apply_signal_detect_rule(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm, DESTINATIONS& found) const;
    void debug_message(const char* text) const;

    bool m_check_pma_direct;
    bool m_debug_messages;
    bool m_check_lockup_override;
};

// Whether the parallel clock of a transmitter clock divider feeds the PCS.
class ASMJW_PCLK_OUT_OUTPUT_TO_PCS : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The serial and reverse serial loopbacks of the receiver and transmitter PMA.
class ASMJW_ICDR_LOOPBACK : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
    std::optional<WRITE> receiver_loopback(const ATOM_AT& at) const;
    std::optional<WRITE> transmitter_loopback(const ATOM_AT& at) const;
};

// The counters that a receiver clocked by a core PLL derives from the PLL's M counter and DPA divider.
class ASMJW_COPY_CORE_PLL_M_COUNTER : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};
