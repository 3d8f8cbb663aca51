// What the second-generation assembler offers its hosts: assembler instances over a device type's database, opened
// devices with their programming files, the writer of routing bits, and the scripting state behind ::palvor::asm2.
#pragma once

#include "platform/asmm/asmm_instance.h"
#include "platform/base/file_path.h"
#include "platform/device/ddkn_route_info.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class BCM_SYMBOL;
class DBCM_CHIP;
class DBCM_DEVICE;
class DBCM_INSTANCE;
class DDKN_DIE_INFO;
class ASM2_IDEVICE;

// The project whose fitted design is assembled: an object of the assembler host.
class ASM2_IPROJECT_DATA {
public:
    virtual ~ASM2_IPROJECT_DATA() = default;

    virtual std::string get_device_name() const = 0;
    virtual const DBCM_CHIP& get_bcm_chip() const = 0;
    virtual const DBCM_DEVICE& get_bcm_device() const = 0;
    // Null when nothing is to be written.
    virtual const char* get_output_file_name() const = 0;
};

// Converts a configured block into the attribute values of the generic assembler.
class ASM2_ICONVERT_DBCM {
public:
    virtual ~ASM2_ICONVERT_DBCM() = default;
    // The caller frees the set with release. Missing attributes may be added to the instance (see the switch
    // asm2_populate_missing_attributes).
    virtual ASMM_ATTRIBUTE_VALUES* convert(BCM_SYMBOL block_type, DBCM_INSTANCE& instance) = 0;
    virtual void release(ASMM_ATTRIBUTE_VALUES* values) = 0;
};

class ASM2_IINSTANCE {
public:
    virtual ~ASM2_IINSTANCE() = default;
    // Fills the device from the project's block-configuration database; routing bits are not part of it.
    virtual void assemble(const ASM2_IPROJECT_DATA& project, ASM2_IDEVICE& device) = 0;
    virtual ASM2_ICONVERT_DBCM& get_convert_dbcm() = 0;
    virtual ASMM_IINSTANCE& get_asmm_instance() = 0;
};

class ASM2_ITYPE_DEVICE_DIMENSIONS {
public:
    virtual ~ASM2_ITYPE_DEVICE_DIMENSIONS() = default;
    virtual uint32_t cram_data_width() const = 0;
    virtual uint32_t cram_add_width() const = 0;
    virtual uint32_t cff_width() const = 0;
    virtual uint32_t aux_width() const = 0;
    // Wraps like any unsigned 32-bit product.
    uint32_t cram_bit_count() const { return cram_data_width() * cram_add_width(); }
    static uint32_t bytes_for_bits(uint32_t bits) { return static_cast<uint32_t>((uint64_t{bits} + 7) / 8); }
};

class ASM2_ITYPE_DEVICE {
public:
    virtual ~ASM2_ITYPE_DEVICE() = default;
    virtual std::string get_part_name() const = 0;
    virtual std::string get_device_name() const = 0;
    virtual const ASM2_ITYPE_DEVICE_DIMENSIONS& get_secondary_dimensions() const = 0;
    virtual const ASM2_ITYPE_DEVICE_DIMENSIONS& get_dimensions() const = 0;
    // A new device of this type, which the caller owns; the type must outlive it.
    virtual ASM2_IDEVICE* create_device() const = 0;
    // Called at the end of every whole-device assembly.
    virtual void finish_assembly() const = 0;
    // Hooks of device types with more planes; a plain type has none.
    virtual const void* get_extension() const = 0;
    virtual bool has_secondary_plane() const = 0;
    virtual bool has_cff_only_blocks() const = 0;
};

