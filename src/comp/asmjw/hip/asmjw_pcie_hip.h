// The setting writers of the PCI Express hard IP of the families before the 28-nm ones, other than the base address
// registers: the parameter copies, the RAM error correction, the memory self-test bits, the RAM delays and clock
// stealing. Only hard-IP atoms are read.
#pragma once

#include "comp/asmjw/asmjw_cga_writer.h"

class ASMDB_DIRT;

// The one row of a writer whose parameter the factory gives; it is built before the engine reads it.
struct ASMJW_HIP_OWN_ROW {
    ASMJW_HIP_OWN_ROW(ASMDB_ARCH_GROUP_TYPE type, ASMJW_CGA_KIND kind, uint32_t cga_id, const char* refused_read_text)
        : m_row{static_cast<uint32_t>(type), ASMJW_SIDE::ANY, kind, static_cast<int32_t>(cga_id)},
          m_own_table{{&m_row, 1}, {}, "unknown arch_type for HIP archgroup", refused_read_text}
    {}
    ASMJW_HIP_OWN_ROW(const ASMJW_HIP_OWN_ROW&) = delete; // the table points at the row
    ASMJW_HIP_OWN_ROW& operator=(const ASMJW_HIP_OWN_ROW&) = delete;

    ASMJW_CGA_ROW m_row;
    ASMJW_CGA_TABLE m_own_table;
};

// A copy of one parameter, whose id the factory gives; a few are encoded on the way.
class ASMJW_HIP_CGA_WRITER : private ASMJW_HIP_OWN_ROW, public ASMJW_CGA_WRITER {
public:
    ASMJW_HIP_CGA_WRITER(const ASMDB_ARCH_GROUP_BASE* arch_group, ASMJW_CGA_KIND kind, uint32_t cga_id,
                         const char* refused_read_text);

protected:
    bool accepts(const CDB_ATOM_NODE* atom) const override;
    uint32_t cga_id() const { return static_cast<uint32_t>(m_row.parameter); }
};

class ASMJW_HIP_CGA_UINT : public ASMJW_HIP_CGA_WRITER {
public:
    ASMJW_HIP_CGA_UINT(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id);

private:
    uint32_t copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const override;
};

class ASMJW_HIP_CGA_BOOL : public ASMJW_HIP_CGA_WRITER {
public:
    ASMJW_HIP_CGA_BOOL(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id);
};

class ASMJW_HIP_CGA_ENUM : public ASMJW_HIP_CGA_WRITER {
public:
    ASMJW_HIP_CGA_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id);

private:
    uint32_t copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const override;
};

// One bit of a bit vector: the arch group's own index is the bit.
class ASMJW_HIP_CGA_BITVEC : public ASMJW_HIP_CGA_WRITER {
public:
    ASMJW_HIP_CGA_BITVEC(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t cga_id);

private:
    uint32_t copy(const ASMJW_CGA_ROW& row, const CDB_ATOM_NODE* atom) const override;
};

// The writers below resolve the hard IP's block like the others and write nothing for an atom of another block.
class ASMJW_HIP_WRITER : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    // The value for the hard IP's block, or nothing to write.
    virtual std::optional<uint32_t> value_of(const CDB_ATOM_NODE* atom) const = 0;
    // Whether the part is an engineering sample.
    static bool is_engineering_sample();
};

// The error-correction enable of one of the hard IP's three RAMs, the arch group's own index.
class ASMJW_HIP_RAM_ENABLE_ECC : public ASMJW_HIP_WRITER {
public:
    using ASMJW_HIP_WRITER::ASMJW_HIP_WRITER;

private:
    std::optional<uint32_t> value_of(const CDB_ATOM_NODE* atom) const override;
};

// One bit of the memory self-test settings, a string of 75 characters: the arch group's own index is the character.
class ASMJW_HIP_STRING_MRAM_BIST_SETTINGS : public ASMJW_HIP_WRITER {
public:
    using ASMJW_HIP_WRITER::ASMJW_HIP_WRITER;

private:
    std::optional<uint32_t> value_of(const CDB_ATOM_NODE* atom) const override;
};

// The RAM delay that the device's table gives for the part's maturity and the link's width.
class ASMJW_HIP_RAM_DELAY_DIRT : public ASMJW_HIP_WRITER {
public:
    using ASMJW_HIP_WRITER::ASMJW_HIP_WRITER;

private:
    std::optional<uint32_t> value_of(const CDB_ATOM_NODE* atom) const override;
    bool is_gen2_x8(const CDB_ATOM_NODE* atom) const;
    const ASMDB_DIRT* table() const;

    mutable const ASMDB_DIRT* m_dirt = nullptr; // the group's part of the device's table, found at the first use
};

// Clock stealing is on for production parts and off for engineering samples.
class ASMJW_HIP_CLOCK_STEALING : public ASMJW_HIP_WRITER {
public:
    explicit ASMJW_HIP_CLOCK_STEALING(const ASMDB_ARCH_GROUP_BASE* arch_group);

private:
    std::optional<uint32_t> value_of(const CDB_ATOM_NODE*) const override { return clock_stealing ? 1 : 0; }

    bool clock_stealing;
};
