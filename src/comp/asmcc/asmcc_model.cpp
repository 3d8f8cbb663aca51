/*
 * Holds the static services that the assembler models share, together with the calls that create,
 * replace and destroy them. The unregister calls go through one helper that clears the static
 * before deleting, so they can be repeated or run on a service that was never made. Order matters
 * on the way in: the CGA interface has to be registered before the atom proxy that is handed it,
 * and the facade must be set before the power utility is built. Per-atom state lives on a static
 * blackboard that is wiped before the indices of the next atom are published.
 */
#include "comp/h/asmcc_model_export.h"

#include "comp/h/asmcc_caddy_export.h"
#include "comp/h/asmcc_const_cache_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_power_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/tracked_alloc.h"
#include "platform/netlist/cga_interface.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_atom_le.h"
#include "platform/toolbox/cut_cdr_util.h"
#include "platform/toolbox/cut_pll_util.h"

namespace {

const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

// The pointer is nulled before the delete runs, so code reached from the destructor sees null
// rather than a half-destroyed object. A second call deletes null, which does nothing.
template <class SERVICE>
void destroy(SERVICE*& service)
{
    delete std::exchange(service, nullptr);
}

} // namespace

FIO_PATH ASM_MODEL::s_project_path;
std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, ASM_MODEL*> ASM_MODEL::s_asm_block_model_map;

// Reaching this body, or that of the three handlers below, is an internal error: a model that
// takes part in a phase must supply its own.
void ASM_MODEL::process_beginning_of_phase(ASMDB_SETTING_STREAMS&)
{
    INTERNAL_ERROR("Illegal function call");
}

void ASM_MODEL::process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS&)
{
    INTERNAL_ERROR("Illegal function call");
}

void ASM_MODEL::process_routing_element(CDB_RE_NODE*, ASMDB_SETTING_STREAMS&)
{
    INTERNAL_ERROR("Illegal function call");
}

void ASM_MODEL::process_end_of_phase(ASMDB_SETTING_STREAMS&)
{
    INTERNAL_ERROR("Illegal function call");
}

bool ASM_MODEL::atom_is_a_ff_in_mode(const CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM mode)
{
    if (!atom->is_ff())
        return false;
    // Starts at the zero enumerator, so the comparison below never reads an indeterminate value if
    // the query writes nothing.
    DEV_PHYS_IMPL_ENUM atom_mode{};
    s_cga_interface->get_enum_data(atom, CGA_ENUM_MODE, &atom_mode);
    return atom_mode == mode;
}

CGA_INTERFACE* ASM_MODEL::register_cga_interface(DEV_FAMILY_ENUM family)
{
    // The family has to be initialised first, since the next line picks up whatever interface is
    // then current.
    cga_init_for(family);
    s_cga_interface = cga_current_interface();
    return s_cga_interface;
}

// Can succeed once only while s_chip_model stays set, as a second registration trips the first
// assertion.
void ASM_MODEL::register_chip_model(ASMCC_CHIP_MODEL* chip_model)
{
    INTERNAL_ASSERT(s_chip_model == NULL);
    INTERNAL_ASSERT(chip_model != NULL);
    s_chip_model = chip_model;
}

// The three slots are independent: registering a model for BLOCK_LAB leaves the one for
// BLOCK_NO_TYPE as it was. Another block type is an internal error.
void ASM_MODEL::register_lab_model(const ASM_LAB_MODEL_BASE* model, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    if (block_type == BLOCK_NO_TYPE)
        s_lab_model = model;
    else if (block_type == BLOCK_LAB)
        s_lab_model_lab = model;
    else if (block_type == BLOCK_MEMLAB)
        s_lab_model_memlab = model;
    else
        INTERNAL_ERROR("unknown block type for LABs");
}

void ASM_MODEL::register_asm_block_model(ASM_MODEL* model, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    // A second registration for the same block type replaces the first, and the replaced model is
    // not deleted here.
    s_asm_block_model_map[block_type] = model;
}

