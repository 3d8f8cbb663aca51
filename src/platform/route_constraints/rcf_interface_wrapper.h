// Routing constraints: for each net, named by its source, the routing steps that a router must (or should) take from
// the source to each named destination. A fit hands its previous routing, or a person's hand-written routes, to the
// router in this form. One set at a time is the process's own (rcf_drl_get_rcf_wrapper_ptr).
#pragma once

#include "platform/base/fetch_ahead.h"
#include "platform/base/file_system.h"
#include "platform/base/flat_map.h"
#include "platform/base/text.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_RE_NETLIST;
class DEV_DIE_INFO;
class RCF_INTERFACE_WRAPPER;

/// Where a step may go: a routing element, named by its type and its coordinates or by the box of cells that it may
/// lie in; or, for a destination step, the input of an atom.
class RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE {
public:
    /// The 16-bit values: the first corner, then the second. A choice of one element has both corners equal.
    enum VALUE : int {
        X = 0,
        Y = 1,
        SUB_LOCATION = 2,
        INDEX = 3,
        X2 = 4,
        Y2 = 5,
        SUB_LOCATION2 = 6,
        INDEX2 = 7,
        NUM_VALUES = 8,
    };
    /// The integer data.
    enum INT_DATA : int { ELEMENT_TYPE = 0 };
    /// What a value reads as when the choice leaves it open.
    static constexpr std::int16_t ANY = -1;

    /// One element, as the device places it.
    static RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE element(DEV_ELEMENT_ENUM type, int x, int y, int sub_location,
                                                         int index, DEV_GLOBAL_ID resource = DEV_ILLEGAL_GLOBAL_ID);
    /// Any element of the type whose cell lies in the box from (x, y) to (x2, y2); an index of ANY allows any.
    static RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE box(DEV_ELEMENT_ENUM type, int x, int y, int x2, int y2,
                                                     int index = ANY);
    /// An input of an atom: its instance name's short path, the port's name and the port's bit (-1 without one).
    static RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE destination(std::string_view instance_name, std::string_view port_name,
                                                             int port_index);

    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE() = default;
    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE(const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& other);
    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE&&) noexcept = default;
    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& operator=(const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& other);
    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& operator=(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE&&) noexcept = default;

    /// The choice names the input of an atom, not a routing element.
    bool is_destination() const { return m_destination && m_destination->is_destination(); }
    /// The choice names one element: its corners are equal and every coordinate is given.
    bool is_single_element() const;
    /// The choice can be followed: a destination with a name, or an element type with coordinates.
    bool is_valid() const;

    int get_int_data(INT_DATA item) const { return item == ELEMENT_TYPE ? m_element : 0; }
    DEV_ELEMENT_ENUM get_element_type() const { return m_element; }
    std::int16_t get_value(int value) const { return m_values.at(value); }
    void set_value(int value, std::int16_t to) { m_values.at(value) = to; }
    /// The device's id of the one element; DEV_ILLEGAL_GLOBAL_ID while it has not been resolved.
    DEV_GLOBAL_ID get_resource_id() const { return m_resource; }
    void set_resource_id(DEV_GLOBAL_ID resource) { m_resource = resource; }
    /// Whether an element lies within the choice.
    bool contains(DEV_ELEMENT_ENUM type, int x, int y, int sub_location, int index) const;
    /// The same for the first corner of a single-element choice.
    bool contains(const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& element) const
    {
        return contains(element.m_element, element.m_values[X], element.m_values[Y], element.m_values[SUB_LOCATION],
                        element.m_values[INDEX]);
    }

    std::string_view get_dest_instance_name() const { return destination_fields().instance_name(); }
    void set_dest_instance_name(std::string_view name);
    std::string_view get_dest_port_name() const { return destination_fields().port_name(); }
    void set_dest_port_name(std::string_view name);
    /// -1 for a port without bits.
    int get_dest_port_index() const { return destination_fields().port_index(); }

    bool operator==(const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& other) const
    {
        return m_element == other.m_element && m_values == other.m_values && m_resource == other.m_resource &&
               destination_fields() == other.destination_fields();
    }

