#pragma once

#include "platform/ids/dev_element.h"
#include "platform/ids/dev_family.h"
#include "platform/ids/dev_location.h"
#include "platform/ids/dev_phys_impl.h"
#include "platform/netlist/cdb_atom_type.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CDB_ATOM_NODE;
class DDKN_BLK_TYPE_INFO;
class DDKN_PLACE_BLOCK;
class DDKN_PLACE_INFO;
class DEV_DEVICE;
class DEV_PAD;
class DLOC_TRANSLATOR;
class FITCC_ENV;
class FITCC_EXPAND_TO_BLOCK_UTIL;
class FITCC_MSGR;
class FMAIN_LOCKED_CONSTRAINT;
class FSAC_DEVICE;

// The fitter's picture of the target device: the placement grid, which element holds which atom type, the numbering of
// each atom type's pins, and the placing of atoms. A location is (x, y, third coordinate).
class FITCC_DEVICE {
public:
    enum PORT_PIN_DIRECTION : int { DRIVER, RECEIVER, NUM_PORT_PIN_DIRECTIONS };
    using ATOM_TYPE_AND_MODE = std::pair<CDB_WYSIWYG_TYPE, DEV_PHYS_IMPL_ENUM>;

    // The pins of a port of an atom type, from its first pin id on.
    struct PORT_TYPE_INFO {
        int width = 0;
        int first_pin_id = -1;
    };

    // Which ports of an atom type in one direction the type's pins number, for a caller that asks it of every term of
    // many atoms and finds the type's ports once for each atom, rather than for each term.
    class PORT_NUMBERING {
    public:
        PORT_NUMBERING(const std::unordered_map<int, PORT_TYPE_INFO>& ports,
                       const std::vector<PORT_TYPE_INFO>& ports_by_type)
            : m_ports(&ports), m_ports_by_type(&ports_by_type)
        {}

        bool numbers(int port_type) const
        {
            if (port_type < 0)
                return m_ports->contains(port_type);
            return std::cmp_less(port_type, m_ports_by_type->size()) &&
                   (*m_ports_by_type)[static_cast<std::size_t>(port_type)].width > 0;
        }

    private:
        const std::unordered_map<int, PORT_TYPE_INFO>* m_ports;
        const std::vector<PORT_TYPE_INFO>* m_ports_by_type; // the same by port type from 0 on
    };

    // A rectangle of grid cells with inclusive corners; empty when a minimum exceeds its maximum.
    struct GRID_RECT {
        int xmin, ymin, xmax, ymax;
        bool is_empty() const { return xmin > xmax || ymin > ymax; }
        friend auto operator<=>(const GRID_RECT&, const GRID_RECT&) = default;
    };

    explicit FITCC_DEVICE(const FITCC_ENV* env);
    virtual ~FITCC_DEVICE();
    FITCC_DEVICE(const FITCC_DEVICE&) = delete;
    FITCC_DEVICE& operator=(const FITCC_DEVICE&) = delete;

    virtual FSAC_DEVICE* cast_to_fsac_device();

    // Grid and device.
    int get_nx() const { return m_nx; }
    int get_ny() const { return m_ny; }
    GRID_RECT clamp_to_grid(const FMAIN_LOCKED_CONSTRAINT& region) const;
    int get_num_sub_locations(int x, int y) const;
    DEV_LOCATION_ENUM get_third_coordinate_enum() const { return m_third_coordinate_enum; }
    const std::string& get_device_name() const { return m_device_name; }
    const DLOC_TRANSLATOR* get_loc_device() const { return m_loc_device; }
    DEV_DEVICE* get_dev_device() const { return m_dev_device; }
    const DDKN_PLACE_INFO* get_place_info() const { return m_ddkn_place_info; }
    // Without a family, the base family of the compile.
    bool is_structured_asic_family(DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM{}) const;
    const DEV_PAD* get_pad_from_location(int x, int y, int z) const;
    // The hierarchy level of the blocks that hold single atoms.
    static constexpr int SITE_LEVEL = 0;
    unsigned get_gid_for_atom(const CDB_ATOM_NODE* atom, int x, int y, int z) const;
    DEV_PHYS_IMPL_ENUM get_phys_impl_enum(int x, int y, int z) const;
    DEV_ELEMENT_ENUM get_element_enum(int x, int y, int z) const;
    DEV_ELEMENT_ENUM get_physical_location_type(int x, int y, int z) const { return get_element_enum(x, y, z); }
    bool has_block_type_at_location(DEV_ELEMENT_ENUM element, int x, int y) const;
    unsigned get_io_subblock_gid(unsigned io_gid, DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM mode) const;
    const FITCC_EXPAND_TO_BLOCK_UTIL* get_mac_expander_util() const;
    const FITCC_EXPAND_TO_BLOCK_UTIL* get_io_expander_util() const;
    std::string get_dev_element_string(DEV_ELEMENT_ENUM element, bool debug) const;

