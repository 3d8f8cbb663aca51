// RPI bits: each says whether one input of a hard block is inverted.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"
#include "platform/ids/db_input_port_type.h"

enum CDB_ATOM_TYPE : int;

struct ASMCC_RPI_CACHE_ENTRY {
    CDB_ATOM_TYPE m_atom_type;
    DB_INPUT_PORT_TYPE m_port_type;
    int32_t m_bus_index;
};

// Which input each RPI arch group belongs to, read from the DIRT tree. At most one exists at a time.
class ASMCC_RPI_CACHE_MODEL : public ASM_MODEL {
public:
    ASMCC_RPI_CACHE_MODEL();
    // A copy is not the instance.
    ASMCC_RPI_CACHE_MODEL(const ASMCC_RPI_CACHE_MODEL&) = default;
    ~ASMCC_RPI_CACHE_MODEL() override;

    static ASMCC_RPI_CACHE_MODEL* get_instance() { return m_instance; }

    // `index` is the arch group's.
    void find_rpi_cache_entry(int32_t index, CDB_ATOM_TYPE& atom_type, DB_INPUT_PORT_TYPE& port_type,
                              int32_t& bus_index) const;

private:
    void load_rpi_cache_from_dirt();

    static inline ASMCC_RPI_CACHE_MODEL* m_instance = nullptr;
    std::map<int32_t, ASMCC_RPI_CACHE_ENTRY> m_rpi_cache_map;
};

// The other direction, for reading an image back: from the address of an RPI bit to the routing element whose polarity
// it holds. At most one exists at a time.
class ASMCC_RPI_BIT_DB_MODEL : public ASM_MODEL {
public:
    ASMCC_RPI_BIT_DB_MODEL();
    // A copy is not the instance.
    ASMCC_RPI_BIT_DB_MODEL(const ASMCC_RPI_BIT_DB_MODEL&) = default;
    ~ASMCC_RPI_BIT_DB_MODEL() override;

    static ASMCC_RPI_BIT_DB_MODEL* get_instance() { return m_instance; }
    // Whether the polarities of the configured netlist come from the image instead of from the writers' settings.
    static bool is_auto_rpi_netlist_enabled()
    {
        return m_instance != nullptr && m_instance->m_auto_rpi_netlist_enabled;
    }
    void disable_rpi_netlist() { m_auto_rpi_netlist_enabled = false; }

    // DEV_ILLEGAL_GLOBAL_ID for a bit that is no RPI bit.
    uint32_t lookup_gid_for_rpi_bit(int32_t address) const;
    // Queues a polarity setting in the caddy of the BCM atom that each bit belongs to. Needs the PLD FCL model.
    void extract_rpi_bits_to_caddy_shack(const ASM_BITFIELD* bitfield, ASMCC_CADDY_SHACK_BASE* caddy_shack) const;

private:
    void load_rpi_bit_from_dirt();

    static inline ASMCC_RPI_BIT_DB_MODEL* m_instance = nullptr;
    std::map<int32_t, uint32_t> m_rpi_bit_map;
    bool m_auto_rpi_netlist_enabled = true;
};

// Writes 1 for an input that is inverted, or tied to the opposite of its default level. Needs the cache model.
class ASM_SIMPLE_RPI_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    explicit ASM_SIMPLE_RPI_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group);

    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    CDB_ATOM_TYPE m_atom_type{};
    DB_INPUT_PORT_TYPE m_port_type{};
    int32_t m_port_index = 0;
};

// A new writer, which the caller owns, or null for an arch group of another kind.
ASM_ARCH_GROUP* asmcc_search_for_rpi_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                                 const FIO_PATH* path);
