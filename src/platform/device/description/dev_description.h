// A device description as read from its file (docs/formats.md). Reading checks everything, so that deriving a device
// from a description cannot fail.
#pragma once

#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_capacity.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dev_pad_info.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/dev_die_data.h"
#include "platform/ids/dev_phys_impl.h"

#include <optional>

class DDKN_DIE_INFO;

// The sides of a die and of a package, counter-clockwise from the top left corner. Each is one I/O bank.
enum DEV_SIDE { DEV_SIDE_LEFT, DEV_SIDE_BOTTOM, DEV_SIDE_RIGHT, DEV_SIDE_TOP, DEV_NUM_SIDES };

// The pads of an edge cell are one differential pair.
inline constexpr int DEV_IOS_PER_CELL = 2;

// A numbered datum of an element (DEV_GID_DATA), as a description gives it.
struct DEV_DESCRIBED_DATUM {
    enum KIND { BOOL, INT, STRING } kind;
    int id;
    int number; // also of a Boolean
    std::string text;
};
using DEV_DESCRIBED_DATA = std::vector<DEV_DESCRIBED_DATUM>;

// The sites of another kind in the same block whose input a site's output reaches, numbered among their like from 0.
// Only the sites that some site reaches so drive that input of their kind.
struct DEV_SITE_REACH {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    int first = 0;
    int last = 0;
    DB_INPUT_PORT_TYPE input = DB_INPUT_PORT_TYPE{};
};

// A place for one atom, or a block nested in another.
struct DEV_SITE_DESCRIPTION {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    DEV_PHYS_IMPL_ENUM mode = DEV_PHYS_IMPL_DEFAULT;
    int outputs = 0;
    bool is_chained = false; // a carry runs to the next site of the kind, and on into the block below
    std::string name;        // its role in the block that contains it, such as "pll_l"
    int row = 0;             // from the block's origin
    DEV_DESCRIBED_DATA data;
    std::vector<DEV_SITE_DESCRIPTION> sites; // nested in it
    std::optional<DEV_SITE_REACH> reaches;   // of an outermost site
    // The inputs that only the site's fixed inputs serve: a signal reaches them over fixed connections or not at all.
    std::vector<DB_INPUT_PORT_TYPE> fixed_inputs;
    // Those that the fixed inputs serve where they lead from the signal's source, and general routing elsewhere.
    std::vector<DB_INPUT_PORT_TYPE> fixed_or_routed_inputs;
};

// A chain of routing elements "<name>[0]" ... that the block's input lines enter and whose last element drives the
// first site of a kind. As a select, the elements are instead the inputs of the multiplexer in front of that site's
// clock input: the input lines are dealt among them in turn, each drives the site, and the clock input is reached
// through one of them alone. Wires that drive no site are lines of fixed connections, which no input line enters:
// edges join them, and where they are `driven_by` a kind of site, the n-th site of that kind drives the n-th wire.
struct DEV_NAMED_WIRES {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    std::string name;
    int count = 0;
    DEV_ELEMENT_ENUM drives = DEV_ELEMENT_INVALID;
    bool is_select = false;
    DEV_ELEMENT_ENUM driven_by = DEV_ELEMENT_INVALID;
};

// An edge between two elements of a block, each named as a site's role or a named wire's port, such as
// "X_MUXSEL_3_RE[5]"; a named wire's name alone stands for each of its wires. An edge of a placed block may start in
// another, which it names before a slash: "pll_r0/FFPLL_CLK". Each element of one end drives each of the other, or,
// pairwise, the n-th drives the n-th, as each line of a bundle continues as the line of the same number.
struct DEV_EXPLICIT_EDGE {
    std::string from;
    std::string to;
    DDKN_GRAPH_TYPE graph = DDKN_GRAPH_TYPE::ALL;
    bool is_pairwise = false;
};

struct DEV_BLOCK_DESCRIPTION {
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID; // invalid when the sites stand alone
    int height = 1;
    std::vector<DEV_SITE_DESCRIPTION> sites;
    std::vector<std::pair<DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM>> links; // from the n-th site of a kind to that of another
    int input_lines = 0;
    int control_lines = 0;
    bool has_local_lines = false;
    DEV_ELEMENT_ENUM output_element = DEV_ELEMENT_BLOCK_OUTPUT_BUFFER;
    DEV_ELEMENT_ENUM clock_element = DEV_ELEMENT_INVALID;
    // Of the clock block and of hard blocks: each site drives a global line of this kind, which reaches every clock
    // region; invalid when the sites drive none.
    DEV_ELEMENT_ENUM global_line = DEV_ELEMENT_INVALID;
    std::vector<DEV_NAMED_WIRES> named_wires;
    std::vector<DEV_EXPLICIT_EDGE> edges;
    DEV_DESCRIBED_DATA data; // of the enclosing element
    // Of a hard block: so many of its kind, one above the other in a column, make up a quad; 0 when they make up none.
    int quad_size = 0;
};

// A hard block at its place on a die.
struct DEV_PLACED_BLOCK {
    const DEV_BLOCK_DESCRIPTION* block = nullptr; // of the family's hard blocks
    int x = 0;
    int y = 0;
    std::string name;                     // the element's own, such as "pll_l0"
    std::string role;                     // its sub-block name, such as "PMA_L0"
    DEV_DESCRIBED_DATA data;              // in addition to the block's
    std::vector<DEV_EXPLICIT_EDGE> edges; // into this block, also from other placed blocks
};

struct DEV_WIRE_DESCRIPTION {
    DEV_ELEMENT_ENUM row_element;
    DEV_ELEMENT_ENUM column_element;
    int length;
    int count; // that start in each cell in each direction
};