    // Atom types. CDB_MAXIMUM_WYSIWYG_TYPE_ENUM stands for no type.
    DEV_ELEMENT_ENUM get_element_enum(CDB_WYSIWYG_TYPE atom_type) const;
    CDB_WYSIWYG_TYPE get_corresponding_atom_type(DEV_ELEMENT_ENUM element_enum) const;
    CDB_WYSIWYG_TYPE get_legal_atom_type(DEV_ELEMENT_ENUM element_enum) const;
    CDB_WYSIWYG_TYPE get_legal_atom_type(int x, int y, int z) const;
    void get_legal_atom_types_and_phys_impl(int x, int y, int z, std::vector<ATOM_TYPE_AND_MODE>* types) const;
    bool is_atom_type_compatible_with_element_enum(CDB_WYSIWYG_TYPE atom_type, DEV_ELEMENT_ENUM element_enum) const;
    const std::vector<DEV_ELEMENT_ENUM>& get_compatible_element_enums(CDB_WYSIWYG_TYPE atom_type) const;
    DEV_ELEMENT_ENUM get_physical_location_type_which_can_accept_atom_type(CDB_WYSIWYG_TYPE atom_type) const;
    const std::vector<DEV_ELEMENT_ENUM>& get_parent_block_types(CDB_WYSIWYG_TYPE atom_type) const;
    // 0 for a type that the device does not have.
    int get_num_sub_locations_which_accept_atoms_of_type(CDB_WYSIWYG_TYPE atom_type) const;
    int get_num_of_atom_type_in_region(CDB_WYSIWYG_TYPE cdb_wysiwyg_type, const FMAIN_LOCKED_CONSTRAINT* region) const;
    int get_num_physical_pins_driving_in_this_direction(CDB_WYSIWYG_TYPE atom_type, PORT_PIN_DIRECTION direction) const;
    int get_unique_pin_id_for_pin_on_atom_type(CDB_WYSIWYG_TYPE atom_type, PORT_PIN_DIRECTION direction, int port_type,
                                               int bus_index) const;
    // Whether the pins above number the port. A type that names no ports, such as a hard block's, takes any port.
    bool numbers_port_of_atom_type(CDB_WYSIWYG_TYPE atom_type, PORT_PIN_DIRECTION direction, int port_type) const;
    PORT_NUMBERING get_port_numbering(CDB_WYSIWYG_TYPE atom_type, PORT_PIN_DIRECTION direction) const;

    // Placement tests.
    bool can_atom_type_and_mode_be_placed_at_location(CDB_WYSIWYG_TYPE atom_type, DEV_PHYS_IMPL_ENUM mode, int x, int y,
                                                      int z) const;
    bool can_atom_type_and_mode_be_placed_at_gid(CDB_WYSIWYG_TYPE atom_type, DEV_PHYS_IMPL_ENUM mode,
                                                 unsigned gid) const;
    bool can_atom_type_be_placed_at_location(CDB_WYSIWYG_TYPE atom_type, int x, int y, int z) const;
    bool can_atom_type_be_placed_at_gid(CDB_WYSIWYG_TYPE atom_type, unsigned gid) const;
    // Whether the region has a site for the type. A refusal is explained to the collector, if one is given.
    bool is_atom_type_and_mode_valid_for_packing_in_region(CDB_WYSIWYG_TYPE cdb_wysiwyg_type, DEV_PHYS_IMPL_ENUM mode,
                                                           const FMAIN_LOCKED_CONSTRAINT* region,
                                                           FITCC_MSGR* msgr) const;
    // The same for any mode; it explains nothing.
    bool is_atom_type_valid_for_packing_in_region(CDB_WYSIWYG_TYPE cdb_wysiwyg_type,
                                                  const FMAIN_LOCKED_CONSTRAINT* region,
                                                  FITCC_MSGR* msgr = nullptr) const;
    // The top-level block around a site. Input and output may be one object.
    DEV_ELEMENT_ENUM demote_subloc_to_composite(const FMAIN_LOCKED_CONSTRAINT* subloc_constraint,
                                                FMAIN_LOCKED_CONSTRAINT* composite_constraint) const;

