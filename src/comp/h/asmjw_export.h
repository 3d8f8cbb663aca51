// The transceiver plug-in of the assembler: the base of its setting writers, the interface of the transceiver family
// models that they read, and the factory that answers the driver for every transceiver arch group.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"
#include "platform/ids/asmdb_arch_group_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_element.h"

#include <map>

class ASMJW_28NM_BASE_MODEL;
class ASMJW_CLXIV_MODEL;
class ASMJW_HALVERNIIJW_MODEL;
class ASMJW_MODEL_BASE_SHARED;
class ASMJW_WJW_MODEL;

// The facts of one transceiver family that the setting writers need. Exactly one concrete family model exists in a
// run; it registers itself as ASM_MODEL::s_jw_model. Every operation added here is a down-cast to one branch of the
// family tree or a question that only a concrete family answers, so each body here stops the run with
// "Illegal function call".
class ASMJW_MODEL_BASE : public ASM_MODEL {
public:
    // The data-path mode of one channel, from its data width and the flag that splits the 16- and 20-bit widths.
    enum ASMJW_CHANNEL_MODE : int32_t {
        ASMJW_CHANNEL_MODE_8 = 1,
        ASMJW_CHANNEL_MODE_10 = 2,
        ASMJW_CHANNEL_MODE_16 = 3,
        ASMJW_CHANNEL_MODE_16_SPLIT = 4,
        ASMJW_CHANNEL_MODE_20 = 5,
        ASMJW_CHANNEL_MODE_20_SPLIT = 6,
        ASMJW_CHANNEL_MODE_32 = 7,
        ASMJW_CHANNEL_MODE_40 = 8,
    };
    using GID_TO_INDEX_MAP = std::map<uint32_t, uint64_t>;

    ASMJW_MODEL_BASE() = default;
    // The interface has no state: copying it copies nothing.
    ASMJW_MODEL_BASE(const ASMJW_MODEL_BASE&) : ASM_MODEL() {}
    ASMJW_MODEL_BASE& operator=(const ASMJW_MODEL_BASE&) { return *this; }
    ~ASMJW_MODEL_BASE() override = default;

    // Each answers the object itself on its own branch.
    virtual ASMJW_HALVERNIIJW_MODEL* get_halverniijw_model();
    virtual ASMJW_WJW_MODEL* get_wjw_model();
    virtual ASMJW_CLXIV_MODEL* get_clxiv_model();
    virtual ASMJW_MODEL_BASE_SHARED* get_base_shared_model();
    virtual ASMJW_28NM_BASE_MODEL* get_28nm_base_model();

    // The arch-group index and block type of the block that holds the atom.
    virtual void get_index_and_type(const CDB_ATOM_NODE* atom, long* index,
                                    ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;
    // The block of type `to` that corresponds to block `index` of type `from`.
    virtual long convert_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE from, ASMDB_ARCH_GROUP_BLOCK_TYPE to) const;
    // The index, among the blocks of the type, of the block with the global id; get_global_id is the reverse.
    virtual long get_index(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual const GID_TO_INDEX_MAP* get_block_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual uint32_t get_global_id(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual void get_channel_mode(CDB_ATOM_NODE* atom, ASMJW_CHANNEL_MODE& mode) const;
    // The clock-management-unit atom that serves the atom's channel.
    virtual CDB_ATOM_NODE* get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const;
    // The device element of that kind that contains the element with the global id.
    virtual uint32_t get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const;
    // The atom's port that an arch group (block type, type and two indexes) stands for; the input form also gives
    // three flags.
    virtual void find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                      ASMDB_ARCH_GROUP_TYPE type, long first_index, long second_index,
                                      DB_INPUT_PORT_TYPE& port, long& port_index, bool& first_flag, bool& second_flag,
                                      bool& third_flag) const;
    virtual void find_output_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                       ASMDB_ARCH_GROUP_TYPE type, long first_index, long second_index,
                                       DB_OUTPUT_PORT_TYPE& port, long& port_index) const;
};