ASM_MODEL* ASM_MODEL::get_asm_block_model(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
{
    // Uses find rather than the index operator, so asking for an unregistered type gives null
    // without adding an entry.
    const auto found = s_asm_block_model_map.find(block_type);
    return found == s_asm_block_model_map.end() ? nullptr : found->second;
}

void ASM_MODEL::register_cut_le_util(DEV_FAMILY_ENUM /*family*/)
{
    // The old pointer is overwritten without being freed, so a register call must be matched by
    // its unregister call before the next one. The same holds for the other services created with
    // new below.
    s_cut_le_util = new CUT_ATOM_LE;
}

void ASM_MODEL::unregister_cut_le_util()
{
    destroy(s_cut_le_util);
}

// Null for a family whose atoms have no pins, pads or buffers of their own.
void ASM_MODEL::register_cut_io_util(DEV_FAMILY_ENUM family)
{
    // Ownership passes from the smart pointer to the static, and unregister_cut_io_util() frees it
    // later, null included.
    s_cut_io_util = CUT_ATOM_IO::create_util(family).release();
}

void ASM_MODEL::unregister_cut_io_util()
{
    destroy(s_cut_io_util);
}

void ASM_MODEL::register_cut_pll_util()
{
    s_cut_pll_util = new CUT_PLL_UTIL;
}

void ASM_MODEL::unregister_cut_pll_util()
{
    destroy(s_cut_pll_util);
}

void ASM_MODEL::register_cut_cdr_util()
{
    s_cut_cdr_util = new CUT_CDR_UTIL;
}

void ASM_MODEL::unregister_cut_cdr_util()
{
    destroy(s_cut_cdr_util);
}

void ASM_MODEL::register_pwr_util()
{
    s_pwr_util = new ASM_PWR_UTIL(s_cmp);
}

void ASM_MODEL::unregister_pwr_util()
{
    destroy(s_pwr_util);
}

void ASM_MODEL::register_io_atom_proxy(DEV_FAMILY_ENUM base_family, DEV_FAMILY_ENUM user_family)
{
    // The proxy receives the interface pointer as it stands now, so register_cga_interface() must
    // have run.
    s_io_atom_proxy = new ASM_IO_ATOM_PROXY(base_family, user_family, s_cga_interface);
}

void ASM_MODEL::unregister_io_atom_proxy()
{
    destroy(s_io_atom_proxy);
}

void ASM_MODEL::register_re_proxy(DEV_FAMILY_ENUM family, const DEV_DIE_INFO* die_info)
{
    // A family with no row in the proxy's table is an internal error raised by this constructor.
    s_re_proxy = new ASM_RE_PROXY(family, die_info);
}

void ASM_MODEL::unregister_re_proxy()
{
    destroy(s_re_proxy);
}

void ASM_MODEL::unregister_const_cache()
{
    destroy(s_asm_const_cache);
}

void ASM_MODEL::unregister_netlist_faq()
{
    // The caddies hold their own copy of this pointer, so it is cleared before the object goes
    // away and cannot dangle.
    ASMCC_ATOM_CADDY::s_netlist_faq = nullptr;
    destroy(s_netlist_faq);
}

void ASM_MODEL::allocate_pterm_literal_vec()
{
    s_pterm_literal_vec = new std::vector<std::vector<CDB_PTERM_LITERAL_USAGE>>;
}

void ASM_MODEL::delete_pterm_literal_vec()
{
    destroy(s_pterm_literal_vec);
}

void ASM_ATOM_PREPROCESSOR::pre_process_atom(CDB_ATOM_NODE* atom)
{
    // Wiping first keeps an index of the previous atom from being read for an atom that does not
    // publish that index.
    reset_static_indicies();
    publish_atom_indices(atom);
}

void ASM_ATOM_PREPROCESSOR::reset_static_indicies()
{
    // Assigning a whole default-constructed blackboard resets every field at once, including
    // fields added to the type later.
    static constexpr ASM_ATOM_BLACKBOARD k_wiped;
    ASM_MODEL::s_atom_blackboard = k_wiped;
}

void asmcc_debug_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    msg_local_vdebug(PALVOR_MODULE_TAG, MSG_DEFAULT_DEBUG_LEVEL, format, args);
    va_end(args);
}
