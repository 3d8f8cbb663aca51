// The setting writers of the transceivers' physical medium attachment (PMA) and of the central blocks of a quad in the
// families before the 28-nm ones: the parameter copies, the use and connection flags, the clock remaps and the data
// paths between PMA, PCS and core.
#pragma once

#include "comp/asmjw/asmjw_cga_writer.h"
#include "platform/ids/cdb_re_type.h"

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