private:
    template <class ARCHIVE>
    friend void serialize(ARCHIVE& archive, RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice);

    // What only a destination gives. A kept route has several steps of routing elements for each destination, so
    // these lie apart, and a choice of an element is a third of the size that it would be with them in place. The
    // fields and both names lie in one block: a whole design's kept routing has a destination for every connection.
    // A block is the heap's, or lies in the arena of the set that the choice was read into, which frees it with the
    // rest of the arena.
    class DESTINATION_FIELDS {
    public:
        struct RELEASE {
            void operator()(DESTINATION_FIELDS* fields) const;
        };
        using OWNED = std::unique_ptr<DESTINATION_FIELDS, RELEASE>;

        DESTINATION_FIELDS() = default;
        DESTINATION_FIELDS(const DESTINATION_FIELDS&) = delete;
        DESTINATION_FIELDS& operator=(const DESTINATION_FIELDS&) = delete;
        /// In the arena when one is given, else on the heap.
        static OWNED make(std::string_view instance_name, std::string_view port_name, int port_index,
                          bool is_destination, std::pmr::memory_resource* arena = nullptr);
        OWNED copy() const { return make(instance_name(), port_name(), m_port_index, m_is_destination); }

        std::string_view instance_name() const { return {names(), m_instance_name_size}; }
        std::string_view port_name() const { return {names() + m_instance_name_size, m_port_name_size}; }
        int port_index() const { return m_port_index; }
        bool is_destination() const { return m_is_destination; }
        bool operator==(const DESTINATION_FIELDS& other) const;

    private:
        // The names follow the fields in the block, the instance's first.
        const char* names() const { return reinterpret_cast<const char*>(this + 1); }

        std::uint32_t m_instance_name_size = 0;
        std::uint32_t m_port_name_size = 0;
        int m_port_index = -1;
        bool m_is_destination = false;
        bool m_is_in_arena = false;
    };
    // Those of a choice that has none.
    static const DESTINATION_FIELDS k_no_destination_fields;
    const DESTINATION_FIELDS& destination_fields() const
    {
        return m_destination ? *m_destination : k_no_destination_fields;
    }
    // Takes room for the fields only where any differs from a choice's that has none, as a choice read is made: in
    // the arena when one is given. In place, as a read of a whole design's kept routing asks it of every choice, and
    // most are of elements, which have none.
    void take_destination_fields(std::string_view instance_name, std::string_view port_name, int port_index,
                                 bool is_destination, std::pmr::memory_resource* arena)
    {
        const bool is_none = instance_name.empty() && port_name.empty() &&
                             port_index == k_no_destination_fields.port_index() &&
                             is_destination == k_no_destination_fields.is_destination();
        m_destination =
            is_none ? nullptr : DESTINATION_FIELDS::make(instance_name, port_name, port_index, is_destination, arena);
    }

    DEV_ELEMENT_ENUM m_element = DEV_ELEMENT_INVALID;
    std::array<std::int16_t, NUM_VALUES> m_values = {ANY, ANY, ANY, ANY, ANY, ANY, ANY, ANY};
    DEV_GLOBAL_ID m_resource = DEV_ILLEGAL_GLOBAL_ID;
    DESTINATION_FIELDS::OWNED m_destination; // null for a choice of an element
};

/// The choices of a step: nearly always one, which is kept in place, so that a route of a million steps is not a
/// million small allocations.
class RCF_CHOICE_LIST {
public:
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    using value_type = CHOICE;

    RCF_CHOICE_LIST() = default;
    RCF_CHOICE_LIST(std::initializer_list<CHOICE> choices)
    {
        for (const CHOICE& choice : choices)
            push_back(choice);
    }
    RCF_CHOICE_LIST(const RCF_CHOICE_LIST& other);
    RCF_CHOICE_LIST(RCF_CHOICE_LIST&&) noexcept = default;
    RCF_CHOICE_LIST& operator=(const RCF_CHOICE_LIST& other);
    RCF_CHOICE_LIST& operator=(RCF_CHOICE_LIST&&) noexcept = default;

    const CHOICE* begin() const { return m_more ? m_more->data() : &m_first; }
    const CHOICE* end() const { return begin() + m_count; }
    CHOICE* begin() { return m_more ? m_more->data() : &m_first; }
    CHOICE* end() { return begin() + m_count; }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const CHOICE& front() const { return *begin(); }
    CHOICE& front() { return *begin(); }
    const CHOICE& operator[](std::size_t position) const { return begin()[position]; }
    CHOICE& operator[](std::size_t position) { return begin()[position]; }

    void push_back(CHOICE choice) { emplace_back() = std::move(choice); }
    /// A choice that has no field set, at the end, for a read to fill in place. The first is made in place, as a read
    /// of a whole design's kept routing makes the choice of nearly every step.
    CHOICE& emplace_back()
    {
        if (m_count > 0)
            return emplace_another();
        m_count = 1;
        m_first = CHOICE();
        return m_first;
    }
    bool operator==(const RCF_CHOICE_LIST& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    CHOICE& emplace_another();

    CHOICE m_first;
    std::unique_ptr<std::vector<CHOICE>> m_more; // all of them, once there are two
    std::uint32_t m_count = 0;
};

/// One step of a net's route. A step continues from the one before it, unless it is a branch, which continues from the
/// step that its integer data 1 names. A destination step ends a route at the input that its choice names.
class RCF_INTERFACE_ROUTE_CONSTRAINT_STEP {
public:
    enum BOOL_DATA : int {
        IS_DESTINATION = 0,
        /// A destination for every input of the net that no other destination step names.
        ALL_DESTINATIONS = 1,
        /// Further steps branch off from this one.
        IS_BRANCH_POINT = 2,
        /// The step starts a branch: it takes up the route at the step that its integer data 1 names.
        IS_BRANCH = 3,
        /// Only a preference: the router may leave it without saying so once.
        IS_DEMOTED = 4,
        /// Of a destination: the route is kept up to the destination's cell, and the last hop is free.
        IS_WILDCARD = 5,
        /// The router takes exactly this step, or the fit fails.
        IS_HARD = 6,
        NUM_BOOL_DATA = 7,
    };
    enum INT_DATA : int { ID = 0, SOURCE_STEP_ID = 1 };
    /// The source step id of a step that is no branch.
    static constexpr int NO_SOURCE_STEP = -2;

