// The hand-written mappers of the transceiver blocks and the hard IP, whose settings are not a plain copy of one
// parameter: their value is checked or composed, they serve atoms of another block type than their arch group's, or
// they write a second time into a block that the device or the assembler database names.
#pragma once

#include "comp/h/asmdd_export.h"

class ASMDB_DIRT;

#include <map>
#include <span>
#include <string_view>

// The CVP settings of the PCI Express Gen3 hard IP: the mode, 0 or 1, as the whole setting.
class ASMDD_HALVERNV_HD_DPIP_CVP_ENABLE_MANU : public ASMDD_ARCH_GROUP {
public:
    using ASMDD_ARCH_GROUP::ASMDD_ARCH_GROUP;

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// Settings of the 10G PCS blocks that the atoms of their receive and transmit parts carry.
class ASMDD_HALVERNV_HD_DPIP_PCS10G_MANU : public ASMDD_ARCH_GROUP {
public:
    using ASMDD_ARCH_GROUP::ASMDD_ARCH_GROUP;

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    bool serves_current_atom() const;
};

// An enumerated parameter and the atom enumeration of its values.
struct ASMDD_ENUM_PARAMETER {
    int32_t parameter;
    std::string_view enumeration;
};

// Where the second write of an enable setting goes: the common PCS-to-core interface of the channel of a CDR PLL that a
// PCI Express hard IP drives, found through the channel or through the assembler database's list of those blocks.
enum class ASMDD_INTERFACE_WAY { NONE, CHANNEL, DIRT };

struct ASMDD_SECOND_WRITE {
    ASMDD_INTERFACE_WAY way = ASMDD_INTERFACE_WAY::NONE;
    ASMDD_ENUM_PARAMETER value = {};  // the enumeration whose text is written, with the value in `parameter`
    std::string_view debug_line = {}; // of the channel way, with the CDR PLL's gid and the index
};

// A setting of the common PCS-to-core interface that a hard IP also enables in the channel that it drives. On base
// families 8 and 17 the values are read and written as one set, on 48 as another.
struct ASMDD_ENABLE_CLASS {
    std::string_view name;
    std::string_view unknown_family;
    ASMDD_ENUM_PARAMETER own_on_8_or_17;
    ASMDD_ENUM_PARAMETER own_on_48;
    ASMDD_SECOND_WRITE second_on_8_or_17;
    ASMDD_SECOND_WRITE second_on_48;
};

// The three enable classes, whose names the factory gives.
const ASMDD_ENABLE_CLASS* asmdd_find_enable_class(std::string_view name);

class ASMDD_ENABLE_MAPPER : public ASMDD_ARCH_GROUP {
public:
    // A base family other than 8, 17 and 48 stops the run.
    ASMDD_ENABLE_MAPPER(const ASMDB_ARCH_GROUP_BASE* arch_group, const ASMDD_ENABLE_CLASS& enable_class);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    // Whether the atom is a CDR PLL whose dynamic-mode input a PCI Express hard IP drives.
    static bool is_cdr_pll_fed_by_pcie_hip(const CDB_ATOM_NODE* atom);
    // The index of the common PCS-to-core interface block that the assembler database lists at the atom's place.
    static int32_t find_com_pld_pcs_index(const CDB_ATOM_NODE* atom, const ASMDB_DIRT* dirt);

private:
    bool is_interface_group() const;
    void write_second(const CDB_ATOM_NODE* cdr_pll, const ASMDD_SECOND_WRITE& second, ASMDB_SETTING_STREAMS& streams);

    const ASMDD_ENABLE_CLASS& m_class;
    bool m_is_base_family_8_or_17;
};

// The PPM selection of the common PCS-to-PMA interface, which the CDR of an ATT channel also writes into the interface
// block of that channel.
class ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU : public ASMDD_ARCH_GROUP {
public:
    // Pairs the ATT interfaces with the CDRs of their channels; a device on another base family than 8 and 48, and an
    // ATT placement that the pairing does not know, stop the run.
    explicit ASMDD_HALVERNV_HD_DPIP_PPMSEL_MANU(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    bool device_has_att() const { return m_device_has_att; }

private:
    void pair_att_channels();

    bool m_device_has_att = false;
    // By the gid of an ATT channel's CDR place, the index of its interface block.
    std::map<uint32_t, int32_t> m_gid_conversion_map;
    std::map<uint32_t, int32_t>::const_iterator m_gid_conversion_map_iter;
};

// The bit-vector settings of the 8G and 10G PCS that are composed of an enumerated mode and user values.
class ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC : public ASMDD_ARCH_GROUP {
public:
    // A base family other than 8, 17 and 48 stops the run.
    explicit ASMDD_HALVERNV_HD_DPIP_MANU_TO_BITVEC(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};