// The base of the models of the families that share one index and port service (32, 42, 44 and 50). It holds here
// only what the setting writers ask of it; the family models give the answers.
class ASMJW_MODEL_BASE_SHARED : public ASMJW_MODEL_BASE {
public:
    ASMJW_MODEL_BASE_SHARED* get_base_shared_model() override { return this; }
};

// The model of family 50, as far as the setting writers use it: what the part of the device is, fixed when the model
// is made, after the device proxy has been registered.
class ASMJW_WJW_MODEL : public ASMJW_MODEL_BASE_SHARED {
public:
    ASMJW_WJW_MODEL();
    ASMJW_WJW_MODEL* get_wjw_model() override { return this; }

    // The part is no engineering sample.
    bool is_wjw_rev_b() const { return m_is_rev_b; }
    // The part is an engineering sample of the first base device of the family, whose silicon needs the changes of
    // its errata.
    bool check_to_include_es_related_code_change() const { return m_es_related_code_change; }

protected:
    bool m_is_rev_b = true;
    bool m_es_related_code_change = false;
};

// The model of family 6, as far as the setting writers use it.
class ASMJW_HALVERNIIJW_MODEL : public ASMJW_MODEL_BASE {
public:
    ASMJW_HALVERNIIJW_MODEL* get_halverniijw_model() override { return this; }

    // The clock input of the receiver's clock-recovery unit: the physical selection that the quad's CMU maps the
    // receiver's logical choice to, nine choices per channel.
    int get_cru_clock_input(const CDB_ATOM_NODE* atom) const;
};

// The model of the CLXIV family, as far as the setting writers use it.
class ASMJW_CLXIV_MODEL : public ASMJW_MODEL_BASE_SHARED {
public:
    ASMJW_CLXIV_MODEL* get_clxiv_model() override { return this; }

    // The physical IQ tap that serves an IQ tap routing element: its global id, block index and block type.
    virtual void convert_iqtap_re_to_phys_iqtap(uint32_t re_gid, uint32_t* phys_gid, long* index,
                                                ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;
};

// The base of the transceiver setting writers: it maps a transceiver atom to the block index and block type that an
// arch group addresses.
class ASMJW_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    // Constructing an arch group starts a new design, so the resolution remembered from the last one is dropped.
    explicit ASMJW_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group,
                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE);
    ~ASMJW_ARCH_GROUP() override = default;

protected:
    // The atom's index and block type when the block type is this group's, else -1 and BLOCK_NO_TYPE. The last
    // answer is remembered, since the driver shows one atom to all arch groups of a block type in a row.
    void resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                       ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;
    // Whether the global id lies in the left half of the die.
    static bool is_left_side(uint32_t gid);

    struct RESOLUTION {
        int32_t index = -1;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    };
    // What resolve_index gives, as one value.
    RESOLUTION resolved(const CDB_ATOM_NODE* atom) const
    {
        RESOLUTION found;
        resolve_index(atom, &found.index, &found.block_type);
        return found;
    }

private:
    RESOLUTION classify(const CDB_ATOM_NODE* atom) const;
    RESOLUTION ask_family_model(const CDB_ATOM_NODE* atom) const;
    RESOLUTION resolve_cmu(const CDB_ATOM_NODE* atom) const;
    bool is_cmu_side_group() const;

    struct CACHE_ENTRY {
        int atom_id = -1;
        ASMDB_ARCH_GROUP_BLOCK_TYPE key_block_type = BLOCK_NO_TYPE;
        bool is_cmu_side_group = false;
        RESOLUTION answer;
    };
    static CACHE_ENTRY s_cache; // shared by all arch groups: the last resolution
};

// The factory of the plug-in: a new writer for an arch group of this plug-in, null for any other. The chip entry and
// the path are those of the common factory signature and are not read.
ASM_ARCH_GROUP* asmjw_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                             const FIO_PATH* path);
