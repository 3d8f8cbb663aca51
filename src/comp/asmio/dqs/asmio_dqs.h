// The base of the writers that set something in a DQS group, in any generation.
#pragma once

#include "comp/asmio/asmio_factory.h"

// What is recorded for the I/O that stands for the group; all clear when nothing is.
const ASMIO_USAGE_MASK& get_dqs_io_usage_mask(int32_t dqs_index);

// The HIO, VIO or GPIO that the current atom lies in; the index is -1 for an atom outside the I/Os.
std::pair<ASMDB_ARCH_GROUP_BLOCK_TYPE, int32_t> asmio_get_local_io();
// That I/O's index in another kind of block; -1 when there is none.
int32_t asmio_convert_local_io(ASMDB_ARCH_GROUP_BLOCK_TYPE to);

// The block of the arch group's type that the current atom belongs to; -1 when there is none.
using ASMIO_DQS_RESOLVER = int32_t (*)(const ASMDB_ARCH_GROUP_BASE* group);
int32_t resolve_dqs_index(const ASMDB_ARCH_GROUP_BASE* group);
// BLOCK_DQS or one of its variants.
bool asmio_is_dqs_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
// For settings that only the group's own atoms decide: s_dqs_index, whatever the block type.
int32_t asmio_get_own_dqs_index(const ASMDB_ARCH_GROUP_BASE* group);

// The atom that a writer is shown, in the DQS group that it belongs to.
struct ASMIO_DQS_SITE {
    const CDB_ATOM_NODE* atom;
    const ASMDB_ARCH_GROUP_BASE* group;
    int32_t index;

    ASMDB_ARCH_GROUP_TYPE type() const { return group->get_type(); }
    int32_t group_index() const { return group->get_index(); }
    ASMIO_IO_USAGE_ENUM usage() const { return ASM_MODEL::s_modular_io_pin_model->get_io_type(atom); }
    bool has(ASMIO_IO_USAGE_ENUM part) const { return get_dqs_io_usage_mask(index).test(part); }
    bool has_any(ASMIO_USAGES parts) const;
};

class ASMIO_MIO_DQS_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    explicit ASMIO_MIO_DQS_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* group);

    int query_atom() override { return 1; }

protected:
    // Both write nothing without a setting or an index.
    void write(int32_t index, ASMIO_SETTING setting, ASMDB_SETTING_STREAMS& streams) const;
    // Also writes the complementary group, on the parts that need it.
    void write_mirrored(int32_t index, ASMIO_SETTING setting, ASMDB_SETTING_STREAMS& streams) const;

private:
    bool m_write_complementary_dqs;
};

using ASMIO_DQS_RULE = std::function<ASMIO_SETTING(const ASMIO_DQS_SITE&)>;
// Whether a setting is this atom's to decide.
using ASMIO_DQS_CONDITION = std::function<bool(const ASMIO_DQS_SITE&)>;

struct ASMIO_DQS_OPTIONS {
    ASMIO_DQS_RESOLVER resolve = resolve_dqs_index;
    bool mirrored = false;
    // An atom without an index is the internal error "io_index != -1", instead of being passed over.
    bool needs_index = false;
    void (*check)() = nullptr; // runs as the writer is made
};

// A writer without state that asks the rule at each atom with an index, or at those of one kind.
ASMIO_MAKER asmio_ask_dqs(ASMIO_DQS_RULE rule, const ASMIO_DQS_OPTIONS& options = {});
ASMIO_MAKER asmio_ask_dqs(CDB_ATOM_BASIC_TYPE kind, ASMIO_DQS_RULE rule, const ASMIO_DQS_OPTIONS& options = {});

// An input of an atom, and where a signal enters a DQS group's element; nothing for an atom that does not take it.
struct ASMIO_DQS_INPUT {
    DB_INPUT_PORT_TYPE port;
    uint16_t bit = 0;
};
using ASMIO_DQS_ENTRY = std::optional<ASMIO_DQS_INPUT>;

inline ASMIO_DQS_ENTRY asmio_enter_if(bool is_entry, DB_INPUT_PORT_TYPE port, uint16_t bit = 0)
{
    return is_entry ? ASMIO_DQS_ENTRY({port, bit}) : std::nullopt;
}

