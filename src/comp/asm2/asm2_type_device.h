// Device types of the second-generation assembler: how large the configuration of a device is, by its assembler
// database; and route information, the adapter over a die's routing and route-assembly data.
#pragma once

#include "comp/asm2/asm2_interfaces.h"

class DDKN_ROUTE_ASM_INFO;

class ASM2_TYPE_DEVICE_DIMENSIONS : public ASM2_ITYPE_DEVICE_DIMENSIONS {
public:
    uint32_t cram_data_width() const override { return m_cram_data_width; }
    uint32_t cram_add_width() const override { return m_cram_add_width; }
    uint32_t cff_width() const override { return m_cff_width; }
    uint32_t aux_width() const override { return m_aux_width; }

    void set(uint32_t cram_data_width, uint32_t cram_add_width, uint32_t cff_width);

private:
    uint32_t m_cram_data_width = 0;
    uint32_t m_cram_add_width = 0;
    uint32_t m_cff_width = 0;
    uint32_t m_aux_width = 0; // no device has auxiliary areas
};

class ASM2_TYPE_DEVICE : public ASM2_ITYPE_DEVICE {
public:
    std::string get_part_name() const override { return m_part_name; }
    std::string get_device_name() const override { return m_device_name; }
    const ASM2_ITYPE_DEVICE_DIMENSIONS& get_secondary_dimensions() const override { return m_secondary_dimensions; }
    const ASM2_ITYPE_DEVICE_DIMENSIONS& get_dimensions() const override { return m_dimensions; }
    ASM2_IDEVICE* create_device() const override;
    void finish_assembly() const override {}
    const void* get_extension() const override { return nullptr; }
    bool has_secondary_plane() const override { return false; }
    bool has_cff_only_blocks() const override { return false; }

    // Sizes the type from the registry's database of the device; a device that it does not describe is an internal
    // error.
    void init(const char* part_name, const char* device_name);

private:
    std::string m_part_name;
    std::string m_device_name;
    ASM2_TYPE_DEVICE_DIMENSIONS m_secondary_dimensions;
    ASM2_TYPE_DEVICE_DIMENSIONS m_dimensions;
};

class ASM2_ROUTE_INFO : public ASM2_IROUTE_INFO {
public:
    ASM2_ROUTE_INFO(DDKN_ROUTE_INFO& route_info, DDKN_ROUTE_ASM_INFO& route_asm_info)
        : m_route_info(route_info), m_route_asm_info(route_asm_info)
    {}

    uint32_t get_global_id(DDKN_GRAPH_TYPE graph, uint32_t uid) const override;
    int get_destination_bit_group(uint32_t node, uint32_t source) const override;
    int get_num_exclusion_groups(uint32_t node) const override;
    int get_exclusion_bit_group(uint32_t node, int index) const override;
    int get_num_bits_in_group(uint32_t node, uint32_t group) const override;
    int get_flat_address(uint32_t node, uint32_t group, int index) const override;
    bool is_encoded_bit_high(uint32_t node, uint32_t group, int index) const override;
    bool is_data_loaded() const override;
    bool load_data() override;

private:
    DDKN_ROUTE_INFO& m_route_info;
    DDKN_ROUTE_ASM_INFO& m_route_asm_info;
};
