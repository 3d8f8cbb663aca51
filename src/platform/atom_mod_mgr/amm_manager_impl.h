#pragma once

#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/atom_mod_mgr/amm_connection_records.h"
#include "platform/atom_mod_mgr/amm_preserve_levels.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/persist/pdb_file.h"
#include "platform/persist/pdb_streamed_file.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <string>

class AMM_MANAGER_IMPL : public AMM_ATOM_MOD_MANAGER {
public:
    AMM_MANAGER_IMPL() = default;
    ~AMM_MANAGER_IMPL() override { free_information(); }
    AMM_MANAGER_IMPL(const AMM_MANAGER_IMPL&) = delete;
    AMM_MANAGER_IMPL& operator=(const AMM_MANAGER_IMPL&) = delete;

    // Forgets everything but the custom rules, which their owners withdraw.
    void reset(e_AMM_MODE mode);
    // False when nothing is cached under the name.
    bool read_cached_information(const char* name);

    void attach(CDB_ATOM_NETLIST* netlist, BPM_BOUNDARY_PORT_MANAGER* partitions) override;
    void set_timing_off() override;
    void register_custom_rule(AMM_CUSTOM_RULE* rule) override { m_custom_rules.push_back(rule); }
    void withdraw_custom_rule(AMM_CUSTOM_RULE* rule) override { std::erase(m_custom_rules, rule); }

    void build(bool with_timing_rules) override;
    void rebuild_incrementally() override;
    void free_information() override;
    bool is_valid() const override { return m_is_valid; }
    bool has_timing_information() const override { return m_has_timing_rules; }
    void update_partition_boundary_info() override;
    void note_duplicate(const CDB_ATOM_NODE* copy, const CDB_ATOM_NODE* original) override;
    void mark_oterm(const CDB_ATOM_OTERM* oterm, e_AMM_PROTECTION_REASON reason) override;
    AMM_REASON_SET get_protection(const CDB_ATOM_OTERM* oterm) override;

    bool atom_mod_allowed(const CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_OPS op, const char* request,
                          AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose) override;
    bool atom_mod_allowed(const CDB_ATOM_OTERM* oterm, e_AMM_ATOM_MOD_OPS op, const char* request,
                          AMM_REASON_SET* reasons, std::vector<MSG_PTR>* messages, bool verbose) override;
    bool atoms_share_partition(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request) override;
    bool atoms_share_protection(const std::vector<CDB_ATOM_NODE*>& atoms, const char* request) override;
    bool iterms_share_source(const std::vector<CDB_ATOM_ITERM*>& iterms, const char* request) override;

    e_AMM_ATOM_MOD_PRESERVE_LEVEL get_preserve_level(int atom_id) const override;
    void set_preserve_level(int atom_id, e_AMM_ATOM_MOD_PRESERVE_LEVEL level) override;
    void profile_atom(const CDB_ATOM_NODE* atom, int* num_protected) override;

    void record_dont_touch_atoms() override;
    void verify_dont_touch_atoms() override;
    AMM_ITERM_INFO* get_iterm_info(const CDB_ATOM_ITERM* iterm) override;
    AMM_ITERM_INFO* create_iterm_info(const CDB_ATOM_ITERM* iterm) override;
    AMM_ITERM_INFO* create_iterm_info(const CDB_ATOM_ITERM* iterm, std::string_view atom_name) override;
    AMM_RECORDED_ATOM find_or_add_iterm_atom(std::string_view atom_name) override
    {
        return m_iterm_info.find_or_add_atom(atom_name);
    }
    AMM_ITERM_INFO* create_iterm_info(const CDB_ATOM_ITERM* iterm, AMM_RECORDED_ATOM atom) override;
    std::string get_iterm_atom_name(const CDB_ATOM_ITERM* iterm) const override { return iterm_atom_name(iterm); }
    void get_iterm_atom_name(const CDB_ATOM_ITERM* iterm, std::string* name) const override
    {
        write_iterm_atom_name(iterm, *name);
    }
    void get_iterm_atom_name(const CDB_ATOM_ITERM* iterm, std::string* name, HDB_SHORT_PATHS& paths) const override;
    bool has_iterm_info() const override { return !m_iterm_info.empty(); }
    bool write_iterm_info(const char* database_type) override;
    void write_iterm_info_ahead(const char* database_type) override;
    bool commit_iterm_info(const char* database_type) override;
    void order_iterm_info_for_write() override { m_iterm_info.order_for_each(); }
    std::function<void()> start_ordering_iterm_info() override { return m_iterm_info.start_name_order(); }
    // False when nothing is stored for the type.
    bool read_iterm_info(const char* database_type);

    void dump(const std::string& file_name) override;
    void write_cached_information(const char* name) override;
    bool load_from_disk(const std::string& base_name) override;
    bool save_to_disk(const std::string& base_name) override;

    AMM_ATOM_MOD_UTILITY* create_utility(e_AMM_ALGORITHM_TYPE_ENUM algorithm) override;
    void destroy_utility(AMM_ATOM_MOD_UTILITY* utility) override;

    // Gives a new atom the partition of the one that it was made from.
    void inherit_partition(const CDB_ATOM_NODE* copy, const CDB_ATOM_NODE* original);

private:
    bool read_cached_information(const PDB_ARCHIVE& archive);
    void write_cached_information(const PDB_ARCHIVE& archive);
    bool read_iterm_info(const PDB_ARCHIVE& archive);
    bool write_iterm_info(const PDB_ARCHIVE& archive);
    void write_iterm_records(PDB_SEGMENT_WRITER& out) const;