    RCF_INTERFACE_ROUTE_CONSTRAINT_STEP() = default;
    RCF_INTERFACE_ROUTE_CONSTRAINT_STEP(int id, RCF_CHOICE_LIST choices) : m_id(id), m_choices(std::move(choices)) {}

    bool get_bool_data(BOOL_DATA flag) const { return (m_flags >> flag) & 1U; }
    void set_bool_data(BOOL_DATA flag, bool value);
    int get_int_data(INT_DATA item) const { return item == ID ? m_id : m_source_step; }
    void set_int_data(INT_DATA item, int value) { (item == ID ? m_id : m_source_step) = value; }
    int get_id() const { return m_id; }
    bool is_destination() const { return get_bool_data(IS_DESTINATION); }
    bool is_hard() const { return get_bool_data(IS_HARD); }

    /// The step names a routing element (or, for a destination, an input) to take.
    bool has_routing_choice() const { return !m_choices.empty(); }
    /// Null without choices.
    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* get_first_choice() const;
    const RCF_CHOICE_LIST& choices() const { return m_choices; }
    RCF_CHOICE_LIST& choices() { return m_choices; }

    /// Where the step stands in the file that it was read from; 0 for one made in memory.
    int get_line() const { return m_line; }
    void set_line(int line) { m_line = line; }

    bool operator==(const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& other) const
    {
        return m_id == other.m_id && m_source_step == other.m_source_step && m_flags == other.m_flags &&
               m_choices == other.m_choices;
    }

private:
    template <class ARCHIVE>
    friend void serialize(ARCHIVE& archive, RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step);

    int m_id = 0;
    int m_source_step = NO_SOURCE_STEP;
    std::uint32_t m_flags = 0;
    int m_line = 0;
    RCF_CHOICE_LIST m_choices;
};

using RCF_ROUTE_CONSTRAINT_CHOICE_ITERATOR = const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE*;

/// The constraint of one net: its source's name (the short path of the driving output's instance name) and its steps,
/// whose ids are their positions.
class RCF_INTERFACE_SIGNAL_CONSTRAINT {
public:
    /// The steps lie on the heap, or in the arena of the set that read the net. A copy of a net takes its steps to the
    /// heap, a net made by moving one keeps their room, and steps assigned to a net take room where the net's lie.
    using STEPS = std::pmr::vector<RCF_INTERFACE_ROUTE_CONSTRAINT_STEP>;

    explicit RCF_INTERFACE_SIGNAL_CONSTRAINT(std::string_view name = {}) : m_name(name) {}
    /// A net whose name and steps take their room from the arena, which outlasts the net.
    explicit RCF_INTERFACE_SIGNAL_CONSTRAINT(std::pmr::memory_resource* arena) : m_name(arena), m_steps(arena) {}

