// Which bits of the programming file hold each bit of a memory-initialisation file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL;
class CDB_ATOM_NODE;
class CMP_FACADE;

// The record of one file.
class ASMRAM_MEMORY_CONTENT_REP_IMPL {
public:
    // By (address, bit) of the file.
    using SOF_ADDRESSES = std::map<std::pair<uint32_t, uint32_t>, std::set<int32_t>>;

    void add_sof_address(uint32_t file_address, uint32_t file_bit, int32_t sof_address)
    {
        m_sof_addresses[{file_address, file_bit}].insert(sof_address);
    }
    const SOF_ADDRESSES& get_sof_addresses() const { return m_sof_addresses; }

private:
    SOF_ADDRESSES m_sof_addresses;
};

// The content writer of the medium blocks feeds the registrar that is registered with ASM_MODEL.
class ASMRAM_MEMORY_CONTENT_REGISTRAR {
public:
    explicit ASMRAM_MEMORY_CONTENT_REGISTRAR(CMP_FACADE* facade);
    ~ASMRAM_MEMORY_CONTENT_REGISTRAR();

    // Null for any name but "meabrom00.mif". The record lives as long as the registrar.
    ASMRAM_MEMORY_CONTENT_REP_IMPL* get_memory_content_rep(const std::string& file_name);
    // Only the bits of the last atom are kept.
    void log_atom_content_sof_mapping(uint32_t atom_id, uint32_t content_index, int32_t sof_address);
    // Enters the logged bits in the records of the files that they come from.
    void dissect_content_of_ram_atom(const CDB_ATOM_NODE* atom);

private:
    std::unique_ptr<ASMRAM_MEMORY_CONTENT_REGISTRAR_IMPL> m_impl;
};