// The element that drives a routing input, or a routed atom input's routing input.
const CDB_RE_NODE* asmio_get_source_element(const CDB_RE_OBJECT* re_iterm);

// The inputs that the group's logic block must drive when the parameter has the value that hands it the setting.
struct ASMIO_DQS_CONTROL {
    uint32_t dynamic_value;
    DB_INPUT_PORT_TYPE port;
    int width;
    ASMIO_DRIVER_RULE driver;
    std::string missing;
};

// The property-copy rule: the parameter of each atom that the condition admits, as it stands.
ASMIO_DQS_RULE asmio_copy_dqs(ASMIO_DQS_CONDITION applies, ASMIO_PROPERTY property,
                              std::optional<ASMIO_DQS_CONTROL> control = {});

// The fitter records static delays on pads.
enum class ASMIO_DQS_HOLDER { ATOM, STROBE_PAD, LOCAL_PAD };
// The same for a delay, read from the atom or from the pad that holds it. Every group must have a strobe pin, whether
// the setting applies or not.
ASMIO_DQS_RULE asmio_copy_dqs_delay(ASMIO_DQS_CONDITION applies, CGA_UINT_DATA_ENUM id,
                                    ASMIO_DQS_HOLDER holder = ASMIO_DQS_HOLDER::ATOM);

// The DLL that drives every driven delay-control input of a leveling stage, as `locate` names it; two that differ are
// the internal error `disagree`.
std::optional<uint32_t> asmio_find_common_dll(const CDB_ATOM_NODE* atom,
                                              const std::function<uint32_t(const CDB_ATOM_NODE* dll)>& locate,
                                              const char* disagree);

// The routing element that does more than pass the signal on to an input, which must be driven and routed.
const CDB_RE_NODE* asmio_get_useful_source(const CDB_ATOM_ITERM* iterm);

// A parameter of an atom of a DQS group.
template <class ID>
constexpr ASMIO_PROPERTY asmio_dqs_property(ID id)
{
    return {id, "Illegal DQS atom state"};
}

// The I/O of the group's strobe, which must exist.
std::pair<ASMDB_ARCH_GROUP_BLOCK_TYPE, int32_t> asmio_get_strobe_io(int32_t dqs_index);
// The pad atom of the group's strobe, and that of the current atom's I/O.
const CDB_ATOM_NODE* asmio_get_strobe_pad(int32_t dqs_index);
const CDB_ATOM_NODE* asmio_get_local_pad(const char* no_io_text, const char* no_pad_text);

enum ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT : uint32_t {
    ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_DQS_BUS = 0,
    ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_PHASE_SHIFTED = 1,
    ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_ZERO_PHASE = 2,
    ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT_MAX = 3, // no clock
};
ASM_DDR_IO_CLK_DIVIDER_INPUT_SELECT get_io_clock_divider_input_select(const CDB_ATOM_NODE* atom);
// A divider drives the input, with no routing between them.
bool asmio_is_fed_by_divider(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);

// The atom has that kind, and lies in a place with that physical implementation.
inline bool asmio_is_stage(const CDB_ATOM_NODE* atom, CDB_ATOM_BASIC_TYPE kind, DEV_PHYS_IMPL_ENUM phys_impl)
{
    return atom->is_kind(kind) && asmio_get_phys_impl(atom) == phys_impl;
}
inline bool asmio_is_half_rate_dqs_enable(const CDB_ATOM_NODE* atom)
{
    return asmio_is_stage(atom, CDB_KIND_DDIO_OUT, DEV_PHYS_IMPL_HALF_RATE_DQS_ENABLE);
}
inline bool asmio_is_at_oct_register(const CDB_ATOM_NODE* atom)
{
    return atom->get_location_element() == DEV_ELEMENT_MP_DDIO_OCT;
}
inline bool asmio_uses_leveled_clock(const CDB_ATOM_NODE* atom)
{
    return atom->is_output_phase_alignment() || atom->is_input_phase_alignment() || atom->is_dqs_enable_ctrl();
}
inline bool asmio_is_config(const CDB_ATOM_NODE* atom)
{
    return atom->is_dqs_config() || atom->is_io_config();
}

// The clock enable and both resets of a register that has none must be open or tied off.
void asmio_check_register_controls_unused(const CDB_ATOM_NODE* atom);