struct DEV_PACKAGE_DESCRIPTION {
    std::string kind;
    int pin_count = 0;
    int ball_columns = 0; // 0: the pins are numbered
};

// The second job of the n-th bonded pad of a bank.
struct DEV_PAD_FUNCTION {
    int bank;
    int position;
    std::string name;
    std::vector<DEV_PAD_BOOL_DATA_ENUM> flags;

    bool is_vref() const;
};

struct DEV_PART_DESCRIPTION {
    DEV_PART_ENUM id;
    DEV_PART_RECORD record;
    DEV_PACKAGE_DESCRIPTION package;
};

struct DEV_DIE_DESCRIPTION {
    DEV_DEVICE_ENUM id;
    DEV_DEVICE_RECORD record;
    std::string columns; // the core, one letter for the block of each column, or '.' for a column of hard blocks
    int rows = 0;
    int clock_region_columns = 1;
    int clock_region_rows = 1;
    // The power tiles cut the whole grid into this many columns and rows of equal tiles; none where both are 0.
    int power_tile_columns = 0;
    int power_tile_rows = 0;
    std::vector<DEV_WIRE_DESCRIPTION> wires;
    std::vector<DEV_PLACED_BLOCK> placed_blocks;
    std::vector<DEV_PART_DESCRIPTION> parts;

    int get_nx() const { return static_cast<int>(columns.size()) + 2; }
    int get_ny() const { return rows + 2; }
    int get_pad_count(int side) const;
};

// A description file that another was read from, by its absolute path and the digest of its text.
struct DEV_DESCRIPTION_SOURCE {
    std::string path;
    std::string digest;
};

struct DEV_FAMILY_DESCRIPTION {
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    std::optional<DEV_DESCRIPTION_SOURCE> base; // of a family derived from another's description
    std::set<DEV_FAMILY_TRAIT_ENUM> traits;
    std::string assembler_data_path;
    int core_millivolts = 0;

    DEV_BASIC_INFO basic_info{DEV_FAMILY_INVALID, DEV_DEVICE_INVALID}; // what all dies start from
    std::map<DEV_ELEMENT_ENUM, std::string> primitives;
    std::map<DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM> counted_as; // kinds that are another name for a kind
    std::map<char, DEV_BLOCK_DESCRIPTION> core_blocks;
    std::map<std::string, DEV_BLOCK_DESCRIPTION> hard_blocks; // by name
    DEV_BLOCK_DESCRIPTION io_block;
    DEV_BLOCK_DESCRIPTION clock_block;
    int clock_capacity = 0;

    DEV_IO_STANDARD_ENUM default_io_standard = DEV_IO_STANDARD_INVALID;
    std::vector<DEV_IO_STANDARD_DESC> io_standards;
    std::vector<DEV_PAD_FUNCTION> pad_functions;
    std::vector<std::string> configuration_pins;
    std::map<std::string, std::map<int, std::string>, std::less<>> enumeration_texts;

    std::vector<DEV_DIE_DESCRIPTION> dies;
};

// On failure `error` names the faulty place in the file, and `family_name`, when given, receives the family that the
// file names, or stays empty when even that can't be told.
std::optional<DEV_FAMILY_DESCRIPTION> dev_read_description(const std::string& path, std::string* error,
                                                           std::string* family_name = nullptr);
// As the description that the file at `path` holds, from its text.
std::optional<DEV_FAMILY_DESCRIPTION> dev_read_description_text(const std::string& path, const std::string& text,
                                                                std::string* error, std::string* family_name = nullptr);

// A description that was read without a fault keeps a record beside it of what the catalogue takes from it: the
// family, its traits and enumeration texts, and the records of its dies and parts, as a description that holds these
// alone. Nothing when the record is missing, damaged or stale: written for another text of the description or of the
// description that it is derived from, or by another reader.
std::optional<DEV_FAMILY_DESCRIPTION> dev_find_description_record(const std::string& path, std::string_view text);
// Writes that record for the description read from `text`; a folder that can't be written keeps none.
void dev_keep_description_record(const std::string& path, std::string_view text, const DEV_FAMILY_DESCRIPTION& family);
// What tells one text of a description from another.
std::string dev_digest_description(std::string_view text);

// The blocks of each I/O, by side and in the order in which the pins pass them, and how far each block's sites lie
// from the block among the die's elements, in their order: every I/O block's lie alike.
struct DEV_IO_RING {
    std::array<std::vector<DEV_GLOBAL_ID>, DEV_NUM_SIDES> blocks;
    std::vector<DEV_GLOBAL_ID> site_offsets;
};

// The die keeps `family`, which its routing graph needs until the graph is complete.
DEV_IO_RING dev_derive_die(std::shared_ptr<const DEV_FAMILY_DESCRIPTION> family, const DEV_DIE_DESCRIPTION& description,
                           DDKN_DIE_INFO& die);
void dev_derive_pads_and_package(const DEV_FAMILY_DESCRIPTION& family, const DEV_PACKAGE_DESCRIPTION& package,
                                 const DEV_IO_RING& ring, DEV_DEVICE& device);
int dev_count_user_ios(const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die,
                       const DEV_PACKAGE_DESCRIPTION& package);
// The instances of each kind of block and site that deriving the die adds, and of each kind counted as one of those:
// what the die's element descriptions count (DEV_ELEMENT_DESC_INT_TOTAL_COUNT).
DEV_ELEMENT_COUNTS dev_count_blocks(const DEV_FAMILY_DESCRIPTION& family, const DEV_DIE_DESCRIPTION& die);
