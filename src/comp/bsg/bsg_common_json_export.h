#pragma once

#include <nlohmann/json_fwd.hpp>

// An element of a JSON tree whose objects keep their members in insertion order.
using BSG_JSON = nlohmann::ordered_json;

// An object that has a JSON form. Turning a tree into text and back is the caller's business.
class BSG_COMMON_JSON {
public:
    virtual void dump_json_obj(BSG_JSON& json_element) const = 0;

    // Meant for new objects. A member of the wrong kind reads as empty; unknown members are ignored.
    virtual void load_json_obj(const BSG_JSON& json_element) = 0;

protected:
    ~BSG_COMMON_JSON() = default;
};