    struct PROTECTION_ENTRY {
        AMM_REASON_SET& reasons;
        bool is_new;
    };

    // The reasons of each output, kept by its atom's id, port and index: unlike an address, these cannot come to mean
    // another output. Every build enters each output of the design, a million at a million atoms, and the atoms come
    // about in the order of their ids, so a table by atom id leads to a short chain of its outputs' entries, which lie
    // together: a hash map by the three made a block of the heap for each output and reached them in no order.
    class PROTECTIONS {
    public:
        void reserve(std::size_t atoms) { m_first_of_atom.reserve(atoms); }
        // The output's reasons, none when it is new. The reference holds until the table is cleared.
        PROTECTION_ENTRY find_or_add(int atom_id, std::uint32_t port_and_index);
        void clear();

    private:
        static constexpr std::uint32_t k_no_entry = 0;
        struct ENTRY {
            std::uint32_t port_and_index;
            std::uint32_t next; // one past the place of the atom's next entry, or k_no_entry
            AMM_REASON_SET reasons = 0;
        };
        CDB_ATOM_MAP<std::uint32_t> m_first_of_atom{k_no_entry}; // one past the place of the atom's first entry
        std::deque<ENTRY> m_entries; // which stay where they are made, for the references that callers hold
    };
    PROTECTION_ENTRY find_or_add_protection(const CDB_ATOM_OTERM* oterm);
    // A build only notes that the rules hold from now on, and runs the custom rules, whose marks wait with it. The
    // rules are applied to every output when the protection is first read, or just before the netlists, or their names
    // and settings, next change, whichever comes first: so they see the design as it stood at the build, and a build
    // that nothing reads costs no walk of the design. What else the rules read cannot change meanwhile: a partition is
    // set only for an atom just made, which no output's rules involve before it is listed or connected, or read again
    // with the netlist and the settings that it belongs to, which change first; the timing switch and the custom
    // rules' marks are the manager's own.
    void defer_rules();
    void apply_deferred_rules();
    // A netlist that destroys its atoms leaves no output for the rules to judge, and perhaps no partitions to read.
    static void on_change_while_deferred(void* manager, const void* destroyed_netlist);
    void stop_deferring();
    void apply_rules_to_every_output();
    void apply_custom_rules();
    // An output's protection, worked out from the rules the first time that it is asked for.
    AMM_REASON_SET& stored_protection(const CDB_ATOM_OTERM* oterm);
    AMM_REASON_SET get_reasons_of_settings(const HDB_INSTANCE_NAME* name) const;
    AMM_REASON_SET apply_rules(const CDB_ATOM_OTERM* oterm) const;
    AMM_REASON_SET apply_rules(const CDB_ATOM_OTERM* oterm, const HDB_INSTANCE_NAME* atom_name,
                               AMM_REASON_SET of_atom_name) const;
    AMM_REASON_SET get_atom_protection(const CDB_ATOM_NODE* atom);
    int get_partition(const CDB_ATOM_NODE* atom) const;
    bool crosses_partition_boundary(const CDB_ATOM_OTERM* oterm) const;
    e_AMM_ATOM_MOD_PRESERVE_LEVEL get_initial_preserve_level(const CDB_ATOM_NODE* atom) const;

    e_AMM_MODE m_mode = AMM_MODE_NORMAL;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    BPM_BOUNDARY_PORT_MANAGER* m_partitions = nullptr;
    std::vector<AMM_CUSTOM_RULE*> m_custom_rules;
    bool m_timing_is_off = false;
    bool m_is_valid = false;
    bool m_has_timing_rules = false;
    bool m_rules_are_deferred = false;
    std::vector<std::pair<const CDB_ATOM_OTERM*, e_AMM_PROTECTION_REASON>> m_deferred_marks;
    PROTECTIONS m_protection; // without what the preservation levels add
    AMM_PRESERVE_LEVELS m_preserve_levels;
    std::map<int, std::string> m_dont_touch_inputs; // by atom id
    // By name id, the reasons that the user's settings give a name, with k_settings_looked_up once they have been
    // looked up. Every build reads those of each atom and output, and the settings seldom change between builds, so
    // each name's are looked up once for as long as the settings, which their stamp tells, stay as they were.
    static constexpr std::uint8_t k_settings_looked_up = 0x80;
    mutable std::vector<std::uint8_t> m_settings_of_names;
    mutable std::uint64_t m_settings_stamp = 0;
    // The name of the input's atom, which the key of its record refers to.
    static std::string iterm_atom_name(const CDB_ATOM_ITERM* iterm);
    static void write_iterm_atom_name(const CDB_ATOM_ITERM* iterm, std::string& name);
    static AMM_CONNECTION_RECORDS::KEY get_iterm_key(const CDB_ATOM_ITERM* iterm, std::string_view atom_name);
    AMM_CONNECTION_RECORDS m_iterm_info;
    // The records' file written ahead and not yet committed, or what its write threw.
    struct RECORDS_WRITTEN_AHEAD {
        std::string path;
        std::optional<PDB_WRITTEN_SEGMENT> file;
        std::exception_ptr failure;
    };
    std::optional<RECORDS_WRITTEN_AHEAD> m_iterm_info_ahead;
    std::vector<std::unique_ptr<AMM_ATOM_MOD_UTILITY>> m_utilities;
};

std::unique_ptr<AMM_ATOM_MOD_UTILITY> amm_make_duplication_utility(AMM_MANAGER_IMPL* manager);
