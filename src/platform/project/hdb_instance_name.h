// The tree of names of a design: instances of entities, and the atoms and signals inside them.
#pragma once

#include "platform/base/ztl_object_pool.h"
#include "platform/base/ztl_text_store.h"
#include "platform/project/hdb_option.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_SOURCE_COMPONENT;

/// The position of a name in its action point. Ids are never reused.
using HDB_NAME_ID = std::uint32_t;
inline constexpr HDB_NAME_ID HDB_NO_NAME_ID = 0;

enum HDB_HPATH_FORMAT_TYPE : int {
    HDB_HPATH_DISPLAY = 0,       ///< as users see it: "counter:low|bits[3]"
    HDB_HPATH_NO_ENTITIES = 1,   ///< "low|bits[3]"
    HDB_HPATH_WITH_ENTITIES = 2, ///< as databases store it: "counter:low|bits[3]"
};

class HDB_INSTANCE_NAME_FLAG {
public:
    enum FLAG : std::uint32_t {
        REUSABLE = 0x1, ///< no atom bears the name any more, so a new one may take it
        PIN = 0x4,
        PORT = 0x8,
        MEMORY = 0x20,
        REGISTER = 0x40,
        POST_FITTING = 0x2000,
        FITTER_GENERATED = 0x4000,
        BOUNDARY_PORT = 0x2000000,
        COMBINATIONAL = 0x4000000,
        VISITED = 0x20000000,
        TAPPABLE = 0x80000000,
    };

    constexpr HDB_INSTANCE_NAME_FLAG(std::uint32_t word = 0) : m_word(word) {}

    /// True when any of the flags is set.
    bool test_flag(std::uint32_t flags) const { return (m_word & flags) != 0; }
    void set_flag(std::uint32_t flags) { m_word |= flags; }
    void clear_flag(std::uint32_t flags) { m_word &= ~flags; }
    std::uint32_t get_word() const { return m_word; }
    /// The names of the flags that are set, joined by "|"; "NONE" without any.
    std::string to_string() const;

private:
    std::uint32_t m_word;
};

/// Owned by its action point; one path is one object, so names compare by address. A design has a name for every atom
/// and signal, so names come from the pool of small blocks.
///
/// A path is levels joined by "|". A level is "instance" or "entity:instance"; both forms find the same name.
class HDB_INSTANCE_NAME : public HDB_OPTION_INTERFACE, public ZTL_POOLED {
public:
    using CHILD_ITERATOR = std::vector<HDB_INSTANCE_NAME*>::const_iterator;

    ~HDB_INSTANCE_NAME() override;

    /// The deepest hierarchy that a design may have below its root: far more than any design needs, and few enough
    /// for every walk of the names.
    static constexpr int MAX_LEVELS = 256;

    /// The name at the path below the parent; it and the levels on the way are created as needed.
    /// The flags are added to the last level. Null for a path with an empty level, or with more than MAX_LEVELS.
    static HDB_INSTANCE_NAME* create_name(HDB_INSTANCE_NAME* parent, std::string_view path,
                                          HDB_INSTANCE_NAME_FLAG flags = {});
    /// The child with this unit name, taken literally; created when there is none.
    HDB_INSTANCE_NAME* create_child(std::string_view unit_name, HDB_INSTANCE_NAME_FLAG flags = {});
    /// The name "<this name>~<suffix>" beside this one, whose synthesis source this is; created when there is none.
    HDB_INSTANCE_NAME* create_synthesized_name(std::string_view suffix);
    HDB_INSTANCE_NAME* find_synthesized_name(std::string_view suffix) const;
    /// 1, 2, 3 ... from call to call: for making variants of this name.
    int get_next_suffix_number();

    HDB_NAME_ID get_id() const { return m_id; }
    HDB_CMP_ACTION_PT_INSTANCE* get_cap_inst() const { return m_cap_inst; }
    /// The last level, without its entity. The text lasts as long as the action point.
    std::string_view get_unit_name() const { return ZTL_TEXT_STORE::view(m_unit_name); }
    /// The entity that this name is an instance of; null for atoms and signals.
    HDB_SOURCE_COMPONENT* get_source_component() const { return m_rare ? m_rare->source_component : nullptr; }
    bool is_macrofunction() const { return get_source_component() != nullptr; }
    void set_source_component(HDB_SOURCE_COMPONENT* component);
    /// Whether the name lies inside an entity whose source is encrypted, and whether that is one of our own cores.
    bool is_from_encrypted_file() const;
    bool is_from_encrypted_corvani_ip() const;

