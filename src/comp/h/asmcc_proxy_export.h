// The plug-ins' views of the device, of routing elements and of I/O atoms.
#pragma once

#include "platform/assembler/asmdb_types.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"

#include <map>

class CDB_ATOM_NODE;
class CDB_RE_NODE;
class CDB_RE_OBJECT;
class CGA_INTERFACE;
class DEV_BASIC_INFO;
class DEV_DIE_INFO;
class DEV_PAD_INFO;
class DEV_PKG_INFO;

enum ASM_DEVICE_TYPE : int32_t {
    ASM_DEVICE_PRODUCT_TERM = 1,
    ASM_DEVICE_FPGA = 2,
    ASM_DEVICE_LUT_CPLD = 3,
};

// The device counts that setting writers need again and again, taken once. A count that the family lacks is 0.
class ASM_DDB_PROXY {
public:
    ASM_DDB_PROXY(const DEV_BASIC_INFO* basic_info, const DEV_DIE_INFO* die_info, const DEV_PAD_INFO* pad_info,
                  const DEV_PKG_INFO* pkg_info, DEV_SPEED_ENUM speed_grade);
    virtual ~ASM_DDB_PROXY() = default;

    // Constructing the proxy for any other family is an internal error.
    static bool supports(DEV_FAMILY_ENUM family) { return find_family_row(family) != nullptr; }

    const DEV_BASIC_INFO* get_basic_info() const { return m_basic_info; }
    const DEV_DIE_INFO* get_die_info() const { return m_die_info; }
    const DEV_PAD_INFO* get_pad_info() const { return m_pad_info; }
    const DEV_PKG_INFO* get_pkg_info() const { return m_pkg_info; }
    DEV_SPEED_ENUM get_speed_grade() const { return m_speed_grade; }
    ASM_DEVICE_TYPE get_device_type() const { return m_device_type; }

    // A kind of element that the device does not describe is an internal error.
    uint32_t get_num_elem(DEV_ELEMENT_ENUM element) const;
    uint32_t get_elem_local_count(DEV_ELEMENT_ENUM element) const;

    uint32_t get_num_labs() const { return m_num_labs; }
    uint32_t get_num_lcells_per_lab() const { return m_num_lcells_per_lab; }
    uint32_t get_num_pia_lines_per_lab() const { return m_num_pia_lines_per_lab; }
    uint32_t get_num_macrocells_per_lab() const { return m_num_macrocells_per_lab; }
    uint32_t get_num_total_macrocells() const { return m_num_total_macrocells; }
    bool die_has_lab_2x2_pia_mux() const { return m_has_lab_2x2_pia_mux; }
    uint32_t get_num_io_pads() const { return m_num_io_pads; }
    uint32_t get_num_pia_lines_per_io() const { return m_num_pia_lines_per_io; }
    uint32_t get_num_plls() const { return m_num_plls; }
    uint32_t get_num_cdr_channels() const { return m_num_cdr_channels; }
    uint32_t get_num_cdr_quads() const { return m_num_cdr_quads; }
    bool is_hps_devce() const { return m_is_hps_device; }
    bool is_device_with_hp_40_hmcphy() const { return m_has_hp_40_hmcphy; }
    bool is_hssi_device() const { return m_is_hssi_device; }