// The routing and route-assembly data of one die, by the numbers of the route-assembly data.
class ASM2_IROUTE_INFO {
public:
    virtual ~ASM2_IROUTE_INFO() = default;
    virtual uint32_t get_global_id(DDKN_GRAPH_TYPE graph, uint32_t uid) const = 0;
    // Negative when the pair has none.
    virtual int get_destination_bit_group(uint32_t node, uint32_t source) const = 0;
    virtual int get_num_exclusion_groups(uint32_t node) const = 0;
    virtual int get_exclusion_bit_group(uint32_t node, int index) const = 0;
    virtual int get_num_bits_in_group(uint32_t node, uint32_t group) const = 0;
    virtual int get_flat_address(uint32_t node, uint32_t group, int index) const = 0;
    virtual bool is_encoded_bit_high(uint32_t node, uint32_t group, int index) const = 0;
    virtual bool is_data_loaded() const = 0;
    virtual bool load_data() = 0;
};

// Takes routing bits, by flat CRAM address.
class ASM2_CRF_IROUTING_LISTENER {
public:
    virtual ~ASM2_CRF_IROUTING_LISTENER() = default;
    virtual void set_bit(uint32_t flat_address, bool value) = 0;
};

class ASM2_CRF_IROUTING {
public:
    virtual ~ASM2_CRF_IROUTING() = default;
    virtual void set_listener(ASM2_CRF_IROUTING_LISTENER* listener) = 0;
    // Writes the bits of the connection from the first node into the second.
    virtual void route(uint32_t first_node, uint32_t second_node) = 0;
};

class ASM2_IDEVICE {
public:
    virtual ~ASM2_IDEVICE() = default;
    virtual const ASM2_ITYPE_DEVICE& get_type_device() const = 0;
    virtual void read_sof(const FIO_PATH& path) = 0;
    virtual void write_sof(const FIO_PATH& path) = 0;
    // Reserved: both are the internal error "Not Yet Implemented".
    virtual void read_reserved() = 0;
    virtual void write_reserved() = 0;
    // Made, and given the device's buffers, at the first call.
    virtual ASMM_DEVICE_OBJECT& get_asm_device(const ASMM_IINSTANCE& instance) = 0;
    virtual ASM2_CRF_IROUTING_LISTENER& get_routing_listener() = 0;
};

// The scripting state that the host reaches.
class ASM2_ISCRIPTING0 {
public:
    virtual ~ASM2_ISCRIPTING0() = default;
    virtual int open_device(const std::string& device_name) = 0;
    virtual int open_sof(const std::string& path) = 0;
    virtual int open_project(const ASM2_IPROJECT_DATA& project) = 0;
    // Without project data; the host has nothing to assemble then.
    virtual int open_project() = 0;
    virtual void print(std::ostream& stream, const std::string& path) = 0;
    virtual void write_sof(int index, const std::string& path) = 0;
    virtual void close(int index) = 0;
};

// What the assembler host does for the commands that need its project.
class ZASM_ACCESSOR_PROXY {
public:
    virtual ~ZASM_ACCESSOR_PROXY() = default;
    virtual void open_project_data(const std::string& name) = 0;
    virtual void assemble_project() = 0;
    virtual void dump_re_network(const std::vector<std::string>& arguments) = 0;
};

ASM2_IINSTANCE* bcmasm_create_iinstance(const ASMM_ITYPE_FACTORY& factory,
                                        ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS& converter);
ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS* bcmasm_create_bcm2bits();
ASM2_IROUTE_INFO* bcmasm_create_iroute_info(DDKN_DIE_INFO& die);
ASM2_CRF_IROUTING* bcmasm_create_crf_irouting(ASM2_IROUTE_INFO& route_info);
ASM2_ITYPE_DEVICE* asm2_create_type_device(const char* part_name, const char* device_name);
ASM2_ISCRIPTING0& bcmasm_get_iscripting0();
// With `set`, deletes the stored proxy unless it is the one given, and keeps the one given; answers the stored proxy.
ZASM_ACCESSOR_PROXY* set_and_get_asm2_zasm_accessor(ZASM_ACCESSOR_PROXY* proxy, bool set);
