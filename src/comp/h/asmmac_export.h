// The DSP plug-in of the assembler: the model of all DSP blocks, and the factory of the writers that read it.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"
#include "platform/device/dev_location.h"

#include <memory>
#include <vector>

class ASM_SINGLE_MAC_MODEL;
enum CUT_MAC_MODE_ENUM : int;

class ASM_MAC_MODEL_SPACE : public ASM_MODEL {
public:
    // A clock, enable or clear line, and how many rows above the block's own y it enters.
    struct MAC_SECONDARY_INPUT_INTERFACE {
        uint32_t port_type;
        uint32_t physical_line;
        uint32_t row_offset;
    };
    using SECONDARY_INPUTS = std::vector<MAC_SECONDARY_INPUT_INTERFACE>;

    // The first output position of rows A to H.
    static constexpr uint32_t OA = 0, OB = 18, OC = 36, OD = 54, OE = 72, OF = 90, OG = 108, OH = 126;

protected:
    ASM_MAC_MODEL_SPACE();

    const DEV_DIE_INFO* m_die_info;
};

// Sorts the multiplier and output atoms onto their DSP blocks, each of which has a model of its own. It writes nothing,
// must have seen every atom that it acts on before the writers' end of phase, and must outlive the writers.
class ASM_MAC_MODEL : public ASM_MAC_MODEL_SPACE {
public:
    using MODELS = std::map<uint32_t, std::unique_ptr<ASM_SINGLE_MAC_MODEL>>;

    ASM_MAC_MODEL();
    ~ASM_MAC_MODEL() override;

    // Constructing the model for any other base family is an internal error.
    static bool supports(DEV_FAMILY_ENUM family);

    int query_atom() override { return 1; }
    int query_atom_kinds() override { return 1; }
    int query_end_of_phase() override { return 1; }
    // The multipliers and the outputs of DSP blocks.
    bool acts_on(const CDB_ATOM_NODE* atom) override;
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

    // By block index. Every block of the die has one, which has seen no atom where the block holds none; a structured
    // ASIC has models only for the blocks that hold atoms. The iterators visit the blocks that hold atoms.
    const ASM_SINGLE_MAC_MODEL& get_single_mac_model(uint32_t mac_index) const;
    MODELS::const_iterator get_single_mac_model_begin() const { return m_mac_models.begin(); }
    MODELS::const_iterator get_single_mac_model_end() const { return m_mac_models.end(); }
    // The block that holds one of the die's DSP output elements, and which of its rows that is.
    const ASM_SINGLE_MAC_MODEL& map_row_index_to_single_mac_model(uint32_t row_index, uint32_t& local_row) const;

    static uint32_t get_row_from_top(const DEV_LOCATION& atom_loc, const DEV_LOCATION& block_loc, uint32_t rows);
    static DEV_LOCATION convert_mac_out_loc_to_mac_loc(const DEV_LOCATION& out_loc);

protected:
    virtual void process_atom_mac_mult(const CDB_ATOM_NODE* atom);
    virtual void process_atom_mac_out(const CDB_ATOM_NODE* atom);
    // The first atom of a block decides the class of its model.
    ASM_SINGLE_MAC_MODEL& allocate_single_mac_model(uint32_t mac_index, CUT_MAC_MODE_ENUM mode);

private:
    // Where each output row lies, found when first asked: every setting that is written row by row walks all rows.
    struct ROW_PLACE {
        uint32_t mac_index = UINT32_MAX; // none yet
        uint32_t local_row = 0;
    };

    SECONDARY_INPUTS m_secondary_inputs;
    // The models of the blocks that atoms have reached. A block of the die that none reached answers with the model of
    // a block without atoms, which the die's blocks share; a large die has thousands of blocks.
    MODELS m_mac_models;
    std::unique_ptr<ASM_SINGLE_MAC_MODEL> m_unused_model; // none for a structured ASIC
    uint32_t m_num_blocks = 0;                            // of the die; 0 for a structured ASIC
    mutable std::vector<ROW_PLACE> m_row_places;          // by output row
    bool m_skip_scan_chain_clock_check;
    bool m_mult_pos_in_z;
};

// A new writer, which the caller owns, or null for an arch group of another plug-in. Only the writers of blocks in
// block-configuration form do without the model.
ASM_ARCH_GROUP* asmmac_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                              const FIO_PATH* path, const ASM_MAC_MODEL* mac_model);