    std::string_view get_name() const { return m_name; }
    void set_name(std::string_view name)
    {
        m_read_place = k_not_read;
        m_name = name;
    }
    const STEPS& steps() const { return m_steps; }
    /// The steps to change: the net is no longer known to stand as a rebuild would leave it, nor as it was read.
    STEPS& steps()
    {
        m_is_known_as_rebuilt = false;
        m_read_place = k_not_read;
        return m_steps;
    }
    /// Whether the net is the one that a read of a database made at this place among the database's nets, and no
    /// change has touched it since: a write of the net gives the bytes that the read took.
    bool is_as_read_at(std::size_t place) const { return m_read_place == place; }
    /// Whether a pass found the steps, since they last changed, as rebuilding the net with every destination makes
    /// them, so that the next pass that would check it again need not walk them.
    bool is_known_as_rebuilt() const { return m_is_known_as_rebuilt; }
    void set_known_as_rebuilt() { m_is_known_as_rebuilt = true; }
    /// Walks the steps to know whether they stand so: a read ahead of the filter pass asks it of each net as it reads
    /// it, while the steps lie in the cache, on its own thread rather than the pass's.
    void find_whether_as_rebuilt();
    /// A walk of a whole design's nets reads each net's list of steps, and then its steps, each a line of the cache of
    /// its own, far from the last net's: it asks a few nets ahead for the list and, once that has come, for the steps
    /// (rcf_fetch_nets_ahead).
    void fetch_step_list_ahead() const { fetch_ahead(&m_steps); }
    void fetch_steps_ahead() const
    {
        for (const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& step : m_steps)
            fetch_ahead(&step);
    }
    /// Null for an id that the net does not have.
    const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* get_step(int id) const;
    std::vector<int> get_destination_step_ids() const;
    /// Appends a step that continues from `from` (the step before it when that is the last one added) and answers
    /// its id.
    int add_step(RCF_CHOICE_LIST choices, int from);
    int add_destination(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE destination, int from);
    /// The step that a step continues from; -1 for the first step of the route. Asked of every step of every net
    /// that a recompile keeps, so it is made in place.
    int get_driver_step_id(int id) const
    {
        int driver = id - 1;
        while (driver >= 0 && m_steps[driver].get_bool_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::IS_BRANCH))
            driver = m_steps[driver].get_int_data(RCF_INTERFACE_ROUTE_CONSTRAINT_STEP::SOURCE_STEP_ID);
        return driver;
    }
    /// The steps from the source to the step, the step last.
    std::vector<int> get_path_to(int id) const;

    /// Where the net stands in the file that it was read from; 0 and empty for one made in memory. A merged set holds
    /// nets of several files.
    int get_line() const { return m_line; }
    void set_line(int line)
    {
        m_read_place = k_not_read;
        m_line = line;
    }
    const std::string& get_file_name() const { return m_file_name; }
    void set_file_name(std::string file_name)
    {
        m_read_place = k_not_read;
        m_file_name = std::move(file_name);
    }
    /// "file:line: ", or "file: " without a line, or nothing for a net made in memory.
    std::string locate(int line) const;

    bool operator==(const RCF_INTERFACE_SIGNAL_CONSTRAINT& other) const
    {
        return m_name == other.m_name && m_steps == other.m_steps;
    }

private:
    template <class ARCHIVE>
    friend void serialize(ARCHIVE& archive, RCF_INTERFACE_SIGNAL_CONSTRAINT& signal);
    // The read of a set gives each net its place.
    template <class ARCHIVE>
    friend void serialize(ARCHIVE& archive, RCF_INTERFACE_WRAPPER& wrapper);

    static constexpr std::size_t k_not_read = SIZE_MAX;

    std::pmr::string m_name; // in the room of the steps
    int m_line = 0;
    bool m_is_known_as_rebuilt = false;
    std::string m_file_name;
    STEPS m_steps;
    std::size_t m_read_place = k_not_read; // among the nets of the database that a read made it of, until it changes
};

/// How a set lets go of a net that it holds: a net of the heap is deleted, and one that a read made in the set's arena
/// is destroyed where it lies, its room going with the arena's.
struct RCF_SIGNAL_RELEASE {
    RCF_SIGNAL_RELEASE() = default;
    explicit RCF_SIGNAL_RELEASE(bool is_in_arena) : is_in_arena(is_in_arena) {}
    /// A net made with std::make_unique is of the heap.
    RCF_SIGNAL_RELEASE(std::default_delete<RCF_INTERFACE_SIGNAL_CONSTRAINT>) {}
    void operator()(RCF_INTERFACE_SIGNAL_CONSTRAINT* signal) const;

    bool is_in_arena = false;
};
using RCF_OWNED_SIGNAL = std::unique_ptr<RCF_INTERFACE_SIGNAL_CONSTRAINT, RCF_SIGNAL_RELEASE>;

/// For a walk of a list of nets in its order, at the net at `place`: asks for the nets a few places ahead, in the two
/// stages that RCF_INTERFACE_SIGNAL_CONSTRAINT::fetch_step_list_ahead() tells of.
template <class NETS>
void rcf_fetch_nets_ahead(const NETS& nets, std::size_t place)
{
    constexpr std::size_t k_nets_between_stages = 4;
    if (place + 2 * k_nets_between_stages < nets.size())
        nets[place + 2 * k_nets_between_stages]->fetch_step_list_ahead();
    if (place + k_nets_between_stages < nets.size())
        nets[place + k_nets_between_stages]->fetch_steps_ahead();
}

/// Where an atom stood when the constraints were made.
struct RCF_PLACEMENT_RECORD {
    DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
    std::string instance_name;

    bool operator==(const RCF_PLACEMENT_RECORD&) const = default;
};

/// How a destination that a filter accepts is kept.
enum RCF_FILTER_CONNECTION_STATE : int {
    RCF_CONNECTION_ORDINARY = 0,
    /// The route is kept up to the destination's cell; the last hop is free.
    RCF_CONNECTION_WILDCARD = 1,
};