    /// Null for the root.
    HDB_INSTANCE_NAME* get_parent() const { return m_parent; }
    /// 0 for the root.
    int get_hierarchy_depth() const;
    /// True for the name itself too.
    bool is_within(const HDB_INSTANCE_NAME* ancestor) const;
    /// In the order of their creation.
    const std::vector<HDB_INSTANCE_NAME*>& get_children() const;
    CHILD_ITERATOR begin_child() const { return get_children().begin(); }
    CHILD_ITERATOR end_child() const { return get_children().end(); }
    HDB_INSTANCE_NAME* find_in_children(std::string_view level) const;
    HDB_INSTANCE_NAME* find_in_descendants(std::string_view path) const;
    /// Moves the name here from its parent, if it has one. False when a child has its unit name already, or it
    /// encloses this one.
    bool insert_child(HDB_INSTANCE_NAME* child);
    /// Unlinks a child, which then has no parent until it is inserted somewhere. False when it is not a child here.
    bool remove_child(HDB_INSTANCE_NAME* child);

    HDB_INSTANCE_NAME* get_synthesis_source() const { return linked_name(&RARE::synthesis_source_id); }
    /// The bus or other group that the name is a member of, or null. Members inherit its options.
    HDB_INSTANCE_NAME* get_group() const { return linked_name(&RARE::group_id); }
    void set_group(HDB_INSTANCE_NAME* group);
    /// Another name of the same signal, or null.
    HDB_INSTANCE_NAME* get_alternate_name() const { return linked_name(&RARE::alternate_id); }
    void set_alternate_name(HDB_INSTANCE_NAME* name);

    /// The path below the root: "counter:low|bits[3]". The root's is "|".
    std::string get_short_hpath(HDB_HPATH_FORMAT_TYPE format = HDB_HPATH_DISPLAY) const;
    /// The same path appended to a text, for writers of many paths that would otherwise make a string of each.
    void append_short_hpath(std::string& text, HDB_HPATH_FORMAT_TYPE format = HDB_HPATH_DISPLAY) const;
    /// The path with the root: "|top|counter:low|bits[3]".
    std::string get_hpath_to_root(HDB_HPATH_FORMAT_TYPE format = HDB_HPATH_DISPLAY) const;
    /// The path below an enclosing name, without a leading "|"; without one, the path with the root.
    std::string get_hierarchy_path(const HDB_INSTANCE_NAME* ancestor = nullptr,
                                   HDB_HPATH_FORMAT_TYPE format = HDB_HPATH_DISPLAY) const;
    /// Orders names by their short paths: negative, zero or positive.
    int compare(const HDB_INSTANCE_NAME* other) const;

    /// Set and clear the flags, telling the action point only where they change: for the walks that flag every name.
    void set_flags(std::uint32_t flags) { change_flags(m_flags.get_word() | flags); }
    void clear_flags(std::uint32_t flags) { change_flags(m_flags.get_word() & ~flags); }
    /// For a change of the flags, which the action point is told of.
    HDB_INSTANCE_NAME_FLAG& get_flags()
    {
        if (s_kept_writes.load(std::memory_order_relaxed) != 0) [[unlikely]]
            tell_of_change();
        return m_flags;
    }
    HDB_INSTANCE_NAME_FLAG get_flags() const { return m_flags; }
    bool check_flag(std::uint32_t flags) const { return m_flags.test_flag(flags); }