    uint32_t get_num_eab(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    uint32_t get_num_pia_lines_per_eab(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const { return get_ram(type).pia_lines; }
    uint32_t get_num_ram_cascade_address_lines(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
    {
        return get_ram(type).cascade_address_lines;
    }
    uint32_t get_num_ram_read_address_lines(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
    {
        return get_ram(type).address_lines;
    }
    uint32_t get_num_ram_write_address_lines(ASMDB_ARCH_GROUP_BLOCK_TYPE type) const
    {
        return get_ram(type).address_lines;
    }

    // No supported family has any of these.
    uint32_t get_num_blocks_per_eab(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    bool internal_fast_line_can_be_fed_from_ram_pia() const { return false; }
    bool ram_atom_is_per_slice() const { return false; }
    uint32_t get_num_hssi_rx_plls() const { return 0; }
    uint32_t get_num_rx_channels() const { return 0; }
    uint32_t get_num_tx_channels() const { return 0; }

private:
    struct RAM_RECORD {
        uint32_t pia_lines = 0;
        uint32_t cascade_address_lines = 0;
        uint32_t address_lines = 0;
    };
    struct COUNT;
    struct FAMILY_ROW;

    static const FAMILY_ROW* find_family_row(DEV_FAMILY_ENUM family);
    uint32_t evaluate(const COUNT& count) const;
    const RAM_RECORD& get_ram(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    void read_alm_count();
    void read_hard_block_flags();
    void read_cdr_counts();
    void read_macrocell_counts();

    const DEV_BASIC_INFO* m_basic_info;
    const DEV_DIE_INFO* m_die_info;
    const DEV_PAD_INFO* m_pad_info;
    const DEV_PKG_INFO* m_pkg_info;
    DEV_SPEED_ENUM m_speed_grade;
    ASM_DEVICE_TYPE m_device_type = ASM_DEVICE_FPGA;
    uint32_t m_num_labs = 0;
    uint32_t m_num_lcells_per_lab = 0;
    uint32_t m_num_pia_lines_per_lab = 0;
    uint32_t m_num_macrocells_per_lab = 0;
    uint32_t m_num_total_macrocells = 0;
    uint32_t m_num_io_pads = 0;
    uint32_t m_num_pia_lines_per_io = 0;
    uint32_t m_num_plls = 0;
    uint32_t m_num_cdr_channels = 0;
    uint32_t m_num_cdr_quads = 0;
    bool m_has_lab_2x2_pia_mux = false;
    bool m_is_hps_device = false;
    bool m_has_hp_40_hmcphy = false;
    bool m_is_hssi_device = false;
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, RAM_RECORD> m_rams;
};

// Turns a routing element into the numbers that arch groups use, by the rules of a family.
class ASM_RE_PROXY {
public:
    ASM_RE_PROXY(DEV_FAMILY_ENUM family, const DEV_DIE_INFO* die_info);
    virtual ~ASM_RE_PROXY() = default;

    // Constructing the proxy for any other family is an internal error.
    static bool supports(DEV_FAMILY_ENUM family) { return find_family_row(family) != nullptr; }

    // The element's number among its like in one place.
    uint32_t get_index(const CDB_RE_NODE* re_node) const;
    uint32_t get_internal_index(DEV_GLOBAL_ID gid) const;
    uint32_t get_row(const CDB_RE_NODE* re_node) const;
    uint32_t get_col(const CDB_RE_NODE* re_node) const;
    // The first element upstream of the input that does more than pass its signal on.
    CDB_RE_NODE* get_first_useful_re_source(const CDB_RE_OBJECT* re_iterm) const;

private:
    struct FAMILY_ROW;

    static const FAMILY_ROW* find_family_row(DEV_FAMILY_ENUM family);

    const FAMILY_ROW* m_rules;
    const DEV_DIE_INFO* m_die_info;
};

enum CDB_IO_REGISTER_MODE_ENUM : int;
enum CDB_IO_RESET_MODE_ENUM : int;
enum CDB_ATOM_LEVELING_DELAY_CHAIN_CLOCK_SOURCE_ENUM : int;

// Typed answers about the registers of an I/O atom. A parameter that the atom lacks is an internal error.
class ASM_IO_ATOM_PROXY {
public:
    ASM_IO_ATOM_PROXY(DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family, const CGA_INTERFACE* cga_interface);

    bool output_powers_up_high(const CDB_ATOM_NODE* atom) const;
    bool input_powers_up_high(const CDB_ATOM_NODE* atom) const;
    bool oe_powers_up_high(const CDB_ATOM_NODE* atom) const;
    CDB_IO_REGISTER_MODE_ENUM get_output_register_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_REGISTER_MODE_ENUM get_oe_register_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_REGISTER_MODE_ENUM get_input_register_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_RESET_MODE_ENUM get_output_reset_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_RESET_MODE_ENUM get_oe_reset_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_RESET_MODE_ENUM get_input_reset_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_RESET_MODE_ENUM get_output_synch_reset_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_RESET_MODE_ENUM get_oe_synch_reset_mode(const CDB_ATOM_NODE* atom) const;
    CDB_IO_RESET_MODE_ENUM get_input_synch_reset_mode(const CDB_ATOM_NODE* atom) const;
    CDB_ATOM_LEVELING_DELAY_CHAIN_CLOCK_SOURCE_ENUM get_leveling_delay_clock_source(const CDB_ATOM_NODE* atom) const;

private:
    const CGA_INTERFACE* m_cga_interface;
};
