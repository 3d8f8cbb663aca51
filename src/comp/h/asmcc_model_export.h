#pragma once

#include "platform/assembler/asmdb_setting_streams.h"
#include "platform/base/file_path.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_phys_impl.h"

#include <map>
#include <vector>

class ASMCC_CADDY_SHACK_BASE;
class ASMCC_CHIP_MODEL;
class ASMCC_NETLIST_FAQ;
class ASMCC_SUBSPACE_CZAR;
class ASMDB_DIE;
class ASMDB_DIRT;
class ASMIO_MODULAR_IO_PIN_MODEL;
class ASMJW_MODEL_BASE;
class ASMPLL_MODEL_BASE;
class ASMRAM_MEMORY_CONTENT_REGISTRAR;
class ASM_BITFIELD;
class ASM_BLC_CACHE_MODEL;
class ASM_CLOCKSPINE_MODEL;
class ASM_CONST_CACHE;
class ASM_DDB_PROXY;
class ASM_DLL_MODEL;
class ASM_HSSI_MODEL_BASE;
class ASM_IO_ATOM_PROXY;
class ASM_IO_PIN_MODEL;
class ASM_LAB_MODEL_BASE;
class ASM_OPTIONS;
class ASM_PLL_MODEL;
class ASM_PWR_UTIL;
class ASM_RE_PROXY;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;
class CDB_RE_NODE;
class CGA_INTERFACE;
class CMP_FACADE;
class CUT_ATOM_IO;
class CUT_ATOM_LE;
class CUT_CDR_UTIL;
class CUT_PLL_UTIL;
class DEV_DIE_INFO;
class DEV_FAMILY_MANAGER;
class DEV_PART_MANAGER;
class HDB_CMP_ACTION_PT_INSTANCE;

enum ASM_PLL_TYPE : int32_t {
    ASM_PLL_TYPE_NONE = 5,
};

// How a product term uses one literal.
enum CDB_PTERM_LITERAL_USAGE : int32_t;

// Where the atom being visited lies, as ASM_MODEL's blackboard holds it: one record, so that the blackboard is wiped
// for every atom by one copy rather than by a store to each of its many fields.
struct ASM_ATOM_BLACKBOARD {
#define MEMBER(TYPE, name, reset_value) TYPE name = reset_value;
#include "comp/h/asmcc_atom_blackboard.def"
#undef MEMBER
};

// The root of everything that takes part in an assembler run.
//
// An object is a visitor: in each phase the driver makes the process calls whose query answers 1. The class is the
// run's registry of services and the blackboard that describes the atom being visited; every plug-in reads both.
class ASM_MODEL {
public:
    virtual ~ASM_MODEL() = default;

    virtual void process_beginning_of_phase(ASMDB_SETTING_STREAMS& streams);
    virtual void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams);
    virtual void process_routing_element(CDB_RE_NODE* re_node, ASMDB_SETTING_STREAMS& streams);
    virtual void process_end_of_phase(ASMDB_SETTING_STREAMS& streams);

    virtual int query_beginning_of_phase() { return 0; }
    virtual int query_atom() { return 0; }
    virtual int query_routing_element() { return 0; }
    virtual int query_end_of_phase() { return 0; }
    // A visitor of atoms that acts only on those for which one of the published block indexes is set (not negative)
    // names that index, and the driver may then leave out the call for any other atom.
    virtual const int32_t* query_atom_gate() { return nullptr; }
    // A visitor of atoms that acts only on some atoms answers 1 and tells them apart in acts_on, which is asked once
    // the atom's blocks are published and before any visitor sees it. Where every visitor of atoms of a phase tells
    // them apart, the driver shows each only the atoms that it acts on, and leaves out the rest of the preprocessing
    // of an atom that none acts on.
    virtual int query_atom_kinds() { return 0; }
    virtual bool acts_on(const CDB_ATOM_NODE*) { return true; }

    // Whether the atom is a flip-flop with that physical implementation.
    static bool atom_is_a_ff_in_mode(const CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM mode);

    // The state of the run.

    static void register_base_family(DEV_FAMILY_ENUM family) { s_base_family = family; }
    static void register_user_family(DEV_FAMILY_ENUM family) { s_user_family = family; }
    static void register_project_path(const FIO_PATH& path) { s_project_path = path; }
    static void set_castline_mode(bool on) { s_is_castline_mode = on; }
    static void set_pe_test_mode(bool on) { s_is_pe_test_mode = on; }
    static uint32_t get_num_errors() { return s_num_errors; }
    static void set_num_errors(uint32_t count) { s_num_errors = count; }
    static uint32_t get_pof_id() { return s_pof_id; }
    static void set_pof_id(uint32_t id) { s_pof_id = id; }

    static inline DEV_FAMILY_ENUM s_base_family{};
    static inline DEV_FAMILY_ENUM s_user_family{};
    static FIO_PATH s_project_path;
    static inline bool s_is_castline_mode = false; // the device is a structured ASIC: bits go to the caddies
    static inline bool s_is_pe_test_mode = false;
    static inline uint32_t s_num_errors = 0;
    static inline uint32_t s_pof_id = 1;

    // Services that belong to somebody else.

