// An opened device: its programming file, whose sections hold the configuration bits, and the mask of the bits that
// are known. The generic assembler's device object writes into both; routing bits arrive through the listener.
#pragma once

#include "comp/asm2/asm2_interfaces.h"
#include "platform/assembler/pgmio_pof2.h"

#include <memory>

// The bytes of the four areas: CRAM, CFF and two auxiliary ones.
class ASM2_IBITS {
public:
    virtual ~ASM2_IBITS() = default;
    virtual uint8_t* get_cram_bytes() = 0;
    virtual uint8_t* get_cff_bytes() = 0;
    virtual uint8_t* get_aux0_bytes() = 0;
    virtual uint8_t* get_aux1_bytes() = 0;
};

// The areas as sections of the programming file.
class ASM2_BITS_PGMIO : public ASM2_IBITS {
public:
    void set_sections(PGMIO_POF2_SECTION_SET* sections) { m_sections = sections; }
    uint8_t* get_cram_bytes() override;
    uint8_t* get_cff_bytes() override;
    uint8_t* get_aux0_bytes() override;
    uint8_t* get_aux1_bytes() override;

private:
    uint8_t* bytes_of(uint32_t id);
    PGMIO_POF2_SECTION_SET* m_sections = nullptr;
};

// Areas of its own, zeroed when made.
class ASM2_BITS_MEM : public ASM2_IBITS {
public:
    // Initialising twice is an internal error.
    void init(const ASM2_ITYPE_DEVICE_DIMENSIONS& dimensions);
    uint8_t* get_cram_bytes() override { return m_cram.get(); }
    uint8_t* get_cff_bytes() override { return m_cff.get(); }
    uint8_t* get_aux0_bytes() override { return m_aux0.get(); }
    uint8_t* get_aux1_bytes() override { return m_aux1.get(); }

private:
    std::unique_ptr<uint8_t[]> m_cram, m_cff, m_aux0, m_aux1;
};

class ASM2_DEVICE : public ASM2_IDEVICE, public ASM2_CRF_IROUTING_LISTENER {
public:
    // The section ids of the programming file.
    enum SECTION : uint32_t { SECTION_AUX0 = 0, SECTION_AUX1 = 1, SECTION_CRAM = 2, SECTION_CFF = 3 };

    explicit ASM2_DEVICE(const ASM2_ITYPE_DEVICE& type);

    const ASM2_ITYPE_DEVICE& get_type_device() const override { return m_type; }
    // A file whose sections differ from the device's in shape or size, or that holds one that the device lacks, is
    // the internal error "Inconsistent SOF sections"; nothing is copied then.
    void read_sof(const FIO_PATH& path) override;
    void write_sof(const FIO_PATH& path) override;
    void read_reserved() override;
    void write_reserved() override;
    ASMM_DEVICE_OBJECT& get_asm_device(const ASMM_IINSTANCE& instance) override;
    ASM2_CRF_IROUTING_LISTENER& get_routing_listener() override { return *this; }

    // A routing bit: written into the CRAM and marked known. An address beyond the CRAM is ignored.
    void set_bit(uint32_t flat_address, bool value) override;

    const PGMIO_POF2_SECTION_SET& get_sections() const { return *m_sections; }
    const PGMIO_POF2_HEADER& get_header() const { return *m_header; }
    ASM2_IBITS& get_file_bits() { return m_pgmio_bits; }
    ASM2_IBITS& get_known_bits() { return m_mem_bits; }

private:
    void declare_sections();

    const ASM2_ITYPE_DEVICE& m_type;
    std::unique_ptr<ASMM_DEVICE_OBJECT> m_asm_device;
    std::unique_ptr<PGMIO_POF2_FILE> m_file;
    std::unique_ptr<PGMIO_POF2_SECTION_SET> m_sections;
    std::unique_ptr<PGMIO_POF2_HEADER> m_header;
    ASM2_BITS_PGMIO m_pgmio_bits;
    ASM2_BITS_MEM m_mem_bits;
};
