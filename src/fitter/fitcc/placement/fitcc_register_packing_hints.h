#pragma once

#include <unordered_map>
#include <vector>

class DDKN_PLACE_BLOCK_HIERARCHY_INFO;
class DEV_DEVICE;

// Which atoms the engine must (hard) or should (soft) pack with a register. A hint belongs to its first atom only.
class FITCC_REGISTER_PACKING_HINTS_FOR_VPR {
public:
    // For the current device and the live environment.
    FITCC_REGISTER_PACKING_HINTS_FOR_VPR();

    void refresh_ptr_to_ddkn_placement_info();
    // Hints go by atom id, which edits do not change.
    void indicate_atom_netlist_is_modified() {}

    static constexpr int get_max_num_register_packing_partners_per_atom() { return 3; }

    void add_hint(int atom_id, int partner_id, bool is_hard);
    // `partners` must have room for the largest number; they come in the order in which they were added.
    void get_register_packing_partners_for_atom(int atom_id, int* count, int* partners) const;
    int get_num_register_packing_hints_for_atom(int atom_id) const;
    // Of the first hint for the pair, which must have one.
    bool hint_for_atom_pair_is_hard(int atom_id1, int atom_id2) const;

    // Whether the register sits in the I/O of the pin that is paired with the input buffer's.
    bool packing_uses_differential_sneak_path(int reg_atom_id, int io_buf_atom_id) const;

private:
    struct HINT {
        int partner_id;
        bool is_hard;
    };

    const std::vector<HINT>& get_hints(int atom_id) const;
    const HINT* find_hint(int atom_id1, int atom_id2) const;
    bool atoms_are_register_packed(int atom_id1, int atom_id2) const { return find_hint(atom_id1, atom_id2); }

    std::unordered_map<int, std::vector<HINT>> m_hints;
    const DEV_DEVICE* m_dev_device;
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* m_block_hierarchy_info = nullptr;
};