    // Placing atoms. An atom that is placed must be cleared before it goes elsewhere.
    void place_atom_at_sub_location(int x, int y, int sub_loc, int atom_id) const;
    // The same for a site that the caller has at hand, which is not found again from its coordinates.
    void place_atom_at_site(const DDKN_PLACE_BLOCK& site, int atom_id) const;
    // Places an atom at a site wherever it was placed before, as writing a whole placement back does: the earlier
    // site is neither cleared first nor checked.
    void replace_atom_at_site(const DDKN_PLACE_BLOCK& site, int atom_id) const;
    void place_atom_at_parent_location(int x, int y, int z, int level, int atom_id) const;
    void clear_atom_location(int atom_id) const;
    void get_placed_atom_position(int atom_id, int* x_ptr, int* y_ptr, int* sub_location_ptr) const;

private:
    struct ATOM_TYPE_INFO {
        DEV_ELEMENT_ENUM element{};
        std::vector<DEV_ELEMENT_ENUM> acceptable_element_types;
        std::vector<DEV_ELEMENT_ENUM> parent_element_types;
        std::array<int, NUM_PORT_PIN_DIRECTIONS> num_pins{};
        std::array<std::unordered_map<int, PORT_TYPE_INFO>, NUM_PORT_PIN_DIRECTIONS> port_info;
        // The same by port type from 0 on, a port that the map lacks without width: every term of every atom asks,
        // when the records are made and when the timing netlist is indexed and annotated.
        std::array<std::vector<PORT_TYPE_INFO>, NUM_PORT_PIN_DIRECTIONS> port_info_by_type;
        // The sites that take the type, counted when first asked: every atom's record asks for its type's.
        mutable std::optional<int> site_count;
    };

    void load_device_data();
    void load_third_coordinate_kind();
    void load_atom_type_information();
    void add_atom_type(const DDKN_BLK_TYPE_INFO* blk_type_info);
    void number_pins(CDB_WYSIWYG_TYPE atom_type);
    void load_parent_element_types();
    void dump_atom_type_information() const;
    void load_io_information();

    const ATOM_TYPE_INFO& info_of(CDB_WYSIWYG_TYPE atom_type) const;
    // What a multi-purpose element can be; empty for any other element.
    std::vector<std::pair<DEV_ELEMENT_ENUM, DEV_PHYS_IMPL_ENUM>> get_purposes(DEV_ELEMENT_ENUM element) const;
    CDB_WYSIWYG_TYPE get_atom_type_of_purpose(DEV_ELEMENT_ENUM element) const;
    const DDKN_PLACE_BLOCK* block_at(int x, int y, int z) const;
    bool check_for_valid_io_location(const GRID_RECT& rect) const;
    bool rectangle_has_site(CDB_WYSIWYG_TYPE atom_type, DEV_PHYS_IMPL_ENUM mode, const GRID_RECT& rect) const;
    void check_coordinate(int x, int y, int sub_loc) const;
    CDB_ATOM_NODE* node_of(int atom_id) const;
    void record_placement_region(int atom_id) const;
    void check_site_of(const CDB_ATOM_NODE& atom_node, const DDKN_PLACE_BLOCK& site) const;
    void take_site(int atom_id, CDB_ATOM_NODE& atom_node, const DDKN_PLACE_BLOCK& block) const;
    void check_second_placement(int atom_id, const DDKN_PLACE_BLOCK& old_block,
                                const DDKN_PLACE_BLOCK& new_block) const;

    const FITCC_ENV* m_env;
    std::string m_device_name;
    const DLOC_TRANSLATOR* m_loc_device = nullptr;
    DEV_DEVICE* m_dev_device = nullptr;
    const DDKN_PLACE_INFO* m_ddkn_place_info = nullptr;
    int m_nx = -1;
    int m_ny = -1;
    DEV_LOCATION_ENUM m_third_coordinate_enum{};
    bool m_gid_database_loaded_here = false;
    std::vector<std::unique_ptr<ATOM_TYPE_INFO>> m_atom_type_info; // by atom type
    std::vector<CDB_WYSIWYG_TYPE> m_corresponding_atom_type;       // by element
    std::vector<bool> m_io_location_mask;                          // by x * ny + y
    mutable std::map<std::pair<ATOM_TYPE_AND_MODE, GRID_RECT>, bool> m_atom_bbox_query_cache;
    // Made on the first request, which a check beside others may make.
    mutable std::mutex m_expanders_made;
    mutable std::unique_ptr<FITCC_EXPAND_TO_BLOCK_UTIL> m_mac_expander_util;
    mutable std::unique_ptr<FITCC_EXPAND_TO_BLOCK_UTIL> m_io_expander_util;
};