/// The name of a net or of a destination as a filter pass hands it to a filter: a view of the constraint's own text,
/// which the filter reads without a copy, or the new name that a filter gave it, written into room that the name keeps
/// from one name to the next. A pass over a whole design's kept routing asks about every net and destination, and
/// filters rename few of them.
class RCF_FILTER_NAME {
public:
    RCF_FILTER_NAME() = default;
    /// The text must outlive the name's use, or its next hand().
    explicit RCF_FILTER_NAME(std::string_view name) : m_name(name) {}
    RCF_FILTER_NAME(const RCF_FILTER_NAME&) = delete;
    RCF_FILTER_NAME& operator=(const RCF_FILTER_NAME&) = delete;

    /// The next name to ask about, in place of the last; the room stays.
    void hand(std::string_view name)
    {
        m_name = name;
        m_is_renamed = false;
    }
    std::string_view get() const { return m_name; }
    /// The filter's new name, which may be a part of the current one.
    void rename(std::string_view name)
    {
        m_room.assign(name);
        m_name = m_room;
        m_is_renamed = true;
    }
    /// Whether a filter renamed it since it was handed.
    bool is_renamed() const { return m_is_renamed; }

private:
    std::string_view m_name; // the text handed, or m_room
    std::string m_room;
    bool m_is_renamed = false;
};

/// Decides which constraints survive a filter pass. For each net the library asks keep_net, then accept_src, then
/// accept_dst for each destination; each may rename the name that it is given, and the constraint takes the new name.
class RCF_FILTER {
public:
    virtual ~RCF_FILTER() = default;
    virtual bool keep_net(RCF_FILTER_NAME& name) = 0;
    virtual bool accept_src(RCF_FILTER_NAME& name);
    /// `state` may be null; a filter that accepts the destination may set it.
    virtual bool accept_dst(RCF_FILTER_NAME& name, RCF_FILTER_CONNECTION_STATE* state);
    /// False drops destinations that the source reaches through one routing element.
    virtual bool keep_one_hops() const { return true; }
    /// False drops all-destination steps.
    virtual bool keep_any_dest() const { return true; }
    /// A pass tells the filter of each net a few nets before it asks about the net, so that a filter whose answers lie
    /// in tables larger than the cache may ask the memory for them ahead; nothing by default.
    virtual void fetch_net_ahead(const RCF_INTERFACE_SIGNAL_CONSTRAINT& net) { (void)net; }
};

/// Is told of each resource that two nets' constraints both claim.
class RCF_CONFLICT_MESSENGER {
public:
    virtual ~RCF_CONFLICT_MESSENGER() = default;
    virtual void report_conflict(const std::string& net1, const std::string& net2, const std::string& resource) = 0;
};

/// A step that claims a resource which an earlier net of the set claimed first: by the places of the nets and of the
/// step.
struct RCF_CONFLICT {
    std::size_t net;
    std::size_t step;
    std::size_t owner; // the earlier net
};

/// What collect() takes from a routed netlist.
enum RCF_COLLECT_MODE : int {
    /// The routing of every routed net.
    RCF_COLLECT_ROUTING = 3,
    /// That, and where every placed atom stands.
    RCF_COLLECT_ROUTING_AND_PLACEMENT = 4,
};

class PDB_SEGMENT_WRITER;

// The records of a database as its read checked them and left them.
struct RCF_READ_PLACEMENTS;

/// The placement records that a set lets go of: its records, or those of its database as the read left them,
/// made into records only if they are asked for.
class RCF_PLACEMENTS_LET_GO {
public:
    RCF_PLACEMENTS_LET_GO();
    RCF_PLACEMENTS_LET_GO(std::vector<RCF_PLACEMENT_RECORD> records);
    RCF_PLACEMENTS_LET_GO(RCF_PLACEMENTS_LET_GO&&) noexcept;
    RCF_PLACEMENTS_LET_GO& operator=(RCF_PLACEMENTS_LET_GO&&) noexcept;
    ~RCF_PLACEMENTS_LET_GO();

    /// The records, in their order.
    std::vector<RCF_PLACEMENT_RECORD> take_records() &&;
    /// Writes them as the set's vector of records is written: its count, then each record's place and name.
    void save(PDB_SEGMENT_WRITER& archive) const;

private:
    friend class RCF_INTERFACE_WRAPPER;
    std::vector<RCF_PLACEMENT_RECORD> m_records;
    std::unique_ptr<RCF_READ_PLACEMENTS> m_read; // the records as read, where they were not made
};

