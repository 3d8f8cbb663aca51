// The setting writers of the interface between the core and the transceiver blocks: the multiplexers that pick the
// core routing line of a transceiver input, the inverters on those inputs, the IQ tap selects, and the fixed bits of
// enables, power-down and bias.
#pragma once

#include "comp/h/asmjw_export.h"
#include "platform/ids/db_input_port_type.h"

#include <set>
#include <span>

class CDB_ATOM_ITERM;
class CDB_RE_NODE;

// The input of an atom that a routing writer's arch group stands for.
struct ASMJW_INTERFACE_INPUT {
    CDB_ATOM_NODE* atom;
    const CDB_ATOM_ITERM* iterm;
    DB_INPUT_PORT_TYPE port;
    int32_t index; // of the block
    bool allow_global_connection;
};

// The frame of the routing writers: the family model names the input, and a connected input that is not tied is
// handed to write_from.
class ASMJW_INTERFACE_ROUTING : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    virtual void write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams) = 0;
    // The inverter sees tied and unconnected inputs too, and checks no polarity.
    virtual bool is_inverter() const { return false; }
    virtual void write_unconnected(const ASMJW_INTERFACE_INPUT&, bool, ASMDB_SETTING_STREAMS&) {}

    // The first element upstream of the input, or of the element's single input, that does more than pass it on.
    static CDB_RE_NODE* first_source(const CDB_ATOM_ITERM* iterm);
    static CDB_RE_NODE* first_source(const CDB_RE_NODE* node);
    // A fast multiplexer's choice of the line: 0 for a LAB line, a global line after it, a direct line as it is.
    static uint32_t fast_mux_value(const CDB_RE_NODE* source, bool allow_global_connection);
};

#define ASMJW_INTERFACE_ROUTING_WRITER(NAME)                                                                           \
    class NAME : public ASMJW_INTERFACE_ROUTING {                                                                      \
    public:                                                                                                            \
        using ASMJW_INTERFACE_ROUTING::ASMJW_INTERFACE_ROUTING;                                                        \
                                                                                                                       \
    protected:                                                                                                         \
        void write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams) override;                  \
    }

ASMJW_INTERFACE_ROUTING_WRITER(ASMJW_FAST_MUX);
ASMJW_INTERFACE_ROUTING_WRITER(ASMJW_HSSI_PCLK_FAST_MUX);
ASMJW_INTERFACE_ROUTING_WRITER(ASMJW_INPUT_MUX);
ASMJW_INTERFACE_ROUTING_WRITER(ASMJW_HSSI_PCLK_INTERFACE);

class ASMJW_PROGRAMMABLE_INVERT : public ASMJW_INTERFACE_ROUTING {
public:
    using ASMJW_INTERFACE_ROUTING::ASMJW_INTERFACE_ROUTING;

protected:
    void write_from(const ASMJW_INTERFACE_INPUT& input, ASMDB_SETTING_STREAMS& streams) override;
    bool is_inverter() const override { return true; }
    void write_unconnected(const ASMJW_INTERFACE_INPUT& input, bool value, ASMDB_SETTING_STREAMS& streams) override;
};

// The IQ tap that a clock buffer's or PLL's input comes through, in the CLXIV family.
class ASMJW_IQTAP_SELECT : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    const CDB_RE_NODE* find_tap(const CDB_ATOM_NODE* atom) const;
};

// The inversion bit of an input: for a tied input whether the tie differs from the level the port floats to, for a
// driven one whether the connection inverts.
uint32_t asmjw_inversion_bit(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port);

// The enable of the auxiliary 10G interface of calibration blocks and some CMUs.
class ASMJW_AUX_LC_10G_INTERFACE_ENABLE : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// At the end of the phase, every quad of a device whose quads take it is powered.
class ASMJW_PCS_POWERDOWN_N : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_end_of_phase() override { return 1; }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// A used hard IP is powered.
class ASMJW_HIP_POWERDOWN_N : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// The bias of CMUs or hard IPs: a used block gets its value as its atom is seen, the unused ones theirs at the end of
// the phase.
class ASMJW_BIAS_CT_BASE : public ASMJW_ARCH_GROUP {
public:
    struct KIND {
        bool (CDB_ATOM_NODE::*is_of_kind)() const;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type;
        uint32_t used_value;
    };

    ASMJW_BIAS_CT_BASE(const ASMDB_ARCH_GROUP_BASE* arch_group, const KIND& kind);
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    const KIND& m_kind;
    std::set<uint32_t> m_used_gids; // of the blocks that atoms use, over the whole phase
};

class ASMJW_BIAS_CT : public ASMJW_BIAS_CT_BASE {
public:
    explicit ASMJW_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group);
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// An unused hard IP is biased by the voltage of its side of the die and by whether the side has a used one.
class ASMJW_HIP_BIAS_CT : public ASMJW_BIAS_CT_BASE {
public:
    explicit ASMJW_HIP_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group);
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

protected:
    ASMJW_HIP_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group, const KIND& kind);
};

class ASMJW_HIP_MRAM_BIAS_CT : public ASMJW_HIP_BIAS_CT {
public:
    explicit ASMJW_HIP_MRAM_BIAS_CT(const ASMDB_ARCH_GROUP_BASE* arch_group);
};

// The writers of the 28-nm families whose blocks the driver publishes; they resolve no index of their own.

// Whether the core or the PCS drives a PMA interface input.
class ASMJW_PMA_INT_CORE_PCS_SEL : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// The inversion bits of interface inputs: a class is the blocks it writes and the port of each arch-group type.
class ASMJW_INTERFACE_RPI : public ASM_ARCH_GROUP {
public:
    // The types from `first_type` to `last_type` read the ports from `first_port` on, in step.
    struct PORT_RANGE {
        uint32_t first_type, last_type;
        int first_port;
        bool pma_direct_only = false; // written only in PMA direct mode, at a remapped index in block type 307
    };
    enum class PORT_INDEX : uint8_t { OWN, OWN_OR_ZERO, ZERO }; // the arch group's own index, or 0 for none
    struct CLASS {
        bool published_index; // the driver's index of the current atom's block, else the resolved one
        std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> block_types; // of a published block, also the group's
        std::span<const PORT_RANGE> ports;
        const char* unknown_type_text;
        PORT_INDEX port_index;
        bool needs_core_routing; // an input that no core routing feeds is written only when it is tied
    };

    ASMJW_INTERFACE_RPI(const ASMDB_ARCH_GROUP_BASE* arch_group, const CLASS& rpi_class);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    static const CLASS COMMON_PLD_PCS_TXELECIDLE, TX_PLD_PCS_INTERFACE, O5_PLD_PCS_INTERFACE, H5_PM_PMA3, H5_PMA_AUX,
        O5_PM_PMA3;

private:
    const PORT_RANGE& port_range() const;
    int32_t block_index(const CDB_ATOM_NODE* atom) const;
    int32_t remapped(int32_t index) const;

    const CLASS& m_class;
    uint32_t m_group_size; // of the Obrel V PMA groups: 6 on device 48 and the devices over it, else 4
};