#define SERVICE(TYPE, member, register_function)                                                                       \
    static inline TYPE* member = nullptr;                                                                              \
    static void register_function(TYPE* service)                                                                       \
    {                                                                                                                  \
        member = service;                                                                                              \
    }
#include "comp/h/asmcc_stored_services.def"
#undef SERVICE

    static void unregister_memory_content_registrar()
    {
        s_memory_content_registrar = nullptr;
    }
    static CGA_INTERFACE* register_cga_interface(DEV_FAMILY_ENUM family);
    static void unregister_cga_interface()
    {
        s_cga_interface = nullptr;
    }
    // A run has exactly one chip model.
    static void register_chip_model(ASMCC_CHIP_MODEL* chip_model);
    static void unregister_chip_model()
    {
        s_chip_model = nullptr;
    }
    static void register_lab_model(const ASM_LAB_MODEL_BASE* model, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    static void register_asm_block_model(ASM_MODEL* model, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    // Null when the block type has no model.
    static ASM_MODEL* get_asm_block_model(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);

    static inline CGA_INTERFACE* s_cga_interface = nullptr;
    static inline ASMCC_CHIP_MODEL* s_chip_model = nullptr;
    static inline const ASM_LAB_MODEL_BASE* s_lab_model = nullptr;
    static inline const ASM_LAB_MODEL_BASE* s_lab_model_lab = nullptr;
    static inline const ASM_LAB_MODEL_BASE* s_lab_model_memlab = nullptr;
    static std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, ASM_MODEL*> s_asm_block_model_map;

    // Services that this library owns from their registration until the matching call deletes them.

    static void register_cut_le_util(DEV_FAMILY_ENUM family);
    static void unregister_cut_le_util();
    static void register_cut_io_util(DEV_FAMILY_ENUM family);
    static void unregister_cut_io_util();
    static void register_cut_pll_util();
    static void unregister_cut_pll_util();
    static void register_cut_cdr_util();
    static void unregister_cut_cdr_util();
    // After register_cmp.
    static void register_pwr_util();
    static void unregister_pwr_util();
    // After register_cga_interface.
    static void register_io_atom_proxy(DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family);
    static void unregister_io_atom_proxy();
    static void register_re_proxy(DEV_FAMILY_ENUM family, const DEV_DIE_INFO* die_info);
    static void unregister_re_proxy();
    static void register_const_cache(const ASM_CONST_CACHE* cache)
    {
        s_asm_const_cache = cache;
    }
    static void unregister_const_cache();
    static void register_netlist_faq(ASMCC_NETLIST_FAQ* faq)
    {
        s_netlist_faq = faq;
    }
    static void unregister_netlist_faq();
    static void allocate_pterm_literal_vec();
    static void delete_pterm_literal_vec();

    static inline CUT_ATOM_LE* s_cut_le_util = nullptr;
    static inline CUT_ATOM_IO* s_cut_io_util = nullptr;
    static inline CUT_PLL_UTIL* s_cut_pll_util = nullptr;
    static inline CUT_CDR_UTIL* s_cut_cdr_util = nullptr;
    static inline ASM_PWR_UTIL* s_pwr_util = nullptr;
    static inline ASM_IO_ATOM_PROXY* s_io_atom_proxy = nullptr;
    static inline ASM_RE_PROXY* s_re_proxy = nullptr;
    static inline const ASM_CONST_CACHE* s_asm_const_cache = nullptr;
    static inline ASMCC_NETLIST_FAQ* s_netlist_faq = nullptr;
    static inline std::vector<std::vector<CDB_PTERM_LITERAL_USAGE>>* s_pterm_literal_vec = nullptr;

    // Where the atom being visited lies; see ASM_ATOM_PREPROCESSOR. Each field of the record goes by a name of its
    // own, bound to it once and for all, so that a use reaches the field as it would a member of its own.
    static inline ASM_ATOM_BLACKBOARD s_atom_blackboard;
#define MEMBER(TYPE, name, reset_value) static constexpr TYPE& name = s_atom_blackboard.name;
#include "comp/h/asmcc_atom_blackboard.def"
#undef MEMBER
};

// The driver's hook before each atom: wipes the blackboard of ASM_MODEL and lets the subclass describe the new atom.
class ASM_ATOM_PREPROCESSOR {
public:
    explicit ASM_ATOM_PREPROCESSOR(uint32_t preprocessor_arg) : m_preprocessor_arg(preprocessor_arg) {}
    virtual ~ASM_ATOM_PREPROCESSOR() = default;

    void pre_process_atom(CDB_ATOM_NODE* atom);

protected:
    // Sets both s_atom_asm_index and s_atom_block_type, or neither.
    virtual void publish_atom_indices(CDB_ATOM_NODE* atom) = 0;
    static void reset_static_indicies();

    uint32_t m_preprocessor_arg; // for the subclass
};

// One printf-style line on the library's debug channel.
void asmcc_debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
