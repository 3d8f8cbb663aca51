// What the periphery placer works on. A location is a block of the device, and a cell's symbol the element it needs.
#pragma once

#include "platform/base/message_location.h"
#include "platform/device/ddkn_place_info.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class DEV_DEVICE;

using FPP_LOCATION = DDKN_PLACE_BLOCK;
using FPP_SYMBOL = DEV_ELEMENT_ENUM;
inline constexpr FPP_SYMBOL FPP_NULL_SYMBOL = DEV_ELEMENT_INVALID;

struct FPP_BBOX {
    int x0, y0, x1, y1;

    explicit operator bool() const { return x0 <= x1 && y0 <= y1; }
    bool contains(int x, int y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
    static std::string describe(const std::vector<FPP_BBOX>& bboxes);
};

// One location, or anywhere in some boxes; with neither, no constraint.
struct FPP_REGION_CONSTRAINT {
    const FPP_LOCATION* location = nullptr;
    std::vector<FPP_BBOX> bboxes;
    std::string description;
    std::optional<MSG_TEXT_LOCATION_SCHEMA> message_location;

    bool is_constrained() const { return location || !bboxes.empty(); }
    bool allows(const FPP_LOCATION& candidate) const;
};

struct FPP_CELL {
    CDB_ATOM_NODE* atom;
    std::string name;
    FPP_SYMBOL symbol;
    FPP_REGION_CONSTRAINT constraint = {};
    // The pad whose I/O block the cell must share; null for a pad, and for a cell that belongs to no pin.
    FPP_CELL* pad = nullptr;
    const FPP_LOCATION* previous_location = nullptr;
    const FPP_LOCATION* location = nullptr;

    int get_atom_id() const;
    // The name of the signal that the cell drives, under which an earlier compile may have known it.
    std::string get_alternative_name() const;
};

class FPP_DEVICE {
public:
    explicit FPP_DEVICE(const DEV_DEVICE* device);

    const DEV_DEVICE* get_dev_device() const { return m_device; }
    const FPP_LOCATION* get_location(DEV_GLOBAL_ID gid) const; // null when the gid names no block
    std::string get_name(const FPP_LOCATION& location) const;
    // The usable blocks of that element: of the whole device, or the given one and those inside it.
    std::vector<const FPP_LOCATION*> get_locations(FPP_SYMBOL symbol, const FPP_LOCATION* within = nullptr) const;

private:
    bool is_usable(const FPP_LOCATION& location) const;

    const DEV_DEVICE* m_device;
    const DDKN_PLACE_INFO* m_place_info;
};

class FPP_DESIGN {
public:
    // One cell for each peripheral atom, in the netlist's order.
    explicit FPP_DESIGN(const CDB_ATOM_NETLIST& netlist);
    FPP_DESIGN(const FPP_DESIGN&) = delete;
    FPP_DESIGN& operator=(const FPP_DESIGN&) = delete;

    std::deque<FPP_CELL>& cells() { return m_cells; }
    const std::deque<FPP_CELL>& cells() const { return m_cells; }

    // Makes each cell's location its constraint.
    void commit_placement();
    void clear_placement();

private:
    std::deque<FPP_CELL> m_cells;
};

// Checkpoints of a design's placement.
class FPP_MEMENTO_MANAGER {
public:
    static constexpr int FIRST_CHECKPOINT = 1;

    static FPP_MEMENTO_MANAGER& get_instance();

    // Ids start at 1 whenever no checkpoint is open.
    int open_checkpoint(FPP_DESIGN* design);
    bool has_changed_since(int id) const;
    // Both end that checkpoint and the later ones. Closing one that is not open does nothing.
    void roll_back_to(int id);
    void close_checkpoint(int id);

private:
    struct CHECKPOINT {
        FPP_DESIGN* design;
        std::vector<const FPP_LOCATION*> locations;
    };
    const CHECKPOINT& get_checkpoint(int id) const;

    std::vector<CHECKPOINT> m_checkpoints;
};
