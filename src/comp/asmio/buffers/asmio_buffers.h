// What the writers of the I/O buffers share.
#pragma once

#include "comp/asmio/asmio_factory.h"
#include "platform/ids/dev_oct_impedance_matching.h"

// A run of consecutive I/O standards, with both ends.
struct ASMIO_STANDARD_RANGE {
    DEV_IO_STANDARD_ENUM first;
    DEV_IO_STANDARD_ENUM last = first;
};

bool asmio_is_in(DEV_IO_STANDARD_ENUM standard, std::span<const ASMIO_STANDARD_RANGE> ranges);
// The standards that need no reference voltage and that every family of the plug-in knows.
bool asmio_is_plain_single_ended(DEV_IO_STANDARD_ENUM standard);

// The setting that the device lists for a standard in the data of an arch group.
class ASMIO_STANDARD_TABLE {
public:
    explicit ASMIO_STANDARD_TABLE(const ASMDB_ARCH_GROUP_BASE* group);
    uint32_t lookup_iost_setting_in_dirt(DEV_IO_STANDARD_ENUM standard);

private:
    uint32_t search(DEV_IO_STANDARD_ENUM standard) const;

    const ASMDB_ARCH_GROUP_BASE* m_group;
    bool m_blvds_oct_rd;
    std::map<DEV_IO_STANDARD_ENUM, uint32_t> m_found;
};

// Pads of the device. Those of a processor system have the buffers of their position in the module, whatever their data
// say.

bool asmio_is_hps_pad(const DEV_PAD& pad);
bool asmio_is_positive_pad(const DEV_PAD& pad);
bool asmio_has_true_input_buffer(const DEV_PAD& pad);
bool asmio_has_true_output_buffer(const DEV_PAD& pad);
// For an atom in an I/O whose standard uses the true differential output.
void asmio_require_true_output_buffer(const CDB_ATOM_NODE* atom, const ASMIO_STANDARD& standard);
// The index of the other pad of the device's pair; -1 when it has none.
int32_t asmio_get_partner_index(const DEV_PAD& pad);

// Whether the user has waived the check for a differential input buffer on this pad atom or on its complement.
bool asmio_pair_skips_buffer_check(const CDB_ATOM_NODE* pad);

// On-chip termination.

DEV_OCT_IMPEDANCE_MATCHING_ENUM asmio_read_oct_type(const CDB_ATOM_NODE* buffer,
                                                    const char* failure = "Illegal pin state");
bool asmio_is_series_termination(DEV_OCT_IMPEDANCE_MATCHING_ENUM type);
bool asmio_is_parallel_termination(DEV_OCT_IMPEDANCE_MATCHING_ENUM type);
// Before the fifth generation: the types whose strength comes from the calibration network.
bool asmio_is_calibrated_termination(DEV_OCT_IMPEDANCE_MATCHING_ENUM type);
// Whether the pad takes one of the two calibration resistors.
bool asmio_is_rup_or_rdn_pad(const DEV_PAD* pad);
// Whether the input buffer feeds termination blocks at these ports. It must then feed nothing else.
bool asmio_drives_termination(const CDB_ATOM_NODE* ibuf, std::initializer_list<DB_INPUT_PORT_TYPE> ports);