    /// The point-to-point options that start at this name.
    std::vector<HDB_OPTION*> get_source_options() const;
    /// Gives this name an option of the same assignment and source, unless it has one.
    void duplicate_option(const HDB_OPTION* option);
    /// Does so for every option of the other name.
    void duplicate_options_of(const HDB_INSTANCE_NAME* original);
    /// Makes this name the target, or the source, of an existing option.
    void adopt_option(HDB_OPTION* option);
    void adopt_source_option(HDB_OPTION* option);

private:
    friend class HDB_CMP_ACTION_PT_INSTANCE;
    friend class HDB_ARCHIVER;
    friend class HDB_NAME_MERGER;
    struct CHILDREN;
    /// What few names have but the children: the entity of an instance, the links to other names, and the count of
    /// variants made. Links are ids, so that destroying a name leaves none dangling. Plain values, which a read of a
    /// file fills for each name without making or destroying anything.
    struct RARE_FIELDS {
        HDB_SOURCE_COMPONENT* source_component = nullptr;
        HDB_NAME_ID synthesis_source_id = HDB_NO_NAME_ID;
        HDB_NAME_ID group_id = HDB_NO_NAME_ID;
        HDB_NAME_ID alternate_id = HDB_NO_NAME_ID;
        int last_suffix_number = 0;

        bool is_default() const
        {
            return !source_component && synthesis_source_id == HDB_NO_NAME_ID && group_id == HDB_NO_NAME_ID &&
                   alternate_id == HDB_NO_NAME_ID && last_suffix_number == 0;
        }
    };
    /// The fields with the children, which only the names of instances have.
    struct RARE : RARE_FIELDS, ZTL_POOLED {
        // Out of line, where the children are a complete type.
        RARE();
        RARE(const RARE&) = delete;
        RARE& operator=(const RARE&) = delete;
        ~RARE();

        std::unique_ptr<CHILDREN> children; // null until the first child comes

        /// Takes everything but the children.
        void take_fields_of(const RARE_FIELDS& other) { static_cast<RARE_FIELDS&>(*this) = other; }
    };

    HDB_INSTANCE_NAME(HDB_CMP_ACTION_PT_INSTANCE* cap_inst, HDB_NAME_ID id, std::string_view unit_name);

    void refresh_options() const override;
    const HDB_OPTION_INTERFACE* get_fallback(ACF_VARIABLE_TYPE_ENUM variable) const override;
    HDB_INSTANCE_NAME* find_unit(std::string_view unit_name) const;
    /// Whether no two children have one unit name, which every name that the class links has.
    bool has_distinct_children() const;
    void attach_to(HDB_INSTANCE_NAME* parent);
    void detach();
    void change_flags(std::uint32_t word)
    {
        if (word == m_flags.get_word())
            return;
        if (s_kept_writes.load(std::memory_order_relaxed) != 0) [[unlikely]]
            tell_of_change();
        m_flags = word;
    }
    /// Made when first needed. A change of the fields goes through set_link() or tells the action point itself.
    RARE& rare();
    /// Tells the action point where the link changes.
    void set_link(HDB_NAME_ID RARE::*link, HDB_NAME_ID id);
    /// The name that a link leads to. Most names link to none, as the walks that flag every name ask of each, so
    /// those are answered here without a call.
    HDB_INSTANCE_NAME* linked_name(HDB_NAME_ID RARE::*link) const
    {
        const HDB_NAME_ID id = m_rare ? (*m_rare).*link : HDB_NO_NAME_ID;
        return id == HDB_NO_NAME_ID ? nullptr : name_of_id(id);
    }
    HDB_INSTANCE_NAME* name_of_id(HDB_NAME_ID id) const;
    /// The defaults for a name that has none of them.
    const RARE& rare_or_none() const { return m_rare ? *m_rare : s_no_rare; }
    /// Makes room for them only when they differ from the defaults or the name has some already. The children stay.
    void set_rare(const RARE_FIELDS& values)
    {
        if (m_rare || !values.is_default())
            rare().take_fields_of(values);
    }
    CHILDREN* children() const { return m_rare ? m_rare->children.get() : nullptr; }
    /// Made when the first child comes.
    CHILDREN& make_children();

    /// Tells the action point of a change of this name.
    void tell_of_change() const;

    static const RARE s_no_rare;
    // How many action points keep what they last wrote, which a change lets go: while none does, the many changes of
    // flags in a fit need not tell theirs.
    static inline std::atomic<int> s_kept_writes = 0;

    HDB_CMP_ACTION_PT_INSTANCE* m_cap_inst;
    HDB_INSTANCE_NAME* m_parent = nullptr;
    std::unique_ptr<RARE> m_rare; // null for the many names of atoms and signals
    const char* m_unit_name;      // in the action point's store of texts
    HDB_NAME_ID m_id;
    HDB_INSTANCE_NAME_FLAG m_flags;
};
