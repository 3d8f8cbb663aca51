// The writers of what the quads' calibration blocks and band-gap references ask for, worked out from the positions
// of the device's elements and from what the atoms of the phase show, and the feedback select of the CLXIV family's
// transceiver PLLs.
#pragma once

#include "comp/asmjw/asmjw_pma.h"
#include "platform/base/big_time.h"

#include <vector>

// Whether each receiver lies above the die's one calibration block.
class ASMJW_CALIBRATION_BUFFERS : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;

    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// The calibration block of the quad of each transmitter PMA.
class ASMJW_CALIBRATION_BUFFERS_WJW : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;

    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// The use of a calibration block.
class ASMJW_USE_CALIBRATION_BANDGAP : public ASMJW_ATOM_VALUE_WRITER {
public:
    using ASMJW_ATOM_VALUE_WRITER::ASMJW_ATOM_VALUE_WRITER;

private:
    std::optional<WRITE> value_of(const ATOM_AT& at) const override;
};

// The band-gap bypass of each calibration block, and the voltage setting of each transceiver PLL. On most parts both
// are written atom by atom; on the engineering samples that need it, the phase's atoms are collected first: which
// calibration blocks serve fast pads, and what the PLLs ask for.
class ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_CALIBRATION_BYPASS_BANDGAP_VOLTAGE(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

    // The states of a calibration slot.
    enum CAL_STATE : int32_t { NOTHING_SEEN = 0, SERVES_FAST_PAD = 1, OWN_ATOM_SEEN = 2 };

private:
    void build_slots();
    void note_fast_pad(const CDB_ATOM_NODE* pad);
    size_t cal_slot(int32_t dev_id, int x) const;
    size_t pll_slot(int32_t dev_id, int x) const;
    void write_bypass(ASMDB_SETTING_STREAMS& streams) const;
    void write_pll_settings(ASMDB_SETTING_STREAMS& streams);

    std::vector<uint32_t> m_cal_block_gids;
    std::vector<uint32_t> m_pll_gids;
    uint32_t m_first_cal_x = static_cast<uint32_t>(-1);
    std::vector<int32_t> m_pll_setting;
    std::vector<BIG_TIME> m_pll_rate;
    std::vector<int32_t> m_cal_block_state;
    bool m_inactive = true;
    uint32_t m_num_cal_slots = 0;
    uint32_t m_num_pll_slots = 0;
};

// The feedback path of a CLXIV transceiver PLL: whether its feedback clock comes through one line node or two.
class ASMJW_CLXIV_P5_MIGRATION : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_CLXIV_P5_MIGRATION(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    std::optional<uint32_t> feedback_value(const CDB_ATOM_NODE* pll_atom) const;
    int32_t feedback_index(bool right_half) const;
};