/// A set of routing constraints, net by net, with the placement that they were made for.
class RCF_INTERFACE_WRAPPER {
public:
    RCF_INTERFACE_WRAPPER();
    RCF_INTERFACE_WRAPPER(const RCF_INTERFACE_WRAPPER& other);
    RCF_INTERFACE_WRAPPER& operator=(const RCF_INTERFACE_WRAPPER&) = delete;
    /// Deleting the process's own set leaves the process without one.
    virtual ~RCF_INTERFACE_WRAPPER();

    // The nets.
    virtual unsigned get_num_constraints() const { return static_cast<unsigned>(m_signals.size()); }
    unsigned get_num_nets() const { return get_num_constraints(); }
    /// In the order in which they were added.
    virtual std::vector<RCF_INTERFACE_SIGNAL_CONSTRAINT*> get_signal_constraints();
    std::vector<const RCF_INTERFACE_SIGNAL_CONSTRAINT*> get_signal_constraints() const;
    /// Null when the set has none for the name.
    virtual RCF_INTERFACE_SIGNAL_CONSTRAINT* get_signal_constraint(std::string_view name);
    const RCF_INTERFACE_SIGNAL_CONSTRAINT* get_signal_constraint(std::string_view name) const;
    /// Replaces the set's constraint of a net of that name.
    RCF_INTERFACE_SIGNAL_CONSTRAINT& add_signal_constraint(RCF_INTERFACE_SIGNAL_CONSTRAINT signal);
    bool remove_signal_constraint(std::string_view name);
    void clear();
    /// The set's nets, their room and its placement records, moved whole to a new set that nothing else names, which
    /// may be let go on another thread; this set is left as clear() leaves it.
    std::unique_ptr<RCF_INTERFACE_WRAPPER> take_contents();
    /// Lets go of the placement records and of the index of the nets by name, for a set whose nets alone are read from
    /// now on, in their order: a search by name finds nothing after. Answers the records, which the caller may keep.
    RCF_PLACEMENTS_LET_GO keep_nets_only();

    // The placement.
    virtual const std::vector<RCF_PLACEMENT_RECORD>& get_placement_records() const;
    /// A second record for the same name replaces the first.
    void add_placement_record(RCF_PLACEMENT_RECORD record);
    /// Where a caller's next look-up of a placement record by name begins: one that asks about the atoms in the order
    /// in which the records were written, as a recompile asks about the atoms of the fit that wrote them, finds each
    /// at the cursor rather than by a search of the index.
    class PLACEMENT_CURSOR {
        friend class RCF_INTERFACE_WRAPPER;
        std::size_t m_next = 0;
    };
    /// DEV_ILLEGAL_GLOBAL_ID when the set does not know where the atom stood.
    DEV_GLOBAL_ID get_recorded_location(std::string_view instance_name, PLACEMENT_CURSOR* cursor = nullptr) const;
    /// Whether the routing of the atom (by its placement, else by where its nets start) was made for the location.
    virtual bool node_routing_matches_gid(const CDB_ATOM_NODE* atom, DEV_GLOBAL_ID gid) const;
    /// The same, for a caller that has made the atom's name already and needs it after.
    bool node_routing_matches_gid(const CDB_ATOM_NODE* atom, std::string_view atom_name, DEV_GLOBAL_ID gid,
                                  PLACEMENT_CURSOR* cursor = nullptr) const;
    /// The same for the atom that drives the named net.
    virtual bool net_routing_matches_gid(std::string_view net_name, DEV_GLOBAL_ID gid) const;
    /// Whether the atom stands where the set's placement records put it.
    virtual bool node_placement_matches(const CDB_ATOM_NODE* atom) const;

    // Filling and restoring.
    /// Adds the routing of every routed net of the netlist's routing netlist; false when the netlist has none.
    virtual bool collect(const CDB_ATOM_NETLIST* netlist, int mode);
    /// Collects as collect() does, but hands each net's constraint to `take` as it is made, in the same order, rather
    /// than adding it to the set, which takes the placement records alone: for a writer that holds one net at a time.
    /// `take` may move the constraint away; what it leaves is the room of the next net's.
    bool collect_each(const CDB_ATOM_NETLIST* netlist, int mode,
                      const std::function<void(RCF_INTERFACE_SIGNAL_CONSTRAINT&)>& take);
    /// Builds the constraints into routing trees of `routing` for the atoms of `netlist`, replacing the routing that
    /// those nets had when `replace` is set. False, with the reason in get_error(), for a net it cannot build.
    virtual bool restore(CDB_ATOM_NETLIST* netlist, CDB_RE_NETLIST* routing, bool replace);

    // Changing the set.
    /// Copies the nets of `other` that the filter (when given) accepts; a net that both sets have keeps this set's
    /// constraint.
    virtual bool merge(const RCF_INTERFACE_WRAPPER* other, RCF_FILTER* filter);
    /// As merge() without a filter, but takes the nets and placement records of `other` rather than copying them, and
    /// leaves it empty: for a set that is read no more, so that the two never hold a whole design's routing each. The
    /// set takes the arenas of `other` with its nets.
    void merge_taking(RCF_INTERFACE_WRAPPER* other);
    /// Runs a filter pass over `from` into this set (replacing its contents), or over this set itself when `from` is
    /// null. Branches left without destinations go.
    virtual bool apply_filter(const RCF_INTERFACE_WRAPPER* from, RCF_FILTER* filter);
    /// Makes the steps of the nets and destinations that the filter accepts mere preferences.
    virtual bool demote(RCF_FILTER* filter);
    /// Removes the steps that lead to no destination, and the nets left without one.
    virtual void remove_unused_branches();
    virtual void remove_all_destination_constraints();
    /// Tells the messenger of each resource that two nets claim, once for each pair of nets; answers the count.
    virtual int find_conflicts(RCF_CONFLICT_MESSENGER* messenger) const;
    /// The conflicts that find_conflicts() tells of, in its order, found without telling anyone, without naming a
    /// resource and without asking the die, whose questions may make what it has not made yet: for a search on a thread
    /// of its own beside work that asks the die. `id_bound` is the count of the current die's ids (get_id_bound()).
    /// Told later by report_conflicts(), while the set stands as it was searched.
    std::vector<RCF_CONFLICT> find_conflicting_steps(std::size_t id_bound) const;
    /// The count of the current die's ids; 0 without a device.
    static std::size_t get_id_bound();
    /// Tells the messenger of what find_conflicting_steps() found, as find_conflicts() does; answers the count.
    int report_conflicts(const std::vector<RCF_CONFLICT>& conflicts, RCF_CONFLICT_MESSENGER* messenger) const;
    /// Destinations on the split RAM blocks keep their routes up to the block, and the last hop is free.
    virtual bool adjust_for_ram_split(const std::vector<CDB_ATOM_NODE*>& split_rams);
    /// Renames destination ports that the file gives by their primitive name to the port that the atom's input is
    /// used as now.
    virtual bool adjust_port_names(const CDB_ATOM_NETLIST* netlist);
    /// Indexes the placement records after the set has been loaded or copied, or leaves those that a database's read
    /// keeps as they lie to be indexed as they are made; its nets are indexed by name when one is first looked up.
    virtual void prepare_after_load();
    /// Resolves every element to the current device's id, once the constraints are complete.
    virtual void finish_postfit_constraints();

    // The device.
    /// Gives each single-element choice the device's id; false, with the file and line in get_error(), for an element
    /// that the die lacks or an id that disagrees with the coordinates.
    bool resolve_resources(const DEV_DIE_INFO& die);

    // Text.
    /// Reads an .rcf file in place of the set's contents. `read_placement` takes its placement records too;
    /// `keep_resource_ids` takes the ids that it gives as they stand (a file that this system wrote for the same
    /// device), else they are found again from the coordinates. False, with the file and line in get_error().
    virtual bool load_text(const std::string& path, bool read_placement, bool keep_resource_ids);
    /// Writes the set as an .rcf file. `with_placement` adds the placement records: those of the netlist's placed
    /// atoms when a netlist is given, else the set's own. Only the nets that a given filter keeps are written.
    virtual bool write_text(const std::string& path, bool with_placement, RCF_FILTER* filter,
                            const CDB_ATOM_NETLIST* netlist, bool compress) const;
    bool read_text(std::string_view text, const std::string& file_name, bool read_placement, bool keep_resource_ids);
    std::string to_text(bool with_placement, RCF_FILTER* filter, const CDB_ATOM_NETLIST* netlist) const;

    /// The reason of the last failure: a sentence that names the file and the line where it has them.
    const std::string& get_error() const { return m_error; }
    /// The file that the set was read from; empty for one made in memory.
    const std::string& get_file_name() const { return m_file_name; }

    /// The database that a set was read from, as it stood when the read opened it.
    struct READ_SOURCE {
        std::string path;
        FIO_FILE_IDENTITY stamp;
        std::size_t nets = 0;
    };
    /// Marks the set, which a read has just filled, as the database's: called by the reader once the nets and the
    /// records are in place.
    void set_read_source(std::string path, const FIO_FILE_IDENTITY& stamp);
    /// The database that the set was read from, while the set holds just what that database holds: every net that the
    /// read made, unchanged and in its place, and no other, with the placement records and the file's name as they
    /// were read. A write of the set then gives the bytes of that database. Null for any other set.
    const READ_SOURCE* get_unchanged_source() const;

    /// The same nets, in the same order, and the same placement.
    bool operator==(const RCF_INTERFACE_WRAPPER& other) const;

private:
    template <class ARCHIVE>
    friend void serialize(ARCHIVE& archive, RCF_INTERFACE_WRAPPER& wrapper);
    bool fail(std::string reason) const;
    /// False, naming the line of the second use, when two nets claim one wire.
    bool check_single_use() const;
    void reindex();
    /// The index of the nets alone, for a change that leaves the placement records as they are.
    void reindex_signals() const;
    void reindex_placements() const;
    /// The records that a read left as it found them become the set's records, with their index; safe on several
    /// threads at once, as a set that is only read may be.
    void read_placements() const;
    /// The same, for a change of the records: the records as read are let go.
    void take_read_placements();
    /// The records as read go, unmade: for a set whose records are replaced.
    void forget_read_placements();
    /// Where the records as read put the atom: the last of that name, as the index would find it.
    DEV_GLOBAL_ID search_read_placements(std::string_view instance_name, PLACEMENT_CURSOR* cursor) const;
    /// The records of a database as its read checks them, kept for the first question about them.
    void begin_read_placements(std::size_t most_records, std::size_t most_name_bytes);
    void add_read_placement(DEV_GLOBAL_ID gid, std::string_view instance_name);
    /// The nets that a filter pass kept become the set's, with their index; of two with one name, the first.
    void index_kept_signals(std::vector<RCF_OWNED_SIGNAL> kept);
    /// The index of the nets, made now where it was left to be made when first asked for.
    const GEN_FLAT_MAP<std::string_view, RCF_INTERFACE_SIGNAL_CONSTRAINT*>& signal_index() const;
    /// A new arena for the nets that a read adds to the set, their steps and their destinations.
    std::pmr::memory_resource* add_arena();

    // The room of the nets read from a database, with their steps and destinations. A whole design's kept routing has
    // a hundred thousand nets and hundreds of thousands of destinations, each of which would be a block of the heap
    // to make and another call to free; the set's nets go before the arenas as the set is destroyed or emptied, and
    // the arenas then free their room whole. A copy of a net takes its steps and destinations to the heap.
    std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> m_arenas;
    std::vector<RCF_OWNED_SIGNAL> m_signals;
    // Views of the nets' own names, in one array. A whole design's kept routing is read at every recompile and then
    // filtered, which indexes the nets that it keeps as it keeps them, before any net is looked up by name: a load
    // leaves the index to the first look-up.
    mutable GEN_FLAT_MAP<std::string_view, RCF_INTERFACE_SIGNAL_CONSTRAINT*> m_signal_by_name;
    mutable bool m_is_signal_index_made = true; // false while the index is left to the first look-up
    // The records of a database are asked for seldom, and a recompile may ask of a whole design's only one or two:
    // the read keeps their places and names as they lie, and each record, with its index, is made when the records
    // are first asked for all at once or looked up more than a few times.
    std::unique_ptr<RCF_READ_PLACEMENTS> m_read_placements; // null once a change of the records has let them go
    mutable std::vector<RCF_PLACEMENT_RECORD> m_placements;
    // Views of the records' names, made anew whenever the records move.
    mutable GEN_FLAT_MAP<std::string_view, std::size_t> m_placement_by_name;
    std::string m_file_name;
    // Forgotten at every change of the set but those of its nets, which the nets' own places tell of.
    std::optional<READ_SOURCE> m_read_source;
    mutable std::string m_error;
};

/// A new, empty set. It does not become the process's own.
RCF_INTERFACE_WRAPPER* rcf_drl_rcf_wrapper_factory();
/// Deletes a set made by the factory (or loaded); null is harmless.
void rcf_drl_rcf_wrapper_delete(RCF_INTERFACE_WRAPPER* wrapper);
/// The process's own set; null when there is none.
RCF_INTERFACE_WRAPPER* rcf_drl_get_rcf_wrapper_ptr();
/// Makes a set the process's own. The previous one is not deleted: whoever made it still owns it.
void rcf_drl_set_rcf_wrapper_ptr(RCF_INTERFACE_WRAPPER* wrapper);

/// The choice of exactly the element, as the die places it.
RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE rcf_choice_of_element(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid);
/// The text of a resource in messages: the device's name of the element when it is known, else its coordinates.
std::string rcf_resource_name(const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice, const DEV_DIE_INFO* die);

class CDB_ATOM_ITERM;
/// The name under which a destination step names the input's port.
std::string rcf_port_name(const CDB_ATOM_ITERM* input);
/// The same without a copy, where the port's type has a name of its own, as nearly every type has; empty for a type
/// without one, which rcf_port_name() names by its number.
std::string_view rcf_port_type_name(const CDB_ATOM_ITERM* input);
/// The input of the atom that a destination choice names, by the port's own name, the name of the port that it is used
/// as or its primitive's name, and by its bit; null when the atom has none.
CDB_ATOM_ITERM* rcf_find_destination_input(const CDB_ATOM_NODE* atom,
                                           const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& destination);
